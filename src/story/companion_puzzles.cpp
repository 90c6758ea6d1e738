// The companion's scripted parts: the lever scene in the attic, the block
// maze, the walk along the basement walls, and the help he gives when the
// player gives a puzzle up.
#include <cstring>

#include "fighter/fighter.h"
#include "frame/input.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "story/companion.h"
#include "story/traps.h"
#include "world/world.h"

namespace vsp {

namespace {

constexpr int kMazeStep = 96;       // maze targets lie two cells away
// The map code of a block; the maze and the wall walk look for it one level below his own.
constexpr int kBlock = 102;
constexpr int kMazePause = 128;
constexpr int kLeaveMazePause = 260;
constexpr int kLeverSceneEnd = 539;
// The lever script stops on this frame and patrols until GhostLeverUp finds code 133.
constexpr int kPatrolFrame = 191;

Companion& Fion() { return G().rec.companion; }
Character& Player() { return G().rec.fighters[0]; }

// Squared 2-D distance, compared against kOnCell2 (50), so being "on" a cell means within about 7
// px.
float Dist2(float ax, float ay, float bx, float by) {
  const float dx = ax - bx, dy = ay - by;
  return dx * dx + dy * dy;
}
float CentreOf(int cell) { return static_cast<float>(CellCentre(cell)); }

bool IsLadder(int code) { return code == 93 || code == 94; }

// ---- Lever scene -------------------------------------------------------

bool GhostLeverUp() {
  // Scans levels 1 and 2. PullLevers turns every 133 into 134 at frame 135, so this finds a 133
  // only if a 133 is written again after that.
  for (int level = 1; level <= 2; ++level) {
    for (int r = 0; r < kMapDepth; ++r) {
      for (int c = 0; c < kMapWidth; ++c) {
        if (CharacterCode(c, r, level) == 133) return true;
      }
    }
  }
  return false;
}

// The ceiling starts to sink: the notes on the lever go, every lever is
// pulled.
void PullLevers() {
  // Each lever or note that changes plays SeLever once, so several cells give several sounds in
  // the same frame.
  ArmSlowCeilings(1);
  for (int level = 1; level <= 2; ++level) {
    for (int r = 0; r < kMapDepth; ++r) {
      for (int c = 0; c < kMapWidth; ++c) {
        const int code = CharacterCode(c, r, level);
        if (code == 413) {
          SetCharacterCode(c, r, level, 0);
          PlaySe(SeLever);
        } else if (code == 133) {
          SetCharacterCode(c, r, level, 134);
          PlaySe(SeLever);
        }
      }
    }
  }
  PlayLoop(SeCeilingLoop);
  PlaySe(SeNoticed);
}

// Nearest patrol cell (road 10) on his level whose visited byte differs from
// the patrol phase, or -1.
int NearestPatrolCell(const Companion& c) {
  const CompanionWork& w = G().rec.companionWork;
  const int level = CellOf(c.z);
  int best = -1;
  float bestD = 0.0f;
  for (int r = 0; r < kMapDepth; ++r) {
    for (int col = 0; col < kMapWidth; ++col) {
      if (RoadCode(col, r, level) != RoadPatrol) continue;
      const int k = CellIndexOf(col, r, level);
      // A cell is a candidate only while its visited byte differs from the phase. Ties keep the
      // first cell in row-major order, because the comparison is strict.
      if (w.visited[k] == w.patrolPhase) continue;
      const float d = Dist2(c.x, c.y, CentreOf(col), CentreOf(r));
      if (best < 0 || d < bestD) {
        best = k;
        bestD = d;
      }
    }
  }
  return best;
}

void Patrol(Companion& c) {
  CompanionWork& w = G().rec.companionWork;
  int k = NearestPatrolCell(c);
  if (k < 0) {
    // Flipping the phase makes every cell a candidate again without clearing the array. With phase
    // 0 and all bytes 0, nothing qualifies, so the phase becomes 1. Each cell he reaches toggles
    // to 1, and once all of them are 1 the phase returns to 0.
    w.patrolPhase = w.patrolPhase ? 0 : 1;
    k = NearestPatrolCell(c);
  }
  // He stays moving even when no patrol cell exists, and then keeps his old target.
  c.moving = 1;
  if (k < 0) return;
  // The cell index is split back into a column and a row. The level is dropped because he patrols
  // only his own level.
  c.targetX = CentreOf(k % kMapWidth);
  c.targetY = CentreOf((k / kMapWidth) % kMapDepth);
  c.targetZ = c.z;
  if (Dist2(c.x, c.y, c.targetX, c.targetY) < kOnCell2) w.visited[k] = w.visited[k] ? 0 : 1;
  c.facing = DirectionToward(c.x, c.y, c.targetX, c.targetY);
}

// ---- Block maze --------------------------------------------------------

void SetMazeTarget(Companion& c, int cx, int cy, int dx, int dy) {
  c.targetX = CentreOf(cx) + static_cast<float>(kMazeStep * dx);
  c.targetY = CentreOf(cy) + static_cast<float>(kMazeStep * dy);
  c.targetZ = c.z;
  c.hasTarget = 1;
}

// The held turning switch comes back up.
void ReleaseHeldSwitch(Companion& c) {
  // All-zero coordinates mean no switch is held. The switch pops back to 9 only if it still reads
  // 10.
  if (c.heldSwitchX != 0 || c.heldSwitchY != 0 || c.heldSwitchZ != 0) {
    if (MapCode(c.heldSwitchX, c.heldSwitchY, c.heldSwitchZ) == 10) {
      SetMapCode(c.heldSwitchX, c.heldSwitchY, c.heldSwitchZ, 9);
    }
  }
  c.heldSwitchX = c.heldSwitchY = c.heldSwitchZ = 0;
}

// He holds the turning switch of a cell down. Only a turning switch is
// pressed: a plain floor never becomes one.
void HoldSwitch(Companion& c, int column, int row, int level) {
  const int code = MapCode(column, row, level);
  // Code 9 is the raised turning switch and code 10 the pressed one.
  if (code != 9 && code != 10) return;
  c.heldSwitchX = column;
  c.heldSwitchY = row;
  c.heldSwitchZ = level;
  SetMapCode(column, row, level, 10);
}

// Mode 1 along one axis: his facing side first, the other side when a block
// stands beside him, no move when both are blocked.
void MazeAxisMove(Companion& c, int cx, int cy, int level, bool alongX, bool onSwitchAxis) {
  const int f = c.facing;
  // Along X, facings 1, 2, 5 and 6 prefer the plus side. Along Y, the plus side is preferred
  // unless he faces 1, 2, 6 or 7.
  const bool preferPlus = alongX ? (f == 2 || f == 6 || f == 5 || f == 1) : !(f == 1 || f == 6 || f == 7 || f == 2);
  int dir = preferPlus ? 1 : -1;
  auto blocked = [&](int d) {
    return alongX ? MapCode(cx + d, cy, level - 1) == kBlock : MapCode(cx, cy + d, level - 1) == kBlock;
  };
  if (blocked(dir)) {
    dir = -dir;
    if (blocked(dir)) {
      // With both sides blocked he sets no target and waits kMazePause frames.
      c.pause = kMazePause;
      return;
    }
  }
  const int dx = alongX ? dir : 0, dy = alongX ? 0 : dir;
  SetMazeTarget(c, cx, cy, dx, dy);
  // The switch pressed is at the target cell two away, and only on the axis where road code 20 was
  // found.
  if (onSwitchAxis) HoldSwitch(c, cx + 2 * dx, cy + 2 * dy, level);
}

// Mode 2: a way is open over a hole or a ladder, or when neither the next
// cell nor the target cell two away holds a block on the wall level.
bool MazeWayOpen(int cx, int cy, int level, int dx, int dy) {
  const int nx = cx + dx, ny = cy + dy;
  // A hole (map code 0) or a ladder in the next cell opens the way whatever blocks stand on the
  // wall level.
  if (MapCode(nx, ny, level) == 0 || IsLadder(CharacterCode(nx, ny, level))) return true;
  return MapCode(nx, ny, level - 1) != kBlock && MapCode(cx + 2 * dx, cy + 2 * dy, level - 1) != kBlock;
}

// ---- Wall walk ---------------------------------------------------------

bool IsWallWalkWall(int code) { return code == kBlock || code == 120 || code == 121; }

int StraightFacing(const Companion& c) {
  // Resolves a diagonal facing to the axis with the larger remaining distance, and a tie goes to
  // the vertical axis. For example, facing down-left with x - tx = 10 and ty - y = 20 gives
  // FacingDown.
  const float x = c.x, y = c.y, tx = c.targetX, ty = c.targetY;
  switch (c.facing) {
    case FacingDownLeft: return x - tx > ty - y ? FacingLeft : FacingDown;
    case FacingDownRight: return tx - x > ty - y ? FacingRight : FacingDown;
    case FacingUpRight: return tx - x > y - ty ? FacingRight : FacingUp;
    case FacingUpLeft: return x - tx > y - ty ? FacingLeft : FacingUp;
    default: return c.facing;
  }
}

// ---- Give-up results ---------------------------------------------------

void PlacePair(float fx, float fy, float fz, float px, float py, float pz) {
  // Only moves the two positions. Targets, states and lines are left to the caller.
  Companion& c = Fion();
  Character& p = Player();
  c.x = fx;
  c.y = fy;
  c.z = fz;
  p.x = px;
  p.y = py;
  p.z = pz;
}

// The end of the wall walk, reached or given up: the wall behind him goes
// and the second chapter begins.
void EndWallWalk(Companion& c) {
  c.pause = kLeaveMazePause;
  c.hasTarget = 0;
  c.state = FionWalk;
  c.goal = 2;
  c.line = 30;
  c.linePending = 1;
  // Opens the wall cell at (17, 19, 11) on the map and in the blocking grid, so the way out is
  // passable.
  SetMapCode(17, 19, 11, 0);
  SetCellBlocked(17, 19, 11, false);
  PlaySe(SeLever);
  Player().chapter = 2;
  ResetVisits();
}

void LeaveMaze(Companion& c) {
  c.state = FionWalk;
  c.pause = kLeaveMazePause;
  c.goal = 2;
  c.line = 24;
  c.linePending = 1;
}

}  // namespace

// ---------------------------------------------------------------------------

void UpdateLeverScene() {
  // The script advances one step per call, and each event fires on one exact frame. Frame 191 does
  // not advance by itself: it jumps to 192 only when a ghost lever is up.
  Companion& c = Fion();
  const int n = c.leverScript;
  c.running = 1;
  c.moving = 0;
  if (n <= 46 || (n >= 136 && n <= 183) || (n >= 192 && n <= 239)) c.emote = 2;
  if (n == 14) PlaySe(SeDoorLock);
  if (n >= 48 && n <= 94) {
    c.facing = FacingRight;
    c.moving = 1;
  }
  if (n == 95) {
    c.line = 7;
    StartFionSpeech();
    PlaySe(SeDoorRattle);
  }
  if (n == 135) PullLevers();
  if (n == 190) {
    c.line = 8;
    StartFionSpeech();
  }
  if (n == kPatrolFrame) {
    Patrol(c);
    if (GhostLeverUp()) {
      c.leverScript = kPatrolFrame + 1;
      PlaySe(SeDoorLock);
    }
    // Returning here skips both the increment and the later frame checks while he patrols.
    return;
  }
  if (n == 240) {
    c.line = 9;
    StartFionSpeech();
  }
  // Using >= ends the scene even if the counter has overshot 539. Goal 11 sends him to the road
  // whose code is 11.
  if (n >= kLeverSceneEnd) {
    c.leverScript = 0;
    c.state = FionWalk;
    c.goal = 11;
    c.running = 0;
    c.hasTarget = 0;
    c.moving = 1;
    return;
  }
  ++c.leverScript;
}

void MazeStep() {
  Companion& c = Fion();
  const int cx = CellOf(c.x), cy = CellOf(c.y), level = CellOf(c.z);
  if (c.mazeMode == 1) {
    // A switch along X is tried first. Along X the switch is always pressed on arrival, while
    // along Y it is pressed only if road 20 lies on that axis.
    const bool switchAlongX = RoadCode(cx - 2, cy, level) == RoadMazeSwitch || RoadCode(cx + 2, cy, level) == RoadMazeSwitch;
    if (switchAlongX) {
      MazeAxisMove(c, cx, cy, level, true, true);
    } else {
      const bool switchAlongY =
          RoadCode(cx, cy - 2, level) == RoadMazeSwitch || RoadCode(cx, cy + 2, level) == RoadMazeSwitch;
      MazeAxisMove(c, cx, cy, level, false, switchAlongY);
    }
    return;
  }
  // Mode 2 explores: he takes the first open way in the order left, down, right, up. The way
  // straight back and the way past the maze edges (columns 2 and 14, rows 25 and 37) are excluded.
  if (c.mazeMode != 2) return;
  struct Way {
    int dx, dy;
    bool allowed;
  };
  const int f = c.facing;
  const Way ways[4] = {
      {-1, 0, cx != 2 && f != FacingRight},
      {0, 1, cy != 37 && f != FacingUp},
      {1, 0, cx != 14 && f != FacingLeft},
      {0, -1, cy != 25 && f != FacingDown},
  };
  for (const Way& w : ways) {
    if (w.allowed && MazeWayOpen(cx, cy, level, w.dx, w.dy)) {
      SetMazeTarget(c, cx, cy, w.dx, w.dy);
      return;
    }
  }
  // With no open way he turns round and tries again on the next step. A diagonal facing has no
  // reverse here, so he only pauses.
  switch (f) {
    case FacingUp: c.facing = FacingDown; break;
    case FacingRight: c.facing = FacingLeft; break;
    case FacingLeft: c.facing = FacingRight; break;
    case FacingDown: c.facing = FacingUp; break;
    default: c.pause = kMazePause; break;
  }
}

void MazeArrival() {
  Companion& c = Fion();
  const int cx = CellOf(c.x), cy = CellOf(c.y), level = CellOf(c.z);
  const int road = RoadCode(cx, cy, level);
  const bool on = Dist2(c.x, c.y, CentreOf(cx), CentreOf(cy)) < kOnCell2;
  if (road == RoadMazeSwitch && c.mazeMode == 1 && on) {
    // The way out is taken only at the switch cell (14, 25, 12), and only while map cell (34, 19,
    // 12) is not empty and (30, 24, 11) holds no block. Any other switch starts exploring.
    if (cx == 14 && cy == 25 && level == 12 && MapCode(34, 19, 12) != 0 && MapCode(30, 24, 11) != kBlock) {
      LeaveMaze(c);
    } else {
      c.pause = kMazePause;
      c.mazeMode = 2;
    }
    c.hasTarget = 0;
    return;
  }
  if (road == RoadMazeWaypoint && c.mazeMode == 2 && on) {
    // At a waypoint in mode 2 the held switch is let go and he goes back to seeking a switch.
    ReleaseHeldSwitch(c);
    c.hasTarget = 0;
    c.pause = kMazePause;
    c.mazeMode = 1;
    return;
  }
  const int floor = MapCode(cx, cy, level);
  if (floor != 0) {
    // A ladder drops him by 144 in z, but only if the cell three levels away is empty and no fall
    // is already running.
    if (IsLadder(CharacterCode(cx, cy, level)) && c.fallTimer == 0 && MapCode(cx, cy, level - 3) == 0) {
      c.fallTimer = 64;
      c.z -= 144.0f;
      return;
    }
    // Standing on a node that holds no maze code ends the step, so the next
    // one can be taken.
    if (c.hasTarget && Dist2(c.x, c.y, c.targetX, c.targetY) < kOnCell2) c.hasTarget = 0;
    return;
  }
  // While fallTimer is nonzero no new fall starts from an empty cell.
  if (c.fallTimer != 0) return;
  int depth = 0;
  // Searches up to six levels beyond his own for the first cell that is not empty. With none found
  // he stays where he is.
  for (int n = 1; n <= 6; ++n) {
    if (MapCode(cx, cy, level + n) != 0) {
      depth = n;
      break;
    }
  }
  if (depth == 0) return;
  c.z += static_cast<float>(kCellSize * depth);
  ReleaseHeldSwitch(c);
  const int landing = level + depth;
  // If he lands on a block, the switch looked for is one level further on. For example, with a
  // depth of 2 on a block, HoldSwitch checks level + 3.
  HoldSwitch(c, cx, cy, MapCode(cx, cy, landing) == kBlock ? landing + 1 : landing);
  c.fallTimer = 64;
}

void WallWalkStep() {
  Companion& c = Fion();
  // Walls are read one level below his feet.
  const int cx = CellOf(c.x), cy = CellOf(c.y), wall = CellOf(c.z) - 1;
  const int facing = StraightFacing(c);
  static constexpr int kTries[4][3] = {
      {FacingLeft, FacingDown, FacingRight},  // facing down
      {FacingRight, FacingUp, FacingLeft},    // facing up
      {FacingDown, FacingRight, FacingUp},    // facing right
      {FacingUp, FacingLeft, -1},             // facing left: down is not tried
  };
  // The table is indexed by facing values 0 to 3, in the order down, up, right, left. Any other
  // value leaves him without a new target.
  if (facing < 0 || facing > 3) return;
  for (const int d : kTries[facing]) {
    if (d < 0) break;
    const int dx = d == FacingRight ? 1 : d == FacingLeft ? -1 : 0;
    const int dy = d == FacingDown ? 1 : d == FacingUp ? -1 : 0;
    if (IsWallWalkWall(MapCode(cx + dx, cy + dy, wall))) continue;
    // The target is set relative to the cell's top-left corner: 72 past it or 24 before it along
    // the chosen axis, with the other coordinate unchanged.
    const float baseX = static_cast<float>(cx * kCellSize), baseY = static_cast<float>(cy * kCellSize);
    c.targetX = c.x;
    c.targetY = c.y;
    if (d == FacingDown) c.targetY = baseY + 72.0f;
    if (d == FacingUp) c.targetY = baseY - 24.0f;
    if (d == FacingRight) c.targetX = baseX + 72.0f;
    if (d == FacingLeft) c.targetX = baseX - 24.0f;
    c.targetZ = c.z;
    c.hasTarget = 1;
    return;
  }
  static constexpr int kOpposite[4] = {FacingUp, FacingDown, FacingLeft, FacingRight};
  // When every tried side is a wall he turns round and pauses.
  c.facing = kOpposite[facing];
  c.pause = kMazePause;
}

void WallWalkArrival() {
  Companion& c = Fion();
  if (!c.hasTarget) return;
  const int tc = CellOf(c.targetX), tr = CellOf(c.targetY), tl = CellOf(c.targetZ);
  const bool on = Dist2(c.x, c.y, CentreOf(tc), CentreOf(tr)) < kOnCell2;
  if (!on) return;
  // Solid ground ends the step. At (19, 29, 12) it ends the whole walk.
  if (MapCode(tc, tr, tl) != 0) {
    if (tc == 19 && tr == 29 && tl == 12) {
      EndWallWalk(c);
    } else {
      c.hasTarget = 0;
    }
    return;
  }
  int depth = 0;
  // When there is no ground he falls to the first cell found within six levels, moving z and the
  // target together. A depth of 0 leaves both unchanged.
  for (int n = 1; n <= 6; ++n) {
    if (MapCode(tc, tr, tl + n) != 0) {
      depth = n;
      break;
    }
  }
  c.z += static_cast<float>(kCellSize * depth);
  c.targetZ += static_cast<float>(kCellSize * depth);
}

void GiveUpHelp(int event) {
  // While a fire room runs, the room owns the give-up key and its report:
  // a give-up there must reach the room, not the puzzle he waits at.
  if (FireRoomRunning()) return;
  GameState& g = G();
  StoryStateBlock& s = Story();
  Companion& c = Fion();
  Character& p = Player();
  // A counter value of 1 is the first frame the key is held, so the prompt opens once per press.
  if (g.keyCounters[kKeyGiveUp] == 1) {
    PlaySe(SeOpen);
    CloseMessageWindows();
    s.giveUpPromptOpen = 1;
    AddElapsedPlayTime();
  }
  if (s.gaveUp) {
    // Each event is solved at most once, through its storyValues flag. Events outside 0 to 9 only
    // clear gaveUp.
    if (event >= 0 && event < 10 && p.storyValues[event] == 0) {
      AutoSolve(event);
      p.storyValues[event] = 1;
    }
    s.gaveUp = 0;
  }
  if (event != GiveUpBars && event != GiveUpLantern) return;
  const bool over = c.line == (event == GiveUpBars ? 12 : 22);
  if (s.hintShown || over) return;
  // After 19200 waiting frames a hint is requested and the count starts again from zero.
  if (++c.giveUpTimer == kHintFrames) {
    s.hintRequested = 1;
    c.giveUpTimer = 0;
  }
}

bool GiveUpOnOffer() {
  const GameRecords& r = G().rec;
  const Character& p = r.fighters[0];
  const Companion& c = r.companion;
  if (r.story.cutsceneState != 0 || p.deathTimer > 0 || c.deathTimer > 0) return false;
  // A burning room takes the key until its flames would be gone anyway; the
  // walk into it does not.
  const FireRoomFrames& a = kFireRoomFrames[FireRoomA];
  const FireRoomFrames& b = kFireRoomFrames[FireRoomB];
  // Fire room A is checked before B. Inside a room the key is offered from its start frame up to,
  // but not including, its giveUpJump frame.
  if (p.scriptACounter >= a.start) return p.scriptACounter < a.giveUpJump;
  if (p.scriptBCounter >= b.start) return p.scriptBCounter < b.giveUpJump;
  if (FireRoomRunning()) return false;
  switch (c.state) {
    case FionBarsPuzzle:
      // The bars are offered only while the bar character at (21, 21, 7) stands, and the lantern
      // only while map cell (2, 7, 11) is set. AutoSolve clears both.
      return p.storyValues[GiveUpBars] == 0 && CharacterCode(21, 21, 7) != 0;
    case FionLanternPuzzle:
      return p.storyValues[GiveUpLantern] == 0 && MapCode(2, 7, 11) != 0;
    case FionBlockMaze:
      return p.storyValues[GiveUpMaze] == 0;
    case FionWallWalk:
      return p.storyValues[GiveUpWallWalk] == 0;
    default:
      return false;
  }
}

void AutoSolve(int event) {
  Companion& c = Fion();
  switch (event) {
    case GiveUpBars:
      // The bars are cleared on levels 7 and 8, and only level 7 is unblocked.
      SetCharacterCode(21, 21, 7, 0);
      SetCharacterCode(21, 21, 8, 0);
      SetCellBlocked(21, 21, 7, false);
      PlaySe(SeBarsOpen);
      c.line = 12;
      break;
    case GiveUpLantern:
      SetMapCode(2, 7, 11, 0);
      SetMapCode(6, 19, 11, 0);
      SetCellBlocked(2, 7, 11, false);
      SetCellBlocked(6, 19, 11, false);
      PlaySe(SeBarsOpen);
      c.line = 22;
      break;
    case GiveUpMaze:
      // Turns the cross at the maze's exit switch cell. The player is placed 48 less in y than
      // him, at the same z.
      RotateCross(14, 25, 12);
      PlacePair(696.0f, 1224.0f, 600.0f, 696.0f, 1176.0f, 600.0f);
      c.hasTarget = 0;
      LeaveMaze(c);
      break;
    case GiveUpWallWalk:
      // Here the player is placed 48 further in y than him, and EndWallWalk then opens the wall
      // and starts chapter 2.
      PlacePair(936.0f, 1416.0f, 600.0f, 936.0f, 1464.0f, 600.0f);
      EndWallWalk(c);
      break;
    default: break;
  }
}

}  // namespace vsp
