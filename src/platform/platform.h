// The platform layer: window, frame pacing, images, fonts, text, input, sound,
// files and archive, clock, random numbers, debug console and message box.
//
// Game code talks to the machine only through this header. Everything is
// addressed by small integer handles: images, sounds and fonts are -1 on
// failure, files are 0 on failure, and drawing, playing or stopping a bad
// handle does nothing. Strings handed to drawing, the debug console and the
// message box are Shift-JIS (code page 932) bytes, as everywhere in the game;
// file paths are the bytes on disk (UTF-8 literals in our sources).
//
// Two backends sit behind this interface (chosen with Configure before Init):
//  - Window: an SDL2 window, a 640 x 480 back buffer scaled into it with the
//    aspect ratio kept, real audio, keyboard and game controllers, and a
//    60 Hz frame limiter in Present.
//  - Headless: the same drawing into an off-screen 640 x 480 image, scripted
//    input, a virtual clock that advances exactly 1/60 s per Present, and a
//    silent mixer that still tracks what is playing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

using ImageHandle = int;
using SoundHandle = int;
using FontHandle = int;
using FileHandle = int;

// ---------------------------------------------------------------------------
// Configuration (before Init)

enum class Backend { Window, Headless };

struct Settings {
  Backend backend = Backend::Window;
  // Random seed. The window game seeds from the clock when seedFromClock is
  // set; tests and the headless driver use a fixed seed.
  std::uint64_t seed = 1;
  bool seedFromClock = false;
  // Window backend: use vsync when the display runs at 60 Hz. The frame
  // limiter paces Present either way.
  bool vsync = true;
  // Window backend: wait in Present for the next 1/60 s deadline. Benchmarks
  // turn this off to measure the raw cost of a frame.
  bool paceFrames = true;
  // Headless backend: keep a log of the draw calls (see DrawLog).
  bool recordDrawCalls = false;
  // Write debug-console lines to standard error as well.
  bool debugToStderr = true;
};

void Configure(const Settings& settings);
const Settings& CurrentSettings();

// ---------------------------------------------------------------------------
// Where the game's files live

// A data folder counts as the game's only when it holds this file, whose first
// line is kDataMarkerText (loose, or inside data.dom when the data is packed).
inline constexpr const char* kDataMarker = "data/vesperine-data.txt";
inline constexpr const char* kDataMarkerText = "Vesperine game data";

struct GameFolders {
  // Folder holding data/ (or data.dom); "" when no data folder was found.
  std::string dataRoot;
  // Folder under which the options, saves and score are written with their
  // usual relative paths (data/option/..., data/save/...): dataRoot itself in
  // portable mode, else the player's folder; "" when there is none.
  std::string userRoot;
  bool portable = false;
  // Every data folder looked at, in order (for the message when none counts).
  std::vector<std::string> searched;
};

// Looks for the data beside the executable (a build or unpacked folder), then
// in the installed place relative to it (<exeDir>/../share/vesperine for a
// game in <prefix>/bin). A game run from a writable build or unpacked folder
// keeps the player's files there (portable mode); an installed one, or one
// whose folder cannot be written, keeps them in the player's folder:
// $XDG_DATA_HOME/vesperine when that is an absolute path, else
// $HOME/.local/share/vesperine. Touches nothing.
GameFolders FindGameFolders(const std::string& exeDir, const char* xdgDataHome, const char* home);
// The player's folder for these environment values ("" when neither is set).
std::string PlayerFolder(const char* xdgDataHome, const char* home);
// FindGameFolders for this process; when the data is found, reads data from
// dataRoot from now on (SetDataRoot), creates userRoot and makes it the
// working directory.
GameFolders UseGameFolders();

// Folder that relative paths given to the file facility (and so to images,
// sounds and fonts) are read from; "" (the default) is the working directory.
// Files the game writes itself are not affected. Lasts until Shutdown.
void SetDataRoot(const char* folder);

// ---------------------------------------------------------------------------
// Window and frame

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

void SetWindowTitle(const char* utf8Title);
// enable: the user may resize the window; stretch: the screen image is
// scaled to fit it.
void SetWindowResizable(int enable, int stretch);
// Screen mode of the back buffer. Only 640 x 480 x 32 is supported; returns 0
// on success, -1 otherwise.
int SetScreenMode(int width, int height, int bits, int refreshHz);
// 1 windowed, 0 full screen (desktop resolution, no mode change). Takes
// effect at Init when called before it, and at once after it. Returns 0.
int SetWindowed(int windowed);
int IsWindowed();
// The layer keeps no log file; kept so start-up reads as a sequence of
// settings. 0 switches the log off.
void SetLogFile(int on);
// Window icon by resource number; 103 is the game's own icon.
void SetWindowIcon(int resourceId);
void SetMouseVisible(int visible);
void SetRunWhenInactive(int run);

// Returns 0 on success, -1 on failure (with a line on standard error that
// says why). The window backend fails when no display can be reached, rather
// than drawing into an invisible off-screen window, unless SDL_VIDEODRIVER
// asks for such a driver by name.
int Init();
void Shutdown();
int IsInitialised();

// Makes the back buffer the draw target. Returns 0 on success.
int SetDrawTargetBack();
// Processes pending window events. Returns 0 to go on, -1 when the window was
// closed or the layer was shut down.
int ProcessMessages();
// Clears the back buffer to black. Returns 0 on success, -1 after Shutdown.
int ClearScreen();
// Shows the back buffer and waits for the next frame deadline (1/60 s after
// the previous one). Headless: advances the virtual clock by 1/60 s.
int Present();
// Number of Present calls since Init.
std::int64_t FrameCount();

// Writes the back buffer as a PNG. Returns 0 on success.
int SaveScreenshot(const char* path);

// Keys the platform handles itself in both backends, at ProcessMessages: F11
// and Alt+Enter toggle full screen, F12 saves a screenshot of the last frame
// (SaveScreenshotToPictures). The game still sees these keys as usual.
// Returns 1 once after the player toggled full screen with those keys, so the
// game can remember the choice; 0 otherwise.
int TakeWindowModeToggle();
// The folder screenshots go to: Vesperine in the player's pictures folder
// ($XDG_PICTURES_DIR, as an absolute path in the environment or in
// user-dirs.dirs of $XDG_CONFIG_HOME or ~/.config, else ~/Pictures); "" when
// there is no home folder.
std::string ScreenshotFolder(const char* xdgPicturesDir, const char* xdgConfigHome, const char* home);
// Writes the back buffer into the screenshot folder of this process's
// environment as vesperine-YYYY-MM-DD_HH-MM-SS.png (with -2, -3, ... when the
// name is taken) and says where on standard error. Returns the path, or "" on
// failure (also said on standard error).
std::string SaveScreenshotToPictures();

// How the 640 x 480 screen is shown in an output (window or full screen) of a
// given size: the destination rectangle, kept in aspect and centred. Pixel
// sharp: at a whole factor the screen is scaled with nearest-neighbour only
// (smooth false); at other sizes it is first scaled by the whole part of the
// factor with nearest-neighbour (prescale, 1 for none) and the rest is done
// with bilinear filtering. Without stretching the screen is shown 1:1.
struct ScreenScaling {
  int x = 0, y = 0, w = 0, h = 0;
  int prescale = 1;
  bool smooth = false;
};
ScreenScaling PlanScreenScaling(int outputWidth, int outputHeight, bool stretch);
// Factor of the first window: the largest whole multiple of 640 x 480, at
// most 3, that fits the desktop's usable area; 1 when none does.
int FirstWindowScale(int usableWidth, int usableHeight);
// Copies the back buffer as 640 x 480 RGBA bytes (row-major). Returns 0 on
// success.
int ReadScreenPixels(std::vector<std::uint8_t>& rgba);

// ---------------------------------------------------------------------------
// Files and archive
//
// When archive use is on and "<folder>.<extension>" exists for the first
// folder of a path (for example "data.dom" for "data/..."), paths under that
// folder are read from the archive; otherwise from loose files.

// These settings last until Shutdown (which turns archive use off again). The
// key defaults to the build's VSP_ARCHIVE_KEY.
void SetArchiveUse(int on);
void SetArchiveExtension(const char* extension);
// The key string the archive was packed with (10 characters).
void SetArchiveKey(const char* key);

// Size in bytes, or -1 when the file does not exist.
std::int64_t FileSize(const char* path);
// Opens for reading. Returns 0 on failure.
FileHandle FileOpen(const char* path);
// Reads up to size bytes; returns the number read (0 at the end or on a bad
// handle).
std::int64_t FileRead(void* dst, std::int64_t size, FileHandle handle);
// Returns the next byte (0..255), or -1 at the end or on a bad handle.
int FileGetChar(FileHandle handle);
int FileClose(FileHandle handle);

// ---------------------------------------------------------------------------
// Debug console: formatted Shift-JIS lines drawn over the screen at Present
// (the newest lines, top-left) and written to standard error in UTF-8.

void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The lines currently kept by the console (Shift-JIS), oldest first.
std::vector<std::string> DebugLines();
void ClearDebugConsole();
// Paths (UTF-8) that could not be opened or loaded since Init, in order:
// files, images and sounds. Content checks use it to find missing assets.
std::vector<std::string> FailedLoads();

// ---------------------------------------------------------------------------
// Clock and random numbers

// High-resolution clock in microseconds.
std::int64_t NowMicros();
// Uniform over 0..n with both ends included; 0 for n <= 0.
int Random(int n);
void SeedRandom(std::uint64_t seed);

// ---------------------------------------------------------------------------
// Message box with an OK button. Title and text are Shift-JIS like all game
// text; `utf8Note`, when given, follows the text after an empty line as it is
// (file paths and what to do, which need not fit Shift-JIS). The box shows
// UTF-8; the same words go to standard error as one line, whether a box could
// be shown or not (no display, headless backend, before Init or after
// Shutdown).

void MessageBox(const char* title, const char* text, const char* utf8Note = nullptr);
// The boxes shown since Init, as "title\ntext" (with "\n\nnote" when there is
// a note) in UTF-8.
std::vector<std::string> ShownMessageBoxes();

// ---------------------------------------------------------------------------
// Images

enum BlendMode { BlendNone = 0, BlendAlpha = 1 };
enum FilterMode { FilterNearest = 0, FilterBilinear = 1 };

// Loads a PNG whole. Returns -1 on failure.
ImageHandle LoadImage(const char* path);
// Loads a PNG cut into cells of cellW x cellH, `across` per row and `down`
// rows, and stores `count` handles (row by row) into out. If the file is
// missing or smaller than the grid, every handle is -1 and -1 is returned;
// otherwise 0.
int LoadCutImage(const char* path, int count, int across, int down, int cellW, int cellH, ImageHandle* out);
// Size of an image or cell; -1 on a bad handle.
int ImageSize(ImageHandle handle, int* width, int* height);

// Draws at an integer point (top-left corner), always with the picture's
// own alpha. `transparent` is accepted for symmetry with the game's calls.
int DrawImage(int x, int y, ImageHandle handle, int transparent);
// Draws stretched into the rectangle (x1, y1)-(x2, y2). Corners are snapped
// to whole pixels by rounding half up (floor(v + 0.5)), whatever the driver.
int DrawImageStretch(float x1, float y1, float x2, float y2, ImageHandle handle, int transparent);
// Draws count pictures side by side, in order: picture i stretched into
// (edges[i], y1)-(edges[i + 1], y2) exactly as DrawImageStretch would draw
// it (edges has count + 1 entries; a handle below 0 is passed over). For
// rows of tiles: the draw state is looked at once for the row, and a picture
// drawn again as it was last drawn is copied without working its draw out
// again. -1 for a null array or a count below 1.
int DrawImageRow(const float* edges, const ImageHandle* handles, int count, float y1, float y2);

// Whether every pixel of an image or cell has alpha 255 (false for a bad
// handle). Drawn at full opacity (BlendNone) with nearest filtering it
// replaces every pixel of its rectangle, whatever the brightness.
bool ImageOpaque(ImageHandle handle);
// Prepares, with the current blend, brightness and filter, the copy of the
// picture that drawing it by DrawImage(x, y, handle) would keep (a darkened
// or see-through look is otherwise kept from its second frame on), so that
// its first draw costs no more than the later ones: a scene prepares the
// looks it draws while it loads. Changes nothing that is drawn; -1 for an
// unknown handle.
int PrepareImage(int x, int y, ImageHandle handle);
// While on, DrawImage and DrawImageStretch record their call in the draw log
// as usual but leave the screen alone: for pictures the caller knows a later
// opaque picture covers. Off again at Init.
void SetDrawCovered(int covered);
// While set, DrawImage may leave the pixels inside (x1, y1)-(x2, y2) (x2, y2
// exclusive) alone: for a picture under an area the caller knows later opaque
// pictures cover. The draw is logged as usual. SetDrawCovered(0) and Init
// clear it.
void SetDrawCoveredRect(int x1, int y1, int x2, int y2);
// While on, every DrawImage and DrawImageStretch is logged as usual but
// leaves the screen alone, whatever SetDrawCovered says: for a whole scene
// drawn under a picture that will cover the whole screen. Off again at Init.
void SetScreenCovered(int covered);
// The layer's drawing shortcuts: opaque pictures drawn at full opacity are
// copied without blending, and the headless back buffer is drawn by the
// layer's own pixel loops, which give the very bytes of SDL's software
// renderer. On by default; off draws every picture and text plainly through
// SDL, to compare the two.
void SetDrawShortcuts(int on);

// Blend mode for later drawing: BlendNone draws at full opacity, BlendAlpha
// multiplies the picture's alpha by param / 255.
void SetBlend(int mode, int param);
// Brightness (colour modulation) for later drawing, 0..255 per channel.
void SetBrightness(int r, int g, int b);
// Filtering used when a picture is scaled.
void SetFilter(int mode);
// Clip rectangle for later drawing (x2, y2 exclusive); ResetClip clears it.
void SetClip(int x1, int y1, int x2, int y2);
void ResetClip();

using Color = std::uint32_t;
// 0x00RRGGBB.
Color MakeColor(int r, int g, int b);

// ---------------------------------------------------------------------------
// Fonts and text

enum FontType {
  FontNormal = 0,
  FontEdge = 1,
  FontAntialias = 2,
  FontAntialiasEdge = 3,
};

// Registers a font file held in memory (the bytes are copied and kept for the
// rest of the run). Returns the number of faces registered, 0 on failure.
int RegisterFontMemory(const void* data, std::size_t size);
// Creates a font from a face name (Shift-JIS or UTF-8; matched against the
// family names of the registered fonts), a pixel size, a thickness (1..9;
// 7 and above draw bold) and a font type. A face that matches no registered
// font falls back to a font we ship, so text still shows. -1 on failure.
FontHandle CreateFont(const char* face, int size, int thickness, int fontType);
// Draws Shift-JIS text at a top-left point. Fonts with an edge draw it in
// edgeColor (black by default) one pixel around the glyphs. A lone lead byte
// at the end draws nothing for that byte.
int DrawText(int x, int y, const char* sjis, Color color, FontHandle font, Color edgeColor = 0);
int DrawTextF(int x, int y, Color color, FontHandle font, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// Makes the glyphs of a text ready, so that drawing texts made of them in
// this font later renders no glyph afresh (a scene prepares the texts it
// may show while it loads). Changes nothing that is drawn. Returns 0.
int PrepareText(const char* sjis, FontHandle font);
// Renders a text as DrawText would draw it in this colour, font and edge
// colour, and keeps it for the rest of the run (up to 64 texts, whatever
// other texts are drawn meanwhile), so that its first draw costs a copy: a
// scene prepares the texts of a screen that shows many new texts at once.
// Changes nothing that is drawn. Returns 1 when the text was rendered now.
int PrepareTextDraw(const char* sjis, Color color, FontHandle font, Color edgeColor = 0);
// Width in pixels of the first `length` bytes of a Shift-JIS string.
int TextWidth(const char* sjis, int length, FontHandle font);

// Shift-JIS (CP932) <-> UTF-8. Invalid or incomplete sequences are skipped.
std::string SjisToUtf8(const std::string& sjis);
std::string Utf8ToSjis(const std::string& utf8);

// ---------------------------------------------------------------------------
// Input

// Copies the state of all 256 keys (1 down, 0 up), indexed by the DirectInput
// scan codes the game uses (arrows 200/208/203/205, A 30, R 19, left Shift 42,
// D 32, S 31, E 18, Q 16, Z 44, F 33, C 46, G 34, ...).
void GetKeyboardState(std::uint8_t keys[256]);
// State word of joypad 1..4: bit 0 down, 1 left, 2 right, 3 up, bits 4..15
// buttons 1..12. 0 for a pad that is not connected. The keyboard is not
// merged here.
int GetPadState(int pad);

// Buttons of a game controller in SDL's standard layout, named after an
// Xbox-style pad (on a PlayStation-style pad A is the cross, B the circle,
// X the square and Y the triangle). A trigger counts as pressed past half way.
enum ControllerButton {
  CtrlA,
  CtrlB,
  CtrlX,
  CtrlY,
  CtrlBack,
  CtrlStart,
  CtrlLeftStick,
  CtrlRightStick,
  CtrlLeftShoulder,
  CtrlRightShoulder,
  CtrlLeftTrigger,
  CtrlRightTrigger,
  CtrlDpadUp,
  CtrlDpadDown,
  CtrlDpadLeft,
  CtrlDpadRight,
  kControllerButtonCount
};
// The pad button (1..12) a controller button is reported as, chosen so that
// the default bindings land on the usual buttons: decide A, back / jump B,
// transparency X, change view Y, run LB, reload RB, pause Start, item menu
// Back; 0 for the D-pad, which gives the direction bits. Joysticks without a
// controller mapping report their buttons 1..12 in the device's own order.
int PadButtonOf(int controllerButton);
// State word of a controller from its buttons and its left stick
// (-32768..32767 per axis, dead zone about 0.35).
int ControllerStateWord(const bool pressed[kControllerButtonCount], int leftX, int leftY);

// ---------------------------------------------------------------------------
// Sound

enum PlayMode { PlayOnce = 1, PlayLoop = 3 };

// Loads an Ogg Vorbis file with `buffers` voices (overlapping plays).
// Returns -1 on failure. Works without an audio device (silent).
SoundHandle LoadSound(const char* path, int buffers);
// Plays from the beginning (restart set) or carries on; PlayOnce in the
// background on the next voice of the ring, or PlayLoop forever on one voice
// (a loop played again stops its earlier voices first).
int PlaySound(SoundHandle handle, int mode, int restart);
int StopSound(SoundHandle handle);
// 1 while any voice of the sound plays, 0 otherwise, -1 on a bad handle.
int IsSoundPlaying(SoundHandle handle);
// How many voices of the sound play now (0 for a bad handle).
int SoundVoicesPlaying(SoundHandle handle);
// Volume 0..255 on a loudness curve; applies to voices already playing.
int SetSoundVolume(int volume, SoundHandle handle);
// Last volume set (255 after loading), -1 on a bad handle.
int SoundVolume(SoundHandle handle);
// Path a sound was loaded from ("" for a bad handle).
std::string SoundPath(SoundHandle handle);
// How many times PlaySound started the sound since loading.
int SoundPlayCount(SoundHandle handle);
// Mixer amplitude 0..128 used for a kit volume 0..255.
int MixerVolumeFor(int volume);

// ---------------------------------------------------------------------------
// Helpers exposed for tests, tools and benchmarks

// Microseconds of a performance-counter value at a frequency, without the
// overflow of counter * 1000000 (a count since boot at 10^9 Hz overflows after
// about 2.6 hours).
std::int64_t MicrosFromCounter(std::uint64_t counter, std::uint64_t frequency);
// Window backend: how late the last Present returned after its deadline, in
// microseconds (0 when on time or not pacing).
std::int64_t LastFrameLatenessMicros();
// DirectInput key code (1..255) of an SDL scancode; 0 when the key has none.
int KeyCodeForScancode(int sdlScancode);
// How many times text was rendered afresh (misses of the text cache).
std::int64_t TextRenderCount();
// Family names (UTF-8) in the 'name' table of a TrueType/OpenType file.
std::vector<std::string> FontFamilyNames(const void* data, std::size_t size);
// First family name of the font file a font handle was made from ("" if bad).
std::string FontFamily(FontHandle font);
// Length of an Ogg Vorbis stream in microseconds; -1 when it cannot be read.
std::int64_t OggDurationMicros(const void* data, std::size_t size);
// 1 when the sound device is open, 0 when sounds run muted.
int AudioDeviceOpen();

// ---------------------------------------------------------------------------
// Headless backend: scripted input and inspection

namespace headless {
// Keys and pad words reported from the next sample on, until changed.
void SetKey(int code, bool down);
void ReleaseAllKeys();
void SetPadWord(int pad, int word);  // pad 1..4
// Acts as if the user closed the window: ProcessMessages reports -1 from now
// on, until the next Init.
void CloseWindow();

struct DrawCall {
  enum Kind { Image, Stretch, Text } kind;
  int handle;  // image or font handle
  float x1, y1, x2, y2;
  std::string text;  // Text: the bytes drawn (Shift-JIS)
  Color color;
  int blendMode, blendParam;
  int r, g, b;           // brightness
  bool covered = false;  // logged under SetDrawCovered or SetScreenCovered: left off the screen
};
// Draw calls since the last ClearScreen (only when recordDrawCalls is set).
const std::vector<DrawCall>& DrawLog();
}  // namespace headless

}  // namespace plat
