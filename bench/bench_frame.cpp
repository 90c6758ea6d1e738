// CPU cost per frame of the loading and title scenes on the headless
// backend (the same drawing as the window, without waiting for the display).
// Run from the build folder, where data/ is:  ./bench_frame [title frames] [off]
// ("off" draws the scene without its occlusion, for comparison)
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/headless_driver.h"
#include "frame/stages.h"
#include "platform/platform.h"

namespace {

double CpuMicros() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

void Report(const char* name, std::vector<double> samples) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  double sum = 0;
  for (double s : samples) sum += s;
  const double mean = sum / samples.size();
  const double p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
  std::printf("%-8s frames %5zu  mean %8.1f us  p99 %8.1f us  max %8.1f us  (%.1f%% of 16.7 ms)\n",
              name, samples.size(), mean, p99, samples.back(), mean / 166.67);
}

}  // namespace

int main(int argc, char** argv) {
  const int titleFrames = argc > 1 ? std::atoi(argv[1]) : 1200;
  vsp::SetSceneOcclusion(!(argc > 2 && std::string(argv[2]) == "off"));
  std::vector<double> loading, title, story;
  for (int run = 0; run < 3; ++run) {
    vsp::HeadlessSession session(1);
    if (!session.started()) {
      std::fprintf(stderr, "the headless platform could not start\n");
      return 1;
    }
    while (session.loop().scene == vsp::SceneLoading) {
      const double t0 = CpuMicros();
      session.Step();
      loading.push_back(CpuMicros() - t0);
    }
    if (run > 0) continue;
    for (int f = 0; f < titleFrames; ++f) {
      // Move the cursor now and then so the menu redraws different text.
      if (f % 60 == 0) plat::headless::SetKey(f % 120 == 0 ? 208 : 200, true);
      if (f % 60 == 1) plat::headless::ReleaseAllKeys();
      const double t0 = CpuMicros();
      session.Step();
      title.push_back(CpuMicros() - t0);
    }
    // A new story: the opening, then the prologue in the first room, with
    // decide pressed now and then to move the texts on.
    plat::headless::ReleaseAllKeys();
    for (int i = 0; i < 3; ++i) session.Tap(200);
    session.Tap(32);  // Story mode
    session.Tap(32);  // New Game
    for (int f = 0; f < titleFrames; ++f) {
      plat::headless::SetKey(32, f % 40 == 0);
      const double t0 = CpuMicros();
      session.Step();
      story.push_back(CpuMicros() - t0);
    }
  }
  Report("loading", loading);
  Report("title", title);
  Report("story", story);
  return 0;
}
