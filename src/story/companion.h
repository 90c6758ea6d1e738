// The companion Fion: his per-frame update with its states, the road
// triggers that move the story on, his remarks, the give-up help, the
// checkpoint and his drawing. The operations other subsystems call are
// declared in frame/stages.h; these are shared by the companion's own files
// and their tests.
#pragma once

#include <cstdint>

#include "frame/game_state.h"

namespace vsp {

// Road codes the companion reacts to.
enum RoadCode : int {
  RoadStart = 1,
  RoadCheckpoint = 2,
  RoadLook = 3,
  RoadStairs = 4,
  RoadGoalOne = 5,
  RoadOpenDoors = 7,
  RoadGoalTwo = 8,
  RoadFlipGoal = 9,
  RoadPatrol = 10,
  RoadGoalEleven = 11,
  RoadGhostWall = 13,
  RoadBars = 14,
  RoadRemark10 = 15,
  RoadRemark19 = 16,
  RoadLantern = 17,
  RoadRemark20 = 18,
  RoadMaze = 19,
  RoadMazeSwitch = 20,
  RoadMazeWaypoint = 21,
  RoadChapterOne = 22,
  RoadWallWalk = 23,
};

// The give-up events of `AutoSolve` and the `storyValues` entry each sets.
enum GiveUpEvent : int {
  GiveUpBars = 0,
  GiveUpLantern = 1,
  GiveUpMaze = 2,
  GiveUpWallWalk = 5,
};

constexpr float kNearPlayerReach2 = 100000.0f;  // squared 3-D reach of his voice
constexpr float kOnCell2 = 50.0f;               // "on" a road cell: within about 7 px
constexpr int kHintFrames = 19200;              // waiting before "G:give up" is offered
constexpr int kDeathFrames = 64;

// Road code that ends his walk under a goal (1 -> 5, 2 -> 8, 11 -> 11), or 0.
int GoalRoadCode(int goal);
// Chooses the nearest road target on his level; false when there is none
// (he keeps the old target).
bool ChooseTarget();
// Looks at the nearest object around him and picks the remark about it.
void LookAround();
// Whether a fire room is running its script: it then owns the give-up key
// and the give-up report.
bool FireRoomRunning();
// The puzzle-state parts of the update (companion_puzzles.cpp).
void UpdateLeverScene();
void MazeStep();
void MazeArrival();
void WallWalkStep();
void WallWalkArrival();
// The G key and the give-up report while he waits at a puzzle.
void GiveUpHelp(int event);
// Remark after a ghost wall vanished, chosen by the wait against the last one.
int WallWaitLine(int wallWait, int lastWallWait);
// Footstep sound for the map code under his feet, or -1 for none.
int FootstepSound(int mapCode);
// Adds the time since the play-time base to the play time.
void AddElapsedPlayTime();
// Whether the player has no window open that his speech would cover.
bool NoWindowOpen();

}  // namespace vsp
