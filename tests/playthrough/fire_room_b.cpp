// Fire room B as the automated player lives through it. The room is a shaft
// several levels high; whole rows and columns of flames sweep it along +y,
// along -x and downwards, and walls do not stop them, so she dodges in three
// dimensions: transparent, she floats in the top view over the open shaft and
// walks through walls; in the side view a jump lifts her and a tap of
// transparency holds her in the air, and turning visible lets her fall until
// the next tap. She plans over (cell, time): every live flame is predicted
// along its straight line until it meets dark matter, and a backward search
// over the next few hundred frames picks the move that keeps her alive the
// longest. She replans after every move, as new waves appear at the edges.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "frame/main_loop.h"
#include "frame/stages.h"
#include "story_route.h"

namespace vsp::play {

namespace {

constexpr int kStepFrames = 4;  // frames of one planning step
// Steps looked ahead: longer than a wave takes to cross the room, so that
// "alive to the end of the look-ahead" means clear of every known flame.
constexpr int kHorizon = 480 / kStepFrames;
constexpr float kReach = 28.0f;   // a flame this close to her kills
constexpr float kMargin = 12.0f;  // room for her standing off a cell centre

int Lvl(float z) { return static_cast<int>(z) / 48; }

// The room: the box of cells around her bounded by dark matter or the border
// ring along x and y, and by the ceiling above her.
struct Box {
  int c0, c1, r0, r1, l0, l1;
  int nc() const { return c1 - c0 + 1; }
  int nr() const { return r1 - r0 + 1; }
  int nl() const { return l1 - l0 + 1; }
  int size() const { return nc() * nr() * nl(); }
  bool Inside(int c, int r, int l) const { return c >= c0 && c <= c1 && r >= r0 && r <= r1 && l >= l0 && l <= l1; }
  int Index(int c, int r, int l) const { return (c - c0) + nc() * ((r - r0) + nr() * (l - l0)); }
};

Box RoomAround(const Cell& at) {
  Box b{at.c, at.c, at.r, at.r, at.l, at.l};
  auto open = [](int c, int r, int l) { return c >= 1 && r >= 1 && c <= 38 && r <= 38 && CharAt(c, r, l) != 99; };
  while (open(b.c0 - 1, at.r, at.l)) --b.c0;
  while (open(b.c1 + 1, at.r, at.l)) ++b.c1;
  while (open(at.c, b.r0 - 1, at.l)) --b.r0;
  while (open(at.c, b.r1 + 1, at.l)) ++b.r1;
  while (b.l0 > 1 && MapAt(at.c, at.r, b.l0 - 1) == 0 && CharAt(at.c, at.r, b.l0 - 1) != 99) --b.l0;
  return b;
}

// A planned move: waiting one step, a walk to a neighbouring cell or a
// change of level in the same column. `frames` is what the move takes at
// most as she carries it out below (view switches and taps included).
struct Move {
  int dc, dr, dl, frames;
  int steps() const { return (frames + kStepFrames - 1) / kStepFrames; }
};
constexpr Move kMoves[] = {
    {0, 0, 0, kStepFrames},                                                   // wait
    {1, 0, 0, 11},          {-1, 0, 0, 11}, {0, 1, 0, 11},  {0, -1, 0, 11},   // walk
    {1, 1, 0, 15},          {1, -1, 0, 15}, {-1, 1, 0, 15}, {-1, -1, 0, 15},  // walk diagonally
    {0, 0, -1, 16},         {0, 0, -2, 24}, {0, 0, 1, 26},  {0, 0, 2, 32},    // up, down
};

class Planner {
 public:
  explicit Planner(const Box& box) : box_(box), allowed_(box.size(), 0) {
    for (int l = box.l0; l <= box.l1; ++l)
      for (int r = box.r0; r <= box.r1; ++r)
        for (int c = box.c0; c <= box.c1; ++c) allowed_[box.Index(c, r, l)] = CharAt(c, r, l) != 99;
  }

  // The move to make now from `here`, and the steps she is sure to live
  // through with it (kHorizon when she outlives the look-ahead).
  Move Choose(const Cell& here, int& alive) {
    Model& known = models_[0];
    Model& armed = models_[1];
    Mark(false, known.unsafe);
    Mark(true, armed.unsafe);
    Solve(known);
    Solve(armed);
    Move best = kMoves[0];
    Score bestScore;
    for (const Move& m : kMoves) {
      Score sc;
      if (!Rate(here, m, known, sc.known, sc.spare) || !Rate(here, m, armed, sc.armed, sc.spareArmed)) continue;
      // Alive longest with the flames as they move now; then, as far as the
      // flames still waiting at the edges go, ready for them to start; then
      // where she can wait longest before she has to move on, so that no
      // escape is left to the last moment.
      if (sc.Better(bestScore)) {
        best = m;
        bestScore = sc;
      }
    }
    alive = bestScore.known;
    return best;
  }

 private:
  struct Model {
    std::vector<unsigned char> unsafe;
    std::vector<int> value;  // the last step she lives to from (step, cell)
    std::vector<int> wait;   // steps she may still wait in the cell and live to the horizon
  };
  struct Score {
    int known = -2, armed = -2, spare = -2, spareArmed = -2;
    bool Better(const Score& o) const {
      if (known != o.known) return known > o.known;
      if (armed != o.armed) return armed > o.armed;
      if (spare != o.spare) return spare > o.spare;
      return spareArmed > o.spareArmed;
    }
  };

  // unsafe[k * size + cell]: a flame comes within reach of the cell's centre
  // during step k. Waiting flames stand still unless `armNow` starts them.
  void Mark(bool armNow, std::vector<unsigned char>& unsafe) {
    const int n = box_.size();
    unsafe.assign(static_cast<std::size_t>(kHorizon + 1) * n, 0);
    const float reach2 = (kReach + kMargin) * (kReach + kMargin);
    for (const TrapObject& t : G().rec.traps) {
      if (t.kind != 2 || t.motion == 0) continue;
      const bool moves = t.armed || armNow;
      float x = t.x, y = t.y, z = t.z;
      // A waiting flame holds its cells for the whole look-ahead.
      const int frames = moves ? (kHorizon + 1) * kStepFrames : 1;
      for (int f = 0; f < frames; ++f) {
        if (f % 2 == 0) {
          const int cx = static_cast<int>(x) / 48, cy = static_cast<int>(y) / 48, cz = static_cast<int>(z) / 48;
          for (int l = cz - 1; l <= cz + 1; ++l)
            for (int r = cy - 1; r <= cy + 1; ++r)
              for (int c = cx - 1; c <= cx + 1; ++c) {
                if (!box_.Inside(c, r, l)) continue;
                const float dx = x - Centre(c), dy = y - Centre(r), dz = z - Centre(l);
                if (dx * dx + dy * dy + dz * dz >= reach2) continue;
                const int i = box_.Index(c, r, l);
                // A moving flame also holds the cell a step before and after,
                // for the frames her moves take more or less than planned.
                const int k0 = moves ? std::max(0, f / kStepFrames - 1) : 0;
                const int k1 = moves ? std::min(kHorizon, f / kStepFrames + 1) : kHorizon;
                for (int k = k0; k <= k1; ++k) unsafe[static_cast<std::size_t>(k) * n + i] = 1;
              }
        }
        if (!moves) break;
        if (t.motion == 2)
          y += t.speed;
        else if (t.motion == 3)
          x -= t.speed;
        else if (t.motion == 4)
          z += t.speed;
        else
          break;
        const int cx = static_cast<int>(x) / 48, cy = static_cast<int>(y) / 48, cz = static_cast<int>(z) / 48;
        if (x < 0 || y < 0 || z < 0 || cx >= 40 || cy >= 40 || cz >= 20 || CharAt(cx, cy, cz) == 99) break;
      }
    }
  }

  // The cells a move passes through, all of which must stay safe for its
  // whole duration; false when it leaves the room or crosses dark matter.
  bool Cells(const Cell& from, const Move& m, int out[4], int& count) const {
    count = 0;
    const int c = from.c + m.dc, r = from.r + m.dr;
    auto add = [&](int cc, int rr, int ll) {
      if (!box_.Inside(cc, rr, ll) || !allowed_[box_.Index(cc, rr, ll)]) return false;
      out[count++] = box_.Index(cc, rr, ll);
      return true;
    };
    if (!add(from.c, from.r, from.l)) return false;
    if (m.dc == 0 && m.dr == 0 && m.dl == 0) return true;
    if (m.dl != 0) {
      const int s = m.dl > 0 ? 1 : -1;
      for (int l = from.l + s; l != from.l + m.dl + s; l += s)
        if (!add(from.c, from.r, l)) return false;
      return true;
    }
    if (!add(c, r, from.l)) return false;
    // No cutting a corner past dark matter.
    if (m.dc != 0 && m.dr != 0) {
      for (const Cell& side : {Cell{c, from.r, from.l}, Cell{from.c, r, from.l}})
        if (!box_.Inside(side.c, side.r, side.l) || !allowed_[box_.Index(side.c, side.r, side.l)]) return false;
    }
    return true;
  }

  // Making move m from `from` at step 0: the last step she is sure to be
  // alive, and the last step she may wait where the move takes her. False
  // when the move is not possible at all.
  bool Rate(const Cell& from, const Move& m, const Model& model, int& alive, int& spare) const {
    int cells[4], count;
    if (!Cells(from, m, cells, count)) return false;
    alive = Through(0, m, cells, count, model.unsafe, model.value);
    const int k = std::min(m.steps(), kHorizon);
    spare = alive < kHorizon ? -1 : k + model.wait[static_cast<std::size_t>(k) * box_.size() + cells[count - 1]];
    return true;
  }

  int Through(int k, const Move& m, const int* cells, int count, const std::vector<unsigned char>& unsafe,
              const std::vector<int>& value) const {
    const int n = box_.size();
    const int end = std::min(k + m.steps(), kHorizon);
    for (int s = k; s <= end; ++s)
      for (int i = 0; i < count; ++i)
        if (unsafe[static_cast<std::size_t>(s) * n + cells[i]]) return s - 1;
    if (k + m.steps() >= kHorizon) return kHorizon;
    return value[static_cast<std::size_t>(k + m.steps()) * n + cells[count - 1]];
  }

  // The model's value and wait for every (step, cell), from the horizon back.
  void Solve(Model& model) {
    const int n = box_.size();
    const std::vector<unsigned char>& unsafe = model.unsafe;
    std::vector<int>& value = model.value;
    value.assign(static_cast<std::size_t>(kHorizon + 1) * n, 0);
    model.wait.assign(static_cast<std::size_t>(kHorizon + 2) * n, 0);
    for (int k = kHorizon; k >= 0; --k)
      for (int l = box_.l0; l <= box_.l1; ++l)
        for (int r = box_.r0; r <= box_.r1; ++r)
          for (int c = box_.c0; c <= box_.c1; ++c) {
            const int i = box_.Index(c, r, l);
            const std::size_t at = static_cast<std::size_t>(k) * n + i;
            int& v = value[at];
            if (!allowed_[i] || unsafe[at]) {
              v = k - 1;
              continue;
            }
            v = k == kHorizon ? kHorizon : k;
            for (const Move& m : kMoves) {
              if (v == kHorizon) break;
              int cells[4], count;
              if (!Cells({c, r, l}, m, cells, count)) continue;
              v = std::max(v, Through(k, m, cells, count, unsafe, value));
            }
            if (v == kHorizon) model.wait[at] = 1 + model.wait[at + n];
          }
  }

  Box box_;
  std::vector<unsigned char> allowed_;
  Model models_[2];  // the flames as they move now; and were the waiting ones started now
};

// ---- carrying out the moves ----

// z after n more frames of the side-view jump or fall as it goes now.
float ZAfter(int n) {
  float z = Me().z, s = G().rec.jump.jumpSpeed[0];
  const double g = G().rec.jump.gravity;
  for (int i = 0; i < n; ++i) {
    z -= s;
    s = static_cast<float>(s - g);
  }
  return z;
}

// In the air in the side view, taps transparency so that she comes to hang
// as near as she can to height z: a tap while visible holds her at once, a
// tap while transparent (rising) first makes her visible.
bool HangAt(AutoPlayer& p, float z, const std::set<int>& keys) {
  bool pressed = false;
  for (int i = 0; i < 90; ++i) {
    if (Me().transparent && Me().grounded) return true;
    std::set<int> hold = keys;
    if (!pressed) {
      const int k = Me().transparent ? 2 : 0;
      const bool landed = !Me().transparent && Me().grounded;
      if (landed || std::fabs(ZAfter(k) - z) <= std::fabs(ZAfter(k + 1) - z)) hold.insert(kTransparent);
    }
    pressed = hold.count(kTransparent) != 0;
    p.Hold(hold);
    if (!p.Step()) return false;
  }
  p.Release();
  return Me().transparent && Me().grounded;
}

// Side view along x with her facing along it, from a hover or a floor.
bool SideAlongX(AutoPlayer& p) {
  if (Me().sideView && Me().sideAxis == 1) return true;
  if (!p.TopView()) return false;
  if (Me().facing != 2 && Me().facing != 3 && !p.Tap(Me().x < Centre(PlayerCell().c) ? kRight : kLeft)) return false;
  return p.SideView(1);
}

// Up (a held jump) or down (a visible fall) in her column, hanging in the air
// at the centre height of `level`; back in the top view after.
bool ChangeLevelInAir(AutoPlayer& p, int level) {
  const float z = Centre(level);
  if (!SideAlongX(p) || !p.SetTransparent(true)) return false;
  if (level < Lvl(Me().z)) {
    // Jump, holding the key so that the rise is the known one.
    p.Hold({kJump});
    if (!p.Step()) return false;
    if (!HangAt(p, z, {kJump})) return false;
  } else {
    // Visible, she falls; hold her again at the level.
    p.Release();
    if (!p.Tap(kTransparent)) return false;
    if (!HangAt(p, z, {})) return false;
  }
  p.Release();
  return p.TopView();
}

// Walks (transparent, top view) to the centre of a neighbouring cell.
bool WalkToCentre(AutoPlayer& p, int c, int r) {
  if (!p.TopView() || !p.SetTransparent(true)) return false;
  const float tx = Centre(c), ty = Centre(r);
  for (int guard = 0; guard < 40; ++guard) {
    const float dx = tx - Me().x, dy = ty - Me().y;
    if (std::fabs(dx) <= 3.0f && std::fabs(dy) <= 3.0f) break;
    std::set<int> keys;
    if (dx > 3.0f) keys.insert(kRight);
    if (dx < -3.0f) keys.insert(kLeft);
    if (dy > 3.0f) keys.insert(kDown);
    if (dy < -3.0f) keys.insert(kUp);
    if (std::max(std::fabs(dx), std::fabs(dy)) > 8.0f) keys.insert(kRun);
    p.Hold(keys);
    if (!p.Step()) return false;
  }
  p.Release();
  return true;
}

}  // namespace

bool SurviveFireRoomB(AutoPlayer& p, int rewardLevel) {
  if (!p.TopView() || !p.SetTransparent(true)) return false;
  const Box box = RoomAround(PlayerCell());
  std::printf("[playthrough] fire room B: columns %d..%d, rows %d..%d, levels %d..%d\n", box.c0, box.c1, box.r0, box.r1,
              box.l0, box.l1);
  Planner planner(box);
  int worst = kHorizon;
  while (Me().scriptBCounter != 0) {
    const Cell here = PlayerCell();
    int alive = 0;
    const Move m = planner.Choose(here, alive);
    worst = std::min(worst, alive);
    if (alive < kHorizon)
      std::printf("[playthrough] room B frame %d at %d,%d,%d: sure of %d steps only\n", Me().scriptBCounter, here.c,
                  here.r, here.l, alive);
    const int before = p.totalFrames();
    bool ok;
    if (m.dl != 0)
      ok = ChangeLevelInAir(p, here.l + m.dl);
    else if (m.dc != 0 || m.dr != 0)
      ok = WalkToCentre(p, here.c + m.dc, here.r + m.dr);
    else {
      p.Release();
      ok = p.Frames(kStepFrames);
    }
    // The plan counts on the moves taking no longer than this.
    if (p.totalFrames() - before > m.frames)
      std::printf("[playthrough] room B: move %d,%d,%d took %d frames, planned for %d\n", m.dc, m.dr, m.dl,
                  p.totalFrames() - before, m.frames);
    if (!ok) return false;
  }
  std::printf("[playthrough] room B lived through; fewest steps sure ahead %d\n", worst);
  // Up or down the open shaft to the level of the reward.
  for (int guard = 0; guard < 8 && PlayerCell().l != rewardLevel; ++guard) {
    const int l = PlayerCell().l;
    if (!ChangeLevelInAir(p, l + std::clamp(rewardLevel - l, -2, 2))) return false;
  }
  return PlayerCell().l == rewardLevel;
}

}  // namespace vsp::play
