/*
 * Drives the frame input layer through the headless platform. Tests set keys and pad words, then
 * SampleKeyboard and SamplePads turn them into per-frame hold counters, which Pressed, Held,
 * Consume and ActionCounter read per pad and action. The keyboard is merged only into pad 0,
 * through pad 0's bindings, so re-binding an action also moves its keys. Every test starts on a
 * fresh headless platform with the game state reset, frame defaults set and all keys released, and
 * shuts the platform down afterwards. Sample always reads the keyboard first and then the pads,
 * the order every test here keeps.
 */
#include "../support/headless.h"
#include "frame/input.h"

#include <gtest/gtest.h>

#include "frame/main_loop.h"
#include "platform/platform.h"

namespace vsp {
namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(test::StartHeadless(), 0);
    ResetGameState();
    InitFrameDefaults();
    // Releasing all keys means no key is down at the first Sample.
    plat::headless::ReleaseAllKeys();
  }
  void TearDown() override { plat::Shutdown(); }
  static void Sample() {
    SampleKeyboard();
    SamplePads();
  }
};

TEST_F(InputTest, HoldCountersCountFramesAndResetOnRelease) {
  plat::headless::SetKey(32, true);  // D
  Sample();
  // Pressed is true only on the frame the counter reaches 1.
  EXPECT_EQ(G().keyCounters[32], 1);
  EXPECT_TRUE(Pressed(0, ActDecide));
  Sample();
  EXPECT_EQ(G().keyCounters[32], 2);
  EXPECT_FALSE(Pressed(0, ActDecide));
  EXPECT_TRUE(Held(0, ActDecide));
  plat::headless::SetKey(32, false);
  Sample();
  // A release sets the counter straight back to 0 rather than counting down.
  EXPECT_EQ(G().keyCounters[32], 0);
  EXPECT_FALSE(Held(0, ActDecide));
}

TEST_F(InputTest, PadBitsAndKeyboardMergeIntoPadZeroOnly) {
  // Pad words here are indexed from 1: word 2 feeds pad 1, and word 1 feeds pad 0 further down.
  plat::headless::SetPadWord(2, 0x1 | (1 << 11));  // pad 1: down + button 8 (decide)
  plat::headless::SetKey(200, true);                // keyboard up
  Sample();
  EXPECT_EQ(G().padCounters[1][0], 1);
  EXPECT_TRUE(Pressed(1, ActDecide));
  EXPECT_TRUE(Pressed(0, ActUp));
  // The keyboard up reaches pad 0 only, so pad 1 has no up.
  EXPECT_FALSE(Held(1, ActUp));
  // A button pressed while the bound key is already held is no new press.
  Sample();
  plat::headless::SetPadWord(1, 1 << 3);  // pad 0 up button
  Sample();
  // The keyboard up has been held for three samples, and the pad 0 up button joins the same
  // counter without restarting it, so it reads 3.
  EXPECT_EQ(ActionCounter(0, ActUp), 3);
}

TEST_F(InputTest, MergeFollowsRebindingAndBadBindingsReadDefaults) {
  // The keyboard D is merged into whichever counter pad 0's decide binding names, so counter 14
  // counts while 11 stays at 0.
  G().keyBindings[0][ActDecide] = 14;
  plat::headless::SetKey(32, true);
  Sample();
  EXPECT_EQ(G().padCounters[0][14], 1);
  EXPECT_EQ(G().padCounters[0][11], 0);
  EXPECT_TRUE(Pressed(0, ActDecide));

  G().keyBindings[0][ActDecide] = 99;  // as a damaged options file could leave it
  Sample();
  // An out-of-range binding is read through kDefaultBinding, so ActionCounter returns the default
  // counter itself, which is checked by address.
  EXPECT_EQ(&ActionCounter(0, ActDecide), &G().padCounters[0][kDefaultBinding[ActDecide]]);
}

TEST_F(InputTest, ConsumeHidesThePressUntilRelease) {
  plat::headless::SetKey(33, true);  // F: pause
  Sample();
  // Consume hides the press on this frame and on later samples while the key stays down, yet Held
  // still sees it.
  Consume(0, ActPause);
  EXPECT_FALSE(Pressed(0, ActPause));
  Sample();
  EXPECT_FALSE(Pressed(0, ActPause));
  EXPECT_TRUE(Held(0, ActPause));
}

TEST_F(InputTest, EnterSpaceAndEscapeActThroughPadZerosBindings) {
  struct Case {
    int key;
    bool inPlay;
    Action action;
  };
  // The same key can give pause when inPlay is true and jump in a menu, so each case names the
  // mode it is sampled in.
  const Case cases[] = {
      {28, false, ActDecide}, {57, false, ActDecide}, {156, true, ActDecide}, {1, true, ActPause}, {1, false, ActJump},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << (c.inPlay ? " in play" : " in a menu"));
    plat::headless::ReleaseAllKeys();
    plat::headless::SetKey(c.key, true);
    SampleKeyboard();
    SamplePads(c.inPlay);
    // Every action is checked, so the key must fire its one action and no other.
    for (int a = 0; a < kActionCount; ++a) EXPECT_EQ(Pressed(0, a), a == c.action) << "action " << a;
    // Releasing and sampling again returns the counters to 0 before the next case.
    plat::headless::SetKey(c.key, false);
    SampleKeyboard();
    SamplePads(c.inPlay);
  }
  // Alt+Enter switches full screen and decides nothing.
  plat::headless::ReleaseAllKeys();
  plat::headless::SetKey(56, true);
  plat::headless::SetKey(28, true);
  SampleKeyboard();
  SamplePads();
  // Held being false shows the combination is not counted at all, not just hidden as a press.
  EXPECT_FALSE(Held(0, ActDecide));
  plat::headless::ReleaseAllKeys();
  SampleKeyboard();
  SamplePads();
  // Re-binding decide moves Enter along with D, and pads 1..3 never see keys.
  G().keyBindings[0][ActDecide] = 15;
  plat::headless::SetKey(28, true);
  SampleKeyboard();
  SamplePads();
  EXPECT_EQ(G().padCounters[0][15], 1);
  EXPECT_EQ(G().padCounters[0][kDefaultBinding[ActDecide]], 0);
  // Pad 1 never sees keyboard keys, whatever the bindings.
  EXPECT_FALSE(Held(1, ActDecide));
}

TEST_F(InputTest, DefaultBindingsLandOnTheUsualControllerButtons) {
  const std::pair<plat::ControllerButton, Action> cases[] = {
      {plat::CtrlA, ActDecide},
      {plat::CtrlB, ActJump},
      {plat::CtrlX, ActShield},
      {plat::CtrlY, ActChangeView},
      {plat::CtrlLeftShoulder, ActRun},
      {plat::CtrlRightShoulder, ActReload},
      {plat::CtrlStart, ActPause},
      {plat::CtrlBack, ActItemMenu},
      {plat::CtrlLeftTrigger, ActPrevWeapon},
      {plat::CtrlRightTrigger, ActNextWeapon},
      {plat::CtrlDpadUp, ActUp},
      {plat::CtrlDpadDown, ActDown},
      {plat::CtrlDpadLeft, ActLeft},
      {plat::CtrlDpadRight, ActRight},
  };
  for (const auto& [button, action] : cases) {
    SCOPED_TRACE(testing::Message() << "controller button " << button);
    bool pressed[plat::kControllerButtonCount] = {};
    pressed[button] = true;
    // ControllerStateWord packs the pressed buttons and the left stick axes into the word that pad
    // 1 reads.
    plat::headless::SetPadWord(2, plat::ControllerStateWord(pressed, 0, 0));
    Sample();
    for (int a = 0; a < kActionCount; ++a) EXPECT_EQ(Pressed(1, a), a == action) << "action " << a;
    plat::headless::SetPadWord(2, 0);
    Sample();
  }
  // The stick clicks are the two unbound buttons 11 and 12.
  EXPECT_EQ(plat::PadButtonOf(plat::CtrlLeftStick), 11);
  EXPECT_EQ(plat::PadButtonOf(plat::CtrlRightStick), 12);
  // The left stick past its dead zone gives the directions.
  const bool none[plat::kControllerButtonCount] = {};
  EXPECT_EQ(plat::ControllerStateWord(none, -30000, 30000), 0x1 | 0x2);
  // Axis values of magnitude 10000 stay inside the dead zone and set no direction bits.
  EXPECT_EQ(plat::ControllerStateWord(none, 10000, -10000), 0);
}

}  // namespace
}  // namespace vsp
