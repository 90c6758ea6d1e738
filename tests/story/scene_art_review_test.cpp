// Pictures of the house's side-view backdrop, the stars over it, the
// finale's falling stars, the floating Claudia, a turret shot and the
// ghosts clinging to her, for a person to look at, written to
// <build>/review/scenes/. All on the shipped map, through the real game
// frames; the player is put down where each picture needs her. The
// assertions only check that something was drawn.
//
// VSP_REVIEW_DATA may name another data folder (for example one built from
// an earlier commit) and VSP_REVIEW_TOPIC the review folder to write into,
// so the same scenes can be drawn with other pictures and set side by side
// (scripts/review_before_after.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../support/headless.h"
#include "../support/review_shots.h"
#include "../support/temp_dir.h"
#include "fighter/fighter.h"
#include "frame/game_state.h"
#include "frame/headless_driver.h"
#include "frame/stages.h"
#include "platform/platform.h"
#include "story/events.h"
#include "world/world.h"

namespace vsp {
namespace {

float Centre(int c) { return static_cast<float>(c * 48 + 24); }
Character& P() { return G().rec.fighters[0]; }
EventState& Ev() { return G().rec.event; }

class SceneArtReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::LinkReviewData()) GTEST_SKIP() << "no built data";
    session_ = std::make_unique<HeadlessSession>();
    ASSERT_TRUE(session_->StepUntil([&] { return session_->loop().scene == SceneTitle; }, 20));
    ASSERT_TRUE(test::StartStoryWithoutOpening(*session_));
    // Fion waits far from every scene here, out of the turrets' way.
    Companion& f = G().rec.companion;
    f.x = Centre(1);
    f.y = Centre(1);
    f.z = Centre(18);
  }

  // The nearest cell to (col, row) on floor `level` where she can stand in
  // the open: floor under it, nothing on the two levels above.
  static bool OpenNear(int& col, int& row, int level) {
    for (int d = 0; d < 12; ++d) {
      for (int dy = -d; dy <= d; ++dy) {
        for (int dx = -d; dx <= d; ++dx) {
          if (std::max(std::abs(dx), std::abs(dy)) != d) continue;
          const int c = col + dx, r = row + dy;
          if (c < 1 || c > 38 || r < 1 || r > 38) continue;
          if (MapCode(c, r, level) != 0 && MapCode(c, r, level - 1) == 0 && MapCode(c, r, level - 2) == 0 &&
              CharacterCode(c, r, level) == 0 && CharacterCode(c, r, level - 1) == 0) {
            col = c;
            row = r;
            return true;
          }
        }
      }
    }
    return false;
  }

  // Stands her on the cell in the view asked for (axis 0 = top view).
  static void Place(int col, int row, int level, int axis, int facing) {
    Character& p = P();
    p.x = Centre(col);
    p.y = Centre(row);
    p.z = Centre(level);
    p.facing = facing;
    p.moving = 0;
    p.running = 0;
    p.grounded = 1;
    p.clinging = 0;
    p.transparent = 0;
    p.emote = 0;
    p.floorCellX = col;
    p.floorCellY = row;
    p.sideView = axis > 0 ? 1 : 0;
    p.sideAxis = axis > 0 ? axis : 1;
    p.sliceX = col;
    p.sliceY = row;
    p.fixedX = p.x;
    p.fixedY = p.y;
    G().rec.playerDraw.idleCounter = 0;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) session_->Step();
  }

  void Shoot(const std::string& name, double minLit = 0.05) {
    const std::string path = (test::ReviewFolder(test::ReviewTopic("scenes")) / name).string();
    EXPECT_EQ(plat::SaveScreenshot(path.c_str()), 0) << name;
    EXPECT_GT(test::LitShare(), minLit) << name;
  }

  test::ScratchDir dir_;
  std::unique_ptr<HeadlessSession> session_;
};

// The backdrop behind the rooms of each storey in the side view, the sky
// row over the roof and the windows of the north front.
TEST_F(SceneArtReviewTest, SideViewBackdropOnEveryStorey) {
  struct Place_ {
    const char* name;
    int col, row, level, axis, facing;
  };
  static constexpr Place_ kPlaces[] = {
      {"backdrop_2F.png", 20, 20, 4, 1, 2},
      {"backdrop_1F_hall.png", 30, 30, 8, 1, 2},
      {"backdrop_1F_north_windows.png", 31, 2, 8, 1, 2},
      {"backdrop_B1F.png", 20, 20, 12, 2, 2},
      {"backdrop_B3F.png", 20, 20, 18, 1, 3},
  };
  for (const Place_& pl : kPlaces) {
    int col = pl.col, row = pl.row;
    ASSERT_TRUE(OpenNear(col, row, pl.level)) << pl.name;
    Place(col, row, pl.level, pl.axis, pl.facing);
    Frames(2);
    Shoot(pl.name);
  }
}

// Runs the confrontation on from the window scene until Claudia's line
// "星が、降ってる。" is shown whole.
void ToTheFinaleWindow(HeadlessSession& session) {
  int col = -1, row = -1, level = -1;
  ASSERT_TRUE(test::FindCharacterCell(446, col, row, level)) << "no confrontation cell in the map";
  Companion& f = G().rec.companion;
  f.x = Centre(col);
  f.y = Centre(row);
  f.z = static_cast<float>(level * 48);
  Story().cutsceneState = CutsceneConfrontation;
  session.Step();
  session.Step();
  Ev().step = 31;  // on to the window, past the rest of the scene
  Ev().stepTimer = 0;
  Ev().pageDone = 0;
  Ev().typed = 0;
  Ev().page = 0;
  ASSERT_TRUE(session.StepUntil([] { return Ev().step == 32 && Ev().textActive; }, 200));
  session.Tap(32);  // D: the line at once, as a reader would
  session.Step();
  ASSERT_TRUE(Ev().step == 32 && Ev().pageDone);
}

// The finale: Claudia shows Fion the stars through the windows of the front
// hall. A strip of frames over one turn of the star animation (40 frames).
TEST_F(SceneArtReviewTest, FinaleFallingStars) {
  ToTheFinaleWindow(*session_);
  for (int k = 0; k < 8; ++k) {
    Shoot("finale_stars_" + std::to_string(k) + ".png");
    Frames(5);
  }
}

// Wherever the backdrop shows through the front hall's windows and door in
// the finale, it shows night sky, never the wall or a window frame of the
// backdrop. The backdrop's share of the screen is found by drawing the same
// frame of the star animation once more with another picture in its place.
using FinaleSkyTest = SceneArtReviewTest;
TEST_F(FinaleSkyTest, TheHallWindowsShowTheNightSky) {
  ToTheFinaleWindow(*session_);
  std::vector<std::uint8_t> shown, other;
  ASSERT_EQ(plat::ReadScreenPixels(shown), 0);
  const ImageHandle backdrop = G().rec.worldImages.backgrounds[1];
  G().rec.worldImages.backgrounds[1] = plat::LoadImage("data/graphics/background/タイトル背景1.png");
  Frames(40);  // the stars' 40-frame clock comes round to the same picture
  ASSERT_EQ(plat::ReadScreenPixels(other), 0);
  G().rec.worldImages.backgrounds[1] = backdrop;
  ASSERT_EQ(shown.size(), other.size());
  int seen = 0, sky = 0;
  for (std::size_t i = 0; i + 3 < shown.size(); i += 4) {
    if (shown[i] == other[i] && shown[i + 1] == other[i + 1] && shown[i + 2] == other[i + 2]) continue;
    ++seen;
    if (shown[i + 2] > shown[i] + 8) ++sky;  // blue night, stars and falling stars; not wine, wood or moon
  }
  EXPECT_GT(seen, 10000) << "the hall's windows show little of the backdrop";
  EXPECT_GE(sky, seen - seen / 100) << sky << " of " << seen << " backdrop pixels in the hall's windows are sky";
}

// A shooting star over the roof of the upper floor, every frame of its fall.
TEST_F(SceneArtReviewTest, ShootingStarOverTheRoof) {
  int col = 20, row = 20;
  ASSERT_TRUE(OpenNear(col, row, 4));
  Place(col, row, 4, 1, 2);
  SceneDrawState& sd = G().rec.sceneDraw;
  Frames(1);
  // Put three of the fifteen cells in the sky row around her.
  sd.shootingStarCells[0] = col - 4;
  sd.shootingStarCells[1] = col + 2;
  sd.shootingStarCells[2] = col + 5;
  sd.shootingStarCounter[0] = 990;
  sd.shootingStarCounter[1] = 1490;
  for (int k = 0; k < 6; ++k) {
    Frames(k == 0 ? 10 : 8);
    Shoot("shooting_star_" + std::to_string(k) + ".png");
  }
}

// Transparent Claudia floating in the air of a room: standing, then her rest
// poses as the idle clock runs on (frames 4, 5 and 6 of the idle sheet).
TEST_F(SceneArtReviewTest, FloatingClaudia) {
  int col = 30, row = 30;
  ASSERT_TRUE(OpenNear(col, row, 8));
  struct Pose {
    const char* name;
    int idle;  // idle clock before the frame
    int axis;
  };
  static constexpr Pose kPoses[] = {{"floating_side_standing.png", 0, 1}, {"floating_side_idle4.png", 800, 1},
                                    {"floating_side_idle5.png", 812, 1},  {"floating_side_idle6.png", 830, 1},
                                    {"floating_top_idle6.png", 830, 0},   {"resting_top_idle6_visible.png", 830, 0}};
  for (const Pose& pose : kPoses) {
    Place(col, row, 8, pose.axis, 2);
    const bool visible = std::string(pose.name).find("visible") != std::string::npos;
    P().transparent = visible ? 0 : 1;
    if (pose.axis > 0) P().z -= 30.0f;  // up in the air of the room
    Frames(1);
    G().rec.playerDraw.idleCounter = pose.idle;
    Frames(1);
    Shoot(pose.name);
  }
}

// Turret shots flying in the four directions in the top view, and along a
// side view.
TEST_F(SceneArtReviewTest, TurretShot) {
  int tc = -1, tr = -1, tl = -1;
  bool found = false;
  for (int code = 127; code <= 130 && !found; ++code) found = test::FindCharacterCell(code, tc, tr, tl);
  ASSERT_TRUE(found) << "no turret in the map";
  int col = tc, row = tr;
  ASSERT_TRUE(OpenNear(col, row, tl + 1));
  Place(col, row, tl + 1, 0, 0);
  P().transparent = 1;  // the shots pass through her
  for (int code = 127; code <= 130; ++code) TurretShot(code, tr, tl, tc);
  Frames(4);
  Shoot("turret_shots_top.png");
  Place(col, row, tl + 1, 1, 2);
  P().transparent = 1;
  TurretShot(127, tr, tl, tc);
  TurretShot(129, tr, tl, tc);
  Frames(4);
  Shoot("turret_shots_side.png");
}

// One to six ghosts clinging to Claudia in the top view and the side view.
TEST_F(SceneArtReviewTest, ClingingGhosts) {
  int col = 30, row = 30;
  ASSERT_TRUE(OpenNear(col, row, 8));
  for (int axis = 0; axis <= 1; ++axis) {
    for (int n = 1; n <= 6; ++n) {
      Place(col, row, 8, axis, axis == 0 ? 0 : 2);
      P().clinging = n;
      Frames(1);
      Shoot(std::string("clinging_") + (axis == 0 ? "top_" : "side_") + std::to_string(n) + ".png");
    }
  }
}

}  // namespace
}  // namespace vsp
