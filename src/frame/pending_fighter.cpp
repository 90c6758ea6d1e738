// Empty bodies for the fighters operations still being built.
// Remove a line here when the subsystem defines the operation.
#include "frame/game_state.h"
#include "frame/stages.h"

namespace vsp {

void SetFighterDefaults() {}
void LoadInitialCharacterTable() {}
void LoadGrowthTable() {}
void ResetFighters(int) {}
void LoadWeaponImages() {}
void LoadWeaponTable() {}
void LoadMeleeTable() {}
void LoadBulletImages() {}
void LoadBulletTable() {}
void LoadEffectImages() {}
void UpdatePlayer(int) {}
void UpdateBullets() {}
void FighterTimers() {}
void DeathHandling() {}
bool DeathCountdownRunning() { return false; }

}  // namespace vsp
