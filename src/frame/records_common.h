// Handle types and the counts shared by every group of records.
#pragma once

#include <cstdint>

namespace vsp {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "record layouts are little-endian file images");

// Integers handed out by the platform kit, -1 on failure. Stored in saved
// records, so they are fixed at 32 bits.
using ImageHandle = std::int32_t;
using SoundHandle = std::int32_t;
using FontHandle = std::int32_t;

constexpr int kFighterSlots = 4;

// The cell grid: 40 x 40 cells on 20 levels of 48 pixels.
constexpr int kCellSize = 48;
constexpr int kMapWidth = 40;
constexpr int kMapDepth = 40;
constexpr int kMapLevels = 20;
constexpr int kCellCount = kMapWidth * kMapDepth * kMapLevels;
static_assert(kCellCount == 32000);

// Text lines of the talk and item files: Shift-JIS, zero-terminated.
constexpr int kTextLineBytes = 50;
constexpr int kTextLinesPerPage = 13;
constexpr std::uint8_t kTextEndMarker = 0x9C;  // first byte of a line that ends the text

}  // namespace vsp
