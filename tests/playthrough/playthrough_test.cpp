// Playthroughs of the whole story on the shipped house, driven by the
// automated player through the headless game loop. Each reports the frames
// of every beat; a beat that misses its frame budget fails the test with its
// name and leaves screenshots under review/playthrough/.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "../support/temp_dir.h"
#include "autoplayer.h"
#include "frame/main_loop.h"
#include "playthroughs.h"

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
  Check(p, PlayThrough(p, Playthrough::Skip));
  EXPECT_EQ(session_->loop().scene, SceneTitle);
}

TEST_F(PlaythroughTest, WholeStorySolvedFromNewGameToTheRanking) {
  AutoPlayer p(*session_, "solve");
  // What she carries when the confrontation begins.
  int memos = 0, trophies = 0, diaries = 0, memosLeft = 0, trophiesLeft = 0;
  int menuMemos = -1, menuTrophies = -1, carriedMemos = 0, carriedTrophies = 0;
  PlaythroughHooks hooks;
  hooks.beatDone = [&](const std::string& beat) {
    if (beat == "last checkpoint") {
      // The item menu counts the memos and trophies she carries.
      for (int v : Me().inventory) {
        if (v == 0) break;
        carriedMemos += v >= 200 && v <= 299;
        carriedTrophies += v == 300;
      }
    }
    if (beat != "to the confrontation") return;
    for (int v : Me().inventory) {
      if (v == 0) break;
      memos += v >= 200 && v <= 299;
      trophies += v == 300;
      diaries += v >= 303 && v <= 305;
    }
    for (int code = 200; code <= 299; ++code) memosLeft += static_cast<int>(FindCells('c', code).size());
    trophiesLeft = static_cast<int>(FindCells('c', 300).size());
  };
  hooks.itemMenuOpen = [&] {
    menuMemos = G().rec.itemMenu.memoCount;
    menuTrophies = G().rec.itemMenu.trophyCount;
  };
  const int trophiesBefore = G().rec.ranking.trophyTotal;
  const bool done = PlayThrough(p, Playthrough::Solve, hooks);
  Check(p, done);
  if (!done) return;
  std::printf("memos %d, trophies %d, diaries %d; left in the house: %d memos, %d trophies\n", memos, trophies, diaries,
              memosLeft, trophiesLeft);
  // Every memo and trophy of the house lies on her way or a short detour
  // from it.
  EXPECT_GT(memos, 0);
  EXPECT_EQ(memosLeft, 0);
  EXPECT_EQ(trophiesLeft, 0);
  EXPECT_GT(trophies, 0);
  EXPECT_GT(diaries, 0);
  EXPECT_EQ(G().rec.ranking.trophyTotal - trophiesBefore, trophies);
  EXPECT_EQ(menuMemos, carriedMemos);
  EXPECT_EQ(menuTrophies, carriedTrophies);
  EXPECT_EQ(G().rec.ranking.giveUpTotal, 0);
  EXPECT_EQ(ScratchDir::Read("data/save/score_save_data.dat").size(), 320u);
}

TEST_F(PlaythroughTest, EveryPuzzleAndBothFireRoomsGivenUp) {
  AutoPlayer p(*session_, "giveup");
  const bool done = PlayThrough(p, Playthrough::GiveUp);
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

TEST_F(PlaythroughTest, DeathAndRetryAtEveryCheckpoint) {
  AutoPlayer p(*session_, "retry");
  int retries = 0;
  PlaythroughHooks hooks;
  hooks.retried = [&](const std::string&) { ++retries; };
  Check(p, PlayThrough(p, Playthrough::Retry, hooks));
  EXPECT_EQ(retries, 4);
}

// The saved part of the story state, as the slot file holds it.
struct SavedState {
  StoryCheckpoint live;
  StoryCheckpoint checkpoint;
};

std::unique_ptr<SavedState> Snapshot() {
  auto s = std::make_unique<SavedState>();
  GameRecords& r = G().rec;
  s->live.player = r.fighters[0];
  std::memcpy(s->live.bullets, &r.bullets[0][1][0], sizeof(s->live.bullets));
  s->live.story = r.story;
  s->live.companion = r.companion;
  std::memcpy(s->live.talkObjects, r.talkObjects, sizeof(r.talkObjects));
  std::memcpy(s->live.npcs, r.npcs, sizeof(r.npcs));
  std::memcpy(s->live.mobs, r.mobs, sizeof(r.mobs));
  std::memcpy(s->live.traps, r.traps, sizeof(r.traps));
  s->live.map = r.map;
  s->checkpoint = r.checkpoint;
  // A load closes the pause menu in which the save was made, and play time
  // runs again from the moment of the load.
  s->live.story.pauseMenuOpen = 0;
  s->checkpoint.story.pauseMenuOpen = 0;
  s->live.story.playTimeBase = 0;
  return s;
}

// Names the first block that differs, or "" when all are equal.
std::string FirstDifference(const StoryCheckpoint& a, const StoryCheckpoint& b) {
  auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };
  if (!same(a.player, b.player)) return "player";
  if (!same(a.bullets, b.bullets)) return "bullets";
  if (!same(a.story, b.story)) {
    std::string where = "story flags at byte";
    const auto* x = reinterpret_cast<const unsigned char*>(&a.story);
    const auto* y = reinterpret_cast<const unsigned char*>(&b.story);
    for (std::size_t i = 0; i < sizeof(a.story); ++i)
      if (x[i] != y[i]) {
        where += ' ';
        where += std::to_string(i);
      }
    return where;
  }
  if (!same(a.companion, b.companion)) return "companion";
  if (!same(a.talkObjects, b.talkObjects)) return "talk objects";
  if (!same(a.npcs, b.npcs)) return "npcs";
  if (!same(a.mobs, b.mobs)) return "mobs";
  if (!same(a.traps, b.traps)) return "traps";
  if (!same(a.map, b.map)) return "map layers";
  return "";
}

TEST_F(PlaythroughTest, SaveInEverySlotReturnToMenuLoadAndFinish) {
  AutoPlayer p(*session_, "saves");
  std::unique_ptr<SavedState> saved;
  std::vector<std::string> mismatches;
  int loads = 0;
  PlaythroughHooks hooks;
  hooks.saved = [&](int) { saved = Snapshot(); };
  // Fion ran before the save; the loaded state keeps that.
  hooks.loaded = [&](int slot) {
    ++loads;
    std::unique_ptr<SavedState> now = Snapshot();
    std::string diff = FirstDifference(saved->live, now->live);
    if (diff.empty()) diff = FirstDifference(saved->checkpoint, now->checkpoint);
    if (!diff.empty()) mismatches.push_back("slot " + std::to_string(slot) + ": " + diff);
  };
  Check(p, PlayThrough(p, Playthrough::Saves, hooks));
  EXPECT_EQ(loads, 4);
  EXPECT_TRUE(mismatches.empty()) << mismatches.front();
  for (int slot = 1; slot <= 4; ++slot) {
    const std::string file = ScratchDir::Read("data/save/save_data_" + std::to_string(slot) + ".dat");
    EXPECT_EQ(file.size(), 951088u) << slot;
  }
}

}  // namespace
}  // namespace vsp::play
