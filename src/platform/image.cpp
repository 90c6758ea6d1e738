// Images: PNG files loaded through the file facility into one texture per
// file (cached by path), handed out as handles of texture + source rectangle.
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/internal.h"

namespace plat {
namespace detail {

void ApplyDrawState(SDL_Texture* texture, AppliedDrawState* applied, bool nearest, bool opaque, bool tinted) {
  const auto& st = S();
  const Uint8 alpha = static_cast<Uint8>(st.blendMode == BlendAlpha ? st.blendParam : 255);
  const Uint8 r = static_cast<Uint8>(tinted ? 255 : st.bright[0]), g = static_cast<Uint8>(tinted ? 255 : st.bright[1]),
              b = static_cast<Uint8>(tinted ? 255 : st.bright[2]);
  const SDL_ScaleMode scale = !nearest && st.filter == FilterBilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  // Pictures always keep their own alpha; "no blend" means full opacity.
  const SDL_BlendMode blend = opaque && alpha == 255 && st.opaqueCopy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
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
  call.covered = st.drawCovered && call.kind != headless::DrawCall::Text;
  st.drawLog.push_back(std::move(call));
}

void ReleaseTinted() {
  auto& st = S();
  for (auto& [key, t] : st.tinted) {
    if (t.texture) SDL_DestroyTexture(t.texture);
  }
  st.tinted.clear();
  st.tintedBytes = 0;
}

void ReleaseImages() {
  auto& st = S();
  ReleaseTinted();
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
  SDL_Surface* surface = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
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
  SDL_Texture* texture = SDL_CreateTextureFromSurface(st.renderer, surface);
  const int w = surface->w, h = surface->h;
  // The alpha plane finds blank and opaque cuts; the pixels themselves are
  // kept only where tinted copies are made from them.
  std::vector<Uint32> argb = ArgbPixels(surface);
  SDL_FreeSurface(surface);
  std::vector<std::uint8_t> alpha(argb.size());
  std::transform(argb.begin(), argb.end(), alpha.begin(), [](Uint32 p) { return static_cast<std::uint8_t>(p >> 24); });
  if (!st.softwareRenderer) std::vector<Uint32>().swap(argb);
  if (!texture) return -1;
  st.textures.push_back(detail::Texture{texture, {}, w, h, std::move(alpha), std::move(argb)});
  const int index = static_cast<int>(st.textures.size()) - 1;
  st.textureByPath.emplace(path, index);
  return index;
}

ImageHandle AddImage(int texture, SDL_Rect src) {
  auto& st = S();
  const detail::Texture& tex = st.textures[static_cast<std::size_t>(texture)];
  st.images.push_back(detail::Image{texture, src, BlankRect(tex, src), OpaqueRect(tex, src)});
  return static_cast<ImageHandle>(st.images.size()) - 1;
}

const detail::Image* GetImage(ImageHandle handle) {
  auto& st = S();
  if (handle < 0 || static_cast<std::size_t>(handle) >= st.images.size()) return nullptr;
  return &st.images[static_cast<std::size_t>(handle)];
}

int Snap(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

// Whether a destination rectangle misses the screen, so drawing it changes
// nothing (the software renderer would still scale a stretched picture into
// a scratch surface first).
bool OffScreen(const SDL_Rect& dst) {
  return dst.x >= kScreenWidth || dst.y >= kScreenHeight || dst.x + dst.w <= 0 || dst.y + dst.h <= 0;
}

// Tinted copies are dropped all at once when they pass this size; the scenes
// use a handful of brightness levels, so the set is rebuilt within a frame.
constexpr std::size_t kTintedBudgetBytes = 48u << 20;

// A copy of the picture for the software renderer, made on first use: with
// the current brightness multiplied in (its colour modulation is the
// slowest of its blitters), and without alpha channel when an opaque picture
// is drawn see-through (a copy without alpha takes its fast whole-picture
// alpha blend). Null when neither applies, the renderer draws on the GPU, or
// the copy cannot be made.
detail::TintedImage* TintedFor(ImageHandle handle, const detail::Image& img) {
  auto& st = S();
  const int r = st.bright[0], g = st.bright[1], b = st.bright[2];
  const bool tint = r != 255 || g != 255 || b != 255;
  const bool solid = img.opaque && st.blendMode == BlendAlpha && st.blendParam < 255;
  if (!st.softwareRenderer || !st.tintInMemory || (!tint && !solid)) return nullptr;
  const detail::Texture& tex = st.textures[static_cast<std::size_t>(img.texture)];
  if (tex.argb.empty()) return nullptr;
  const std::uint64_t key = static_cast<std::uint64_t>(handle) << 25 | static_cast<std::uint64_t>(solid) << 24 |
                            static_cast<std::uint64_t>(r) << 16 | static_cast<std::uint64_t>(g) << 8 |
                            static_cast<std::uint64_t>(b);
  if (auto it = st.tinted.find(key); it != st.tinted.end()) return &it->second;
  const std::size_t bytes = static_cast<std::size_t>(img.src.w) * static_cast<std::size_t>(img.src.h) * 4;
  if (st.tintedBytes + bytes > kTintedBudgetBytes) detail::ReleaseTinted();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, img.src.w, img.src.h, 32,
                                                        solid ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  // The same arithmetic as the renderer's colour modulation, so a tinted
  // copy drawn at full opacity gives the very pixels a modulated draw gives.
  for (int y = 0; y < img.src.h; ++y) {
    auto* out = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(surface->pixels) +
                                          static_cast<std::ptrdiff_t>(y) * surface->pitch);
    const Uint32* in = tex.argb.data() + static_cast<std::size_t>(img.src.y + y) * tex.width + img.src.x;
    for (int x = 0; x < img.src.w; ++x) {
      const Uint32 p = in[x];
      const Uint32 pr = ((p >> 16) & 0xFF) * static_cast<Uint32>(r) / 255;
      const Uint32 pg = ((p >> 8) & 0xFF) * static_cast<Uint32>(g) / 255;
      const Uint32 pb = (p & 0xFF) * static_cast<Uint32>(b) / 255;
      out[x] = (p & 0xFF000000u) | pr << 16 | pg << 8 | pb;
    }
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(st.renderer, surface);
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  st.tintedBytes += bytes;
  return &st.tinted.emplace(key, detail::TintedImage{texture, {}}).first->second;
}

// Hands the picture (or its tinted copy) its draw state and copies it.
int Copy(ImageHandle handle, const detail::Image* img, const SDL_Rect& dst, SDL_RendererFlip flip) {
  auto& st = S();
  if (img->blank || st.drawCovered || OffScreen(dst)) return 0;
  SDL_Texture* texture = nullptr;
  const SDL_Rect* src = &img->src;
  const SDL_Rect whole{0, 0, img->src.w, img->src.h};
  if (detail::TintedImage* tinted = TintedFor(handle, *img)) {
    texture = tinted->texture;
    src = &whole;
    detail::ApplyDrawState(texture, &tinted->applied, false, img->opaque, true);
  } else {
    detail::Texture& tex = st.textures[static_cast<std::size_t>(img->texture)];
    texture = tex.texture;
    detail::ApplyDrawState(texture, &tex.applied, false, img->opaque);
  }
  const int rc = flip == SDL_FLIP_NONE ? SDL_RenderCopy(st.renderer, texture, src, &dst)
                                       : SDL_RenderCopyEx(st.renderer, texture, src, &dst, 0.0, nullptr, flip);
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
  detail::RecordDraw(headless::DrawCall{headless::DrawCall::Image, handle, static_cast<float>(x), static_cast<float>(y),
                                        static_cast<float>(x + img->src.w), static_cast<float>(y + img->src.h)});
  return Copy(handle, img, SDL_Rect{x, y, img->src.w, img->src.h}, SDL_FLIP_NONE);
}

int DrawImageStretch(float x1, float y1, float x2, float y2, ImageHandle handle, int transparent) {
  (void)transparent;
  const detail::Image* img = GetImage(handle);
  if (!img || !detail::Drawable()) return -1;
  detail::RecordDraw(headless::DrawCall{headless::DrawCall::Stretch, handle, x1, y1, x2, y2});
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
  return Copy(handle, img, SDL_Rect{l, t, r - l, b - t}, flip);
}

bool ImageOpaque(ImageHandle handle) {
  const detail::Image* img = GetImage(handle);
  return img && img->opaque;
}

void SetDrawCovered(int covered) { S().drawCovered = covered != 0; }

void SetOpaqueCopy(int on) { S().opaqueCopy = on != 0; }

void SetTintInMemory(int on) { S().tintInMemory = on != 0; }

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
