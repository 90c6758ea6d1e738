// Scene drawing, read back from the headless draw log and the screen image.
#include <filesystem>
#include <set>
#include <vector>

#include "../platform/fixtures.h"
#include "../support/headless.h"
#include "../support/temp_dir.h"
#include "frame/text.h"
#include "world_fixture.h"

namespace vsp::test {
namespace {

using Call = plat::headless::DrawCall;

TEST(OnScreen, HalfRangesInCellsGrowWithTheZoom) {
  struct Case {
    int dx, dy;
    float s;
    int expected;
  };
  const Case cases[] = {
      {14, 0, 1, 1}, {15, 0, 1, 0}, {-14, 9, 1, 1}, {0, -10, 1, 0},
      {21, 14, 1.5f, 1}, {22, 0, 1.5f, 0}, {0, 15, 1.5f, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OnScreen(Centre(20), Centre(20), Centre(20 + c.dx), Centre(20 + c.dy), c.s), c.expected)
        << c.dx << "," << c.dy << " at zoom " << c.s;
  }
}

class SceneDrawTest : public WorldTest {
 protected:
  ScratchDir dir_;

  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_EQ(test::StartHeadless(true, true), 0);
    auto png = [](const char* path, std::uint32_t argb) {
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      vsptest::WritePng(path, vsptest::Picture(48, 48, argb));
    };
    png("data/graphics/background/背景.png", 0xFF101028u);
    png("data/graphics/background/サイドビュー背景.png", 0xFF182040u);
    png("data/graphics/background/星1.png", 0xFFFFFFA0u);
    png("data/graphics/map/空白.png", 0x00000000u);
    png("data/graphics/map/タイル1.png", 0xFF806040u);
    png("data/graphics/map/床1.png", 0xFFA08050u);
    png("data/graphics/map/床2.png", 0xFF608050u);
    png("data/graphics/map/壁1.png", 0xFF705030u);
    png("data/graphics/map/壁2.png", 0xFF505060u);
    png("data/graphics/map/サイド窓1.png", 0xFF3050A0u);
    png("data/graphics/map/地下壁.png", 0xFF6A6A80u);
    png("data/graphics/map/ドア1.png", 0xFFB07030u);
    png("data/graphics/map/サイドドア1.png", 0xFFB07030u);
    png("data/graphics/gimmick/つり天井.png", 0xFFC0C0C0u);
    png("data/graphics/gimmick/つり天井トップ.png", 0xFFC0C0C0u);
    LoadTileImages();
    LoadObjectImages();
    LoadTrapImages();
  }
  void TearDown() override { plat::Shutdown(); }

  static std::set<int> Handles(int set, int code) {
    const auto& frames = G().rec.tileImages[set][code];
    return {frames[0], frames[1], frames[2], frames[3]};
  }
  static std::vector<Call> Frame() {
    plat::ClearScreen();
    DrawScene();
    return plat::headless::DrawLog();
  }
  static std::vector<Call> CallsOf(const std::vector<Call>& calls, const std::set<int>& handles) {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (handles.count(c.handle)) out.push_back(c);
    return out;
  }
};

TEST_F(SceneDrawTest, TopViewPinsTheMapEdgesAndDimsLowerLevels) {
  SetMap(0, 20, kFloor, 2);
  SetMap(39, 20, kFloor, 2);
  SetMap(5, 20, kFloor + 1, 3);
  SetMap(6, 20, kFloor - 1, 120);  // a wall of the storey
  SetMap(7, 20, kFloor - 2, 120);  // the storey above is not drawn
  Character& p = Player();
  p.x = Centre(2);
  p.y = Centre(20);

  auto calls = Frame();
  auto floor = CallsOf(calls, Handles(0, 2));
  ASSERT_EQ(floor.size(), 1u) << "only column 0 is in view";
  EXPECT_EQ(floor[0].x1, 0.0f);
  EXPECT_EQ(floor[0].r, 185);
  auto below = CallsOf(calls, Handles(0, 3));
  ASSERT_EQ(below.size(), 1u);
  EXPECT_EQ(below[0].r, 115);
  const auto walls = CallsOf(calls, Handles(0, 120));
  ASSERT_EQ(walls.size(), 1u);
  EXPECT_EQ(walls[0].r, 255);
  EXPECT_EQ(walls[0].x1, 6 * 48.0f);

  p.x = Centre(37);
  floor = CallsOf(Frame(), Handles(0, 2));
  ASSERT_EQ(floor.size(), 1u) << "only column 39 is in view";
  EXPECT_EQ(floor[0].x2, 640.0f);

  // Mid-map the player's cell centre is the screen centre.
  p.x = Centre(20) + 10;
  SetMap(20, 20, kFloor, 2);
  floor = CallsOf(Frame(), Handles(0, 2));
  ASSERT_EQ(floor.size(), 1u);
  EXPECT_EQ(floor[0].x1, 320 - 24 - 10);
  EXPECT_EQ(floor[0].y1, 240 - 24);
}

TEST_F(SceneDrawTest, SideViewDrawsDepthBandsAndHidesActorsBehindWalls) {
  Character& p = Player();
  p.sideView = 1;
  p.sideAxis = 1;
  p.z = kFloor * 48 + 27;
  p.sliceX = 10;
  p.sliceY = 10;
  auto trap = [](int i, int column, int row) {
    TrapObject& t = G().rec.traps[i];
    t.kind = 0;
    t.motion = 1;
    t.x = Centre(column);
    t.y = Centre(row);
    t.z = kFloor * 48 + 27;
  };
  trap(0, 12, 10);  // beside the player: full brightness
  trap(1, 13, 9);   // one row farther: dimmer
  trap(2, 14, 11);  // one row nearer the viewer: not drawn
  trap(3, 15, 8);   // two rows farther, behind a wall: not drawn
  trap(4, 16, 8);   // two rows farther, in the open: dimmest
  SetMap(15, 9, kFloor - 1, 120);

  const auto calls = Frame();
  std::set<int> trapHandles;
  for (ImageHandle h : G().rec.worldImages.trapSide) trapHandles.insert(h);
  const auto traps = CallsOf(calls, trapHandles);
  std::vector<std::pair<int, int>> drawn;  // (column, brightness)
  for (const Call& c : traps) drawn.push_back({static_cast<int>(c.x1 + 24 - 320 + Centre(10)) / 48, c.r});
  const std::vector<std::pair<int, int>> expected = {{16, 120}, {13, 175}, {12, 255}};
  EXPECT_EQ(drawn, expected) << "farthest first";

  // The tiles of the three depth rows, farthest and darkest first.
  const auto tiles = CallsOf(calls, Handles(0, 1 + 200));
  ASSERT_FALSE(tiles.empty());
  EXPECT_EQ(tiles.front().r, 65);
  EXPECT_EQ(tiles.back().r, 255);
  // Side tiles sit one cell lower than their level: the floor of the
  // player's level lies just under her feet.
  EXPECT_EQ(tiles.back().y1, 240 - 27 + 48);
}

TEST_F(SceneDrawTest, StarsShineThroughNorthWindowsAndLabelsShowTheFloor) {
  for (int level = 0; level <= 8; ++level) SetMap(5, 0, level, 118);
  Character& p = Player();
  p.sideView = 1;
  p.sideAxis = 1;
  p.x = Centre(5);
  p.y = Centre(1);
  p.z = kFloor * 48 + 27;
  p.sliceX = 5;
  p.sliceY = 1;
  G().rec.companion.z = Centre(12);
  for (std::int32_t& n : G().rec.sceneDraw.shootingStarCells) n = 80;  // no shooting star in view
  const std::string font = vsptest::SystemFont("kiloji");
  if (!font.empty()) {
    const auto bytes = vsptest::ReadFile(font);
    plat::RegisterFontMemory(bytes.data(), bytes.size());
    LoadTileImages();  // the map fonts again, now that the face exists
  }
  const auto calls = Frame();
  int stars = 0;
  for (const Call& c : calls) stars += c.handle == G().rec.worldImages.stars[0] && c.kind == Call::Image;
  // Row 0 within 13 columns (0..18) and the nine windows of column 5 below it.
  EXPECT_EQ(stars, 19 + 9);
  std::vector<std::string> texts;
  for (const Call& c : calls)
    if (c.kind == Call::Text) texts.push_back(c.text);
  if (font.empty()) GTEST_SKIP() << "the kiloji font is not installed: labels not checked";
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "1F");
  EXPECT_EQ(texts[2], "B1F");
}

// "G:give up" stands at the bottom while the key would give up the puzzle
// at hand and no window covers it; the timed hint shows over windows, and
// the two together draw the line once.
TEST_F(SceneDrawTest, GiveUpKeyShowsWhileItWouldActAndNoWindowCoversIt) {
  const std::string font = vsptest::SystemFont("kiloji");
  if (font.empty()) GTEST_SKIP() << "the kiloji font is not installed: the hint is not drawn";
  const auto bytes = vsptest::ReadFile(font);
  plat::RegisterFontMemory(bytes.data(), bytes.size());
  G().rec.storyImages.eventFonts[0] = plat::CreateFont(Sjis("きろ字"), 20, 7, plat::FontAntialiasEdge);
  Player().x = Centre(20);
  Player().y = Centre(20);
  auto hints = [] {
    int n = 0;
    for (const Call& c : Frame()) n += c.kind == Call::Text && c.text == "G:give up";
    return n;
  };
  EXPECT_EQ(hints(), 0) << "nothing to give up";
  G().rec.companion.state = FionBarsPuzzle;
  SetObject(21, 21, 7, 135);
  EXPECT_EQ(hints(), 1);
  Player().fionSpeaking = 1;
  EXPECT_EQ(hints(), 0);
  Story().hintRequested = 1;
  EXPECT_EQ(hints(), 1);
  Player().fionSpeaking = 0;
  EXPECT_EQ(hints(), 1);
  Story().hintRequested = 0;
  Story().pauseMenuOpen = 1;
  EXPECT_EQ(hints(), 0);
  Story().pauseMenuOpen = 0;
  SetObject(21, 21, 7, 0);
  EXPECT_EQ(hints(), 0) << "the bars are open";
}

// Pictures for a person to look at, in the build folder: the fixture map in
// the top view and both side views.
TEST_F(SceneDrawTest, ScreenshotsOfTheThreeViews) {
  for (int r = 0; r < 40; ++r) {
    for (int c = 0; c < 40; ++c) {
      SetMap(c, r, kFloor, (c + r) % 5 == 0 ? 2 : 1);
      if (c % 8 == 0 || r % 8 == 0) SetMap(c, r, kFloor - 1, 120);
      SetMap(c, r, kFloor - 4, 1);
    }
  }
  SetMap(12, 8, kFloor - 1, 0);
  SetObject(12, 8, kFloor - 1, 123);
  Character& p = Player();
  p.x = Centre(12);
  p.y = Centre(10);
  p.z = kFloor * 48 + 27;
  p.sliceX = 12;
  p.sliceY = 10;
  const std::filesystem::path out = std::filesystem::path(VSP_BUILD_DIR) / "test_output";
  std::filesystem::create_directories(out);
  const char* names[] = {"world_top.png", "world_side_axis1.png", "world_side_axis2.png"};
  for (int view = 0; view < 3; ++view) {
    p.sideView = view == 0 ? 0 : 1;
    p.sideAxis = view == 2 ? 2 : 1;
    Frame();
    EXPECT_EQ(plat::SaveScreenshot((out / names[view]).c_str()), 0);
    std::vector<std::uint8_t> rgba;
    ASSERT_EQ(plat::ReadScreenPixels(rgba), 0);
    int lit = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 60;
    EXPECT_GT(lit, 640 * 480 / 10) << names[view];
  }
}

}  // namespace
}  // namespace vsp::test
