/*
 * Drives the game's real frame loop on the platform's headless backend. HeadlessSession sets the
 * seed on the platform, resets the game block and starts up, then advances frames through RunFrame
 * and plat::Present. ParseScript turns script text into ScriptEvents sorted by frame.
 * RunHeadlessDriver gathers those events and the --shot and --dump events from the command line,
 * enters the working folder and opens a session. Then, for each frame, it applies that frame's
 * input events, runs the frame, writes its shots and dumps, and presents it.
 */
#include "frame/headless_driver.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "frame/data_check.h"
#include "frame/file_io.h"
#include "platform/platform.h"

namespace vsp {

HeadlessSession::HeadlessSession(std::uint64_t seed, bool recordDrawCalls) {
  plat::Settings settings;
  settings.backend = plat::Backend::Headless;
  settings.seed = seed;
  settings.recordDrawCalls = recordDrawCalls;
  FinishFileWrites();  // nothing of an earlier session lands in this one
  plat::Configure(settings);
  // The game block is reset after configuring so each session starts from the same state, and keys
  // still pressed by an earlier session are released so none reads as held in the first frame.
  ResetGameState();
  plat::headless::ReleaseAllKeys();
  // StartUp returns 0 on success. A failed start marks the session ended, so Step returns false at
  // once and the destructor skips Shutdown.
  started_ = StartUp() == 0;
  ended_ = !started_;
}

HeadlessSession::~HeadlessSession() {
  // Writes queued in the last frame finish before the platform shuts down.
  FinishFileWrites();
  if (started_) plat::Shutdown();
}

bool HeadlessSession::Step() {
  if (ended_) return false;
  // A Stop frame is never presented and ends the session for good, so frame_ counts only presented
  // frames.
  if (RunFrame(loop_) == FrameEnd::Stop) {
    ended_ = true;
    return false;
  }
  plat::Present();
  EnterFramePhase(FramePhase::End);
  ++frame_;
  return true;
}

// pred is checked before each step, so it succeeds at once when it already holds, and at most
// maxFrames frames run; with maxFrames 0 only pred is evaluated. When the loop ends early, the
// result is pred's value at that point.
bool HeadlessSession::StepUntil(const std::function<bool()>& pred, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (pred()) return true;
    if (!Step()) return pred();
  }
  return pred();
}

// The key's counter reads 1 in the first frame and 0 in the second. The Step results are ignored,
// so the key state still changes after the loop has ended.
void HeadlessSession::Tap(int key) {
  plat::headless::SetKey(key, true);
  Step();
  plat::headless::SetKey(key, false);
  Step();
}

int KeyCodeFromName(const std::string& rawName) {
  static const std::map<std::string, int> kNames = {
      {"ESC", 1},    {"ESCAPE", 1}, {"ENTER", 28}, {"RETURN", 28}, {"SPACE", 57},
      {"UP", 200},   {"DOWN", 208}, {"LEFT", 203}, {"RIGHT", 205}, {"LSHIFT", 42},
      {"SHIFT", 42}, {"RSHIFT", 54}, {"LCTRL", 29}, {"TAB", 15},   {"BACKSPACE", 14},
      {"A", 30},     {"B", 48},     {"C", 46},     {"D", 32},      {"E", 18},
      {"F", 33},     {"G", 34},     {"H", 35},     {"I", 23},      {"J", 36},
      {"K", 37},     {"L", 38},     {"M", 50},     {"N", 49},      {"O", 24},
      {"P", 25},     {"Q", 16},     {"R", 19},     {"S", 31},      {"T", 20},
      {"U", 22},     {"V", 47},     {"W", 17},     {"X", 45},      {"Y", 21},
      {"Z", 44},     {"F11", 87},   {"F12", 88},   {"LALT", 56},
  };
  std::string name;
  // Names match without regard to case: 'esc' becomes 'ESC' and gives 1.
  for (char c : rawName) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto it = kNames.find(name);
  if (it != kNames.end()) return it->second;
  // Any other string made only of digits is a raw code that must lie in 0..255: '200' gives 200,
  // while '300' gives -1 and so does '-1', since the minus sign is no digit.
  if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    const int code = std::atoi(name.c_str());
    return code >= 0 && code < 256 ? code : -1;
  }
  return -1;
}

bool ParseScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // Everything from '#' on is a comment, and a line left blank after that is skipped.
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string frameWord, verb;
    if (!(words >> frameWord)) continue;
    const auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    char* endp = nullptr;
    // errno is cleared first so that a stale ERANGE is not read as an overflow of this number.
    errno = 0;
    // strtoll must consume the whole word: '12x' leaves endp on 'x' and fails, and a value too
    // large for long long sets ERANGE.
    const long long frame = std::strtoll(frameWord.c_str(), &endp, 10);
    if (*endp != 0 || frame < 0 || errno == ERANGE) return fail("expected a frame number, got '" + frameWord + "'");
    if (!(words >> verb)) return fail("missing command");
    std::string arg;
    if (verb == "down" || verb == "up" || verb == "tap") {
      if (!(words >> arg)) return fail("missing key");
      const int code = KeyCodeFromName(arg);
      if (code < 0) return fail("unknown key '" + arg + "'");
      // A tap releases its key on the next frame, which must exist.
      if (verb == "tap" && frame == LLONG_MAX) return fail("no frame after " + frameWord + " to release the key");
      if (verb == "up") {
        events.push_back({ScriptEvent::KeyUp, frame, code, 0, {}});
      } else {
        events.push_back({ScriptEvent::KeyDown, frame, code, 0, {}});
        // A tap is a down at its frame and an up on the next, so '10 tap SPACE' gives KeyDown 57
        // at 10 and KeyUp 57 at 11.
        if (verb == "tap") events.push_back({ScriptEvent::KeyUp, frame + 1, code, 0, {}});
      }
    } else if (verb == "pad") {
      int pad = 0;
      long long word = 0;
      // The pad number goes into code and only the low 16 bits of the word go into value, so
      // 0x12345 is stored as 0x2345.
      if (!(words >> pad >> word) || pad < 1 || pad > 4) return fail("expected 'pad <1..4> <word>'");
      events.push_back({ScriptEvent::Pad, frame, pad, static_cast<int>(word & 0xFFFF), {}});
    } else if (verb == "shot" || verb == "dump") {
      if (!(words >> arg)) return fail("missing file name");
      events.push_back({verb == "shot" ? ScriptEvent::Shot : ScriptEvent::Dump, frame, 0, 0, arg});
    } else {
      return fail("unknown command '" + verb + "'");
    }
  }
  // A stable sort orders by frame but keeps events of one frame in script order, so a 'down' then
  // an 'up' on one frame stay that way. Events already in the vector are sorted together with the
  // new ones.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return true;
}

namespace {

void PrintUsage() {
  std::fprintf(stderr,
               "usage: vesperine-headless [--frames N] [--script FILE] [--seed N]\n"
               "                          [--shot FRAME:FILE.png]... [--dump FRAME:FILE]...\n"
               "                          [--dir FOLDER]\n"
               "Runs the game loop off-screen for N frames (default 600) with scripted input.\n"
               "FOLDER is the working directory (the one that holds data/).\n");
}

// Splits at the first colon, so '120:shots/a.png' gives frame 120 and path 'shots/a.png'. An empty
// number, trailing non-digits, a negative frame or an empty path fail.
bool ParseFrameFile(const std::string& arg, std::int64_t& frame, std::string& path) {
  const std::size_t colon = arg.find(':');
  if (colon == std::string::npos) return false;
  // The number is kept in a string of its own: the end pointer points into it.
  const std::string number = arg.substr(0, colon);
  char* endp = nullptr;
  frame = std::strtoll(number.c_str(), &endp, 10);
  path = arg.substr(colon + 1);
  return !number.empty() && *endp == 0 && frame >= 0 && !path.empty();
}

}  // namespace

int RunHeadlessDriver(int argc, char** argv) {
  std::int64_t frames = 600;
  std::uint64_t seed = 1;
  std::vector<ScriptEvent> events;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    // A flag that needs a value but comes last falls through to the usage branch.
    if (a == "--frames" && hasValue) {
      frames = std::atoll(argv[++i]);
    } else if (a == "--seed" && hasValue) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--dir" && hasValue) {
      dir = argv[++i];
    } else if (a == "--script" && hasValue) {
      // Each --script adds its events to the same list.
      std::ifstream in(argv[++i], std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "cannot read script %s\n", argv[i]);
        return 2;
      }
      std::stringstream ss;
      ss << in.rdbuf();
      std::string error;
      if (!ParseScript(ss.str(), events, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
        return 2;
      }
    } else if ((a == "--shot" || a == "--dump") && hasValue) {
      ScriptEvent e{a == "--shot" ? ScriptEvent::Shot : ScriptEvent::Dump, 0, 0, 0, {}};
      if (!ParseFrameFile(argv[++i], e.frame, e.path)) {
        std::fprintf(stderr, "expected FRAME:FILE after %s\n", a.c_str());
        return 2;
      }
      events.push_back(e);
    } else {
      PrintUsage();
      // Only --help and -h exit with 0; an unknown flag exits with 2.
      return a == "--help" || a == "-h" ? 0 : 2;
    }
  }
  // The list is sorted once after all arguments, so --shot and --dump events fall among the script
  // events by frame.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& x, const ScriptEvent& y) { return x.frame < y.frame; });
  // The folder is entered before the session starts, so start-up and the data check find data/
  // relative to it.
  if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "cannot enter %s\n", dir.c_str());
    return 2;
  }

  HeadlessSession session(seed);
  if (!session.started()) {
    std::fprintf(stderr, "the platform could not start\n");
    return 1;
  }
  // On a failed data check the session's destructor still shuts the platform down.
  if (!CheckGameData(FoldersInWorkingDirectory())) return 1;
  std::size_t next = 0;
  int failures = 0;
  // RunFrame is called directly rather than Step so that shots and dumps can be taken between
  // drawing and the present.
  for (std::int64_t f = 0; f < frames; ++f) {
    // Input events of this frame take effect before the frame samples input.
    std::size_t after = next;
    // Events are sorted and frames go up from 0, so the events of frame f are the run starting at
    // next; [next, after) holds them. Events at or beyond the last frame never apply.
    while (after < events.size() && events[after].frame == f) {
      const ScriptEvent& e = events[after++];
      if (e.kind == ScriptEvent::KeyDown) plat::headless::SetKey(e.code, true);
      if (e.kind == ScriptEvent::KeyUp) plat::headless::SetKey(e.code, false);
      if (e.kind == ScriptEvent::Pad) plat::headless::SetPadWord(e.code, e.value);
    }
    // A frame that stops writes none of its shots or dumps.
    if (RunFrame(session.loop()) == FrameEnd::Stop) {
      std::printf("the game ended at frame %lld\n", static_cast<long long>(f));
      break;
    }
    // Screenshots and dumps show the frame as drawn, before it is presented.
    for (std::size_t i = next; i < after; ++i) {
      const ScriptEvent& e = events[i];
      if (e.kind == ScriptEvent::Shot && plat::SaveScreenshot(e.path.c_str()) != 0) {
        std::fprintf(stderr, "could not write %s\n", e.path.c_str());
        ++failures;
      }
      // A dump is the raw bytes of the whole GameState block.
      if (e.kind == ScriptEvent::Dump && !WriteFileAtomic(e.path.c_str(), &G(), sizeof(GameState))) {
        std::fprintf(stderr, "could not write %s\n", e.path.c_str());
        ++failures;
      }
    }
    next = after;
    plat::Present();
  }
  std::printf("frames run: %lld, scene %d\n", static_cast<long long>(plat::FrameCount()),
              static_cast<int>(session.loop().scene));
  // The exit code is 1 when any shot or dump failed or the game ended on a damaged file.
  return failures == 0 && !EndingOnDamagedFile() ? 0 : 1;
}

}  // namespace vsp
