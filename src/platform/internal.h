// Shared state of the platform layer's source files. Only src/platform/*.cpp
// include this (and SDL).
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/blit.h"
#include "platform/platform.h"

namespace plat::detail {

// The draw settings last handed to a texture, so that a draw only calls SDL
// for the ones that changed.
struct AppliedDrawState {
  bool valid = false;
  Uint8 alpha = 0, r = 0, g = 0, b = 0;
  SDL_ScaleMode scale = SDL_ScaleModeNearest;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
};

struct Texture {
  // Where the layer draws pictures itself (the headless back buffer) the
  // SDL texture is made only when a draw needs SDL after all.
  SDL_Texture* texture = nullptr;
  AppliedDrawState applied;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> alpha;  // width x height, to find blank and opaque cuts
  std::vector<Uint32> argb;         // the pixels, kept where the layer draws pictures itself
};

// How a picture was last drawn from a prepared copy by the layer's own
// loops: the same draw again (same size, draw state, and wholly on the screen
// or not) takes the rule and the copy from here instead of working them out.
// A picture keeps one for draws wholly on the screen and one for draws
// reaching past its edge, which take another rule: tiles and sprites along
// the edges would otherwise replace the note every other draw.
struct OwnDrawMemo {
  int w = 0, h = 0;
  std::uint8_t alpha = 0, r = 0, g = 0, b = 0;
  int filter = 0;
  bool inside = false;
  std::uint64_t generation = 0;  // of the prepared copies; 0: nothing kept
  PixelMix mix;                  // the rule the copy is drawn by
  const Uint32* from = nullptr;  // the prepared copy, w pixels a row
  bool uniform = false;          // all rows of the copy alike: its first row is read for every row
};

struct Image {
  int texture = -1;  // index into State::textures
  SDL_Rect src{};
  bool blank = false;   // every pixel fully transparent: drawing it changes nothing
  bool opaque = false;  // every pixel fully opaque: drawn at full opacity it hides what lay under it
  bool uniform = false;  // every pixel the same: drawn unscaled, each of its rows gives what its first row gives
  OwnDrawMemo memo[2];  // [1]: drawn wholly on the screen, [0]: reaching past its edge
};

struct RegisteredFont {
  std::shared_ptr<std::vector<std::uint8_t>> bytes;
  std::vector<std::string> families;  // UTF-8
};

// The glyphs of a font kept apart, so a text is put together from them
// instead of being rendered whole (text.cpp).
struct GlyphSet;

struct Font {
  TTF_Font* body = nullptr;
  TTF_Font* edge = nullptr;  // only for the edge types
  int size = 0;
  int type = 0;
  int pointSize = 0;                                 // the size the TrueType fonts were opened at
  std::shared_ptr<std::vector<std::uint8_t>> bytes;  // keeps the font data alive
  std::shared_ptr<GlyphSet> glyphs;                  // made on first use
};

// Font data, point size and style: what the glyphs of a font depend on.
struct GlyphSetKey {
  const void* bytes;
  int pointSize, style;
  bool operator<(const GlyphSetKey& o) const {
    if (bytes != o.bytes) return bytes < o.bytes;
    if (pointSize != o.pointSize) return pointSize < o.pointSize;
    return style < o.style;
  }
};

struct TextKey {
  int font;
  Color color;
  Color edge;
  std::string bytes;
  bool operator<(const TextKey& o) const {
    if (font != o.font) return font < o.font;
    if (color != o.color) return color < o.color;
    if (edge != o.edge) return edge < o.edge;
    return bytes < o.bytes;
  }
};

struct TextEntry {
  SDL_Texture* texture = nullptr;  // made on first use where the layer draws text itself
  AppliedDrawState applied;
  std::vector<Uint32> argb;  // the rendered text, kept where the layer draws text itself
  int width = 0, height = 0;
  int offset = 0;     // the texture's top-left is (x - offset, y - offset)
  bool kept = false;  // prepared ahead (PrepareTextDraw): never dropped for newer texts, not in the LRU list
  std::list<TextKey>::iterator lru;
};

// A picture (texture number), its source rectangle, the size it is scaled
// to, the filter, and how it is modulated in advance (see DrawOwn).
struct PreparedKey {
  int picture, x, y, w, h, toW, toH;
  bool linear;
  std::uint64_t look;
  bool operator==(const PreparedKey&) const = default;
};
struct PreparedKeyHash {
  std::size_t operator()(const PreparedKey& k) const {
    std::size_t h = static_cast<std::size_t>(k.picture);
    for (int v : {k.x, k.y, k.w, k.h, k.toW, k.toH, static_cast<int>(k.linear)})
      h = h * 1000003u ^ static_cast<std::size_t>(v);
    return h * 1000003u ^ static_cast<std::size_t>(k.look);
  }
};

struct Voice {
  int channel = -1;        // mixer channel, -1 none
  std::int64_t start = 0;  // muted mixer: start time in micros
  bool active = false;     // muted mixer: started and not stopped
  bool loop = false;
};

struct Sound {
  Mix_Chunk* chunk = nullptr;      // decoded whole (short sounds)
  Mix_Music* music = nullptr;      // decoded as it plays (long sounds)
  std::vector<std::uint8_t> file;  // a streamed sound's file bytes, read by `music`
  std::string path;
  std::int64_t durationMicros = 0;
  std::vector<Voice> voices;
  int next = 0;
  int volume = 255;
  int plays = 0;
};

struct Pad {
  SDL_GameController* controller = nullptr;
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID id = -1;
};

constexpr std::size_t kTextCacheLimit = 512;
constexpr std::size_t kKeptTextLimit = 64;
constexpr std::size_t kDebugLines = 20;

struct State {
  bool initialised = false;
  bool shutDown = false;  // Shutdown called since the last Init
  bool quit = false;
  bool headless = false;

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* backTarget = nullptr;   // window backend
  SDL_Texture* scaleTarget = nullptr;  // window backend: the screen at a whole factor, for sharp scaling
  int scaleTargetFactor = 0;
  SDL_Surface* backSurface = nullptr;  // headless backend

  std::int64_t frames = 0;
  // Frame pacing (window backend).
  std::int64_t paceAnchor = 0;
  std::int64_t paceFrame = 0;
  std::int64_t lastLateness = 0;

  // Drawing state.
  int blendMode = BlendNone;
  int blendParam = 255;
  int bright[3] = {255, 255, 255};
  int filter = FilterNearest;
  bool clipOn = false;
  SDL_Rect clip{};
  bool drawCovered = false;    // image draws are logged but not rasterised
  bool screenCovered = false;  // the same, for all of a scene a whole-screen picture will cover
  bool coveredRectOn = false;  // unscaled image draws leave `coveredRect` alone
  SDL_Rect coveredRect{};
  bool shortcuts = true;      // own pixel loops and opaque copies (see SetDrawShortcuts)
  bool clearPending = false;  // own drawing: the back buffer is cleared when first drawn to

  std::vector<Texture> textures;
  std::unordered_map<std::string, int> textureByPath;
  std::vector<Image> images;
  // Pictures scaled and darkened as the software renderer has them in hand
  // before it blends. Entries are dropped only by ReleasePrepared and
  // DropUnpinnedPrepared, which also empty `recentPrepared`.
  std::unordered_map<PreparedKey, std::vector<Uint32>, PreparedKeyHash> prepared;
  // The copies a scene prepared while it loaded (PrepareImage), with their
  // size: kept when the others are dropped for the budget.
  std::unordered_map<PreparedKey, std::size_t, PreparedKeyHash> preparedPinned;
  std::size_t pinnedBytes = 0;
  // The prepared copies found last, by a cheap hash of their key: a map of
  // small tiles looks up thousands of copies a frame.
  struct RecentPrepared {
    PreparedKey key{-1, 0, 0, 0, 0, 0, 0, false, 0};
    const Uint32* pixels = nullptr;
  };
  std::array<RecentPrepared, 256> recentPrepared{};
  std::uint64_t preparedGeneration = 1;  // counts the times the copies were dropped
  // Looks not yet prepared, with the frame each was last drawn in.
  std::unordered_map<PreparedKey, std::int64_t, PreparedKeyHash> lookLastDrawn;
  std::size_t preparedBytes = 0;

  std::vector<RegisteredFont> registeredFonts;
  std::vector<Font> fonts;
  std::map<GlyphSetKey, std::shared_ptr<GlyphSet>> glyphSets;
  std::map<TextKey, TextEntry> textCache;
  std::list<TextKey> textLru;  // front = most recent (kept texts are not in it)
  std::size_t keptTexts = 0;
  std::int64_t textRenders = 0;
  int consoleFont = -2;  // -2 not tried yet, -1 unavailable

  std::vector<Sound> sounds;
  bool audioOpen = false;
  bool audioFailureLogged = false;
  std::vector<std::pair<int, int>> channelOwner;  // (sound, voice) per channel
  std::pair<int, int> musicOwner{-1, -1};         // (sound, voice) of the music stream

  std::array<Pad, 4> pads{};
  std::array<std::uint8_t, 256> scriptedKeys{};
  std::vector<int> pendingHotKeys;  // headless: F11 / F12 pressed since the last ProcessMessages
  bool windowModeToggled = false;
  std::array<int, 4> scriptedPads{};
  std::vector<headless::DrawCall> drawLog;

  std::vector<std::string> debugLines;
  std::vector<std::string> missingFiles;  // UTF-8 paths that failed to open or load
  std::vector<std::string> messageBoxes;
};

// The layer's state, made on first use. Inline: the drawing asks for it
// several times per picture.
inline State& S() {
  static State state;
  return state;
}
inline Settings& MutableSettings() {
  static Settings settings;
  return settings;
}

// Drawing helpers shared by images and text.
void ApplyClip();
inline bool Drawable() { return S().initialised && S().renderer; }
// Whether draw calls are logged (RecordDraw): the caller builds the entry only then.
inline bool Logging() { return MutableSettings().recordDrawCalls; }
// Text is always drawn unsmoothed: `nearest` overrides the filter setting.
// Hands the current draw state to a texture, sending only what changed.
// An opaque picture (every pixel of its cut at full alpha) drawn at full
// opacity is copied without blending: the result is the same, the copy is
// several times cheaper on the software renderer.
void ApplyDrawState(SDL_Texture* texture, AppliedDrawState* applied, bool nearest = false, bool opaque = false);
void RecordDraw(headless::DrawCall call);
// Whether the layer draws pictures into the back buffer with its own pixel
// loops (the headless backend, with the shortcuts on).
bool OwnDrawing();
// Draws the src rectangle of ARGB pixels (pitch in pixels, `height` rows)
// into dst with the current draw state, with the layer's own loops giving
// the bytes the software renderer gives; false when the draw must go
// through SDL (a scaled picture cut by the clip rectangle). `picture` names
// the pixels for the cache of prepared copies (-1: not cached); `memo`, when
// given, the picture's two notes. `uniform` says every pixel of src is the
// same: an unscaled draw then reads one row of the pixels (or of the copy
// prepared from them) for all rows, which touches a screenful of memory
// less and gives the same bytes.
bool DrawOwn(const Uint32* pixels, int pitch, int height, const SDL_Rect& src, const SDL_Rect& dst, bool nearest,
             bool opaque, int picture, OwnDrawMemo* memo = nullptr, bool uniform = false);
// Makes the kept copy DrawOwn would prepare for the same draw (a modulated
// look or a scaled size of a numbered picture), so that its first draw
// already finds it. Draws nothing.
void PrepareOwn(const Uint32* pixels, int pitch, int height, const SDL_Rect& src, const SDL_Rect& dst, bool nearest,
                bool opaque, int picture);
// Clears the back buffer now if a clear is pending (before anything reads
// or draws it other than our own loops).
void FlushClear();
// An SDL texture holding ARGB pixels (for draws that need SDL).
SDL_Texture* TextureFromPixels(const std::vector<Uint32>& argb, int w, int h);
void ReleasePrepared();
// Drops the prepared copies but those a scene prepared while it loaded.
void DropUnpinnedPrepared();
// Decodes PNG bytes, and only PNG: the game ships no other picture format, so
// a file of any other kind (whatever its name) never reaches another decoder.
// Returns nullptr when the bytes are not a readable PNG.
SDL_Surface* DecodePng(const std::vector<std::uint8_t>& bytes);

// Reports a problem with a file on the debug console. Paths are UTF-8 and the
// console takes Shift-JIS, so the path is converted first.
void LogPath(const char* what, const char* utf8Path);

// Files: reads a whole file through the file facility (archive or loose).
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>* out);
void ResetFiles();
// The key data archives are opened with.
const std::string& ArchiveKey();

// Fonts and text.
void DrawDebugConsole();
void ReleaseText();
// Drops the rendered texts (the fonts stay).
void ReleaseTextCache();
void ReleaseImages();
void ReleaseSounds();
void OpenAudio();
void ReleasePads();
void HandlePadEvent(const SDL_Event& e);
// F11 (87), F12 (88) or Alt+Enter (28) pressed: see TakeWindowModeToggle.
void HandleHotKey(int code);

}  // namespace plat::detail
