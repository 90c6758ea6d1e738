// Falling ceilings and the fire rooms: slot semantics, the per-frame motion,
// the ghost lever's arming, the room entries and the frame of each room. The
// flame scripts themselves are in traps_tables.cpp.
#include "story/traps.h"

#include "frame/input.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "world/world.h"

namespace vsp {

namespace {

constexpr int kDarkMatter = 99;
constexpr int kJewel = 300;
constexpr int kVase = 111;
constexpr int kWoodFloor = 2;

Character& Player() { return G().rec.fighters[0]; }

// Whether a position lies inside the 40 x 40 x 20 grid. Tested on the floats:
// the truncating cell division would fold the first 48 pixels below zero
// into cell 0.
bool InsideGrid(const TrapObject& t) {
  return t.x >= 0.0f && t.x < kMapWidth * kCellSize && t.y >= 0.0f && t.y < kMapDepth * kCellSize &&
         t.z >= 0.0f && t.z < kMapLevels * kCellSize;
}

// A slow ceiling lands: on a wood floor its rumble ends, a vase breaks and
// leaves the jewel on the floor below.
void SlowCeilingLands(int column, int row, int level, int code) {
  if (code == kWoodFloor) StopSound(SeCeilingLoop);
  if (code != kVase) return;
  SetMapCode(column, row, level, 0);
  SetCellBlocked(column, row, level, false);
  PlaySe(SePotBreak);
  SetCharacterCode(column, row, level + 1, kJewel);
}

void AddElapsedPlay() {
  StoryStateBlock& s = Story();
  if (!s.prologueActive) s.playTime += plat::NowMicros() - s.playTimeBase;
}

void RemoveAllFlames() {
  for (TrapObject& t : G().rec.traps)
    if (t.kind == TrapFlame) EndTrap(t);
}

void OpenSeals(int room) {
  if (room == FireRoomA) {
    SetCharacterCode(7, 36, 8, 0);
    SetCharacterCode(8, 36, 8, 0);
    SetCharacterCode(7, 27, 8, 0);
    SetCharacterCode(8, 27, 8, 0);
    return;
  }
  for (int l = 11; l <= 13; ++l)
    for (int r = 12; r <= 15; ++r)
      for (int c = 20; c <= 23; ++c)
        if (!(c == 22 && r == 13 && l == 12)) SetCharacterCode(c, r, l, 0);
}

// One frame of a running room: its script, the give-up key and report, and
// the end that opens the seals.
void RunRoom(int room, std::int32_t& counter) {
  const FireRoomFrames& frames = kFireRoomFrames[room];
  const int f = counter;
  counter += 1;
  if (room == FireRoomA) RunFireRoomA(f);
  else RunFireRoomB(f);

  StoryStateBlock& s = Story();
  if (G().keyCounters[kKeyGiveUp] == 1) {
    PlaySe(SeOpen);
    CloseMessageWindows();
    s.giveUpPromptOpen = 1;
    AddElapsedPlay();
  }
  if (s.gaveUp) {
    RemoveAllFlames();
    Player().storyValues[room == FireRoomA ? 3 : 4] = 1;
    s.gaveUp = 0;
    counter = frames.giveUpJump;
    StopSound(SeFlameLoop);
  } else if (counter == frames.giveUpJump) {
    StopSound(SeFlameLoop);
  }
  if (counter == frames.end) {
    PlaySe(SeFlame);
    counter = 0;
    OpenSeals(room);
  }
}

}  // namespace

void EndTrap(TrapObject& t) {
  t.motion = TrapFree;
  t.armed = 0;
  t.spent = 1;
  t.x = t.y = t.z = 0.0f;
}

bool SpawnFlame(float x, float y, float z, int motion, float speed, bool armed) {
  for (TrapObject& t : G().rec.traps) {
    if (t.motion != TrapFree) continue;
    t = TrapObject{};
    t.kind = TrapFlame;
    t.motion = motion;
    t.x = x;
    t.y = y;
    t.z = z;
    t.speed = speed;
    t.armed = armed ? 1 : 0;
    t.spent = 0;
    return true;
  }
  return false;
}

int CountLiveFlames() {
  int n = 0;
  for (const TrapObject& t : G().rec.traps) n += LiveFlame(t);
  return n;
}

void UpdateTraps() {
  for (TrapObject& t : G().rec.traps) {
    if (t.motion == TrapFalls && t.armed) {
      t.z += t.speed;
      const int column = CellOf(t.x), row = CellOf(t.y), level = CellOf(t.z - kCellSize);
      const int code = MapCode(column, row, level);
      if (code != 0) {
        if (t.kind == TrapSlowCeiling) SlowCeilingLands(column, row, level, code);
        EndTrap(t);
      } else if (!InsideGrid(t)) {
        EndTrap(t);  // fell out of the house without landing
      }
    }
    // No later slot has ever been filled.
    if (t.motion == TrapFree && !t.spent) break;
    if (!t.armed) continue;
    switch (t.motion) {
      case TrapAlongY: t.y += t.speed; break;
      case TrapAgainstX: t.x -= t.speed; break;
      case TrapSinks: t.z += t.speed; break;
      default: continue;
    }
    // Dark matter stops a flame; so does the edge of the grid, where no
    // layer holds anything to stop it.
    if (!InsideGrid(t) || CharacterCode(CellOf(t.x), CellOf(t.y), CellOf(t.z)) == kDarkMatter) EndTrap(t);
  }
}

void ArmSlowCeilings(int on) {
  for (TrapObject& t : G().rec.traps) {
    // The first never-used slot ends the filled part; a landed ceiling
    // before it does not, so later ceilings are armed too.
    if (t.motion == TrapFree && !t.spent) break;
    if (t.kind == TrapSlowCeiling) t.armed = on ? 1 : 0;
  }
}

void EnterFireRoom(int room) {
  Character& p = Player();
  PlaySe(SeFlame);
  if (room == FireRoomA) {
    p.scriptA = 1;
    SetCharacterCode(7, 34, 8, 0);
    SetCharacterCode(8, 34, 8, 0);
    SetCharacterCode(7, 36, 8, kDarkMatter);
    SetCharacterCode(8, 36, 8, kDarkMatter);
  } else {
    p.scriptB = 1;
    SetCharacterCode(22, 7, 18, 0);
    SetCharacterCode(22, 8, 18, 0);
    SetCharacterCode(20, 7, 18, kDarkMatter);
    SetCharacterCode(20, 8, 18, kDarkMatter);
  }
}

void UpdateFireRooms() {
  Character& p = Player();
  if (p.deathTimer > 0 || G().rec.companion.deathTimer > 0) return;
  if (p.scriptACounter >= kFireRoomFrames[FireRoomA].start) RunRoom(FireRoomA, p.scriptACounter);
  else if (p.scriptBCounter >= kFireRoomFrames[FireRoomB].start) RunRoom(FireRoomB, p.scriptBCounter);
}

}  // namespace vsp
