// Images: PNG files loaded through the file facility into one texture per
// file (cached by path), handed out as handles of texture + source rectangle.
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/blit.h"
#include "platform/internal.h"
#include "platform/saturate.h"

namespace plat {
namespace detail {

void ApplyDrawState(SDL_Texture* texture, AppliedDrawState* applied, bool nearest, bool opaque) {
  const auto& st = S();
  const Uint8 alpha = static_cast<Uint8>(st.blendMode == BlendAlpha ? st.blendParam : 255);
  const Uint8 r = static_cast<Uint8>(st.bright[0]), g = static_cast<Uint8>(st.bright[1]),
              b = static_cast<Uint8>(st.bright[2]);
  const SDL_ScaleMode scale = !nearest && st.filter == FilterBilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  // Pictures always keep their own alpha; "no blend" means full opacity.
  const SDL_BlendMode blend = opaque && alpha == 255 && st.shortcuts ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  AppliedDrawState& a = *applied;
  if (!a.valid) {
    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetTextureAlphaMod(texture, alpha);
    SDL_SetTextureColorMod(texture, r, g, b);
    SDL_SetTextureScaleMode(texture, scale);
    a = AppliedDrawState{true, alpha, r, g, b, scale, blend};
    return;
  }
  if (a.blend != blend) {
    SDL_SetTextureBlendMode(texture, blend);
    a.blend = blend;
  }
  if (a.alpha != alpha) {
    SDL_SetTextureAlphaMod(texture, alpha);
    a.alpha = alpha;
  }
  if (a.r != r || a.g != g || a.b != b) {
    SDL_SetTextureColorMod(texture, r, g, b);
    a.r = r;
    a.g = g;
    a.b = b;
  }
  if (a.scale != scale) {
    SDL_SetTextureScaleMode(texture, scale);
    a.scale = scale;
  }
}

void RecordDraw(headless::DrawCall call) {
  auto& st = S();
  if (!CurrentSettings().recordDrawCalls) return;
  call.blendMode = st.blendMode;
  call.blendParam = st.blendParam;
  call.r = st.bright[0];
  call.g = st.bright[1];
  call.b = st.bright[2];
  call.covered = (st.drawCovered || st.screenCovered) && call.kind != headless::DrawCall::Text;
  st.drawLog.push_back(std::move(call));
}

void ReleasePrepared() {
  auto& st = S();
  st.prepared.clear();
  st.preparedPinned.clear();
  st.pinnedBytes = 0;
  st.recentPrepared.fill({});
  ++st.preparedGeneration;
  st.lookLastDrawn.clear();
  st.preparedBytes = 0;
}

void DropUnpinnedPrepared() {
  auto& st = S();
  std::erase_if(st.prepared, [&](const auto& entry) { return st.preparedPinned.count(entry.first) == 0; });
  st.recentPrepared.fill({});
  ++st.preparedGeneration;
  st.lookLastDrawn.clear();
  st.preparedBytes = st.pinnedBytes;
}

SDL_Texture* TextureFromPixels(const std::vector<Uint32>& argb, int w, int h) {
  if (argb.empty() || !S().renderer) return nullptr;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Uint32*>(argb.data()), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(S().renderer, surface);
  SDL_FreeSurface(surface);
  return texture;
}

bool OwnDrawing() {
  const auto& st = S();
  return st.shortcuts && st.backSurface != nullptr;
}

void FlushClear() {
  auto& st = S();
  if (!st.clearPending || !st.backSurface) return;
  st.clearPending = false;
  // What SDL's clear writes: opaque black.
  for (int y = 0; y < st.backSurface->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(st.backSurface->pixels) +
                                          static_cast<std::ptrdiff_t>(y) * st.backSurface->pitch);
    std::fill(row, row + st.backSurface->w, 0xFF000000u);
  }
}

namespace {

// Whether an opaque picture at full opacity drawn into dst replaces every
// pixel of the screen (so a clear before it changes nothing).
bool CoversScreen(bool opaque, const SDL_Rect& dst) {
  const auto& st = S();
  const bool fullOpacity = st.blendMode != BlendAlpha || st.blendParam == 255;
  const SDL_Rect screen{0, 0, st.backSurface->w, st.backSurface->h};
  SDL_Rect clip = screen;
  if (st.clipOn && !SDL_IntersectRect(&st.clip, &screen, &clip)) return false;
  return opaque && fullOpacity && clip.w == screen.w && clip.h == screen.h && dst.x <= 0 && dst.y <= 0 &&
         dst.x + dst.w >= screen.w && dst.y + dst.h >= screen.h;
}

}  // namespace

int SdlMixRows(const PixelMix& mix, const std::uint32_t* src, int srcW, int srcH, std::uint32_t* dst, int dstW,
               int dstH) {
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(src), srcW, srcH, 32, srcW * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(dst, dstW, dstH, 32, dstW * 4, SDL_PIXELFORMAT_ARGB8888);
  int rc = -1;
  if (from && to) {
    SDL_SetSurfaceBlendMode(from, mix.rule == PixelRule::Copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceColorMod(from, mix.r, mix.g, mix.b);
    SDL_SetSurfaceAlphaMod(from, mix.a);
    rc = srcW == dstW && srcH == dstH ? SDL_BlitSurface(from, nullptr, to, nullptr)
                                      : SDL_BlitScaled(from, nullptr, to, nullptr);
  }
  SDL_FreeSurface(from);
  SDL_FreeSurface(to);
  return rc;
}

namespace {

// Prepared copies are dropped all at once past this size; a scene uses a
// few sizes and brightnesses of each picture, so the set is rebuilt within
// a frame.
constexpr std::size_t kPreparedBudgetBytes = 24u << 20;
// Of which the copies scenes prepare while they load may keep this much.
constexpr std::size_t kPinnedBudgetBytes = 8u << 20;

bool Inside(const SDL_Rect& r, const SDL_Rect& area) {
  return r.x >= area.x && r.y >= area.y && r.x + r.w <= area.x + area.w && r.y + r.h <= area.y + area.h;
}

// How a prepared copy is modulated in advance: nothing, the steps of the
// Modulate rule, or the steps of the Blend rule before its last (the copy is
// then drawn by Copy or Over).
std::uint64_t LookOf(const PixelMix& mix) {
  return static_cast<std::uint64_t>(mix.rule) | static_cast<std::uint64_t>(mix.r) << 8 |
         static_cast<std::uint64_t>(mix.g) << 16 | static_cast<std::uint64_t>(mix.b) << 24 |
         static_cast<std::uint64_t>(mix.a) << 32;
}

// The prepared copy of `key`, or null when there is none. The copies found
// last are kept by a cheap hash of their key, before the map is searched.
const Uint32* FindPrepared(const PreparedKey& key) {
  auto& st = S();
  auto mix = [](std::uint64_t h, std::uint64_t v) { return (h ^ v) * 0x9E3779B97F4A7C15u; };
  std::uint64_t h = mix(static_cast<std::uint32_t>(key.picture), static_cast<std::uint32_t>(key.x));
  h = mix(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.y)) << 32 | static_cast<std::uint32_t>(key.toW));
  h = mix(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.toH)) << 1 | key.linear);
  h = mix(h, key.look);
  auto& recent = st.recentPrepared[h >> 56];
  if (recent.pixels && recent.key == key) return recent.pixels;
  const auto it = st.prepared.find(key);
  if (it == st.prepared.end()) return nullptr;
  recent = {key, it->second.data()};
  return recent.pixels;
}

// The source rectangle as the software renderer has it in hand before it
// blends: scaled to w x h (nearest samples at (i + 1/2) steps of 16.16
// fixed point, bilinear by SDL's own stretch), and modulated in advance by
// `look`. Pictures with a number are kept.
const Uint32* PreparedPixels(const Uint32* pixels, int pitch, int height, const SDL_Rect& src, int w, int h,
                             bool linear, const PixelMix& look, int picture, std::vector<Uint32>& scratch) {
  auto& st = S();
  const PreparedKey key{picture, src.x, src.y, src.w, src.h, w, h, linear, LookOf(look)};
  if (picture >= 0) {
    if (const Uint32* ready = FindPrepared(key)) return ready;
  }
  std::vector<Uint32> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  if (w == src.w && h == src.h) {
    for (int y = 0; y < h; ++y) {
      const Uint32* row = pixels + static_cast<std::ptrdiff_t>(src.y + y) * pitch + src.x;
      std::copy(row, row + w, out.begin() + static_cast<std::ptrdiff_t>(y) * w);
    }
  } else if (linear) {
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Uint32*>(pixels), pitch, height, 32, pitch * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(out.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    const bool ok = from && to && SDL_SoftStretchLinear(from, &src, to, nullptr) == 0;
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    if (!ok) return nullptr;
  } else {
    const Uint32 incy = (static_cast<Uint32>(src.h) << 16) / static_cast<Uint32>(h);
    const Uint32 incx = (static_cast<Uint32>(src.w) << 16) / static_cast<Uint32>(w);
    Uint32 posy = incy / 2;
    for (int y = 0; y < h; ++y, posy += incy) {
      const Uint32* row = pixels + static_cast<std::ptrdiff_t>(src.y + static_cast<int>(posy >> 16)) * pitch + src.x;
      Uint32* to = out.data() + static_cast<std::ptrdiff_t>(y) * w;
      Uint32 posx = incx / 2;
      for (int x = 0; x < w; ++x, posx += incx) to[x] = row[posx >> 16];
    }
  }
  if (look.rule == PixelRule::Modulate) MixRows(look, out.data(), w, out.data(), w, w, h);
  if (look.rule == PixelRule::Blend) {
    // Blended over transparent black, a pixel comes out modulated and
    // multiplied by its alpha: what the Over rule takes.
    std::vector<Uint32> premultiplied(out.size(), 0);
    MixRows(look, out.data(), w, premultiplied.data(), w, w, h);
    out.swap(premultiplied);
  }
  if (picture < 0) {
    scratch.swap(out);
    return scratch.data();
  }
  const std::size_t bytes = out.size() * sizeof(Uint32);
  if (st.preparedBytes + bytes > kPreparedBudgetBytes) DropUnpinnedPrepared();
  st.preparedBytes += bytes;
  return st.prepared.emplace(key, std::move(out)).first->second.data();
}

// How the software renderer draws a picture from src into dst under the
// current draw state: the rule with its modulation, and whether the picture
// is scaled, and stretched bilinearly.
// Whether a rectangle lies wholly on the back buffer.
[[gnu::always_inline]] inline bool InsideScreen(const SDL_Rect& r) {
  const auto& st = S();
  return r.x >= 0 && r.y >= 0 && r.x + r.w <= st.backSurface->w && r.y + r.h <= st.backSurface->h;
}

// The overlap of two rectangles that are not empty, as SDL_IntersectRect
// finds it, without the call: false when they do not overlap.
[[gnu::always_inline]] inline bool Overlap(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
  const int x1 = std::max(a.x, b.x), y1 = std::max(a.y, b.y);
  const int x2 = std::min(a.x + a.w, b.x + b.w), y2 = std::min(a.y + a.h, b.y + b.h);
  out = SDL_Rect{x1, y1, x2 - x1, y2 - y1};
  return x2 > x1 && y2 > y1;
}

struct DrawPlan {
  PixelMix mix;
  bool scaled = false, linear = false;
};

// Inlined: returned from a call, the plan is packed into a register through
// memory byte by byte, which stalls every draw.
[[gnu::always_inline]] inline DrawPlan PlanOf(const SDL_Rect& src, const SDL_Rect& dst, bool nearest, bool opaque) {
  const auto& st = S();
  const Uint8 alpha = static_cast<Uint8>(st.blendMode == BlendAlpha ? st.blendParam : 255);
  const Uint8 r = static_cast<Uint8>(st.bright[0]), g = static_cast<Uint8>(st.bright[1]),
              b = static_cast<Uint8>(st.bright[2]);
  const bool modulated = alpha != 255 || r != 255 || g != 255 || b != 255;
  DrawPlan plan;
  plan.mix = PixelMix{modulated ? PixelRule::Blend : PixelRule::PixelAlpha, r, g, b, alpha};
  plan.scaled = dst.w != src.w || dst.h != src.h;
  plan.linear = plan.scaled && !nearest && st.filter == FilterBilinear;
  // Scaled in one pass, the generic blitter blends even without modulation.
  if (plan.scaled && InsideScreen(dst) && !plan.linear) plan.mix.rule = PixelRule::Blend;
  if (opaque && alpha == 255) plan.mix.rule = !modulated ? PixelRule::Copy : PixelRule::Modulate;
  return plan;
}

// Whether the rule is one a kept picture is modulated for in advance.
bool Premodulated(const PixelMix& mix, int picture) {
  return (mix.rule == PixelRule::Modulate || mix.rule == PixelRule::Blend) && picture >= 0;
}

}  // namespace

// What the software renderer does with a copy (SDL 2.26, a 32-bit ARGB
// texture on the 32-bit ARGB back buffer), which this follows step by step:
//  - Every picture is drawn with blending; modulation is on for a channel
//    whose brightness or alpha is below 255.
//  - Unscaled: the picture is blitted, clipped to the clip rectangle. With no
//    modulation the pixel-alpha blitter does it, else the generic one.
//  - Scaled, wholly inside the screen: scaled and blitted in one pass by the
//    generic blitter (nearest), or stretched into a scratch picture by SDL's
//    bilinear stretch and that blitted unscaled (bilinear). A clip rectangle
//    that cuts such a picture makes SDL recompute the source rectangle, which
//    is left to SDL.
//  - Scaled, reaching past the screen's edge: stretched whole into a scratch
//    picture (nearest or bilinear) and that blitted unscaled, clipped.
// An opaque picture drawn without alpha modulation keeps alpha 255, so the
// blend reduces to the colour modulation (or a copy): such a picture drawn
// darker is copied from a prepared darkened copy. A picture blended by the
// generic rule is drawn from a copy prepared with the rule's steps up to the
// last.
bool DrawOwn(const Uint32* pixels, int pitch, int height, const SDL_Rect& src, const SDL_Rect& dst, bool nearest,
             bool opaque, int picture, OwnDrawMemo* memo, bool uniform) {
  auto& st = S();
  if (!pixels || src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return false;
  const int screenW = st.backSurface->w, screenH = st.backSurface->h;
  SDL_Rect clip{0, 0, screenW, screenH};
  if (st.clipOn) {
    const SDL_Rect screen{0, 0, screenW, screenH};
    if (!SDL_IntersectRect(&st.clip, &screen, &clip)) return false;
  }
  // The mix of the pixels from `from` (rows `fromPitch` apart, `area` laid
  // over dst) into the part of dst within the clip; with `sameRows`, the
  // first row of the part is mixed into every row.
  auto mixInto = [&](const PixelMix& mix, const Uint32* from, int fromPitch, const SDL_Rect& area, bool sameRows) {
    SDL_Rect part;
    if (!Overlap(dst, clip, part)) return;
    if (st.clearPending) {
      if (CoversScreen(opaque, dst)) st.clearPending = false;
      FlushClear();
    }
    auto* screenPixels = static_cast<Uint32*>(st.backSurface->pixels);
    const int screenPitch = st.backSurface->pitch / 4;
    MixRows(mix, from + static_cast<std::ptrdiff_t>(area.y + part.y - dst.y) * fromPitch + (area.x + part.x - dst.x),
            sameRows ? 0 : fromPitch, screenPixels + static_cast<std::ptrdiff_t>(part.y) * screenPitch + part.x,
            screenPitch, part.w, part.h);
  };
  const Uint8 stateAlpha = static_cast<Uint8>(st.blendMode == BlendAlpha ? st.blendParam : 255);
  const bool inside = InsideScreen(dst);
  if (memo && inside) ++memo;
  const bool memoUsable = memo && !st.clipOn && !nearest;
  if (memoUsable && memo->generation == st.preparedGeneration && memo->w == dst.w && memo->h == dst.h &&
      memo->alpha == stateAlpha && memo->r == st.bright[0] && memo->g == st.bright[1] && memo->b == st.bright[2] &&
      memo->filter == st.filter && memo->inside == inside) {
    mixInto(memo->mix, memo->from, dst.w, SDL_Rect{0, 0, dst.w, dst.h}, memo->uniform);
    return true;
  }
  const DrawPlan plan = PlanOf(src, dst, nearest, opaque);
  PixelMix mix = plan.mix;
  const bool scaled = plan.scaled, linear = plan.linear;
  // A copy prepared unscaled from pixels all alike is all alike too.
  const bool sameRows = uniform && !scaled;
  if (scaled && inside && !Inside(dst, clip)) return false;

  const Uint32* from = pixels;
  int fromPitch = pitch;
  SDL_Rect area = src;  // the source pixels laid over dst
  std::vector<Uint32> scratch;
  // Modulated in advance only once the same look is drawn in two frames
  // running (or prepared while a scene loads, see PrepareOwn): a look that
  // changes every frame (a fade's passing alpha) is cheaper drawn directly,
  // and its copies would crowd the kept ones out.
  bool ahead = Premodulated(mix, picture);
  const Uint32* ready = nullptr;  // the copy prepared with this look
  if (ahead) {
    const PreparedKey key{picture, src.x, src.y, src.w, src.h, dst.w, dst.h, linear, LookOf(mix)};
    ready = FindPrepared(key);
    if (!ready) {
      if (st.lookLastDrawn.size() > 4096) st.lookLastDrawn.clear();
      const auto [it, fresh] = st.lookLastDrawn.try_emplace(key, st.frames);
      ahead = !fresh && st.frames - it->second <= 1;
      it->second = st.frames;
    }
  }
  if (scaled || ahead) {
    const PixelMix look = ahead ? mix : PixelMix{};
    from = ready ? ready : PreparedPixels(pixels, pitch, height, src, dst.w, dst.h, linear, look, picture, scratch);
    if (!from) return false;
    fromPitch = dst.w;
    area = SDL_Rect{0, 0, dst.w, dst.h};
    if (ahead) mix.rule = mix.rule == PixelRule::Modulate ? PixelRule::Copy : PixelRule::Over;
    // A kept copy stays where it is until the copies are dropped. A look
    // not yet prepared in advance is left out: its next draw may prepare it.
    if (memoUsable && picture >= 0 && (ahead || !Premodulated(plan.mix, picture))) {
      *memo = OwnDrawMemo{dst.w,
                          dst.h,
                          stateAlpha,
                          static_cast<std::uint8_t>(st.bright[0]),
                          static_cast<std::uint8_t>(st.bright[1]),
                          static_cast<std::uint8_t>(st.bright[2]),
                          st.filter,
                          inside,
                          st.preparedGeneration,
                          mix,
                          from,
                          sameRows};
    }
  }
  mixInto(mix, from, fromPitch, area, sameRows);
  return true;
}

void PrepareOwn(const Uint32* pixels, int pitch, int height, const SDL_Rect& src, const SDL_Rect& dst, bool nearest,
                bool opaque, int picture) {
  if (!pixels || picture < 0 || src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return;
  const DrawPlan plan = PlanOf(src, dst, nearest, opaque);
  const bool ahead = Premodulated(plan.mix, picture);
  if (!ahead && !plan.scaled) return;
  const PixelMix look = ahead ? plan.mix : PixelMix{};
  std::vector<Uint32> scratch;
  if (!PreparedPixels(pixels, pitch, height, src, dst.w, dst.h, plan.linear, look, picture, scratch)) return;
  // Kept through the budget's drops, within a budget of their own.
  auto& st = S();
  const PreparedKey key{picture, src.x, src.y, src.w, src.h, dst.w, dst.h, plan.linear, LookOf(look)};
  const std::size_t bytes = static_cast<std::size_t>(dst.w) * static_cast<std::size_t>(dst.h) * sizeof(Uint32);
  if (st.preparedPinned.count(key) == 0 && st.pinnedBytes + bytes <= kPinnedBudgetBytes) {
    st.preparedPinned.emplace(key, bytes);
    st.pinnedBytes += bytes;
  }
}

SDL_Surface* DecodePng(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  SDL_Surface* surface = IMG_isPNG(rw) ? IMG_LoadPNG_RW(rw) : nullptr;
  SDL_RWclose(rw);
  return surface;
}

void ReleaseImages() {
  auto& st = S();
  ReleasePrepared();
  for (Texture& t : st.textures) {
    if (t.texture) SDL_DestroyTexture(t.texture);
  }
  st.textures.clear();
  st.textureByPath.clear();
  st.images.clear();
}

}  // namespace detail

using detail::S;

namespace {

// The pixels as 0xAARRGGBB, row by row; empty when they cannot be read.
std::vector<Uint32> ArgbPixels(SDL_Surface* surface) {
  std::vector<Uint32> argb;
  SDL_Surface* conv = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? surface
                          : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!conv) return argb;
  if (SDL_LockSurface(conv) == 0) {
    argb.resize(static_cast<std::size_t>(conv->w) * static_cast<std::size_t>(conv->h));
    for (int y = 0; y < conv->h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(conv->pixels) +
                                                        static_cast<std::ptrdiff_t>(y) * conv->pitch);
      std::copy(row, row + conv->w, argb.begin() + static_cast<std::ptrdiff_t>(y) * conv->w);
    }
    SDL_UnlockSurface(conv);
  }
  if (conv != surface) SDL_FreeSurface(conv);
  return argb;
}

// Whether every pixel of the rectangle is fully transparent (the map uses a
// blank picture for most empty cells; skipping it saves most of a frame).
bool BlankRect(const detail::Texture& tex, const SDL_Rect& r) {
  if (tex.alpha.empty()) return false;
  for (int y = r.y; y < r.y + r.h && y < tex.height; ++y) {
    for (int x = r.x; x < r.x + r.w && x < tex.width; ++x) {
      if (tex.alpha[static_cast<std::size_t>(y) * tex.width + x] != 0) return false;
    }
  }
  return true;
}

// Whether every pixel of the rectangle is fully opaque.
bool OpaqueRect(const detail::Texture& tex, const SDL_Rect& r) {
  if (tex.alpha.empty() || r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > tex.width ||
      r.y + r.h > tex.height) {
    return false;
  }
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      if (tex.alpha[static_cast<std::size_t>(y) * tex.width + x] != 255) return false;
    }
  }
  return true;
}

// Whether every pixel of the rectangle is the same (kept pixels only).
bool UniformRect(const detail::Texture& tex, const SDL_Rect& r) {
  if (tex.argb.empty() || r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > tex.width ||
      r.y + r.h > tex.height) {
    return false;
  }
  const Uint32 first = tex.argb[static_cast<std::size_t>(r.y) * tex.width + r.x];
  for (int y = r.y; y < r.y + r.h; ++y) {
    const Uint32* row = tex.argb.data() + static_cast<std::ptrdiff_t>(y) * tex.width + r.x;
    if (!std::all_of(row, row + r.w, [first](Uint32 p) { return p == first; })) return false;
  }
  return true;
}

// Texture index of a file, loading it on first use; -1 on failure.
int TextureFor(const char* path) {
  auto& st = S();
  if (!detail::Drawable() || !path) return -1;
  auto it = st.textureByPath.find(path);
  if (it != st.textureByPath.end()) return it->second;
  std::vector<std::uint8_t> bytes;
  if (!detail::ReadWholeFile(path, &bytes) || bytes.empty()) {
    detail::LogPath("image not found", path);
    return -1;
  }
  SDL_Surface* surface = detail::DecodePng(bytes);
  if (!surface) {
    detail::LogPath("image not readable", path);
    return -1;
  }
  // Pictures are kept in the screen's own pixel order: the software renderer
  // has fast blitters only between surfaces of the same layout (a PNG loads
  // as RGBA and would go through its slow per-byte path every draw).
  if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    if (SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0)) {
      SDL_FreeSurface(surface);
      surface = converted;
    }
  }
  // The headless back buffer is drawn by our own loops from the pixels
  // kept here; the window's renderer gets a texture.
  const bool own = st.backSurface != nullptr;
  SDL_Texture* texture = own ? nullptr : SDL_CreateTextureFromSurface(st.renderer, surface);
  const int w = surface->w, h = surface->h;
  // The alpha plane finds blank and opaque cuts.
  std::vector<Uint32> argb = ArgbPixels(surface);
  SDL_FreeSurface(surface);
  std::vector<std::uint8_t> alpha(argb.size());
  std::transform(argb.begin(), argb.end(), alpha.begin(), [](Uint32 p) { return static_cast<std::uint8_t>(p >> 24); });
  if (!own) std::vector<Uint32>().swap(argb);
  if (own ? argb.empty() : !texture) return -1;
  st.textures.push_back(detail::Texture{texture, {}, w, h, std::move(alpha), std::move(argb)});
  const int index = static_cast<int>(st.textures.size()) - 1;
  st.textureByPath.emplace(path, index);
  return index;
}

ImageHandle AddImage(int texture, SDL_Rect src) {
  auto& st = S();
  const detail::Texture& tex = st.textures[static_cast<std::size_t>(texture)];
  st.images.push_back(detail::Image{texture, src, BlankRect(tex, src), OpaqueRect(tex, src), UniformRect(tex, src)});
  return static_cast<ImageHandle>(st.images.size()) - 1;
}

const detail::Image* GetImage(ImageHandle handle) {
  auto& st = S();
  if (handle < 0 || static_cast<std::size_t>(handle) >= st.images.size()) return nullptr;
  return &st.images[static_cast<std::size_t>(handle)];
}

// Screen coordinates are kept within this distance of the screen, so that
// sizes and sums of them never overflow; anything that far out is off the
// screen either way.
constexpr int kFarPixels = 1 << 24;

int Bound(int v) { return std::clamp(v, -kFarPixels, kFarPixels); }

int Snap(float v) { return Bound(SaturatingRound(v)); }

// Whether a destination rectangle misses the screen, so drawing it changes
// nothing (the software renderer would still scale a stretched picture into
// a scratch surface first).
bool OffScreen(const SDL_Rect& dst) {
  return dst.x >= kScreenWidth || dst.y >= kScreenHeight || dst.x + dst.w <= 0 || dst.y + dst.h <= 0;
}

// An unscaled picture drawn by our own loops at full opacity and brightness
// around the area that later opaque pictures cover (SetDrawCoveredRect): the
// parts above, below, left and right of it, each pixel as the whole draw
// gives it. False when the draw is not of that kind and is left to Copy.
bool CopyAround(const detail::Image* img, const detail::Texture& tex, const SDL_Rect& dst, SDL_RendererFlip flip) {
  auto& st = S();
  if (!st.coveredRectOn) return false;
  const bool plainLook = (st.blendMode != BlendAlpha || st.blendParam == 255) && st.bright[0] == 255 &&
                         st.bright[1] == 255 && st.bright[2] == 255;
  SDL_Rect hole;
  if (!st.coveredRectOn || flip != SDL_FLIP_NONE || !detail::OwnDrawing() || !plainLook || tex.argb.empty() ||
      dst.w != img->src.w || dst.h != img->src.h || !SDL_IntersectRect(&st.coveredRect, &dst, &hole)) {
    return false;
  }
  // What lies under the hole is painted over later, so a picture that would
  // cover the whole screen makes the clear before it needless all the same.
  if (st.clearPending && detail::CoversScreen(img->opaque, dst)) st.clearPending = false;
  const int dstRight = dst.x + dst.w, dstBottom = dst.y + dst.h;
  const int holeRight = hole.x + hole.w, holeBottom = hole.y + hole.h;
  const SDL_Rect parts[4] = {{dst.x, dst.y, dst.w, hole.y - dst.y},
                             {dst.x, holeBottom, dst.w, dstBottom - holeBottom},
                             {dst.x, hole.y, hole.x - dst.x, hole.h},
                             {holeRight, hole.y, dstRight - holeRight, hole.h}};
  for (const SDL_Rect& part : parts) {
    if (part.w <= 0 || part.h <= 0) continue;
    const SDL_Rect src{img->src.x + part.x - dst.x, img->src.y + part.y - dst.y, part.w, part.h};
    detail::DrawOwn(tex.argb.data(), tex.width, tex.height, src, part, false, img->opaque, img->texture, nullptr,
                    img->uniform);
  }
  return true;
}

// Whether the draw state lets a picture be copied straight from its note
// (CopyFromNote): our own loops, no clip, no covering.
[[gnu::always_inline]] inline bool NoteUsable() {
  const auto& st = S();
  return !st.clipOn && !st.drawCovered && !st.screenCovered && !st.coveredRectOn && detail::OwnDrawing();
}

// A picture drawn again as it was last drawn from a kept copy, with no
// clip, covering or pending clear in the way (the caller has asked
// NoteUsable): the same test DrawOwn makes before it copies from the
// picture's note, made without the steps before it. False when the draw
// must take the whole way (Copy).
[[gnu::always_inline]] inline bool CopyFromNote(const detail::Image* img, const SDL_Rect& dst) {
  auto& st = S();
  const bool inside = detail::InsideScreen(dst);
  const detail::OwnDrawMemo& memo = img->memo[inside ? 1 : 0];
  const Uint8 alpha = static_cast<Uint8>(st.blendMode == BlendAlpha ? st.blendParam : 255);
  if (img->blank || st.clearPending || memo.generation != st.preparedGeneration || memo.w != dst.w || memo.h != dst.h ||
      memo.alpha != alpha || memo.r != st.bright[0] || memo.g != st.bright[1] || memo.b != st.bright[2] ||
      memo.filter != st.filter || memo.inside != inside) {
    return false;
  }
  const SDL_Rect screen{0, 0, st.backSurface->w, st.backSurface->h};
  SDL_Rect part;
  if (!detail::Overlap(dst, screen, part)) return true;  // off the screen: nothing to draw
  const int screenPitch = st.backSurface->pitch / 4;
  detail::MixRows(
      memo.mix, memo.from + static_cast<std::ptrdiff_t>(part.y - dst.y) * dst.w + (part.x - dst.x),
      memo.uniform ? 0 : dst.w,
      static_cast<Uint32*>(st.backSurface->pixels) + static_cast<std::ptrdiff_t>(part.y) * screenPitch + part.x,
      screenPitch, part.w, part.h);
  return true;
}

// Hands the picture its draw state and copies it, with our own loops where
// they give the bytes SDL gives, else through SDL.
int Copy(const detail::Image* img, const SDL_Rect& dst, SDL_RendererFlip flip) {
  auto& st = S();
  // A picture left off because later ones cover it: if it would have
  // covered the whole screen, they cover the clear as well.
  if ((st.drawCovered || st.screenCovered) && st.clearPending && detail::CoversScreen(img->opaque, dst))
    st.clearPending = false;
  if (img->blank || st.drawCovered || st.screenCovered || OffScreen(dst)) return 0;
  detail::Texture& tex = st.textures[static_cast<std::size_t>(img->texture)];
  if (CopyAround(img, tex, dst, flip)) return 0;
  if (flip == SDL_FLIP_NONE && detail::OwnDrawing() &&
      detail::DrawOwn(tex.argb.data(), tex.width, tex.height, img->src, dst, false, img->opaque, img->texture,
                      const_cast<detail::OwnDrawMemo*>(img->memo), img->uniform)) {
    return 0;
  }
  if (!tex.texture) tex.texture = detail::TextureFromPixels(tex.argb, tex.width, tex.height);
  if (!tex.texture) return -1;
  detail::FlushClear();
  detail::ApplyDrawState(tex.texture, &tex.applied, false, img->opaque);
  const int rc = flip == SDL_FLIP_NONE
                     ? SDL_RenderCopy(st.renderer, tex.texture, &img->src, &dst)
                     : SDL_RenderCopyEx(st.renderer, tex.texture, &img->src, &dst, 0.0, nullptr, flip);
  return rc == 0 ? 0 : -1;
}

}  // namespace

ImageHandle LoadImage(const char* path) {
  const int t = TextureFor(path);
  if (t < 0) return -1;
  const detail::Texture& tex = S().textures[static_cast<std::size_t>(t)];
  return AddImage(t, SDL_Rect{0, 0, tex.width, tex.height});
}

int LoadCutImage(const char* path, int count, int across, int down, int cellW, int cellH, ImageHandle* out) {
  if (!out || count <= 0) return -1;
  for (int i = 0; i < count; ++i) out[i] = -1;
  if (across <= 0 || down <= 0 || cellW <= 0 || cellH <= 0 || count > across * down) return -1;
  const int t = TextureFor(path);
  if (t < 0) return -1;
  const detail::Texture& tex = S().textures[static_cast<std::size_t>(t)];
  if (static_cast<long long>(across) * cellW > tex.width || static_cast<long long>(down) * cellH > tex.height) {
    detail::LogPath("image too small to cut", path);
    return -1;
  }
  for (int i = 0; i < count; ++i) {
    out[i] = AddImage(t, SDL_Rect{(i % across) * cellW, (i / across) * cellH, cellW, cellH});
  }
  return 0;
}

int ImageSize(ImageHandle handle, int* width, int* height) {
  const detail::Image* img = GetImage(handle);
  if (!img) return -1;
  if (width) *width = img->src.w;
  if (height) *height = img->src.h;
  return 0;
}

int DrawImage(int x, int y, ImageHandle handle, int transparent) {
  (void)transparent;
  const detail::Image* img = GetImage(handle);
  if (!img || !detail::Drawable()) return -1;
  x = Bound(x);
  y = Bound(y);
  if (detail::Logging()) {
    detail::RecordDraw(headless::DrawCall{headless::DrawCall::Image, handle, static_cast<float>(x),
                                          static_cast<float>(y), static_cast<float>(x + img->src.w),
                                          static_cast<float>(y + img->src.h)});
  }
  return Copy(img, SDL_Rect{x, y, img->src.w, img->src.h}, SDL_FLIP_NONE);
}

int PrepareImage(int x, int y, ImageHandle handle) {
  const detail::Image* img = GetImage(handle);
  if (!img || !detail::Drawable()) return -1;
  if (img->blank || !detail::OwnDrawing()) return 0;
  const detail::Texture& tex = S().textures[static_cast<std::size_t>(img->texture)];
  detail::PrepareOwn(tex.argb.data(), tex.width, tex.height, img->src,
                     SDL_Rect{Bound(x), Bound(y), img->src.w, img->src.h}, false, img->opaque, img->texture);
  return 0;
}

int DrawImageStretch(float x1, float y1, float x2, float y2, ImageHandle handle, int transparent) {
  (void)transparent;
  const detail::Image* img = GetImage(handle);
  if (!img || !detail::Drawable()) return -1;
  // A rectangle without a place on the plane is not drawn at all.
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return -1;
  if (detail::Logging()) detail::RecordDraw(headless::DrawCall{headless::DrawCall::Stretch, handle, x1, y1, x2, y2});
  int l = Snap(x1), t = Snap(y1), r = Snap(x2), b = Snap(y2);
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  if (r < l) {
    std::swap(l, r);
    flip = static_cast<SDL_RendererFlip>(flip | SDL_FLIP_HORIZONTAL);
  }
  if (b < t) {
    std::swap(t, b);
    flip = static_cast<SDL_RendererFlip>(flip | SDL_FLIP_VERTICAL);
  }
  if (r == l || b == t) return 0;
  const SDL_Rect dst{l, t, r - l, b - t};
  if (flip == SDL_FLIP_NONE && NoteUsable() && CopyFromNote(img, dst)) return 0;
  return Copy(img, dst, flip);
}

int DrawImageRow(const float* edges, const ImageHandle* handles, int count, float y1, float y2) {
  if (!edges || !handles || count < 1) return -1;
  auto plain = [&](int i) { DrawImageStretch(edges[i], y1, edges[i + 1], y2, handles[i], 1); };
  // The short way snaps each edge once and leaves the log alone; with a log,
  // or an edge without a place on the plane, each picture goes the plain way.
  const bool quick = detail::Drawable() && !detail::Logging() && std::isfinite(y1) && std::isfinite(y2);
  const int top = quick ? Snap(y1) : 0, bottom = quick ? Snap(y2) : 0;
  if (!quick || bottom <= top) {
    for (int i = 0; i < count; ++i)
      if (handles[i] >= 0) plain(i);
    return 0;
  }
  const bool noteUsable = NoteUsable();  // the draws below change none of its state
  int snapped = -1, snappedEdge = 0;     // the last edge snapped, shared with the next picture
  for (int i = 0; i < count; ++i) {
    if (handles[i] < 0) continue;
    const detail::Image* img = GetImage(handles[i]);
    // Unlogged, a blank picture changes nothing.
    if (!img || img->blank) continue;
    if (!std::isfinite(edges[i]) || !std::isfinite(edges[i + 1])) {
      plain(i);
      continue;
    }
    const int left = snapped == i ? snappedEdge : Snap(edges[i]);
    const int right = Snap(edges[i + 1]);
    snapped = i + 1;
    snappedEdge = right;
    if (right <= left) {
      plain(i);  // mirrored or empty
      continue;
    }
    const SDL_Rect dst{left, top, right - left, bottom - top};
    if (!noteUsable || !CopyFromNote(img, dst)) Copy(img, dst, SDL_FLIP_NONE);
  }
  return 0;
}

bool ImageOpaque(ImageHandle handle) {
  const detail::Image* img = GetImage(handle);
  return img && img->opaque;
}

void SetDrawCovered(int covered) {
  auto& st = S();
  st.drawCovered = covered != 0;
  if (!covered) st.coveredRectOn = false;
}

void SetDrawCoveredRect(int x1, int y1, int x2, int y2) {
  auto& st = S();
  st.coveredRectOn = x2 > x1 && y2 > y1;
  st.coveredRect = SDL_Rect{x1, y1, x2 - x1, y2 - y1};
}

void SetScreenCovered(int covered) { S().screenCovered = covered != 0; }

void SetDrawShortcuts(int on) {
  auto& st = S();
  if (st.shortcuts == (on != 0)) return;
  detail::FlushClear();
  st.shortcuts = on != 0;
  // Texts kept from the other way of drawing would hide the difference.
  detail::ReleaseTextCache();
}

void SetBlend(int mode, int param) {
  auto& st = S();
  st.blendMode = mode == BlendAlpha ? BlendAlpha : BlendNone;
  st.blendParam = param < 0 ? 0 : (param > 255 ? 255 : param);
}

void SetBrightness(int r, int g, int b) {
  auto clamp = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
  auto& st = S();
  st.bright[0] = clamp(r);
  st.bright[1] = clamp(g);
  st.bright[2] = clamp(b);
}

void SetFilter(int mode) { S().filter = mode == FilterBilinear ? FilterBilinear : FilterNearest; }

void SetClip(int x1, int y1, int x2, int y2) {
  auto& st = S();
  st.clipOn = true;
  st.clip = SDL_Rect{x1, y1, x2 > x1 ? x2 - x1 : 0, y2 > y1 ? y2 - y1 : 0};
  detail::ApplyClip();
}

void ResetClip() {
  S().clipOn = false;
  detail::ApplyClip();
}

Color MakeColor(int r, int g, int b) {
  return (static_cast<Color>(r & 255) << 16) | (static_cast<Color>(g & 255) << 8) | static_cast<Color>(b & 255);
}

}  // namespace plat
