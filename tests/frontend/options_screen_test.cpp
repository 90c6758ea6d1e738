#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "../support/temp_dir.h"
#include "frame/file_io.h"
#include "frame/headless_driver.h"
#include "frame/input.h"
#include "frame/options.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"

namespace vsp {
namespace {

// Drives the options screen from the title with scripted keys and pads.
class OptionsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hasData_ = test::ScratchDir::LinkBuiltData();
    session_ = std::make_unique<HeadlessSession>();
    ASSERT_TRUE(session_->StepUntil([&] { return session_->loop().scene == SceneTitle; }, 20));
    Tap(208);  // down to "Score"
    Tap(208);  // "Option"
    Tap(32);
    ASSERT_EQ(G().rec.title.menuState, 3);
  }
  void Tap(int key) { session_->Tap(key); }
  void TapPad(int pad, int bit) {
    plat::headless::SetPadWord(pad + 1, 1 << bit);
    session_->Step();
    plat::headless::SetPadWord(pad + 1, 0);
  }
  int Plays(SoundId id) { return plat::SoundPlayCount(G().sounds[id]); }

  test::ScratchDir dir_;
  bool hasData_ = false;
  std::unique_ptr<HeadlessSession> session_;
};

TEST_F(OptionsScreenTest, CursorClampsAndVolumeStepsStopAtTheLimits) {
  OptionsState& o = G().rec.optionsScreen;
  Tap(200);  // up at the top stays
  EXPECT_EQ(o.optionsCursor, 0);
  Tap(208);  // Volume BGM
  const int adjust = Plays(SeAdjust);
  Tap(205);  // right at 100: stays, still sounds
  EXPECT_EQ(G().options.bgmVolumeSetting, 100);
  for (int i = 0; i < 11; ++i) Tap(203);  // left eleven times: 0, not below
  EXPECT_EQ(G().options.bgmVolumeSetting, 0);
  EXPECT_EQ(G().bgmVolume, 0);
  if (hasData_) {
    EXPECT_EQ(Plays(SeAdjust) - adjust, 12);
    EXPECT_EQ(plat::SoundVolume(G().sounds[BgmTitle]), 0);
  }
  for (int i = 0; i < 10; ++i) Tap(208);
  EXPECT_EQ(o.optionsCursor, 6);
}

TEST_F(OptionsScreenTest, KeyConfigSwapsPerPlayerAndSameButtonEndsEditing) {
  Tap(208), Tap(208), Tap(208);  // Key config
  Tap(32);
  ASSERT_EQ(G().rec.optionsScreen.optionsMode, 3);
  KeyConfigState* k = G().rec.optionsScreen.keyConfig;

  // Player 1 (keyboard) edits "ジャンプ" (entry 6) and presses decide's key.
  for (int i = 0; i < 6; ++i) Tap(208);
  Tap(32);
  EXPECT_TRUE(k[0].editing);
  // Player 2 starts editing "↑" at the same time with its own pad.
  TapPad(1, 11);  // button 8 = decide
  EXPECT_TRUE(k[1].editing);
  Tap(32);  // D again: decide's counter, pressed while editing jump
  EXPECT_FALSE(k[0].editing);
  EXPECT_EQ(G().keyBindings[0][ActJump], kDefaultBinding[ActDecide]);
  EXPECT_EQ(G().keyBindings[0][ActDecide], kDefaultBinding[ActJump]);
  EXPECT_TRUE(k[1].editing);

  TapPad(1, 3);  // pad 2 presses up itself: unchanged
  EXPECT_FALSE(k[1].editing);
  for (int a = 0; a < kActionCount; ++a) EXPECT_EQ(G().keyBindings[1][a], kDefaultBinding[a]);

  // Down stops at the last entry of each column; left wraps to entry 13.
  Tap(203);
  EXPECT_EQ(k[0].column, 1);
  EXPECT_EQ(k[0].cursor, 13);
  Tap(208);
  EXPECT_EQ(k[0].cursor, 13);
}

TEST_F(OptionsScreenTest, DefaultAndSaveWriteTheFile) {
  G().keyBindings[0][ActJump] = 15;
  for (int i = 0; i < 4; ++i) Tap(208);  // Save
  Tap(32);
  OptionBlock onDisk;
  ASSERT_EQ(test::ScratchDir::Read(kOptionsPath).size(), sizeof(onDisk));
  std::memcpy(&onDisk, test::ScratchDir::Read(kOptionsPath).data(), sizeof(onDisk));
  EXPECT_EQ(onDisk.bindings[6][0], 15);  // group 6 = jump

  Tap(208);  // Default
  Tap(32);
  std::memcpy(&onDisk, test::ScratchDir::Read(kOptionsPath).data(), sizeof(onDisk));
  EXPECT_EQ(onDisk.windowMode, 1);
  EXPECT_EQ(onDisk.bgmVolumeSetting, 100);
  EXPECT_EQ(onDisk.bindings[6][0], kDefaultBinding[ActJump]);
  EXPECT_EQ(G().keyBindings[0][ActJump], kDefaultBinding[ActJump]);

  Tap(208);  // Return to menu
  Tap(32);
  EXPECT_EQ(G().rec.title.menuState, 0);
}

// "Save" and "Default" keep the front end's pictures and fonts: pressed
// again and again they hold no more of them. The handle the next picture
// (or font) loaded gets tells how many the platform holds.
TEST_F(OptionsScreenTest, SaveAndDefaultPressedAgainAndAgainHoldNoMorePictures) {
  if (!hasData_) GTEST_SKIP() << "no built data";
  const char* probe = "data/graphics/background/背景.png";
  const char* face = "kiloji";
  const FrontEndImages before = G().rec.frontEndImages;
  const plat::ImageHandle firstImage = plat::LoadImage(probe);
  const plat::FontHandle firstFont = plat::CreateFont(face, 20, 7, plat::FontAntialias);
  ASSERT_GE(firstImage, 0);
  ASSERT_GE(firstFont, 0);

  for (int i = 0; i < 4; ++i) Tap(208);  // Save
  for (int i = 0; i < 10; ++i) Tap(32);
  Tap(208);  // Default
  for (int i = 0; i < 10; ++i) Tap(32);

  EXPECT_EQ(plat::LoadImage(probe), firstImage + 1);
  EXPECT_EQ(plat::CreateFont(face, 20, 7, plat::FontAntialias), firstFont + 1);
  EXPECT_EQ(std::memcmp(&before, &G().rec.frontEndImages, sizeof(before)), 0) << "the same pictures and fonts";
}

TEST_F(OptionsScreenTest, ASaveThatCannotBeWrittenSoundsLikeARefusalAndKeepsTheFile) {
  for (int i = 0; i < 4; ++i) Tap(208);  // Save
  Tap(32);
  const std::string before = test::ScratchDir::Read(kOptionsPath);
  ASSERT_EQ(before.size(), sizeof(OptionBlock));
  // A folder where the temporary file would go makes the next write fail.
  std::filesystem::create_directories(TempFilePath(kOptionsPath) + "/blocker");
  const int decide = Plays(SeDecide);
  const int cancel = Plays(SeCancel);
  G().keyBindings[0][ActJump] = 14;
  Tap(32);
  EXPECT_EQ(test::ScratchDir::Read(kOptionsPath), before);
  if (hasData_) {
    EXPECT_EQ(Plays(SeDecide), decide);
    EXPECT_EQ(Plays(SeCancel), cancel + 1);
  }
}

}  // namespace
}  // namespace vsp
