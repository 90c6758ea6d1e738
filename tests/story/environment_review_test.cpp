// Pictures of the house for a person to look at, written to
// <build>/review/environments/: the entrance hall, a fire room, the lantern
// room, the grand staircase from below, from above and from the side, the
// portrait butler, Madoc's cell, Claudia's room and a vase, each drawn by
// the real scene drawing of a new story. The assertions only check that
// something was drawn. VSP_REVIEW_DATA and VSP_REVIEW_TOPIC draw them from
// another data folder into another review folder, so that
// scripts/review_before_after.py can set an earlier commit's house beside
// today's.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "../support/headless.h"
#include "../support/review_shots.h"
#include "../support/temp_dir.h"
#include "fighter/fighter.h"
#include "frame/game_state.h"
#include "frame/headless_driver.h"
#include "frame/stages.h"
#include "platform/platform.h"

namespace vsp::test {
namespace {

namespace fs = std::filesystem;

Character& Player() { return G().rec.fighters[0]; }
float Centre(int c) { return static_cast<float>(c * 48 + 24); }
int Index(int col, int row, int level) { return col + row * 40 + level * 1600; }
int Object(int col, int row, int level) { return G().rec.map.characterLayer[Index(col, row, level)]; }

struct Cell {
  int col = -1, row = -1, level = -1;
};

class EnvironmentReviewTest : public ::testing::Test {
 protected:
  ScratchDir dir_;
  fs::path out_;
  std::unique_ptr<HeadlessSession> session_;

  void SetUp() override {
    if (!LinkReviewData()) GTEST_SKIP() << "the build has no generated data folder";
    out_ = ReviewFolder(ReviewTopic("environments"));
    session_ = std::make_unique<HeadlessSession>();
    ASSERT_TRUE(session_->StepUntil([&] { return session_->loop().scene == SceneTitle; }, 20));
    ASSERT_TRUE(StartStoryWithoutOpening(*session_));
  }

  // The first cell holding `code` in the object layer, in file order.
  static Cell Find(int code) {
    Cell at;
    FindCharacterCell(code, at.col, at.row, at.level);
    return at;
  }
  static Cell FindMap(int code) {
    for (int l = 0; l < 20; ++l)
      for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 40; ++c)
          if (G().rec.map.mapLayer[Index(c, r, l)] == code) return {c, r, l};
    return {};
  }
  // The examine pad beside (or below and beside) a thing, preferring the
  // one south of it so the side view along x looks at it face on.
  static Cell PadBy(const Cell& at) {
    static constexpr int kStep[4][2] = {{0, 1}, {-1, 0}, {1, 0}, {0, -1}};
    for (int storey = at.level; storey <= at.level + 1; ++storey)
      for (const auto& s : kStep)
        if (Object(at.col + s[0], at.row + s[1], storey) == 400) return {at.col + s[0], at.row + s[1], storey};
    return {};
  }

  // Draws the scene with the player at the centre of a cell, in the top
  // view (axis 0) or a side view along axis 1 or 2, and saves it.
  void Shoot(const std::string& name, const Cell& at, int axis = 0, int facing = FacingUp) {
    ASSERT_GE(at.col, 0) << name << ": no such place in this map";
    Character& p = Player();
    p.x = Centre(at.col);
    p.y = Centre(at.row);
    p.z = static_cast<float>(at.level * 48 + 27);
    p.facing = facing;
    p.sideView = static_cast<std::uint8_t>(axis != 0);
    p.sideAxis = axis != 0 ? axis : 1;
    p.sliceX = at.col;
    p.sliceY = at.row;
    G().rec.sceneDraw.tileAnimCounter = 12;
    plat::ClearScreen();
    DrawScene();
    const std::string path = (out_ / (name + ".png")).string();
    EXPECT_EQ(plat::SaveScreenshot(path.c_str()), 0) << name;
    EXPECT_GT(LitShare(), 0.05) << name;
  }
};

TEST_F(EnvironmentReviewTest, RoomsStairsAndObjectsOfTheHouse) {
  Shoot("hall_1F", {31, 28, 8});
  Shoot("hall_1F_side", {31, 27, 8}, 1);
  Shoot("hall_1F_side_east", {27, 30, 8}, 2, FacingRight);
  Shoot("fire_room_a", {8, 31, 8});
  Shoot("lantern_room_B1F", {6, 13, 12});
  Shoot("stair_from_1F", {28, 24, 8});
  Shoot("stair_from_2F", {28, 22, 4});
  Shoot("stair_side", {28, 23, 8}, 1, FacingRight);
  Shoot("claudias_room", Find(100));

  // In the side view she stands a cell aside so as not to hide the thing.
  const auto aside = [](Cell c) { return Cell{c.col - 1, c.row, c.level}; };
  const Cell portrait = Find(122);
  Shoot("portrait_top", PadBy(portrait));
  Shoot("portrait_side", aside(PadBy(portrait)), 1);
  const Cell madoc = Find(145);
  Shoot("madoc_top", PadBy(madoc));
  Shoot("madoc_side", aside(PadBy(madoc)), 1);
  const Cell vase = FindMap(111);
  Shoot("vase_top", PadBy({vase.col, vase.row, vase.level + 1}));
}

}  // namespace
}  // namespace vsp::test
