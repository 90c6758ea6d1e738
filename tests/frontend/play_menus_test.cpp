#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "frame/headless_driver.h"
#include "frame/input.h"
#include "frame/stages.h"
#include "frontend/save_slots.h"
#include "platform/platform.h"

namespace vsp {
namespace {

constexpr int kKeyUp = 200;
constexpr int kKeyDown = 208;
constexpr int kKeyLeft = 203;
constexpr int kKeyRight = 205;
constexpr int kKeyA = 30;  // jump: back
constexpr int kKeyD = 32;  // decide
constexpr int kKeyF = 33;  // pause
constexpr int kKeyC = 46;  // item menu

// Story play on the headless loop, entered from the title with a quiet
// house: the player stands still and nothing hunts her.
class PlayMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hasData_ = test::ScratchDir::LinkBuiltData();
    session_ = std::make_unique<HeadlessSession>();
    ASSERT_TRUE(session_->StepUntil([&] { return session_->loop().scene == SceneTitle; }, 20));
    // A new story, without its opening and the control guide.
    StartNewGame();
    session_->loop().scene = SceneStory;
    StoryStateBlock& s = Story();
    s.cutsceneState = 0;
    s.prologueActive = 0;
    Character& hero = G().rec.fighters[0];
    hero.x = hero.y = 480.0f;
    hero.z = 8 * 48 + 24;
    hero.baseSpeed = 2.0f;
  }
  void Tap(int key) { session_->Tap(key); }
  void SetInventory(std::initializer_list<int> codes) {
    std::int32_t* inv = G().rec.fighters[0].inventory;
    std::memset(inv, 0, sizeof(G().rec.fighters[0].inventory));
    int i = 0;
    for (int c : codes) inv[i++] = c;
  }
  int Plays(SoundId id) { return plat::SoundPlayCount(G().sounds[id]); }

  test::ScratchDir dir_;
  bool hasData_ = false;
  std::unique_ptr<HeadlessSession> session_;
};

TEST_F(PlayMenusTest, ClosingThePauseMenuWithThePauseKeyDoesNotReopenIt) {
  Tap(kKeyF);
  ASSERT_EQ(Story().pauseMenuOpen, 1);
  // Pressed and held: the press that closes the menu is used up.
  plat::headless::SetKey(kKeyF, true);
  session_->Step();
  EXPECT_EQ(Story().pauseMenuOpen, 0);
  EXPECT_EQ(ActionCounter(0, ActPause), 2);
  for (int i = 0; i < 5; ++i) session_->Step();
  EXPECT_EQ(Story().pauseMenuOpen, 0);
  plat::headless::SetKey(kKeyF, false);
  session_->Step();
  EXPECT_EQ(Story().pauseMenuOpen, 0);
}

TEST_F(PlayMenusTest, PauseMenuResumesTheClockAndReturnToMenuResetsThePlayTime) {
  StoryStateBlock& s = Story();
  s.playTime = 1000;
  s.playTimeBase = plat::NowMicros();
  for (int i = 0; i < 10; ++i) session_->Step();  // ten frames of play
  Tap(kKeyF);
  ASSERT_EQ(s.pauseMenuOpen, 1);
  const std::int64_t paused = s.playTime;
  EXPECT_GE(paused, 1000 + 10 * 16666);  // the opening added the time played
  for (int i = 0; i < 30; ++i) session_->Step();
  Tap(kKeyD);  // "Return to Game"
  EXPECT_EQ(s.pauseMenuOpen, 0);
  EXPECT_EQ(s.playTime, paused);  // the time in the menu does not count
  EXPECT_GE(s.playTimeBase, plat::NowMicros() - 2 * 16667 - 1);

  Tap(kKeyF);
  Tap(kKeyUp);  // wraps to "Return to Menu"
  EXPECT_EQ(G().rec.overlays.pauseCursor, 3);
  EXPECT_EQ(s.storyMode, 1);
  Tap(kKeyD);
  EXPECT_EQ(session_->loop().scene, SceneTitle);
  EXPECT_EQ(s.storyMode, 0) << "the story is left";
  EXPECT_EQ(s.pauseMenuOpen, 0);
  EXPECT_EQ(s.playTime, 0);
  EXPECT_EQ(s.playTimeBase, 0);
  EXPECT_EQ(G().rec.overlays.pauseCursor, 0);
}

TEST_F(PlayMenusTest, SaveFromThePauseMenuWritesTheSlotUnderTheCursorAndStaysOpen) {
  G().rec.title.lastSlot = 3;
  Tap(kKeyF);
  Tap(kKeyDown);  // "Save Game"
  Tap(kKeyD);
  ASSERT_EQ(G().rec.slotList.saveListOpen, 1);
  EXPECT_EQ(G().rec.slotList.saveCursor, 2);  // opens on the last slot
  Tap(kKeyD);
  EXPECT_EQ(test::ScratchDir::Read(SlotFilePath(2)).size(), kSlotFileSize);
  EXPECT_NE(SlotPlayTime(G().rec.slotList.summaries[2]), 0);
  EXPECT_EQ(G().rec.slotList.saveListOpen, 1);
  Tap(kKeyA);  // back to the pause menu
  EXPECT_EQ(G().rec.slotList.saveListOpen, 0);
  EXPECT_EQ(Story().pauseMenuOpen, 1);
}

TEST_F(PlayMenusTest, GiveUpPromptTogglesAndYesSetsTheFlag) {
  Story().giveUpPromptOpen = 1;
  Tap(kKeyD);  // "No" is chosen: a decide closes
  EXPECT_EQ(Story().giveUpPromptOpen, 0);
  EXPECT_EQ(Story().gaveUp, 0);
  Story().giveUpPromptOpen = 1;
  Tap(kKeyLeft);
  EXPECT_EQ(G().rec.overlays.giveUpChoice, 1);
  Tap(kKeyD);
  EXPECT_EQ(Story().giveUpPromptOpen, 0);
  EXPECT_EQ(Story().gaveUp, 1);
  EXPECT_EQ(G().rec.overlays.giveUpChoice, 0);
}

TEST_F(PlayMenusTest, TwoBellsAndOneSpiritKeyMakeOneEntryEachAndRingingUsesOneBell) {
  SetInventory({302, 301, 205, 302, 300});
  Tap(kKeyC);
  const ItemMenuState& m = G().rec.itemMenu;
  ASSERT_EQ(Story().itemMenuOpen, 1);
  EXPECT_EQ(m.itemEntries, 4);  // trophy, memo, spirit key, bell
  EXPECT_EQ(m.spiritKeyCount, 1);
  EXPECT_EQ(m.bellCount, 2);
  EXPECT_EQ(m.trophyCount, 1);
  EXPECT_EQ(m.memoCount, 1);

  const int bells = Plays(SeBell);
  for (int i = 0; i < 3; ++i) Tap(kKeyDown);
  Tap(kKeyD);
  EXPECT_EQ(Story().itemMenuOpen, 0);
  const std::int32_t* inv = G().rec.fighters[0].inventory;
  EXPECT_EQ(std::vector<int>(inv, inv + 5), (std::vector<int>{302, 301, 205, 300, 0}));
  if (hasData_) {
    EXPECT_EQ(Plays(SeBell), bells + 1);
  }

  Tap(kKeyC);
  EXPECT_EQ(m.itemEntries, 4);
  EXPECT_EQ(m.bellCount, 1);
}

TEST_F(PlayMenusTest, TheItemListIsBuiltAfreshAfterThePauseKeyClosedTheMenu) {
  const ItemMenuState& m = G().rec.itemMenu;
  SetInventory({300, 201});
  Tap(kKeyC);
  ASSERT_EQ(m.trophyCount, 1);
  Tap(kKeyDown);
  Tap(kKeyD);
  ASSERT_EQ(m.memoView, 1);
  // The pause key closes the item menu, reading view and all.
  Tap(kKeyF);
  ASSERT_EQ(Story().pauseMenuOpen, 1);
  ASSERT_EQ(Story().itemMenuOpen, 0);
  Tap(kKeyF);
  ASSERT_EQ(Story().pauseMenuOpen, 0);

  SetInventory({300, 201, 300, 204});
  Tap(kKeyC);
  ASSERT_EQ(Story().itemMenuOpen, 1);
  EXPECT_EQ(m.memoView, 0) << "the menu opens on its list";
  EXPECT_EQ(m.itemCursor, 0);
  EXPECT_EQ(m.trophyCount, 2);
  EXPECT_EQ(m.memoCount, 2);
  EXPECT_EQ(std::vector<int>(m.memoList, m.memoList + 3), (std::vector<int>{201, 204, 0}));
}

// Several diaries of a kind make one entry, and decide opens the diary the
// entry shows.
TEST_F(PlayMenusTest, DecideOpensTheDiaryTheEntryShows) {
  SetInventory({303, 303, 305});
  Tap(kKeyC);
  const ItemMenuState& m = G().rec.itemMenu;
  EXPECT_EQ(m.itemEntries, 4);  // trophy, memo, Joseph's, Letitia's
  Tap(kKeyUp);                  // wraps to the last entry
  Tap(kKeyD);
  EXPECT_EQ(m.letitiaView, 1);
  EXPECT_EQ(m.josephView, 0);
  Tap(kKeyLeft);  // page 1 back to the last page
  EXPECT_EQ(m.letitiaPage, 18);
  Tap(kKeyA);
  EXPECT_EQ(m.letitiaView, 0);
  EXPECT_EQ(Story().itemMenuOpen, 1);
  EXPECT_EQ(m.letitiaPage, 18);  // kept for the next reading
}

TEST_F(PlayMenusTest, MemoViewPagesThroughTheSortedMemos) {
  SetInventory({207, 201, 204});
  Tap(kKeyC);
  const ItemMenuState& m = G().rec.itemMenu;
  EXPECT_EQ(std::vector<int>(m.memoList, m.memoList + 3), (std::vector<int>{201, 204, 207}));
  Tap(kKeyDown);
  Tap(kKeyD);
  ASSERT_EQ(m.memoView, 1);
  Tap(kKeyRight), Tap(kKeyRight), Tap(kKeyRight);  // wraps after the last memo
  EXPECT_EQ(m.memoPage, 0);
  Tap(kKeyLeft);
  EXPECT_EQ(m.memoPage, 2);
  Tap(kKeyA);
  EXPECT_EQ(m.memoView, 0);
  EXPECT_EQ(m.memoPage, 0);

  // No memos: decide on the memo entry does nothing.
  Tap(kKeyC);  // closes
  SetInventory({300});
  Tap(kKeyC);
  Tap(kKeyDown);
  Tap(kKeyD);
  EXPECT_EQ(m.memoView, 0);
}

TEST(ItemTexts, RecordsAreFoundByKeyAndAMissingKeyShowsTheFirstRecord) {
  test::ScratchDir dir;
  ResetGameState();
  const std::string sjisLine = plat::Utf8ToSjis("古いメモ");
  test::ScratchDir::Write("data/excel/item/アイテム説明文.txt",
                          "300\r\ntrophy line\r\n@\r\n201\r\n" + sjisLine + "\r\nsecond\r\n@\r\n");
  LoadItemTexts();
  const ItemText& memo = FindItemText(201);
  EXPECT_EQ(memo.key, 201);
  EXPECT_EQ(std::string(memo.lines[0]), sjisLine);
  EXPECT_STREQ(memo.lines[1], "second");
  EXPECT_EQ(static_cast<unsigned char>(memo.lines[2][0]), 156);
  EXPECT_EQ(FindItemText(999).key, 300);
  EXPECT_STREQ(FindItemText(999).lines[0], "trophy line");

  // An empty file leaves every description empty.
  ResetGameState();
  test::ScratchDir::Write("data/excel/item/アイテム説明文.txt", "");
  LoadItemTexts();
  EXPECT_EQ(FindItemText(300).key, 0);
  EXPECT_EQ(FindItemText(300).lines[0][0], 0);
}

}  // namespace
}  // namespace vsp
