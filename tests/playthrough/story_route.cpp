#include "story_route.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <set>

#include "frame/main_loop.h"
#include "frame/stages.h"
#include "story/events.h"

namespace vsp::play {

namespace {

int FionLevel() { return FionCell().l; }

bool Consumed(const std::vector<Cell>& cells) {
  for (const Cell& c : cells)
    if (RoadAt(c.c, c.r, c.l) != 0) return false;
  return true;
}

int InventoryCount(int code) {
  int n = 0;
  for (int v : Me().inventory) {
    if (v == 0) break;
    if (v == code) ++n;
  }
  return n;
}

// ---- turrets ----

int NextFacing(int code) { return code == 130 ? 127 : code + 1; }
void Direction(int code, int& dc, int& dr) {
  dc = code == 127 ? 1 : code == 129 ? -1 : 0;
  dr = code == 128 ? 1 : code == 130 ? -1 : 0;
}

struct Turret {
  int c, r, code;
};

// Cells a shot from the turret crosses before it meets a blocked cell.
bool ShotCrosses(const Turret& t, int wallLevel, const Cell& target) {
  int dc, dr;
  Direction(t.code, dc, dr);
  int c = t.c + dc, r = t.r + dr;
  while (c >= 0 && r >= 0 && c < 40 && r < 40 && !Blocked(c, r, wallLevel)) {
    if (c == target.c && r == target.r) return true;
    c += dc;
    r += dr;
  }
  return false;
}

// Turrets on the wall level that a switch at (c, r) turns.
std::vector<Turret*> Affected(std::vector<Turret>& all, int c, int r) {
  std::vector<Turret*> out;
  for (Turret& t : all)
    if (t.c == c || t.r == r) out.push_back(&t);
  return out;
}

// Presses the switch in the simulation; true when a shot crosses any of
// the guarded cells.
bool SimulatePress(std::vector<Turret>& all, int wallLevel, int c, int r, const std::vector<Cell>& guarded) {
  bool hit = false;
  for (Turret* t : Affected(all, c, r)) {
    t->code = NextFacing(t->code);
    for (const Cell& g : guarded)
      if (ShotCrosses(*t, wallLevel, g)) hit = true;
  }
  return hit;
}

// Cells on the straight line from Fion to his target.
std::vector<Cell> FionLine() {
  std::vector<Cell> cells;
  const Companion& f = Fion();
  if (!f.hasTarget) return cells;
  const float dx = f.targetX - f.x, dy = f.targetY - f.y;
  const int steps = static_cast<int>(std::max(std::fabs(dx), std::fabs(dy)) / 8.0f) + 1;
  for (int i = 0; i <= steps; ++i) {
    const Cell c{static_cast<int>(f.x + dx * i / steps) / 48, static_cast<int>(f.y + dy * i / steps) / 48,
                 FionLevel()};
    if (cells.empty() || !(cells.back() == c)) cells.push_back(c);
  }
  return cells;
}

// Before Fion steps on a turret switch, turns the turrets with another
// switch so that his press does not shoot him. The switches on his way and
// those near him count: the guard switch may lie a few rooms away, and he
// does not wait for her once he is on the leg that crosses his switch.
constexpr int kGuardReach = 24;  // cells, walking distance along the grid

bool GuardTurrets(AutoPlayer& p) {
  const int L = FionLevel();
  const Cell f = FionCell();
  const std::vector<Cell> line = FionLine();
  std::vector<Turret> turrets;
  for (int r = 0; r < 40; ++r)
    for (int c = 0; c < 40; ++c) {
      const int code = CharAt(c, r, L - 1);
      if (code >= 127 && code <= 130) turrets.push_back({c, r, code});
    }
  if (turrets.empty()) return true;
  for (const Cell& s : FindCells('m', 5, L, L)) {
    const bool onLine = std::find(line.begin(), line.end(), s) != line.end();
    if (!onLine && std::abs(s.c - f.c) + std::abs(s.r - f.r) > kGuardReach) continue;
    std::vector<Turret> sim = turrets;
    if (!SimulatePress(sim, L - 1, s.c, s.r, {s})) continue;  // his press there is safe
    // Another switch on this level that turns a turret of his, pressed
    // without shooting her on it, him where he stands or his way.
    std::vector<Cell> guarded = line;
    guarded.push_back(f);
    for (const Cell& s2 : FindCells('m', 5, L, L)) {
      if (s2 == s || std::find(line.begin(), line.end(), s2) != line.end()) continue;
      guarded.push_back(s2);
      for (int k = 1; k <= 3; ++k) {
        std::vector<Turret> t2 = turrets;
        bool bad = false;
        for (int i = 0; i < k; ++i) bad |= SimulatePress(t2, L - 1, s2.c, s2.r, guarded);
        if (bad || SimulatePress(t2, L - 1, s.c, s.r, {s})) continue;
        for (int i = 0; i < k; ++i)
          if (!p.StepOn(s2)) return false;
        return true;
      }
      guarded.pop_back();
    }
    if (onLine) std::printf("[playthrough] no safe way to turn the turrets before (%d,%d,%d)\n", s.c, s.r, L);
  }
  return true;
}

// ---- doors, ghost walls, the lever, the bell ----

bool OpenDoorsOnHisWay(AutoPlayer& p, bool& acted) {
  // The lever scene shuts its own door; his road opens it afterwards.
  if (Fion().state != FionWalk || Fion().goal == 11) return true;
  const int W = FionLevel() - 1;
  std::vector<Cell> cells = FionLine();
  const Cell f = FionCell();
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) cells.push_back({f.c + dc, f.r + dr, f.l});
  for (const Cell& c : cells) {
    const int code = CharAt(c.c, c.r, W);
    if (code == 123 || code == 125) {
      acted = true;
      return p.Examine({c.c, c.r, W});
    }
  }
  return true;
}

bool FetchItem(AutoPlayer& p, int code) {
  const int before = InventoryCount(code);
  // The nearest on her level first, else anywhere she can go.
  std::vector<Cell> cells = FindCells('c', code);
  const Cell me = PlayerCell();
  std::sort(cells.begin(), cells.end(), [&](const Cell& a, const Cell& b) {
    auto cost = [&](const Cell& c) { return std::abs(c.l - me.l) * 2000 + std::abs(c.c - me.c) + std::abs(c.r - me.r); };
    return cost(a) < cost(b);
  });
  for (const Cell& c : cells) {
    if (!p.GoTo(c) || !p.SetTransparent(false) || !p.Frames(3)) return false;
    if (InventoryCount(code) > before) return p.SetTransparent(true);
  }
  return InventoryCount(code) > before;
}

bool MeltGhostWall(AutoPlayer& p, bool& acted) {
  if (Fion().state != FionWaitGhostWall) return true;
  const Cell f = FionCell();
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) {
      const int code = CharAt(f.c + dc, f.r + dr, f.l - 1);
      if (code != 131 && code != 132) continue;
      acted = true;
      if (InventoryCount(301) == 0 && !FetchItem(p, 301)) return false;
      return p.Examine({f.c + dc, f.r + dr, f.l - 1});
    }
  return true;
}

bool PushLeverBack(AutoPlayer& p, bool& acted) {
  if (Fion().state != FionLeverScene || Fion().leverScript < 191) return true;
  std::vector<Cell> levers = FindCells('c', 134, 1, 2);
  if (levers.empty()) return true;
  acted = true;
  return p.Examine(levers.front());
}

bool RingBellIfClung(AutoPlayer& p, bool& acted) {
  if (Fion().clinging < 5) return true;
  acted = true;
  if (InventoryCount(302) == 0 && !FetchItem(p, 302)) return false;
  if (!p.Tap(kItems) || !Story().itemMenuOpen) return false;
  ItemMenuState& m = G().rec.itemMenu;
  const int entry = (m.spiritKeyCount > 0 ? 1 : 0) + 1 + 1;
  for (int i = 0; i < 12 && m.itemCursor != entry; ++i)
    if (!p.Tap(kDown)) return false;
  if (!p.Tap(kDecide)) return false;
  for (int i = 0; i < 3 && Story().itemMenuOpen; ++i)
    if (!p.Tap(kJump)) return false;
  return true;
}

// ---- following him ----

bool Standable(int l) {
  for (int floor : {2, 4, 8, 12, 15, 18})
    if (l == floor) return true;
  return false;
}

bool Follow(AutoPlayer& p) {
  const Cell f = FionCell();
  if (!Standable(f.l)) return p.Frames(4);
  if (PlayerCell().l != f.l) return p.ChangeLevel(f.l, &f);
  const float dx = Fion().x - Me().x, dy = Fion().y - Me().y;
  if (dx * dx + dy * dy > 120.0f * 120.0f) return p.WalkTo(f.c, f.r, 6);
  return p.Frames(4);
}

// ---- memos, trophies and diaries ----

bool Collectible(int code) { return (code >= 200 && code <= 300) || (code >= 303 && code <= 305); }

// Cells of the run she has already gone to for a pickup; PlayStory clears it.
std::set<int>& Passed() {
  static std::set<int> passed;
  return passed;
}

// Goes to the nearest memo, trophy or diary lying on her floor within
// `maxCells` cells of walking, stands visible on its cell for a moment and
// goes on transparent. False in `found` when there is none left.
bool CollectNearest(AutoPlayer& p, int maxCells, bool& found) {
  found = false;
  const Cell me = PlayerCell();
  if (!Standable(me.l)) return true;
  Cell best{-1, -1, me.l};
  int bestLen = maxCells + 1;
  for (int r = 1; r < 39; ++r)
    for (int c = 1; c < 39; ++c) {
      if (!Collectible(CharAt(c, r, me.l))) continue;
      if (std::max(std::abs(c - me.c), std::abs(r - me.r)) >= bestLen) continue;
      if (Passed().count(c + r * 40 + me.l * 1600)) continue;
      const int len = PathLength(me, {c, r, me.l});
      if (len >= 0 && len < bestLen) bestLen = len, best = {c, r, me.l};
    }
  if (best.c < 0) return true;
  found = true;
  Passed().insert(best.c + best.r * 40 + best.l * 1600);
  const int code = CharAt(best.c, best.r, best.l);
  const int before = InventoryCount(code);
  if (!p.WalkTo(best.c, best.r) || !p.SetTransparent(false) || !p.Frames(3)) return false;
  if (InventoryCount(code) > before)
    std::printf("[playthrough] picked up %d at %d,%d,%d\n", code, best.c, best.r, best.l);
  return p.SetTransparent(true);
}

// Everything of the kind within `maxCells` of her, nearest first, while he
// waits for her.
bool CollectAround(AutoPlayer& p, int maxCells) {
  for (bool found = true; found;)
    if (!CollectNearest(p, maxCells, found)) return false;
  return true;
}

// A short detour to the nearest one on her floor while he walks on.
bool CollectOnTheWay(AutoPlayer& p, const RouteOptions& opt, bool& acted) {
  if (!opt.collect || Fion().state != FionWalk) return true;
  return CollectNearest(p, opt.detourCells, acted);
}

// ---- his puzzles ----

int PuzzleEvent() {
  switch (Fion().state) {
    case FionBarsPuzzle: return 0;
    case FionLanternPuzzle: return 1;
    case FionBlockMaze: return 2;
    case FionWallWalk: return 5;
    default: return -1;
  }
}

// Iron bars: lets five ghosts cling while she stands visible beside the
// ghost floor switch on his floor, then steps on it.
bool SolveBars(AutoPlayer& p) {
  std::vector<Cell> switches = FindCells('m', 7, 0, 11);
  if (switches.empty()) return false;
  const Cell sw = switches.front();
  // A free floor cell beside the switch to wait on.
  Cell wait = sw;
  for (int d = 0; d < 4 && wait == sw; ++d) {
    const int c = sw.c + (d == 0) - (d == 1), r = sw.r + (d == 2) - (d == 3);
    if (!Blocked(c, r, sw.l - 1) && MapAt(c, r, sw.l) != 0 && CharAt(c, r, sw.l) == 0) wait = {c, r, sw.l};
  }
  if (!p.GoTo(wait) || !p.SetTransparent(false)) return false;
  // The room of the switch: cells she can walk to from it without passing
  // a wall or a closed door.
  std::vector<char> room(1600, 0);
  std::vector<int> open{sw.c + sw.r * 40};
  room[open.front()] = 1;
  while (!open.empty()) {
    const int cur = open.back();
    open.pop_back();
    const int c = cur % 40, r = cur / 40;
    const int nc[4] = {c + 1, c - 1, c, c}, nr[4] = {r, r, r + 1, r - 1};
    for (int k = 0; k < 4; ++k) {
      if (nc[k] < 0 || nr[k] < 0 || nc[k] >= 40 || nr[k] >= 40) continue;
      const int n = nc[k] + nr[k] * 40;
      if (room[n] || Blocked(nc[k], nr[k], sw.l - 1)) continue;
      room[n] = 1;
      open.push_back(n);
    }
  }
  // Ghosts of this room come to a visible girl; walk to the nearest one
  // that is not clinging yet when they are slow to come.
  for (int tries = 0; tries < 150 && Me().clinging < 5; ++tries) {
    const Mob* near = nullptr;
    float best = 1e9f;
    for (const Mob& m : G().rec.mobs) {
      if (m.kind != 1 || m.gone || m.vanishTimer > 0 || m.onPlayer || m.onFion) continue;
      if (static_cast<int>(m.z) / 48 != sw.l) continue;
      const int mc = static_cast<int>(m.x) / 48, mr = static_cast<int>(m.y) / 48;
      if (mc < 0 || mr < 0 || mc >= 40 || mr >= 40 || !room[mc + mr * 40]) continue;
      const float d = std::hypot(m.x - Me().x, m.y - Me().y);
      if (d < best) best = d, near = &m;
    }
    if (!near) break;
    std::set<int> keys;
    if (near->x > Me().x + 4) keys.insert(kRight);
    if (near->x < Me().x - 4) keys.insert(kLeft);
    if (near->y > Me().y + 4) keys.insert(kDown);
    if (near->y < Me().y - 4) keys.insert(kUp);
    p.Hold(keys);
    if (!p.Frames(8)) return false;
    p.Release();
    if (!p.Frames(16)) return false;
  }
  if (Me().clinging < 5) return false;
  // Straight onto the switch, still visible.
  for (int i = 0; i < 240 && MapAt(sw.c, sw.r, sw.l) == 7; ++i) {
    std::set<int> keys;
    if (Centre(sw.c) > Me().x + 3) keys.insert(kRight);
    if (Centre(sw.c) < Me().x - 3) keys.insert(kLeft);
    if (Centre(sw.r) > Me().y + 3) keys.insert(kDown);
    if (Centre(sw.r) < Me().y - 3) keys.insert(kUp);
    p.Hold(keys);
    if (!p.Step()) return false;
  }
  p.Release();
  return CharAt(21, 21, 7) == 0 && p.SetTransparent(true);
}

// Walking cells she goes out of her way from the last lantern of a floor.
constexpr int kLanternDetourCells = 36;

// Lantern puzzle: a three-dimensional lights-out. Pressing a switch flips
// its own lantern and those of its neighbours along each axis of the
// switch lattice; the presses that light every lantern are found by
// elimination over GF(2), then she presses them level by level.
bool SolveLanterns(AutoPlayer& p, bool collect) {
  std::vector<Cell> sw;
  for (const Cell& c : FindCells('m', 7, 12, 19)) sw.push_back(c);
  for (const Cell& c : FindCells('m', 8, 12, 19)) sw.push_back(c);
  const int n = static_cast<int>(sw.size());
  if (n == 0 || n > 64) return false;
  auto axisValues = [&](int which) {
    std::vector<int> v;
    for (const Cell& c : sw) v.push_back(which == 0 ? c.c : which == 1 ? c.r : c.l);
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
  };
  const std::vector<int> cols = axisValues(0), rows = axisValues(1), levels = axisValues(2);
  auto pos = [](const std::vector<int>& v, int x) { return static_cast<int>(std::find(v.begin(), v.end(), x) - v.begin()); };
  // Row i of the system: which presses flip lantern i.
  std::vector<std::uint64_t> a(n, 0);
  std::vector<int> rhs(n);
  for (int i = 0; i < n; ++i) {
    rhs[i] = CharAt(sw[i].c, sw[i].r, sw[i].l) == 95 ? 0 : 1;
    for (int j = 0; j < n; ++j) {
      const int dc = std::abs(pos(cols, sw[i].c) - pos(cols, sw[j].c));
      const int dr = std::abs(pos(rows, sw[i].r) - pos(rows, sw[j].r));
      const int dl = std::abs(pos(levels, sw[i].l) - pos(levels, sw[j].l));
      if (dc + dr + dl <= 1) a[i] |= std::uint64_t{1} << j;
    }
  }
  std::vector<int> pivotOf(n, -1);
  int row = 0;
  for (int col = 0; col < n && row < n; ++col) {
    int piv = -1;
    for (int i = row; i < n && piv < 0; ++i)
      if (a[i] >> col & 1) piv = i;
    if (piv < 0) continue;
    std::swap(a[piv], a[row]);
    std::swap(rhs[piv], rhs[row]);
    for (int i = 0; i < n; ++i)
      if (i != row && (a[i] >> col & 1)) a[i] ^= a[row], rhs[i] ^= rhs[row];
    pivotOf[col] = row++;
  }
  std::vector<Cell> presses;
  for (int col = 0; col < n; ++col)
    if (pivotOf[col] >= 0 && rhs[pivotOf[col]]) presses.push_back(sw[col]);
  std::sort(presses.begin(), presses.end(), [](const Cell& x, const Cell& y) { return x.l < y.l; });
  const Cell home = FionCell();
  // Level by level downwards; while he waits, she also looks round each
  // lantern floor for memos and trophies.
  for (std::size_t i = 0; i < presses.size(); ++i) {
    if (!p.StepOn(presses[i])) return false;
    const bool lastOfLevel = i + 1 == presses.size() || presses[i + 1].l != presses[i].l;
    if (collect && lastOfLevel && !CollectAround(p, kLanternDetourCells)) return false;
  }
  if (!p.GoTo(home)) return false;
  return MapAt(2, 7, 11) == 0;
}

// Block maze: she turns the cross once from its switch; he finds the way.
bool SolveMaze(AutoPlayer& p) {
  std::vector<Cell> crosses = FindCells('m', 9, FionLevel(), FionLevel());
  if (crosses.empty()) return false;
  const Cell me = PlayerCell();
  std::sort(crosses.begin(), crosses.end(), [&](const Cell& x, const Cell& y) {
    return std::abs(x.c - me.c) + std::abs(x.r - me.r) < std::abs(y.c - me.c) + std::abs(y.r - me.r);
  });
  if (!p.StepOn(crosses.front())) return false;
  // Give him time to walk it before trying again.
  for (int i = 0; i < 900 && Fion().state == FionBlockMaze; ++i)
    if (!p.Step()) return false;
  return true;
}

// Wall walk: the moving platform fills the hole on his way; she rides it one
// lattice step along x by its south-east corner switch.
bool SolvePlatform(AutoPlayer& p) {
  std::vector<Cell> corners = FindCells('m', 15, 0, 19);
  if (corners.empty()) return false;
  const Cell corner = corners.front();
  if (!p.StepOn(corner)) return false;
  for (int i = 0; i < 1500 && Fion().state == FionWallWalk; ++i)
    if (!p.Step()) return false;
  return true;
}

bool AnswerPuzzle(AutoPlayer& p, const RouteOptions& opt, bool& acted) {
  const int event = PuzzleEvent();
  if (event < 0 || Me().storyValues[event] != 0) return true;
  if (Fion().state == FionWallWalk && Fion().wallTimer < 49) return true;
  if (!opt.giveUpEverything) {
    acted = true;
    switch (Fion().state) {
      case FionBarsPuzzle: return SolveBars(p);
      case FionLanternPuzzle: return SolveLanterns(p, opt.collect);
      case FionBlockMaze: return SolveMaze(p);
      default: return SolvePlatform(p);
    }
  }
  acted = true;
  if (!p.GiveUp()) return false;
  return p.Frames(2) && Me().storyValues[event] == 1;
}

}  // namespace

// Fire room A: rows of flames sweep south across the room. She stays
// visible in side view along y and jumps north over each row that comes at
// her, landing clear of the dark matter at the north wall; a row three
// levels high is let through where one of its flames has gone out.
bool SurviveFireRoomA(AutoPlayer& p) {
  // The dark matter that closes the room to the north and south of her.
  const Cell start = PlayerCell();
  int north = start.r, south = start.r;
  while (north > 0 && CharAt(start.c, north, start.l) != 99) --north;
  while (south < 39 && CharAt(start.c, south, start.l) != 99) ++south;
  // Landing two cells clear of the north wall keeps her off the line where
  // new rows appear.
  const float northLimit = Centre(north) + 90.0f, southLimit = Centre(south) - 48.0f;
  if (!p.SetTransparent(false)) return false;
  if (!p.SideView(2)) return false;
  while (Me().scriptACounter != 0) {
    const float px = Me().x, py = Me().y, pz = Me().z;
    auto live = [](const TrapObject& t) { return t.kind == 2 && t.motion != 0; };
    // The nearest flame at her height coming at her from the north.
    float nearest = 1e9f;
    for (const TrapObject& t : G().rec.traps)
      if (live(t) && std::fabs(t.x - px) < 28.0f && t.y <= py + 20.0f && std::fabs(t.z - pz) < 20.0f)
        nearest = std::min(nearest, py - t.y);
    const float rowY = py - nearest;
    // A row stacked over three levels cannot be jumped.
    bool tall = false;
    for (const TrapObject& t : G().rec.traps)
      if (live(t) && std::fabs(t.y - rowY) < 10.0f && t.z < pz - 80.0f) tall = true;
    if (nearest < 1e8f && tall && Me().grounded) {
      // A column of that row whose lowest flame has gone out.
      float gapX = -1.0f;
      for (const TrapObject& t : G().rec.traps) {
        if (!live(t) || std::fabs(t.y - rowY) >= 10.0f) continue;
        bool low = false;
        for (const TrapObject& u : G().rec.traps)
          if (live(u) && std::fabs(u.y - rowY) < 10.0f && std::fabs(u.x - t.x) < 4.0f && std::fabs(u.z - pz) < 20.0f)
            low = true;
        if (!low && (gapX < 0 || std::fabs(t.x - px) < std::fabs(gapX - px))) gapX = t.x;
      }
      std::set<int> keys;
      if (gapX >= 0.0f) {
        if (Me().sideView && !p.TopView()) return false;
        if (gapX > px + 3.0f) keys.insert(kRight);
        if (gapX < px - 3.0f) keys.insert(kLeft);
        if (nearest < 60.0f && !keys.empty()) keys.insert(kDown);
      } else if (nearest < 100.0f && py < southLimit) {
        keys.insert(Me().sideView ? kRight : kDown);  // back away south until a gap opens
      }
      p.Hold(keys);
      if (!p.Step()) return false;
      p.Release();
      continue;
    }
    if (nearest < 1e8f && !Me().sideView && !tall) {
      if (!p.SideView(2)) return false;
      continue;
    }
    const bool grounded = Me().grounded;
    if (nearest < 1e8f && grounded) {
      const bool landOk = py - 150.0f > northLimit;
      if (!tall && nearest >= 78.0f && nearest <= 100.0f && landOk) {
        p.Hold({kLeft, kJump});
        if (!p.Frames(12)) return false;
        p.Hold({kLeft});
        for (int i = 0; i < 60 && !Me().grounded; ++i)
          if (!p.Step()) return false;
        p.Release();
        continue;
      }
      if ((nearest < 100.0f || !landOk) && py < southLimit) {
        p.Hold({kRight});
        if (!p.Step()) return false;
        p.Release();
        continue;
      }
    }
    if (!p.Step()) return false;
  }
  return true;
}

bool FireRoom(AutoPlayer& p, const RouteOptions& opt, int entryCode) {
  const std::vector<Cell> entries = FindCells('c', entryCode);
  if (entries.empty()) return false;
  const Cell entry = entries.front();
  const int rewardsBefore = InventoryCount(301) + InventoryCount(300);
  // The reward: the spirit keys and jewels near the entry, behind the seals
  // that open when the room ends.
  std::vector<Cell> rewards;
  for (int code : {301, 300})
    for (const Cell& c : FindCells('c', code))
      if (std::abs(c.c - entry.c) + std::abs(c.r - entry.r) <= 16 && std::abs(c.l - entry.l) <= 6) rewards.push_back(c);
  if (rewards.empty()) return false;
  // Into the room: onto the entry cell from the open side.
  if (!p.GoTo(entry)) return false;
  std::int32_t& counter = entryCode == 414 ? Me().scriptACounter : Me().scriptBCounter;
  if (!p.WaitFor([&] { return counter > 0; })) return false;
  // The scripted walk, then the flames.
  if (!p.WaitFor([&] { return !Me().scriptA && !Me().scriptB; })) return false;
  if (opt.giveUpEverything) {
    if (!p.GiveUp()) return false;
    if (Me().storyValues[entryCode == 414 ? 3 : 4] != 1) return false;
  } else if (entryCode == 414 ? !SurviveFireRoomA(p) : !SurviveFireRoomB(p, rewards.front().l)) {
    return false;
  }
  if (!p.WaitFor([&] { return counter == 0; })) return false;
  for (const Cell& c : rewards) {
    if (!p.GoTo(c) || !p.SetTransparent(false) || !p.Frames(3) || !p.SetTransparent(true)) return false;
  }
  // Whatever else lies in the reward room.
  if (opt.collect && !CollectAround(p, 6)) return false;
  return InventoryCount(301) + InventoryCount(300) > rewardsBefore;
}

bool Escort(AutoPlayer& p, const RouteOptions& opt, const std::function<bool()>& goal) {
  // A duty cut short because the goal came about meanwhile (an event took
  // over, or the death a retry beat waits for) is no failure.
  auto failed = [&] { return p.ok() && goal(); };
  while (!goal()) {
    if (!p.ok()) return false;
    if (Story().cutsceneState > 0 || Story().rankingOpen) return goal();
    bool acted = false;
    if (opt.guardTurrets && !GuardTurrets(p)) return failed();
    // The bars are opened before he comes to them, while the ghosts of
    // that floor still roam free to cling to her rather than him.
    if (!opt.giveUpEverything && Me().storyValues[0] == 0 && CharAt(21, 21, 7) != 0) {
      const std::vector<Cell> sw = FindCells('m', 7, 0, 11);
      if (!sw.empty() && sw.front().l == FionLevel()) {
        acted = true;
        if (!SolveBars(p)) return failed();
      }
    }
    if (!acted && !AnswerPuzzle(p, opt, acted)) return failed();
    if (!acted && opt.pushLever && !PushLeverBack(p, acted)) return failed();
    if (!acted && !MeltGhostWall(p, acted)) return failed();
    if (!acted && !RingBellIfClung(p, acted)) return failed();
    if (!acted && !OpenDoorsOnHisWay(p, acted)) return failed();
    if (!acted && !CollectOnTheWay(p, opt, acted)) return failed();
    if (!acted && !Follow(p)) return failed();
  }
  return true;
}

std::vector<RouteBeat> StoryBeats() {
  std::vector<RouteBeat> beats;
  // Checkpoints in the order he walks them: the nearest first from his start.
  std::vector<Cell> checkpoints = FindCells('r', 2);
  const std::vector<Cell> bars = FindCells('r', 14);
  const std::vector<Cell> lanterns = FindCells('r', 17);
  const std::vector<Cell> maze = FindCells('r', 19);
  const std::vector<Cell> wallWalk = FindCells('r', 23);
  const std::vector<Cell> chapter = FindCells('r', 22);
  const std::vector<Cell> goal11 = FindCells('r', 11);
  const std::vector<Cell> leverStart = FindCells('c', 408);
  const std::vector<Cell> ghostWalls = FindCells('c', 131);

  auto cp = [checkpoints](std::size_t n) {
    return [checkpoints, n] {
      std::size_t used = 0;
      for (const Cell& c : checkpoints) used += RoadAt(c.c, c.r, c.l) == 0;
      return used >= n;
    };
  };
  beats.push_back({"first checkpoint", 4000, cp(1)});
  beats.push_back({"iron bars", 9000, [bars] {
                     return Consumed(bars) && CharAt(21, 21, 7) == 0 && Fion().state == FionWalk;
                   }});
  beats.push_back({"up to 2F", 6000, cp(2)});
  beats.push_back({"fire room A", 4000, [] { return true; }, 414});
  beats.push_back({"ghost walls", 12000, [ghostWalls] {
                     for (const Cell& c : ghostWalls)
                       if (CharAt(c.c, c.r, c.l) == 131) return false;
                     return FionLevel() <= 2;
                   }});
  beats.push_back({"lever scene", 8000, [leverStart, goal11] {
                     for (const Cell& c : leverStart)
                       if (CharAt(c.c, c.r, c.l) == 408) return false;
                     return Consumed(goal11);
                   }});
  beats.push_back({"chapter 1", 9000, [chapter] { return Consumed(chapter) && Me().chapter >= 1; }});
  beats.push_back({"down to B1F", 6000, cp(3)});
  beats.push_back({"lantern puzzle", 12000, [lanterns] {
                     return Consumed(lanterns) && MapAt(2, 7, 11) == 0 && Fion().state == FionWalk;
                   }});
  beats.push_back({"fire room B", 6000, [] { return true; }, 418});
  beats.push_back({"block maze", 12000, [maze] {
                     return Consumed(maze) && Fion().state == FionWalk && Fion().pause == 0;
                   }});
  beats.push_back({"wall walk", 12000, [wallWalk] { return Consumed(wallWalk) && Me().chapter >= 2; }});
  beats.push_back({"last checkpoint", 6000, cp(checkpoints.size())});
  beats.push_back({"to the confrontation", 8000, [] { return Story().cutsceneState >= CutsceneConfrontation || Story().rankingOpen; }});
  return beats;
}

bool DieAndRetry(AutoPlayer& p, const RouteOptions& opt) {
  p.AllowDeath(true);
  bool died;
  if (!opt.guardTurrets || !opt.pushLever) {
    died = Escort(p, opt, [] { return Fion().deathTimer > 0 || Story().gameOverMenuOpen; });
    // A turret shoots him as he steps on its switch: he dies on the pressed switch.
    if (!opt.guardTurrets) {
      const Cell f = FionCell();
      died = died && MapAt(f.c, f.r, f.l) == 6;
    }
  } else {
    // Claudia walks into the nearest dark matter on her level.
    const Cell me = PlayerCell();
    std::vector<Cell> dark = FindCells('c', 99, me.l, me.l);
    std::sort(dark.begin(), dark.end(), [&](const Cell& a, const Cell& b) {
      return std::abs(a.c - me.c) + std::abs(a.r - me.r) < std::abs(b.c - me.c) + std::abs(b.r - me.r);
    });
    died = !dark.empty() && (p.GoTo(dark.front()) || Me().deathTimer > 0 || Story().gameOverMenuOpen);
  }
  const bool retried = died && p.RetryAfterDeath();
  p.AllowDeath(false);
  // The checkpoint brings him back walking; he runs on as before.
  return retried && (Fion().running || p.Tap(kFionRun));
}

std::size_t BeatAfter(const std::string& name) {
  const std::vector<RouteBeat> beats = StoryBeats();
  for (std::size_t i = 0; i < beats.size(); ++i)
    if (beats[i].name == name) return i + 1;
  return beats.size();
}

bool PlayFrom(AutoPlayer& p, const RouteOptions& opt, const std::string& name, std::size_t firstBeat) {
  (void)name;
  const std::vector<RouteBeat> beats = StoryBeats();
  for (std::size_t i = firstBeat; i < beats.size(); ++i) {
    const RouteBeat& b = beats[i];
    if (b.fireRoom) {
      if (!opt.fireRooms) continue;
      if (!p.Beat(b.name, b.budget, [&] { return FireRoom(p, opt, b.fireRoom); })) return false;
    } else if (!p.Beat(b.name, b.budget, [&] { return Escort(p, opt, b.reached); })) {
      return false;
    }
    if (opt.afterBeat && !opt.afterBeat(p, b.name)) return false;
  }
  if (!p.Beat("confrontation", 9000, [&] {
        if (opt.skipEvents) return p.SkipEvent();
        return p.ReadEvent();
      }))
    return false;
  if (!p.Beat("credits", 3000, [&] {
        if (!p.WaitFor([] { return Story().cutsceneState == CutsceneCredits || Story().rankingOpen; }))
          return false;
        if (opt.skipEvents) return p.SkipEvent();
        return p.WaitFor([] { return Story().rankingOpen != 0; });
      }))
    return false;
  return p.Beat("ranking", 2000, [&] { return p.EnterName("FION7") && p.LeaveRanking(); });
}

bool PlayStory(AutoPlayer& p, const RouteOptions& opt, const std::string& name) {
  Passed().clear();
  if (!p.Beat("new game", 600, [&] { return p.NewGameFromTitle(); })) return false;
  if (!p.Beat("opening", 3000, [&] { return opt.skipEvents ? p.SkipEvent() : p.ReadEvent(); })) return false;
  if (!p.Beat("prologue", 1200, [&] { return p.EndPrologue(); })) return false;
  if (!p.Beat("monologue", 4000, [&] {
        if (!p.WaitFor([] { return Story().cutsceneState == CutsceneMonologue; })) return false;
        if (!(opt.skipEvents ? p.SkipEvent() : p.ReadEvent())) return false;
        if (!p.WaitFor([] { return Story().cutsceneState == 0; })) return false;
        // Fion runs the whole way.
        return p.Tap(kFionRun) && Fion().running;
      }))
    return false;
  return PlayFrom(p, opt, name, 0);
}

}  // namespace vsp::play
