// Falling ceilings and the two fire rooms: the motion of the 600 trap slots,
// the arming of the slow ceilings, the room entries and the flame scripts.
// The operations other subsystems call are declared in frame/stages.h
// (UpdateFireRooms, UpdateTraps, ArmSlowCeilings, EnterFireRoom); these are
// shared by the traps' own files and their tests.
#pragma once

#include "frame/game_state.h"

namespace vsp {

enum TrapKind : int {
  TrapFastCeiling = 0,  // map code 98
  TrapSlowCeiling = 1,  // map code 409
  TrapFlame = 2,
};
enum TrapMotion : int {
  TrapFree = 0,
  TrapFalls = 1,   // z grows until it lands
  TrapAlongY = 2,  // +y
  TrapAgainstX = 3,  // -x
  TrapSinks = 4,   // +z without landing
};

enum FireRoom : int { FireRoomA = 0, FireRoomB = 1 };

// Frames of each room: the scripted walk ends at `start`, a give-up jumps to
// `giveUpJump`, the room opens at `end`.
struct FireRoomFrames {
  int start;
  int giveUpJump;
  int end;
};
inline constexpr FireRoomFrames kFireRoomFrames[2] = {{220, 2220, 2320}, {250, 3250, 3350}};

// Also declared in frame/stages.h for the gimmicks and the companion.
void ArmSlowCeilings(int on);
void EnterFireRoom(int room);

// Ends a trap object: free, disarmed, spent, at the origin.
void EndTrap(TrapObject& t);
// Fills the first free slot with a flame; false when all 600 are taken.
bool SpawnFlame(float x, float y, float z, int motion, float speed, bool armed);
// A flame that still moves (kind 2, motion not 0).
inline bool LiveFlame(const TrapObject& t) { return t.kind == TrapFlame && t.motion != TrapFree; }
// Live flames in the 600 slots.
int CountLiveFlames();

// One frame of a room's script for frame F (the counter before this frame).
void RunFireRoomA(int frame);
void RunFireRoomB(int frame);

}  // namespace vsp
