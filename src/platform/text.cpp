// Fonts, Shift-JIS text and the debug console.
//
// Fonts are registered from memory; CreateFont finds a registered family by
// name (the 'name' table is read here) or falls back to the font we ship.
// Text is converted from CP932 at draw time and rendered into textures kept
// in a bounded LRU cache, so unchanged text is never rendered twice.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/internal.h"

namespace plat {

using detail::S;

namespace {

constexpr const char* kFallbackFont = "data/font/VL-Gothic-Regular.ttf";

std::uint32_t Be(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string DecodeUtf16Be(const std::uint8_t* p, std::size_t len) {
  std::string out;
  for (std::size_t i = 0; i + 1 < len; i += 2) {
    std::uint32_t cp = Be(p + i, 2);
    if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < len) {
      const std::uint32_t lo = Be(p + i + 2, 2);
      if (lo >= 0xDC00 && lo < 0xE000) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(out, cp);
  }
  return out;
}

// Converts with iconv, skipping invalid or incomplete input.
std::string Convert(iconv_t cd, const std::string& in, bool utf8Input) {
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  char buffer[1024];
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  while (left > 0) {
    char* dst = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t rc = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    if (rc != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    if (errno == EINVAL) break;  // incomplete sequence at the end
    // Invalid sequence: skip one character.
    std::size_t skip = 1;
    if (utf8Input) {
      while (skip < left && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) ++skip;
    }
    src += skip;
    left -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

iconv_t SjisToUtf8Cd() {
  static iconv_t cd = iconv_open("UTF-8", "CP932");
  return cd;
}

iconv_t Utf8ToSjisCd() {
  static iconv_t cd = iconv_open("CP932", "UTF-8");
  return cd;
}

int RegisterBytes(std::shared_ptr<std::vector<std::uint8_t>> bytes) {
  // The front end registers its font again after a window switch: keep one
  // copy of the same file.
  for (const auto& f : S().registeredFonts) {
    if (*f.bytes == *bytes) return 1;
  }
  std::vector<std::string> names = FontFamilyNames(bytes->data(), bytes->size());
  if (names.empty()) return 0;
  S().registeredFonts.push_back(detail::RegisteredFont{std::move(bytes), std::move(names)});
  return 1;
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

const detail::RegisteredFont* FindFace(const std::string& name) {
  for (const auto& f : S().registeredFonts) {
    for (const auto& n : f.families) {
      if (SameName(n, name)) return &f;
    }
  }
  return nullptr;
}

// The shipped fallback font, registered on first use.
const detail::RegisteredFont* FallbackFace() {
  static const std::string kFallbackFamily = "__fallback__";
  auto& st = S();
  for (const auto& f : st.registeredFonts) {
    if (!f.families.empty() && f.families.back() == kFallbackFamily) return &f;
  }
  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  if (detail::ReadWholeFile(kFallbackFont, bytes.get()) && RegisterBytes(bytes)) {
    st.registeredFonts.back().families.push_back(kFallbackFamily);
    return &st.registeredFonts.back();
  }
  return st.registeredFonts.empty() ? nullptr : &st.registeredFonts.front();
}

TTF_Font* OpenAt(const detail::RegisteredFont& face, int pointSize) {
  return TTF_OpenFontRW(SDL_RWFromConstMem(face.bytes->data(), static_cast<int>(face.bytes->size())), 1, pointSize);
}

const detail::Font* GetFont(FontHandle handle) {
  auto& st = S();
  if (handle < 0 || static_cast<std::size_t>(handle) >= st.fonts.size()) return nullptr;
  const detail::Font& f = st.fonts[static_cast<std::size_t>(handle)];
  return f.body ? &f : nullptr;
}

SDL_Surface* RenderRaw(TTF_Font* font, const std::string& utf8, Color c, bool antialias) {
  const SDL_Color col{static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8), static_cast<Uint8>(c), 255};
  SDL_Surface* s =
      antialias ? TTF_RenderUTF8_Blended(font, utf8.c_str(), col) : TTF_RenderUTF8_Solid(font, utf8.c_str(), col);
  if (!s) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return argb;
}

// The cache entry of a text, rendering it when it is not cached.
detail::TextEntry* CachedText(FontHandle handle, const detail::Font& font, const std::string& sjis, Color color,
                              Color edgeColor) {
  auto& st = S();
  const bool hasEdge = font.edge != nullptr;
  detail::TextKey key{handle, color, hasEdge ? edgeColor : 0, sjis};
  auto it = st.textCache.find(key);
  if (it != st.textCache.end()) {
    st.textLru.splice(st.textLru.begin(), st.textLru, it->second.lru);
    return &it->second;
  }
  const std::string utf8 = SjisToUtf8(sjis);
  if (utf8.empty()) return nullptr;
  const bool aa = font.type == FontAntialias || font.type == FontAntialiasEdge;
  SDL_Surface* body = RenderRaw(font.body, utf8, color, aa);
  if (!body) return nullptr;
  int offset = 0;
  if (hasEdge) {
    SDL_Surface* edge = RenderRaw(font.edge, utf8, edgeColor, aa);
    if (edge) {
      offset = TTF_GetFontOutline(font.edge);
      SDL_SetSurfaceBlendMode(body, SDL_BLENDMODE_BLEND);
      SDL_Rect at{offset, offset, body->w, body->h};
      SDL_BlitSurface(body, nullptr, edge, &at);
      SDL_FreeSurface(body);
      body = edge;
    }
  }
  detail::TextEntry entry;
  entry.width = body->w;
  entry.height = body->h;
  entry.offset = offset;
  // The headless back buffer draws text from its pixels; the window's
  // renderer from a texture.
  if (st.backSurface) {
    entry.argb.resize(static_cast<std::size_t>(body->w) * static_cast<std::size_t>(body->h));
    for (int y = 0; y < body->h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(body->pixels) +
                                                        static_cast<std::ptrdiff_t>(y) * body->pitch);
      std::copy(row, row + body->w, entry.argb.begin() + static_cast<std::ptrdiff_t>(y) * body->w);
    }
  } else {
    entry.texture = SDL_CreateTextureFromSurface(st.renderer, body);
  }
  SDL_FreeSurface(body);
  if (!entry.texture && entry.argb.empty()) return nullptr;
  ++st.textRenders;

  if (st.textCache.size() >= detail::kTextCacheLimit && !st.textLru.empty()) {
    auto old = st.textCache.find(st.textLru.back());
    if (old != st.textCache.end()) {
      if (old->second.texture) SDL_DestroyTexture(old->second.texture);
      st.textCache.erase(old);
    }
    st.textLru.pop_back();
  }
  st.textLru.push_front(key);
  entry.lru = st.textLru.begin();
  return &st.textCache.emplace(std::move(key), entry).first->second;
}

}  // namespace

// ---------------------------------------------------------------------------
// Conversion

std::string SjisToUtf8(const std::string& sjis) { return Convert(SjisToUtf8Cd(), sjis, false); }
std::string Utf8ToSjis(const std::string& utf8) { return Convert(Utf8ToSjisCd(), utf8, true); }

// ---------------------------------------------------------------------------
// Font files

std::vector<std::string> FontFamilyNames(const void* data, std::size_t size) {
  std::vector<std::string> names;
  const auto* p = static_cast<const std::uint8_t*>(data);
  if (!p || size < 12) return names;
  std::size_t base = 0;
  if (std::memcmp(p, "ttcf", 4) == 0) {  // a collection: use its first font
    if (size < 16) return names;
    base = Be(p + 12, 4);
    if (base > size - 12) return names;
  }
  const std::uint32_t tables = Be(p + base + 4, 2);
  if (base + 12 + static_cast<std::size_t>(tables) * 16 > size) return names;
  std::size_t nameOff = 0, nameLen = 0;
  for (std::uint32_t i = 0; i < tables; ++i) {
    const std::uint8_t* rec = p + base + 12 + i * 16;
    if (std::memcmp(rec, "name", 4) == 0) {
      nameOff = Be(rec + 8, 4);
      nameLen = Be(rec + 12, 4);
    }
  }
  if (nameOff == 0 || nameOff > size || nameLen > size - nameOff || nameLen < 6) return names;
  const std::uint8_t* t = p + nameOff;
  const std::uint32_t count = Be(t + 2, 2);
  const std::uint32_t strings = Be(t + 4, 2);
  if (6 + static_cast<std::size_t>(count) * 12 > nameLen) return names;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* r = t + 6 + i * 12;
    const std::uint32_t platform = Be(r, 2);
    const std::uint32_t nameId = Be(r + 6, 2);
    const std::uint32_t len = Be(r + 8, 2);
    const std::uint32_t off = Be(r + 10, 2);
    if (nameId != 1 && nameId != 16) continue;
    if (static_cast<std::size_t>(strings) + off + len > nameLen) continue;
    const std::uint8_t* s = t + strings + off;
    std::string name;
    if (platform == 0 || platform == 3) {
      name = DecodeUtf16Be(s, len);
    } else if (platform == 1) {
      name.assign(reinterpret_cast<const char*>(s), len);  // Mac Roman: ASCII names only
      bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
      if (!ascii) continue;
    } else {
      continue;
    }
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

int RegisterFontMemory(const void* data, std::size_t size) {
  if (!data || size == 0) return 0;
  const auto* p = static_cast<const std::uint8_t*>(data);
  return RegisterBytes(std::make_shared<std::vector<std::uint8_t>>(p, p + size));
}

FontHandle CreateFont(const char* face, int size, int thickness, int fontType) {
  auto& st = S();
  if (!st.initialised || size <= 0) return -1;
  const std::string name = face ? face : "";
  const detail::RegisteredFont* found = FindFace(name);
  if (!found) found = FindFace(SjisToUtf8(name));
  if (!found) found = FallbackFace();
  if (!found) return -1;

  // The size is the height of a line in pixels: open at that point size,
  // measure, and scale the point size so the line height matches.
  TTF_Font* body = OpenAt(*found, size);
  if (!body) return -1;
  const int measured = TTF_FontHeight(body);
  if (measured > 0 && measured != size) {
    const int pt = std::max(1, static_cast<int>(std::lround(static_cast<double>(size) * size / measured)));
    TTF_SetFontSize(body, pt);
  }
  const int style = thickness >= 7 ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
  TTF_SetFontStyle(body, style);
  TTF_Font* edge = nullptr;
  if (fontType == FontEdge || fontType == FontAntialiasEdge) {
    edge = OpenAt(*found, size);
    if (edge) {
      if (measured > 0 && measured != size) {
        TTF_SetFontSize(edge, std::max(1, static_cast<int>(std::lround(static_cast<double>(size) * size / measured))));
      }
      TTF_SetFontStyle(edge, style);
      TTF_SetFontOutline(edge, 1);  // set once: changing it flushes the glyph cache
    }
  }
  detail::Font f;
  f.body = body;
  f.edge = edge;
  f.size = size;
  f.type = fontType;
  f.bytes = found->bytes;
  st.fonts.push_back(std::move(f));
  return static_cast<FontHandle>(st.fonts.size()) - 1;
}

std::string FontFamily(FontHandle font) {
  const detail::Font* f = GetFont(font);
  if (!f) return {};
  for (const auto& r : S().registeredFonts) {
    if (r.bytes == f->bytes && !r.families.empty()) return r.families.front();
  }
  return {};
}

int DrawText(int x, int y, const char* sjis, Color color, FontHandle font, Color edgeColor) {
  const detail::Font* f = GetFont(font);
  if (!f || !sjis || !detail::Drawable()) return -1;
  detail::RecordDraw(headless::DrawCall{headless::DrawCall::Text, font, static_cast<float>(x), static_cast<float>(y),
                                        static_cast<float>(x), static_cast<float>(y), sjis, color});
  if (!*sjis) return 0;
  detail::TextEntry* e = CachedText(font, *f, sjis, color, edgeColor);
  if (!e) return 0;
  const SDL_Rect dst{x - e->offset, y - e->offset, e->width, e->height};
  const SDL_Rect whole{0, 0, e->width, e->height};
  if (detail::OwnDrawing() && detail::DrawOwn(e->argb.data(), e->width, e->height, whole, dst, true, false, -1))
    return 0;
  if (!e->texture) e->texture = detail::TextureFromPixels(e->argb, e->width, e->height);
  if (!e->texture) return -1;
  detail::ApplyDrawState(e->texture, &e->applied, true);
  return SDL_RenderCopy(S().renderer, e->texture, nullptr, &dst) == 0 ? 0 : -1;
}

int DrawTextF(int x, int y, Color color, FontHandle font, const char* format, ...) {
  if (!format) return -1;
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return DrawText(x, y, buffer, color, font);
}

int TextWidth(const char* sjis, int length, FontHandle font) {
  const detail::Font* f = GetFont(font);
  if (!f || !sjis || length <= 0) return 0;
  const std::size_t n = strnlen(sjis, static_cast<std::size_t>(length));
  const std::string utf8 = SjisToUtf8(std::string(sjis, n));
  int w = 0, h = 0;
  if (utf8.empty() || TTF_SizeUTF8(f->body, utf8.c_str(), &w, &h) != 0) return 0;
  return w;
}

std::int64_t TextRenderCount() { return S().textRenders; }

namespace detail {

void ReleaseText() {
  auto& st = S();
  for (auto& [key, entry] : st.textCache) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  }
  st.textCache.clear();
  st.textLru.clear();
  for (Font& f : st.fonts) {
    if (f.body) TTF_CloseFont(f.body);
    if (f.edge) TTF_CloseFont(f.edge);
  }
  st.fonts.clear();
  st.registeredFonts.clear();
}

void DrawDebugConsole() {
  auto& st = S();
  if (st.debugLines.empty()) return;
  if (st.consoleFont == -2) {
    // The console always uses the shipped font, whatever else is registered.
    st.consoleFont = -1;
    const RegisteredFont* face = FallbackFace();
    if (face) {
      const std::string family = face->families.front();
      st.consoleFont = CreateFont(family.c_str(), 12, 1, FontEdge);
    }
  }
  if (st.consoleFont < 0) return;
  const int savedMode = st.blendMode, savedParam = st.blendParam, savedFilter = st.filter;
  const int saved[3] = {st.bright[0], st.bright[1], st.bright[2]};
  const bool savedClip = st.clipOn;
  const bool savedLog = CurrentSettings().recordDrawCalls;
  MutableSettings().recordDrawCalls = false;
  SetBlend(BlendNone, 255);
  SetBrightness(255, 255, 255);
  ResetClip();
  int y = 0;
  for (const std::string& line : st.debugLines) {
    DrawText(2, y, line.c_str(), MakeColor(255, 255, 255), st.consoleFont, MakeColor(0, 0, 0));
    y += 13;
  }
  SetBlend(savedMode, savedParam);
  SetBrightness(saved[0], saved[1], saved[2]);
  st.filter = savedFilter;
  st.clipOn = savedClip;
  ApplyClip();
  MutableSettings().recordDrawCalls = savedLog;
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Debug console

void DebugPrintf(const char* format, ...) {
  if (!format) return;
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  auto& st = S();
  std::string text = buffer;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!(line.empty() && nl == std::string::npos && start > 0)) {
      if (CurrentSettings().debugToStderr) std::fprintf(stderr, "%s\n", SjisToUtf8(line).c_str());
      st.debugLines.push_back(std::move(line));
      if (st.debugLines.size() > detail::kDebugLines) st.debugLines.erase(st.debugLines.begin());
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

namespace detail {
void LogPath(const char* what, const char* utf8Path) {
  S().missingFiles.emplace_back(utf8Path ? utf8Path : "");
  DebugPrintf("%s: %s", what, Utf8ToSjis(utf8Path ? utf8Path : "").c_str());
}
}  // namespace detail

std::vector<std::string> DebugLines() { return S().debugLines; }
std::vector<std::string> FailedLoads() { return S().missingFiles; }
void ClearDebugConsole() { S().debugLines.clear(); }

}  // namespace plat
