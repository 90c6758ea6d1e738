// Playthroughs of the whole story on the shipped house, driven by the
// automated player through the headless game loop. Each reports the frames
// of every beat; a beat that misses its frame budget fails the test with its
// name and leaves screenshots under review/playthrough/.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "../support/temp_dir.h"
#include "autoplayer.h"
#include "frame/main_loop.h"
#include "story_route.h"

namespace vsp::play {
namespace {

using test::ScratchDir;

class PlaythroughTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ScratchDir::LinkBuiltData()) GTEST_SKIP() << "no built data";
    session_ = std::make_unique<HeadlessSession>(7);
    ASSERT_TRUE(session_->started());
  }
  void TearDown() override { plat::headless::ReleaseAllKeys(); }

  void Check(AutoPlayer& p, bool done) {
    std::printf("%s\n", p.Report().c_str());
    EXPECT_TRUE(done) << "beat failed: " << p.failedBeat() << "\n" << p.Report();
  }

  static int GiveUps() {
    int n = 0;
    for (int v : Me().storyValues) n += v == 1;
    return n;
  }

  ScratchDir dir_;
  std::unique_ptr<HeadlessSession> session_;
};

TEST_F(PlaythroughTest, EventsSkippedFromNewGameToTheRanking) {
  AutoPlayer p(*session_, "skip");
  RouteOptions opt;
  opt.skipEvents = true;
  opt.giveUpEverything = true;
  opt.fireRooms = false;
  Check(p, PlayStory(p, opt, "skip"));
  EXPECT_EQ(session_->loop().scene, SceneTitle);
}

TEST_F(PlaythroughTest, EveryPuzzleAndBothFireRoomsGivenUp) {
  AutoPlayer p(*session_, "giveup");
  RouteOptions opt;
  opt.giveUpEverything = true;
  const bool done = PlayStory(p, opt, "giveup");
  Check(p, done);
  if (!done) return;
  // Bars, lanterns, maze, wall walk and both fire rooms.
  EXPECT_EQ(G().rec.ranking.giveUpTotal, 6);
  EXPECT_EQ(G().rec.ranking.clearScore,
            6 * G().rec.ranking.trophyTotal - 360 * 6 - static_cast<int>(G().rec.ranking.clearTime / 10000000) + 3600);
  const std::string score = ScratchDir::Read("data/save/score_save_data.dat");
  ASSERT_EQ(score.size(), 320u);
  EXPECT_NE(score.find("FION7"), std::string::npos);
}

}  // namespace
}  // namespace vsp::play
