// The score file: read and checked at start-up, then shown by the ranking
// screen's three views.
#include "frame/game_state.h"
#include "frame/stages.h"
#include "frontend/ranking.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vsp;
  fuzz::EnterScratchFolder({});
  fuzz::EnsurePlatform();
  fuzz::ResetGame();
  fuzz::WriteFile(kScorePath, data, size);
  LoadScoreFile();
  // A failed check ends the program: the platform is shut down, and the
  // next input starts it again.
  if (!plat::IsInitialised()) return 0;
  RankingState& s = G().rec.ranking;
  for (int mode = 0; mode < 3; ++mode) {
    s.rankMode = mode;
    DrawRanking();
  }
  return 0;
}
