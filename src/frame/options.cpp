/*
 * Keeps the options block in the game block in step with the options file. The file stores
 * bindings by group and pad, while the binding tables go by pad and slot. kGroupSlot maps each
 * group to its slot: ReadOptions copies from the block to the tables, and StoreBindings copies
 * back before WriteOptions saves the block whole.
 */
#include "frame/options.h"

#include <cstring>

#include "frame/file_io.h"
#include "frame/input.h"
#include "platform/platform.h"

namespace vsp {

namespace {

OptionBlock DefaultOptionBlock() {
  OptionBlock o;
  std::memset(&o, 0, sizeof(o));
  o.windowMode = 1;
  o.bgmVolumeSetting = 100;
  o.seVolumeSetting = 100;
  for (int grp = 0; grp < kActionCount; ++grp) {
    // Group 4 maps to slot 7, whose default counter is 11, for every pad.
    for (int p = 0; p < kPadCount; ++p) o.bindings[grp][p] = kDefaultBinding[kGroupSlot[grp]];
  }
  return o;
}

}  // namespace

void SetDefaultOptions() { G().options = DefaultOptionBlock(); }

void ReadOptions() {
  GameState& g = G();
  SetDefaultBindings();
  OptionBlock file;
  std::memset(&file, 0, sizeof(file));
  // n is the number of bytes read; a negative value means no file, and the defaults stay.
  const std::int64_t n = ReadFilePrefix(kOptionsPath, &file, sizeof(file));
  if (n < 0) return;
  if (n < static_cast<std::int64_t>(sizeof(file))) {
    plat::DebugPrintf("options file is short (%lld bytes); missing values use the defaults\n",
                      static_cast<long long>(n));
  }
  // Fields the short file did not reach, and out-of-range values, keep the
  // defaults.
  OptionBlock& o = g.options;
  // A field counts only when the bytes read cover its whole width, so a field at offset 8 needs at
  // least 12 bytes.
  const auto reached = [n](std::size_t offset, std::size_t width) {
    return static_cast<std::int64_t>(offset + width) <= n;
  };
  if (reached(offsetof(OptionBlock, windowMode), 4) && (file.windowMode == 0 || file.windowMode == 1))
    o.windowMode = file.windowMode;
  if (reached(offsetof(OptionBlock, bgmVolumeSetting), 4) && file.bgmVolumeSetting >= 0 &&
      file.bgmVolumeSetting <= 100)
    o.bgmVolumeSetting = file.bgmVolumeSetting;
  if (reached(offsetof(OptionBlock, seVolumeSetting), 4) && file.seVolumeSetting >= 0 &&
      file.seVolumeSetting <= 100)
    o.seVolumeSetting = file.seVolumeSetting;
  for (int grp = 0; grp < kActionCount; ++grp) {
    for (int p = 0; p < kPadCount; ++p) {
      const std::size_t offset = offsetof(OptionBlock, bindings) + (grp * kPadCount + p) * 4;
      const int v = file.bindings[grp][p];
      if (reached(offset, 4) && v >= 0 && v < kPadButtons) o.bindings[grp][p] = v;
    }
  }
  ApplyWindowMode();
  g.bgmVolume = o.bgmVolumeSetting;
  g.seVolume = o.seVolumeSetting;
  for (int p = 0; p < kPadCount; ++p) {
    for (int grp = 0; grp < kActionCount; ++grp) g.keyBindings[p][kGroupSlot[grp]] = o.bindings[grp][p];
  }
}

void StoreBindings() {
  GameState& g = G();
  for (int p = 0; p < kPadCount; ++p) {
    for (int grp = 0; grp < kActionCount; ++grp) g.options.bindings[grp][p] = g.keyBindings[p][kGroupSlot[grp]];
  }
}

bool WriteOptions() { return WriteFileAtomic(kOptionsPath, &G().options, sizeof(OptionBlock)); }

void RememberWindowMode(int windowed) {
  OptionBlock& o = G().options;
  o.windowMode = windowed ? 1 : 0;
  // Only the window mode changes on disk: settings changed in the options
  // screen but not saved stay unsaved.
  OptionBlock stored;
  // A file shorter than the block is replaced by the defaults rather than half read.
  if (ReadFilePrefix(kOptionsPath, &stored, sizeof(stored)) != static_cast<std::int64_t>(sizeof(stored))) {
    stored = DefaultOptionBlock();
  }
  stored.windowMode = o.windowMode;
  if (!WriteFileAtomic(kOptionsPath, &stored, sizeof(stored))) {
    plat::DebugPrintf("could not write %s: the window mode is not remembered\n", kOptionsPath);
  }
}

void ApplyWindowMode() { plat::SetWindowed(G().options.windowMode == 0 ? 0 : 1); }

}  // namespace vsp
