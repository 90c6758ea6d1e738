// Screenshots of the front-end screens for review (written under the build
// folder, review/frontend/), driven through the real loop with keys and pads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/review_shots.h"
#include "../support/temp_dir.h"
#include "frame/headless_driver.h"
#include "platform/platform.h"

namespace vsp {
namespace {

class TitleScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::ScratchDir::LinkBuiltData()) GTEST_SKIP() << "the build has no generated data folder";
    out_ = test::ReviewFolder("frontend");
    session_ = std::make_unique<HeadlessSession>();
    ASSERT_TRUE(session_->started());
  }

  // Saves the frame just drawn and checks that something was drawn.
  void Shot(const std::string& name) {
    ASSERT_EQ(plat::SaveScreenshot((out_ / (name + ".png")).c_str()), 0);
    EXPECT_GT(test::LitShare(), 0.02) << name << " is nearly black";
  }
  void Tap(int key) { session_->Tap(key); }
  void TapPad(int pad, int bit) {
    plat::headless::SetPadWord(pad + 1, 1 << bit);
    session_->Step();
    plat::headless::SetPadWord(pad + 1, 0);
    session_->Step();
  }

  test::ScratchDir dir_;
  std::filesystem::path out_;
  std::unique_ptr<HeadlessSession> session_;
};

TEST_F(TitleScreens, LoadingMenusOptionsKeyConfigAndRanking) {
  for (int step = 0; step < 10; ++step) {
    ASSERT_TRUE(session_->Step());
    Shot("loading-" + std::to_string(step));
  }
  ASSERT_EQ(session_->loop().scene, SceneTitle);
  ASSERT_TRUE(session_->Step());  // the last loading frame is still on screen until the title draws
  Shot("title-story-mode");
  const char* items[] = {"title-score", "title-option", "title-exit"};
  for (const char* item : items) {
    Tap(208);
    Shot(item);
  }
  for (int i = 0; i < 3; ++i) Tap(200);
  Tap(32);  // Story mode
  Shot("story-menu");
  Tap(30);  // back
  Tap(208);
  Tap(32);  // Score: the ranking list
  EXPECT_EQ(G().rec.ranking.rankMode, 2);
  Shot("ranking-from-title");
  G().rec.ranking.scoreNotSaved = 1;  // the last write of the score file failed
  session_->Step();
  Shot("ranking-score-not-saved");
  G().rec.ranking.scoreNotSaved = 0;
  Tap(30);  // back to the menu
  EXPECT_EQ(G().rec.title.menuState, 0);
  Tap(208);
  Tap(32);  // Option
  Shot("options");
  for (int i = 0; i < 3; ++i) Tap(208);
  Tap(32);  // Key config
  Tap(208);
  Tap(32);      // player 1 edits "↓"
  TapPad(1, 11);  // player 2 edits "↑" with its own pad
  Shot("key-config-two-editing");
  EXPECT_TRUE(G().rec.optionsScreen.keyConfig[0].editing);
  EXPECT_TRUE(G().rec.optionsScreen.keyConfig[1].editing);
}

}  // namespace
}  // namespace vsp
