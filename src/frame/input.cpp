/*
 * Samples the keyboard and the pads into the game block's hold counters and resolves actions
 * through the per-pad bindings. SampleKeyboard must run first: SamplePads folds its key counters
 * into pad 0 through ActionCounter, so the key of a rebound action follows its binding.
 */
#include "frame/input.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"

namespace vsp {

namespace {
// A key held for three frames reads 1, 2, 3, and any frame up resets it to 0.
inline void Count(std::int32_t& counter, bool down) { counter = down ? counter + 1 : 0; }

inline bool ValidCounter(int index) { return index >= 0 && index < kPadButtons; }
}  // namespace

void SetDefaultBindings(int pad) {
  for (int a = 0; a < kActionCount; ++a) G().keyBindings[pad][a] = kDefaultBinding[a];
}

void SetDefaultBindings() {
  for (int p = 0; p < kPadCount; ++p) SetDefaultBindings(p);
}

void SampleKeyboard() {
  std::uint8_t keys[256];
  plat::GetKeyboardState(keys);
  for (int k = 0; k < 256; ++k) Count(G().keyCounters[k], keys[k] != 0);
}

void SamplePads(bool inPlay) {
  GameState& g = G();
  for (int p = 0; p < kPadCount; ++p) {
    const int word = plat::GetPadState(p + 1);
    for (int b = 0; b < kPadButtons; ++b) Count(g.padCounters[p][b], ((word >> b) & 1) != 0);
  }
  const auto merge = [&g](int key, int action) {
    std::int32_t& c = ActionCounter(0, action);
    // The larger count wins, so a key held 5 frames over a button held 1 leaves 5.
    c = std::max(c, g.keyCounters[key]);
  };
  for (int a = 0; a < kActionCount; ++a) merge(kActionKey[a], a);
  // Alt+Enter switches full screen; it is no decide press.
  const bool alt = g.keyCounters[kKeyLeftAlt] > 0 || g.keyCounters[kKeyRightAlt] > 0;
  for (const KeyAlias& alias : kDecideAliases) {
    if (!alt) merge(alias.key, alias.action);
  }
  merge(kKeyEscape, inPlay ? ActPause : ActJump);
}

int& ActionCounter(int pad, int action) {
  GameState& g = G();
  int index = g.keyBindings[pad][action];
  if (!ValidCounter(index)) index = kDefaultBinding[action];
  return g.padCounters[pad][index];
}

}  // namespace vsp
