// Images on the headless backend: cutting, drawing, blending, brightness,
// clipping and stretch snapping, checked on the pixels of the back buffer.
#include <limits>

#include "fixtures.h"

namespace {

using vsptest::HeadlessTest;
using vsptest::Picture;

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

class ImageTest : public HeadlessTest {
 protected:
  // A 2 x 2 grid of 8 x 8 cells: red, green / blue, white.
  void WriteGrid(const char* path) {
    Picture pic(16, 16, kRed);
    pic.Fill(8, 0, 8, 8, kGreen);
    pic.Fill(0, 8, 8, 8, kBlue);
    pic.Fill(8, 8, 8, 8, kWhite);
    vsptest::WritePng(path, pic);
  }
};

TEST_F(ImageTest, CutGivesOneHandlePerCellDrawingItsOwnPixels) {
  WriteGrid("grid.png");
  plat::ImageHandle cells[4];
  ASSERT_EQ(plat::LoadCutImage("grid.png", 4, 2, 2, 8, 8, cells), 0);
  const std::uint32_t expected[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  for (int i = 0; i < 4; ++i) {
    ASSERT_GE(cells[i], 0);
    int w = 0, h = 0;
    ASSERT_EQ(plat::ImageSize(cells[i], &w, &h), 0);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    plat::DrawImage(100 + i * 20, 50, cells[i], 1);
  }
  const auto px = Screen();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Pixel(px, 100 + i * 20, 50), expected[i]) << "cell " << i;
    EXPECT_EQ(Pixel(px, 107 + i * 20, 57), expected[i]) << "cell " << i;
    EXPECT_EQ(Pixel(px, 108 + i * 20, 50), 0u) << "cell " << i << " drew past its width";
  }
}

TEST_F(ImageTest, CutFailsWholeWhenTheImageIsTooSmallOrMissing) {
  WriteGrid("grid.png");
  struct Case {
    const char* path;
    int count, across, down, w, h;
  } cases[] = {
      {"grid.png", 6, 3, 2, 8, 8},     // three across need 24 px
      {"grid.png", 4, 2, 2, 8, 9},     // two rows of 9 need 18 px
      {"missing.png", 4, 2, 2, 8, 8},  // no file
  };
  for (const Case& c : cases) {
    plat::ImageHandle out[6] = {5, 5, 5, 5, 5, 5};
    EXPECT_EQ(plat::LoadCutImage(c.path, c.count, c.across, c.down, c.w, c.h, out), -1) << c.path;
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(out[i], -1) << c.path << " cell " << i;
  }
  EXPECT_EQ(plat::LoadImage("missing.png"), -1);
  EXPECT_EQ(plat::DrawImage(0, 0, -1, 1), -1);  // a failed handle draws nothing
}

TEST_F(ImageTest, BlendBrightnessAndClip) {
  vsptest::WritePng("white.png", Picture(10, 10, kWhite));
  vsptest::WritePng("half.png", Picture(10, 10, 0x80FFFFFF));  // white at alpha 128
  const plat::ImageHandle white = plat::LoadImage("white.png");
  const plat::ImageHandle half = plat::LoadImage("half.png");
  ASSERT_GE(white, 0);
  ASSERT_GE(half, 0);

  plat::SetBlend(plat::BlendAlpha, 128);
  plat::DrawImage(0, 0, white, 1);
  plat::SetBlend(plat::BlendNone, 0);  // full opacity whatever the parameter
  plat::DrawImage(20, 0, white, 1);
  plat::DrawImage(40, 0, half, 1);  // the picture's own alpha still counts
  plat::SetBrightness(255, 128, 0);
  plat::DrawImage(60, 0, white, 1);
  plat::SetBrightness(255, 255, 255);
  plat::SetClip(82, 2, 85, 5);
  plat::DrawImage(80, 0, white, 1);
  plat::ResetClip();

  const auto px = Screen();
  auto near = [](std::uint32_t c, std::uint32_t want) {
    for (int s = 0; s < 24; s += 8) {
      const int a = static_cast<int>((c >> s) & 255), b = static_cast<int>((want >> s) & 255);
      if (std::abs(a - b) > 2) return false;
    }
    return true;
  };
  EXPECT_TRUE(near(Pixel(px, 5, 5), 0x808080)) << std::hex << Pixel(px, 5, 5);
  EXPECT_EQ(Pixel(px, 25, 5), 0xFFFFFFu);
  EXPECT_TRUE(near(Pixel(px, 45, 5), 0x808080)) << std::hex << Pixel(px, 45, 5);
  EXPECT_TRUE(near(Pixel(px, 65, 5), 0xFF8000)) << std::hex << Pixel(px, 65, 5);
  EXPECT_EQ(Pixel(px, 82, 2), 0xFFFFFFu);
  EXPECT_EQ(Pixel(px, 84, 4), 0xFFFFFFu);
  EXPECT_EQ(Pixel(px, 85, 4), 0u);  // x2 is exclusive
  EXPECT_EQ(Pixel(px, 81, 3), 0u);
  EXPECT_EQ(Pixel(px, 83, 5), 0u);
}

TEST_F(ImageTest, StretchSnapsCornersByRoundingHalfUp) {
  vsptest::WritePng("white.png", Picture(4, 4, kWhite));
  const plat::ImageHandle white = plat::LoadImage("white.png");
  // 10.5 -> 11, 20.49 -> 20, 5.5 -> 6, 9.6 -> 10.
  plat::DrawImageStretch(10.5f, 5.5f, 20.49f, 9.6f, white, 1);
  const auto px = Screen();
  EXPECT_EQ(Pixel(px, 10, 7), 0u);
  EXPECT_EQ(Pixel(px, 11, 7), 0xFFFFFFu);
  EXPECT_EQ(Pixel(px, 19, 7), 0xFFFFFFu);
  EXPECT_EQ(Pixel(px, 20, 7), 0u);
  EXPECT_EQ(Pixel(px, 15, 5), 0u);
  EXPECT_EQ(Pixel(px, 15, 6), 0xFFFFFFu);
  EXPECT_EQ(Pixel(px, 15, 9), 0xFFFFFFu);
  EXPECT_EQ(Pixel(px, 15, 10), 0u);
}

TEST_F(ImageTest, ReloadingAFileSharesItsPicture) {
  vsptest::WritePng("white.png", Picture(4, 4, kWhite));
  const plat::ImageHandle a = plat::LoadImage("white.png");
  // Changing the file on disk does not change what the path already loaded.
  vsptest::WritePng("white.png", Picture(4, 4, kRed));
  const plat::ImageHandle b = plat::LoadImage("white.png");
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  plat::DrawImage(0, 0, b, 1);
  EXPECT_EQ(Pixel(Screen(), 1, 1), 0xFFFFFFu);
}

TEST_F(ImageTest, OnlyPngBytesLoadWhateverTheFileIsCalled) {
  // A 1 x 1 white BMP and an SVG body, each under a .png name: both are
  // pictures other decoders would read, and neither loads.
  const std::string bmp = std::string("BM") + std::string("\x3A\0\0\0\0\0\0\0\x36\0\0\0", 12) +
                          std::string("\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0", 16) + std::string(24, '\0') +
                          std::string("\xFF\xFF\xFF\0", 4);
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" height=\"4\"/></svg>";
  for (const auto& [name, bytes] : {std::pair{"bmp.png", bmp}, std::pair{"svg.png", svg}}) {
    std::ofstream(name, std::ios::binary) << bytes;
    EXPECT_EQ(plat::LoadImage(name), -1) << name;
  }
  vsptest::WritePng("real.png", Picture(2, 2, kWhite));
  EXPECT_GE(plat::LoadImage("real.png"), 0);
}

TEST_F(ImageTest, ScreenshotAndClearAfterShutdown) {
  vsptest::WritePng("white.png", Picture(4, 4, kWhite));
  plat::DrawImage(0, 0, plat::LoadImage("white.png"), 1);
  ASSERT_EQ(plat::SaveScreenshot("shot.png"), 0);
  // Round trip: the screenshot loads as a 640 x 480 picture with our pixels.
  const plat::ImageHandle shot = plat::LoadImage("shot.png");
  int w = 0, h = 0;
  plat::ImageSize(shot, &w, &h);
  EXPECT_EQ(w, plat::kScreenWidth);
  EXPECT_EQ(h, plat::kScreenHeight);
  plat::ClearScreen();
  plat::DrawImage(0, 0, shot, 1);
  const auto px = Screen();
  EXPECT_EQ(Pixel(px, 3, 3), 0xFFFFFFu);
  EXPECT_EQ(Pixel(px, 4, 4), 0u);

  plat::Shutdown();
  EXPECT_EQ(plat::ClearScreen(), -1);
  EXPECT_EQ(plat::ProcessMessages(), -1);
  EXPECT_EQ(plat::Init(), 0);  // and a second session starts cleanly
  EXPECT_EQ(plat::ClearScreen(), 0);
  EXPECT_EQ(plat::ProcessMessages(), 0);
}

// With the shortcuts on, opaque pictures are copied without blending and
// the back buffer is drawn by the layer's own loops. Every draw state, every
// placement (inside the screen, across its edge, cut by the clip rectangle)
// and text must give the very bytes of the plain drawing through SDL.
TEST_F(ImageTest, ShortcutsDrawTheBytesOfThePlainDrawing) {
  // A patterned opaque cut next to one with graded alpha, on a patterned
  // background so that blending shows.
  Picture sheet(32, 16, 0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      sheet.Set(
          x, y,
          0xFF000000u | static_cast<std::uint32_t>(x * 16) << 16 | static_cast<std::uint32_t>(y * 16) << 8 | 0x40);
      sheet.Set(16 + x, y, static_cast<std::uint32_t>(x * 17) << 24 | 0x00C0A060u | static_cast<std::uint32_t>(y * 8));
    }
  }
  vsptest::WritePng("sheet.png", sheet);
  Picture back(64, 64, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      back.Set(x, y,
               0xFF000000u | static_cast<std::uint32_t>(x * 4) << 16 | 0x7000u | static_cast<std::uint32_t>(y * 4));
  vsptest::WritePng("back.png", back);
  plat::ImageHandle cuts[2] = {-1, -1};
  plat::ImageHandle backdrop = -1;
  int font = -1;
  const std::string fontFile = vsptest::SystemFont("kiloji");
  auto load = [&] {
    ASSERT_EQ(plat::LoadCutImage("sheet.png", 2, 2, 1, 16, 16, cuts), 0);
    backdrop = plat::LoadImage("back.png");
    ASSERT_GE(backdrop, 0);
    ASSERT_TRUE(plat::ImageOpaque(cuts[0]));
    ASSERT_FALSE(plat::ImageOpaque(cuts[1]));
    // Text over it too, when a font is there.
    if (!fontFile.empty()) {
      const auto bytes = vsptest::ReadFile(fontFile);
      plat::RegisterFontMemory(bytes.data(), bytes.size());
      font = plat::CreateFont("kiloji", 20, 7, plat::FontAntialiasEdge);
    }
  };
  load();

  struct Case {
    int alpha;  // 255: BlendNone
    int r, g, b;
    float scale;  // negative: mirrored
    int filter;
    int dx, dy;  // moved from the slot's corner (negative: across the screen's edge)
    bool clip;   // a clip rectangle cutting the picture
  } cases[] = {
      {255, 255, 255, 255, 1.0f, plat::FilterNearest, 4, 4, false},
      {255, 175, 175, 175, 1.0f, plat::FilterNearest, 4, 4, false},
      {255, 45, 45, 45, 1.5f, plat::FilterNearest, 4, 4, false},
      {80, 255, 255, 255, 1.0f, plat::FilterNearest, 4, 4, false},
      {200, 175, 175, 175, 1.5f, plat::FilterNearest, 4, 4, false},
      {150, 255, 128, 0, -1.0f, plat::FilterNearest, 4, 4, false},
      {255, 160, 160, 160, 1.5f, plat::FilterBilinear, 4, 4, false},
      {80, 255, 255, 255, 2.0f, plat::FilterBilinear, 4, 4, false},
      {255, 255, 255, 255, 1.25f, plat::FilterBilinear, 4, 4, false},
      {145, 255, 255, 255, 1.0f, plat::FilterNearest, 4, 4, true},
      {255, 120, 120, 120, 1.0f, plat::FilterNearest, 4, 4, true},
      {255, 255, 255, 255, 2.0f, plat::FilterNearest, 4, 4, true},
      {200, 175, 175, 175, 1.5f, plat::FilterBilinear, 4, 4, true},
      {255, 255, 255, 255, 2.0f, plat::FilterNearest, -9, 4, false},
      {150, 175, 175, 175, 0.5f, plat::FilterNearest, 4, -3, false},
      {255, 255, 255, 255, 3.0f, plat::FilterBilinear, -20, -5, false},
  };
  // Twice: the shortcuts prepare a picture's look from its second draw on.
  // Once with `prepare`: the unscaled looks are prepared before their first
  // draw.
  auto draw = [&](bool shortcuts, int passes, bool prepare) {
    plat::SetDrawShortcuts(shortcuts);
    plat::ClearScreen();
    for (int pass = 0; pass < passes; ++pass) {
      int slot = 0;
      for (const Case& c : cases) {
        for (plat::ImageHandle cut : cuts) {
          // Slots along the left and top edges let pictures reach across them.
          const int x = slot % 10 * 64, y = slot / 10 * 64;
          ++slot;
          plat::SetBlend(plat::BlendNone, 0);
          plat::SetBrightness(255, 255, 255);
          plat::SetFilter(plat::FilterNearest);
          plat::ResetClip();
          plat::DrawImage(x, y, backdrop, 1);
          plat::SetBlend(c.alpha == 255 ? plat::BlendNone : plat::BlendAlpha, c.alpha);
          plat::SetBrightness(c.r, c.g, c.b);
          plat::SetFilter(c.filter);
          if (c.clip) plat::SetClip(x + 7, y + 6, x + 19, y + 30);
          const float w = 16.0f * c.scale, left = (c.dx < 0 ? c.dx : x + c.dx) + (w < 0 ? -w : 0.0f);
          const float top = c.dy < 0 ? c.dy : y + c.dy;
          if (prepare && c.scale == 1.0f) plat::PrepareImage(static_cast<int>(left), static_cast<int>(top), cut);
          plat::DrawImageStretch(left, top, left + w, top + (w < 0 ? -w : w), cut, 1);
          if (font >= 0) plat::DrawText(x + 30, y + 20, "Ab", plat::MakeColor(250, 200, 100), font);
        }
      }
    }
    plat::ResetClip();
    return Screen();
  };
  auto expectSame = [](const std::vector<std::uint8_t>& plain, const std::vector<std::uint8_t>& fast) {
    ASSERT_EQ(plain.size(), fast.size());
    std::size_t where = 0;
    while (where < plain.size() && plain[where] == fast[where]) ++where;
    EXPECT_EQ(where, plain.size()) << "first difference at pixel " << where / 4 % plat::kScreenWidth << ","
                                   << where / 4 / plat::kScreenWidth;
  };
  expectSame(draw(false, 1, false), draw(true, 1, true));
  // Afresh, so that no look is prepared in advance.
  plat::Shutdown();
  ASSERT_EQ(plat::Init(), 0);
  load();
  expectSame(draw(false, 2, false), draw(true, 2, false));
  plat::SetDrawShortcuts(1);
}

// A row of pictures handed over at once has the bytes of each picture drawn
// by itself the plain way, and logs the same calls: scaled and unscaled,
// darkened and see-through, across every edge of the screen, with edges that
// mirror, meet, round by halves or have no place, and empty handles.
TEST_F(ImageTest, RowOfPicturesGivesTheBytesAndLogOfEachPictureDrawnPlainly) {
  Picture sheet(48, 16, 0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      sheet.Set(x, y, 0xFF000000u | static_cast<std::uint32_t>(x * 16) << 16 | static_cast<std::uint32_t>(y * 16));
      sheet.Set(16 + x, y, static_cast<std::uint32_t>((x + y) * 8) << 24 | 0x00C0A060u);
    }
  }
  vsptest::WritePng("sheet.png", sheet);  // opaque, graded alpha, blank
  plat::ImageHandle cuts[3];
  ASSERT_EQ(plat::LoadCutImage("sheet.png", 3, 3, 1, 16, 16, cuts), 0);
  vsptest::WritePng("back.png", Picture(640, 480, 0xFF406080u));
  const plat::ImageHandle back = plat::LoadImage("back.png");
  const float nan = std::numeric_limits<float>::quiet_NaN();

  struct Row {
    float y1, y2;
    int alpha, bright;  // alpha 255: BlendNone
    std::vector<float> edges;
    std::vector<plat::ImageHandle> handles;
  };
  const plat::ImageHandle o = cuts[0], a = cuts[1], blank = cuts[2];
  const std::vector<Row> rows = {
      {10, 34, 255, 255, {100, 124, 148, 172, 196}, {o, a, o, a}},
      {40, 64, 255, 185, {100, 124, 148, 172, 196}, {a, o, -1, o}},
      {70, 94, 200, 175, {100, 124, 148, 172}, {a, o, a}},
      {100, 124, 255, 255, {-13, 11, 35, 606, 630, 654}, {a, o, -1, a, a}},
      {-7, 17, 255, 255, {300, 324, 348}, {a, o}},
      {-7, 17, 255, 115, {400, 424, 448}, {a, o}},
      {470, 494, 255, 255, {300, 324, 348}, {o, a}},
      {130, 146, 255, 255, {10, 26, 42, 58}, {o, a, a}},
      {150.5f, 174.49f, 255, 255, {10.5f, 34.49f, 58.5f, 82.5f}, {a, o, a}},
      {180, 204, 255, 255, {10, 40, 40, 30, nan, 60, 84}, {o, a, o, a, o, blank}},
      {210, 234, 255, 255, {700, 724, -60, -36}, {o, a, o}},
      {260, 240, 255, 255, {10, 34, 58}, {o, a}},
  };
  auto draw = [&](bool row, bool logged) {
    plat::Settings settings = plat::CurrentSettings();
    settings.recordDrawCalls = logged;
    plat::Configure(settings);
    plat::SetDrawShortcuts(row);
    plat::ClearScreen();
    // Twice: the second time, pictures are drawn again as they were.
    for (int pass = 0; pass < 2; ++pass) {
      plat::SetBlend(plat::BlendNone, 0);
      plat::SetBrightness(255, 255, 255);
      if (pass == 1) plat::DrawImage(0, 0, back, 1);
      for (const Row& r : rows) {
        plat::SetBlend(r.alpha == 255 ? plat::BlendNone : plat::BlendAlpha, r.alpha);
        plat::SetBrightness(r.bright, r.bright, r.bright);
        const int n = static_cast<int>(r.handles.size());
        if (row) {
          EXPECT_EQ(plat::DrawImageRow(r.edges.data(), r.handles.data(), n, r.y1, r.y2), 0);
        } else {
          for (int i = 0; i < n; ++i)
            if (r.handles[static_cast<std::size_t>(i)] >= 0)
              plat::DrawImageStretch(r.edges[static_cast<std::size_t>(i)], r.y1,
                                     r.edges[static_cast<std::size_t>(i) + 1], r.y2,
                                     r.handles[static_cast<std::size_t>(i)], 1);
        }
      }
    }
    return std::make_pair(Screen(), plat::headless::DrawLog());
  };
  for (bool logged : {false, true}) {
    const auto [plainPixels, plainLog] = draw(false, logged);
    const auto [rowPixels, rowLog] = draw(true, logged);
    std::size_t where = 0;
    while (where < plainPixels.size() && plainPixels[where] == rowPixels[where]) ++where;
    EXPECT_EQ(where, plainPixels.size()) << (logged ? "logged: " : "") << "first difference at pixel "
                                         << where / 4 % plat::kScreenWidth << "," << where / 4 / plat::kScreenWidth;
    ASSERT_EQ(plainLog.size(), rowLog.size());
    for (std::size_t i = 0; i < plainLog.size(); ++i) {
      EXPECT_EQ(plainLog[i].handle, rowLog[i].handle);
      EXPECT_EQ(plainLog[i].x1, rowLog[i].x1);
      EXPECT_EQ(plainLog[i].x2, rowLog[i].x2);
      EXPECT_EQ(plainLog[i].r, rowLog[i].r);
    }
  }
  plat::SetDrawShortcuts(1);
  EXPECT_EQ(plat::DrawImageRow(nullptr, cuts, 1, 0, 10), -1);
  EXPECT_EQ(plat::DrawImageRow(rows[0].edges.data(), cuts, 0, 0, 10), -1);
}

TEST_F(ImageTest, PictureDrawnAroundACoveredAreaGivesTheBytesOfTheWholeDrawOnceItIsCovered) {
  // A patterned backdrop, one with graded alpha, and an opaque cover.
  Picture back(96, 80, 0), faded(96, 80, 0), cover(8, 8, 0xFF30A050u);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 96; ++x) {
      back.Set(x, y, 0xFF000000u | static_cast<std::uint32_t>(x * 2) << 16 | static_cast<std::uint32_t>(y * 3));
      faded.Set(x, y, static_cast<std::uint32_t>(x * 2) << 24 | 0x00C08040u);
    }
  }
  vsptest::WritePng("back.png", back);
  vsptest::WritePng("faded.png", faded);
  vsptest::WritePng("cover.png", cover);
  const plat::ImageHandle pictures[] = {plat::LoadImage("back.png"), plat::LoadImage("faded.png")};
  const plat::ImageHandle lid = plat::LoadImage("cover.png");
  ASSERT_TRUE(plat::ImageOpaque(lid));
  struct Case {
    int x, y;            // where the picture goes
    int x1, y1, x2, y2;  // the covered area
  } cases[] = {
      {10, 10, 30, 20, 70, 60},        // inside the picture
      {-20, -10, 0, 0, 40, 30},        // at the screen's corner, the picture across it
      {600, 440, 590, 430, 640, 480},  // across the picture's edge and the screen's
      {10, 10, 0, 0, 640, 480},        // the whole picture
      {10, 10, 200, 200, 260, 260},    // beside it
  };
  for (const Case& c : cases) {
    for (plat::ImageHandle picture : pictures) {
      auto draw = [&](bool around) {
        plat::SetDrawShortcuts(around);
        plat::ClearScreen();
        if (around) plat::SetDrawCoveredRect(c.x1, c.y1, c.x2, c.y2);
        plat::DrawImage(c.x, c.y, picture, 1);
        plat::SetDrawCovered(0);
        plat::DrawImageStretch(static_cast<float>(c.x1), static_cast<float>(c.y1), static_cast<float>(c.x2),
                               static_cast<float>(c.y2), lid, 1);
        return Screen();
      };
      const auto whole = draw(false);
      const auto around = draw(true);
      std::size_t where = 0;
      while (where < whole.size() && whole[where] == around[where]) ++where;
      EXPECT_EQ(where, whole.size()) << "picture " << picture << " at " << c.x << "," << c.y << ": first difference at "
                                     << where / 4 % plat::kScreenWidth << "," << where / 4 / plat::kScreenWidth;
    }
  }
  plat::SetDrawShortcuts(1);
}

TEST_F(ImageTest, PictureDrawnAgainAfterItsKeptCopiesWereDroppedIsDrawnAfresh) {
  Picture tile(100, 100, 0);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) tile.Set(x, y, 0xFF000000u | static_cast<std::uint32_t>(x * 2) << 16 | y);
  vsptest::WritePng("tile.png", tile);
  const plat::ImageHandle picture = plat::LoadImage("tile.png");
  auto draw = [&](bool shortcuts) {
    plat::SetDrawShortcuts(shortcuts);
    plat::ClearScreen();
    plat::SetBrightness(200, 180, 160);
    plat::DrawImageStretch(5, 5, 215, 215, picture, 1);
    plat::DrawImageStretch(5, 5, 215, 215, picture, 1);
    // Copies of many sizes, more than are kept at once: the first is dropped.
    for (int size = 300; size < 700; size += 4) plat::DrawImageStretch(0, 0, size, size, picture, 1);
    plat::DrawImageStretch(5, 5, 215, 215, picture, 1);
    plat::SetBrightness(255, 255, 255);
    return Screen();
  };
  const auto plain = draw(false);
  const auto fast = draw(true);
  plat::SetDrawShortcuts(1);
  EXPECT_TRUE(plain == fast);
}

// Pictures whose pixels are all alike are drawn reading one row for all
// rows: the same bytes as the plain drawing, for cuts that are not the top of
// their sheet, whole screens like the veils, every look, clipped, across the
// screen's edge, prepared or not, and drawn again from their notes. Cuts
// alike but for one pixel, first or last, must not be taken for alike.
TEST_F(ImageTest, PicturesOfOneColourGiveTheBytesOfThePlainDrawing) {
  // Top row: a pattern, and two cuts alike but for one pixel. Bottom row:
  // three cuts of one colour each, below the pattern.
  Picture sheet(48, 32, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) sheet.Set(x, y, 0xFF000000u | static_cast<std::uint32_t>(x * 16 + y));
  sheet.Fill(16, 0, 16, 16, 0x80C08040u);
  sheet.Set(31, 15, 0x80C08041u);
  sheet.Fill(32, 0, 16, 16, 0xFF336699u);
  sheet.Set(32, 15, 0xFF336698u);
  sheet.Fill(0, 16, 16, 16, 0xFF336699u);
  sheet.Fill(16, 16, 16, 16, 0x80C08040u);
  sheet.Fill(32, 16, 16, 16, 0x10FFFFFFu);
  vsptest::WritePng("sheet.png", sheet);
  vsptest::WritePng("veil.png", Picture(plat::kScreenWidth, plat::kScreenHeight, 0xFF05050Au));
  Picture back(plat::kScreenWidth, plat::kScreenHeight, 0);
  for (int y = 0; y < plat::kScreenHeight; ++y)
    for (int x = 0; x < plat::kScreenWidth; ++x)
      back.Set(x, y, 0xFF000000u | static_cast<std::uint32_t>(x % 256) << 16 | static_cast<std::uint32_t>(y % 256));
  vsptest::WritePng("back.png", back);
  plat::ImageHandle cuts[6];
  ASSERT_EQ(plat::LoadCutImage("sheet.png", 6, 3, 2, 16, 16, cuts), 0);
  const plat::ImageHandle veil = plat::LoadImage("veil.png"), backdrop = plat::LoadImage("back.png");
  ASSERT_GE(veil, 0);
  ASSERT_GE(backdrop, 0);

  struct Look {
    int alpha;  // 255: BlendNone
    int r, g, b;
    float scale;
    bool clip;
  } looks[] = {
      {255, 255, 255, 255, 1.0f, false}, {150, 255, 255, 255, 1.0f, false}, {255, 170, 170, 170, 1.0f, false},
      {150, 200, 128, 0, 1.0f, false},   {150, 255, 255, 255, 1.0f, true},  {80, 255, 255, 255, 1.5f, false},
  };
  auto draw = [&](bool shortcuts) {
    plat::SetDrawShortcuts(shortcuts);
    std::vector<std::vector<std::uint8_t>> frames;
    for (const bool veiled : {false, true}) {
      // Three frames: the first may prepare the looks ahead, the next ones
      // draw from the pictures' notes.
      for (int frame = 0; frame < 3; ++frame) {
        plat::ClearScreen();
        plat::SetBlend(plat::BlendNone, 0);
        plat::SetBrightness(255, 255, 255);
        plat::DrawImage(0, 0, backdrop, 1);
        int slot = 0;
        for (const Look& look : looks) {
          plat::SetBlend(look.alpha == 255 ? plat::BlendNone : plat::BlendAlpha, look.alpha);
          plat::SetBrightness(look.r, look.g, look.b);
          if (veiled) {
            // A whole screen of one colour, the last look also moved across
            // the screen's corner.
            const int at = &look == &looks[5] ? -7 : 0;
            if (frame == 0 && &look == &looks[1]) plat::PrepareImage(0, 0, veil);
            if (look.clip) plat::SetClip(100, 50, 300, 200);
            if (look.scale == 1.0f) plat::DrawImage(at, at, veil, 1);
            plat::ResetClip();
            continue;
          }
          for (plat::ImageHandle cut : cuts) {
            // Every other slot reaches across the screen's left edge.
            const int x = slot % 2 == 0 ? slot % 12 * 50 + 20 : -5, y = slot / 2 * 20 + 5;
            ++slot;
            if (frame == 0 && look.scale == 1.0f) plat::PrepareImage(x, y, cut);
            if (look.clip) plat::SetClip(x + 3, y + 2, x + 11, y + 13);
            const float w = 16.0f * look.scale;
            plat::DrawImageStretch(static_cast<float>(x), static_cast<float>(y), x + w, y + w, cut, 1);
            plat::ResetClip();
          }
        }
        frames.push_back(Screen());
      }
    }
    plat::SetBlend(plat::BlendNone, 0);
    plat::SetBrightness(255, 255, 255);
    return frames;
  };
  const auto plain = draw(false);
  const auto fast = draw(true);
  plat::SetDrawShortcuts(1);
  ASSERT_EQ(plain.size(), fast.size());
  for (std::size_t f = 0; f < plain.size(); ++f) {
    std::size_t where = 0;
    while (where < plain[f].size() && plain[f][where] == fast[f][where]) ++where;
    EXPECT_EQ(where, plain[f].size()) << "frame " << f << ": first difference at " << where / 4 % plat::kScreenWidth
                                      << "," << where / 4 / plat::kScreenWidth;
  }
}

class DrawLogTest : public ImageTest {
 protected:
  void SetUp() override {
    recordDrawCalls_ = true;
    ImageTest::SetUp();
  }
};

TEST_F(DrawLogTest, RecordsCallsWithTheirDrawStateUntilTheNextClear) {
  WriteGrid("grid.png");
  const plat::ImageHandle img = plat::LoadImage("grid.png");
  plat::SetBlend(plat::BlendAlpha, 100);
  plat::SetBrightness(10, 20, 30);
  plat::DrawImage(3, 4, img, 1);
  plat::DrawImageStretch(1.5f, 2.5f, 30.f, 40.f, img, 1);
  plat::DrawImage(0, 0, -1, 1);  // a failed handle is not a draw
  const auto& log = plat::headless::DrawLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].kind, plat::headless::DrawCall::Image);
  EXPECT_EQ(log[0].x2, 19.f);
  EXPECT_EQ(log[0].blendParam, 100);
  EXPECT_EQ(log[0].g, 20);
  EXPECT_EQ(log[1].kind, plat::headless::DrawCall::Stretch);
  EXPECT_EQ(log[1].x1, 1.5f);
  plat::ClearScreen();
  EXPECT_TRUE(plat::headless::DrawLog().empty());
}

}  // namespace
