// Drawing of the player and the shots, read back from the headless draw log.
#include <vector>

#include "../platform/fixtures.h"
#include "../support/headless.h"
#include "../support/temp_dir.h"
#include "fighter_fixture.h"

namespace vsp::test {
namespace {

using Call = plat::headless::DrawCall;

class DrawingTest : public FighterTest {
 protected:
  void SetUp() override {
    FighterTest::SetUp();
    ASSERT_EQ(test::StartHeadless(true, true), 0);
    vsptest::WriteFile("p.png", vsptest::EncodePng(vsptest::Picture(48, 48, 0xFF808080u)));
    Character& p = Player();
    for (auto& row : p.walkFrames)
      for (ImageHandle& h : row) h = Image();
    for (ImageHandle& h : p.idleFrames) h = Image();
    for (ImageHandle& h : p.jumpFrames) h = Image();
    for (ImageHandle& h : p.fallFrames) h = Image();
    for (ImageHandle& h : p.deathFrames) h = Image();
    EffectImages& fx = G().rec.effectImages;
    fx.shadow = Image();
    fx.background = Image();
    fx.clingingGhost = Image();
    for (ImageHandle& h : fx.emoteIcons) h = Image();
    for (ImageHandle& h : G().rec.bulletImages.handgun) h = Image();
  }
  void TearDown() override { plat::Shutdown(); }

  static ImageHandle Image() { return plat::LoadImage("p.png"); }

  // The draw calls of one DrawPlayer at the screen centre.
  static std::vector<Call> Draw() {
    plat::ClearScreen();
    DrawPlayer(0, 320, 240, 1.0f);
    return plat::headless::DrawLog();
  }
  // Handle of the player's own picture in a draw (the last call that is not
  // a clinging ghost, an icon or the shadow).
  static int PlayerPicture(const std::vector<Call>& calls) {
    const EffectImages& fx = G().rec.effectImages;
    int found = -1;
    for (const Call& c : calls) {
      bool effect = c.handle == fx.shadow || c.handle == fx.clingingGhost || c.handle == fx.background;
      for (ImageHandle h : fx.emoteIcons) effect = effect || c.handle == h;
      if (!effect) found = c.handle;
    }
    return found;
  }

  ScratchDir dir_;
};

TEST_F(DrawingTest, StandingWalkingAndIdlePictures) {
  Character& p = Player();
  p.facing = FacingRight;
  auto calls = Draw();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].handle, G().rec.effectImages.shadow);  // shadow first, alpha 200
  EXPECT_EQ(calls[0].blendParam, 200);
  EXPECT_FLOAT_EQ(calls[0].y1, 240 - 19);
  EXPECT_EQ(calls[1].handle, p.walkFrames[2][2]);  // standing: walk frame 2
  EXPECT_EQ(calls[1].r, 175);                     // top view brightness

  for (int i = 2; i < 196; ++i) Draw();
  EXPECT_EQ(PlayerPicture(Draw()), p.idleFrames[0]);  // 196 frames standing
  for (int i = 197; i < 824; ++i) Draw();
  EXPECT_EQ(PlayerPicture(Draw()), p.idleFrames[6]);
  p.facing = FacingLeft;
  EXPECT_EQ(PlayerPicture(Draw()), p.idleFrames[13]);  // back group

  // Running while moving cycles twice as fast: 28 counts a round.
  p.moving = 1;
  p.running = 1;
  const int expected[] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 2};
  for (int frame : expected) EXPECT_EQ(PlayerPicture(Draw()), p.walkFrames[3][frame]);

  // Mid-air: the jump picture while z changes, the walk picture when it does not.
  p.grounded = 0;
  p.rising = 1;
  p.z -= 5;
  EXPECT_EQ(PlayerPicture(Draw()), p.jumpFrames[4]);  // facing left, rising, k = 0
  EXPECT_EQ(PlayerPicture(Draw()), p.walkFrames[3][1]);
}

TEST_F(DrawingTest, TransparencyGhostsAndEmote) {
  Character& p = Player();
  p.transparent = 1;
  p.clinging = 25;
  p.emote = 2;
  const auto calls = Draw();
  const EffectImages& fx = G().rec.effectImages;
  std::vector<Call> ghosts;
  for (const Call& c : calls) {
    EXPECT_NE(c.handle, fx.shadow);  // no shadow for a transparent player
    if (c.handle == fx.clingingGhost) ghosts.push_back(c);
  }
  EXPECT_EQ(calls[0].blendParam, 150);
  ASSERT_EQ(ghosts.size(), 25u);
  EXPECT_FLOAT_EQ(ghosts[0].x1, 320 - 24 - 5);
  EXPECT_FLOAT_EQ(ghosts[0].y1, 240 - 24 + 5);
  for (std::size_t i = 10; i < 25; ++i) {
    EXPECT_FLOAT_EQ(ghosts[i].x1, ghosts[9].x1);
    EXPECT_FLOAT_EQ(ghosts[i].y1, ghosts[9].y1);
  }
  EXPECT_EQ(ghosts[0].blendParam, 145);
  EXPECT_EQ(calls.back().handle, fx.emoteIcons[4]);  // "noticed", first frame
  EXPECT_FLOAT_EQ(calls.back().x1, 320 - 24 + 30);
}

TEST_F(DrawingTest, DeathDrawsNoGhostsNorIconAndKeepsTheLastZ) {
  Character& p = Player();
  p.clinging = 3;
  p.emote = 1;
  Draw();
  const float lastZ = G().rec.playerDraw.lastDrawnZ;
  p.deathTimer = 30;
  p.facing = FacingUp;
  p.z += 48;
  const auto calls = Draw();
  const EffectImages& fx = G().rec.effectImages;
  for (const Call& c : calls) EXPECT_NE(c.handle, fx.clingingGhost);
  ASSERT_EQ(calls.size(), 3u);  // shadow, background, death picture
  EXPECT_EQ(calls[1].handle, fx.background);
  EXPECT_EQ(calls[2].handle, p.deathFrames[4]);  // middle frame, back group
  EXPECT_EQ(calls[2].r, 180);
  EXPECT_FLOAT_EQ(G().rec.playerDraw.lastDrawnZ, lastZ);
}

TEST_F(DrawingTest, SideViewShotsDimWithDepth) {
  EnterSideView(1);
  const Character& p = Player();
  const int rows[] = {10, 9, 8, 7};  // depth 0, -1, -2, -3
  for (int i = 0; i < 4; ++i) {
    Bullet& b = *BulletAt(0, 2, i);
    b.kind = 2;
    b.angle = 180;
    b.x = p.x + 48 * i;
    b.y = Centre(rows[i]);
    b.z = p.z;
  }
  plat::ClearScreen();
  DrawBullets(0, 320, 240, 1, 1.0f);
  const auto& calls = plat::headless::DrawLog();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].r, 255);
  EXPECT_EQ(calls[1].r, 175);
  EXPECT_EQ(calls[2].r, 120);
  EXPECT_EQ(calls[0].handle, G().rec.bulletImages.handgun[4]);
  EXPECT_FLOAT_EQ(calls[1].x1, 320 - 24 + 48);
}

// The small effect font ("LevelUp!!") is anti-aliased and has no edge:
// drawn in blue with a red edge colour, no red shows and the glyphs have
// soft borders.
TEST_F(DrawingTest, EffectFontIsAntiAliasedWithoutAnEdge) {
  if (!ScratchDir::LinkBuiltData({"font"})) GTEST_SKIP() << "no built data";
  LoadEffectImages();
  const FontHandle font = G().rec.effectImages.smallFont;
  ASSERT_GE(font, 0);
  plat::ClearScreen();
  plat::DrawText(10, 10, "LevelUp!!", plat::MakeColor(0, 0, 250), font, plat::MakeColor(250, 0, 0));
  std::vector<std::uint8_t> rgba;
  ASSERT_EQ(plat::ReadScreenPixels(rgba), 0);
  int red = 0, blue = 0, partial = 0;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    red += rgba[i] > 0;
    blue += rgba[i + 2] > 0;
    partial += rgba[i + 2] > 0 && rgba[i + 2] < 200;
  }
  EXPECT_EQ(red, 0) << "no edge";
  EXPECT_GT(blue, 0) << "the text was drawn";
  EXPECT_GT(partial, 0) << "anti-aliased";
}

}  // namespace
}  // namespace vsp::test
