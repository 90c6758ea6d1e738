// Start-up: wall time from the start of the process to the present of the
// title's first frame, with each loading step's time, and the memory the
// process holds then and after a few seconds of the title (its music
// playing). Headless by default; "window" opens the window game's backend.
// Run from the build folder, where data/ is:
//   ./bench/bench_title
//   xvfb-run -a ./bench/bench_title window
// (SDL_RENDER_DRIVER=software leaves the GL driver out of the memory figure.)
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/main_loop.h"
#include "platform/platform.h"

namespace {

// Seconds since the kernel started this process (its start time in
// /proc/self/stat, in clock ticks after boot).
double SinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 -
         std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  const double atMain = SinceProcessStart();
  const bool window = argc > 1 && std::strcmp(argv[1], "window") == 0;
  plat::Settings settings;
  settings.backend = window ? plat::Backend::Window : plat::Backend::Headless;
  settings.seed = 1;
  plat::Configure(settings);
  if (vsp::StartUp() != 0) {
    std::fprintf(stderr, "bench_title: the platform could not start\n");
    return 1;
  }
  const double started = SinceProcessStart();
  vsp::LoopState loop;
  std::vector<double> steps;
  double title = -1;
  while (title < 0) {
    const vsp::SceneState scene = loop.scene;
    if (vsp::RunFrame(loop) != vsp::FrameEnd::Present) {
      std::fprintf(stderr, "bench_title: the loop ended before the title\n");
      return 1;
    }
    plat::Present();
    const double now = SinceProcessStart();
    if (scene == vsp::SceneTitle)
      title = now;
    else
      steps.push_back(now);
  }
  const double titleMemory = PeakMegabytes();
  for (int i = 0; i < 180 && vsp::RunFrame(loop) == vsp::FrameEnd::Present; ++i) plat::Present();
  const double laterMemory = PeakMegabytes();
  plat::Shutdown();

  std::printf("%s: title's first frame %.3f s after the process started (main at %.3f s, platform up at %.3f s)\n",
              window ? "window" : "headless", title, atMain, started);
  std::printf("loading frames, s after start:");
  for (double t : steps) std::printf(" %.3f", t);
  std::printf("\npeak memory: %.1f MB at the title's first frame, %.1f MB three seconds later\n", titleMemory,
              laterMemory);
  return 0;
}
