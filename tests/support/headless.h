// Starts the headless platform for a unit test: the same drawing off-screen,
// scripted input, a virtual clock and a silent mixer.
#pragma once

#include "frame/game_state.h"
#include "frame/headless_driver.h"
#include "frame/stages.h"
#include "platform/platform.h"

namespace vsp::test {

// Returns plat::Init()'s result (0 on success). `recordDrawCalls` keeps the
// draw log; `quiet` keeps debug-console lines off standard error.
inline int StartHeadless(bool recordDrawCalls = false, bool quiet = false) {
  plat::Settings s;
  s.backend = plat::Backend::Headless;
  s.recordDrawCalls = recordDrawCalls;
  s.debugToStderr = !quiet;
  plat::Configure(s);
  return plat::Init();
}

// Loads the built house from data/ as a new story does: the map, object and
// trap pictures (the layers take their handles from them), then the map,
// road and character layers.
inline void LoadShippedHouse() {
  LoadTileImages();
  LoadObjectImages();
  LoadTrapImages();
  LoadMapLayer();
  LoadRoadLayer();
  LoadCharacterLayer();
}

// From the title of a running session: a new story, through its start-up
// frame, without its opening and the control guide. False when the story
// scene was not reached.
inline bool StartStoryWithoutOpening(HeadlessSession& session) {
  StartNewGame();
  session.loop().scene = SceneStoryStart;
  if (!session.Step() || session.loop().scene != SceneStory) return false;
  Story().prologueActive = 0;
  Story().cutsceneState = 0;
  return true;
}

// The first cell of the character layer that holds `code`; false when none.
inline bool FindCharacterCell(int code, int& col, int& row, int& level) {
  for (int i = 0; i < kCellCount; ++i) {
    if (G().rec.map.characterLayer[i] == code) {
      col = i % kMapWidth;
      row = i / kMapWidth % kMapDepth;
      level = i / (kMapWidth * kMapDepth);
      return true;
    }
  }
  return false;
}

}  // namespace vsp::test
