// Fonts and Shift-JIS text on the headless backend.
#include "fixtures.h"

namespace {

using vsptest::HeadlessTest;

// "あい" in Shift-JIS, and the same with the lead byte of "う" after it.
const char kAi[] = "\x82\xa0\x82\xa2";
const char kAiLead[] = "\x82\xa0\x82\xa2\x82";

class TextTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    kiloji_ = vsptest::SystemFont("kiloji");
    vl_ = vsptest::SystemFont("VL Gothic");
    if (kiloji_.empty() || vl_.empty()) GTEST_SKIP() << "the kiloji and VL Gothic fonts are not installed";
    const auto bytes = vsptest::ReadFile(kiloji_);
    ASSERT_EQ(plat::RegisterFontMemory(bytes.data(), bytes.size()), 1);
  }
  // Installs the fallback font where the game ships it.
  void ShipFallback() { vsptest::WriteFile("data/font/VL-Gothic-Regular.ttf", vsptest::ReadFile(vl_)); }

  static std::vector<std::uint8_t> DrawAndRead(const char* text, plat::FontHandle font) {
    plat::ClearScreen();
    plat::DrawText(10, 10, text, plat::MakeColor(255, 255, 255), font);
    return Screen();
  }

  std::string kiloji_, vl_;
};

TEST_F(TextTest, FamilyNamesComeFromTheNameTableInAllLanguages) {
  const auto bytes = vsptest::ReadFile(kiloji_);
  const auto names = plat::FontFamilyNames(bytes.data(), bytes.size());
  EXPECT_NE(std::find(names.begin(), names.end(), "kiloji"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "\xE3\x81\x8D\xE3\x82\x8D\xE5\xAD\x97"), names.end());  // きろ字
  const std::uint8_t junk[40] = {0, 1, 0, 0, 0, 9};
  EXPECT_TRUE(plat::FontFamilyNames(junk, sizeof junk).empty());
  EXPECT_EQ(plat::RegisterFontMemory(junk, sizeof junk), 0);
}

TEST_F(TextTest, FaceIsFoundByShiftJisOrUtf8NameAndUnknownFacesFallBack) {
  const plat::FontHandle sjis = plat::CreateFont("\x82\xab\x82\xeb\x8e\x9a", 20, 3, plat::FontAntialias);
  const plat::FontHandle utf8 = plat::CreateFont("\xE3\x81\x8D\xE3\x82\x8D\xE5\xAD\x97", 20, 3, plat::FontNormal);
  EXPECT_EQ(plat::FontFamily(sjis), "kiloji");
  EXPECT_EQ(plat::FontFamily(utf8), "kiloji");

  // Without the shipped font an unknown face takes the first registered one.
  const plat::FontHandle before = plat::CreateFont("NoSuchFace", 20, 3, plat::FontNormal);
  EXPECT_EQ(plat::FontFamily(before), "kiloji");
  ShipFallback();
  const plat::FontHandle after = plat::CreateFont("\x83\x81\x83\x43\x83\x8a\x83\x49", 20, 3, plat::FontNormal);
  ASSERT_GE(after, 0);
  EXPECT_EQ(plat::FontFamily(after), "VL Gothic");
  EXPECT_GT(plat::TextWidth(kAi, 4, after), 0);
}

TEST_F(TextTest, SizeIsTheLineHeightInPixels) {
  const plat::FontHandle font = plat::CreateFont("kiloji", 20, 3, plat::FontAntialias);
  // The tallest glyph rows of a line of mixed text stay within the size.
  const auto px = DrawAndRead("\x8a\xbf\x8e\x9a Ag|", font);
  int top = 480, bottom = -1;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 300; ++x)
      if (Pixel(px, x, y) != 0) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(bottom, top);
  EXPECT_GE(top, 10);
  EXPECT_LE(bottom - top + 1, 22);
  EXPECT_GE(bottom - top + 1, 14);
}

TEST_F(TextTest, TrailingLeadByteDrawsNothingForItself) {
  for (int type : {plat::FontNormal, plat::FontAntialiasEdge}) {
    const plat::FontHandle font = plat::CreateFont("kiloji", 16, 3, type);
    const auto full = DrawAndRead(kAi, font);
    const auto partial = DrawAndRead(kAiLead, font);
    EXPECT_EQ(full, partial) << "font type " << type;
    EXPECT_NE(full, DrawAndRead("\x82\xa0", font)) << "font type " << type;
  }
}

TEST_F(TextTest, EdgeIsDrawnAroundTheBodyInTheEdgeColour) {
  const plat::FontHandle font = plat::CreateFont("kiloji", 24, 3, plat::FontEdge);
  plat::DrawText(10, 10, "\x81\xa1", plat::MakeColor(255, 255, 255), font, plat::MakeColor(255, 0, 0));  // ■
  const auto px = Screen();
  int white = 0, red = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      white += Pixel(px, x, y) == 0xFFFFFF;
      red += Pixel(px, x, y) == 0xFF0000;
    }
  EXPECT_GT(white, 50);
  EXPECT_GT(red, 20);
}

TEST_F(TextTest, UnchangedTextIsRenderedOnce) {
  const plat::FontHandle font = plat::CreateFont("kiloji", 16, 3, plat::FontAntialias);
  const std::int64_t start = plat::TextRenderCount();
  for (int frame = 0; frame < 5; ++frame) {
    plat::ClearScreen();
    plat::DrawText(0, 0, kAi, plat::MakeColor(255, 255, 255), font);
    plat::DrawTextF(0, 20, plat::MakeColor(255, 255, 255), font, "%d", 42);
    plat::Present();
  }
  EXPECT_EQ(plat::TextRenderCount() - start, 2);
  plat::DrawText(0, 0, kAi, plat::MakeColor(255, 0, 0), font);  // another colour is another texture
  EXPECT_EQ(plat::TextRenderCount() - start, 3);
}

// A text prepared ahead stays rendered however many texts are drawn after
// it, and draws the bytes of the text drawn plainly.
TEST_F(TextTest, PreparedTextOutlivesNewerTextsWithTheSameBytes) {
  const plat::FontHandle font = plat::CreateFont("kiloji", 20, 7, plat::FontAntialiasEdge);
  const plat::Color white = plat::MakeColor(250, 250, 250), edge = plat::MakeColor(0, 0, 80);
  EXPECT_EQ(plat::PrepareTextDraw(kAi, white, font, edge), 1);
  EXPECT_EQ(plat::PrepareTextDraw(kAi, white, font, edge), 0);  // already there
  const std::int64_t start = plat::TextRenderCount();
  for (int i = 0; i < 600; ++i) plat::DrawTextF(0, 0, white, font, "%d", i);
  EXPECT_EQ(plat::TextRenderCount() - start, 600);
  plat::ClearScreen();
  plat::DrawText(10, 10, kAi, white, font, edge);
  EXPECT_EQ(plat::TextRenderCount() - start, 600);
  const auto prepared = Screen();
  plat::SetDrawShortcuts(0);
  EXPECT_EQ(plat::PrepareTextDraw(kAi, white, font, edge), 0);  // nothing is kept from the plain way
  plat::ClearScreen();
  plat::DrawText(10, 10, kAi, white, font, edge);
  EXPECT_EQ(Screen(), prepared);
  plat::SetDrawShortcuts(1);
}

// With the shortcuts on, texts are put together from kept glyphs instead of
// being rendered whole. Every line the story can show (the talk files of
// the built data, cut at every byte as the typewriter reveals them), the
// menu labels and the fonts of the game, with and without edge, must come
// out as the very bytes of the text rendered whole.
TEST_F(TextTest, TextsFromKeptGlyphsHaveTheBytesOfTextsRenderedWhole) {
  ShipFallback();
  std::vector<std::string> lines = {"Story mode",
                                    "New Game",
                                    "Load Game",
                                    "Pause Menu",
                                    "Return to Game",
                                    "Want to give up\x81\x48",
                                    "G:give up",
                                    "LevelUp!!",
                                    "(Decide)",
                                    "a/A",
                                    "END",
                                    "12'34'56''78",
                                    " o",
                                    "\x81\xa9",
                                    "%2d\x88\xca",
                                    "File1"};
#ifdef VSP_BUILD_DIR
  for (const char* name : {"NPC会話情報.txt", "オブジェクト会話情報.txt", "フィオン会話情報.txt"}) {
    const auto bytes = vsptest::ReadFile(std::filesystem::path(VSP_BUILD_DIR) / "data/excel/mob" / name);
    std::string field;
    for (std::uint8_t b : bytes) {
      if (b == ',' || b == '\r' || b == '\n') {
        if (field.size() > 1 && field != "@") lines.push_back(field);
        field.clear();
      } else {
        field += static_cast<char>(b);
      }
    }
  }
#endif
  // The typewriter shows every byte prefix of a few lines, lone lead bytes
  // included.
  std::vector<std::string> texts = lines;
  for (std::size_t i = 0; i < lines.size(); i += 17)
    for (std::size_t n = 1; n < lines[i].size(); ++n) texts.push_back(lines[i].substr(0, n));

  struct FontCase {
    const char* face;
    int size, thickness, type;
  } fonts[] = {
      {"kiloji", 20, 7, plat::FontAntialiasEdge}, {"kiloji", 25, 8, plat::FontAntialiasEdge},
      {"kiloji", 30, 7, plat::FontAntialiasEdge}, {"kiloji", 20, 6, plat::FontAntialiasEdge},
      {"kiloji", 25, 8, plat::FontAntialias},     {"kiloji", 15, 6, plat::FontAntialias},
      {"none", 15, 6, plat::FontAntialias},       {"none", 12, 1, plat::FontEdge},
  };
  for (const FontCase& fc : fonts) {
    const plat::FontHandle font = plat::CreateFont(fc.face, fc.size, fc.thickness, fc.type);
    ASSERT_GE(font, 0);
    // A screen of texts at a time, drawn both ways.
    for (std::size_t first = 0; first < texts.size(); first += 30) {
      std::vector<std::uint8_t> screens[2];
      for (int way = 0; way < 2; ++way) {
        plat::SetDrawShortcuts(way);
        plat::ClearScreen();
        for (std::size_t i = first; i < texts.size() && i < first + 30; ++i) {
          const int row = static_cast<int>(i - first);
          plat::DrawText(row % 2 * 3, row / 2 * 31, texts[i].c_str(), plat::MakeColor(250, 250, 200 + row), font,
                         plat::MakeColor(row, 0, 40));
        }
        screens[way] = Screen();
      }
      plat::SetDrawShortcuts(1);
      std::size_t at = 0;
      while (at < screens[0].size() && screens[0][at] == screens[1][at]) ++at;
      ASSERT_EQ(at, screens[0].size()) << fc.face << " " << fc.size << "/" << fc.thickness << " type " << fc.type
                                       << ": texts from " << first << " differ at pixel " << at / 4 % 640 << ","
                                       << at / 4 / 640 << " (" << plat::SjisToUtf8(texts[first + at / 4 / 640 / 31 * 2])
                                       << ")";
    }
  }
}

TEST(SjisTest, ConvertsWithCodePage932AndSkipsBrokenBytes) {
  struct Case {
    std::string sjis, utf8;
  } cases[] = {
      {"abc", "abc"},
      {"\x82\xa0", "\xE3\x81\x82"},      // あ
      {"\x81\x60", "\xEF\xBD\x9E"},      // wave dash of CP932 (U+FF5E)
      {"\x81\x7c", "\xEF\xBC\x8D"},      // fullwidth minus (U+FF0D)
      {"\x82\xa0\x82", "\xE3\x81\x82"},  // trailing lead byte dropped
      {"a\xa0"
       "b",
       "ab"},  // invalid byte skipped
  };
  for (const Case& c : cases) EXPECT_EQ(plat::SjisToUtf8(c.sjis), c.utf8) << c.sjis;
  EXPECT_EQ(plat::Utf8ToSjis("\xE3\x81\x82\xEF\xBD\x9E"), "\x82\xa0\x81\x60");
}

}  // namespace
