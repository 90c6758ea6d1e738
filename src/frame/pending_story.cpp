// Empty bodies for the story operations still being built.
// Remove a line here when the subsystem defines the operation.
#include "frame/game_state.h"
#include "frame/stages.h"

namespace vsp {

void UpdateFireRooms() {}
void UpdateTraps() {}
void ReleaseSwitches() {}

// Called by the player update.
void CheckPlayerCell(int, int, int, int) {}

// Gimmicks and traps called by the companion.
void PressFloorSwitch(int, int, int) {}
void RotateCross(int, int, int) {}
void ArmSlowCeilings(int) {}

}  // namespace vsp
