// Pixel loops of the software drawing: the rules by which the SDL software
// renderer combines a 32-bit ARGB picture with a 32-bit ARGB screen, done
// here with the same integer arithmetic, so a picture drawn by these loops
// has exactly the bytes SDL gives it, only sooner. Wider vector versions
// (SSE2, AVX2) are chosen at run time and give the same bytes as the plain
// one.
#pragma once

#include <cstdint>

namespace plat::detail {

// How a pixel of the picture meets the pixel under it.
enum class PixelRule : std::uint8_t {
  Copy,        // the picture's pixel replaces the screen's (SDL_BlitCopy)
  PixelAlpha,  // per-pixel alpha, no modulation, unscaled (SDL's pixel-alpha blitter)
  Modulate,    // colour and alpha modulation, without blending
  Blend,       // colour and alpha modulation, then blending (SDL's generic blitter)
  Over,        // the generic blitter's blend of a picture already modulated and multiplied by its alpha
};

// A rule with its modulation: r, g, b multiply the colour and a the alpha
// (255 leaves a channel as it is).
struct PixelMix {
  PixelRule rule = PixelRule::Copy;
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

// One pixel by the rule (the plain arithmetic every loop reproduces).
std::uint32_t MixPixel(const PixelMix& mix, std::uint32_t src, std::uint32_t dst);
// The pixel that the Over rule takes for a picture's pixel drawn by the
// Blend rule of `mix`: modulated, its colour multiplied by its alpha. Over
// of the result gives exactly Blend of the pixel.
std::uint32_t PremultipliedPixel(const PixelMix& mix, std::uint32_t src);

// Rows of w pixels: src and dst advance by their pitch in pixels.
void MixRows(const PixelMix& mix, const std::uint32_t* src, int srcPitch, std::uint32_t* dst, int dstPitch, int w,
             int h);

// The same done by SDL's own blitter, for tests that hold the loops to it:
// src (srcW x srcH) blitted over the whole of dst (dstW x dstH), scaled
// (nearest) when the sizes differ, with the surface settings the software
// renderer gives a picture drawn by the rule (Copy: no blending; the others:
// blending with the mix's modulation). Returns 0 on success.
int SdlMixRows(const PixelMix& mix, const std::uint32_t* src, int srcW, int srcH, std::uint32_t* dst, int dstW,
               int dstH);

// Vector width used by MixRows: 0 plain, 1 SSE2, 2 AVX2. SetMixLevel caps it
// (to compare the loops); the best the processor has is used by default.
int MixLevel();
int BestMixLevel();
void SetMixLevel(int level);

}  // namespace plat::detail
