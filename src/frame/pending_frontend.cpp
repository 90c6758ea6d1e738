// Empty bodies for the front end operations still being built.
// Remove a line here when the subsystem defines the operation.
#include "frame/game_state.h"
#include "frame/stages.h"

namespace vsp {

void LoadSlotSummaries() {}
void LoadItemTexts() {}
int GameOverMenu() { return 0; }
void DrawGameOverMenu() {}
int PauseMenu() { return 0; }
void DrawPauseMenu() {}
int ItemMenu() { return 0; }
void DrawItemMenu() {}
int GiveUpPrompt() { return 0; }
void DrawGiveUpPrompt() {}
int LoadList(int) {
  G().rec.title.loadListOpen = 0;
  return 0;
}
int SaveList(int) { return 0; }
void DrawSlotList(int) {}

}  // namespace vsp
