// Every file the game asks for while loading, on the title and at the start
// of a story exists in the generated data folder and loads.
#include <gtest/gtest.h>

#include <string>

#include "../support/temp_dir.h"
#include "frame/headless_driver.h"
#include "platform/platform.h"

namespace vsp {
namespace {

std::string Join(const std::vector<std::string>& paths) {
  std::string out;
  for (const std::string& p : paths) out += "\n  " + p;
  return out;
}

TEST(Assets, LoadingTitleAndStoryStartFindEveryFile) {
  test::ScratchDir dir;
  ASSERT_TRUE(test::ScratchDir::LinkBuiltData()) << "the build has no generated data folder";
  HeadlessSession session;
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.StepUntil([&] { return session.loop().scene == SceneTitle; }, 20));
  EXPECT_TRUE(plat::FailedLoads().empty()) << "missing while loading:" << Join(plat::FailedLoads());

  session.Tap(32);  // Story mode
  plat::headless::SetKey(32, true);  // New Game
  ASSERT_TRUE(session.Step());
  plat::headless::SetKey(32, false);
  ASSERT_TRUE(session.StepUntil([&] { return session.loop().scene == SceneStory; }, 5));
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(session.Step());
  EXPECT_TRUE(plat::FailedLoads().empty()) << "missing at the story start:" << Join(plat::FailedLoads());

  // Nothing reported a missing table either.
  for (const std::string& line : plat::DebugLines()) {
    EXPECT_EQ(plat::SjisToUtf8(line).find("ファイル読み込みエラー"), std::string::npos) << plat::SjisToUtf8(line);
  }
  // Every sound of the bank loaded.
  for (int id = 0; id < kSoundCount; ++id) EXPECT_GE(G().sounds[id], 0) << "sound " << id;
}

}  // namespace
}  // namespace vsp
