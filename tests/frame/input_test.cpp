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
  EXPECT_EQ(G().keyCounters[32], 1);
  EXPECT_TRUE(Pressed(0, ActDecide));
  Sample();
  EXPECT_EQ(G().keyCounters[32], 2);
  EXPECT_FALSE(Pressed(0, ActDecide));
  EXPECT_TRUE(Held(0, ActDecide));
  plat::headless::SetKey(32, false);
  Sample();
  EXPECT_EQ(G().keyCounters[32], 0);
  EXPECT_FALSE(Held(0, ActDecide));
}

TEST_F(InputTest, PadBitsAndKeyboardMergeIntoPadZeroOnly) {
  plat::headless::SetPadWord(2, 0x1 | (1 << 11));  // pad 1: down + button 8 (decide)
  plat::headless::SetKey(200, true);                // keyboard up
  Sample();
  EXPECT_EQ(G().padCounters[1][0], 1);
  EXPECT_TRUE(Pressed(1, ActDecide));
  EXPECT_TRUE(Pressed(0, ActUp));
  EXPECT_FALSE(Held(1, ActUp));
  // A button pressed while the bound key is already held is no new press.
  Sample();
  plat::headless::SetPadWord(1, 1 << 3);  // pad 0 up button
  Sample();
  EXPECT_EQ(ActionCounter(0, ActUp), 3);
}

TEST_F(InputTest, MergeFollowsRebindingAndBadBindingsReadDefaults) {
  G().keyBindings[0][ActDecide] = 14;
  plat::headless::SetKey(32, true);
  Sample();
  EXPECT_EQ(G().padCounters[0][14], 1);
  EXPECT_EQ(G().padCounters[0][11], 0);
  EXPECT_TRUE(Pressed(0, ActDecide));

  G().keyBindings[0][ActDecide] = 99;  // as a damaged options file could leave it
  Sample();
  EXPECT_EQ(&ActionCounter(0, ActDecide), &G().padCounters[0][kDefaultBinding[ActDecide]]);
}

TEST_F(InputTest, ConsumeHidesThePressUntilRelease) {
  plat::headless::SetKey(33, true);  // F: pause
  Sample();
  Consume(0, ActPause);
  EXPECT_FALSE(Pressed(0, ActPause));
  Sample();
  EXPECT_FALSE(Pressed(0, ActPause));
  EXPECT_TRUE(Held(0, ActPause));
}

}  // namespace
}  // namespace vsp
