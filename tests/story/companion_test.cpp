// The companion Fion on small hand-built maps: his reset, the walk from road
// trigger to road trigger, the goal codes, the stair warp, the doors, the
// checkpoint, the ghost-wall wait, the lever scene, the maze and wall-walk
// steps, the give-up help and its hint, speed, reach, death and drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "../platform/fixtures.h"
#include "../support/headless.h"
#include "../support/temp_dir.h"
#include "fighter/fighter.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/stages.h"
#include "platform/platform.h"
#include "story/companion.h"
#include "world/world.h"

namespace vsp::test {
namespace {

Companion& Fion() { return G().rec.companion; }
CompanionWork& Work() { return G().rec.companionWork; }
Character& Player() { return G().rec.fighters[0]; }
float Centre(int c) { return static_cast<float>(c * 48 + 24); }
int Index(int column, int row, int level) { return column + row * 40 + level * 1600; }

void SetMap(int c, int r, int l, int code) { G().rec.map.mapLayer[Index(c, r, l)] = static_cast<std::int16_t>(code); }
void SetObject(int c, int r, int l, int code) {
  G().rec.map.characterLayer[Index(c, r, l)] = static_cast<std::int16_t>(code);
}
void SetRoad(int c, int r, int l, int code) { G().rec.map.roadLayer[Index(c, r, l)] = static_cast<std::int16_t>(code); }
int Map(int c, int r, int l) { return G().rec.map.mapLayer[Index(c, r, l)]; }
int Object(int c, int r, int l) { return G().rec.map.characterLayer[Index(c, r, l)]; }
int Road(int c, int r, int l) { return G().rec.map.roadLayer[Index(c, r, l)]; }
int Blocked(int c, int r, int l) { return G().rec.cells[Index(c, r, l)].blocked; }

class CompanionTest : public ::testing::Test {
 protected:
  static constexpr int kFloor = 8;  // his floor; walls stand on level 7

  void SetUp() override {
    ResetGameState();
    SetDefaultBindings();
    plat::SeedRandom(5);
    Floor(kFloor);
    RebuildCellRecords();
    PlaceFion(10, 10, kFloor);
    ResetCompanion();
    PlacePlayer(10, 12, kFloor);
  }

  static void Floor(int level, int code = 2) {
    for (int r = 0; r < 40; ++r)
      for (int c = 0; c < 40; ++c) SetMap(c, r, level, code);
  }
  static void PlaceFion(int c, int r, int l) {
    Fion().x = Centre(c);
    Fion().y = Centre(r);
    Fion().z = Centre(l);
  }
  static void PlacePlayer(int c, int r, int l) {
    Player().x = Centre(c);
    Player().y = Centre(r);
    Player().z = Centre(l);
  }
  // A blocking wall on a wall level, record and code together.
  static void Wall(int c, int r, int l, int code = 120) {
    SetMap(c, r, l, code);
    G().rec.cells[Index(c, r, l)].blocked = kBlocked;
  }
  static void Run(int frames) {
    for (int i = 0; i < frames; ++i) UpdateCompanion();
  }
  static bool RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      UpdateCompanion();
    }
    return done();
  }
  static int CellX() { return CellOf(Fion().x); }
  static int CellY() { return CellOf(Fion().y); }
  static int Level() { return CellOf(Fion().z); }
};

// ---- Reset ------------------------------------------------------------------

TEST_F(CompanionTest, ResetKeepsHisPlaceAndPicturesAndClearsTheRest) {
  Companion& c = Fion();
  c.homeX = 100.0f;
  c.homeY = 200.0f;
  for (int i = 0; i < 32; ++i) c.sprites[i] = 40 + i;
  Work().deathFrames[5] = 9;
  c.state = FionBlockMaze;
  c.goal = 2;
  c.clinging = 7;
  c.deathTimer = 12;
  c.walkSpeed = 3.0f;
  c.fionLines[3][0][0] = 'x';
  Work().visited[77] = 1;
  Work().stuckCount = 30;

  ResetCompanion();

  EXPECT_FLOAT_EQ(c.x, Centre(10));
  EXPECT_FLOAT_EQ(c.y, Centre(10));
  EXPECT_FLOAT_EQ(c.z, Centre(kFloor));
  EXPECT_FLOAT_EQ(c.homeX, 100.0f);
  EXPECT_FLOAT_EQ(c.homeY, 200.0f);
  EXPECT_EQ(c.sprites[0], 40);
  EXPECT_EQ(c.sprites[31], 71);
  EXPECT_EQ(Work().deathFrames[5], 9);
  EXPECT_FLOAT_EQ(c.walkSpeed, 1.0f);
  EXPECT_FLOAT_EQ(c.runBonus, 1.0f);
  EXPECT_EQ(c.goal, 1);
  EXPECT_EQ(c.state, FionWalk);
  EXPECT_EQ(c.clinging, 0);
  EXPECT_EQ(c.deathTimer, 0);
  EXPECT_EQ(c.fionLines[3][0][0], 0);
  EXPECT_EQ(Work().visited[77], 0);
  EXPECT_EQ(Work().stuckCount, 0);
}

// ---- Walking and targets ----------------------------------------------------

TEST_F(CompanionTest, WalksFromTriggerToTriggerTakingTheCheckpointOnTheWay) {
  SetRoad(13, 10, kFloor, RoadCheckpoint);
  SetRoad(13, 14, kFloor, RoadGoalOne);
  SetRoad(11, 11, kFloor, RoadGoalTwo);  // nearer, but not his goal
  Player().hp = 55.0f;

  ASSERT_TRUE(RunUntil([] { return Road(13, 10, kFloor) == 0; }, 400));
  EXPECT_EQ(CellX(), 13);
  EXPECT_EQ(CellY(), 10);
  // The checkpoint holds him on the checkpoint cell, the player and the map.
  const StoryCheckpoint& cp = G().rec.checkpoint;
  EXPECT_EQ(CellOf(cp.companion.x), 13);
  EXPECT_EQ(CellOf(cp.companion.y), 10);
  EXPECT_FLOAT_EQ(cp.player.hp, 55.0f);
  EXPECT_EQ(cp.map.roadLayer[Index(13, 14, kFloor)], RoadGoalOne);

  ASSERT_TRUE(RunUntil([] { return Road(13, 14, kFloor) == 0; }, 400));
  EXPECT_EQ(CellX(), 13);
  EXPECT_EQ(CellY(), 14);
  EXPECT_FALSE(Fion().hasTarget);
  EXPECT_EQ(Road(11, 11, kFloor), RoadGoalTwo);
}

TEST_F(CompanionTest, GoalDecidesWhichRoadCodeEndsTheWalk) {
  SetRoad(10, 16, kFloor, RoadCheckpoint);  // 6 cells away
  SetRoad(13, 10, kFloor, RoadGoalOne);     // 3
  SetRoad(10, 8, kFloor, RoadGoalTwo);      // 2
  SetRoad(6, 10, kFloor, RoadGoalEleven);   // 4
  SetRoad(11, 10, kFloor, 6);               // unused code, never a target
  struct Case {
    int goal, column, row;
  } cases[] = {{1, 13, 10}, {2, 10, 8}, {11, 6, 10}, {3, 10, 16}};
  for (const Case& k : cases) {
    Fion().goal = k.goal;
    Fion().hasTarget = 0;
    ASSERT_TRUE(ChooseTarget()) << k.goal;
    EXPECT_FLOAT_EQ(Fion().targetX, Centre(k.column)) << k.goal;
    EXPECT_FLOAT_EQ(Fion().targetY, Centre(k.row)) << k.goal;
    EXPECT_FLOAT_EQ(Fion().targetZ, Fion().z);
  }
  // Road 9 flips the goal between 1 and 2; anything but 1 becomes 1.
  for (const auto& [before, after] : {std::pair{1, 2}, {2, 1}, {11, 1}}) {
    SetRoad(10, 10, kFloor, RoadFlipGoal);
    Fion().goal = before;
    Fion().hasTarget = 1;
    UpdateCompanion();
    EXPECT_EQ(Fion().goal, after) << before;
    EXPECT_EQ(Road(10, 10, kFloor), 0);
    PlaceFion(10, 10, kFloor);
  }
  // Reaching road 11 under goal 11 sets goal 2 and opens the doors around.
  SetRoad(10, 10, kFloor, RoadGoalEleven);
  SetObject(11, 10, kFloor - 1, 123);
  G().rec.cells[Index(11, 10, kFloor - 1)].blocked = kBlocked;
  Fion().goal = 11;
  UpdateCompanion();
  EXPECT_EQ(Fion().goal, 2);
  EXPECT_EQ(Object(11, 10, kFloor - 1), 124);
  EXPECT_EQ(Blocked(11, 10, kFloor - 1), 0);
}

TEST_F(CompanionTest, StairWarpGoesToTheNearestRoadCellTwoLevelsAway) {
  Floor(6);
  Floor(10);
  SetRoad(10, 10, kFloor, RoadStairs);
  SetRoad(11, 10, 6, RoadLook);         // nearest: one cell across
  SetRoad(10, 13, 10, RoadGoalOne);     // three cells down a level below
  SetRoad(10, 10, kFloor + 1, RoadLook);  // one level away: not a landing
  UpdateCompanion();
  EXPECT_EQ(Level(), 6);
  EXPECT_EQ(CellX(), 11);
  EXPECT_EQ(CellY(), 10);
  EXPECT_FLOAT_EQ(Fion().z, Centre(6));
  EXPECT_EQ(Road(11, 10, 6), 0);
  EXPECT_EQ(Road(10, 10, kFloor), 0);
  EXPECT_EQ(Road(10, 13, 10), RoadGoalOne);
}

TEST_F(CompanionTest, RoadSevenOpensTheDoorsAroundHimWithinTenPixels) {
  SetRoad(10, 10, kFloor, RoadOpenDoors);
  SetObject(11, 10, kFloor - 1, 123);
  SetObject(9, 11, kFloor, 125);
  SetObject(12, 10, kFloor - 1, 123);  // outside the 3 x 3 cells
  SetObject(10, 10, kFloor, 403);
  RebuildCellRecords();
  Fion().state = FionLook;  // stands still this frame
  Fion().x += 11.0f;        // too far from the centre
  UpdateCompanion();
  EXPECT_EQ(Object(11, 10, kFloor - 1), 123);

  PlaceFion(10, 10, kFloor);
  Fion().x += 9.0f;
  Fion().state = FionLook;
  UpdateCompanion();
  EXPECT_EQ(Object(11, 10, kFloor - 1), 124);
  EXPECT_EQ(Blocked(11, 10, kFloor - 1), 0);
  EXPECT_EQ(Object(9, 11, kFloor), 126);
  EXPECT_EQ(Blocked(9, 11, kFloor), 0);
  EXPECT_EQ(Object(12, 10, kFloor - 1), 123);
  EXPECT_EQ(Object(10, 10, kFloor), 0);
  EXPECT_EQ(Road(10, 10, kFloor), 0);
}

// ---- Checkpoint ---------------------------------------------------------------

TEST_F(CompanionTest, CheckpointCopiesEveryBlockAndBringsItsPlayTimeUpToDate) {
  GameRecords& r = G().rec;
  r.story.playTime = 1000;
  r.story.playTimeBase = plat::NowMicros() - 5000000;
  r.mobs[3].x = 77.0f;
  r.traps[599].speed = 2.5f;
  r.npcs[4].visits = 2;
  r.talkObjects[69].code = 447;
  BulletAt(0, 1, 0)->x = 12.0f;
  SetObject(5, 5, 5, 300);
  Fion().line = 17;
  SaveCheckpoint();
  const StoryCheckpoint& cp = r.checkpoint;
  EXPECT_EQ(cp.companion.line, 17);
  EXPECT_FLOAT_EQ(cp.mobs[3].x, 77.0f);
  EXPECT_FLOAT_EQ(cp.traps[599].speed, 2.5f);
  EXPECT_EQ(cp.npcs[4].visits, 2);
  EXPECT_EQ(cp.talkObjects[69].code, 447);
  EXPECT_FLOAT_EQ(cp.bullets[0].x, 12.0f);
  EXPECT_EQ(cp.map.characterLayer[Index(5, 5, 5)], 300);
  EXPECT_GE(cp.story.playTime, 1000 + 5000000);
  EXPECT_EQ(r.story.playTime, 1000);  // the live time is left alone
}

// ---- Ghost wall -------------------------------------------------------------

TEST_F(CompanionTest, WallWaitRemarkFollowsTheWaitAgainstTheLastOne) {
  struct Case {
    int wait, last, line;
  } cases[] = {{50, 0, 6},    {40, 100, 14},  {60, 100, 15},  {199, 100, 15},
               {250, 100, 16}, {500, 100, 17}, {599, 100, 17}, {600, 100, 18}};
  for (const Case& k : cases) EXPECT_EQ(WallWaitLine(k.wait, k.last), k.line) << k.wait << " " << k.last;
}

TEST_F(CompanionTest, RoadThirteenLeadsToTheGhostWallWaitAndTheRemarkAfterIt) {
  // A corridor along row 10 ends at a ghost wall; his goal lies beyond it.
  for (int c = 8; c <= 18; ++c) {
    Wall(c, 9, kFloor - 1);
    Wall(c, 11, kFloor - 1);
  }
  SetObject(14, 10, kFloor - 1, 131);
  G().rec.cells[Index(14, 10, kFloor - 1)].blocked = kBlocked;
  SetRoad(13, 10, kFloor, RoadGhostWall);
  SetRoad(16, 10, kFloor, RoadGoalOne);
  PlacePlayer(12, 10, kFloor);
  Fion().lastWallWait = 300;

  // He walks into the road-13 cell, is held by the wall and never turns to
  // the random walk; 96 frames there start the wait.
  ASSERT_TRUE(RunUntil([] { return Fion().road13Count > 0; }, 200));
  int frames = 0;
  while (Fion().state == FionWalk && frames < 200) {
    EXPECT_FALSE(Fion().stuck);
    UpdateCompanion();
    ++frames;
  }
  ASSERT_EQ(Fion().state, FionWaitGhostWall);
  EXPECT_EQ(frames, 95);  // the first counted frame came before the loop
  EXPECT_EQ(Fion().lookCode, 131);
  EXPECT_EQ(Fion().line, 13);  // a later wall: there was one before
  EXPECT_EQ(Fion().facing, FacingRight);

  Run(399);
  EXPECT_EQ(Fion().wallWait, 400);
  EXPECT_EQ(Fion().emote, 1);

  // The player melts the wall: he walks on for ten frames, then remarks on
  // how long it took against the last wall.
  SetObject(14, 10, kFloor - 1, 0);
  G().rec.cells[Index(14, 10, kFloor - 1)].blocked = 0;
  Player().fionSpeaking = 0;
  Fion().speaking = 0;
  Run(10);
  EXPECT_FALSE(Fion().speaking);
  UpdateCompanion();
  EXPECT_TRUE(Fion().speaking);
  EXPECT_EQ(Fion().line, 15);  // 400 against 300
  Run(117);
  EXPECT_EQ(Fion().state, FionWalk);
  EXPECT_EQ(Fion().lastWallWait, 400);
  EXPECT_EQ(Fion().wallWait, 0);
  ASSERT_TRUE(RunUntil([] { return Road(16, 10, kFloor) == 0; }, 400));
}

// ---- Looking around -----------------------------------------------------------

TEST_F(CompanionTest, LookingAroundPicksTheNearestObjectAndItsRemark) {
  struct Case {
    int column, row, level, code, vaseLevel, line, hint, facing;
  } cases[] = {
      {11, 10, kFloor - 1, 128, -1, 4, 1, FacingRight},       // turret
      {10, 11, kFloor, 402, -1, 1, 1, FacingDown},            // locked door's mat
      {9, 9, kFloor, 404, kFloor - 2, 2, 0, FacingUpLeft},    // vase two levels up
      {9, 9, kFloor, 404, -1, 3, 1, FacingUpLeft},            // no vase
      {11, 11, kFloor - 1, 425, -1, 28, 0, FacingDownRight},  // talk object
  };
  for (const Case& k : cases) {
    SetUp();
    Fion().line = 0;
    SetObject(k.column, k.row, k.level, k.code);
    if (k.vaseLevel >= 0) SetMap(k.column, k.row, k.vaseLevel, 111);
    LookAround();
    EXPECT_EQ(Fion().lookCode, k.code) << k.code;
    EXPECT_EQ(Fion().line, k.line) << k.code;
    EXPECT_EQ(Fion().hint, k.hint) << k.code;
    EXPECT_EQ(Fion().facing, k.facing) << k.code;
  }
  // Row distance costs more than a side column; his own cell costs nothing.
  SetUp();
  SetObject(11, 9, kFloor - 1, 429);  // cost 2, met first (the wall level comes first)
  SetObject(9, 10, kFloor, 401);      // cost 1, met first of the cost-1 objects
  SetObject(11, 10, kFloor, 128);     // cost 1
  SetObject(10, 11, kFloor, 430);     // cost 1
  LookAround();
  EXPECT_EQ(Fion().lookCode, 0);  // 401: he says nothing about it
  EXPECT_EQ(Fion().facing, FacingLeft);
}

// ---- Lever scene ------------------------------------------------------------

TEST_F(CompanionTest, LeverSceneRunsItsTimelineAndWaitsForTheLever) {
  Floor(2);
  RebuildCellRecords();
  PlaceFion(10, 10, 2);
  PlacePlayer(10, 12, 2);
  SetObject(10, 10, 2, 408);
  SetObject(20, 5, 1, 133);
  SetObject(21, 5, 1, 413);
  SetRoad(10, 13, 2, RoadPatrol);
  SetRoad(12, 13, 2, RoadPatrol);

  UpdateCompanion();
  Companion& c = Fion();
  EXPECT_EQ(c.state, FionLeverScene);
  EXPECT_EQ(Object(13, 10, 1), 123);  // the door shuts three cells east
  EXPECT_EQ(Blocked(13, 10, 1), kBlocked);
  EXPECT_EQ(Object(10, 10, 2), 0);

  Run(94);  // frames 1..94: he stands, then runs right toward the door
  EXPECT_EQ(c.leverScript, 95);
  EXPECT_GT(c.x, Centre(10) + 60.0f);
  EXPECT_LT(c.x, Centre(13) - 22.0f);
  UpdateCompanion();
  EXPECT_EQ(c.line, 7);
  EXPECT_TRUE(c.speaking);

  Run(40);  // through frame 135
  EXPECT_EQ(Object(20, 5, 1), 134);
  EXPECT_EQ(Object(21, 5, 1), 0);

  Run(400);  // patrols at frame 191 while every lever stays pulled
  EXPECT_EQ(c.leverScript, 191);
  EXPECT_EQ(c.line, 8);
  EXPECT_TRUE(c.running);
  EXPECT_NEAR(c.y, Centre(13), 30.0f);

  SetObject(20, 5, 1, 133);  // the player pushes a lever back
  UpdateCompanion();
  EXPECT_EQ(c.leverScript, 192);
  Run(48);
  EXPECT_EQ(c.leverScript, 240);
  UpdateCompanion();
  EXPECT_EQ(c.line, 9);
  Run(298);
  EXPECT_EQ(c.state, FionLeverScene);
  UpdateCompanion();
  EXPECT_EQ(c.state, FionWalk);
  EXPECT_EQ(c.goal, 11);
  EXPECT_FALSE(c.running);
  EXPECT_EQ(c.leverScript, 0);
}

// ---- Block maze -------------------------------------------------------------

class MazeTest : public CompanionTest {
 protected:
  static constexpr int kMaze = 12;
  void SetUp() override {
    CompanionTest::SetUp();
    Floor(kMaze, 1);
    Floor(15, 1);
    RebuildCellRecords();
    Fion().state = FionBlockMaze;
    Fion().mazeMode = 1;
    PlaceFion(12, 25, kMaze);
    PlacePlayer(12, 24, kMaze);
  }
};

TEST_F(MazeTest, ModeOneKeepsHisSideUnlessABlockStandsThere) {
  SetRoad(14, 25, kMaze, RoadMazeSwitch);
  SetMap(14, 25, kMaze, 9);
  struct Case {
    int facing;
    bool blockLeft, blockRight;
    int dx;  // -1, +1, or 0 for no move
  } cases[] = {
      {FacingDown, false, false, -1}, {FacingRight, false, false, 1}, {FacingUp, false, false, 1},
      {FacingDown, true, false, 1},   {FacingRight, false, true, -1}, {FacingDown, true, true, 0},
  };
  for (const Case& k : cases) {
    SetUp();
    SetRoad(14, 25, kMaze, RoadMazeSwitch);
    SetMap(14, 25, kMaze, 9);
    Fion().facing = k.facing;
    SetMap(11, 25, kMaze - 1, k.blockLeft ? 102 : 0);
    SetMap(13, 25, kMaze - 1, k.blockRight ? 102 : 0);
    MazeStep();
    if (k.dx == 0) {
      EXPECT_FALSE(Fion().hasTarget);
      EXPECT_EQ(Fion().pause, 128);
      continue;
    }
    ASSERT_TRUE(Fion().hasTarget) << k.facing;
    EXPECT_FLOAT_EQ(Fion().targetX, Centre(12) + 96.0f * static_cast<float>(k.dx)) << k.facing;
    EXPECT_FLOAT_EQ(Fion().targetY, Centre(25));
    if (k.dx == 1) {
      // The switch two cells away is held down; a plain floor is not.
      EXPECT_EQ(Map(14, 25, kMaze), 10);
      EXPECT_EQ(Fion().heldSwitchX, 14);
    } else {
      EXPECT_EQ(Map(10, 25, kMaze), 1);
      EXPECT_EQ(Fion().heldSwitchX, 0);
    }
  }
  // Without a switch along x he goes along y: facing up prefers up.
  SetUp();
  Fion().facing = FacingUp;
  MazeStep();
  EXPECT_FLOAT_EQ(Fion().targetX, Centre(12));
  EXPECT_FLOAT_EQ(Fion().targetY, Centre(25) - 96.0f);
}

TEST_F(MazeTest, ModeTwoTriesLeftDownRightUpAndTurnsBackAtADeadEnd) {
  Fion().mazeMode = 2;
  PlaceFion(6, 29, kMaze);
  struct Case {
    int facing;
    std::vector<std::pair<int, int>> blocks;  // wall-level blocks
    int dx, dy;                               // 0, 0: no way
    int facingAfter, pause;
  } cases[] = {
      {FacingDown, {}, -1, 0, FacingDown, 0},
      {FacingRight, {}, 0, 1, FacingRight, 0},                   // left would turn him back
      {FacingDown, {{5, 29}}, 0, 1, FacingDown, 0},               // next cell left blocked
      {FacingDown, {{4, 29}}, 0, 1, FacingDown, 0},               // target cell left blocked
      {FacingDown, {{5, 29}, {6, 30}}, 1, 0, FacingDown, 0},
      {FacingDown, {{5, 29}, {6, 30}, {7, 29}}, 0, 0, FacingUp, 0},  // up excluded: turns back
      {FacingDownLeft, {{5, 29}, {6, 30}, {7, 29}, {6, 28}}, 0, 0, FacingDownLeft, 128},
  };
  for (const Case& k : cases) {
    for (int c = 0; c < 40; ++c)
      for (int r = 0; r < 40; ++r) SetMap(c, r, kMaze - 1, 0);
    for (const auto& [c, r] : k.blocks) SetMap(c, r, kMaze - 1, 102);
    Fion().facing = k.facing;
    Fion().hasTarget = 0;
    Fion().pause = 0;
    MazeStep();
    EXPECT_EQ(Fion().hasTarget != 0, k.dx != 0 || k.dy != 0) << k.facing << " " << k.blocks.size();
    if (Fion().hasTarget) {
      EXPECT_FLOAT_EQ(Fion().targetX, Centre(6) + 96.0f * static_cast<float>(k.dx));
      EXPECT_FLOAT_EQ(Fion().targetY, Centre(29) + 96.0f * static_cast<float>(k.dy));
    }
    EXPECT_EQ(Fion().facing, k.facingAfter) << k.blocks.size();
    EXPECT_EQ(Fion().pause, k.pause) << k.blocks.size();
  }
  // A hole ahead is always a way (he falls through it).
  for (int c = 0; c < 40; ++c)
    for (int r = 0; r < 40; ++r) SetMap(c, r, kMaze - 1, 0);
  SetMap(5, 29, kMaze - 1, 102);
  SetMap(5, 29, kMaze, 0);
  Fion().facing = FacingDown;
  Fion().hasTarget = 0;
  MazeStep();
  EXPECT_FLOAT_EQ(Fion().targetX, Centre(6) - 96.0f);
}

TEST_F(MazeTest, ArrivalsLeaveTheMazeSwitchModesFallAndClimb) {
  // The exit node, while the platform hole and the cargo corner allow it.
  SetRoad(14, 25, kMaze, RoadMazeSwitch);
  SetMap(34, 19, 12, 1);
  PlaceFion(14, 25, kMaze);
  Fion().hasTarget = 1;
  MazeArrival();
  EXPECT_EQ(Fion().state, FionWalk);
  EXPECT_EQ(Fion().goal, 2);
  EXPECT_EQ(Fion().line, 24);
  EXPECT_EQ(Fion().pause, 260);
  EXPECT_FALSE(Fion().hasTarget);

  // The same node with a block at the cargo corner: mode 2 instead.
  Fion().state = FionBlockMaze;
  Fion().pause = 0;
  SetMap(30, 24, 11, 102);
  MazeArrival();
  EXPECT_EQ(Fion().state, FionBlockMaze);
  EXPECT_EQ(Fion().mazeMode, 2);
  EXPECT_EQ(Fion().pause, 128);

  // A mode-2 waypoint lets the held switch up and returns to mode 1.
  SetRoad(8, 27, kMaze, RoadMazeWaypoint);
  SetMap(10, 27, kMaze, 10);
  Fion().heldSwitchX = 10;
  Fion().heldSwitchY = 27;
  Fion().heldSwitchZ = kMaze;
  PlaceFion(8, 27, kMaze);
  Fion().pause = 0;
  MazeArrival();
  EXPECT_EQ(Fion().mazeMode, 1);
  EXPECT_EQ(Map(10, 27, kMaze), 9);
  EXPECT_EQ(Fion().heldSwitchX, 0);

  // Over a hole he falls to the next floor and holds the switch he lands on.
  SetMap(6, 31, kMaze, 0);
  for (int l = kMaze + 1; l < 15; ++l) SetMap(6, 31, l, 0);
  SetMap(6, 31, 15, 9);
  PlaceFion(6, 31, kMaze);
  MazeArrival();
  EXPECT_FLOAT_EQ(Fion().z, Centre(15));
  EXPECT_EQ(Fion().fallTimer, 64);
  EXPECT_EQ(Map(6, 31, 15), 10);
  EXPECT_EQ(Fion().heldSwitchZ, 15);

  // A ladder takes him three levels up when the cell above is open.
  Fion().fallTimer = 0;
  SetObject(6, 31, 15, 93);
  SetMap(6, 31, 12, 0);
  MazeArrival();
  EXPECT_FLOAT_EQ(Fion().z, Centre(12));
  EXPECT_EQ(Fion().fallTimer, 64);
}

// ---- Wall walk --------------------------------------------------------------

class WallWalkTest : public CompanionTest {
 protected:
  void SetUp() override {
    CompanionTest::SetUp();
    Floor(12, 1);
    RebuildCellRecords();
    PlaceFion(18, 20, 12);
    PlacePlayer(18, 21, 12);
    Fion().state = FionWallWalk;
    Fion().wallTimer = 49;
  }
};

TEST_F(WallWalkTest, FollowsTheWallOnHisRightHand) {
  const float x = Centre(18), y = Centre(20);
  struct Case {
    int facing;
    std::vector<std::pair<int, int>> walls;
    float tx, ty;  // NAN-free: the facing after a dead end is checked apart
  } cases[] = {
      {FacingDown, {}, x - 48.0f, y},
      {FacingDown, {{17, 20}}, x, y + 48.0f},
      {FacingDown, {{17, 20}, {18, 21}}, x + 48.0f, y},
      {FacingUp, {}, x + 48.0f, y},
      {FacingUp, {{19, 20}}, x, y - 48.0f},
      {FacingRight, {{18, 21}}, x + 48.0f, y},
      {FacingLeft, {}, x, y - 48.0f},
      {FacingLeft, {{18, 19}}, x - 48.0f, y},
  };
  for (const Case& k : cases) {
    SetUp();
    for (const auto& [c, r] : k.walls) SetMap(c, r, 11, 121);
    Fion().facing = k.facing;
    WallWalkStep();
    ASSERT_TRUE(Fion().hasTarget) << k.facing << " " << k.walls.size();
    EXPECT_FLOAT_EQ(Fion().targetX, k.tx) << k.facing << " " << k.walls.size();
    EXPECT_FLOAT_EQ(Fion().targetY, k.ty) << k.facing << " " << k.walls.size();
  }
  // Facing left, up and left walled: he turns round and waits; down is not
  // tried even though it is open.
  SetUp();
  SetMap(18, 19, 11, 102);
  SetMap(17, 20, 11, 120);
  Fion().facing = FacingLeft;
  WallWalkStep();
  EXPECT_FALSE(Fion().hasTarget);
  EXPECT_EQ(Fion().facing, FacingRight);
  EXPECT_EQ(Fion().pause, 128);
  // A diagonal facing is resolved by the old target: down-left with the
  // target further down than left counts as down.
  SetUp();
  Fion().facing = FacingDownLeft;
  Fion().targetX = x - 10.0f;
  Fion().targetY = y + 30.0f;
  SetMap(17, 20, 11, 120);
  WallWalkStep();
  EXPECT_FLOAT_EQ(Fion().targetY, y + 48.0f);
}

TEST_F(WallWalkTest, EntryStandsThenWalksFallsThroughHolesAndEndsTheChapter) {
  // Entered from road 23: he stands facing left, then remarks and turns.
  Fion().state = FionWalk;
  Fion().wallTimer = 0;
  SetRoad(18, 20, 12, RoadWallWalk);
  UpdateCompanion();
  EXPECT_EQ(Fion().state, FionWallWalk);
  EXPECT_EQ(Map(17, 19, 11), 102);
  EXPECT_EQ(Blocked(17, 19, 11), kBlocked);
  Run(47);
  EXPECT_EQ(Fion().facing, FacingLeft);
  EXPECT_EQ(Fion().emote, 2);
  UpdateCompanion();
  EXPECT_EQ(Fion().line, 29);
  EXPECT_EQ(Fion().facing, FacingRight);
  EXPECT_EQ(Fion().wallTimer, 49);

  // A hole on the target cell drops him and the target together.
  PlaceFion(18, 20, 12);
  Fion().pause = 0;
  Fion().targetX = Centre(18);
  Fion().targetY = Centre(20);
  Fion().targetZ = Centre(12);
  Fion().hasTarget = 1;
  SetMap(18, 20, 12, 0);
  SetMap(18, 20, 13, 0);
  SetMap(18, 20, 14, 3);
  WallWalkArrival();
  EXPECT_FLOAT_EQ(Fion().z, Centre(14));
  EXPECT_FLOAT_EQ(Fion().targetZ, Centre(14));
  EXPECT_TRUE(Fion().hasTarget);

  // The end cell.
  PlaceFion(19, 29, 12);
  Fion().targetX = Centre(19);
  Fion().targetY = Centre(29);
  Fion().targetZ = Centre(12);
  WallWalkArrival();
  EXPECT_EQ(Fion().state, FionWalk);
  EXPECT_EQ(Fion().line, 30);
  EXPECT_EQ(Fion().goal, 2);
  EXPECT_EQ(Player().chapter, 2);
  EXPECT_EQ(Map(17, 19, 11), 0);
  EXPECT_EQ(Blocked(17, 19, 11), 0);
}

// ---- Give-up help -----------------------------------------------------------

TEST_F(CompanionTest, GiveUpSolvesEachPuzzleOnce) {
  SetObject(21, 21, 7, 135);
  SetObject(21, 21, 8, 135);
  RebuildCellRecords();
  Fion().state = FionBarsPuzzle;
  G().keyCounters[kKeyGiveUp] = 1;
  UpdateCompanion();
  EXPECT_TRUE(Story().giveUpPromptOpen);
  G().keyCounters[kKeyGiveUp] = 2;

  Story().gaveUp = 1;
  UpdateCompanion();
  EXPECT_EQ(Object(21, 21, 7), 0);
  EXPECT_EQ(Object(21, 21, 8), 0);
  EXPECT_EQ(Blocked(21, 21, 7), 0);
  EXPECT_EQ(Fion().line, 12);
  EXPECT_EQ(Player().storyValues[0], 1);
  EXPECT_FALSE(Story().gaveUp);

  // A second give-up in the same puzzle changes nothing.
  SetObject(21, 21, 7, 135);
  Fion().line = 11;
  Story().gaveUp = 1;
  UpdateCompanion();
  EXPECT_EQ(Object(21, 21, 7), 135);
  EXPECT_EQ(Fion().line, 11);
  EXPECT_FALSE(Story().gaveUp);

  // The lantern gates, the maze and the wall walk.
  SetMap(2, 7, 11, 112);
  SetMap(6, 19, 11, 113);
  RebuildCellRecords();
  AutoSolve(GiveUpLantern);
  EXPECT_EQ(Map(2, 7, 11), 0);
  EXPECT_EQ(Blocked(6, 19, 11), 0);
  EXPECT_EQ(Fion().line, 22);

  Fion().state = FionBlockMaze;
  Story().gaveUp = 1;
  UpdateCompanion();
  EXPECT_EQ(Fion().state, FionWalk);
  EXPECT_FLOAT_EQ(Fion().x, 696.0f);
  EXPECT_FLOAT_EQ(Fion().y, 1224.0f);
  EXPECT_FLOAT_EQ(Player().y, 1176.0f);
  EXPECT_EQ(Fion().goal, 2);
  EXPECT_EQ(Player().storyValues[2], 1);

  Fion().state = FionWallWalk;
  Fion().wallTimer = 49;
  Fion().pause = 0;
  Story().gaveUp = 1;
  UpdateCompanion();
  EXPECT_EQ(Fion().state, FionWalk);
  EXPECT_EQ(Fion().wallTimer, 0);
  EXPECT_FLOAT_EQ(Fion().x, 936.0f);
  EXPECT_FLOAT_EQ(Player().y, 1464.0f);
  EXPECT_EQ(Player().chapter, 2);
  EXPECT_EQ(Player().storyValues[5], 1);
}

TEST_F(CompanionTest, AGiveUpDuringAFireRoomIsLeftToTheRoom) {
  Fion().state = FionLanternPuzzle;
  SetMap(2, 7, 11, 112);
  Player().scriptACounter = 500;
  G().keyCounters[kKeyGiveUp] = 1;
  Story().gaveUp = 1;
  UpdateCompanion();
  EXPECT_FALSE(Story().giveUpPromptOpen);
  EXPECT_TRUE(Story().gaveUp);
  EXPECT_EQ(Map(2, 7, 11), 112);
  EXPECT_EQ(Player().storyValues[1], 0);
}

TEST_F(CompanionTest, HintIsRequestedOnceAfter19200FramesAtTheBarsOnly) {
  SetObject(21, 21, 7, 135);
  Fion().state = FionBarsPuzzle;
  Fion().line = 11;
  Run(kHintFrames - 1);
  EXPECT_FALSE(Story().hintRequested);
  UpdateCompanion();
  EXPECT_TRUE(Story().hintRequested);
  EXPECT_EQ(Fion().giveUpTimer, 0);
  // Once the scene drawing has shown it, the timer stops for good.
  Story().hintRequested = 0;
  Story().hintShown = 1;
  Run(100);
  EXPECT_EQ(Fion().giveUpTimer, 0);

  // The block maze never asks for it.
  SetUp();
  Fion().state = FionBlockMaze;
  Fion().mazeMode = 1;
  Fion().pause = 30000;
  Run(kHintFrames + 10);
  EXPECT_FALSE(Story().hintRequested);
}

// The give-up key is offered on screen exactly while a press would give
// something up: an open puzzle he waits at, or a room whose flames burn.
TEST_F(CompanionTest, GiveUpIsOnOfferOnlyWhileTheKeyWouldAct) {
  struct Case {
    const char* what;
    std::function<void()> set;
    bool offered;
  };
  const Case cases[] = {
      {"walking", [] {}, false},
      {"bars down",
       [] {
         Fion().state = FionBarsPuzzle;
         SetObject(21, 21, 7, 135);
       },
       true},
      {"bars up", [] { Fion().state = FionBarsPuzzle; }, false},
      {"bars given up",
       [] {
         Fion().state = FionBarsPuzzle;
         SetObject(21, 21, 7, 135);
         Player().storyValues[0] = 1;
       },
       false},
      {"lantern gate shut",
       [] {
         Fion().state = FionLanternPuzzle;
         SetMap(2, 7, 11, 112);
       },
       true},
      {"lantern gate open", [] { Fion().state = FionLanternPuzzle; }, false},
      {"block maze", [] { Fion().state = FionBlockMaze; }, true},
      {"wall walk given up",
       [] {
         Fion().state = FionWallWalk;
         Player().storyValues[5] = 1;
       },
       false},
      {"fire room A burning", [] { Player().scriptACounter = 220; }, true},
      {"fire room A after its give-up point", [] { Player().scriptACounter = 2220; }, false},
      {"fire room B's last burning frame", [] { Player().scriptBCounter = 3249; }, true},
      {"the walk into fire room B, with Fion in the maze",
       [] {
         Player().scriptB = 1;
         Player().scriptBCounter = 100;
         Fion().state = FionBlockMaze;
       },
       false},
      {"Fion dying in the maze",
       [] {
         Fion().state = FionBlockMaze;
         Fion().deathTimer = 30;
       },
       false},
      {"a story event",
       [] {
         Fion().state = FionBlockMaze;
         Story().cutsceneState = 3;
       },
       false},
  };
  for (const Case& k : cases) {
    SetUp();
    k.set();
    EXPECT_EQ(GiveUpOnOffer(), k.offered) << k.what;
  }
}

TEST_F(CompanionTest, SolvedPuzzleLetsHimWalkOnAfter148Frames) {
  Fion().state = FionBarsPuzzle;
  Fion().line = 12;  // the player opened the bars
  Run(47);
  EXPECT_EQ(Fion().emote, 2);
  Run(2);
  EXPECT_EQ(Fion().emote, 1);
  Run(98);
  EXPECT_EQ(Fion().state, FionBarsPuzzle);
  UpdateCompanion();
  EXPECT_EQ(Fion().state, FionWalk);
}

// ---- Speed, reach, remarks, death -------------------------------------------

TEST_F(CompanionTest, ClingingGhostsSlowHimAndRunningAddsTheBonus) {
  struct Case {
    int clinging;
    bool running;
    float step;
  } cases[] = {{0, false, 1.0f}, {5, false, 0.5f}, {10, false, 0.0f}, {10, true, 1.0f}, {0, true, 2.0f}};
  for (const Case& k : cases) {
    SetUp();
    SetRoad(30, 10, kFloor, RoadGoalOne);
    Fion().clinging = k.clinging;
    Fion().running = k.running;
    const float x0 = Fion().x;
    UpdateCompanion();
    EXPECT_NEAR(Fion().x - x0, k.step, 1e-5) << k.clinging << " " << k.running;
  }
  // Action 5 flips running.
  SetUp();
  G().padCounters[0][kDefaultBinding[ActReload]] = 1;
  UpdateCompanion();
  EXPECT_TRUE(Fion().running);
}

TEST_F(CompanionTest, PendingRemarkIsLostWhenThePlayerIsOutOfReach) {
  SetRoad(10, 10, kFloor, RoadRemark10);
  PlacePlayer(30, 30, kFloor);
  UpdateCompanion();
  EXPECT_EQ(Fion().line, 10);
  EXPECT_EQ(Fion().pause, 255);
  EXPECT_FALSE(Fion().linePending);
  EXPECT_FALSE(Fion().speaking);

  // Near her, the remark of the next pause is said.
  PlaceFion(12, 10, kFloor);
  PlacePlayer(12, 12, kFloor);
  SetRoad(12, 10, kFloor, RoadRemark20);
  Fion().pause = 0;
  UpdateCompanion();
  EXPECT_EQ(Fion().line, 20);
  EXPECT_TRUE(Fion().speaking);

  // Walking away from him cuts his speech off.
  PlacePlayer(12, 30, kFloor);
  EXPECT_FALSE(NearPlayer());
  EXPECT_FALSE(Fion().speaking);
  EXPECT_FALSE(Player().fionSpeaking);
}

TEST_F(CompanionTest, TrapKillsHimAndTheGameOverMenuOpensWhenHisTimerRunsOut) {
  TrapObject& t = G().rec.traps[0];
  t.kind = 0;
  t.motion = 1;
  t.x = Fion().x;
  t.y = Fion().y;
  t.z = Fion().z;
  UpdateCompanion();
  EXPECT_EQ(Fion().deathTimer, 64);
  EXPECT_FLOAT_EQ(Player().x, Fion().x);
  EXPECT_FLOAT_EQ(Player().y, Fion().y);
  t = TrapObject{};
  Run(62);
  EXPECT_FALSE(Story().gameOverMenuOpen);
  UpdateCompanion();
  EXPECT_EQ(Fion().deathTimer, 1);
  EXPECT_TRUE(Story().gameOverMenuOpen);
}

TEST_F(CompanionTest, FootstepsByFloorCode) {
  struct Case {
    int code, sound;
  } cases[] = {{0, -1},
               {1, SeStepBasementShoes},
               {3, SeStepBasementShoes},
               {101, SeStepBasementShoes},
               {4, SeStepCarpet},
               {11, SeStepCarpet},
               {14, SeStepCarpet},
               {103, SeStepCarpet},
               {106, SeStepCarpet},
               {2, SeStepFloorShoes},
               {15, SeStepFloorShoes},
               {102, SeStepFloorShoes}};
  for (const Case& k : cases) EXPECT_EQ(FootstepSound(k.code), k.sound) << k.code;
}

// ---- Drawing ------------------------------------------------------------------

using Call = plat::headless::DrawCall;

class CompanionDrawTest : public CompanionTest {
 protected:
  void SetUp() override {
    CompanionTest::SetUp();
    ASSERT_EQ(test::StartHeadless(true, true), 0);
    vsptest::WriteFile("p.png", vsptest::EncodePng(vsptest::Picture(48, 48, 0xFF808080u)));
    for (ImageHandle& h : Fion().sprites) h = plat::LoadImage("p.png");
    for (ImageHandle& h : Work().deathFrames) h = plat::LoadImage("p.png");
    EffectImages& fx = G().rec.effectImages;
    fx.shadow = plat::LoadImage("p.png");
    fx.background = plat::LoadImage("p.png");
    for (ImageHandle& h : fx.emoteIcons) h = plat::LoadImage("p.png");
  }
  void TearDown() override { plat::Shutdown(); }

  static std::vector<Call> Draw() {
    plat::ClearScreen();
    DrawCompanion(0, 320, 240, 1.0f);
    return plat::headless::DrawLog();
  }

  ScratchDir dir_;
};

TEST_F(CompanionDrawTest, TopViewSideViewAndDeathPictures) {
  // Top view: shadow, then the standing frame of his facing row, centred on
  // his offset from the player.
  Fion().facing = FacingUpRight;
  auto calls = Draw();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].handle, G().rec.effectImages.shadow);
  EXPECT_EQ(calls[0].blendParam, 200);
  EXPECT_EQ(calls[1].handle, Fion().sprites[6 * 4 + 2]);
  EXPECT_EQ(calls[1].r, 175);
  EXPECT_FLOAT_EQ(calls[1].x1, 296.0f);
  EXPECT_FLOAT_EQ(calls[1].y1, 240.0f - 96.0f - 24.0f);

  // Side view along axis 2: turned row, no shadow, height from z.
  Player().sideView = 1;
  Player().sideAxis = 2;
  Fion().facing = FacingDown;  // turned: row 2
  Fion().emote = 1;
  calls = Draw();
  ASSERT_EQ(calls.size(), 2u);  // sprite and emote icon
  EXPECT_EQ(calls[0].handle, Fion().sprites[2 * 4 + 2]);
  EXPECT_FLOAT_EQ(calls[0].x1, 320.0f - 96.0f - 24.0f);
  EXPECT_FLOAT_EQ(calls[0].y1, 240.0f - 24.0f);

  // Dying: the dark background, then the death cell of his timer and facing.
  Player().sideView = 0;
  Fion().deathTimer = 30;
  Fion().facing = FacingLeft;
  calls = Draw();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].handle, G().rec.effectImages.background);
  EXPECT_EQ(calls[1].handle, Work().deathFrames[3 + 1]);
  EXPECT_EQ(calls[1].r, 180);
}

}  // namespace
}  // namespace vsp::test
