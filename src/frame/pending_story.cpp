// Empty bodies for the story operations still being built.
// Remove a line here when the subsystem defines the operation.
#include <cstring>

#include "frame/game_state.h"
#include "frame/stages.h"

namespace vsp {

void LoadEventAssets() {}
void UpdateCompanion() {}
void UpdateFireRooms() {}
void UpdateTraps() {}
void ReleaseSwitches() {}
void UpdateEvent() {}
void DrawEvent() {}
void DrawGuide() {}

// Called by the player update.
bool NearPlayer() { return true; }
void CheckPlayerCell(int, int, int, int) {}
void UpdateGuide() {}

// Called by the scene drawing.
void DrawCompanion(int, float, float, float) {}

// The companion's checkpoint, until the companion defines it: every live
// block into its copy, the copy's play time brought up to date.
void SaveCheckpoint() {
  GameRecords& r = G().rec;
  StoryCheckpoint& c = r.checkpoint;
  c.companion = r.companion;
  c.player = r.fighters[0];
  c.story = r.story;
  c.story.playTime += plat::NowMicros() - r.story.playTimeBase;
  std::memcpy(c.bullets, &r.bullets[0][1][0], sizeof(c.bullets));
  std::memcpy(c.talkObjects, r.talkObjects, sizeof(c.talkObjects));
  std::memcpy(c.npcs, r.npcs, sizeof(c.npcs));
  std::memcpy(c.mobs, r.mobs, sizeof(c.mobs));
  std::memcpy(c.traps, r.traps, sizeof(c.traps));
  c.map.roadLayer = r.map.roadLayer;
  c.map.characterLayer = r.map.characterLayer;
  c.map.mapLayer = r.map.mapLayer;
}

// Owned by the companion, called by the talk loading.
void ResetCompanion() {}

}  // namespace vsp
