// Keyboard and game pads. Keys are physical SDL scancodes translated to the
// DirectInput codes the game uses; pads are game controllers where SDL has a
// mapping and raw joysticks otherwise, with hot-plug.
#include <algorithm>
#include <cstdlib>

#include "platform/internal.h"

namespace plat {

using detail::S;

namespace {

struct KeyPair {
  SDL_Scancode sdl;
  int code;
};

constexpr KeyPair kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 1},       {SDL_SCANCODE_1, 2},           {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},            {SDL_SCANCODE_4, 5},           {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},            {SDL_SCANCODE_7, 8},           {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},           {SDL_SCANCODE_0, 11},          {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},      {SDL_SCANCODE_BACKSPACE, 14},  {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},           {SDL_SCANCODE_W, 17},          {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},           {SDL_SCANCODE_T, 20},          {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},           {SDL_SCANCODE_I, 23},          {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},           {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},      {SDL_SCANCODE_LCTRL, 29},      {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},           {SDL_SCANCODE_D, 32},          {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},           {SDL_SCANCODE_H, 35},          {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},           {SDL_SCANCODE_L, 38},          {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},  {SDL_SCANCODE_GRAVE, 41},      {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},   {SDL_SCANCODE_Z, 44},          {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},           {SDL_SCANCODE_V, 47},          {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},           {SDL_SCANCODE_M, 50},          {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},      {SDL_SCANCODE_SLASH, 53},      {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},       {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},    {SDL_SCANCODE_F1, 59},         {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},          {SDL_SCANCODE_F4, 62},         {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},          {SDL_SCANCODE_F7, 65},         {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},          {SDL_SCANCODE_F10, 68},        {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},  {SDL_SCANCODE_KP_7, 71},       {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},        {SDL_SCANCODE_KP_MINUS, 74},   {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},        {SDL_SCANCODE_KP_6, 77},       {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},        {SDL_SCANCODE_KP_2, 80},       {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},        {SDL_SCANCODE_KP_PERIOD, 83},  {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},         {SDL_SCANCODE_KP_ENTER, 156},  {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_KP_DIVIDE, 181},  {SDL_SCANCODE_RALT, 184},      {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, 200},         {SDL_SCANCODE_PAGEUP, 201},    {SDL_SCANCODE_LEFT, 203},
    {SDL_SCANCODE_RIGHT, 205},      {SDL_SCANCODE_END, 207},       {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209},   {SDL_SCANCODE_INSERT, 210},    {SDL_SCANCODE_DELETE, 211},
};

constexpr float kDeadZone = 0.35f;

// Turns a stick position into the direction bits of the state word: bit 0 down, 1 left, 2 right, 3
// up. SDL's y axis grows downwards, so a positive y sets bit 0. The threshold is int(0.35 * 32767)
// = 11468. For example, x = -20000 and y = 5000 give 2 (left only), since 5000 is inside the dead
// zone. A diagonal sets two bits.
int AxisBits(int x, int y) {
  const int dead = static_cast<int>(kDeadZone * 32767.0f);
  int bits = 0;
  if (y > dead) bits |= 1;
  if (x < -dead) bits |= 2;
  if (x > dead) bits |= 4;
  if (y < -dead) bits |= 8;
  return bits;
}

// Uses the same bit layout as AxisBits, so a hat and a stick can be ORed into one word and pushing
// both the same way sets the bit only once.
int HatBits(Uint8 hat) {
  int bits = 0;
  if (hat & SDL_HAT_DOWN) bits |= 1;
  if (hat & SDL_HAT_LEFT) bits |= 2;
  if (hat & SDL_HAT_RIGHT) bits |= 4;
  if (hat & SDL_HAT_UP) bits |= 8;
  return bits;
}

// SDL's button for each of ours, in the order of ControllerButton; the
// triggers are axes.
constexpr SDL_GameControllerButton kSdlButtons[kControllerButtonCount] = {
    SDL_CONTROLLER_BUTTON_A,              // CtrlA
    SDL_CONTROLLER_BUTTON_B,              // CtrlB
    SDL_CONTROLLER_BUTTON_X,              // CtrlX
    SDL_CONTROLLER_BUTTON_Y,              // CtrlY
    SDL_CONTROLLER_BUTTON_BACK,           // CtrlBack
    SDL_CONTROLLER_BUTTON_START,          // CtrlStart
    SDL_CONTROLLER_BUTTON_LEFTSTICK,      // CtrlLeftStick
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,     // CtrlRightStick
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,   // CtrlLeftShoulder
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,  // CtrlRightShoulder
    SDL_CONTROLLER_BUTTON_INVALID,        // CtrlLeftTrigger
    SDL_CONTROLLER_BUTTON_INVALID,        // CtrlRightTrigger
    SDL_CONTROLLER_BUTTON_DPAD_UP,        // CtrlDpadUp
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,      // CtrlDpadDown
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,      // CtrlDpadLeft
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,     // CtrlDpadRight
};

// Reads every mapped button, then fills the two INVALID slots (the triggers) from their axes. A
// trigger counts past 16384, about half of its 0..32767 range. ControllerStateWord then builds the
// word from the left stick and the pressed array, the same function the header offers for tests.
int ControllerWord(SDL_GameController* c) {
  bool pressed[kControllerButtonCount] = {};
  for (int b = 0; b < kControllerButtonCount; ++b) {
    if (kSdlButtons[b] != SDL_CONTROLLER_BUTTON_INVALID) pressed[b] = SDL_GameControllerGetButton(c, kSdlButtons[b]);
  }
  pressed[CtrlLeftTrigger] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16384;
  pressed[CtrlRightTrigger] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16384;
  return ControllerStateWord(pressed, SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX),
                             SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
}

// Unmapped devices only: axes 0 and 1 stand in for the stick and hat 0 for the D-pad. Device
// buttons 0..11 go straight to bits 4..15 in the device's own order, so button 0 sets bit 4 (pad
// button 1). Any buttons past 12 are ignored.
int JoystickWord(SDL_Joystick* j) {
  int word = 0;
  if (SDL_JoystickNumAxes(j) >= 2) word |= AxisBits(SDL_JoystickGetAxis(j, 0), SDL_JoystickGetAxis(j, 1));
  if (SDL_JoystickNumHats(j) >= 1) word |= HatBits(SDL_JoystickGetHat(j, 0));
  const int buttons = std::min(12, SDL_JoystickNumButtons(j));
  for (int i = 0; i < buttons; ++i) {
    if (SDL_JoystickGetButton(j, i)) word |= 1 << (4 + i);
  }
  return word;
}

// An opened controller's joystick came from SDL_GameControllerGetJoystick and belongs to the
// controller, so only the controller is closed. Resetting the slot clears both pointers and sets
// id to -1, which marks it free.
void ClosePad(detail::Pad& p) {
  if (p.controller) SDL_GameControllerClose(p.controller);
  else if (p.joystick) SDL_JoystickClose(p.joystick);
  p = detail::Pad{};
}

}  // namespace

namespace detail {

// On an add event `which` is a device index; on a remove event it is an instance id, which is why
// the two branches compare differently. An add for an instance that already holds a slot is
// ignored. A new device takes the first free of the four slots; with all four in use it is not
// opened.
void HandlePadEvent(const SDL_Event& e) {
  auto& pads = S().pads;
  if (e.type == SDL_JOYDEVICEADDED) {
    const int index = e.jdevice.which;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    for (const Pad& p : pads) {
      if (p.id == id && (p.controller || p.joystick)) return;
    }
    for (Pad& p : pads) {
      if (p.controller || p.joystick) continue;
      // Prefers the controller mapping and falls back to a raw joystick when there is none or the
      // controller fails to open. If both fail the slot keeps null pointers and stays free.
      if (SDL_IsGameController(index)) {
        p.controller = SDL_GameControllerOpen(index);
        if (p.controller) p.joystick = SDL_GameControllerGetJoystick(p.controller);
      }
      if (!p.joystick) p.joystick = SDL_JoystickOpen(index);
      if (p.joystick) p.id = SDL_JoystickInstanceID(p.joystick);
      return;
    }
  } else if (e.type == SDL_JOYDEVICEREMOVED) {
    // Closes every open slot whose instance id matches, so a stale duplicate would be cleared too.
    for (Pad& p : pads) {
      if ((p.controller || p.joystick) && p.id == e.jdevice.which) ClosePad(p);
    }
  }
}

void ReleasePads() {
  for (Pad& p : S().pads) {
    if (p.controller || p.joystick) ClosePad(p);
  }
}

}  // namespace detail

// 0 covers the D-pad and any value outside the enum, so callers treat 0 as "no button bit".
int PadButtonOf(int controllerButton) {
  // Pad buttons 1..12 in the order the game's default bindings expect them:
  // 1 change view, 2 next weapon, 3 jump / back, 4 previous weapon, 5 run,
  // 6 reload, 7 transparency, 8 decide, 9 pause, 10 item menu, 11 and 12
  // unbound.
  switch (controllerButton) {
    case CtrlY:
      return 1;
    case CtrlRightTrigger:
      return 2;
    case CtrlB:
      return 3;
    case CtrlLeftTrigger:
      return 4;
    case CtrlLeftShoulder:
      return 5;
    case CtrlRightShoulder:
      return 6;
    case CtrlX:
      return 7;
    case CtrlA:
      return 8;
    case CtrlStart:
      return 9;
    case CtrlBack:
      return 10;
    case CtrlLeftStick:
      return 11;
    case CtrlRightStick:
      return 12;
    default:
      return 0;  // the D-pad gives the direction bits
  }
}

// The stick and the D-pad are ORed into the same direction bits. For example, pressing A maps to
// pad button 8, which gives bit 3 + 8 = 11, that is 0x800.
int ControllerStateWord(const bool pressed[kControllerButtonCount], int leftX, int leftY) {
  int word = AxisBits(leftX, leftY);
  if (pressed[CtrlDpadDown]) word |= 1;
  if (pressed[CtrlDpadLeft]) word |= 2;
  if (pressed[CtrlDpadRight]) word |= 4;
  if (pressed[CtrlDpadUp]) word |= 8;
  for (int b = 0; b < kControllerButtonCount; ++b) {
    const int button = PadButtonOf(b);
    if (pressed[b] && button > 0) word |= 1 << (3 + button);
  }
  return word;
}

// Linear search over the table; 0 means the scancode has no game key. Every code in the table is
// below 256, so it indexes a 256-key array.
int KeyCodeForScancode(int sdlScancode) {
  for (const KeyPair& k : kKeys) {
    if (k.sdl == sdlScancode) return k.code;
  }
  return 0;
}

// A null array is ignored. The headless backend copies the scripted keys even before Init. The
// window backend reports all keys up until Init.
void GetKeyboardState(std::uint8_t keys[256]) {
  auto& st = S();
  if (!keys) return;
  if (st.headless || !st.initialised) {
    for (int i = 0; i < 256; ++i) keys[i] = st.headless ? st.scriptedKeys[static_cast<std::size_t>(i)] : 0;
    return;
  }
  // The array is zeroed first because only keys in the table are written below.
  std::fill(keys, keys + 256, 0);
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  for (const KeyPair& k : kKeys) {
    // The `count` check keeps a table scancode beyond the array SDL returned from being read.
    if (k.sdl < count && state[k.sdl]) keys[k.code] = 1;
  }
}

// Pad numbers outside 1..4 give 0. Scripted words are checked before `initialised`, so headless
// pads answer even before Init.
int GetPadState(int pad) {
  auto& st = S();
  if (pad < 1 || pad > 4) return 0;
  if (st.headless) return st.scriptedPads[static_cast<std::size_t>(pad - 1)];
  if (!st.initialised) return 0;
  const detail::Pad& p = st.pads[static_cast<std::size_t>(pad - 1)];
  if (p.controller) return ControllerWord(p.controller);
  if (p.joystick) return JoystickWord(p.joystick);
  return 0;
}

namespace headless {

// Codes outside 0..255 are ignored. F11 (87) and F12 (88) are queued only on an up-to-down change,
// so setting a key that is already down queues nothing more.
void SetKey(int code, bool down) {
  if (code < 0 || code >= 256) return;
  auto& key = S().scriptedKeys[static_cast<std::size_t>(code)];
  // The hot keys act when they go down, as in the window backend.
  if (down && !key && (code == 87 || code == 88)) S().pendingHotKeys.push_back(code);
  key = down ? 1 : 0;
}

// Releasing keys queues no hot key, since only presses do.
void ReleaseAllKeys() { S().scriptedKeys.fill(0); }

void SetPadWord(int pad, int word) {
  // Keeps the low 16 bits, the span of the state word (bits 0..15). Pad numbers outside 1..4 are
  // ignored.
  if (pad >= 1 && pad <= 4) S().scriptedPads[static_cast<std::size_t>(pad - 1)] = word & 0xFFFF;
}

void CloseWindow() { S().quit = true; }

// Returns a reference to the live log, so later draws and clears change what the caller sees
// through it.
const std::vector<DrawCall>& DrawLog() { return S().drawLog; }

}  // namespace headless

}  // namespace plat
