// The pixel rules of SDL's software renderer (SDL 2.26, 32-bit ARGB on
// 32-bit ARGB), written out:
//  - Copy: SDL_BlitCopy, the picture's pixel as it is.
//  - PixelAlpha: the pixel-alpha blitter SDL uses for a picture with its own
//    alpha and no modulation, drawn unscaled: alpha 0 keeps the screen,
//    alpha 255 copies, otherwise each channel is (s*a >> 8) + (d*(255-a) >> 8)
//    and the alpha channel (a*255 >> 8) + (d*(255-a) >> 8).
//  - Modulate: SDL's generic blitter without blending: each colour channel
//    times its modulation / 255, the alpha times the alpha modulation / 255.
//  - Blend: the generic blitter with blending (used for any modulation, and
//    for every scaled picture): modulate as above, then the colour times the
//    alpha / 255, then d = s + (255 - a) * d / 255 for colour and alpha.
//  - Over: the last step of Blend alone, for pictures prepared with the
//    steps before it.
// The vector loops pass over runs of pixels whose result is known without
// arithmetic: a run of clear pixels (alpha 0) leaves the screen as
// it is under PixelAlpha and Blend (the colour is multiplied by alpha 0, and
// 255 * d / 255 = d), a run of zero pixels under Over, and a run of solid
// pixels (alpha 255) is the picture under PixelAlpha and Over.
// Every division is a truncating division by 255. The vector loops compute
// it as (x + 1 + (x >> 8)) >> 8, which equals x / 255 for every x up to
// 255 * 255 (the largest product here).
#include "platform/blit.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace plat::detail {

namespace {

using u32 = std::uint32_t;

constexpr u32 Channel(u32 p, int shift) { return (p >> shift) & 0xFFu; }

u32 PixelAlphaPixel(u32 s, u32 d) {
  const u32 a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  const u32 ia = 255 - a;
  u32 out = (((a * 255) >> 8) + ((Channel(d, 24) * ia) >> 8)) << 24;
  for (int shift = 0; shift < 24; shift += 8)
    out |= (((Channel(s, shift) * a) >> 8) + ((Channel(d, shift) * ia) >> 8)) << shift;
  return out;
}

u32 ModulatePixel(const PixelMix& m, u32 s) {
  const u32 r = Channel(s, 16) * m.r / 255, g = Channel(s, 8) * m.g / 255, b = Channel(s, 0) * m.b / 255;
  const u32 a = Channel(s, 24) * m.a / 255;
  return a << 24 | r << 16 | g << 8 | b;
}

u32 Premultiplied(const PixelMix& m, u32 s) {
  u32 r = Channel(s, 16) * m.r / 255, g = Channel(s, 8) * m.g / 255, b = Channel(s, 0) * m.b / 255;
  const u32 a = Channel(s, 24) * m.a / 255;
  if (a < 255) {
    r = r * a / 255;
    g = g * a / 255;
    b = b * a / 255;
  }
  return a << 24 | r << 16 | g << 8 | b;
}

u32 OverPixel(u32 s, u32 d) {
  const u32 ia = 255 - Channel(s, 24);
  u32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) out |= (Channel(s, shift) + ia * Channel(d, shift) / 255) << shift;
  return out;
}

u32 BlendPixel(const PixelMix& m, u32 s, u32 d) {
  const u32 p = Premultiplied(m, s);
  const u32 r = Channel(p, 16), g = Channel(p, 8), b = Channel(p, 0), a = Channel(p, 24);
  const u32 ia = 255 - a;
  const u32 dr = r + ia * Channel(d, 16) / 255, dg = g + ia * Channel(d, 8) / 255, db = b + ia * Channel(d, 0) / 255;
  const u32 da = a + ia * Channel(d, 24) / 255;
  return da << 24 | dr << 16 | dg << 8 | db;
}

void MixRowPlain(const PixelMix& m, const u32* src, u32* dst, int w) {
  switch (m.rule) {
    case PixelRule::Copy:
      std::memcpy(dst, src, static_cast<std::size_t>(w) * sizeof(u32));
      break;
    case PixelRule::PixelAlpha:
      for (int i = 0; i < w; ++i) dst[i] = PixelAlphaPixel(src[i], dst[i]);
      break;
    case PixelRule::Modulate:
      for (int i = 0; i < w; ++i) dst[i] = ModulatePixel(m, src[i]);
      break;
    case PixelRule::Blend:
      for (int i = 0; i < w; ++i) dst[i] = BlendPixel(m, src[i], dst[i]);
      break;
    case PixelRule::Over:
      for (int i = 0; i < w; ++i) dst[i] = OverPixel(src[i], dst[i]);
      break;
  }
}

// Asks for a row of the picture and of the screen ahead of its turn: a
// picture not drawn for a while comes from memory, and the loops would
// otherwise wait on every line of it.
inline void PrefetchRow(const u32* src, u32* dst, int w) {
  for (int x = 0; x < w; x += 16) {
    __builtin_prefetch(src + x);
    __builtin_prefetch(dst + x, 1);
  }
}

// ---------------------------------------------------------------------------
// SSE2: four pixels at a time, each channel widened to 16 bits. Within a
// pixel the 16-bit lanes hold B, G, R, A.

inline __m128i Div255(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// The alpha lane of each pixel copied into its four lanes.
inline __m128i AlphaEverywhere(__m128i x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF); }

struct Sse2Consts {
  __m128i zero = _mm_setzero_si128();
  __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);      // 255 in the alpha lanes
  __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);  // the colour lanes
  __m128i ff = _mm_set1_epi16(255);
};

// Two pixels widened (8 lanes) by one rule.
inline __m128i PixelAlphaHalf(const Sse2Consts& k, __m128i s, __m128i d) {
  const __m128i a = AlphaEverywhere(s);
  const __m128i q = _mm_or_si128(a, k.alphaLane);
  const __m128i ia = _mm_xor_si128(a, k.ff);
  return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, q), 8), _mm_srli_epi16(_mm_mullo_epi16(d, ia), 8));
}

inline __m128i OverHalf(const Sse2Consts& k, __m128i s, __m128i d) {
  const __m128i ia = _mm_xor_si128(AlphaEverywhere(s), k.ff);
  return _mm_add_epi16(s, Div255(_mm_mullo_epi16(d, ia)));
}

inline __m128i BlendHalf(const Sse2Consts& k, __m128i mod, __m128i s, __m128i d) {
  const __m128i s1 = Div255(_mm_mullo_epi16(s, mod));
  const __m128i a = AlphaEverywhere(s1);
  const __m128i p = _mm_or_si128(_mm_and_si128(a, k.colourLanes), k.alphaLane);
  const __m128i s2 = Div255(_mm_mullo_epi16(s1, p));
  const __m128i ia = _mm_xor_si128(a, k.ff);
  return _mm_add_epi16(s2, Div255(_mm_mullo_epi16(d, ia)));
}

void MixRowSse2(const PixelMix& m, const u32* src, u32* dst, int w) {
  const Sse2Consts k;
  const __m128i mod = _mm_set_epi16(m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b);
  int i = 0;
  for (; i + 4 <= w; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (m.rule != PixelRule::Modulate) {
      // Runs of clear or solid pixels need no arithmetic (see the top of the file).
      const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
      const __m128i a = _mm_and_si128(s, alphaBits);
      const bool clear = m.rule == PixelRule::Over ? _mm_movemask_epi8(_mm_cmpeq_epi32(s, k.zero)) == 0xFFFF
                                                   : _mm_movemask_epi8(_mm_cmpeq_epi32(a, k.zero)) == 0xFFFF;
      if (clear) continue;
      if (m.rule != PixelRule::Blend && _mm_movemask_epi8(_mm_cmpeq_epi32(a, alphaBits)) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
        continue;
      }
    }
    const __m128i d =
        m.rule == PixelRule::Modulate ? k.zero : _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i sl = _mm_unpacklo_epi8(s, k.zero), sh = _mm_unpackhi_epi8(s, k.zero);
    const __m128i dl = _mm_unpacklo_epi8(d, k.zero), dh = _mm_unpackhi_epi8(d, k.zero);
    __m128i out;
    if (m.rule == PixelRule::PixelAlpha) {
      out = _mm_packus_epi16(PixelAlphaHalf(k, sl, dl), PixelAlphaHalf(k, sh, dh));
      const __m128i alpha = _mm_srli_epi32(s, 24);
      const __m128i clear = _mm_cmpeq_epi32(alpha, _mm_setzero_si128());
      const __m128i solid = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(255));
      out = _mm_or_si128(_mm_andnot_si128(clear, out), _mm_and_si128(clear, d));
      out = _mm_or_si128(_mm_andnot_si128(solid, out), _mm_and_si128(solid, s));
    } else if (m.rule == PixelRule::Modulate) {
      out = _mm_packus_epi16(Div255(_mm_mullo_epi16(sl, mod)), Div255(_mm_mullo_epi16(sh, mod)));
    } else if (m.rule == PixelRule::Over) {
      out = _mm_packus_epi16(OverHalf(k, sl, dl), OverHalf(k, sh, dh));
    } else {
      out = _mm_packus_epi16(BlendHalf(k, mod, sl, dl), BlendHalf(k, mod, sh, dh));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
  }
  if (i < w) MixRowPlain(m, src + i, dst + i, w - i);
}

// ---------------------------------------------------------------------------
// AVX2: the same on eight pixels. The widening and narrowing work within
// each 128-bit half, so the pixel order comes back as it went in.

#define VSP_AVX2 __attribute__((target("avx2")))

VSP_AVX2 inline __m256i Div255x(__m256i x) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

VSP_AVX2 inline __m256i AlphaEverywhereX(__m256i x) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xFF), 0xFF);
}

struct Avx2Consts {
  __m256i zero, alphaLane, colourLanes, ff;
};

VSP_AVX2 inline __m256i BlendHalfX(const Avx2Consts& k, __m256i mod, __m256i s, __m256i d) {
  const __m256i s1 = Div255x(_mm256_mullo_epi16(s, mod));
  const __m256i a = AlphaEverywhereX(s1);
  const __m256i p = _mm256_or_si256(_mm256_and_si256(a, k.colourLanes), k.alphaLane);
  const __m256i s2 = Div255x(_mm256_mullo_epi16(s1, p));
  const __m256i ia = _mm256_xor_si256(a, k.ff);
  return _mm256_add_epi16(s2, Div255x(_mm256_mullo_epi16(d, ia)));
}

// Over and PixelAlpha on eight pixels kept in their 32-bit lanes: the red
// and blue channels masked out into 16-bit lanes, green and alpha shifted
// down into the same, so each product has a lane of its own without
// widening and narrowing. Their sums stay within a byte (a prepared pixel
// has no more colour than alpha; the pixel-alpha terms add up to at most
// 255 * 255 / 256), so the halves are put back together without carries.

// x / 255 for every 16-bit x: (x * 0x8081) >> 23.
VSP_AVX2 inline __m256i Div255Mulhi(__m256i x) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

VSP_AVX2 inline __m256i OverLanes(__m256i s, __m256i d) {
  const __m256i low = _mm256_set1_epi32(0x00FF00FF);
  const __m256i alpha = _mm256_srli_epi32(s, 24);
  const __m256i ia = _mm256_sub_epi32(low, _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16)));
  const __m256i rb = Div255Mulhi(_mm256_mullo_epi16(_mm256_and_si256(d, low), ia));
  const __m256i ag = Div255Mulhi(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(d, 8), low), ia));
  return _mm256_add_epi8(s, _mm256_or_si256(rb, _mm256_slli_epi32(ag, 8)));
}

VSP_AVX2 inline __m256i PixelAlphaLanes(__m256i s, __m256i d) {
  const __m256i low = _mm256_set1_epi32(0x00FF00FF);
  const __m256i alpha = _mm256_srli_epi32(s, 24);
  const __m256i both = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16));
  const __m256i ia = _mm256_sub_epi32(low, both);
  // The alpha channel is taken times 255, the colours times the alpha.
  const __m256i forAg = _mm256_or_si256(alpha, _mm256_set1_epi32(0x00FF0000));
  const __m256i rb = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(s, low), both), 8),
                                      _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(d, low), ia), 8));
  const __m256i ag =
      _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(s, 8), low), forAg), 8),
                       _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(d, 8), low), ia), 8));
  __m256i out = _mm256_or_si256(rb, _mm256_slli_epi32(ag, 8));
  const __m256i zero = _mm256_setzero_si256();
  out = _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(alpha, zero));
  return _mm256_blendv_epi8(out, s, _mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255)));
}

// Rows copied eight pixels at a time, the last eight of a row overlapping
// the ones before (the same values written twice).
VSP_AVX2 void CopyRowsAvx2(const u32* src, int srcPitch, u32* dst, int dstPitch, int w, int h) {
  for (int y = 0; y < h; ++y, src += srcPitch, dst += dstPitch) {
    if (w < 8) {
      std::memcpy(dst, src, static_cast<std::size_t>(w) * sizeof(u32));
      continue;
    }
    int i = 0;
    for (; i + 8 <= w; i += 8)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)));
    if (i < w)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + w - 8),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + w - 8)));
  }
}

// One rule per instance, so that the loop over a row tests no rule. The
// row's w is a multiple of eight; its last pixels are left to the caller.
template <PixelRule R>
VSP_AVX2 inline void MixRowAvx2(const Avx2Consts& k, __m256i mod, const u32* src, u32* dst, int w) {
  const __m256i zero = k.zero;
  int i = 0;
  for (; i + 8 <= w; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    if constexpr (R != PixelRule::Modulate) {
      const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
      const bool clear = R == PixelRule::Over ? _mm256_testz_si256(s, s) : _mm256_testz_si256(s, alphaBits);
      if (clear) continue;
      if (R != PixelRule::Blend && _mm256_testc_si256(s, alphaBits)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
        continue;
      }
    }
    __m256i out;
    if constexpr (R == PixelRule::Modulate) {
      const __m256i sl = _mm256_unpacklo_epi8(s, zero), sh = _mm256_unpackhi_epi8(s, zero);
      out = _mm256_packus_epi16(Div255x(_mm256_mullo_epi16(sl, mod)), Div255x(_mm256_mullo_epi16(sh, mod)));
    } else {
      const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
      if constexpr (R == PixelRule::PixelAlpha) {
        out = PixelAlphaLanes(s, d);
      } else if constexpr (R == PixelRule::Over) {
        out = OverLanes(s, d);
      } else {
        const __m256i sl = _mm256_unpacklo_epi8(s, zero), sh = _mm256_unpackhi_epi8(s, zero);
        const __m256i dl = _mm256_unpacklo_epi8(d, zero), dh = _mm256_unpackhi_epi8(d, zero);
        out = _mm256_packus_epi16(BlendHalfX(k, mod, sl, dl), BlendHalfX(k, mod, sh, dh));
      }
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
  }
}

// The rows of a picture by one rule: the constants are set up once for all
// of them, and the next row is asked for while this one is mixed (a row
// narrower than 32 pixels lies within two cache lines and is not worth
// asking for). The last pixels of the rows, fewer than eight, follow all
// the rows: each pixel is mixed on its own, so the order changes nothing,
// and the vector loop keeps its constants in registers.
template <PixelRule R>
VSP_AVX2 void MixRowsAvx2(const PixelMix& m, const u32* src, int srcPitch, u32* dst, int dstPitch, int w, int h) {
  Avx2Consts k;
  k.zero = _mm256_setzero_si256();
  k.alphaLane = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
  k.colourLanes = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
  k.ff = _mm256_set1_epi16(255);
  const __m256i mod = _mm256_set_epi16(m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b);
  const int body = w & ~7;
  const bool ahead = w >= 32;
  const u32* from = src;
  u32* to = dst;
  for (int y = 0; y < h; ++y, from += srcPitch, to += dstPitch) {
    if (ahead && y + 1 < h) PrefetchRow(from + srcPitch, to + dstPitch, w);
    MixRowAvx2<R>(k, mod, from, to, body);
  }
  if (body == w) return;
  for (int y = 0; y < h; ++y, src += srcPitch, dst += dstPitch) MixRowSse2(m, src + body, dst + body, w - body);
}

int DetectLevel() { return __builtin_cpu_supports("avx2") ? 2 : 1; }

int g_level = -1;  // -1: not chosen yet

}  // namespace

std::uint32_t MixPixel(const PixelMix& mix, std::uint32_t src, std::uint32_t dst) {
  switch (mix.rule) {
    case PixelRule::Copy:
      return src;
    case PixelRule::PixelAlpha:
      return PixelAlphaPixel(src, dst);
    case PixelRule::Modulate:
      return ModulatePixel(mix, src);
    case PixelRule::Blend:
      return BlendPixel(mix, src, dst);
    case PixelRule::Over:
      return OverPixel(src, dst);
  }
  return dst;
}

std::uint32_t PremultipliedPixel(const PixelMix& mix, std::uint32_t src) { return Premultiplied(mix, src); }

int BestMixLevel() {
  static const int best = DetectLevel();
  return best;
}

int MixLevel() {
  if (g_level < 0) g_level = BestMixLevel();
  return g_level;
}

void SetMixLevel(int level) { g_level = std::clamp(level, 0, BestMixLevel()); }

void MixRows(const PixelMix& mix, const std::uint32_t* src, int srcPitch, std::uint32_t* dst, int dstPitch, int w,
             int h) {
  if (w <= 0) return;
  const int level = MixLevel();
  if (mix.rule == PixelRule::Copy && level == 2) {
    CopyRowsAvx2(src, srcPitch, dst, dstPitch, w, h);
    return;
  }
  if (level == 2) {
    switch (mix.rule) {
      case PixelRule::PixelAlpha:
        return MixRowsAvx2<PixelRule::PixelAlpha>(mix, src, srcPitch, dst, dstPitch, w, h);
      case PixelRule::Modulate:
        return MixRowsAvx2<PixelRule::Modulate>(mix, src, srcPitch, dst, dstPitch, w, h);
      case PixelRule::Over:
        return MixRowsAvx2<PixelRule::Over>(mix, src, srcPitch, dst, dstPitch, w, h);
      default:
        return MixRowsAvx2<PixelRule::Blend>(mix, src, srcPitch, dst, dstPitch, w, h);
    }
  }
  auto row = level == 1 ? MixRowSse2 : MixRowPlain;
  if (mix.rule == PixelRule::Copy) row = MixRowPlain;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* from = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
    std::uint32_t* to = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
    if (y + 1 < h) PrefetchRow(from + srcPitch, to + dstPitch, w);
    row(mix, from, to, w);
  }
}

}  // namespace plat::detail
