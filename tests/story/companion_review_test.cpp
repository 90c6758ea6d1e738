// Pictures of Fion in the scene for a person to look at, written to
// <build>/review/companion/: top view with his shadow, clinging ghosts,
// emote and remark window, side view along both axes, and his death. Every
// picture carries the name label of the scene drawing. The assertions only
// check that something was drawn; the review is by eye.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "frame/headless_driver.h"
#include "frame/stages.h"
#include "frame/text.h"
#include "../support/review_shots.h"
#include "platform/platform.h"
#include "world/world.h"

namespace vsp {
namespace {

float Centre(int c) { return static_cast<float>(c * 48 + 24); }

class CompanionReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hasData_ = test::ScratchDir::LinkBuiltData();
    session_ = std::make_unique<HeadlessSession>();
    ASSERT_TRUE(session_->StepUntil([&] { return session_->loop().scene == SceneTitle; }, 20));
    std::filesystem::create_directories(test::ReviewFolder("companion"));

    // The player's pictures as a new story sets them, without its opening.
    StartNewGame();
    Story().prologueActive = 0;
    Story().cutsceneState = 0;

    // A room on the ground floor: wooden floor on level 8, a wall ring and
    // a carpet strip, with a closed door in the north wall.
    GameRecords& r = G().rec;
    for (int row = 4; row <= 16; ++row) {
      for (int col = 4; col <= 20; ++col) {
        const bool ring = row == 4 || row == 16 || col == 4 || col == 20;
        r.map.mapLayer[col + row * 40 + 8 * 1600] = static_cast<std::int16_t>(row == 10 ? 4 : 2);
        r.map.mapLayer[col + row * 40 + 7 * 1600] = static_cast<std::int16_t>(ring ? 120 : 0);
        r.map.mapLayer[col + row * 40 + 9 * 1600] = 1;
      }
    }
    r.map.characterLayer[12 + 4 * 40 + 7 * 1600] = 123;
    r.map.mapLayer[12 + 4 * 40 + 7 * 1600] = 0;
    RebuildCellRecords();

    Character& p = r.fighters[0];
    p.x = Centre(13);
    p.y = Centre(11);
    p.z = Centre(8);
    p.facing = 3;
    p.sideAxis = 1;
    Companion& c = r.companion;
    c.x = Centre(10);
    c.y = Centre(10);
    c.z = Centre(8);
    c.facing = 2;
  }

  void Shoot(const char* name) {
    plat::ClearScreen();
    DrawScene();
    const std::string path = (test::ReviewFolder("companion") / name).string();
    EXPECT_EQ(plat::SaveScreenshot(path.c_str()), 0) << name;
    if (hasData_) {
      EXPECT_GT(test::LitShare(), 0.3) << name;
    }
  }

  bool hasData_ = false;
  test::ScratchDir dir_;
  std::unique_ptr<HeadlessSession> session_;
};

TEST_F(CompanionReviewTest, FionInBothViewsAndDying) {
  GameRecords& r = G().rec;
  Companion& c = r.companion;
  Character& p = r.fighters[0];

  // Walking, with two ghosts on him and a remark in his window.
  c.moving = 1;
  r.companionWork.animCounter = 10;
  c.clinging = 2;
  c.emote = 1;
  std::strcpy(c.fionLines[10][0], Sjis("誰かいるのかな……"));
  std::strcpy(c.fionLines[10][1], Sjis("ドアが閉まっている。"));
  c.fionLines[10][2][0] = static_cast<char>(0x9C);
  c.line = 10;
  StartFionSpeech();
  r.talk.complete = 1;
  Shoot("top_view.png");

  // Side views: along x (axis 1) he stands in the player's row; along y
  // (axis 2) in her column.
  CancelFionSpeech();
  c.clinging = 0;
  c.emote = 2;
  c.y = p.y;
  // Entering the side view fixes the slice at her cell, as the view change does.
  p.sideView = 1;
  p.sideAxis = 1;
  p.sliceX = static_cast<int>(p.x) / 48;
  p.sliceY = static_cast<int>(p.y) / 48;
  Shoot("side_view_axis1.png");
  c.x = p.x;
  c.y = Centre(8);
  c.facing = 0;
  p.sideAxis = 2;
  Shoot("side_view_axis2.png");

  // His death picture over the dark background.
  p.sideView = 0;
  c.x = Centre(10);
  c.y = Centre(10);
  c.deathTimer = 50;
  c.facing = 3;
  Shoot("death.png");
}

// The story start on the shipped map: the road loader places him on road
// code 1 and the talk loading resets him without moving him or losing his
// pictures; in free play he walks to his first checkpoint.
TEST_F(CompanionReviewTest, StoryStartKeepsHimOnHisRoadStartAndHeWalksOn) {
  if (!hasData_) GTEST_SKIP() << "the build has no data folder";
  session_->loop().scene = SceneStoryStart;
  ASSERT_TRUE(session_->Step());
  ASSERT_EQ(session_->loop().scene, SceneStory);
  GameRecords& r = G().rec;
  int start = -1;
  for (int k = 0; k < kCellCount && start < 0; ++k) {
    if (r.map.roadLayer[k] == 1) start = k;
  }
  ASSERT_GE(start, 0);
  const Companion& c = r.companion;
  EXPECT_FLOAT_EQ(c.x, Centre(start % 40));
  EXPECT_FLOAT_EQ(c.y, Centre((start / 40) % 40));
  EXPECT_FLOAT_EQ(c.z, Centre(start / 1600));
  EXPECT_FLOAT_EQ(c.homeX, c.x);
  EXPECT_GE(c.sprites[0], 0);
  EXPECT_EQ(c.goal, 1);
  EXPECT_NE(c.fionLines[1][0][0], 0) << "his lines are read after the reset";

  // Free play from here: he heads for his first checkpoint.
  Story().prologueActive = 0;
  Story().cutsceneState = 0;
  r.fighters[0].x = c.x;
  r.fighters[0].y = c.y - 48.0f;
  r.fighters[0].z = c.z;
  auto checkpoints = [&] {
    int n = 0;
    for (const std::int16_t code : r.map.roadLayer) n += code == 2 ? 1 : 0;
    return n;
  };
  const int before = checkpoints();
  ASSERT_TRUE(session_->StepUntil([&] { return checkpoints() == before - 1; }, 600));
  EXPECT_EQ(CellOf(r.checkpoint.companion.x), CellOf(c.x));
  EXPECT_EQ(CellOf(r.checkpoint.companion.y), CellOf(c.y));
  EXPECT_EQ(r.checkpoint.companion.goal, 1);
}

}  // namespace
}  // namespace vsp
