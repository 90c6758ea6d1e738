// The options file: window mode, the two volumes and every pad's key
// bindings, kept as the 236-byte OptionBlock image in
// data/option/option_data.dat.
#pragma once

#include "frame/game_state.h"

namespace vsp {

inline constexpr const char* kOptionsPath = "data/option/option_data.dat";

// Binding slot of each group of the file (the file's group order differs
// from the slot order of the binding tables).
inline constexpr int kGroupSlot[kActionCount] = {0, 1, 2, 3, 7, 6, 4, 8, 9, 10, 5, 11, 12, 13};

// The defaults: windowed, volumes 100, default bindings in the block.
void SetDefaultOptions();
// Reads the file (at start-up): bindings reset to the defaults, then the
// file's values applied. A value outside its range (volume outside 0..100,
// binding outside 0..15, window mode other than 0 or 1) is replaced by its
// default. Missing file: the defaults stay.
void ReadOptions();
// Copies the binding tables into the block.
void StoreBindings();
// Writes the block. Returns false when the file could not be written (the
// previous file is left as it was).
bool WriteOptions();
// Switches the window between windowed (windowMode 1) and full screen (0).
void ApplyWindowMode();
// After the player switched the window with F11 or Alt+Enter: sets windowMode
// and writes it into the file, leaving the file's other values as stored
// (defaults when there is no whole file).
void RememberWindowMode(int windowed);

}  // namespace vsp
