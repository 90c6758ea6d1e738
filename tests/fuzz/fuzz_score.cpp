// The score file: read and checked at start-up, then shown by the ranking
// screen's three views. The first input byte picks whether the rest is the
// file as it is, or the file with the check values the game computes for it
// (as anyone who edits the file can do): only a file that passes its checks
// reaches the ranking screen.
#include <cstring>
#include <vector>

#include "frame/game_state.h"
#include "frame/stages.h"
#include "frontend/ranking.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vsp;
  fuzz::EnterScratchFolder({});
  fuzz::EnsurePlatform();
  fuzz::ResetGame();
  const fuzz::Selected in = fuzz::Select(data, size, 2);
  std::vector<std::uint8_t> file(in.data, in.data + in.size);
  if (in.choice == 1) {
    RankRecord records[kRankEntries] = {};
    if (!file.empty()) std::memcpy(records, file.data(), file.size() < sizeof(records) ? file.size() : sizeof(records));
    std::int32_t sum = 0;
    for (int k = 0; k < kRankEntries; ++k) records[k].check = RankCheckValue(records[k], k, sum);
    if (file.size() < sizeof(records)) file.resize(sizeof(records));
    std::memcpy(file.data(), records, sizeof(records));
  }
  fuzz::WriteFile(kScorePath, file.data(), file.size());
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
