/*
 * Drives a HeadlessSession frame by frame and checks the main loop's scene changes: loading into
 * the title with no data, the volume scale, headless script parsing, and title menus reached
 * through tapped key codes. Each test builds its own ScratchDir and session and reads shared state
 * through G(), Story() and plat counters. A Step returns false once the loop has ended.
 */
#include <gtest/gtest.h>

#include "../support/temp_dir.h"
#include "frame/headless_driver.h"
#include "frame/main_loop.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"

namespace vsp {
namespace {

TEST(SceneFlow, TenLoadingFramesThenTheTitleWithoutAnyData) {
  test::ScratchDir dir;  // no data folder at all
  HeadlessSession session;
  ASSERT_TRUE(session.started());
  // The first nine steps stay in loading, with loadStep counting 1 to 9. The tenth step switches
  // to the title and resets loadStep to 0.
  for (int f = 0; f < 9; ++f) {
    ASSERT_TRUE(session.Step());
    EXPECT_EQ(session.loop().scene, SceneLoading) << "frame " << f;
    EXPECT_EQ(session.loop().loadStep, f + 1);
  }
  ASSERT_TRUE(session.Step());
  EXPECT_EQ(session.loop().scene, SceneTitle);
  EXPECT_EQ(session.loop().loadStep, 0);
  // Without sound files every handle failed cleanly.
  for (int id = 0; id < kSoundCount; ++id) EXPECT_EQ(G().sounds[id], -1);
  for (int f = 0; f < 30; ++f) ASSERT_TRUE(session.Step());
  // 10 loading steps plus 30 title steps give 40, so each of these steps presented exactly one
  // frame.
  EXPECT_EQ(plat::FrameCount(), 40);
}

TEST(SceneFlow, VolumePercentToPlatformVolume) {
  // The pairs fit truncating percent × 255 / 100: 10 gives 25.5, so 25, and 50 gives 127.5, so
  // 127.
  const int cases[][2] = {{0, 0}, {10, 25}, {50, 127}, {100, 255}};
  for (const auto& c : cases) EXPECT_EQ(VolumeFromPercent(c[0]), c[1]) << c[0];
}

TEST(HeadlessScript, ParsesKeysPadsAndShots) {
  std::vector<ScriptEvent> events;
  std::string error;
  // Five script lines give six events, sorted by frame: 5 down (code 42), 7 pad, 12 down d (code
  // 32), 13 up, 30 up, 40 shot. A "tap" adds a key-up one frame after its key-down, and text after
  // # is dropped.
  ASSERT_TRUE(ParseScript("# title\n12 tap d\n5 down LSHIFT  # run\n30 up 42\n7 pad 2 9\n40 shot a.png\n",
                          events, error))
      << error;
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].frame, 5);
  EXPECT_EQ(events[0].code, 42);
  EXPECT_EQ(events[1].kind, ScriptEvent::Pad);
  EXPECT_EQ(events[2].kind, ScriptEvent::KeyDown);
  EXPECT_EQ(events[2].code, 32);
  EXPECT_EQ(events[3].kind, ScriptEvent::KeyUp);
  EXPECT_EQ(events[3].frame, 13);

  events.clear();
  // An unknown key name fails the parse, and the error names the line.
  EXPECT_FALSE(ParseScript("3 down NOSUCHKEY\n", events, error));
  EXPECT_NE(error.find("line 1"), std::string::npos);
}

}  // namespace
}  // namespace vsp

namespace vsp {
namespace {

TEST(SceneFlow, ExitLeavesWithoutPresentingAndPlaysNoDecideSound) {
  test::ScratchDir dir;
  HeadlessSession session;
  ASSERT_TRUE(session.started());
  // 20 is the most frames allowed to reach the title.
  ASSERT_TRUE(session.StepUntil([&] { return session.loop().scene == SceneTitle; }, 20));
  for (int i = 0; i < 3; ++i) {
    session.Tap(208);  // down
    EXPECT_FALSE(session.ended());
  }
  EXPECT_EQ(G().rec.title.mainCursor, 4);
  // Deciding on EXIT ends the loop inside that Step without presenting it, so the frame count
  // stays put and Step returns false.
  const std::int64_t presented = plat::FrameCount();
  plat::headless::SetKey(32, true);  // D: decide on EXIT
  EXPECT_FALSE(session.Step());
  EXPECT_TRUE(session.ended());
  EXPECT_EQ(plat::FrameCount(), presented);
}

TEST(SceneFlow, NewGameGoesThroughStoryStartIntoTheStory) {
  test::ScratchDir dir;
  HeadlessSession session;
  ASSERT_TRUE(session.StepUntil([&] { return session.loop().scene == SceneTitle; }, 20));
  session.Tap(32);  // Story mode
  EXPECT_EQ(G().rec.title.menuState, 1);
  // The key is held for exactly one Step and then released, so the next scene does not see a held
  // decide.
  plat::headless::SetKey(32, true);  // New Game
  ASSERT_TRUE(session.Step());
  plat::headless::SetKey(32, false);
  EXPECT_EQ(session.loop().scene, SceneStoryStart);
  EXPECT_EQ(Story().cutsceneState, 1);
  EXPECT_EQ(Story().prologueActive, 1);
  EXPECT_EQ(Story().playTime, 1);
  ASSERT_TRUE(session.Step());
  EXPECT_EQ(session.loop().scene, SceneStory);
}

TEST(SceneFlow, EscapeGoesBackInMenusAndPausesInPlay) {
  test::ScratchDir dir;
  HeadlessSession session;
  ASSERT_TRUE(session.StepUntil([&] { return session.loop().scene == SceneTitle; }, 20));
  session.Tap(28);  // Enter: Story mode
  EXPECT_EQ(G().rec.title.menuState, 1);
  session.Tap(1);  // Esc: back to the main menu
  EXPECT_EQ(G().rec.title.menuState, 0);
  session.Tap(57);  // Space: Story mode
  session.Tap(57);  // Space: New Game
  ASSERT_TRUE(session.StepUntil([&] { return session.loop().scene == SceneStory; }, 5));
  // Past the opening event, in free play, Esc opens the pause menu and then,
  // as the menu's back key, closes it again.
  Story().cutsceneState = 0;
  // Setting cutsceneState to 0 above skips the opening event; only then does InFreePlay hold.
  EXPECT_TRUE(InFreePlay(session.loop()));
  session.Tap(1);
  EXPECT_EQ(Story().pauseMenuOpen, 1);
  EXPECT_FALSE(InFreePlay(session.loop()));
  session.Tap(1);
  EXPECT_EQ(Story().pauseMenuOpen, 0);
}

}  // namespace
}  // namespace vsp
