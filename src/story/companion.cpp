// The companion Fion: his record at story start, the per-frame update in its
// fixed order, the road triggers that carry the story from cell to cell, the
// choice of his walking target, the look and ghost-wall states with their
// remarks, footsteps, his reach, and the checkpoint he takes.
#include "story/companion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fighter/fighter.h"
#include "frame/input.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "story/mobs.h"
#include "world/world.h"

namespace vsp {

namespace {

// Bounds that UpdateCompanion clamps his position to at the start of each live frame, before any
// cell is read from it.
constexpr float kMinZ = 96.0f, kMaxZ = 888.0f;
constexpr float kMinXY = 48.0f, kMaxXY = 1872.0f;
// This is compared against OwnCellDist2, a squared distance, so it holds the square of the pixel
// radius; the open-doors road checks it instead of the on flag used by most roads.
constexpr float kOpenDoorsReach2 = 100.0f;  // road 7 fires within 10 px
// Frames a stuck spell lasts in Move before stuck clears and normal steering resumes.
constexpr int kStuckFrames = 48;
// Consecutive frames on the ghost-wall road before he starts waiting; any frame on another road
// resets the count.
constexpr int kRoad13Frames = 96;
// Base length of the look state; a spoken hint doubles it to 128 frames.
constexpr int kLookFrames = 64;
// Timings of UpdateGhostWall. stateTimer only advances on frames with no ghost wall around him, so
// this schedule starts once the wall has gone.
constexpr int kWallWalkOnFrames = 10;
constexpr int kWallRemarkFrame = 10;
constexpr int kWallWaitEnd = 128;
// After the solved line, the first 47 frames show emote 2. Frame 48 queues the line, and frame 148
// returns him to walking.
constexpr int kPuzzleOverNoticed = 48;
constexpr int kPuzzleOverEnd = 148;
// Push-out radius in WallStep; he is pushed until this far from the nearest point of the wall
// cell.
constexpr float kWallRadius = 23.0f;

Companion& Fion() { return G().rec.companion; }
CompanionWork& Work() { return G().rec.companionWork; }
Character& Player() { return G().rec.fighters[0]; }

// Squared distance, so every threshold it is compared with is a squared value.
float Dist2(float ax, float ay, float bx, float by) {
  const float dx = ax - bx, dy = ay - by;
  return dx * dx + dy * dy;
}

float CentreOf(int cell) { return static_cast<float>(CellCentre(cell)); }

// Squared horizontal distance from him to the centre of his own cell.
float OwnCellDist2(const Companion& c) {
  return Dist2(c.x, c.y, CentreOf(CellOf(c.x)), CentreOf(CellOf(c.y)));
}

// Clearing hasTarget makes the next FionWalk frame pick a fresh target with ChooseTarget; roads
// cleared with SetRoadCode alone keep the current target.
void Consume(int column, int row, int level) {
  SetRoadCode(column, row, level, 0);
  Fion().hasTarget = 0;
}

// Opens every closed door in the 3 x 3 cells around his cell on the wall
// level and his own level.
void OpenDoorsAround(int cx, int cy, int level) {
  bool opened = false;
  for (int l = level - 1; l <= level; ++l) {
    for (int r = cy - 1; r <= cy + 1; ++r) {
      for (int c = cx - 1; c <= cx + 1; ++c) {
        const int k = CharacterCode(c, r, l);
        // Only codes 123 and 125 count as closed; they become 124 and 126 and the cell is
        // unblocked. The sound plays once for the whole batch.
        if (k != 123 && k != 125) continue;
        SetCharacterCode(c, r, l, k + 1);
        SetCellBlocked(c, r, l, false);
        opened = true;
      }
    }
  }
  if (opened && NearPlayer()) PlaySe(SeDoor);
}

// Stair warp: to the nearest road cell of code 2..5 two levels up or down.
void StairWarp(Companion& c, int level) {
  int bestC = -1, bestR = -1, bestL = -1;
  float best = 0.0f;
  // Only levels exactly two away are searched, and out-of-range levels are skipped.
  for (const int l : {level - 2, level + 2}) {
    if (l < 0 || l >= kMapLevels) continue;
    for (int r = 0; r < kMapDepth; ++r) {
      for (int col = 0; col < kMapWidth; ++col) {
        const int code = RoadCode(col, r, l);
        if (code < 2 || code > 5) continue;
        // Distance ignores level. A tie keeps the level-2 candidate, because it is scanned first
        // and only a strictly smaller distance replaces the best.
        const float d = Dist2(c.x, c.y, CentreOf(col), CentreOf(r));
        if (bestL < 0 || d < best) {
          best = d;
          bestC = col;
          bestR = r;
          bestL = l;
        }
      }
    }
  }
  // With no candidate he stays put; the caller still consumes the stair road.
  if (bestL < 0) return;
  c.x = CentreOf(bestC);
  c.y = CentreOf(bestR);
  c.z = CentreOf(bestL);
  // The arrival cell's road is cleared so it cannot fire once he stands on it.
  SetRoadCode(bestC, bestR, bestL, 0);
}

// Only queues the line; SayLine sends it later, from the pause branch of UpdateCompanion or from
// UpdatePuzzleWait. A pause of 0 leaves any running pause untouched.
void Remark(Companion& c, int line, int pause) {
  c.line = line;
  c.linePending = 1;
  if (pause > 0) c.pause = pause;
}

// The goal road, the ghost-wall road and the open-doors road are tested without the on flag. Every
// other road fires only when he is close to his cell centre.
void RoadTriggers(Companion& c) {
  const int cx = CellOf(c.x), cy = CellOf(c.y), level = CellOf(c.z);
  const int r = RoadCode(cx, cy, level);
  const int k = CharacterCode(cx, cy, level);
  const int m = MapCode(cx, cy, level);
  const bool on = OwnCellDist2(c) < kOnCell2;

  if (r != 0 && r == GoalRoadCode(c.goal) && on) {
    Consume(cx, cy, level);
    // Reaching goal 11 switches him to goal 2 and opens the doors around the goal cell.
    if (r == RoadGoalEleven) {
      c.goal = 2;
      OpenDoorsAround(cx, cy, level);
    }
  } else if (r == RoadGhostWall) {
    if (c.state != FionWaitGhostWall && ++c.road13Count >= kRoad13Frames) {
      c.road13Count = 0;
      c.state = FionWaitGhostWall;
    }
  } else if (r == RoadOpenDoors) {
    if (OwnCellDist2(c) < kOpenDoorsReach2) {
      OpenDoorsAround(cx, cy, level);
      // A 403 on his own cell is cleared along with the doors.
      if (k == 403) SetCharacterCode(cx, cy, level, 0);
      Consume(cx, cy, level);
    }
  } else if (on) {
    switch (r) {
      case RoadCheckpoint:
        SaveCheckpoint();
        Consume(cx, cy, level);
        break;
      case RoadLook:
        c.state = FionLook;
        Consume(cx, cy, level);
        break;
      case RoadStairs:
        StairWarp(c, level);
        Consume(cx, cy, level);
        break;
      case RoadFlipGoal:
        c.goal = c.goal == 1 ? 2 : 1;
        Consume(cx, cy, level);
        break;
      // The bars state starts only if the bars cell holds 135 or 136, but the road is cleared
      // either way without dropping his target.
      case RoadBars: {
        const int bars = CharacterCode(21, 21, 7);
        if (bars == 135 || bars == 136) {
          c.state = FionBarsPuzzle;
          Remark(c, 11, 0);
        }
        SetRoadCode(cx, cy, level, 0);
        break;
      }
      case RoadRemark10:
        Remark(c, 10, 256);
        SetRoadCode(cx, cy, level, 0);
        break;
      case RoadRemark19:
        Remark(c, 19, 400);
        SetRoadCode(cx, cy, level, 0);
        break;
      case RoadLantern:
        // The lantern state starts only while that fixed map cell is nonzero.
        if (MapCode(2, 7, 11) != 0) {
          c.state = FionLanternPuzzle;
          Remark(c, 21, 400);
        }
        SetRoadCode(cx, cy, level, 0);
        break;
      case RoadRemark20:
        Remark(c, 20, 256);
        SetRoadCode(cx, cy, level, 0);
        break;
      case RoadMaze:
        Remark(c, 23, 400);
        c.state = FionBlockMaze;
        c.mazeMode = 1;
        Consume(cx, cy, level);
        break;
      case RoadChapterOne:
        Remark(c, 27, 400);
        SetRoadCode(cx, cy, level, 0);
        // The chapter is stored on the player record, and visits are reset with it.
        Player().chapter = 1;
        ResetVisits();
        break;
      case RoadWallWalk:
        Consume(cx, cy, level);
        c.state = FionWallWalk;
        // A fixed map cell is set to 102 and blocked before the wall walk begins.
        SetMapCode(17, 19, 11, 102);
        SetCellBlocked(17, 19, 11, true);
        PlaySe(SeLever);
        break;
      default:
        break;
    }
  }

  // The start of the lever scene: a door slams shut behind him.
  if (k == 408) {
    SetRoadCode(cx, cy, level, 0);
    c.hasTarget = 0;
    SetCharacterCode(cx + 3, cy, level - 1, 123);
    SetCellBlocked(cx + 3, cy, level - 1, true);
    SetCharacterCode(cx, cy, level, 0);
    PlaySe(SeDoor);
    PlaySe(SeNoticed);
    c.emote = 2;
    c.state = FionLeverScene;
  }
  if (m == 5) {
    // Map code 6 replaces 5, so the switch is pressed only once.
    PressFloorSwitch(cx, cy, level);
    SetMapCode(cx, cy, level, 6);
    PlaySe(SeFloorSwitch);
  }
  if (r != RoadGhostWall) c.road13Count = 0;
  // Code 446 is left in place here, so this runs on every frame he stands on it.
  if (k == 446) {
    Story().cutsceneState = 3;
    AddElapsedPlayTime();
  }
}

bool GhostWallAround(const Companion& c) {
  // Only the wall level, one below his own, is scanned, for codes 131 and 132.
  const int cx = CellOf(c.x), cy = CellOf(c.y), wall = CellOf(c.z) - 1;
  for (int r = cy - 1; r <= cy + 1; ++r) {
    for (int col = cx - 1; col <= cx + 1; ++col) {
      const int k = CharacterCode(col, r, wall);
      if (k == 131 || k == 132) return true;
    }
  }
  return false;
}

void FaceTarget(Companion& c) { c.facing = DirectionToward(c.x, c.y, c.targetX, c.targetY); }

void UpdateLook(Companion& c) {
  CompanionWork& w = Work();
  // If LookAround finds nothing or clears lookCode, this reruns next frame and resets the limit to
  // 64.
  if (c.lookCode == 0) {
    LookAround();
    w.stateLimit = kLookFrames;
  }
  // Speech is decided on the first frame only. A pending hint always speaks and doubles the limit;
  // otherwise he speaks only when plat::Random(3) returns 0.
  if (w.stateTimer == 0 && NearPlayer() && NoWindowOpen()) {
    if (c.hint) {
      w.stateLimit *= 2;
      c.hint = 0;
      StartFionSpeech();
    } else if (plat::Random(3) == 0) {
      StartFionSpeech();
    }
  }
  c.emote = 1;
  c.moving = 0;
  if (++w.stateTimer >= w.stateLimit) {
    c.state = FionWalk;
    w.stateTimer = 0;
    c.lookCode = 0;
  }
}

void UpdateGhostWall(Companion& c) {
  CompanionWork& w = Work();
  // The opening remark needs wallWait 0, so it only comes before any wall frames have been
  // counted.
  if (w.stateTimer == 0 && c.lookCode == 0) LookAround();
  if (w.stateTimer == 0 && c.wallWait == 0 && NearPlayer() && NoWindowOpen()) StartFionSpeech();
  c.emote = 1;
  c.moving = 0;
  // While the wall stands, wallWait counts the frames and the timer stays frozen, keeping him
  // still.
  if (GhostWallAround(c)) {
    ++c.wallWait;
    return;
  }
  if (w.stateTimer < kWallWalkOnFrames) {
    c.moving = 1;
    if (!c.stuck) ChooseTarget();
    FaceTarget(c);
  }
  if (w.stateTimer == kWallRemarkFrame && NearPlayer() && NoWindowOpen()) {
    // This compares the length of this wait with the previous one.
    c.line = WallWaitLine(c.wallWait, c.lastWallWait);
    StartFionSpeech();
  }
  if (++w.stateTimer >= kWallWaitEnd) {
    c.state = FionWalk;
    w.stateTimer = 0;
    c.lookCode = 0;
    c.lastWallWait = c.wallWait;
    c.wallWait = 0;
  }
}

// States 5 and 6: he waits at the bars or the lantern gate.
void UpdatePuzzleWait(Companion& c, int event, int solvedLine) {
  CompanionWork& w = Work();
  c.moving = 0;
  c.emote = 1;
  if (c.linePending) SayLine();
  // GiveUpHelp may move him out of the puzzle state, so the state is checked again after it.
  GiveUpHelp(event);
  if (c.state != FionBarsPuzzle && c.state != FionLanternPuzzle) return;
  // The countdown runs only once the solved line (12 for the bars, 22 for the lantern) has
  // replaced his current line. The line queued at frame 48 is spoken by SayLine on a later frame.
  if (c.line != solvedLine) return;
  ++w.stateTimer;
  if (w.stateTimer < kPuzzleOverNoticed) c.emote = 2;
  if (w.stateTimer == kPuzzleOverNoticed) c.linePending = 1;
  if (w.stateTimer >= kPuzzleOverEnd) {
    c.state = FionWalk;
    w.stateTimer = 0;
    c.giveUpTimer = 0;
  }
}

void UpdateState(Companion& c) {
  switch (c.state) {
    case FionWalk:
      c.moving = 1;
      // A stuck spell keeps the random facing set in Move instead of steering.
      if (!c.stuck && !c.hasTarget) ChooseTarget();
      FaceTarget(c);
      break;
    case FionLook: UpdateLook(c); break;
    case FionWaitGhostWall: UpdateGhostWall(c); break;
    case FionLeverScene: UpdateLeverScene(); break;
    case FionBarsPuzzle: UpdatePuzzleWait(c, GiveUpBars, 12); break;
    case FionLanternPuzzle: UpdatePuzzleWait(c, GiveUpLantern, 22); break;
    case FionBlockMaze:
      c.moving = 1;
      if (c.pause == 0 && !c.hasTarget) MazeStep();
      MazeArrival();
      // Without a target he keeps the facing the maze step gave him (a turn
      // back at a dead end), which the next step reads.
      if (c.hasTarget) FaceTarget(c);
      if (c.fallTimer > 0) --c.fallTimer;
      GiveUpHelp(GiveUpMaze);
      break;
    case FionWallWalk:
      if (c.wallTimer < 48) {
        c.facing = FacingLeft;
        c.emote = 2;
        c.moving = 0;
        ++c.wallTimer;
      } else if (c.wallTimer == 48) {
        c.moving = 0;
        c.pause = 400;
        c.line = 29;
        c.linePending = 1;
        c.facing = FacingRight;
        c.wallTimer = 49;
      } else {
        c.moving = 1;
        if (c.pause == 0 && !c.hasTarget) WallWalkStep();
        WallWalkArrival();
        if (c.pause == 0 && c.hasTarget) FaceTarget(c);
      }
      if (c.state == FionWallWalk) {
        GiveUpHelp(GiveUpWallWalk);
        // If GiveUpHelp ends the wall walk, wallTimer is reset so a later wall walk starts its
        // scene again.
        if (c.state != FionWallWalk) c.wallTimer = 0;
      }
      break;
    default: break;
  }
}

void Animate(Companion& c) {
  CompanionWork& w = Work();
  // A running step cycle is 28 frames, a walking one 56.
  const int period = (c.running && c.moving) ? 28 : 56;
  if (!c.moving) {
    w.animCounter = 0;
    return;
  }
  w.animCounter = w.animCounter >= period ? 1 : w.animCounter + 1;
  // Footsteps fall on counter 1 and on 2*(period/4)+1. That gives frames 1 and 29 when walking and
  // frames 1 and 15 when running.
  if (w.animCounter != 1 && w.animCounter != 2 * (period / 4) + 1) return;
  if (!NearPlayer()) return;
  // The floor is sampled 18 px below his y; codes for which FootstepSound returns -1 make no
  // sound.
  const int sound = FootstepSound(MapCode(CellOf(c.x), CellOf(c.y + 18.0f), CellOf(c.z)));
  if (sound >= 0) PlaySe(static_cast<SoundId>(sound));
}

void Move(Companion& c) {
  CompanionWork& w = Work();
  // For example, running with clinging 2 gives 1 + 1 - 0.2 = 1.8 px per frame with the reset
  // defaults.
  const float speed = c.walkSpeed + (c.running ? c.runBonus : 0.0f) - 0.1f * static_cast<float>(c.clinging);
  if (c.stuck) {
    c.facing = c.stuckFacing;
    // The count advances even on frames he is not moving, so a stuck spell always ends after 48
    // frames.
    if (++w.stuckCount >= kStuckFrames) {
      w.stuckCount = 0;
      c.stuck = 0;
    }
  }
  if (!c.moving) return;
  // The previous position is saved only when he steps; UpdateCompanion compares against it to
  // detect being stuck.
  c.prevX = c.x;
  c.prevY = c.y;
  c.prevZ = c.z;
  float dx, dy;
  FacingStep(c.facing, speed, dx, dy);
  c.x += dx;
  c.y += dy;
}

// Pushes him out of the nearest wall, or puts him into the nearest open cell
// when he stands deep inside one.
void WallStep(Companion& c) {
  const int level = CellOf(c.z);
  const int wall = NearestBlockingCell(c.x, c.y, level, 0.0f, 0.0f);
  if (wall < 0) return;
  const CellRecord* cells = G().rec.cells;
  const float wx = static_cast<float>(cells[wall].centreX), wy = static_cast<float>(cells[wall].centreY);
  // The clamp gives the nearest point of the wall cell's square to him.
  const float px = std::clamp(c.x, wx - kHalfCell, wx + kHalfCell);
  const float py = std::clamp(c.y, wy - kHalfCell, wy + kHalfCell);
  const float d2 = Dist2(c.x, c.y, px, py);
  const int open = NearestOpenCell(c.x, c.y, c.z);
  if (open >= 0) {
    const float toOpen =
        Dist2(c.x, c.y, static_cast<float>(cells[open].centreX), static_cast<float>(cells[open].centreY));
    // This is a difference of squared distances. For a wall centre at 10 px (100) and an open cell
    // at 50 px (2500), 2400 >= 2304, so he is relocated instead of pushed.
    if (toOpen - Dist2(c.x, c.y, wx, wy) >= 2304.0f) {
      RelocateCompanion(wall);
      return;
    }
  }
  // A d2 of 0 means he is inside the square and is not pushed. At d = 15 he moves 8 px directly
  // away from the nearest point.
  if (d2 > 0.0f && d2 < kWallRadius * kWallRadius) {
    const float d = std::sqrt(d2);
    const float push = kWallRadius - d;
    if (px != c.x) c.x -= push * (px - c.x) / d;
    if (py != c.y) c.y -= push * (py - c.y) / d;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers

int GoalRoadCode(int goal) {
  // Any other goal yields 0, which RoadTriggers never treats as a goal match.
  switch (goal) {
    case 1: return RoadGoalOne;
    case 2: return RoadGoalTwo;
    case 11: return RoadGoalEleven;
    default: return 0;
  }
}

// Picks the nearest wanted road cell on his current level. With goal 11 only that goal's road
// counts; otherwise the trigger roads and the current goal road count. On failure it returns false
// and leaves the old target and hasTarget as they were.
bool ChooseTarget() {
  Companion& c = Fion();
  const int level = CellOf(c.z);
  if (level < 0 || level >= kMapLevels) return false;
  const int goalCode = GoalRoadCode(c.goal);
  int bestC = -1, bestR = -1;
  float best = 0.0f;
  for (int r = 0; r < kMapDepth; ++r) {
    for (int col = 0; col < kMapWidth; ++col) {
      const int code = RoadCode(col, r, level);
      if (code == 0) continue;
      const bool wanted = c.goal == 11 ? code == RoadGoalEleven
                                       : (code == RoadCheckpoint || code == RoadLook || code == RoadStairs ||
                                          code == RoadFlipGoal || code == RoadMaze || code == RoadWallWalk ||
                                          code == goalCode);
      if (!wanted) continue;
      const float d = Dist2(c.x, c.y, CentreOf(col), CentreOf(r));
      if (bestC < 0 || d < best) {
        best = d;
        bestC = col;
        bestR = r;
      }
    }
  }
  if (bestC < 0) return false;
  c.targetX = CentreOf(bestC);
  c.targetY = CentreOf(bestR);
  c.targetZ = c.z;
  c.hasTarget = 1;
  return true;
}

void LookAround() {
  Companion& c = Fion();
  const int cx = CellOf(c.x), cy = CellOf(c.y), level = CellOf(c.z);
  // This scans the wall level and his own level, 3 x 3 each, for codes above 400 or 127..145.
  int best = -1, bestCode = 0, bestDx = 0, bestDy = 0, bestLevel = 0;
  for (int l = level - 1; l <= level; ++l) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int code = CharacterCode(cx + dx, cy + dy, l);
        if (!(code > 400 || (code >= 127 && code <= 145))) continue;
        // Cost is 0 for his own column and row, 1 for left, right, up or down, and 2 for
        // diagonals. Ties keep the first scanned: the lower level, then upper rows, then left
        // columns. So the cell above beats the cell to his left.
        const int cost = dy * dy + (dx != 0 ? 1 : 0);
        if (best < 0 || cost < best) {
          best = cost;
          bestCode = code;
          bestDx = dx;
          bestDy = dy;
          bestLevel = l;
        }
      }
    }
  }
  if (best < 0) return;
  c.lookCode = bestCode;
  if (bestDx > 0) c.facing = bestDy > 0 ? FacingDownRight : bestDy < 0 ? FacingUpRight : FacingRight;
  else if (bestDx < 0) c.facing = bestDy > 0 ? FacingDownLeft : bestDy < 0 ? FacingUpLeft : FacingLeft;
  else c.facing = bestDy > 0 ? FacingDown : bestDy < 0 ? FacingUp : FacingRight;

  const int code = bestCode;
  if (code >= 127 && code <= 130) {
    c.line = 4;
    c.hint = 1;
  } else if (code == 131 || code == 132) {
    c.line = c.lastWallWait != 0 ? 13 : 5;
  } else if (code == 401) {
    // Clearing lookCode makes UpdateLook call LookAround again next frame.
    c.lookCode = 0;
  } else if (code == 402) {
    c.line = 1;
    c.hint = 1;
    PlaySe(SeDoorRattle);
  } else if (code == 404) {
    const int col = cx + bestDx, row = cy + bestDy;
    // The map is checked one and two levels below the level where 404 was found.
    if (MapCode(col, row, bestLevel - 1) == 111 || MapCode(col, row, bestLevel - 2) == 111) {
      c.line = 2;
    } else {
      c.line = 3;
      c.hint = 1;
    }
  } else if (code >= 419 && code <= 440) {
    c.line = 28;
  }
}

int WallWaitLine(int wallWait, int lastWallWait) {
  if (lastWallWait == 0) return 6;
  const int d = wallWait - lastWallWait;
  if (d < -lastWallWait / 2) return 14;
  if (d < lastWallWait) return 15;
  if (d < 2 * lastWallWait) return 16;
  if (d < 5 * lastWallWait) return 17;
  return 18;
}

int FootstepSound(int code) {
  if (code == 0) return -1;
  if (code == 1 || code == 3 || code == 101) return SeStepBasementShoes;
  if (code == 4 || (code >= 11 && code <= 14) || (code >= 103 && code <= 106)) return SeStepCarpet;
  return SeStepFloorShoes;
}

bool FireRoomRunning() {
  const Character& p = Player();
  // This is true while either script flag is set or either counter is still positive.
  return p.scriptA || p.scriptB || p.scriptACounter > 0 || p.scriptBCounter > 0;
}

void AddElapsedPlayTime() {
  StoryStateBlock& s = Story();
  // This adds the time since playTimeBase without moving the base; during the prologue nothing is
  // added.
  if (!s.prologueActive) s.playTime += plat::NowMicros() - s.playTimeBase;
}

bool NoWindowOpen() {
  const Character& p = Player();
  return !p.talking && !p.itemNotice;
}

// ---------------------------------------------------------------------------
// Operations of stages.h

void ResetCompanion() {
  GameRecords& r = G().rec;
  Companion& c = r.companion;
  // The road loader has already placed him and the asset loading has filled
  // his sprite handles: both survive the reset.
  const float x = c.x, y = c.y, z = c.z, homeX = c.homeX, homeY = c.homeY;
  ImageHandle sprites[32];
  std::memcpy(sprites, c.sprites, sizeof(sprites));
  std::memset(&c, 0, sizeof(c));
  MarkTextsChanged();
  c.x = x;
  c.y = y;
  c.z = z;
  c.homeX = homeX;
  c.homeY = homeY;
  std::memcpy(c.sprites, sprites, sizeof(sprites));
  c.walkSpeed = 1.0f;
  c.runBonus = 1.0f;
  c.goal = 1;

  CompanionWork& w = r.companionWork;
  ImageHandle deathFrames[6];
  std::memcpy(deathFrames, w.deathFrames, sizeof(deathFrames));
  // The work record is zeroed too, keeping only its death frames.
  std::memset(&w, 0, sizeof(w));
  std::memcpy(w.deathFrames, deathFrames, sizeof(deathFrames));
}

bool NearPlayer() {
  const Companion& c = Fion();
  const Character& p = Player();
  const float dz = p.z - c.z;
  // This uses the 3-D squared distance. As a side effect, being too far cancels any speech in
  // progress.
  if (Dist2(p.x, p.y, c.x, c.y) + dz * dz < kNearPlayerReach2) return true;
  if (c.speaking) CancelFionSpeech();
  return false;
}

void SayLine() {
  if (!NearPlayer() || !NoWindowOpen()) return;
  StartFionSpeech();
  // The pending flag clears only when the line is actually spoken.
  Fion().linePending = 0;
}

void UpdateCompanion() {
  Companion& c = Fion();
  Character& p = Player();
  c.emote = 0;
  // While he is dying nothing else runs; the game-over menu opens when the timer steps down to 1.
  if (c.deathTimer > 0) {
    if (--c.deathTimer == 1) Story().gameOverMenuOpen = 1;
    return;
  }
  // A dying player freezes him entirely.
  if (p.deathTimer > 0) return;

  c.z = std::clamp(c.z, kMinZ, kMaxZ);
  c.x = std::clamp(c.x, kMinXY, kMaxXY);
  c.y = std::clamp(c.y, kMinXY, kMaxXY);

  TriggerCeiling(CellOf(c.x), CellOf(c.y), CellOf(c.z));
  if (TouchesTrap(c.x, c.y, c.z)) {
    // The player is moved onto the trap position with him.
    c.deathTimer = kDeathFrames;
    p.x = c.x;
    p.y = c.y;
    p.z = c.z;
    // A dying Fion takes no trigger: a checkpoint taken now would hold him
    // dying, and every retry would end the game again.
    return;
  }

  // He counts as stuck only when walking and not timing a ghost-wall road; the random facing comes
  // from plat::Random(7).
  if (c.x == c.prevX && c.y == c.prevY && c.z == c.prevZ && c.state == FionWalk && c.road13Count == 0) {
    c.stuck = 1;
    c.stuckFacing = plat::Random(7);
  }
  // Each press of player 0's reload action toggles running.
  if (Pressed(0, ActReload)) c.running = c.running ? 0 : 1;

  RoadTriggers(c);
  UpdateState(c);

  if (c.pause > 0) {
    // The pending flag is cleared here even if SayLine did not speak, so a line queued while away
    // from the player is dropped.
    if (c.linePending) {
      SayLine();
      c.linePending = 0;
    }
    --c.pause;
    c.emote = 1;
    // A pause skips Animate, Move and WallStep, so he stands still until it runs out.
    c.moving = 0;
    return;
  }

  Animate(c);
  Move(c);
  WallStep(c);
}

void SaveCheckpoint() {
  CopyLiveToCheckpoint();
  GameRecords& r = G().rec;
  // Elapsed time is added only to the checkpoint copy, after the live record has been copied over
  // it.
  r.checkpoint.story.playTime += plat::NowMicros() - r.story.playTimeBase;
}

void SeedStoryCheckpoint() {
  // Nothing is seeded unless checkpoint tracking is on.
  if (!CheckpointTracking()) return;
  FindStaleCellRecords();
  SeedCheckpoint();
}

}  // namespace vsp
