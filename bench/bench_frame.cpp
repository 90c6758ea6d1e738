// CPU cost per frame of the loading and title scenes on the headless
// backend (the same drawing as the window, without waiting for the display).
// Run from the build folder, where data/ is:  ./bench_frame [frames] [off]
// ("off" draws without the drawing shortcuts, for comparison)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/headless_driver.h"
#include "frame/stages.h"
#include "frame_meter.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  const int titleFrames = argc > 1 ? std::atoi(argv[1]) : 1200;
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "off") {
      vsp::SetSceneOcclusion(false);
      plat::SetDrawShortcuts(0);
    }
  }
  bench::FrameSamples loading("loading"), title("title"), story("story");
  for (int run = 0; run < 3; ++run) {
    vsp::HeadlessSession session(1);
    if (!session.started()) {
      std::fprintf(stderr, "the headless platform could not start\n");
      return 1;
    }
    while (session.loop().scene == vsp::SceneLoading) {
      loading.Begin();
      session.Step();
      loading.End();
    }
    if (run > 0) continue;
    for (int f = 0; f < titleFrames; ++f) {
      // Move the cursor now and then so the menu redraws different text.
      if (f % 60 == 0) plat::headless::SetKey(f % 120 == 0 ? 208 : 200, true);
      if (f % 60 == 1) plat::headless::ReleaseAllKeys();
      title.Begin();
      session.Step();
      title.End();
    }
    // A new story: the opening, then the prologue in the first room, with
    // decide pressed now and then to move the texts on.
    plat::headless::ReleaseAllKeys();
    for (int i = 0; i < 3; ++i) session.Tap(200);
    session.Tap(32);  // Story mode
    session.Tap(32);  // New Game
    for (int f = 0; f < titleFrames; ++f) {
      plat::headless::SetKey(32, f % 40 == 0);
      story.Begin();
      session.Step();
      story.End();
    }
  }
  loading.Report();
  title.Report();
  story.Report();
  return 0;
}
