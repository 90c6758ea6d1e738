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

int AxisBits(int x, int y) {
  const int dead = static_cast<int>(kDeadZone * 32767.0f);
  int bits = 0;
  if (y > dead) bits |= 1;
  if (x < -dead) bits |= 2;
  if (x > dead) bits |= 4;
  if (y < -dead) bits |= 8;
  return bits;
}

int HatBits(Uint8 hat) {
  int bits = 0;
  if (hat & SDL_HAT_DOWN) bits |= 1;
  if (hat & SDL_HAT_LEFT) bits |= 2;
  if (hat & SDL_HAT_RIGHT) bits |= 4;
  if (hat & SDL_HAT_UP) bits |= 8;
  return bits;
}

int ControllerWord(SDL_GameController* c) {
  int word = AxisBits(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX),
                      SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
  if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) word |= 1;
  if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) word |= 2;
  if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) word |= 4;
  if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) word |= 8;
  // Buttons 1..12: the face buttons, shoulders, back, start, stick clicks,
  // then the two triggers pressed past half way.
  static constexpr SDL_GameControllerButton kButtons[10] = {
      SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
      SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
      SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_LEFTSTICK,
      SDL_CONTROLLER_BUTTON_RIGHTSTICK};
  for (int i = 0; i < 10; ++i) {
    if (SDL_GameControllerGetButton(c, kButtons[i])) word |= 1 << (4 + i);
  }
  if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16384) word |= 1 << 14;
  if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16384) word |= 1 << 15;
  return word;
}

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

void ClosePad(detail::Pad& p) {
  if (p.controller) SDL_GameControllerClose(p.controller);
  else if (p.joystick) SDL_JoystickClose(p.joystick);
  p = detail::Pad{};
}

}  // namespace

namespace detail {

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
      if (SDL_IsGameController(index)) {
        p.controller = SDL_GameControllerOpen(index);
        if (p.controller) p.joystick = SDL_GameControllerGetJoystick(p.controller);
      }
      if (!p.joystick) p.joystick = SDL_JoystickOpen(index);
      if (p.joystick) p.id = SDL_JoystickInstanceID(p.joystick);
      return;
    }
  } else if (e.type == SDL_JOYDEVICEREMOVED) {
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

int KeyCodeForScancode(int sdlScancode) {
  for (const KeyPair& k : kKeys) {
    if (k.sdl == sdlScancode) return k.code;
  }
  return 0;
}

void GetKeyboardState(std::uint8_t keys[256]) {
  auto& st = S();
  if (!keys) return;
  if (st.headless || !st.initialised) {
    for (int i = 0; i < 256; ++i) keys[i] = st.headless ? st.scriptedKeys[static_cast<std::size_t>(i)] : 0;
    return;
  }
  std::fill(keys, keys + 256, 0);
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  for (const KeyPair& k : kKeys) {
    if (k.sdl < count && state[k.sdl]) keys[k.code] = 1;
  }
}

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

void SetKey(int code, bool down) {
  if (code >= 0 && code < 256) S().scriptedKeys[static_cast<std::size_t>(code)] = down ? 1 : 0;
}

void ReleaseAllKeys() { S().scriptedKeys.fill(0); }

void SetPadWord(int pad, int word) {
  if (pad >= 1 && pad <= 4) S().scriptedPads[static_cast<std::size_t>(pad - 1)] = word & 0xFFFF;
}

void CloseWindow() { S().quit = true; }

const std::vector<DrawCall>& DrawLog() { return S().drawLog; }

}  // namespace headless

}  // namespace plat
