// Empty bodies for the world operations still being built.
// Remove a line here when the subsystem defines the operation.
#include "frame/game_state.h"
#include "frame/stages.h"

namespace vsp {

void LoadTileImages() {}
void LoadObjectImages() {}
void LoadTrapImages() {}
void LoadMapLayer() {}
void LoadRoadLayer() {}
void LoadCharacterLayer() {}
void DrawScene() {}

// Called by the player update and the bullets.
void WallStepFighter(int, float, float) {}
void SolidCellStep(int, int) {}
int FallDepth(float, float, float) { return 0; }
void TopViewPickups(int) {}
void SideViewKeyItemPickups(int) {}
int BulletWallStep(float, float, float, int, float, float) { return 0; }
int OnScreen(float, float, float, float, float) { return 1; }
void PlaceFighter(int) {}
void DropCurrentWeapon(int) {}

}  // namespace vsp
