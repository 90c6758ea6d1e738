// The scene leaves out pictures that opaque pictures drawn later hide. On the
// shipped map, every view must come out byte for byte the same with that
// occlusion switched on and off.
#include <cstdint>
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
  int anim;        // tile animation counter
};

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
    LoadTileImages();
    LoadObjectImages();
    LoadTrapImages();
    LoadMapLayer();
    LoadRoadLayer();
    LoadCharacterLayer();
    RebuildCellRecords();
  }
  void TearDown() override {
    SetSceneOcclusion(true);
    plat::Shutdown();
  }

  // Draws the scene from the same game state with occlusion on or off.
  static Shot Draw(const Scene& sc, bool occlusion) {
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
    SetSceneOcclusion(occlusion);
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

  // Compares the two pictures of each scene; returns how many draws the
  // occlusion left off and in how many scenes the background was among them.
  static void Compare(const std::vector<Scene>& scenes, int& covered, int& backgroundsCovered) {
    covered = backgroundsCovered = 0;
    for (const Scene& sc : scenes) {
      const Shot off = Draw(sc, false);
      const Shot on = Draw(sc, true);
      ASSERT_EQ(off.pixels.size(), on.pixels.size());
      std::size_t firstDiff = off.pixels.size();
      for (std::size_t i = 0; i < off.pixels.size() && firstDiff == off.pixels.size(); ++i)
        if (off.pixels[i] != on.pixels[i]) firstDiff = i;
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
  const float places[][2] = {{Centre(20), Centre(20)}, {Centre(3), Centre(2)},    {Centre(37) + 11, Centre(36)},
                             {Centre(9) + 7.5f, Centre(30) - 13.25f}, {Centre(28), Centre(12) + 20}};
  int anim = 0;
  for (int level : {2, 4, 6, 8, 10, 12, 15, 18}) {
    for (const auto& at : places) {
      for (float zoom : {1.0f, 1.5f}) scenes.push_back({0, 1, level, at[0], at[1], zoom, anim++ % 40});
    }
  }
  int covered = 0, backgrounds = 0;
  Compare(scenes, covered, backgrounds);
  EXPECT_GT(covered, 0) << "the occlusion left nothing out: the test no longer exercises it";
  EXPECT_GT(backgrounds, 0);
}

TEST_F(DrawEquivalenceTest, SideViewsAlongBothAxesAreUnchanged) {
  std::vector<Scene> scenes;
  const float places[][2] = {{Centre(20), Centre(20)}, {Centre(5), Centre(1)},  {Centre(38), Centre(12)},
                             {Centre(12) + 9.5f, Centre(33)}, {Centre(30), Centre(6) - 17}};
  int anim = 3;
  for (int axis : {1, 2}) {
    for (int level : {3, 4, 8, 12, 15, 18}) {
      for (const auto& at : places) {
        for (float zoom : {1.0f, 1.5f}) scenes.push_back({1, axis, level, at[0], at[1], zoom, anim++ % 40});
      }
    }
  }
  int covered = 0, backgrounds = 0;
  Compare(scenes, covered, backgrounds);
  EXPECT_GT(covered, 0) << "the occlusion left nothing out: the test no longer exercises it";
}

}  // namespace
}  // namespace vsp::test
