// Clock, random numbers, frames, debug console, message boxes and input
// mapping.
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "platform/saturate.h"

#include "fixtures.h"

namespace {

using vsptest::HeadlessTest;

// The counter is converted to whole microseconds, truncated: 123456789 ticks at 1 GHz give 123456
// µs. Each case checks this at sizes where counter * 10^6 would overflow 64 bits. A zero frequency
// gives 0.
TEST(ClockTest, CounterConversionDoesNotOverflow) {
  struct Case {
    std::uint64_t counter, frequency;
    std::int64_t micros;
  } cases[] = {
      {0, 1000000000, 0},
      {1999999, 1000000, 1999999},
      {1500000000, 1000000000, 1500000},
      // Ten hours since boot at 1 GHz: counter * 10^6 alone would overflow.
      {36000ull * 1000000000ull + 123456789, 1000000000, 36000ll * 1000000 + 123456},
      // A week at 3 MHz.
      {604800ull * 3000000ull + 3, 3000000, 604800ll * 1000000 + 1},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::MicrosFromCounter(c.counter, c.frequency), c.micros) << c.counter;
  EXPECT_EQ(plat::MicrosFromCounter(5, 0), 0);
}

// The whole-pixel rounding takes a shorter way below 2^24; it must give
// floor(v + 0.5) saturated, as the library's floor does, for every float:
// halves and the floats beside them, both signs, the edge of the short way,
// beyond the int range, infinities and NaN, and a seeded spread of the rest.
TEST(RoundingTest, NearestWholePixelIsTheFloorOfVPlusAHalfEverywhere) {
  // The reference rounds in float, then clamps to int with SaturatingInt. SaturatingRound must
  // match it on every value, including infinities and NaN.
  auto reference = [](float v) { return plat::SaturatingInt(std::floor(v + 0.5f)); };
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> values = {0.0f,         -0.0f,         0.5f,           -0.5f,       1.5f,         -1.5f,
                               2.5f,         -2.5f,         1e-30f,         -1e-30f,     0.49999997f,  -0.50000006f,
                               8388607.5f,   -8388607.5f,   16777215.0f,    16777216.0f, -16777216.0f, 16777218.0f,
                               -16777218.0f, 2147483520.0f, -2147483648.0f, 3e9f,        -3e9f,        1e38f,
                               -1e38f,       inf,           -inf,           nan};
  // Every eighth from -512 to 512 is tested, with the floats just below and above it. This covers
  // each half and its neighbours on both sides.
  for (int k = -4096; k <= 4096; ++k) {
    const float v = static_cast<float>(k) / 8.0f;
    values.insert(values.end(), {v, std::nextafter(v, -1e30f), std::nextafter(v, 1e30f)});
  }
  std::mt19937 rng(17);
  for (int i = 0; i < 100000; ++i) {
    // rng() % 40 - 8 gives exponents -8 to 31, scaled by a uniform value in [-0.5, 0.5). The
    // random values therefore reach about ±2^30.
    const float magnitude = std::ldexp(1.0f, static_cast<int>(rng() % 40) - 8);
    values.push_back((static_cast<float>(rng()) / 4294967296.0f - 0.5f) * magnitude);
  }
  for (float v : values) EXPECT_EQ(plat::SaturatingRound(v), reference(v)) << v;
}

TEST(RandomTest, RangeIsInclusiveAndSeedsRepeat) {
  plat::SeedRandom(99);
  // The bound is inclusive, so 4000 draws of Random(n) must hit all n + 1 values. For example, n =
  // 0 yields only 0 and n = 100 yields 101 distinct values.
  for (int n : {0, 1, 2, 7, 100}) {
    std::set<int> seen;
    for (int i = 0; i < 4000; ++i) {
      const int r = plat::Random(n);
      ASSERT_GE(r, 0);
      ASSERT_LE(r, n);
      seen.insert(r);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(n + 1)) << "n = " << n;
  }
  // A negative bound gives 0.
  EXPECT_EQ(plat::Random(-5), 0);

  plat::SeedRandom(1234);
  std::vector<int> a, b;
  for (int i = 0; i < 50; ++i) a.push_back(plat::Random(1000000));
  plat::SeedRandom(1234);
  for (int i = 0; i < 50; ++i) b.push_back(plat::Random(1000000));
  EXPECT_EQ(a, b);
  // A different seed must change the 50 draws.
  plat::SeedRandom(1235);
  b.clear();
  for (int i = 0; i < 50; ++i) b.push_back(plat::Random(1000000));
  EXPECT_NE(a, b);
}

// One Present reads 16666 µs, yet 60 of them read exactly 1000000. So the clock is not a running
// sum of 16666 per frame, which would give 999960.
TEST_F(HeadlessTest, VirtualClockAdvancesOneSixtiethPerPresent) {
  const std::int64_t t0 = plat::NowMicros();
  plat::Present();
  EXPECT_EQ(plat::NowMicros() - t0, 16666);
  for (int i = 1; i < 60; ++i) plat::Present();
  EXPECT_EQ(plat::NowMicros() - t0, 1000000);  // no drift over a second
  // One more hour of frames makes 3601 seconds and 3601 * 60 frames in all.
  for (int i = 0; i < 3600 * 60; ++i) plat::Present();
  EXPECT_EQ(plat::NowMicros() - t0, 3601ll * 1000000);
  EXPECT_EQ(plat::FrameCount(), 3601 * 60);
}

// Shutdown then Init resets the frame count, the clock and the debug console. It also reseeds with
// the configured seed, so the first ten draws repeat.
TEST_F(HeadlessTest, SessionsAreIndependentAndSeeded) {
  std::vector<int> first;
  for (int i = 0; i < 10; ++i) first.push_back(plat::Random(100));
  plat::Present();
  plat::DebugPrintf("one");
  plat::Shutdown();
  ASSERT_EQ(plat::Init(), 0);
  EXPECT_EQ(plat::FrameCount(), 0);
  EXPECT_EQ(plat::NowMicros(), 0);
  EXPECT_TRUE(plat::DebugLines().empty());
  std::vector<int> second;
  for (int i = 0; i < 10; ++i) second.push_back(plat::Random(100));
  EXPECT_EQ(first, second);  // the configured seed, again
}

// After the window closes, every later ProcessMessages call keeps returning -1.
TEST_F(HeadlessTest, ClosingTheWindowEndsTheMessageLoop) {
  EXPECT_EQ(plat::ProcessMessages(), 0);
  plat::headless::CloseWindow();
  EXPECT_EQ(plat::ProcessMessages(), -1);
  EXPECT_EQ(plat::ProcessMessages(), -1);
}

TEST_F(HeadlessTest, DebugConsoleKeepsTheNewestLines) {
  for (int i = 0; i < 25; ++i) plat::DebugPrintf("line %d", i);
  plat::DebugPrintf("a\nb");
  const auto lines = plat::DebugLines();
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines.front(), "line 7");
  EXPECT_EQ(lines[18], "a");
  EXPECT_EQ(lines.back(), "b");
  plat::ClearDebugConsole();
  EXPECT_TRUE(plat::DebugLines().empty());
}

// Title and text are given in Shift JIS and recorded as one UTF-8 string: the title, a newline,
// then the text.
TEST_F(HeadlessTest, MessageBoxIsRecordedInUtf8) {
  plat::MessageBox("\x83\x5a\x81\x5b\x83\x75", "\x82\xa0\n\x82\xa2");  // セーブ / あ\nい
  const auto boxes = plat::ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96\n\xE3\x81\x82\n\xE3\x81\x84");
}

// A key set by script reads 1 in the 256-byte state, and untouched keys read 0. A pad that was
// never set, or an out-of-range pad such as 5, reads 0.
TEST_F(HeadlessTest, ScriptedKeysAndPads) {
  std::uint8_t keys[256];
  plat::headless::SetKey(200, true);
  plat::headless::SetKey(30, true);
  plat::headless::SetPadWord(2, 0x1F);
  plat::GetKeyboardState(keys);
  EXPECT_EQ(keys[200], 1);
  EXPECT_EQ(keys[30], 1);
  EXPECT_EQ(keys[31], 0);
  EXPECT_EQ(plat::GetPadState(2), 0x1F);
  EXPECT_EQ(plat::GetPadState(1), 0);
  EXPECT_EQ(plat::GetPadState(5), 0);
  plat::headless::ReleaseAllKeys();
  plat::GetKeyboardState(keys);
  EXPECT_EQ(keys[200], 0);
}

// Unknown scancodes map to code 0.
TEST(InputTest, ScancodesMapToDirectInputCodes) {
  // SDL scancode numbers (USB HID usage ids) and the codes the game uses.
  const std::pair<int, int> cases[] = {
      {41, 1},    // Escape
      {30, 2},    // 1
      {39, 11},   // 0
      {20, 16},   // Q
      {4, 30},    // A
      {29, 44},   // Z
      {40, 28},   // Return
      {225, 42},  // left Shift
      {229, 54},  // right Shift
      {224, 29},  // left Ctrl
      {228, 157}, // right Ctrl
      {44, 57},   // Space
      {58, 59},   // F1
      {69, 88},   // F12
      {88, 156},  // keypad Enter
      {82, 200},  // Up
      {81, 208},  // Down
      {80, 203},  // Left
      {79, 205},  // Right
      {76, 211},  // Delete
      {0, 0},     // unknown
  };
  for (auto [scancode, code] : cases) EXPECT_EQ(plat::KeyCodeForScancode(scancode), code) << scancode;
}

// Only 640 x 480 at 32 bits is accepted; any other width, height or depth returns -1.
TEST(ScreenModeTest, OnlyTheGameModeIsAccepted) {
  EXPECT_EQ(plat::SetScreenMode(640, 480, 32, 60), 0);
  EXPECT_EQ(plat::SetScreenMode(800, 600, 32, 60), -1);
  EXPECT_EQ(plat::SetScreenMode(640, 480, 16, 60), -1);
}

}  // namespace

namespace {

// The largest whole factor that fits is drawn nearest. If that factor does not fill the target,
// smooth is set and prescale holds the factor. For example, 1920x1080 is 2.25x, so it is drawn 2x
// nearest, then bilinear to 1440x1080 at x = 240. Likewise 3840x2160 is 4.5x, giving prescale 4,
// width 2880 and x = 480.
TEST(ScalingTest, WholeFactorsStayNearestAndOthersGoSharpBilinear) {
  struct Case {
    int outW, outH;
    plat::ScreenScaling want;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480, 1, false}},       {1280, 960, {0, 0, 1280, 960, 1, false}},
      {1920, 1440, {0, 0, 1920, 1440, 1, false}},   {1400, 960, {60, 0, 1280, 960, 1, false}},  // letterboxed, still 2x
      {1920, 1080, {240, 0, 1440, 1080, 2, true}},   // 2.25x: 2x nearest, then bilinear
      {2560, 1440, {320, 0, 1920, 1440, 1, false}},  // exactly 3x
      {800, 600, {0, 0, 800, 600, 1, true}},         // 1.25x: bilinear only
      {1366, 768, {171, 0, 1024, 768, 1, true}},    {320, 240, {0, 0, 320, 240, 1, true}},  // smaller than the screen
      {3840, 2160, {480, 0, 2880, 2160, 4, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.outW << "x" << c.outH);
    const plat::ScreenScaling got = plat::PlanScreenScaling(c.outW, c.outH, true);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.w, c.want.w);
    EXPECT_EQ(got.h, c.want.h);
    EXPECT_EQ(got.prescale, c.want.prescale);
    EXPECT_EQ(got.smooth, c.want.smooth);
  }
  // Without stretching the screen is shown 1:1 in the middle.
  const plat::ScreenScaling plain = plat::PlanScreenScaling(1000, 600, false);
  // The 640-wide screen is centred: (1000 - 640) / 2 = 180.
  EXPECT_EQ(plain.x, 180);
  EXPECT_EQ(plain.w, 640);
  EXPECT_FALSE(plain.smooth);
}

// The scale is the largest k up to 3 for which 640k x 480k fits, and at least 1. So 1920x1050 gets
// 2, because 3x needs 1440 rows, and 600x400 still gets 1.
TEST(ScalingTest, FirstWindowIsTheLargestWholeMultipleThatFitsUpToThree) {
  const int cases[][3] = {{1024, 740, 1},  {1280, 960, 2},  {1920, 1050, 2}, {2560, 1400, 2},
                          {2560, 1440, 3}, {3840, 2100, 3}, {600, 400, 1}};
  for (const auto& c : cases) EXPECT_EQ(plat::FirstWindowScale(c[0], c[1]), c[2]) << c[0] << "x" << c[1];
}

}  // namespace
