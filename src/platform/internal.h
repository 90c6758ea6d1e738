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
  SDL_Texture* texture = nullptr;
  AppliedDrawState applied;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> alpha;  // width x height, to find blank cells
  std::vector<Uint32> argb;         // the pixels, kept only where pictures are tinted in memory
};

// A picture with its brightness multiplied in, for the software renderer
// (whose colour modulation runs per pixel through its slowest blitters).
struct TintedImage {
  SDL_Texture* texture = nullptr;
  AppliedDrawState applied;
};

struct Image {
  int texture = -1;  // index into State::textures
  SDL_Rect src{};
  bool blank = false;   // every pixel fully transparent: drawing it changes nothing
  bool opaque = false;  // every pixel fully opaque: drawn at full opacity it hides what lay under it
};

struct RegisteredFont {
  std::shared_ptr<std::vector<std::uint8_t>> bytes;
  std::vector<std::string> families;  // UTF-8
};

struct Font {
  TTF_Font* body = nullptr;
  TTF_Font* edge = nullptr;  // only for the edge types
  int size = 0;
  int type = 0;
  std::shared_ptr<std::vector<std::uint8_t>> bytes;  // keeps the font data alive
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
  SDL_Texture* texture = nullptr;
  AppliedDrawState applied;
  int width = 0, height = 0;
  int offset = 0;  // the texture's top-left is (x - offset, y - offset)
  std::list<TextKey>::iterator lru;
};

struct Voice {
  int channel = -1;        // mixer channel, -1 none
  std::int64_t start = 0;  // muted mixer: start time in micros
  bool active = false;     // muted mixer: started and not stopped
  bool loop = false;
};

struct Sound {
  Mix_Chunk* chunk = nullptr;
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
constexpr std::size_t kDebugLines = 20;

struct State {
  bool initialised = false;
  bool shutDown = false;  // Shutdown called since the last Init
  bool quit = false;
  bool headless = false;

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* backTarget = nullptr;   // window backend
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
  bool drawCovered = false;       // image draws are logged but not rasterised
  bool opaqueCopy = true;         // opaque pictures at full opacity are copied, not blended
  bool softwareRenderer = false;  // the renderer draws in memory on the CPU
  bool tintInMemory = true;       // darkened pictures are drawn from tinted copies there

  std::vector<Texture> textures;
  std::unordered_map<std::string, int> textureByPath;
  std::vector<Image> images;
  std::unordered_map<std::uint64_t, TintedImage> tinted;  // by image handle and brightness
  std::size_t tintedBytes = 0;

  std::vector<RegisteredFont> registeredFonts;
  std::vector<Font> fonts;
  std::map<TextKey, TextEntry> textCache;
  std::list<TextKey> textLru;  // front = most recent
  std::int64_t textRenders = 0;
  int consoleFont = -2;  // -2 not tried yet, -1 unavailable

  std::vector<Sound> sounds;
  bool audioOpen = false;
  bool audioFailureLogged = false;
  std::vector<std::pair<int, int>> channelOwner;  // (sound, voice) per channel

  std::array<Pad, 4> pads{};
  std::array<std::uint8_t, 256> scriptedKeys{};
  std::array<int, 4> scriptedPads{};
  std::vector<headless::DrawCall> drawLog;

  std::vector<std::string> debugLines;
  std::vector<std::string> missingFiles;  // UTF-8 paths that failed to open or load
  std::vector<std::string> messageBoxes;
};

State& S();
Settings& MutableSettings();

// Drawing helpers shared by images and text.
void ApplyClip();
bool Drawable();
// Text is always drawn unsmoothed: `nearest` overrides the filter setting.
// Hands the current draw state to a texture, sending only what changed.
// An opaque picture (every pixel of its cut at full alpha) drawn at full
// opacity is copied without blending: the result is the same, the copy is
// several times cheaper on the software renderer.
// A tinted copy already carries the brightness: `tinted` draws it unmodulated.
void ApplyDrawState(SDL_Texture* texture, AppliedDrawState* applied, bool nearest = false, bool opaque = false,
                    bool tinted = false);
void RecordDraw(headless::DrawCall call);
void ReleaseTinted();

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
void ReleaseImages();
void ReleaseSounds();
void OpenAudio();
void ReleasePads();
void HandlePadEvent(const SDL_Event& e);

}  // namespace plat::detail
