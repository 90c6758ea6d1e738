/*
 * Plays the game through the headless session by pressing keys frame by frame, from the title
 * through the story, and checks each stretch of play against a frame budget. The free helpers read
 * the 40 by 40 by 20 cell layers of the game record, where a level is 48 units of z and a cell 48
 * units across, and plan breadth-first paths on one level over cells that are safe while
 * transparent. AutoPlayer keeps the set of held keys and advances the session through Step and
 * StepRaw; these refuse every later frame once ok_ goes false, so every chained helper unwinds
 * with false. Beat wraps a stretch of play, records its frames and result, and on failure adds
 * positions to the note and saves screenshots. The moves (walk, drop, climb, examine) are built
 * from Hold, Tap and Frames and explain a failure in failNote_.
 */
#include "autoplayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <sstream>

#include "frame/main_loop.h"
#include "frame/stages.h"
#include "platform/platform.h"

namespace vsp::play {

// The first fighter in the record is the character that the key presses here move and that the
// movement checks read.
Character& Me() { return G().rec.fighters[0]; }
Companion& Fion() { return G().rec.companion; }

namespace {
// Flattens column, row and level into the layer arrays, 1600 cells per level; for example (3, 2,
// 1) gives 3 + 80 + 1600 = 1683.
int Index(int c, int r, int l) { return c + r * 40 + l * 1600; }
bool Inside(int c, int r, int l) { return c >= 0 && c < 40 && r >= 0 && r < 40 && l >= 0 && l < 20; }
// The int cast truncates toward zero, so z = 100 gives level 2, and any z between -48 and 48 gives
// level 0.
int Lvl(float z) { return static_cast<int>(z) / 48; }
}  // namespace

// Outside the grid the map reads 101 and the character and road layers read 0, so a test for an
// empty map cell (0) treats the outside as filled.
int MapAt(int c, int r, int l) { return Inside(c, r, l) ? G().rec.map.mapLayer[Index(c, r, l)] : 101; }
int CharAt(int c, int r, int l) { return Inside(c, r, l) ? G().rec.map.characterLayer[Index(c, r, l)] : 0; }
int RoadAt(int c, int r, int l) { return Inside(c, r, l) ? G().rec.map.roadLayer[Index(c, r, l)] : 0; }
// Cells outside the grid count as not blocked.
bool Blocked(int c, int r, int l) { return Inside(c, r, l) && G().rec.cells[Index(c, r, l)].blocked != 0; }
// World coordinate of a cell's centre: cell 3 gives 3 * 48 + 24 = 168.
float Centre(int cell) { return static_cast<float>(cell * 48 + 24); }
Cell PlayerCell() {
  return {static_cast<int>(Me().x) / 48, static_cast<int>(Me().y) / 48, Lvl(Me().z)};
}
Cell FionCell() { return {static_cast<int>(Fion().x) / 48, static_cast<int>(Fion().y) / 48, Lvl(Fion().z)}; }

// 'm' reads the map layer, 'c' the character layer, any other letter the road layer; the scan
// order gives results sorted by level, then row, then column.
std::vector<Cell> FindCells(char layer, int code, int minLevel, int maxLevel) {
  std::vector<Cell> out;
  for (int l = minLevel; l <= maxLevel; ++l)
    for (int r = 0; r < 40; ++r)
      for (int c = 0; c < 40; ++c) {
        const int v = layer == 'm' ? MapAt(c, r, l) : layer == 'c' ? CharAt(c, r, l) : RoadAt(c, r, l);
        if (v == code) out.push_back({c, r, l});
      }
  return out;
}

namespace {

// A cell she may pass while transparent on level l: no dark matter within
// reach of its centre, no flame in it, inside the border ring.
bool SafeTransparent(int c, int r, int l) {
  // The border ring (column or row 0 or 39) is always refused, which also keeps the neighbour
  // reads of callers inside the grid.
  if (c < 1 || r < 1 || c > 38 || r > 38) return false;
  // Standing on a floor she is out of reach of the levels above and below.
  if (CharAt(c, r, l) == 99) return false;
  // An unspent kind-2 trap in this column and row blocks its own level and the levels on either
  // side; a trap at z level 4 blocks levels 3, 4 and 5.
  for (const TrapObject& t : G().rec.traps) {
    if (t.kind == 2 && !t.spent && static_cast<int>(t.x) / 48 == c && static_cast<int>(t.y) / 48 == r &&
        std::abs(static_cast<int>(t.z) / 48 - l) <= 1)
      return false;
  }
  return true;
}

// Breadth-first path over cells of one level (8 directions, no corner cuts
// past unsafe cells). Returns the cells after the start, or empty.
std::vector<Cell> PlanPath(const Cell& from, const Cell& to) {
  // prev is also the visited mark: -1 means unseen, and the start points to itself so the walk
  // back stops there.
  std::vector<int> prev(1600, -1);
  std::deque<int> open;
  const int start = from.c + from.r * 40, goal = to.c + to.r * 40;
  prev[start] = start;
  open.push_back(start);
  const int dc[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dr[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  while (!open.empty()) {
    const int cur = open.front();
    open.pop_front();
    // Breadth-first order means the goal is first reached by a shortest route, with a diagonal
    // counting as one step.
    if (cur == goal) break;
    const int c = cur % 40, r = cur / 40;
    for (int k = 0; k < 8; ++k) {
      const int nc = c + dc[k], nr = r + dr[k];
      if (nc < 0 || nr < 0 || nc >= 40 || nr >= 40) continue;
      const int n = nc + nr * 40;
      if (prev[n] >= 0) continue;
      // The goal is accepted even when it is not safe, so a path may end on an occupied target
      // such as a pad.
      const bool target = n == goal;
      if (!target && !SafeTransparent(nc, nr, from.l)) continue;
      // A diagonal (k >= 4) also needs both side neighbours safe, so she never cuts the corner of
      // an unsafe cell; this holds for the goal too.
      if (k >= 4 && (!SafeTransparent(c + dc[k], r, from.l) || !SafeTransparent(c, r + dr[k], from.l))) continue;
      prev[n] = cur;
      open.push_back(n);
    }
  }
  // Empty both when the goal is unreachable and when start equals goal, since prev[start] already
  // points at itself; callers tell these apart.
  if (prev[goal] < 0) return {};
  std::vector<Cell> path;
  // Every returned cell takes the start's level; the level of the goal is never looked at.
  for (int cur = goal; cur != start; cur = prev[cur]) path.push_back({cur % 40, cur / 40, from.l});
  std::reverse(path.begin(), path.end());
  return path;
}

std::filesystem::path ReviewFolder() {
#ifdef VSP_BUILD_DIR
  return std::filesystem::path(VSP_BUILD_DIR) / "review" / "playthrough";
#else
  return std::filesystem::path("review") / "playthrough";
#endif
}

}  // namespace

// Returns 0 on the same column and row, -1 when unreachable, else the number of steps; only the
// level of `from` is used.
int PathLength(const Cell& from, const Cell& to) {
  if (from.c == to.c && from.r == to.r) return 0;
  const std::vector<Cell> path = PlanPath(from, to);
  return path.empty() ? -1 : static_cast<int>(path.size());
}

AutoPlayer::AutoPlayer(HeadlessSession& session, std::string runName) : s_(session), run_(std::move(runName)) {}

// Only changes are sent to the backend: keys dropped from the set are released and new ones
// pressed, so a key kept across calls stays down without a fresh press.
void AutoPlayer::Hold(const std::set<int>& keys) {
  for (int k : held_)
    if (!keys.count(k)) plat::headless::SetKey(k, false);
  for (int k : keys)
    if (!held_.count(k)) plat::headless::SetKey(k, true);
  held_ = keys;
}

// ok_ latches: once false, no step is taken again until Shoot briefly resets it.
bool AutoPlayer::StepRaw() {
  if (!ok_) return false;
  if (!s_.Step()) {
    ok_ = false;
    failNote_ = "the game loop ended";
    return false;
  }
  ++total_;
  if (inBeat_) {
    ++beatFrames_;
    // A beat with budget 100 fails on its 101st frame.
    if (beatFrames_ > beatBudget_) {
      ok_ = false;
      failNote_ = "out of frames";
      return false;
    }
  }
  // Death is checked in the story scene only; an open game-over menu counts as a death too.
  if (!allowDeath_ && s_.loop().scene == SceneStory &&
      (Me().deathTimer > 0 || Fion().deathTimer > 0 || Story().gameOverMenuOpen)) {
    ok_ = false;
    failNote_ = Fion().deathTimer > 0 ? "Fion died" : "Claudia died";
    return false;
  }
  return true;
}

bool AutoPlayer::Step() {
  // The watch callback runs before each frame; inWatch_ keeps it from running again inside its own
  // steps, and the keys held before it are restored so its presses do not leak into the caller's
  // input.
  if (watch_ && !inWatch_ && ok_) {
    inWatch_ = true;
    const std::set<int> keep = held_;
    watch_();
    Hold(keep);
    inWatch_ = false;
  }
  return StepRaw();
}

// Costs two frames: one with the key added to the held set, one with it removed, so the game sees
// a press and a release while other held keys stay down.
bool AutoPlayer::Tap(int key) {
  std::set<int> keys = held_;
  keys.insert(key);
  Hold(keys);
  if (!Step()) return false;
  keys.erase(key);
  Hold(keys);
  return Step();
}

bool AutoPlayer::Frames(int n) {
  for (int i = 0; i < n; ++i)
    if (!Step()) return false;
  return true;
}

// Keys are released first so the wait does not keep walking; the predicate is checked before each
// frame, so one that is already true costs no frame.
bool AutoPlayer::WaitFor(const std::function<bool()>& pred) {
  Release();
  while (!pred())
    if (!Step()) return false;
  return true;
}

// Every character that is not a letter or digit becomes '_' so the beat name fits a file name.
void AutoPlayer::Shoot(const std::string& beat) {
  std::filesystem::create_directories(ReviewFolder());
  std::string safe = run_ + "_" + beat;
  for (char& ch : safe)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  const bool wasOk = ok_;
  ok_ = true;
  // Three shots 20 frames apart, stepped through the session directly, so these frames are not
  // counted in total_ or in any budget; a step that fails ends a wait early.
  for (int i = 0; i < 3; ++i) {
    const std::string path = (ReviewFolder() / (safe + "_" + std::to_string(i) + ".png")).string();
    plat::SaveScreenshot(path.c_str());
    for (int k = 0; k < 20 && s_.Step(); ++k) {
    }
  }
  ok_ = wasOk;
}

bool AutoPlayer::Beat(const std::string& name, int budget, const std::function<bool()>& body) {
  // After an earlier failure the beat is recorded as not done with 0 frames, so the report still
  // lists every beat.
  if (!ok_) {
    results_.push_back({name, 0, budget, false});
    return false;
  }
  inBeat_ = true;
  beat_ = name;
  beatFrames_ = 0;
  beatBudget_ = budget;
  failNote_.clear();
  // A body that returns true after a failed step still fails through the ok_ check.
  const bool done = body() && ok_;
  inBeat_ = false;
  beat_.clear();
  // Released so keys held at the end of one beat do not carry into the next.
  Release();
  results_.push_back({name, beatFrames_, budget, done});
  // The note, with both characters' cells and states, is appended to the result's name, which is
  // what failedBeat returns.
  if (!done) {
    if (failNote_.empty()) failNote_ = "the beat's goal was not met";
    char where[200];
    const Cell f = FionCell(), me = PlayerCell();
    std::snprintf(where, sizeof where, "; Fion at %d,%d,%d state %d pause %d, Claudia at %d,%d,%d with %d ghosts", f.c, f.r, f.l,
                  Fion().state, Fion().pause, me.c, me.r, me.l, Me().clinging);
    failNote_ += where;
    results_.back().name += " (" + failNote_ + ")";
    Shoot(name);
    // Setting ok_ false makes every later beat skip without running.
    ok_ = false;
  }
  std::printf("[playthrough %s] %-28s %6d frames%s\n", run_.c_str(), name.c_str(), beatFrames_,
              done ? "" : "  FAILED");
  std::fflush(stdout);
  return done;
}

std::string AutoPlayer::Report() const {
  std::ostringstream out;
  for (const BeatResult& b : results_)
    out << "  " << b.name << ": " << b.frames << " / " << b.budget << " frames" << (b.done ? "" : "  FAILED") << "\n";
  out << "  total " << total_ << " frames";
  return out.str();
}

// Name, with its failure note, of the first beat not done; empty when all passed.
std::string AutoPlayer::failedBeat() const {
  for (const BeatResult& b : results_)
    if (!b.done) return b.name;
  return "";
}

// ---------------------------------------------------------------------------
// Front end

bool AutoPlayer::ChooseStoryEntry(int entry) {
  // The cursor loops have no cap; they end when the cursor matches or a step fails, for example on
  // the beat budget.
  if (!WaitFor([&] { return s_.loop().scene == SceneTitle; })) return false;
  while (G().rec.title.menuState != 0)
    if (!Tap(kJump)) return false;
  while (G().rec.title.mainCursor != 1)
    if (!Tap(kUp)) return false;
  if (!Tap(kDecide)) return false;
  while (G().rec.title.storyCursor != entry)
    if (!Tap(G().rec.title.storyCursor < entry ? kDown : kUp)) return false;
  return Tap(kDecide);
}

bool AutoPlayer::NewGameFromTitle() {
  return ChooseStoryEntry(0) && WaitFor([&] { return s_.loop().scene == SceneStory; });
}

bool AutoPlayer::LoadFromTitle(int slot, const std::function<void()>& onLoaded) {
  // Entry 1 of the story menu must open the load list, or the load gives up at once.
  if (!ChooseStoryEntry(1) || !G().rec.title.loadListOpen) return false;
  // Slots are 1-based and the cursor 0-based, with a negative cursor taken as 0; at most eight
  // Down taps.
  for (int i = 0; i < 8 && std::max(0, G().rec.slotList.loadCursor) != slot - 1; ++i)
    if (!Tap(kDown)) return false;
  // Decide is held for a single frame instead of tapped so the scene is checked right after, and
  // onLoaded runs on the first story frame.
  Hold({kDecide});
  if (!Step()) return false;
  Release();
  if (s_.loop().scene != SceneStory) return false;
  if (onLoaded) onLoaded();
  return Step();
}

bool AutoPlayer::SkipEvent() {
  // A return value of true means the cutscene state changed, or that no event was running.
  const int event = Story().cutsceneState;
  if (event <= 0) return true;
  Release();
  if (!Tap(kPause)) return false;
  if (!G().rec.event.skipOpen) return false;
  // Right is tapped only when the prompt does not already stand on yes.
  if (!G().rec.event.skipYes && !Tap(kRight)) return false;
  if (!Tap(kDecide)) return false;
  return Story().cutsceneState != event;
}

bool AutoPlayer::ReadEvent() {
  const int event = Story().cutsceneState;
  Release();
  // Decide is tapped only while text shows and the skip prompt is closed; otherwise frames pass
  // until the event state changes.
  while (Story().cutsceneState == event && event > 0) {
    if (G().rec.event.textActive && !G().rec.event.skipOpen) {
      if (!Tap(kDecide)) return false;
    } else if (!Step()) {
      return false;
    }
  }
  return true;
}

bool AutoPlayer::EndPrologue() {
  if (!Story().prologueActive) return true;
  // Side view needs a straight facing.
  if (!Tap(kLeft) || !SideView(1) || !SetTransparent(true)) return false;
  Hold({kDown});
  for (int i = 0; i < 10 && Story().prologueActive; ++i)
    if (!Step()) return false;
  Release();
  return !Story().prologueActive;
}

bool AutoPlayer::GiveUp() {
  Release();
  if (!Tap(kGiveUp)) return false;
  if (!Story().giveUpPromptOpen) {
    failNote_ = "the give-up prompt did not open";
    return false;
  }
  // Right moves the give-up choice to yes only when it is not set already.
  if (!G().rec.overlays.giveUpChoice && !Tap(kRight)) return false;
  if (!Tap(kDecide)) return false;
  return !Story().giveUpPromptOpen;
}

bool AutoPlayer::SaveInSlot(int slot, const std::function<void()>& onSaved) {
  Release();
  if (!Tap(kPause) || !Story().pauseMenuOpen) return false;
  // Pause-menu entry 1 opens the save list.
  while (G().rec.overlays.pauseCursor != 1)
    if (!Tap(kDown)) return false;
  if (!Tap(kDecide) || !G().rec.slotList.saveListOpen) return false;
  for (int i = 0; i < 8 && std::max(0, G().rec.slotList.saveCursor) != slot - 1; ++i)
    if (!Tap(kDown)) return false;
  Hold({kDecide});
  if (!Step()) return false;
  Release();
  if (onSaved) onSaved();
  if (!Step()) return false;
  // Up to four Jump taps close the save list and four more the pause menu; success also needs the
  // record's last slot to equal the one asked for.
  for (int i = 0; i < 4 && G().rec.slotList.saveListOpen; ++i)
    if (!Tap(kJump)) return false;
  for (int i = 0; i < 4 && Story().pauseMenuOpen; ++i)
    if (!Tap(kJump)) return false;
  return !Story().pauseMenuOpen && G().rec.title.lastSlot == slot;
}

bool AutoPlayer::ReturnToMenu() {
  Release();
  if (!Tap(kPause) || !Story().pauseMenuOpen) return false;
  while (G().rec.overlays.pauseCursor != 3)
    if (!Tap(kDown)) return false;
  if (!Tap(kDecide)) return false;
  return WaitFor([&] { return s_.loop().scene == SceneTitle; });
}

bool AutoPlayer::RetryAfterDeath() {
  const bool allow = allowDeath_;
  allowDeath_ = true;
  const bool reached = WaitFor([] { return Story().gameOverMenuOpen != 0; });
  bool done = reached;
  while (done && G().rec.overlays.gameOverCursor != 0) done = Tap(kUp);
  done = done && Tap(kDecide) && !Story().gameOverMenuOpen;
  done = done && Frames(2);
  allowDeath_ = allow;
  return done && Me().deathTimer == 0 && Fion().deathTimer == 0;
}

bool AutoPlayer::EnterName(const std::string& name) {
  Release();
  if (!WaitFor([] { return Story().rankingOpen != 0; })) return false;
  RankingState& rk = G().rec.ranking;
  if (!Frames(2)) return false;
  if (rk.rankMode == 0 && !Tap(kDecide)) return false;
  // Mode 1 means a name is due; mode 2 means the ranking is done, here without a place.
  if (rk.rankMode != 1) return rk.rankMode == 2;  // no place in the top ten
  // The grid runs seven cells per column: cell / 7 picks the column, reached with Right, and cell
  // % 7 the row, reached with Down; cell 16 is column 2, row 2.
  auto moveTo = [&](int cell) {
    for (int i = 0; i < 12 && rk.gridCursor / 7 != cell / 7; ++i)
      if (!Tap(kRight)) return false;
    for (int i = 0; i < 12 && rk.gridCursor % 7 != cell % 7; ++i)
      if (!Tap(kDown)) return false;
    return rk.gridCursor == cell;
  };
  for (char ch : name) {
    int cell = -1;
    // Letters are looked up only in the first 39 table cells; a character not found there ends the
    // entry with false.
    for (int i = 0; i < 42 && cell < 0; ++i)
      if (i < 39 && rk.upperTable[i] == ch) cell = i;
    if (cell < 0) return false;
    if (!moveTo(cell) || !Tap(kDecide)) return false;
  }
  // Cell 41 is the one chosen to finish the name; success means the ranking moved to mode 2.
  if (!moveTo(41) || !Tap(kDecide)) return false;
  return rk.rankMode == 2;
}

bool AutoPlayer::LeaveRanking() {
  if (!Tap(kJump)) return false;
  return WaitFor([&] { return s_.loop().scene == SceneTitle; });
}

// ---------------------------------------------------------------------------
// Moving

bool AutoPlayer::SetTransparent(bool on) {
  // At most three taps, each after releasing all keys.
  for (int i = 0; i < 3 && (Me().transparent != 0) != on; ++i) {
    Release();
    if (!Tap(kTransparent)) return false;
  }
  return (Me().transparent != 0) == on;
}

bool AutoPlayer::TopView() {
  for (int i = 0; i < 30 && Me().sideView; ++i) {
    Release();
    // The view is only switched while grounded; in the air a frame passes instead, within the same
    // 30 tries.
    if (!Me().grounded) {
      if (!Step()) return false;
      continue;
    }
    if (!Tap(kView)) return false;
  }
  return !Me().sideView;
}

bool AutoPlayer::SideView(int axis) {
  if (Me().sideView && Me().sideAxis == axis) return true;
  if (!TopView()) return false;
  // A straight facing along the wanted axis: 2 or 3 for axis 1, 0 or 1 for 2.
  for (int i = 0; i < 3; ++i) {
    const int f = Me().facing;
    const bool fits = axis == 1 ? (f == 2 || f == 3) : (f == 0 || f == 1);
    if (fits) break;
    if (!Tap(axis == 1 ? kRight : kDown)) return false;
  }
  while (!Me().grounded)
    if (!Step()) return false;
  if (!Tap(kView)) return false;
  // The switch is waited out until viewSwitchTimer reaches 0.
  while (Me().sideView && Me().viewSwitchTimer > 0)
    if (!Step()) return false;
  return Me().sideView && Me().sideAxis == axis;
}

bool AutoPlayer::WalkTo(int c, int r, int tolerance) {
  if (!TopView() || !SetTransparent(true)) return false;
  const Cell here = PlayerCell();
  // Walking is planned and done transparent, on cells PlanPath finds safe on her level.
  std::vector<Cell> path = PlanPath(here, {c, r, here.l});
  if (path.empty() && !(here.c == c && here.r == r)) {
    failNote_ = "no path to " + std::to_string(c) + "," + std::to_string(r);
    return false;
  }
  if (path.empty()) path.push_back({c, r, here.l});
  // Skip waypoints on a straight line so she walks diagonally where she can.
  for (std::size_t i = 0; i < path.size(); ++i) {
    const bool last = i + 1 == path.size();
    const float tx = Centre(path[i].c), ty = Centre(path[i].r);
    // Waypoints before the last are reached within 20 units, the last within the caller's
    // tolerance; each gets at most 400 frames.
    const float tol = last ? static_cast<float>(tolerance) : 20.0f;
    for (int guard = 0; guard < 400; ++guard) {
      // An event or the ranking returns true at once, without the final position check.
      if (Story().cutsceneState > 0 || Story().rankingOpen) {
        Release();
        return true;  // an event took over; the caller sees it
      }
      const float dx = tx - Me().x, dy = ty - Me().y;
      if (std::fabs(dx) <= tol && std::fabs(dy) <= tol) break;
      std::set<int> keys;
      if (dx > tol) keys.insert(kRight);
      if (dx < -tol) keys.insert(kLeft);
      if (dy > tol) keys.insert(kDown);
      if (dy < -tol) keys.insert(kUp);
      // Run is added when she is more than 14 units off on either axis.
      if (std::max(std::fabs(dx), std::fabs(dy)) > 14.0f) keys.insert(kRun);
      Hold(keys);
      if (!Step()) return false;
      // Transparency can lapse during the walk, so it is turned back on after each frame.
      if (!Me().transparent && !SetTransparent(true)) return false;
    }
  }
  Release();
  // The final check allows one unit more than the tolerance, and tests the cell asked for rather
  // than the last waypoint.
  return std::fabs(Centre(c) - Me().x) <= tolerance + 1 && std::fabs(Centre(r) - Me().y) <= tolerance + 1;
}

// Falls through the floor where the column under her is open down to a
// floor, in side view while transparent.
bool AutoPlayer::DropOneFloor() {
  // A larger level number lies lower: dropping raises PlayerCell().l, climbing lowers it.
  const Cell here = PlayerCell();
  const int L = here.l;
  // The nearest cell on her level whose floor can be dropped through.
  Cell best{-1, -1, L};
  int bestD = 1 << 30;
  for (int r = 1; r < 39; ++r)
    for (int c = 1; c < 39; ++c) {
      // A drop cell needs an empty map cell below her level, no floor code 99 in the next two
      // levels, and a landing at the first filled map level from L + 2 that is neither 102 nor
      // above 100; from level 3 with levels 4 and 5 empty and 6 solid, she lands on 6.
      if (!SafeTransparent(c, r, L) || MapAt(c, r, L + 1) != 0) continue;
      if (CharAt(c, r, L + 1) == 99 || CharAt(c, r, L + 2) == 99) continue;
      int land = L + 2;
      while (land < 20 && MapAt(c, r, land) == 0) ++land;
      if (land >= 20 || MapAt(c, r, land) == 102 || MapAt(c, r, land) > 100) continue;
      bool clear = true;
      for (int l = L + 1; l <= land + 1 && clear; ++l)
        for (int dl = -1; dl <= 1; ++dl)
          if (CharAt(c, r, l + dl) == 99) clear = false;
      // Besides a clear column from L down past the landing, the cell must be reachable on her
      // level; the nearest by squared distance wins.
      if (!clear || PlanPath(here, {c, r, L}).empty()) continue;
      const int d = (c - here.c) * (c - here.c) + (r - here.r) * (r - here.r);
      if (d < bestD) bestD = d, best = {c, r, L};
    }
  if (best.c < 0) {
    failNote_ = "no place to drop from level " + std::to_string(L);
    return false;
  }
  if (!WalkTo(best.c, best.r) || !Tap(kLeft) || !SideView(1) || !SetTransparent(true)) return false;
  Hold({kDown});
  // Down is held until she leaves the ground (at most six frames), then up to 200 frames wait for
  // a landing on a deeper level with transparency fully over.
  for (int i = 0; i < 6 && Me().grounded; ++i)
    if (!Step()) return false;
  Release();
  for (int i = 0; i < 200; ++i) {
    if (!Step()) return false;
    if (Me().grounded && !Me().transparent && Me().transparencyTimer == 0 && PlayerCell().l > L) return Frames(2);
  }
  failNote_ = "the drop did not land";
  return false;
}

namespace {
// Ground at a cell: solid at `level` with room to stand above it (two
// empty levels, one at the top of the climb).
bool GroundAt(int c, int r, int level, int top) {
  // Solid at `level` with the level above empty, and the one above that empty too unless `level`
  // is the top of the climb.
  if (MapAt(c, r, level) == 0 || MapAt(c, r, level - 1) != 0) return false;
  return level == top || MapAt(c, r, level - 2) == 0;
}

struct Stair {
  Cell foot;  // cell on the lower floor in front of the first step
  Cell top;   // cell of the upper floor where the climb ends
  int axis;   // 1 along x, 2 along y
  int dir;    // +1 or -1 along the axis
};

// A staircase from her floor up to `level`: cells in a line whose ground
// rises one level per cell.
bool FindStair(const Cell& from, int level, Stair& out, const Cell* target = nullptr) {
  // From each grounded foot cell, steps go one cell along the axis per level up; every step below
  // the top must be a block (102) and the top a floor that is not 102. From level 5 to 3, the
  // first step is a block at level 4 and the second a floor at level 3.
  int bestD = 1 << 30;
  bool found = false;
  for (int axis = 1; axis <= 2; ++axis)
    for (int dir = -1; dir <= 1; dir += 2)
      for (int r = 1; r < 39; ++r)
        for (int c = 1; c < 39; ++c) {
          if (!GroundAt(c, r, from.l, level)) continue;
          int cc = c, rr = r, want = from.l - 1;
          bool ok = true;
          while (want >= level && ok) {
            cc += axis == 1 ? dir : 0;
            rr += axis == 2 ? dir : 0;
            if (cc < 1 || rr < 1 || cc > 38 || rr > 38) ok = false;
            else if (!GroundAt(cc, rr, want, level)) ok = false;
            else if (MapAt(cc, rr, want) != 102 && want != level) ok = false;
            --want;
          }
          // The climb ends on a floor, not on a block.
          if (!ok || MapAt(cc, rr, level) == 102) continue;
          const int d = (c - from.c) * (c - from.c) + (r - from.r) * (r - from.r);
          // The nearest foot by squared distance wins; the reachability checks run only for
          // candidates closer than the best so far.
          if (d >= bestD) continue;
          // She must reach its foot, and from its top the place she is going.
          const Cell foot{c, r, from.l}, top{cc, rr, level};
          if (!(foot.c == from.c && foot.r == from.r) && PlanPath(from, foot).empty()) continue;
          if (target && target->l == level && !(top.c == target->c && top.r == target->r) &&
              PlanPath(top, *target).empty())
            continue;
          bestD = d, out = {foot, top, axis, dir}, found = true;
        }
  return found;
}
}  // namespace

bool AutoPlayer::ClimbStair(int level, const Cell* target) {
  const Cell here = PlayerCell();
  Stair st;
  if (!FindStair(here, level, st, target)) {
    failNote_ = "no staircase from level " + std::to_string(here.l) + " to " + std::to_string(level);
    return false;
  }
  // The climb is made opaque, after a transparent walk to the foot.
  if (!WalkTo(st.foot.c, st.foot.r) || !SetTransparent(false)) return false;
  // Face along the stair, then turn the view.
  const int away = st.axis == 1 ? (st.dir > 0 ? kRight : kLeft) : (st.dir > 0 ? kDown : kUp);
  if (!Tap(away) || !SideView(st.axis)) return false;
  // In side view the stair runs across the screen, so forward is Right or Left for either axis.
  const int forward = st.dir > 0 ? kRight : kLeft;
  // Each hop holds jump for 14 frames, then forward until she lands (at most 80 frames), then two
  // idle frames; at most twelve hops.
  for (int hop = 0; hop < 12 && (PlayerCell().l > level || !Me().grounded); ++hop) {
    Hold({forward, kJump});
    if (!Frames(14)) return false;
    Hold({forward});
    for (int i = 0; i < 80 && !Me().grounded; ++i)
      if (!Step()) return false;
    Release();
    if (!Frames(2)) return false;
  }
  Release();
  if (PlayerCell().l != level) {
    failNote_ = "the climb to level " + std::to_string(level) + " ended on level " + std::to_string(PlayerCell().l);
    return false;
  }
  // Walk a step on into the upper floor before turning the view back.
  Hold({forward});
  if (!Frames(8)) return false;
  Release();
  return TopView();
}

bool AutoPlayer::ChangeLevel(int level, const Cell* target) {
  // At most eight floor changes, dropping one floor at a time downward.
  for (int guard = 0; guard < 8 && PlayerCell().l != level; ++guard) {
    if (PlayerCell().l < level) {
      if (!DropOneFloor()) return false;
    } else {
      // Climb the whole way if one staircase does it, else to the nearest
      // floor in between.
      const int from = PlayerCell().l;
      bool climbed = false;
      // Tries the wanted level first, then each nearer level in turn, so a stair reaching highest
      // is taken when one exists.
      for (int mid = level; mid < from && !climbed; ++mid) {
        Stair st;
        if (FindStair(PlayerCell(), mid, st, target)) {
          if (!ClimbStair(mid, target)) return false;
          climbed = true;
        }
      }
      if (!climbed) {
        failNote_ = "no way up from level " + std::to_string(from);
        return false;
      }
    }
  }
  return PlayerCell().l == level;
}

bool AutoPlayer::GoTo(const Cell& cell) {
  // The target cell is passed on so a stair is only chosen when the target is reachable from its
  // top.
  if (!ChangeLevel(cell.l, &cell)) return false;
  return WalkTo(cell.c, cell.r);
}

bool AutoPlayer::FaceToward(int dc, int dr) {
  std::set<int> keys;
  if (dc > 0) keys.insert(kRight);
  if (dc < 0) keys.insert(kLeft);
  if (dr > 0) keys.insert(kDown);
  if (dr < 0) keys.insert(kUp);
  // One frame of the direction keys turns her, then one released frame; two frames in all.
  Hold(keys);
  if (!Step()) return false;
  Release();
  return Step();
}

bool AutoPlayer::Examine(const Cell& object) {
  // A pad (400) beside the object, on the object's floor level or the one
  // below its wall level.
  const int floor = CharAt(object.c, object.r, object.l) >= 400 ? object.l : object.l + 1;
  Cell pad{-1, -1, floor};
  int bestD = 1 << 30;
  const Cell here = PlayerCell();
  // Only the eight neighbours are searched for code 400, choosing the nearest to her by squared
  // distance.
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) {
      if (!dc && !dr) continue;
      const int c = object.c + dc, r = object.r + dr;
      if (CharAt(c, r, floor) != 400) continue;
      const int d = (c - here.c) * (c - here.c) + (r - here.r) * (r - here.r);
      if (d < bestD) bestD = d, pad = {c, r, floor};
    }
  if (pad.c < 0) {
    failNote_ = "no pad beside " + std::to_string(object.c) + "," + std::to_string(object.r);
    return false;
  }
  if (!GoTo(pad) || !SetTransparent(false)) return false;
  // The pad is approached again opaque with a tolerance of 3 units, so she stands on it for the
  // examination.
  if (!WalkTo(pad.c, pad.r, 3) || !SetTransparent(false)) return false;
  if (!FaceToward(object.c - pad.c, object.r - pad.r)) return false;
  // Nudge back to the pad centre if the step moved her off it.
  if (PlayerCell().c != pad.c || PlayerCell().r != pad.r) return false;
  return Tap(kDecide);
}

// She stands opaque on the cell for `hold` frames and then turns transparent again.
bool AutoPlayer::StepOn(const Cell& cell, int hold) {
  if (!GoTo(cell) || !SetTransparent(false)) return false;
  if (!Frames(hold)) return false;
  return SetTransparent(true);
}

}  // namespace vsp::play
