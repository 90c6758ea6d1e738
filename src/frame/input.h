// Input sampling into hold counters, and the per-pad key bindings.
//
// A counter is 0 while its key or button is up and counts the frames it has
// been held (1 on the first frame). Game code never asks the platform for
// input: it reads counters, and reads a player's action through that
// player's binding table. The keyboard is folded into pad 0 every frame.
#pragma once

#include "frame/game_state.h"

namespace vsp {

// Keyboard key merged into pad 0 for each action, by slot.
inline constexpr int kActionKey[kActionCount] = {200, 208, 203, 205, 30, 19, 42,
                                                 32,  31,  18,  16,  44, 33, 46};
// Default pad counter of each action, the same for every pad.
inline constexpr int kDefaultBinding[kActionCount] = {3, 0, 1, 2, 6, 9, 8, 11, 10, 5, 7, 4, 12, 13};

// Key code of the give-up key (G).
inline constexpr int kKeyGiveUp = 34;

// Further keys merged into pad 0 for comfort, besides the fixed key of each
// action: Enter, Space and keypad Enter decide; Esc is the pause key in free
// play and back (the jump action) in menus, lists and events. They act through
// pad 0's bindings like the fixed keys, so the key-config screen and the
// options file keep their meaning.
// They are left out while Alt is held: Alt+Enter switches full screen.
inline constexpr int kKeyEscape = 1;
inline constexpr int kKeyLeftAlt = 56;
inline constexpr int kKeyRightAlt = 184;
struct KeyAlias {
  int key;
  int action;
};
inline constexpr KeyAlias kDecideAliases[] = {{28, ActDecide}, {57, ActDecide}, {156, ActDecide}};

void SetDefaultBindings();
void SetDefaultBindings(int pad);

// Called first in every frame: updates KeyCounters from the keyboard.
void SampleKeyboard();
// Called right after: updates PadCounters from the four pads, then merges the
// keyboard into pad 0 through pad 0's bindings. `inPlay` says whether the
// story is in free play (Esc pauses) rather than in a menu (Esc goes back).
void SamplePads(bool inPlay = false);

// The counter of `pad` that performs `action`. A binding outside 0..15 (from
// a damaged options file) reads the action's default counter instead.
int& ActionCounter(int pad, int action);
inline bool Pressed(int pad, int action) { return ActionCounter(pad, action) == 1; }
inline bool Held(int pad, int action) { return ActionCounter(pad, action) >= 1; }
// Marks a press as used so that no later test sees it again.
inline void Consume(int pad, int action) {
  int& c = ActionCounter(pad, action);
  if (c == 1) c = 2;
}

}  // namespace vsp
