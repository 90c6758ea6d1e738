// The random-input soak: the whole game from start-up, driven headless by
// random keys and pad words, for a number of frames per seed. Whatever the
// input does (menus, saves and loads, play, EXIT), the game must neither
// crash nor trip a sanitizer nor hang; when it ends it is started again.
//
// usage: vsp-soak SEEDS FRAMES [FIRST-SEED]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "frame/headless_driver.h"
#include "fuzz_support.h"
#include "platform/platform.h"

namespace {

using namespace vsp;

// The keys the game reads (arrows, decide, jump, transparent, view, pause,
// item menu, give up, run, reload, weapons, escape), decide twice as likely.
constexpr int kKeys[] = {200, 208, 203, 205, 32, 32, 30, 31, 44, 33, 46, 34, 42, 19, 18, 16, 1};
constexpr int kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);

struct Random {
  std::uint64_t state;
  std::uint32_t Next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state >> 33);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
};

struct SeedResult {
  std::int64_t frames = 0;
  int starts = 0;
  std::int64_t sceneFrames[4] = {};
};

// Taps that lead from the title into the story: "Story mode" then "New
// Game", or then "Load Game" and the first slot. Random keys alone would
// mostly wander the title and choose EXIT.
constexpr int kNewGame[] = {32, 32};
constexpr int kLoadGame[] = {32, 208, 32, 32};

SeedResult Soak(std::uint64_t seed, std::int64_t frames) {
  Random rnd{seed * 0x9E3779B97F4A7C15ULL + 1};
  SeedResult result;
  std::unique_ptr<HeadlessSession> session;
  bool held[kKeyCount] = {};
  const int* opening = nullptr;
  int openingLeft = 0, openingFrame = 0;
  while (result.frames < frames) {
    if (!session || session->ended()) {
      session.reset();
      session = std::make_unique<HeadlessSession>(seed + static_cast<std::uint64_t>(result.starts));
      ++result.starts;
      if (!session->started()) {
        std::fprintf(stderr, "soak: the game does not start\n");
        std::exit(1);
      }
      for (bool& h : held) h = false;
      const int way = rnd.Below(4);
      opening = way == 0 ? nullptr : way == 1 ? kLoadGame : kNewGame;
      openingLeft = way == 0 ? 0 : way == 1 ? 4 : 2;
      openingFrame = 0;
    }
    const int roll = rnd.Below(16);
    if (openingLeft > 0) {
      // On the title, one tap every fourth frame.
      if (session->loop().scene == SceneTitle) {
        const bool down = openingFrame % 4 == 0;
        plat::headless::SetKey(*opening, down);
        if (openingFrame % 4 == 1) {
          ++opening;
          --openingLeft;
        }
        ++openingFrame;
      }
    } else if (roll < 5) {
      // Mostly hold what is held; now and then press or release a key, or
      // change a pad's state word.
      const int k = rnd.Below(kKeyCount);
      held[k] = !held[k];
      plat::headless::SetKey(kKeys[k], held[k]);
    } else if (roll == 5) {
      for (bool& h : held) h = false;
      plat::headless::ReleaseAllKeys();
    } else if (roll == 6 && rnd.Below(8) == 0) {
      plat::headless::SetPadWord(1 + rnd.Below(4), rnd.Below(4) == 0 ? 0 : static_cast<int>(rnd.Next() & 0xFFFF));
    }
    const int scene = session->loop().scene;
    if (!session->Step()) continue;
    ++result.frames;
    if (scene >= 0 && scene < 4) ++result.sceneFrames[scene];
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SEEDS FRAMES [FIRST-SEED]\n", argv[0]);
    return 2;
  }
  const long long seeds = std::atoll(argv[1]);
  const long long frames = std::atoll(argv[2]);
  const long long first = argc > 3 ? std::atoll(argv[3]) : 1;
  if (seeds <= 0 || frames <= 0) {
    std::fprintf(stderr, "SEEDS and FRAMES must be positive\n");
    return 2;
  }
  fuzz::EnterScratchFolder({"graphics", "sound", "font", "excel", "icon"});
  std::int64_t total = 0;
  for (long long s = first; s < first + seeds; ++s) {
    // Each seed starts without the saves and options of the one before.
    std::filesystem::remove_all("data/save");
    std::filesystem::remove_all("data/option");
    const SeedResult r = Soak(static_cast<std::uint64_t>(s), frames);
    total += r.frames;
    std::printf("seed %lld: %lld frames, %d starts (loading %lld, title %lld, story start %lld, story %lld)\n", s,
                static_cast<long long>(r.frames), r.starts, static_cast<long long>(r.sceneFrames[0]),
                static_cast<long long>(r.sceneFrames[1]), static_cast<long long>(r.sceneFrames[2]),
                static_cast<long long>(r.sceneFrames[3]));
    std::fflush(stdout);
  }
  std::printf("soak: %lld seeds, %lld frames, no failure\n", seeds, static_cast<long long>(total));
  return 0;
}
