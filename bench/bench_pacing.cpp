// Frame pacing of the window backend: opens the window, presents frames for a
// while and reports the updates per second and how late Present returned
// after each 1/60 s deadline.
//
//   xvfb-run -a build/<dir>/bench/bench_pacing [vsync|novsync] [seconds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

int main(int argc, char** argv) {
  const bool vsync = !(argc > 1 && std::strcmp(argv[1], "novsync") == 0);
  const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;

  plat::Settings s;
  s.backend = plat::Backend::Window;
  s.vsync = vsync;
  s.paceFrames = true;
  plat::Configure(s);
  plat::SetWindowTitle("Vesperine pacing bench");
  if (plat::Init() != 0) {
    std::fprintf(stderr, "bench_pacing: cannot open the window\n");
    return 1;
  }
  plat::SetDrawTargetBack();

  // Settle for a few frames, then measure.
  for (int i = 0; i < 10 && plat::ProcessMessages() == 0; ++i) {
    plat::ClearScreen();
    plat::Present();
  }
  const std::int64_t start = plat::NowMicros();
  const std::int64_t end = start + static_cast<std::int64_t>(seconds * 1e6);
  std::int64_t frames = 0, latenessSum = 0, latenessMax = 0;
  std::int64_t now = start;
  while (now < end && plat::ProcessMessages() == 0) {
    plat::ClearScreen();
    plat::Present();
    ++frames;
    const std::int64_t late = plat::LastFrameLatenessMicros();
    latenessSum += late;
    latenessMax = std::max(latenessMax, late);
    now = plat::NowMicros();
  }
  const double elapsed = static_cast<double>(now - start) / 1e6;
  std::printf("vsync %s: %lld frames in %.3f s = %.3f updates/s; lateness mean %.3f ms, worst %.3f ms\n",
              vsync ? "on" : "off", static_cast<long long>(frames), elapsed, static_cast<double>(frames) / elapsed,
              static_cast<double>(latenessSum) / static_cast<double>(std::max<std::int64_t>(frames, 1)) / 1000.0,
              static_cast<double>(latenessMax) / 1000.0);
  plat::Shutdown();
  return 0;
}
