/*
 * Tests reading and writing the options file. Covered are defaults when the file is missing, a
 * round trip through StoreBindings, WriteOptions and ReadOptions, and per-field fallbacks for
 * damaged or short files. Also covered are a write through a temporary file that leaves the old
 * file when it fails, and F11 saving only the window mode. Bytes are inspected at fixed offsets:
 * window mode at 0, the BGM volume at 4, and bindings from 12 in groups of four 4-byte pad entries
 * per action. Each test runs in its own scratch folder, on a headless platform with a reset game
 * state.
 */
#include "frame/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "../support/headless.h"
#include "../support/temp_dir.h"
#include "frame/file_io.h"
#include "frame/input.h"
#include "frame/main_loop.h"
#include "platform/platform.h"

namespace vsp {
namespace {

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(test::StartHeadless(), 0);
    ResetGameState();
    InitFrameDefaults();
  }
  void TearDown() override { plat::Shutdown(); }
  // This member is built before SetUp and destroyed after TearDown, so every file a test writes
  // stays in the scratch folder.
  test::ScratchDir dir_;
};

// memcpy reads a possibly unaligned int in native byte order without breaking aliasing rules.
std::int32_t IntAt(const std::string& bytes, std::size_t offset) {
  std::int32_t v;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

TEST_F(OptionsTest, MissingFileGivesDefaults) {
  ReadOptions();
  EXPECT_EQ(G().options.windowMode, 1);
  EXPECT_EQ(G().bgmVolume, 100);
  EXPECT_EQ(G().seVolume, 100);
  for (int p = 0; p < kPadCount; ++p) {
    for (int a = 0; a < kActionCount; ++a) EXPECT_EQ(G().keyBindings[p][a], kDefaultBinding[a]);
  }
}

TEST_F(OptionsTest, RoundTripKeepsEachActionDespiteTheFileGroupOrder) {
  G().options.bgmVolumeSetting = 30;
  G().options.seVolumeSetting = 70;
  G().keyBindings[2][ActDecide] = 15;  // pad 2 decide
  G().keyBindings[0][ActJump] = 14;    // pad 0 jump
  G().keyBindings[3][ActReload] = 0;   // pad 3 reload
  StoreBindings();
  ASSERT_TRUE(WriteOptions());

  const std::string bytes = test::ScratchDir::Read(kOptionsPath);
  // The 236 bytes are 12 header bytes plus 14 groups of 16 bytes.
  ASSERT_EQ(bytes.size(), 236u);
  EXPECT_EQ(IntAt(bytes, 4), 30);
  // For example, decide on pad 2 lies at 12 + 16 x 4 + 4 x 2 = 84.
  EXPECT_EQ(IntAt(bytes, 12 + 16 * 4 + 4 * 2), 15);  // group 4 = decide, pad 2
  EXPECT_EQ(IntAt(bytes, 12 + 16 * 6 + 4 * 0), 14);  // group 6 = jump, pad 0
  EXPECT_EQ(IntAt(bytes, 12 + 16 * 10 + 4 * 3), 0);  // group 10 = reload, pad 3

  ResetGameState();
  InitFrameDefaults();
  // Reading into a freshly reset state proves that the values come from the file.
  ReadOptions();
  EXPECT_EQ(G().bgmVolume, 30);
  EXPECT_EQ(G().seVolume, 70);
  EXPECT_EQ(G().keyBindings[2][ActDecide], 15);
  EXPECT_EQ(G().keyBindings[0][ActJump], 14);
  EXPECT_EQ(G().keyBindings[3][ActReload], 0);
  // Pad 1 decide was never changed, so it must still hold the default.
  EXPECT_EQ(G().keyBindings[1][ActDecide], kDefaultBinding[ActDecide]);
}

TEST_F(OptionsTest, DamagedValuesFallBackToDefaults) {
  OptionBlock bad;
  // Zeroing the whole block also clears the padding bytes, so the file content is fully set.
  std::memset(&bad, 0, sizeof(bad));
  bad.windowMode = 7;
  bad.bgmVolumeSetting = 250;
  bad.seVolumeSetting = 40;
  for (auto& group : bad.bindings) {
    for (auto& entry : group) entry = 99;
  }
  bad.bindings[4][0] = 3;  // pad 0 decide: valid
  test::ScratchDir::Write(kOptionsPath, std::string(reinterpret_cast<char*>(&bad), sizeof(bad)));
  ReadOptions();
  // Each field is judged on its own: the bad window mode and BGM volume fall back, while the valid
  // SE volume and pad 0 decide binding are kept.
  EXPECT_EQ(G().options.windowMode, 1);
  EXPECT_EQ(G().bgmVolume, 100);
  EXPECT_EQ(G().seVolume, 40);
  EXPECT_EQ(G().keyBindings[0][ActDecide], 3);
  EXPECT_EQ(G().keyBindings[0][ActUp], kDefaultBinding[ActUp]);

  // A short file keeps the defaults for what it does not reach.
  test::ScratchDir::Write(kOptionsPath, std::string("\x00\x00\x00\x00\x32\x00\x00\x00", 8));
  ResetGameState();
  InitFrameDefaults();
  ReadOptions();
  // The 8 bytes reach only the window mode and BGM volume, so the SE volume keeps its default of
  // 100.
  EXPECT_EQ(G().options.windowMode, 0);
  EXPECT_EQ(G().bgmVolume, 50);
  EXPECT_EQ(G().seVolume, 100);
}

TEST_F(OptionsTest, FailedWriteLeavesThePreviousFile) {
  ASSERT_TRUE(WriteOptions());
  const std::string before = test::ScratchDir::Read(kOptionsPath);
  // A folder where the temporary file would go makes the write fail.
  std::filesystem::create_directories(TempFilePath(kOptionsPath) + "/blocker");
  G().options.bgmVolumeSetting = 10;
  // WriteOptions reports the failure through its return value, and the check below shows the old
  // file is untouched.
  EXPECT_FALSE(WriteOptions());
  EXPECT_EQ(test::ScratchDir::Read(kOptionsPath), before);
}

TEST_F(OptionsTest, F11IsRememberedWithoutSavingOtherUnsavedChanges) {
  plat::SetWindowed(1);  // the window mode outlives a session
  G().options.bgmVolumeSetting = 40;
  ASSERT_TRUE(WriteOptions());
  G().options.bgmVolumeSetting = 70;  // changed in the options screen, not saved
  LoopState loop;
  loop.scene = SceneTitle;
  plat::headless::SetKey(87, true);  // F11
  RunFrame(loop);
  plat::headless::SetKey(87, false);
  // F11 switches to full screen and writes the file at once with window mode 0, but keeps the
  // saved BGM volume of 40, not the unsaved 70.
  EXPECT_EQ(plat::IsWindowed(), 0);
  EXPECT_EQ(G().options.windowMode, 0);
  std::string bytes = test::ScratchDir::Read(kOptionsPath);
  ASSERT_EQ(bytes.size(), sizeof(OptionBlock));
  EXPECT_EQ(IntAt(bytes, 0), 0);
  EXPECT_EQ(IntAt(bytes, 4), 40);

  // Without a file, the rest of the new file is the defaults.
  std::remove(kOptionsPath);
  plat::headless::SetKey(87, true);
  RunFrame(loop);
  plat::headless::SetKey(87, false);
  bytes = test::ScratchDir::Read(kOptionsPath);
  ASSERT_EQ(bytes.size(), sizeof(OptionBlock));
  // The second F11 switches back to windowed, and with no file to start from, the other fields are
  // written as defaults such as a volume of 100.
  EXPECT_EQ(IntAt(bytes, 0), 1);
  EXPECT_EQ(IntAt(bytes, 4), 100);
  EXPECT_EQ(plat::IsWindowed(), 1);
}

}  // namespace
}  // namespace vsp
