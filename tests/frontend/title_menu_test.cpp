#include <gtest/gtest.h>

#include "../support/temp_dir.h"
#include "frame/headless_driver.h"
#include "platform/platform.h"

namespace vsp {
namespace {

class TitleMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = std::make_unique<HeadlessSession>();
    ASSERT_TRUE(session_->StepUntil([&] { return session_->loop().scene == SceneTitle; }, 20));
  }
  // One press of a pad button (bit of the state word) on pad 1..4.
  void TapPad(int pad, int bit) {
    plat::headless::SetPadWord(pad, 1 << bit);
    session_->Step();
    plat::headless::SetPadWord(pad, 0);
    session_->Step();
  }
  TitleMenuState& T() { return G().rec.title; }

  test::ScratchDir dir_;
  std::unique_ptr<HeadlessSession> session_;
};

constexpr int kPadUp = 3, kPadDown = 0, kPadDecide = 11, kPadJump = 6;

TEST_F(TitleMenuTest, MainMenuClampsAndAnswersOnlyTheFirstPad) {
  TapPad(1, kPadUp);  // up at the top stays
  EXPECT_EQ(T().mainCursor, 1);
  for (int pad = 2; pad <= 4; ++pad) {
    TapPad(pad, kPadDown);
    TapPad(pad, kPadDecide);
  }
  EXPECT_EQ(T().mainCursor, 1);
  EXPECT_EQ(T().menuState, 0);
  for (int i = 0; i < 5; ++i) TapPad(1, kPadDown);
  EXPECT_EQ(T().mainCursor, 4);
}

TEST_F(TitleMenuTest, OtherPadsUseTheStorySubMenuWhichWraps) {
  TapPad(1, kPadDecide);  // pad 1 opens "Story mode"
  ASSERT_EQ(T().menuState, 1);
  TapPad(3, kPadUp);  // wraps from New Game to Load Game
  EXPECT_EQ(T().storyCursor, 1);
  TapPad(3, kPadDown);  // and back
  EXPECT_EQ(T().storyCursor, 0);
  TapPad(2, kPadJump);  // any pad goes back
  EXPECT_EQ(T().menuState, 0);
  EXPECT_EQ(T().storyCursor, 0);

  // With a slot used in this run, the sub-menu opens on "Load Game".
  T().lastSlot = 2;
  TapPad(1, kPadDecide);
  EXPECT_EQ(T().storyCursor, 1);
}

}  // namespace
}  // namespace vsp
