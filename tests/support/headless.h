// Starts the headless platform for a unit test: the same drawing off-screen,
// scripted input, a virtual clock and a silent mixer.
#pragma once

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

}  // namespace vsp::test
