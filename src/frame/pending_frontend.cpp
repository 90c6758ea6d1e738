// Empty bodies for the front end operations still being built.
// Remove a line here when the subsystem defines the operation.
#include "frame/game_state.h"
#include "frame/stages.h"

namespace vsp {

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
int LoadList(int) {
  G().rec.title.loadListOpen = 0;
  return 0;
}
int SaveList(int) { return 0; }
void DrawSlotList(int) {}
void DrawRanking() {}

}  // namespace vsp
