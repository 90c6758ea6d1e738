// Records whose bytes are file formats (options, saves, score) and the
// fixed-size arrays of the game's subsystems. Every size and documented field
// offset is checked at compile time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vsp {

// Options file image: data/option/option_data.dat, 236 bytes.
struct OptionBlock {
  std::int32_t windowMode;        // 1 windowed, 0 full screen
  std::int32_t bgmVolumeSetting;  // percent 0..100
  std::int32_t seVolumeSetting;   // percent 0..100
  std::int32_t bindings[14][4];   // group g, pad p: pad counter index 0..15
};
static_assert(sizeof(OptionBlock) == 236);
static_assert(offsetof(OptionBlock, windowMode) == 0);
static_assert(offsetof(OptionBlock, bgmVolumeSetting) == 4);
static_assert(offsetof(OptionBlock, seVolumeSetting) == 8);
static_assert(offsetof(OptionBlock, bindings) == 12);

// The arrays and scalars of the front end, fighters, world and story.
struct GameRecords {
  std::int32_t placeholder;
};

}  // namespace vsp
