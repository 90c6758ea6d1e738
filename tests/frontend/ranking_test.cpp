#include "frontend/ranking.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "../support/headless.h"
#include "../support/temp_dir.h"
#include "frame/data_check.h"
#include "frame/file_io.h"
#include "frame/input.h"
#include "frame/main_loop.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "frame/text.h"
#include "platform/platform.h"

namespace vsp {
namespace {

class RankingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(test::StartHeadless(), 0);
    ResetGameState();
    InitFrameDefaults();
    LoadRankingAssets();
  }
  void TearDown() override {
    if (plat::IsInitialised()) plat::Shutdown();
  }
  // One frame of the ranking with one action pressed on pad 0, and the
  // file writes it queued, finished and reported as the next frame does.
  static int Press(int action, int initialMode = 0) {
    for (auto& c : G().padCounters[0]) c = 0;
    if (action >= 0) ActionCounter(0, action) = 1;
    const int result = RankingInput(initialMode);
    FinishFileWrites();
    return result;
  }
  static RankRecord* Table() { return G().rec.rankTable.records; }
  static void SetScores(std::initializer_list<int> scores) {
    int k = 0;
    for (int s : scores) Table()[k++].score = s;
  }
  // A clear worth `score` points: no trophies, no give-ups, a chosen time.
  static void ClearWorth(int score) { G().rec.story.playTime = static_cast<std::int64_t>(3600 - score) * 10000000; }

  test::ScratchDir dir_;
};

TEST_F(RankingTest, ClearScoreFollowsTrophiesGiveUpsAndTime) {
  EXPECT_EQ(ClearScore(5, 0, 25LL * 60 * 1000000), 3480);
  EXPECT_EQ(ClearScore(0, 2, 0), 2880);
  EXPECT_EQ(ClearScore(-3, -1, -5), 3600);
}

TEST_F(RankingTest, NewScoresEnterAboveTiesAndBelowRecordNineIsRefused) {
  struct Case {
    const char* name;
    std::initializer_list<int> table;
    int score;
    int expectedMode;
    int expectedRank;
  };
  const Case cases[] = {
      {"tie enters above", {3000, 2900, 2800, 2700, 2600, 2500, 2400, 2300, 2200, 2100}, 2800, 1, 2},
      {"equal to record 9", {3000, 2900, 2800, 2700, 2600, 2500, 2400, 2300, 2200, 2100}, 2100, 1, 9},
      {"one below record 9", {3000, 2900, 2800, 2700, 2600, 2500, 2400, 2300, 2200, 2100}, 2099, 2, -1},
      {"negative into an empty table", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -40, 2, -1},
  };
  for (const Case& c : cases) {
    ResetGameState();
    InitFrameDefaults();
    SetScores(c.table);
    ClearWorth(c.score);
    Press(-1);  // summary computed
    EXPECT_EQ(G().rec.ranking.clearScore, c.score) << c.name;
    Press(ActDecide);
    EXPECT_EQ(G().rec.ranking.rankMode, c.expectedMode) << c.name;
    if (c.expectedRank >= 0) {
      EXPECT_EQ(G().rec.ranking.newRank, c.expectedRank) << c.name;
      EXPECT_EQ(Table()[c.expectedRank].score, c.score) << c.name;
      EXPECT_EQ(Table()[c.expectedRank + (c.expectedRank < 9 ? 1 : 0)].score,
                c.expectedRank < 9 ? *(c.table.begin() + c.expectedRank) : c.score)
          << c.name;
    }
  }
}

TEST_F(RankingTest, NameEntryEditsAndCase) {
  RankingState& s = G().rec.ranking;
  s.rankModeLatched = 1;
  s.rankMode = 1;
  Press(ActJump);  // delete on an empty name
  EXPECT_EQ(s.nameLength, 0);
  s.gridCursor = 2;  // 'A'
  for (int i = 0; i < 10; ++i) Press(ActDecide);
  EXPECT_EQ(std::string(s.nameBuffer), "AAAAAAAAA");
  s.gridCursor = 40;  // a/A
  Press(ActDecide);
  s.gridCursor = 37;  // Z -> z
  Press(ActDecide);
  EXPECT_EQ(std::string(s.nameBuffer), "AAAAAAAAz");
  s.gridCursor = 0;  // '1' stays a digit in lower case
  Press(ActShield);  // delete
  Press(ActDecide);
  EXPECT_EQ(std::string(s.nameBuffer), "AAAAAAAA1");
  EXPECT_EQ(GridCharacter(38, true), ' ');
  EXPECT_EQ(GridCharacter(36, true), '@');

  // Cursor wraps inside columns and across the grid.
  s.gridCursor = 0;
  Press(ActUp);
  EXPECT_EQ(s.gridCursor, 6);
  Press(ActLeft);
  EXPECT_EQ(s.gridCursor, 41);
  Press(ActRight);
  EXPECT_EQ(s.gridCursor, 6);
}

TEST_F(RankingTest, EndSavesTheFileAndOneChangedByteFailsThatRecordAndEveryLaterOne) {
  SetScores({3000, 2900, 2800, 2700, 2600, 2500, 2400, 2300, 2200, 2100});
  RankingState& s = G().rec.ranking;
  ClearWorth(2850);
  Press(-1);
  Press(ActDecide);
  ASSERT_EQ(s.newRank, 2);
  s.gridCursor = 2;
  Press(ActDecide);
  s.gridCursor = 41;
  Press(ActDecide);
  EXPECT_EQ(s.rankMode, 2);
  EXPECT_EQ(s.justEntered, 1);

  std::string bytes = test::ScratchDir::Read(kScorePath);
  ASSERT_EQ(bytes.size(), 320u);
  // The file reads back cleanly.
  ResetGameState();
  LoadScoreFile();
  EXPECT_TRUE(plat::IsInitialised());
  EXPECT_EQ(Table()[2].score, 2850);
  EXPECT_STREQ(Table()[2].name, "A");
  EXPECT_TRUE(plat::ShownMessageBoxes().empty());

  bytes[32 * 6 + 16] ^= 0x01;  // one name byte of record 6: records 6 to 9 fail
  test::ScratchDir::Write(kScorePath, bytes);
  LoadScoreFile();
  // One box, whatever the number of failing records, in UTF-8, naming the
  // file by its full path and saying what to do.
  const auto boxes = plat::ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(
      boxes[0].rfind("セーブデータ改竄エラー\nセーブデータ内に不正な値を発見しました。\nゲームを終了します。\n\n", 0),
      0u)
      << boxes[0];
  EXPECT_NE(boxes[0].find("ファイル: " + test::ScratchDir::Full(kScorePath)), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("別の場所へ移す"), std::string::npos) << boxes[0];
  EXPECT_FALSE(plat::IsInitialised());  // the game ends
  EXPECT_TRUE(EndingOnDamagedFile());
  EXPECT_EQ(Table()[9].score, 2200);  // every record was still taken
}

TEST_F(RankingTest, AScoreFileThatCannotBeWrittenIsNotShownAsKept) {
  // With the built pictures, fonts and sounds, the sound and the list can be
  // checked too.
  const bool hasData = test::ScratchDir::LinkBuiltData();
  if (hasData) {
    plat::Shutdown();
    ASSERT_EQ(test::StartHeadless(true, true), 0);
    LoadSoundBank();
    LoadRankingAssets();
  }
  SetScores({3000, 2900, 2800, 2700, 2600, 2500, 2400, 2300, 2200, 2100});
  RankingState& s = G().rec.ranking;
  ClearWorth(2850);
  Press(-1);
  Press(ActDecide);
  s.gridCursor = 41;  // END
  std::filesystem::create_directories(TempFilePath(kScorePath) + "/blocker");
  const int opened = plat::SoundPlayCount(G().sounds[SeOpen]);
  const int cancelled = plat::SoundPlayCount(G().sounds[SeCancel]);
  Press(ActDecide);
  EXPECT_EQ(s.rankMode, 2);
  EXPECT_EQ(s.scoreNotSaved, 1);
  EXPECT_FALSE(std::filesystem::exists(kScorePath));
  EXPECT_EQ(Table()[2].score, 2850);  // kept in memory for this run only
  if (hasData) {
    EXPECT_EQ(plat::SoundPlayCount(G().sounds[SeOpen]), opened);
    EXPECT_EQ(plat::SoundPlayCount(G().sounds[SeCancel]), cancelled + 1);
  }
  const auto listSaysNotSaved = [] {
    plat::ClearScreen();
    DrawRanking();
    for (const auto& call : plat::headless::DrawLog()) {
      if (call.kind == plat::headless::DrawCall::Text && call.text == Sjis("スコアを保存できませんでした")) return true;
    }
    return false;
  };
  if (hasData) {
    EXPECT_TRUE(listSaysNotSaved());
  }

  // A later write that succeeds takes the notice away.
  std::filesystem::remove_all(TempFilePath(kScorePath));
  EXPECT_TRUE(SaveScoreFile());
  EXPECT_EQ(s.scoreNotSaved, 0);
  if (hasData) {
    EXPECT_FALSE(listSaysNotSaved());
  }
}

TEST_F(RankingTest, LeavingTheListFromTheTitle) {
  EXPECT_EQ(Press(-1, 2), 0);
  EXPECT_EQ(G().rec.ranking.rankMode, 2);
  Story().rankingOpen = 1;
  EXPECT_EQ(Press(ActJump, 2), 1);
  EXPECT_EQ(Story().rankingOpen, 0);
  EXPECT_EQ(G().rec.ranking.rankModeLatched, 0);
}

}  // namespace
}  // namespace vsp
