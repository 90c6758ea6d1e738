// The checkpoint and the retry copy only what changed since the last copy,
// and the update's shot and switch scans visit only the marked records;
// every playthrough is stopped now and then to run each of them both ways,
// with the marks and plainly, from the same state, and the two must leave
// exactly the same records. The state is put back after each look, so the
// playthrough goes on as if nothing happened.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "autoplayer.h"
#include "frame/main_loop.h"
#include "frame/stages.h"
#include "frontend/save_slots.h"
#include "playthroughs.h"

namespace vsp::play {
namespace {

using test::ScratchDir;

// Names the part of the records a byte offset falls in.
std::string RegionOf(std::size_t offset) {
  struct Region {
    const char* name;
    std::size_t begin, size;
  };
#define VSP_REGION(field) \
  { #field, offsetof(GameRecords, field), sizeof(GameRecords::field) }
  const Region regions[] = {
      VSP_REGION(checkpoint.player),
      VSP_REGION(checkpoint.bullets),
      VSP_REGION(checkpoint.story),
      VSP_REGION(checkpoint.companion),
      VSP_REGION(checkpoint.talkObjects),
      VSP_REGION(checkpoint.npcs),
      VSP_REGION(checkpoint.mobs),
      VSP_REGION(checkpoint.traps),
      VSP_REGION(checkpoint.map),
      VSP_REGION(fighters),
      VSP_REGION(bullets),
      VSP_REGION(story),
      VSP_REGION(companion),
      VSP_REGION(talkObjects),
      VSP_REGION(npcs),
      VSP_REGION(mobs),
      VSP_REGION(traps),
      VSP_REGION(map),
      VSP_REGION(cells),
  };
#undef VSP_REGION
  for (const Region& r : regions) {
    if (offset >= r.begin && offset < r.begin + r.size)
      return std::string(r.name) + " byte " + std::to_string(offset - r.begin);
  }
  return "records byte " + std::to_string(offset);
}

std::string FirstDifference(const GameRecords& a, const GameRecords& b) {
  const auto* x = reinterpret_cast<const unsigned char*>(&a);
  const auto* y = reinterpret_cast<const unsigned char*>(&b);
  for (std::size_t i = 0; i < sizeof(GameRecords); ++i) {
    if (x[i] != y[i]) return RegionOf(i);
  }
  return "";
}

struct Looks {
  int every = 0;
  int taken = 0;
  std::vector<std::string> mismatches;
  std::unique_ptr<GameState> before, tracked;
};
Looks* g_looks = nullptr;

// Runs `op` with the marks and plainly (`use` switches them) from the same
// state, compares, and puts the state back.
void Compare(const char* what, void (*use)(bool), void (*op)()) {
  Looks& l = *g_looks;
  GameState& g = G();
  *l.before = g;
  use(true);
  op();
  *l.tracked = g;
  g = *l.before;
  use(false);
  op();
  use(true);
  const std::string diff = FirstDifference(l.tracked->rec, g.rec);
  if (!diff.empty() && l.mismatches.size() < 5) {
    l.mismatches.push_back(std::string(what) + " at look " + std::to_string(l.taken) + ": " + diff);
  }
  g = *l.before;
}

void OnPhase(FramePhase phase) {
  if (phase != FramePhase::Begin || !g_looks) return;
  Looks& l = *g_looks;
  static int frame = 0;
  if (++frame % l.every != 0) return;
  ++l.taken;
  Compare("checkpoint", SetCheckpointTracking, SaveCheckpoint);
  Compare("retry", SetCheckpointTracking, RestoreCheckpoint);
  Compare("shots", SetScanShortcuts, UpdateBullets);
  Compare("switches", SetScanShortcuts, ReleaseSwitches);
}

class CheckpointTrackTest : public ::testing::TestWithParam<Playthrough> {
 protected:
  void SetUp() override {
    if (!ScratchDir::LinkBuiltData()) GTEST_SKIP() << "no built data";
    session_ = std::make_unique<HeadlessSession>(7);
    ASSERT_TRUE(session_->started());
    looks_.before = std::make_unique<GameState>();
    looks_.tracked = std::make_unique<GameState>();
  }
  void TearDown() override {
    SetFramePhaseHook(nullptr);
    g_looks = nullptr;
    SetCheckpointTracking(true);
    SetScanShortcuts(true);
    plat::headless::ReleaseAllKeys();
  }

  ScratchDir dir_;
  std::unique_ptr<HeadlessSession> session_;
  Looks looks_;
};

TEST_P(CheckpointTrackTest, MarkedCopiesAndScansEqualThePlainOnesThroughThePlaythrough) {
  AutoPlayer p(*session_, PlaythroughName(GetParam()));
  // A prime, so the looks fall on every kind of frame across the beats.
  looks_.every = 41;
  g_looks = &looks_;
  SetFramePhaseHook(OnPhase);
  EXPECT_TRUE(PlayThrough(p, GetParam())) << p.failedBeat();
  EXPECT_GT(looks_.taken, 100);
  EXPECT_TRUE(looks_.mismatches.empty()) << looks_.mismatches.front();
}

INSTANTIATE_TEST_SUITE_P(All, CheckpointTrackTest, ::testing::ValuesIn(kPlaythroughs),
                         [](const ::testing::TestParamInfo<Playthrough>& param) {
                           return std::string(PlaythroughName(param.param));
                         });

}  // namespace
}  // namespace vsp::play
