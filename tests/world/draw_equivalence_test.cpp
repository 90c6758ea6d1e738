// The scene leaves out pictures that opaque pictures drawn later hide, and the
// platform draws with its own pixel loops and copies opaque pictures without
// blending: on the shipped map, every view must come out byte for byte the
// same as drawn the plain way.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../support/headless.h"
#include "../support/temp_dir.h"
#include "world_fixture.h"

namespace vsp::test {
namespace {

using Call = plat::headless::DrawCall;

struct Scene {
  int side, axis;  // view
  int level;       // the player's level
  float x, y;      // the player's position
  float zoom;
  int anim;  // tile animation counter
};

// The ways of drawing compared: the plain way and with every shortcut.
enum class Way { Plain, Fast };

struct Shot {
  std::vector<std::uint8_t> pixels;
  std::vector<Call> calls;
};

class DrawEquivalenceTest : public ::testing::Test {
 protected:
  ScratchDir dir_;

  void SetUp() override {
    if (!ScratchDir::LinkBuiltData()) GTEST_SKIP() << "the build has no generated data folder";
    ResetGameState();
    ASSERT_EQ(test::StartHeadless(true, true), 0);
    test::LoadShippedHouse();
    RebuildCellRecords();
  }
  void TearDown() override {
    SetSceneOcclusion(true);
    plat::SetDrawShortcuts(1);
    plat::Shutdown();
  }

  // Draws the scene from the same game state in one way.
  static Shot Draw(const Scene& sc, Way way) {
    const auto saved = std::make_unique<GameRecords>(G().rec);
    for (auto& copy : G().rec.weaponTable)
      for (WeaponRow& row : copy) row.viewZoom = sc.zoom;
    Character& p = Player();
    p.weaponKind = 1;
    p.sideView = static_cast<std::uint8_t>(sc.side);
    p.sideAxis = sc.axis;
    p.x = sc.x;
    p.y = sc.y;
    p.z = static_cast<float>(sc.level * 48 + 27);
    p.sliceX = CellOf(p.x);
    p.sliceY = CellOf(p.y);
    G().rec.sceneDraw.tileAnimCounter = sc.anim;
    plat::SeedRandom(7);
    SetSceneOcclusion(way != Way::Plain);
    plat::SetDrawShortcuts(way != Way::Plain);
    plat::ClearScreen();
    DrawScene();
    Shot shot;
    EXPECT_EQ(plat::ReadScreenPixels(shot.pixels), 0);
    shot.calls = plat::headless::DrawLog();
    G().rec = *saved;
    return shot;
  }

  static std::string Describe(const Scene& sc) {
    return (sc.side ? "side axis " + std::to_string(sc.axis) : std::string("top")) + " level " +
           std::to_string(sc.level) + " at " + std::to_string(sc.x) + "," + std::to_string(sc.y) + " zoom " +
           std::to_string(sc.zoom);
  }

  // The first byte where two pictures differ, or the size when none does.
  static std::size_t FirstDifference(const Shot& a, const Shot& b) {
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
      if (a.pixels[i] != b.pixels[i]) return i;
    return a.pixels.size();
  }

  // Compares the pictures of each scene; returns how many draws the
  // occlusion left off and in how many scenes the background was among them.
  static void Compare(const std::vector<Scene>& scenes, int& covered, int& backgroundsCovered) {
    covered = backgroundsCovered = 0;
    for (const Scene& sc : scenes) {
      const Shot off = Draw(sc, Way::Plain);
      const Shot on = Draw(sc, Way::Fast);
      ASSERT_EQ(off.pixels.size(), on.pixels.size());
      const std::size_t firstDiff = FirstDifference(off, on);
      EXPECT_EQ(firstDiff, off.pixels.size())
          << Describe(sc) << ": first difference at pixel " << firstDiff / 4 % 640 << "," << firstDiff / 4 / 640;
      // The same calls are logged either way; only the covered flag differs.
      ASSERT_EQ(off.calls.size(), on.calls.size()) << Describe(sc);
      for (std::size_t i = 0; i < on.calls.size(); ++i) {
        EXPECT_FALSE(off.calls[i].covered);
        EXPECT_EQ(off.calls[i].handle, on.calls[i].handle);
        covered += on.calls[i].covered;
      }
      backgroundsCovered += !on.calls.empty() && on.calls[0].covered;
    }
  }
};

TEST_F(DrawEquivalenceTest, TopViewOnEveryStoreyIsUnchanged) {
  std::vector<Scene> scenes;
  const float places[][2] = {{Centre(20), Centre(20)},
                             {Centre(3), Centre(2)},
                             {Centre(37) + 11, Centre(36)},
                             {Centre(9) + 7.5f, Centre(30) - 13.25f},
                             {Centre(28), Centre(12) + 20}};
  int anim = 0;
  for (int level : {2, 4, 6, 8, 10, 12, 15, 18}) {
    for (const auto& at : places) {
      for (float zoom : {1.0f, 1.5f, 2.0f}) scenes.push_back({0, 1, level, at[0], at[1], zoom, anim++ % 40});
    }
  }
  int covered = 0, backgrounds = 0;
  Compare(scenes, covered, backgrounds);
  EXPECT_GT(covered, 0) << "the occlusion left nothing out: the test no longer exercises it";
  EXPECT_GT(backgrounds, 0);
}

TEST_F(DrawEquivalenceTest, SideViewsAlongBothAxesAreUnchanged) {
  std::vector<Scene> scenes;
  const float places[][2] = {{Centre(20), Centre(20)},
                             {Centre(5), Centre(1)},
                             {Centre(38), Centre(12)},
                             {Centre(12) + 9.5f, Centre(33)},
                             {Centre(30), Centre(6) - 17}};
  int anim = 3;
  for (int axis : {1, 2}) {
    for (int level : {3, 4, 8, 12, 15, 18}) {
      for (const auto& at : places) {
        for (float zoom : {1.0f, 1.5f, 2.0f}) scenes.push_back({1, axis, level, at[0], at[1], zoom, anim++ % 40});
      }
    }
  }
  int covered = 0, backgrounds = 0;
  Compare(scenes, covered, backgrounds);
  EXPECT_GT(covered, 0) << "the occlusion left nothing out: the test no longer exercises it";
}

}  // namespace
}  // namespace vsp::test
