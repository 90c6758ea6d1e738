// The headless driver: the real game loop on the off-screen backend, with
// scripted input, a fixed random seed and a virtual clock. Tests use
// HeadlessSession directly; the vesperine-headless program reads a script.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/main_loop.h"

namespace vsp {

// One headless run of the game from start-up. Only one may exist at a time.
class HeadlessSession {
 public:
  explicit HeadlessSession(std::uint64_t seed = 1, bool recordDrawCalls = false);
  ~HeadlessSession();
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  bool started() const { return started_; }
  // Runs one frame and presents it. Returns false when the loop ended (the
  // frame was not presented).
  bool Step();
  // Steps until pred() holds or maxFrames frames have run; returns whether
  // it held.
  bool StepUntil(const std::function<bool()>& pred, int maxFrames);
  // Presses a key for one frame and releases it in the next (two frames).
  void Tap(int key);

  LoopState& loop() { return loop_; }
  std::int64_t frame() const { return frame_; }
  bool ended() const { return ended_; }

 private:
  LoopState loop_;
  std::int64_t frame_ = 0;
  bool started_ = false;
  bool ended_ = false;
};

// One line of a driver script.
struct ScriptEvent {
  enum Kind { KeyDown, KeyUp, Pad, Shot, Dump } kind;
  std::int64_t frame;
  int code;            // key code, or pad number 1..4
  int value;           // pad state word
  std::string path;    // screenshot or dump file
};

// Parses a script; on an error returns false and sets `error` to a message
// naming the line.
bool ParseScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error);
// Key code for a name ("UP", "D", "LSHIFT", ...) or a decimal number; -1
// when unknown.
int KeyCodeFromName(const std::string& name);

int RunHeadlessDriver(int argc, char** argv);

}  // namespace vsp
