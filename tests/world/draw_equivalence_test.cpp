// The scene leaves out pictures that opaque pictures drawn later hide, and the
// platform draws with its own pixel loops and copies opaque pictures without
// blending: on the shipped map, every view must come out byte for byte the
// same as drawn the plain way.
#include <algorithm>
#include <cmath>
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

// The ways of drawing compared: the plain way and with every shortcut, with
// the draw log kept and without it (the scene hands covered pictures over
// only to log them).
enum class Way { Plain, Fast, FastUnlogged };

struct Shot {
  std::vector<std::uint8_t> pixels;
  std::vector<Call> calls;
  std::uint64_t state = 0;  // a hash of the game block after the drawing
};

std::uint64_t HashOf(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::uint64_t h = 0xcbf29ce484222325u;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001b3u;
  return h;
}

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
    SetLogging(way != Way::FastUnlogged);
    Scribble();
    plat::ClearScreen();
    DrawScene();
    Shot shot;
    EXPECT_EQ(plat::ReadScreenPixels(shot.pixels), 0);
    shot.calls = plat::headless::DrawLog();
    shot.state = HashOf(&G().rec, sizeof(GameRecords));
    SetLogging(true);
    G().rec = *saved;
    return shot;
  }

  // Leaves pixels on the screen that no frame draws, so that a pixel the
  // scene leaves alone after the clear shows.
  static void Scribble() {
    plat::ClearScreen();
    plat::SetBrightness(90, 20, 200);
    plat::DrawImageStretch(0, 0, 640, 480, G().rec.tileImages[0][2][0], 1);
    plat::SetBrightness(255, 255, 255);
  }

  static void SetLogging(bool on) {
    plat::Settings s = plat::CurrentSettings();
    s.recordDrawCalls = on;
    plat::Configure(s);
  }

  // The calls whose pictures reach the screen, as the platform snaps their
  // corners (the scene leaves out cells that cannot reach it).
  static std::vector<Call> OnScreen(const std::vector<Call>& calls) {
    std::vector<Call> out;
    auto snap = [](float v) { return static_cast<long>(std::floor(static_cast<double>(v) + 0.5)); };
    for (const Call& c : calls) {
      const long l = snap(std::min(c.x1, c.x2)), r = snap(std::max(c.x1, c.x2));
      const long t = snap(std::min(c.y1, c.y2)), b = snap(std::max(c.y1, c.y2));
      if (c.kind == Call::Text || (l < 640 && r > 0 && t < 480 && b > 0 && l < r && t < b)) out.push_back(c);
    }
    return out;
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
      for (Way way : {Way::Fast, Way::FastUnlogged}) {
        const Shot on = Draw(sc, way);
        ASSERT_EQ(off.pixels.size(), on.pixels.size());
        const std::size_t firstDiff = FirstDifference(off, on);
        EXPECT_EQ(firstDiff, off.pixels.size())
            << Describe(sc) << (way == Way::Fast ? "" : " unlogged") << ": first difference at pixel "
            << firstDiff / 4 % 640 << "," << firstDiff / 4 / 640;
        EXPECT_EQ(off.state, on.state) << Describe(sc) << ": the drawing left the game in another state";
      }
      // The same calls reach the screen either way; only the covered flag
      // differs.
      const Shot on = Draw(sc, Way::Fast);
      const std::vector<Call> offShown = OnScreen(off.calls), onShown = OnScreen(on.calls);
      ASSERT_EQ(offShown.size(), onShown.size()) << Describe(sc);
      for (std::size_t i = 0; i < onShown.size(); ++i) {
        EXPECT_FALSE(offShown[i].covered);
        EXPECT_EQ(offShown[i].handle, onShown[i].handle);
        EXPECT_EQ(offShown[i].x1, onShown[i].x1);
        EXPECT_EQ(offShown[i].y1, onShown[i].y1);
        covered += onShown[i].covered;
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

// Floors of one opaque picture over a whole storey: where the zoom shows past
// the map's edges the background is drawn only beside the map.
TEST_F(DrawEquivalenceTest, BackgroundBesideAFullFloorIsUnchanged) {
  for (int row = 0; row < kMapDepth; ++row) {
    for (int col = 0; col < kMapWidth; ++col) {
      G().rec.map.mapLayer[static_cast<std::size_t>(CellIndexOf(col, row, 8))] = 2;
      G().rec.map.characterLayer[static_cast<std::size_t>(CellIndexOf(col, row, 8))] = 0;
    }
  }
  ASSERT_TRUE(plat::ImageOpaque(G().rec.tileImages[0][2][0]));
  std::vector<Scene> scenes;
  for (float zoom : {1.5f, 2.0f}) {
    for (int c : {8, 12, 20, 30}) scenes.push_back({0, 1, 8, Centre(c), Centre(c + 3), zoom, 5});
  }
  int covered = 0, backgrounds = 0;
  Compare(scenes, covered, backgrounds);
}

// People of the house on the walls' level stand on shadows that reach into
// the row below; the rows around them, drawn a row at a time, must come out
// as drawn cell by cell.
TEST_F(DrawEquivalenceTest, PeopleAndTheirShadowsAmongRowsAreUnchanged) {
  const int level = 8, wall = level - 1;
  auto put = [](int col, int row, int lvl, int code) {
    G().rec.map.characterLayer[static_cast<std::size_t>(CellIndexOf(col, row, lvl))] = static_cast<std::int16_t>(code);
  };
  for (int col = 12; col <= 26; col += 2) put(col, 18, wall, 137 + (col - 12) / 2);
  put(19, 17, wall, 145);
  put(20, 21, wall, 124);
  std::vector<Scene> scenes;
  for (float zoom : {1.0f, 1.5f, 2.0f}) {
    scenes.push_back({0, 1, level, Centre(19), Centre(19), zoom, 11});
    scenes.push_back({0, 1, level, Centre(19) + 13.5f, Centre(13) - 7, zoom, 25});
  }
  int covered = 0, backgrounds = 0;
  Compare(scenes, covered, backgrounds);
}

// The butler's portrait counts its frames as it is drawn; the side view
// leaves out cells off the screen, but not his.
TEST_F(DrawEquivalenceTest, PortraitOffTheScreenStillCounts) {
  int col = -1, row = -1, level = -1;
  for (int k = 0; k < kMapLevels && col < 0; ++k)
    for (int r = 0; r < kMapDepth && col < 0; ++r)
      for (int c = 0; c < kMapWidth && col < 0; ++c)
        if (CharacterCode(c, r, k) == 122) col = c, row = r, level = k;
  ASSERT_GE(col, 0) << "the house has no portrait";
  const int slot = FindNpc(122);
  ASSERT_GE(slot, 0);
  G().rec.npcs[slot].talking = 1;
  G().rec.talk.complete = 0;
  std::vector<Scene> scenes;
  for (int dx : {-9, -8, 8, 9}) scenes.push_back({1, 1, level, Centre(col + dx), Centre(row), 1.0f, 7});
  int covered = 0, backgrounds = 0;
  Compare(scenes, covered, backgrounds);
}

}  // namespace
}  // namespace vsp::test
