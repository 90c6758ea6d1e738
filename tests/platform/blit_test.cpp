// The pixel loops of the layer's own drawing against SDL's blitters: every
// rule on every combination of picture value, picture alpha and screen value
// (each channel is computed on its own, so a picture that holds every
// (value, alpha) pair drawn over each of the 256 screen values covers them
// all), and the vector loops against the plain one.
#include "platform/blit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using plat::detail::PixelMix;
using plat::detail::PixelRule;

// 256 x 256 pixels: alpha = x, the colour channels y, 255 - y and y ^ 0x5A,
// so every channel meets every alpha with every value.
std::vector<std::uint32_t> EveryPixel(bool opaque) {
  std::vector<std::uint32_t> p(256 * 256);
  for (std::uint32_t y = 0; y < 256; ++y)
    for (std::uint32_t x = 0; x < 256; ++x)
      p[y * 256 + x] = (opaque ? 255u : x) << 24 | y << 16 | (255 - y) << 8 | (y ^ 0x5A);
  return p;
}

// A screen of one value in every channel, the colours in different orders.
std::uint32_t ScreenValue(std::uint32_t v) { return v << 24 | (v ^ 0xA5) << 16 | v << 8 | (255 - v); }

struct Case {
  const char* name;
  PixelMix mix;
  bool opaque;  // a picture without transparency
  int scale;    // 2: drawn at twice the size (SDL's generic blitter, nearest)
};

const Case kCases[] = {
    {"pixel alpha", {PixelRule::PixelAlpha}, false, 1},
    {"copy", {PixelRule::Copy}, false, 1},
    {"alpha 150", {PixelRule::Blend, 255, 255, 255, 150}, false, 1},
    {"brightness 175", {PixelRule::Blend, 175, 175, 175, 255}, false, 1},
    {"colour and alpha", {PixelRule::Blend, 250, 120, 45, 200}, false, 1},
    {"scaled", {PixelRule::Blend}, false, 2},
    {"scaled, darkened", {PixelRule::Blend, 115, 115, 115, 145}, false, 2},
    {"opaque, darkened", {PixelRule::Modulate, 185, 160, 45, 255}, true, 1},
    {"opaque, darkened, scaled", {PixelRule::Modulate, 65, 65, 65, 255}, true, 2},
};

TEST(PixelRules, GiveSdlsBytesForEveryPictureAndScreenValue) {
  for (const Case& c : kCases) {
    const std::vector<std::uint32_t> src = EveryPixel(c.opaque);
    const int n = 256 * c.scale;
    // The picture as the rule sees it: scaled copies repeat each pixel.
    std::vector<std::uint32_t> sampled(static_cast<std::size_t>(n) * n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) sampled[static_cast<std::size_t>(y) * n + x] = src[(y / c.scale) * 256 + x / c.scale];
    int wrong = 0;
    std::string first;
    for (std::uint32_t v = 0; v < 256 && wrong == 0; ++v) {
      std::vector<std::uint32_t> sdl(sampled.size(), ScreenValue(v)), own = sdl;
      ASSERT_EQ(plat::detail::SdlMixRows(c.mix, src.data(), 256, 256, sdl.data(), n, n), 0) << c.name;
      plat::detail::MixRows(c.mix, sampled.data(), n, own.data(), n, n, n);
      // The generic blend also done in two steps: the picture prepared, then
      // laid over.
      std::vector<std::uint32_t> over(sdl.size(), ScreenValue(v)), prepared = sampled;
      if (c.mix.rule == PixelRule::Blend) {
        for (std::uint32_t& p : prepared) p = plat::detail::PremultipliedPixel(c.mix, p);
        plat::detail::MixRows({PixelRule::Over}, prepared.data(), n, over.data(), n, n, n);
      } else {
        over = own;
      }
      for (std::size_t i = 0; i < sdl.size(); ++i) {
        if (sdl[i] == own[i] && sdl[i] == over[i]) continue;
        if (wrong++ == 0) {
          char text[160];
          std::snprintf(text, sizeof text, "picture %08X over %08X: SDL %08X, ours %08X, in two steps %08X", sampled[i],
                        ScreenValue(v), sdl[i], own[i], over[i]);
          first = text;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << c.name << ": " << first;
  }
}

TEST(PixelRules, VectorLoopsGiveThePlainLoopsBytes) {
  const std::vector<std::uint32_t> every = EveryPixel(false);
  // Over takes pictures prepared by the blend's first steps.
  const PixelMix look{PixelRule::Blend, 250, 120, 45, 200};
  std::vector<std::uint32_t> prepared = every;
  for (std::uint32_t& p : prepared) p = plat::detail::PremultipliedPixel(look, p);
  // Prepared by blending over transparent black, as the drawing prepares it.
  std::vector<std::uint32_t> overBlack(every.size(), 0);
  plat::detail::MixRows(look, every.data(), 256, overBlack.data(), 256, 256, 256);
  ASSERT_EQ(overBlack, prepared);
  std::vector<Case> cases(std::begin(kCases), std::end(kCases));
  cases.push_back({"over", {PixelRule::Over}, false, 1});
  // The same pixels in runs of eight, at every phase against the vectors:
  // clear (keeping the colour bits of `clear`), solid, zero, or as they were.
  // A prepared pixel has no more colour than alpha, so its clear runs are 0.
  auto runs = [](std::vector<std::uint32_t> p, std::uint32_t clear) {
    for (std::uint32_t y = 0; y < 256; ++y)
      for (std::uint32_t x = 0; x < 256; ++x) {
        std::uint32_t& px = p[y * 256 + x];
        const std::uint32_t kind = (x + 3 * y) / 8 % 4;
        if (kind == 0) px &= clear;
        if (kind == 1) px |= 0xFF000000u;
        if (kind == 2) px = 0;
      }
    return p;
  };
  const std::vector<std::uint32_t> everyInRuns = runs(every, 0x00FFFFFFu), preparedInRuns = runs(prepared, 0);
  const int best = plat::detail::BestMixLevel();
  for (const Case& c : cases) {
    const bool over = c.mix.rule == PixelRule::Over;
    for (const std::vector<std::uint32_t>* source : {over ? &prepared : &every, over ? &preparedInRuns : &everyInRuns})
      for (std::uint32_t v = 0; v < 256; v += 5) {
        const std::vector<std::uint32_t>& src = *source;
        // Rows of 251 pixels leave tails for the narrower loops.
        const int w = 251;
        std::vector<std::uint32_t> plain(static_cast<std::size_t>(w) * 256, ScreenValue(v));
        plat::detail::SetMixLevel(0);
        plat::detail::MixRows(c.mix, src.data(), 256, plain.data(), w, w, 256);
        for (int level = 1; level <= best; ++level) {
          std::vector<std::uint32_t> fast(plain.size(), ScreenValue(v));
          plat::detail::SetMixLevel(level);
          plat::detail::MixRows(c.mix, src.data(), 256, fast.data(), w, w, 256);
          ASSERT_EQ(fast, plain) << c.name << ", level " << level << ", screen value " << v;
        }
      }
  }
  plat::detail::SetMixLevel(best);
}

}  // namespace
