// Map gimmicks: what the player's cell and the cell in front of her do
// (doors, levers, key items, ghost walls, talkable objects), the floor
// switches with the turrets, the bars and the lantern puzzle, the turning
// cross, the moving platform and the release of switches nobody holds.
// The operations other subsystems call are declared in frame/stages.h
// (CheckPlayerCell, PressFloorSwitch, RotateCross, ReleaseSwitches); these are
// shared by the gimmicks' own file and their tests.
#pragma once

namespace vsp {

// The lantern puzzle: switches at these columns, rows and levels, and the box
// its board is counted in.
inline constexpr int kLanternColumns[3] = {2, 6, 10};
inline constexpr int kLanternRows[3] = {9, 13, 17};
inline constexpr int kLanternLevels[3] = {12, 15, 18};
inline constexpr int kLanternSwitches = 27;
constexpr int kLanternLit = 95;
constexpr int kLanternOut = 96;

// Also declared in frame/stages.h for the companion.
void PressFloorSwitch(int column, int row, int level);
void RotateCross(int column, int row, int level);

// The cells in front of the player (and, in side view, the cell beside them
// in depth) offered to InteractObject.
void ExamineFront(int column, int row, int level, int decide);
// One object cell: doors, the ghost lever, key items, ghost walls and the
// talkable objects. `decide` is the decide counter (1 = pressed this frame).
void InteractObject(int row, int code, int column, int level, int decide);
// The player steps on a lantern switch at (column, row, level): toggles the
// groups and opens the gates when all 27 lanterns are lit.
void PressLanternSwitch(int column, int row, int level);
// Lit lanterns standing on the 27 switches of the lantern box.
int CountLitLanterns();
// The player stands on platform switch `code` (15..20) at her cell.
void MovePlatform(int column, int row, int level, int code);

}  // namespace vsp
