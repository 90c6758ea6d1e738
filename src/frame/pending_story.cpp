// Empty bodies for the story operations still being built.
// Remove a line here when the subsystem defines the operation.
#include "frame/game_state.h"
#include "frame/stages.h"

namespace vsp {

void LoadStoryActorImages() {}
void LoadMobTable() {}
void NameNpcs() {}
void LoadNpcTalk() {}
void LoadObjectTalk() {}
void LoadFionTalk() {}
void LoadEventAssets() {}
void UpdateCompanion() {}
void UpdateMob(int) {}
void UpdateFireRooms() {}
void UpdateTraps() {}
void ReleaseSwitches() {}
void UpdateEvent() {}
void DrawEvent() {}
void DrawGuide() {}

// Called by the player update.
bool ContinueTalk(int, int) { return false; }
bool NearPlayer() { return true; }
bool AdvanceFionSpeech() { return false; }
void TryTalkToLetitia(int) {}
void CheckPlayerCell(int, int, int, int) {}
void UpdateGuide() {}

// Called by the scene drawing.
void DrawCompanion(int, float, float, float) {}
void DrawMob(int, int, float, float, float) {}
void DrawExaminableHighlight(int, int, int, int, float, float, float, float) {}
void DrawNpcWindow() {}
void DrawObjectWindow() {}
void DrawFionWindow() {}
void DrawItemNotice() {}

}  // namespace vsp
