// Fonts, Shift-JIS text and the debug console.
//
// Fonts are registered from memory; CreateFont finds a registered family by
// name (the 'name' table is read here) or falls back to the font we ship.
// Text is converted from CP932 at draw time and rendered into textures kept
// in a bounded LRU cache, so unchanged text is never rendered twice.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/blit.h"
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

detail::Font* GetFont(FontHandle handle) {
  auto& st = S();
  if (handle < 0 || static_cast<std::size_t>(handle) >= st.fonts.size()) return nullptr;
  detail::Font& f = st.fonts[static_cast<std::size_t>(handle)];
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

// A text in ARGB pixels, with the offset of its edge (0 without one).
struct RenderedText {
  std::vector<Uint32> argb;
  int width = 0, height = 0, offset = 0;
};

void TakePixels(SDL_Surface* surface, RenderedText& out) {
  out.width = surface->w;
  out.height = surface->h;
  out.argb.resize(static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h));
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * surface->pitch);
    std::copy(row, row + surface->w, out.argb.begin() + static_cast<std::ptrdiff_t>(y) * surface->w);
  }
}

// The text rendered whole by SDL_ttf: the edge font in the edge colour, the
// body blended over it one edge width in. False when it has no pixels.
bool RenderWhole(const detail::Font& font, const std::string& utf8, Color color, Color edgeColor, RenderedText& out) {
  const bool aa = font.type == FontAntialias || font.type == FontAntialiasEdge;
  SDL_Surface* body = RenderRaw(font.body, utf8, color, aa);
  if (!body) return false;
  if (font.edge) {
    SDL_Surface* edge = RenderRaw(font.edge, utf8, edgeColor, aa);
    if (edge) {
      out.offset = TTF_GetFontOutline(font.edge);
      SDL_SetSurfaceBlendMode(body, SDL_BLENDMODE_BLEND);
      SDL_Rect at{out.offset, out.offset, body->w, body->h};
      SDL_BlitSurface(body, nullptr, edge, &at);
      SDL_FreeSurface(body);
      body = edge;
    }
  }
  TakePixels(body, out);
  SDL_FreeSurface(body);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Texts put together from their glyphs
//
// SDL_ttf renders an anti-aliased text by laying it out with HarfBuzz,
// filling a surface of the text's colour with alpha 0 and OR-ing each
// glyph's coverage into the alpha where the layout puts it. A glyph's
// coverage is the same wherever it stands, so it is taken once from SDL_ttf
// (the glyph rendered alone) and kept; a text is then laid out by HarfBuzz
// on the same font data and size, with SDL_ttf's own rules for the size of
// the surface and the place of each glyph, and the kept coverages are OR-ed
// together: the very pixels of the text rendered whole, without rendering.

namespace detail {

struct GlyphSet {
  // One glyph of one TrueType font (body or edge), as SDL_ttf has it.
  struct Glyph {
    bool ok = false;  // false: the glyph does not follow the model; texts with it are rendered whole
    int left = 0, top = 0, width = 0, rows = 0;  // SDL_ttf's box of the glyph
    int w = 0, h = 0;                            // the glyph rendered alone
    int penX = 0, penY = 0;                      // where its pen point lies in that picture
    std::vector<std::uint8_t> alpha;
  };
  struct Placed {
    std::uint32_t cp;
    int x, y;  // 26.6 pen position of the glyph
  };

  FT_Library library = nullptr;
  FT_Face face = nullptr;
  hb_font_t* shaper = nullptr;
  hb_buffer_t* buffer = nullptr;
  std::shared_ptr<std::vector<std::uint8_t>> bytes;
  bool ok = false;
  std::unordered_map<std::uint32_t, Glyph> body, edge;

  ~GlyphSet() {
    if (buffer) hb_buffer_destroy(buffer);
    if (shaper) hb_font_destroy(shaper);
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

}  // namespace detail

namespace {

int Floor26(int v) { return v >> 6; }

// SDL_ttf's ascent of a font (TTF_FontAscent adds twice the outline).
int AscentOf(TTF_Font* ttf) { return TTF_FontAscent(ttf) - 2 * TTF_GetFontOutline(ttf); }

// The charmap SDL_ttf picks: UCS-4, then any Unicode one.
void PickCharmap(FT_Face face) {
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < face->num_charmaps; ++i) {
      const FT_CharMap m = face->charmaps[i];
      const bool take = pass == 0 ? (m->platform_id == 3 && m->encoding_id == 10)
                                  : ((m->platform_id == 3 && (m->encoding_id == 1 || m->encoding_id == 0)) ||
                                     (m->platform_id == 2 && m->encoding_id == 1) || m->platform_id == 0);
      if (take) {
        FT_Set_Charmap(face, m);
        return;
      }
    }
  }
}

// The glyph set of a font: one per font data, size and style, shared by
// the fonts that differ only in colour use or edge (their glyphs are the
// same).
detail::GlyphSet* GlyphsOf(detail::Font& font) {
  if (!font.glyphs) {
    auto& sets = S().glyphSets;
    const detail::GlyphSetKey key{font.bytes.get(), font.pointSize, TTF_GetFontStyle(font.body)};
    auto& shared = sets[key];
    if (!shared) {
      shared = std::make_shared<detail::GlyphSet>();
      detail::GlyphSet& set = *shared;
      set.bytes = font.bytes;
      if (FT_Init_FreeType(&set.library) == 0 &&
          FT_New_Memory_Face(set.library, font.bytes->data(), static_cast<FT_Long>(font.bytes->size()), 0, &set.face) ==
              0) {
        PickCharmap(set.face);
        if (FT_IS_SCALABLE(set.face) && FT_Set_Char_Size(set.face, 0, font.pointSize * 64, 0, 0) == 0) {
          set.shaper = hb_ft_font_create(set.face, nullptr);
          set.buffer = hb_buffer_create();
          if (set.shaper && hb_buffer_allocation_successful(set.buffer)) {
            hb_ft_font_set_load_flags(set.shaper, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);
            hb_ft_font_changed(set.shaper);
            set.ok = true;
          }
        }
      }
    }
    font.glyphs = shared;
  }
  return font.glyphs->ok ? font.glyphs.get() : nullptr;
}

std::uint32_t CodePointAt(const std::string& utf8, std::size_t i) {
  const auto c = static_cast<unsigned char>(utf8[i]);
  auto more = [&](std::size_t k) { return k < utf8.size() ? static_cast<unsigned char>(utf8[k]) & 0x3Fu : 0u; };
  if (c < 0x80) return c;
  if (c < 0xE0) return (c & 0x1Fu) << 6 | more(i + 1);
  if (c < 0xF0) return (c & 0x0Fu) << 12 | more(i + 1) << 6 | more(i + 2);
  return (c & 0x07u) << 18 | more(i + 1) << 12 | more(i + 2) << 6 | more(i + 3);
}

// Lays the text out as SDL_ttf does (HarfBuzz, left to right, no script
// given). False when a glyph is not the one the character maps to (a
// ligature or a substitution), which the kept glyphs cannot show.
bool Shape(detail::GlyphSet& set, const std::string& utf8, int ascent, std::vector<detail::GlyphSet::Placed>& out,
           int& endX) {
  hb_buffer_clear_contents(set.buffer);
  hb_buffer_set_direction(set.buffer, HB_DIRECTION_LTR);
  hb_buffer_set_script(set.buffer, HB_SCRIPT_UNKNOWN);
  hb_buffer_add_utf8(set.buffer, utf8.c_str(), -1, 0, -1);
  hb_shape(set.shaper, set.buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(set.buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(set.buffer, &count);
  out.clear();
  int x = 0, y = 0;
  for (unsigned g = 0; g < count; ++g) {
    if (info[g].cluster >= utf8.size()) return false;
    const std::uint32_t cp = CodePointAt(utf8, info[g].cluster);
    if (FT_Get_Char_Index(set.face, cp) != info[g].codepoint) return false;
    out.push_back({cp, x + pos[g].x_offset, y + ascent * 64 - pos[g].y_offset});
    x += pos[g].x_advance;
    y += pos[g].y_advance;
  }
  endX = x;
  return true;
}

// The surface SDL_ttf makes for glyphs laid out so: its size and where the
// pen's origin lies in it.
struct TextBox {
  int w = 0, h = 0, xstart = 0, ystart = 0;
};

TextBox Measure(const std::vector<detail::GlyphSet::Placed>& placed,
                const std::vector<const detail::GlyphSet::Glyph*>& glyphs, int endX, int height, int outline) {
  int minx = 0, maxx = 0, miny = 0, maxy = height;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const int px = Floor26(placed[i].x) + glyphs[i]->left;
    const int py = Floor26(placed[i].y) - glyphs[i]->top;
    minx = std::min(minx, px);
    maxx = std::max(maxx, px + glyphs[i]->width);
    miny = std::min(miny, py);
    maxy = std::max(maxy, py + glyphs[i]->rows);
  }
  maxx = std::max(maxx, Floor26(endX));
  TextBox b;
  b.xstart = (minx < 0 ? -minx : 0) + outline;
  b.ystart = (miny < 0 ? -miny : 0) + outline;
  b.w = maxx - minx;
  if (b.w != 0) b.w += 2 * outline;
  b.h = maxy - miny + 2 * outline;
  return b;
}

const detail::GlyphSet::Glyph& GlyphOf(detail::GlyphSet& set,
                                       std::unordered_map<std::uint32_t, detail::GlyphSet::Glyph>& kept, TTF_Font* ttf,
                                       std::uint32_t cp) {
  auto [it, added] = kept.try_emplace(cp);
  detail::GlyphSet::Glyph& g = it->second;
  if (!added) return g;
  const int outline = TTF_GetFontOutline(ttf);
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(ttf, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) return g;
  g.left = minx;
  g.width = maxx - 2 * outline - minx;
  g.top = maxy - 2 * outline;
  g.rows = g.top - miny;
  // The glyph alone, laid out and rendered as a text of one character.
  std::string utf8;
  AppendUtf8(utf8, cp);
  std::vector<detail::GlyphSet::Placed> placed;
  int endX = 0;
  if (!Shape(set, utf8, AscentOf(ttf), placed, endX) || placed.size() != 1) return g;
  const TextBox box = Measure(placed, {&g}, endX, TTF_FontHeight(ttf), outline);
  g.penX = box.xstart + Floor26(placed[0].x);
  g.penY = box.ystart + Floor26(placed[0].y);
  if (box.w == 0) {
    g.ok = true;  // nothing to draw
    return g;
  }
  SDL_Surface* alone = TTF_RenderUTF8_Blended(ttf, utf8.c_str(), SDL_Color{255, 255, 255, 255});
  if (!alone) return g;
  if (alone->w == box.w && alone->h == box.h && alone->format->format == SDL_PIXELFORMAT_ARGB8888) {
    g.w = alone->w;
    g.h = alone->h;
    g.alpha.resize(static_cast<std::size_t>(g.w) * static_cast<std::size_t>(g.h));
    for (int y = 0; y < g.h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(alone->pixels) +
                                                        static_cast<std::ptrdiff_t>(y) * alone->pitch);
      for (int x = 0; x < g.w; ++x)
        g.alpha[static_cast<std::size_t>(y) * g.w + x] = static_cast<std::uint8_t>(row[x] >> 24);
    }
    g.ok = true;
  }
  SDL_FreeSurface(alone);
  return g;
}

// One TrueType font's picture of the text in a colour, from the kept glyphs.
bool ComposeLayer(detail::GlyphSet& set, std::unordered_map<std::uint32_t, detail::GlyphSet::Glyph>& kept,
                  TTF_Font* ttf, const std::vector<detail::GlyphSet::Placed>& placed, int endX, Color color,
                  RenderedText& out) {
  std::vector<const detail::GlyphSet::Glyph*> glyphs;
  glyphs.reserve(placed.size());
  for (const auto& p : placed) {
    const auto& g = GlyphOf(set, kept, ttf, p.cp);
    if (!g.ok) return false;
    glyphs.push_back(&g);
  }
  const int outline = TTF_GetFontOutline(ttf);
  const TextBox box = Measure(placed, glyphs, endX, TTF_FontHeight(ttf), outline);
  if (box.w == 0) return false;
  std::vector<std::uint8_t> alpha(static_cast<std::size_t>(box.w) * static_cast<std::size_t>(box.h));
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const auto& g = *glyphs[i];
    const int ox = box.xstart + Floor26(placed[i].x) - g.penX;
    const int oy = box.ystart + Floor26(placed[i].y) - g.penY;
    const int x0 = std::max(0, -ox), x1 = std::min(g.w, box.w - ox);
    for (int y = std::max(0, -oy); y < g.h && y + oy < box.h; ++y) {
      const std::uint8_t* from = g.alpha.data() + static_cast<std::ptrdiff_t>(y) * g.w;
      std::uint8_t* to = alpha.data() + static_cast<std::ptrdiff_t>(y + oy) * box.w + ox;
      for (int x = x0; x < x1; ++x) to[x] |= from[x];
    }
  }
  out.width = box.w;
  out.height = box.h;
  out.argb.resize(alpha.size());
  const Uint32 rgb = color & 0xFFFFFFu;
  for (std::size_t i = 0; i < alpha.size(); ++i) out.argb[i] = static_cast<Uint32>(alpha[i]) << 24 | rgb;
  return true;
}

// The text put together from kept glyphs; false when it must be rendered
// whole (a font without anti-aliasing, a glyph the model does not cover).
// `drawn` tells whether the text has pixels at all.
bool Compose(detail::Font& font, const std::string& utf8, Color color, Color edgeColor, RenderedText& out,
             bool& drawn) {
  const bool aa = font.type == FontAntialias || font.type == FontAntialiasEdge;
  if (!aa) return false;
  detail::GlyphSet* set = GlyphsOf(font);
  if (!set) return false;
  std::vector<detail::GlyphSet::Placed> placed;
  int endX = 0;
  if (!Shape(*set, utf8, AscentOf(font.body), placed, endX)) return false;
  for (const auto& p : placed) {
    if (!GlyphOf(*set, set->body, font.body, p.cp).ok) return false;
    if (font.edge && !GlyphOf(*set, set->edge, font.edge, p.cp).ok) return false;
  }
  drawn = ComposeLayer(*set, set->body, font.body, placed, endX, color, out);
  if (!drawn || !font.edge) return true;
  RenderedText edge;
  if (!ComposeLayer(*set, set->edge, font.edge, placed, endX, edgeColor, edge)) return true;
  edge.offset = TTF_GetFontOutline(font.edge);
  // The body over the edge, blended as SDL blits a surface with alpha.
  const int w = std::min(out.width, edge.width - edge.offset), h = std::min(out.height, edge.height - edge.offset);
  if (w > 0 && h > 0) {
    detail::MixRows(detail::PixelMix{detail::PixelRule::PixelAlpha}, out.argb.data(), out.width,
                    edge.argb.data() + static_cast<std::ptrdiff_t>(edge.offset) * edge.width + edge.offset, edge.width,
                    w, h);
  }
  out = std::move(edge);
  return true;
}

// The cache entry of a text, rendering it when it is not cached.
detail::TextEntry* CachedText(FontHandle handle, detail::Font& font, const std::string& sjis, Color color,
                              Color edgeColor) {
  auto& st = S();
  const bool hasEdge = font.edge != nullptr;
  detail::TextKey key{handle, color, hasEdge ? edgeColor : 0, sjis};
  auto it = st.textCache.find(key);
  if (it != st.textCache.end()) {
    if (!it->second.kept) st.textLru.splice(st.textLru.begin(), st.textLru, it->second.lru);
    return &it->second;
  }
  const std::string utf8 = SjisToUtf8(sjis);
  if (utf8.empty()) return nullptr;
  RenderedText text;
  bool drawn = false;
  if (!(st.shortcuts && Compose(font, utf8, color, edgeColor, text, drawn))) {
    text = RenderedText{};
    drawn = RenderWhole(font, utf8, color, edgeColor, text);
  }
  if (!drawn) return nullptr;
  detail::TextEntry entry;
  entry.width = text.width;
  entry.height = text.height;
  entry.offset = text.offset;
  // The headless back buffer draws text from its pixels; the window's
  // renderer from a texture.
  if (st.backSurface) {
    entry.argb = std::move(text.argb);
  } else {
    entry.texture = detail::TextureFromPixels(text.argb, text.width, text.height);
    if (!entry.texture) return nullptr;
  }
  ++st.textRenders;

  if (st.textCache.size() - st.keptTexts >= detail::kTextCacheLimit && !st.textLru.empty()) {
    auto old = st.textCache.find(st.textLru.back());
    if (old != st.textCache.end()) {
      if (old->second.texture) SDL_DestroyTexture(old->second.texture);
      st.textCache.erase(old);
    }
    st.textLru.pop_back();
  }
  st.textLru.push_front(key);
  entry.lru = st.textLru.begin();
  return &st.textCache.emplace(std::move(key), std::move(entry)).first->second;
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
  int pointSize = size;
  if (measured > 0 && measured != size) {
    pointSize = std::max(1, static_cast<int>(std::lround(static_cast<double>(size) * size / measured)));
    TTF_SetFontSize(body, pointSize);
  }
  const int style = thickness >= 7 ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
  TTF_SetFontStyle(body, style);
  TTF_Font* edge = nullptr;
  if (fontType == FontEdge || fontType == FontAntialiasEdge) {
    edge = OpenAt(*found, size);
    if (edge) {
      if (pointSize != size) TTF_SetFontSize(edge, pointSize);
      TTF_SetFontStyle(edge, style);
      TTF_SetFontOutline(edge, 1);  // set once: changing it flushes the glyph cache
    }
  }
  detail::Font f;
  f.body = body;
  f.edge = edge;
  f.size = size;
  f.type = fontType;
  f.pointSize = pointSize;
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
  detail::Font* f = GetFont(font);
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
  detail::FlushClear();
  detail::ApplyDrawState(e->texture, &e->applied, true);
  return SDL_RenderCopy(S().renderer, e->texture, nullptr, &dst) == 0 ? 0 : -1;
}

int PrepareTextDraw(const char* sjis, Color color, FontHandle font, Color edgeColor) {
  detail::Font* f = GetFont(font);
  auto& st = S();
  if (!f || !sjis || !*sjis || !detail::Drawable() || !st.shortcuts) return 0;
  const bool known = st.textCache.count(detail::TextKey{font, color, f->edge ? edgeColor : 0, sjis}) != 0;
  detail::TextEntry* e = CachedText(font, *f, sjis, color, edgeColor);
  if (!e || e->kept || st.keptTexts >= detail::kKeptTextLimit) return 0;
  st.textLru.erase(e->lru);
  e->kept = true;
  ++st.keptTexts;
  return known ? 0 : 1;
}

int PrepareText(const char* sjis, FontHandle font) {
  detail::Font* f = GetFont(font);
  if (!f || !sjis || !*sjis || !S().shortcuts) return 0;
  if (f->type != FontAntialias && f->type != FontAntialiasEdge) return 0;
  detail::GlyphSet* set = GlyphsOf(*f);
  if (!set) return 0;
  const std::string utf8 = SjisToUtf8(sjis);
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;  // inside a character
    const std::uint32_t cp = CodePointAt(utf8, i);
    GlyphOf(*set, set->body, f->body, cp);
    if (f->edge) GlyphOf(*set, set->edge, f->edge, cp);
  }
  return 0;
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

void ReleaseTextCache() {
  auto& st = S();
  for (auto& [key, entry] : st.textCache) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  }
  st.textCache.clear();
  st.textLru.clear();
  st.keptTexts = 0;
}

void ReleaseText() {
  auto& st = S();
  ReleaseTextCache();
  for (Font& f : st.fonts) {
    if (f.body) TTF_CloseFont(f.body);
    if (f.edge) TTF_CloseFont(f.edge);
  }
  st.fonts.clear();
  st.glyphSets.clear();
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
