// Configuration, start-up and shut-down, the window, the frame loop's
// present with its 60 Hz limiter, clock, random numbers, message box and
// screenshots.
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/internal.h"

namespace plat {
using detail::S;

namespace {

// Settings made before Init (window) that are applied when the window opens.
struct WindowPrefs {
  std::string title = "Vesperine";
  bool resizable = true;
  // Read by Present, which passes it to PlanScreenScaling on every frame.
  bool stretch = true;
  bool windowed = true;
  // ApplyWindowIcon loads the icon file only when this is 103; any other id leaves the window's
  // icon as it is.
  int iconResource = 0;
  bool mouseVisible = true;
  // Only stored; nothing here reads it back.
  bool runWhenInactive = true;
};

WindowPrefs& Prefs() {
  static WindowPrefs prefs;
  return prefs;
}

// Random numbers: xoshiro256** seeded through splitmix64.
struct Rng {
  // The state used until the first SeedRandom call.
  std::uint64_t s[4] = {1, 2, 3, 4};
};
Rng& R() {
  static Rng rng;
  return rng;
}

// Advances x by a fixed step and returns a mixed word; since x is taken by reference, SeedRandom
// draws four different words from one seed.
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// One xoshiro256** step: the result is taken from s[1] before the state is stirred, and the xors
// must keep this order.
std::uint64_t NextRandom() {
  auto& s = R().s;
  const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

constexpr std::int64_t kFrameMicrosNum = 1000000;  // frame n is at n * 10^6 / 60 us
constexpr std::int64_t kFramesPerSecond = 60;
// A Present later than this after its deadline re-anchors the limiter instead
// of running fast to catch up.
constexpr std::int64_t kReanchorMicros = 100000;

// The frequency is read once; the counter is converted with MicrosFromCounter, which avoids
// overflow.
std::int64_t RealMicros() {
  static const std::uint64_t freq = SDL_GetPerformanceFrequency();
  return MicrosFromCounter(SDL_GetPerformanceCounter(), freq);
}

// Each deadline comes straight from the frame number, so no error adds up: frame 1 is due 16666 us
// after the anchor and frame 3 exactly 50000 us after it.
std::int64_t FrameDeadline(std::int64_t anchor, std::int64_t n) {
  return anchor + n * kFrameMicrosNum / kFramesPerSecond;
}

// Called from SetWindowIcon and again after the window is created, so an id set before Init still
// takes effect. A missing or undecodable file keeps the default icon.
void ApplyWindowIcon() {
  auto& st = S();
  if (!st.window || Prefs().iconResource != 103) return;
  std::vector<std::uint8_t> bytes;
  if (!detail::ReadWholeFile("data/icon/vesperine.png", &bytes)) return;
  SDL_Surface* icon = detail::DecodePng(bytes);
  if (!icon) return;
  SDL_SetWindowIcon(st.window, icon);
  SDL_FreeSurface(icon);
}

// Resets every texture setting that would change a plain copy, so the pixels reach their target
// unblended and unmodulated, whatever the drawing code last set.
void PrepareCopy(SDL_Texture* texture, SDL_ScaleMode mode) {
  SDL_SetTextureScaleMode(texture, mode);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureAlphaMod(texture, 255);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
}

// Copies the back buffer into the window (the current target) as planned: at
// a whole factor with nearest-neighbour, else through the screen prescaled
// with nearest-neighbour by the whole part, then bilinear for the rest.
void PresentScaled(const ScreenScaling& plan) {
  auto& st = S();
  const SDL_Rect dst{plan.x, plan.y, plan.w, plan.h};
  SDL_Texture* source = st.backTarget;
  // Only a smooth plan with a whole part above 1 uses the intermediate texture; whole-factor and
  // below-2x plans copy straight from the back buffer.
  if (plan.smooth && plan.prescale > 1) {
    if (st.scaleTargetFactor != plan.prescale) {
      if (st.scaleTarget) SDL_DestroyTexture(st.scaleTarget);
      st.scaleTarget = SDL_CreateTexture(st.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                         kScreenWidth * plan.prescale, kScreenHeight * plan.prescale);
      // On failure the factor is reset to 0, so the next Present tries to create the texture
      // again.
      st.scaleTargetFactor = st.scaleTarget ? plan.prescale : 0;
    }
    // If the intermediate texture cannot be used, `source` stays the back buffer and the copy
    // below scales all the way with the chosen filter.
    if (st.scaleTarget && SDL_SetRenderTarget(st.renderer, st.scaleTarget) == 0) {
      SDL_RenderSetClipRect(st.renderer, nullptr);
      PrepareCopy(st.backTarget, SDL_ScaleModeNearest);
      SDL_RenderCopy(st.renderer, st.backTarget, nullptr, nullptr);
      SDL_SetRenderTarget(st.renderer, nullptr);
      source = st.scaleTarget;
    }
  }
  PrepareCopy(source, plan.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_RenderCopy(st.renderer, source, nullptr, &dst);
}

bool DisplayIs60Hz(SDL_Window* window) {
  SDL_DisplayMode mode;
  const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
  // A negative display index, returned when SDL cannot tell the window's display, falls back to
  // display 0; an unreadable mode counts as not 60 Hz.
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0) return false;
  return mode.refresh_rate == 60;
}

// The back buffer, renderer and window of either backend, in that order.
void DestroyDisplay() {
  auto& st = S();
  // The textures belong to the renderer and are destroyed before it.
  if (st.scaleTarget) SDL_DestroyTexture(st.scaleTarget);
  st.scaleTarget = nullptr;
  st.scaleTargetFactor = 0;
  if (st.backTarget) SDL_DestroyTexture(st.backTarget);
  if (st.renderer) SDL_DestroyRenderer(st.renderer);
  if (st.backSurface) SDL_FreeSurface(st.backSurface);
  if (st.window) SDL_DestroyWindow(st.window);
  st.backTarget = nullptr;
  st.renderer = nullptr;
  st.backSurface = nullptr;
  st.window = nullptr;
}

// SDL falls back to its off-screen or dummy video driver when no display
// can be reached; the window would then be invisible and the game would run
// unseen forever. Those drivers count only when SDL_VIDEODRIVER names them.
bool RealDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  // strstr lets SDL_VIDEODRIVER hold a list of names in which the current driver appears.
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked && std::strstr(asked, driver) != nullptr;
}

int InitWindowBackend() {
  auto& st = S();
  const Settings& set = CurrentSettings();
  // Keeps a fullscreen window from minimising when it loses focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0) {
    std::fprintf(stderr, "platform: cannot start SDL: %s\n", SDL_GetError());
    return -1;
  }
  if (!RealDisplay()) {
    std::fprintf(stderr,
                 "platform: no display found (DISPLAY and WAYLAND_DISPLAY reach none); start the game from a "
                 "desktop session, or use vesperine-headless to run it without a display\n");
    return -1;
  }
  // The window starts hidden and is shown only after the renderer, back buffer and icon are ready.
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (Prefs().resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (!Prefs().windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
  // The first window size is the largest whole multiple of the screen, up to 3, that fits the
  // usable area of display 0, or 1 when that area cannot be read.
  const int scale = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? FirstWindowScale(usable.w, usable.h) : 1;
  st.window = SDL_CreateWindow(Prefs().title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kScreenWidth * scale, kScreenHeight * scale, flags);
  if (!st.window) {
    std::fprintf(stderr, "platform: cannot open the window: %s\n", SDL_GetError());
    return -1;
  }
  SDL_SetWindowMinimumSize(st.window, kScreenWidth / 4, kScreenHeight / 4);
  Uint32 rflags = SDL_RENDERER_TARGETTEXTURE;
  // Vsync is asked for only on a 60 Hz display, so that the swap interval matches the game's frame
  // rate.
  if (set.vsync && DisplayIs60Hz(st.window)) rflags |= SDL_RENDERER_PRESENTVSYNC;
  // Falls back from an accelerated renderer, to any renderer with the same flags, to a software
  // one without vsync or target support.
  st.renderer = SDL_CreateRenderer(st.window, -1, rflags | SDL_RENDERER_ACCELERATED);
  if (!st.renderer) st.renderer = SDL_CreateRenderer(st.window, -1, rflags);
  if (!st.renderer) st.renderer = SDL_CreateRenderer(st.window, -1, SDL_RENDERER_SOFTWARE);
  // Every failure returns with part of the display built; Init tears it down with DestroyDisplay.
  if (!st.renderer) {
    std::fprintf(stderr, "platform: cannot create a renderer: %s\n", SDL_GetError());
    return -1;
  }
  st.backTarget =
      SDL_CreateTexture(st.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kScreenWidth, kScreenHeight);
  if (!st.backTarget) {
    std::fprintf(stderr, "platform: cannot create the back buffer: %s\n", SDL_GetError());
    return -1;
  }
  ApplyWindowIcon();
  SDL_ShowCursor(Prefs().mouseVisible ? SDL_ENABLE : SDL_DISABLE);
  SDL_ShowWindow(st.window);
  std::vector<std::uint8_t> mappings;
  if (detail::ReadWholeFile("data/gamecontrollerdb.txt", &mappings)) {
    SDL_RWops* rw = SDL_RWFromConstMem(mappings.data(), static_cast<int>(mappings.size()));
    // Passing 1 has SDL free the stream; a bad mapping file only clears the error and is otherwise
    // ignored.
    if (SDL_GameControllerAddMappingsFromRW(rw, 1) < 0) SDL_ClearError();
  }
  detail::OpenAudio();
  return 0;
}

int InitHeadlessBackend() {
  auto& st = S();
  // No subsystems are started: the headless backend needs no video, input or audio.
  if (SDL_Init(0) != 0) {
    std::fprintf(stderr, "platform: cannot start SDL: %s\n", SDL_GetError());
    return -1;
  }
  st.backSurface = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!st.backSurface) return -1;
  // The software renderer draws straight into backSurface, and no back-buffer texture is made, so
  // SetDrawTargetBack skips setting a target.
  st.renderer = SDL_CreateSoftwareRenderer(st.backSurface);
  if (!st.renderer) return -1;
  return 0;
}

// Brings every per-session field back to its starting value, so an Init after Shutdown starts with
// no state left from the earlier session.
void ResetSessionState() {
  auto& st = S();
  st.frames = 0;
  st.quit = false;
  st.blendMode = BlendNone;
  st.blendParam = 255;
  st.bright[0] = st.bright[1] = st.bright[2] = 255;
  st.filter = FilterNearest;
  st.clipOn = false;
  st.drawCovered = false;
  st.screenCovered = false;
  st.coveredRectOn = false;
  st.clearPending = false;
  st.scriptedKeys.fill(0);
  st.pendingHotKeys.clear();
  st.windowModeToggled = false;
  st.scriptedPads.fill(0);
  st.drawLog.clear();
  st.debugLines.clear();
  st.missingFiles.clear();
  st.messageBoxes.clear();
  st.textRenders = 0;
  st.consoleFont = -2;
  st.lastLateness = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Scaling

ScreenScaling PlanScreenScaling(int outputWidth, int outputHeight, bool stretch) {
  ScreenScaling plan;
  // Without stretching, the screen is centred at its own size; the offsets go negative when the
  // output is smaller than the screen.
  if (!stretch || outputWidth <= 0 || outputHeight <= 0) {
    plan.w = kScreenWidth;
    plan.h = kScreenHeight;
    plan.x = (outputWidth - kScreenWidth) / 2;
    plan.y = (outputHeight - kScreenHeight) / 2;
    return plan;
  }
  // The largest uniform factor that fits both ways: an output 2.5 times the screen each way gives
  // w = 2.5 * kScreenWidth and whole = 2, so the plan is smooth with prescale 2. An output of
  // exactly 3 times gives smooth false and prescale 1.
  const double scale =
      std::min(static_cast<double>(outputWidth) / kScreenWidth, static_cast<double>(outputHeight) / kScreenHeight);
  plan.w = static_cast<int>(std::floor(kScreenWidth * scale + 0.5));
  plan.h = static_cast<int>(std::floor(kScreenHeight * scale + 0.5));
  plan.x = (outputWidth - plan.w) / 2;
  plan.y = (outputHeight - plan.h) / 2;
  const int whole = std::max(1, static_cast<int>(scale));
  plan.smooth = plan.w != kScreenWidth * whole || plan.h != kScreenHeight * whole;
  plan.prescale = plan.smooth ? whole : 1;
  return plan;
}

// Returns 3 when three times the screen fits, else 2 when twice fits, else 1.
int FirstWindowScale(int usableWidth, int usableHeight) {
  int scale = 1;
  for (int k = 2; k <= 3; ++k) {
    if (kScreenWidth * k <= usableWidth && kScreenHeight * k <= usableHeight) scale = k;
  }
  return scale;
}

// ---------------------------------------------------------------------------
// Configuration

void Configure(const Settings& settings) { detail::MutableSettings() = settings; }
const Settings& CurrentSettings() { return detail::MutableSettings(); }

// ---------------------------------------------------------------------------
// Window settings

void SetWindowTitle(const char* utf8Title) {
  Prefs().title = utf8Title ? utf8Title : "";
  if (S().window) SDL_SetWindowTitle(S().window, Prefs().title.c_str());
}

void SetWindowResizable(int enable, int stretch) {
  Prefs().resizable = enable != 0;
  Prefs().stretch = stretch != 0;
  if (S().window) SDL_SetWindowResizable(S().window, enable ? SDL_TRUE : SDL_FALSE);
}

int SetScreenMode(int width, int height, int bits, int refreshHz) {
  (void)refreshHz;
  // Only the game's own size at 32 bits is accepted; the refresh rate is ignored.
  return (width == kScreenWidth && height == kScreenHeight && bits == 32) ? 0 : -1;
}

int SetWindowed(int windowed) {
  Prefs().windowed = windowed != 0;
  if (S().window) {
    SDL_SetWindowFullscreen(S().window, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  return 0;
}

int IsWindowed() { return Prefs().windowed ? 1 : 0; }

// The flag has no effect.
void SetLogFile(int on) { (void)on; }

void SetWindowIcon(int resourceId) {
  Prefs().iconResource = resourceId;
  ApplyWindowIcon();
}

void SetMouseVisible(int visible) {
  Prefs().mouseVisible = visible != 0;
  if (S().window) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// SDL keeps running and drawing while the window is inactive; the flag is
// only remembered.
void SetRunWhenInactive(int run) { Prefs().runWhenInactive = run != 0; }

// ---------------------------------------------------------------------------
// Start-up and shut-down

int Init() {
  auto& st = S();
  // A second Init while initialised does nothing and reports success.
  if (st.initialised) return 0;
  const Settings& set = CurrentSettings();
  ResetSessionState();
  st.headless = set.backend == Backend::Headless;
  st.shutDown = false;
  const int rc = st.headless ? InitHeadlessBackend() : InitWindowBackend();
  // TTF_Init runs only when the backend started, and the message is printed only for its failure;
  // any failure leaves SDL shut down.
  if (rc != 0 || TTF_Init() != 0) {
    if (rc == 0) std::fprintf(stderr, "platform: cannot start the font renderer: %s\n", TTF_GetError());
    DestroyDisplay();
    SDL_Quit();
    return -1;
  }
  IMG_Init(IMG_INIT_PNG);
  // A clock-based seed varies from run to run; otherwise set.seed makes Random repeatable.
  SeedRandom(set.seedFromClock ? static_cast<std::uint64_t>(RealMicros()) ^ SDL_GetPerformanceCounter() : set.seed);
  st.initialised = true;
  // The draw target must be set before the first clear, so that the clear reaches the back buffer.
  SetDrawTargetBack();
  ClearScreen();
  // -1 makes the first paced Present set the anchor instead of waiting.
  st.paceAnchor = -1;
  st.paceFrame = 0;
  return 0;
}

void Shutdown() {
  auto& st = S();
  if (!st.initialised) return;
  // Sounds, text, images and pads are released while SDL is still running, and audio is closed
  // before the display and SDL go.
  detail::ReleaseSounds();
  detail::ReleaseText();
  detail::ReleaseImages();
  detail::ReleasePads();
  if (st.audioOpen) {
    Mix_CloseAudio();
    Mix_Quit();
    st.audioOpen = false;
  }
  DestroyDisplay();
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  detail::ResetFiles();
  st.initialised = false;
  st.shutDown = true;
  // quit is left set, so a loop that checks it stops after Shutdown.
  st.quit = true;
}

int IsInitialised() { return S().initialised ? 1 : 0; }

// ---------------------------------------------------------------------------
// Frame

namespace detail {

// Makes the renderer's clip match clipOn and clip; code that clears the clip for work on the whole
// target calls this afterwards to restore it.
void ApplyClip() {
  auto& st = S();
  if (!st.renderer) return;
  if (st.clipOn) {
    SDL_RenderSetClipRect(st.renderer, &st.clip);
  } else {
    SDL_RenderSetClipRect(st.renderer, nullptr);
  }
}

}  // namespace detail

int SetDrawTargetBack() {
  auto& st = S();
  if (!detail::Drawable()) return -1;
  // The headless backend has no backTarget, so only the clip is applied there.
  if (st.backTarget && SDL_SetRenderTarget(st.renderer, st.backTarget) != 0) return -1;
  detail::ApplyClip();
  return 0;
}

namespace detail {

void HandleHotKey(int code) {
  // Codes 87 and 28 both toggle the window mode and leave a flag for TakeWindowModeToggle; 88
  // saves a screenshot.
  if (code == 87 || code == 28) {
    SetWindowed(IsWindowed() ? 0 : 1);
    S().windowModeToggled = true;
  } else if (code == 88) {
    SaveScreenshotToPictures();
  }
}

}  // namespace detail

// Reads the flag and clears it, so each toggle is reported once.
int TakeWindowModeToggle() {
  const bool toggled = S().windowModeToggled;
  S().windowModeToggled = false;
  return toggled ? 1 : 0;
}

int ProcessMessages() {
  auto& st = S();
  if (!st.initialised) return -1;
  if (st.headless) {
    // The list is moved out and emptied first, so hot keys queued while these are handled wait for
    // the next call.
    const std::vector<int> keys = std::move(st.pendingHotKeys);
    st.pendingHotKeys.clear();
    for (int code : keys) detail::HandleHotKey(code);
    return st.quit ? -1 : 0;
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        st.quit = true;
        break;
      case SDL_KEYDOWN: {
        // Key repeats are ignored, so holding the key toggles or saves only once.
        if (e.key.repeat) break;
        const SDL_Scancode key = e.key.keysym.scancode;
        // Alt+Return is passed as code 28, which HandleHotKey treats as a window-mode toggle.
        if (key == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)) detail::HandleHotKey(28);
        if (key == SDL_SCANCODE_F11 || key == SDL_SCANCODE_F12) detail::HandleHotKey(KeyCodeForScancode(key));
        break;
      }
      // When SDL reports lost render targets or a reset device, the back buffer is set as target
      // again and the clip re-applied.
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        SetDrawTargetBack();
        break;
      default:
        // Every other event goes to the pad handling.
        detail::HandlePadEvent(e);
        break;
    }
  }
  return st.quit ? -1 : 0;
}

int ClearScreen() {
  auto& st = S();
  if (!detail::Drawable()) return -1;
  st.drawLog.clear();
  // Our own drawing clears when the screen is first drawn to, and not at
  // all when the first picture covers all of it.
  if (detail::OwnDrawing()) {
    st.clearPending = true;
    return 0;
  }
  // The clear below ignores the clip, so the whole target turns black, and the clip is restored
  // afterwards.
  st.clearPending = false;
  SDL_RenderSetClipRect(st.renderer, nullptr);
  SDL_SetRenderDrawColor(st.renderer, 0, 0, 0, 255);
  SDL_RenderClear(st.renderer);
  detail::ApplyClip();
  return 0;
}

int Present() {
  auto& st = S();
  if (!detail::Drawable()) return -1;
  // The debug console is drawn into the back buffer before the frame is counted and shown.
  detail::DrawDebugConsole();
  ++st.frames;
  // Headless frames stop here: only the count advances, and NowMicros derives its virtual time
  // from it.
  if (st.headless) return 0;

  // The window itself becomes the target, is cleared to black for the margins, and receives the
  // scaled back buffer.
  SDL_SetRenderTarget(st.renderer, nullptr);
  SDL_RenderSetClipRect(st.renderer, nullptr);
  SDL_SetRenderDrawColor(st.renderer, 0, 0, 0, 255);
  SDL_RenderClear(st.renderer);
  int w = kScreenWidth, h = kScreenHeight;
  SDL_GetRendererOutputSize(st.renderer, &w, &h);
  PresentScaled(PlanScreenScaling(w, h, Prefs().stretch));
  SDL_RenderPresent(st.renderer);
  // Drawing for the next frame goes back to the back buffer.
  SetDrawTargetBack();

  if (!CurrentSettings().paceFrames) {
    st.lastLateness = 0;
    return 0;
  }
  // Absolute deadlines: frame n is due at anchor + n/60 s, so rounding never
  // accumulates. Sleep to about 1.5 ms before the deadline, then spin.
  if (st.paceAnchor < 0) {
    // First paced frame: count deadlines from here, so the time spent
    // starting up is not caught up afterwards.
    st.paceAnchor = RealMicros();
    st.paceFrame = 0;
    st.lastLateness = 0;
    return 0;
  }
  ++st.paceFrame;
  const std::int64_t deadline = FrameDeadline(st.paceAnchor, st.paceFrame);
  std::int64_t now = RealMicros();
  if (now < deadline) {
    // For example, 10 ms before the deadline it sleeps 8500 us, as SDL_Delay(8), then spins on the
    // clock for the rest. A gap of less than 2.5 ms is spun alone.
    const std::int64_t sleepMicros = deadline - now - 1500;
    if (sleepMicros >= 1000) SDL_Delay(static_cast<Uint32>(sleepMicros / 1000));
    while ((now = RealMicros()) < deadline) {
    }
  }
  // Zero or more: a frame that came in before its deadline waited until it was due, so only a late
  // frame shows a positive lateness.
  st.lastLateness = now - deadline;
  if (st.lastLateness > kReanchorMicros) {
    // A long stall (window dragged, machine suspended): start counting afresh
    // from now instead of running fast to catch up.
    st.paceAnchor = now;
    st.paceFrame = 0;
  }
  return 0;
}

std::int64_t FrameCount() { return S().frames; }

std::int64_t LastFrameLatenessMicros() { return S().lastLateness; }

int ReadScreenPixels(std::vector<std::uint8_t>& rgba) {
  auto& st = S();
  if (!detail::Drawable()) return -1;
  // Preset to zero, so a failed read leaves a black picture of the right size.
  rgba.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 4, 0);
  // A clear deferred by ClearScreen is carried out first, or the read would show the previous
  // frame's pixels.
  detail::FlushClear();
  if (st.backTarget) SDL_SetRenderTarget(st.renderer, st.backTarget);
  SDL_RenderSetClipRect(st.renderer, nullptr);
  // RGBA32 names the byte order R, G, B, A in memory whatever the machine's endianness.
  const int rc = SDL_RenderReadPixels(st.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), kScreenWidth * 4);
  detail::ApplyClip();
  return rc == 0 ? 0 : -1;
}

int SaveScreenshot(const char* path) {
  std::vector<std::uint8_t> rgba;
  if (!path || ReadScreenPixels(rgba) != 0) return -1;
  // The surface uses rgba's pixels without copying, so it is freed before rgba goes out of scope.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), kScreenWidth, kScreenHeight, 32,
                                                            kScreenWidth * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return -1;
  const int rc = IMG_SavePNG(surface, path);
  SDL_FreeSurface(surface);
  return rc == 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Clock and random numbers

std::int64_t MicrosFromCounter(std::uint64_t counter, std::uint64_t frequency) {
  if (frequency == 0) return 0;
  // Whole seconds and the remainder are converted apart to keep the product from overflowing:
  // counter 2.5e9 at 1e9 Hz gives 2 * 10^6 + 5e8 * 10^6 / 1e9 = 2,500,000 us.
  return static_cast<std::int64_t>((counter / frequency) * 1000000u + (counter % frequency) * 1000000u / frequency);
}

std::int64_t NowMicros() {
  const auto& st = S();
  if (CurrentSettings().backend == Backend::Headless) {
    // Virtual clock: exactly 1/60 s per Present on average.
    return st.frames * kFrameMicrosNum / kFramesPerSecond;
  }
  return RealMicros();
}

int Random(int n) {
  if (n <= 0) return 0;
  // Only the top 32 bits of the step are used.
  const std::uint64_t u = NextRandom() >> 32;
  // Scales u into 0..n, n included: with n = 5 the largest u gives (2^32 - 1) * 6 >> 32 = 5.
  return static_cast<int>((u * (static_cast<std::uint64_t>(n) + 1)) >> 32);
}

void SeedRandom(std::uint64_t seed) {
  std::uint64_t x = seed;
  // Fills all four state words from one seed through SplitMix.
  for (auto& w : R().s) w = SplitMix(x);
}

// ---------------------------------------------------------------------------
// Message box

void MessageBox(const char* title, const char* text, const char* utf8Note) {
  auto& st = S();
  const std::string t = SjisToUtf8(title ? title : "");
  std::string m = SjisToUtf8(text ? text : "");
  if (utf8Note && *utf8Note) m += std::string("\n\n") + utf8Note;
  // Each box is recorded as title, newline, text, for ShownMessageBoxes.
  st.messageBoxes.push_back(t + "\n" + m);
  std::string line;
  // Line breaks turn into single spaces for the one-line log: "a\n\nb" becomes "a b", and breaks
  // before any text are dropped.
  for (const char c : m) {
    if (c != '\n') {
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  std::fprintf(stderr, "vesperine: %s: %s\n", t.c_str(), line.c_str());
  // The window backend shows the box even before Init or after Shutdown
  // (SDL opens what it needs); without a display the line above is all.
  if (CurrentSettings().backend == Backend::Window) {
    // The box gets the window as parent only while initialised; otherwise it has none.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, t.c_str(), m.c_str(), st.initialised ? st.window : nullptr);
  }
}

// Returns a copy, so later boxes do not change a list already taken.
std::vector<std::string> ShownMessageBoxes() { return S().messageBoxes; }

}  // namespace plat
