// Empty bodies for the operations whose subsystems are still being built.
// Remove a line here when its subsystem defines the operation.
#include "frame/stages.h"

#include "frame/game_state.h"

namespace vsp {

// ---- Front end ----
void LoadSlotSummaries() {}
void LoadItemTexts() {}
void LoadRankingAssets() {}
void LoadScoreFile() {}
int GameOverMenu() { return 0; }
void DrawGameOverMenu() {}
int PauseMenu() { return 0; }
void DrawPauseMenu() {}
int ItemMenu() { return 0; }
void DrawItemMenu() {}
int GiveUpPrompt() { return 0; }
void DrawGiveUpPrompt() {}
// Until the ranking exists, leaving it at once keeps the menus usable.
int RankingInput(int) {
  Story().rankingOpen = 0;
  return 1;
}
void OptionsInput(int) { G().rec.title.menuState = 0; }
void DrawOptions() {}
int LoadList(int) {
  G().rec.title.loadListOpen = 0;
  return 0;
}
int SaveList(int) { return 0; }
void DrawSlotList(int) {}
void DrawRanking() {}

// ---- Fighters ----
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

// ---- World ----
void LoadTileImages() {}
void LoadObjectImages() {}
void LoadTrapImages() {}
void LoadMapLayer() {}
void LoadRoadLayer() {}
void LoadCharacterLayer() {}
void DrawScene() {}

// ---- Story ----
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

}  // namespace vsp
