// An automated player for the playthrough tests: it drives the real game
// loop through the headless session only by holding and releasing keys, and
// reads (never writes) the game state to decide what to press. Paths are
// planned over the cell map at run time, so the routes hold as long as the
// story on the map stays valid.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "frame/game_state.h"
#include "frame/headless_driver.h"

namespace vsp::play {

// Keyboard codes of the default bindings.
enum Key : int {
  kUp = 200,
  kDown = 208,
  kLeft = 203,
  kRight = 205,
  kJump = 30,         // A
  kFionRun = 19,      // R: Fion walks or runs
  kRun = 42,          // left Shift
  kDecide = 32,       // D
  kTransparent = 31,  // S
  kView = 44,         // Z
  kPause = 33,        // F
  kItems = 46,        // C
  kGiveUp = 34,       // G
};

struct Cell {
  int c = 0, r = 0, l = 0;
  bool operator==(const Cell& o) const { return c == o.c && r == o.r && l == o.l; }
};

// Read-only views of the state.
Character& Me();
Companion& Fion();
int MapAt(int c, int r, int l);
int CharAt(int c, int r, int l);
int RoadAt(int c, int r, int l);
bool Blocked(int c, int r, int l);
Cell PlayerCell();
Cell FionCell();
float Centre(int cell);

// How a beat ended.
struct BeatResult {
  std::string name;
  int frames = 0;
  int budget = 0;
  bool done = false;
};

class AutoPlayer {
 public:
  AutoPlayer(HeadlessSession& session, std::string runName);

  // ---- frames and keys ----
  // Runs one frame with the keys held now. Returns false once the running
  // beat is out of frames, the game loop ended or an unexpected death
  // happened; every helper below then gives up at once.
  bool Step();
  void Hold(const std::set<int>& keys);
  void Release() { Hold({}); }
  bool Tap(int key);
  bool Frames(int n);
  // Steps (keys released) until pred holds; false when the beat runs out.
  bool WaitFor(const std::function<bool()>& pred);
  bool ok() const { return ok_; }

  // ---- beats ----
  // Runs body as the named beat with its frame budget; records the frames
  // used and, on failure, writes screenshots under review/playthrough/.
  bool Beat(const std::string& name, int budget, const std::function<bool()>& body);
  const std::vector<BeatResult>& results() const { return results_; }
  std::string Report() const;
  std::string failedBeat() const;
  // The beat running now ("" between beats).
  const std::string& currentBeat() const { return beat_; }
  int totalFrames() const { return total_; }
  // Deaths are failures unless a beat asks for them.
  void AllowDeath(bool allow) { allowDeath_ = allow; }
  // Per-frame duty run before every step of the helpers (keeps Fion safe,
  // answers his puzzles); it may press keys itself only through Tap/Hold.
  void SetWatch(std::function<void()> watch) { watch_ = std::move(watch); }

  // ---- front end ----
  bool NewGameFromTitle();
  // Loads a slot (1..4) from the title; onLoaded runs right after the frame
  // that loaded it, before any story frame.
  bool LoadFromTitle(int slot, const std::function<void()>& onLoaded = {});
  bool SkipEvent();                     // the running event, by its skip prompt
  bool ReadEvent();                     // the running event, line by line
  bool EndPrologue();                   // side view, transparent, down
  bool GiveUp();                        // G, "Yes"
  // Pause menu, "Save Game"; onSaved runs right after the frame that saved.
  bool SaveInSlot(int slot, const std::function<void()>& onSaved = {});
  bool ReturnToMenu();                  // pause menu, "Return to Menu"
  bool RetryAfterDeath();               // game-over menu, "Retry"
  bool EnterName(const std::string& name);  // score summary, name entry, END
  bool LeaveRanking();

  // ---- moving ----
  bool SetTransparent(bool on);
  bool TopView();
  // Side view along the axis (1: horizontal is x, 2: horizontal is y).
  bool SideView(int axis);
  // Walks (transparent, through walls) to the centre of a cell on her own
  // level along a planned path that keeps clear of dark matter and flames.
  bool WalkTo(int c, int r, int tolerance = 3);
  // Goes to the level (falls through floors, climbs staircases).
  // A target on that level, when given, must be reachable from where she
  // arrives.
  bool ChangeLevel(int level, const Cell* target = nullptr);
  // Goes anywhere: level first, then the cell.
  bool GoTo(const Cell& cell);
  // Stands visible on a pad next to the object cell and presses decide.
  bool Examine(const Cell& object);
  // Stands visible on a cell (floor switch), then steps off again.
  bool StepOn(const Cell& cell, int hold = 4);

  HeadlessSession& session() { return s_; }

 private:
  // From the title screen into the story sub-menu and its entry (0 New Game,
  // 1 Load), decided.
  bool ChooseStoryEntry(int entry);
  bool StepRaw();
  void Shoot(const std::string& beat);
  bool FaceToward(int dc, int dr);
  bool DropOneFloor();
  bool ClimbStair(int level, const Cell* target);

  HeadlessSession& s_;
  std::string run_;
  std::set<int> held_;
  std::vector<BeatResult> results_;
  bool ok_ = true;
  bool inBeat_ = false;
  bool inWatch_ = false;
  bool allowDeath_ = false;
  std::string beat_;
  int beatFrames_ = 0;
  int beatBudget_ = 0;
  int total_ = 0;
  std::string failNote_;
  std::function<void()> watch_;
};

// Length in cells of the path WalkTo would take on the level of `from`
// (-1 when there is none).
int PathLength(const Cell& from, const Cell& to);

// Cells of a code in a layer ('m' map, 'c' character, 'r' road), in index order.
std::vector<Cell> FindCells(char layer, int code, int minLevel = 0, int maxLevel = 19);

}  // namespace vsp::play
