// Ghosts and the people of the house on small fixture maps: sight, chase,
// search, flight, clinging, the bell, the ghost table, Letitia and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/headless.h"
#include "../support/temp_dir.h"
#include "fighter/fighter.h"
#include "frame/game_state.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "platform/platform.h"
#include "story/mobs.h"
#include "world/world.h"

namespace vsp::test {
namespace {

// Centre(kFloor) puts every fixture at z 408. SetUp lays code 1 on this level over a 40 by 40
// area. Wall writes code 120 one level lower, and the sight test shows that it blocks sight here
// but not at level 12.
constexpr int kFloor = 8;  // the storey of the fixtures; its walls are on level 7

// Cells are 48 px wide, so this returns a cell's middle pixel: column 20 gives 984 and column 10
// gives 504.
float Centre(int c) { return static_cast<float>(c * 48 + 24); }
// Accessors into the global records that every helper and test shares; the player is fighter 0.
Character& Player() { return G().rec.fighters[0]; }
Companion& Fion() { return G().rec.companion; }
Mob& Ghost(int slot) { return G().rec.mobs[slot]; }

// A test may call SetUp() again to start a second scene from the same reset map and player.
class MobTest : public ::testing::Test {
 protected:
  // Resets the globals and seeds the random source with a fixed value, so wander choices repeat
  // from run to run. It then lays the floor and puts the player in the middle of cell (20, 20) on
  // the fixture storey.
  void SetUp() override {
    ResetGameState();
    plat::SeedRandom(5);
    for (int r = 0; r < 40; ++r)
      for (int c = 0; c < 40; ++c) SetMapCode(c, r, kFloor, 1);
    RebuildCellRecords();
    Character& p = Player();
    p.x = Centre(20);
    p.y = Centre(20);
    p.z = Centre(kFloor);
    // Fion waits on another storey unless a test brings him.
    Fion().x = Centre(5);
    Fion().y = Centre(5);
    Fion().z = Centre(2);
  }

  // A low ghost with the values of the shipped table.
  static Mob& Place(int slot, float x, float y, int facing = FacingRight) {
    // Returned by reference so a test can change kind, walkSpeed or flags after placing; a speed
    // of 0 keeps a ghost on its spot while other rules are checked.
    Mob& m = Ghost(slot);
    m.kind = 1;
    m.x = x;
    m.y = y;
    m.z = Centre(kFloor);
    m.bodyRadius = 16;
    m.noticeRadius = 96;
    m.chaseRadius = 176;
    m.walkSpeed = 1.5f;
    m.facing = facing;
    return m;
  }
  // Writes the wall code under the given cell and rebuilds the cell records at once, so a wall
  // added mid-test counts from the next update.
  static void Wall(int column, int row) {
    SetMapCode(column, row, kFloor - 1, 120);
    RebuildCellRecords();
  }
  // Each frame runs UpdateMob over every slot in order, Letitia's included, so lower slots act
  // first within a frame.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i)
      for (int slot = 0; slot < kMobSlots; ++slot) UpdateMob(slot);
  }
};

// The result faces from point 1 toward point 2, which is how Letitia's test uses it. The table
// pins the band edges: (24, 3) stays straight but (20, 3.5) turns diagonal, (2, 10) stays
// vertical, and both equal points and (2, 2) fall back to facing 2.
TEST(DirectionToward, WideBandThenNarrowBandAndRightWhenTheyMeet) {
  struct Case {
    float dx, dy;  // point 1 minus point 2
    int facing;
  };
  const Case cases[] = {
      {30, 30, 7}, {30, -30, 4}, {30, 0, 3},  {-30, 30, 6}, {-30, -30, 5}, {-30, 10, 2},
      {0, 30, 1},  {0, -30, 0},  {10, 10, 7}, {-10, -10, 5}, {2, 10, 1},  {2, -10, 0},
      {2, 2, 2},   {0, 0, 2},    {24, 3, 3},  {20, 3.5f, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectionToward(100 + c.dx, 100 + c.dy, 100, 100), c.facing) << c.dx << "," << c.dy;
  }
}

// These expectations show that HasLineOfSight returns true when a wall stands on the segment and
// false when the way is clear. The wall fills column 12 of row 10, pixels 576 to 623 across.
TEST_F(MobTest, LineOfSightIsBlockedOnlyByWallsOnTheWay) {
  Wall(12, 10);
  const float z = Centre(kFloor);
  EXPECT_TRUE(HasLineOfSight(Centre(10), Centre(10), z, Centre(14), Centre(10)));
  // The segment from (504, 504) to (696, 600) runs at y 540 to 564 while it crosses x 576 to 623,
  // which is inside row 11, so it misses the row-10 wall.
  EXPECT_FALSE(HasLineOfSight(Centre(10), Centre(10), z, Centre(14), Centre(12))) << "passes beside it";
  // Centre(11) is 552, short of pixel 576 where the wall begins.
  EXPECT_FALSE(HasLineOfSight(Centre(10), Centre(10), z, Centre(11), Centre(10))) << "wall is beyond the end";
  EXPECT_FALSE(HasLineOfSight(Centre(10), Centre(10), Centre(kFloor + 4), Centre(14), Centre(10)))
      << "another storey has no wall there";
  // A target pressed against the far side of the wall is still hidden; one
  // touching its near face is not, since the end steps one pixel back.
  EXPECT_TRUE(HasLineOfSight(Centre(10), Centre(10), z, 12 * 48 + 48, Centre(10)));
  EXPECT_FALSE(HasLineOfSight(Centre(10), Centre(10), z, 12 * 48 - 1, Centre(10)));
}

TEST_F(MobTest, NoticesThePlayerInItsSightCircleButNotThroughAWall) {
  Player().x = Centre(15);
  Player().y = Centre(20);
  Mob& m = Place(0, Centre(10), Centre(20));  // 240 px away, the circle's centre 96 px from her
  Frames(1);
  EXPECT_EQ(m.state, MobChase);
  EXPECT_EQ(m.noticedTimer, 48);
  EXPECT_EQ(m.targetX, Player().x);
  EXPECT_EQ(m.facing, FacingRight);

  SetUp();
  Player().x = Centre(15);
  // This wall's column spans pixels 624 to 671, between the ghost at 504 and the player at 744.
  Wall(13, 20);
  Mob& hidden = Place(0, Centre(10), Centre(20));
  Frames(1);
  EXPECT_EQ(hidden.state, MobWander);

  SetUp();
  Player().x = Centre(15);
  Player().transparent = 1;
  Mob& blind = Place(0, Centre(10), Centre(20));
  Frames(1);
  EXPECT_EQ(blind.state, MobWander) << "a transparent player is not seen";

  SetUp();
  Player().x = Centre(10);
  Player().y = Centre(16);  // behind the ghost: outside the circle ahead
  Mob& away = Place(0, Centre(10), Centre(20), FacingDown);
  Frames(1);
  EXPECT_EQ(away.state, MobWander);
}

// Lost frames add up and a sighting does not reset them: 10 hidden, 5 seen and 13 hidden leave the
// count at 23. The 24th hidden frame turns the chase into a search and clears the count.
TEST_F(MobTest, ChaseEndsAfter24FramesOutOfSightInTotalThenSearchReturnsToWander) {
  Player().x = Centre(15);
  Mob& m = Place(0, Centre(10), Centre(20));
  Frames(1);
  ASSERT_EQ(m.state, MobChase);

  Player().transparent = 1;
  Frames(10);
  EXPECT_EQ(m.lostCount, 10);
  Player().transparent = 0;
  Frames(5);
  EXPECT_EQ(m.state, MobChase);
  EXPECT_EQ(m.lostCount, 10) << "seeing the target again does not reset the count";
  Player().transparent = 1;
  Frames(13);
  EXPECT_EQ(m.state, MobChase);
  Frames(1);
  EXPECT_EQ(m.state, MobSearch);
  EXPECT_EQ(m.lostCount, 0);

  // Searching: standing still with the question icon, for 96 frames.
  const float x = m.x;
  // For 95 frames after the one that began the search, the ghost keeps its x and shows emote 3; on
  // the 96th it returns to wander.
  Frames(95);
  EXPECT_EQ(m.state, MobSearch);
  EXPECT_EQ(m.emote, 3);
  EXPECT_EQ(m.x, x);
  Frames(1);
  EXPECT_EQ(m.state, MobWander);
}

// A ghost that is already searching and sees the player goes straight back to chase. This restarts
// its 48-frame notice timer and clears its search timer.
TEST_F(MobTest, SearchingGhostThatSeesATargetChasesAgainWithoutASound) {
  Player().x = Centre(15);
  Mob& m = Place(0, Centre(10), Centre(20));
  m.state = MobSearch;
  Frames(1);
  EXPECT_EQ(m.state, MobChase);
  EXPECT_EQ(m.noticedTimer, 48);
  EXPECT_EQ(m.searchTimer, 0);
}

// The player stands 80 px right of the ghost, inside 96, with her revealed flag set for the frame
// she turns visible, so the ghost flees instead of chasing.
TEST_F(MobTest, FleesWhenThePlayerTurnsVisibleWithin96PixelsThenFadesOut) {
  Player().x = Centre(10) + 80.0f;
  Player().revealed = 1;
  Mob& m = Place(0, Centre(10), Centre(20));
  Frames(1);
  EXPECT_EQ(m.state, MobFlee);
  EXPECT_EQ(m.facing, FacingLeft) << "straight away from the player";
  Player().revealed = 0;

  const float x = m.x;
  Frames(1);
  EXPECT_FLOAT_EQ(m.x, x - 3.0f) << "runs at twice its speed";
  EXPECT_EQ(m.emote, 5);
  EXPECT_FALSE(m.onPlayer);
  // Counting the frame that started the flight, 36 frames pass with vanishTimer at 0. The 37th
  // sets it to 64, and 64 frames later the slot's kind drops to 0 and gone is set.
  Frames(34);
  EXPECT_EQ(m.vanishTimer, 0);
  Frames(1);
  EXPECT_EQ(m.vanishTimer, 64) << "36 frames of flight";
  Frames(63);
  EXPECT_EQ(m.kind, 1);
  Frames(1);
  EXPECT_EQ(m.kind, 0);
  EXPECT_TRUE(m.gone);

  // Visible all along, the same player is simply seen.
  SetUp();
  Player().x = Centre(10) + 80.0f;
  Mob& seen = Place(0, Centre(10), Centre(20));
  Frames(1);
  EXPECT_EQ(seen.state, MobChase);
}

TEST_F(MobTest, AtMostTwentyGhostsCountOnThePlayerAndTheyLetGoWhenSheTurnsTransparent) {
  // Slot 20 always runs Letitia's update, so the ghosts take 0..19, 21, 22.
  std::vector<int> slots;
  // Twenty-two ghosts stand on the player with speed 0. All of them get onPlayer, but her clinging
  // count stops at 20.
  for (int i = 0; i < 23; ++i)
    if (i != kLetitiaMobSlot) slots.push_back(i);
  for (int i : slots) Place(i, Player().x, Player().y, FacingUp).walkSpeed = 0.0f;
  Frames(1);
  EXPECT_EQ(Player().clinging, 20);
  for (int i : slots) EXPECT_TRUE(Ghost(i).onPlayer) << i;

  Player().x += 30.0f;
  Frames(1);
  EXPECT_EQ(Ghost(7).x, Player().x) << "clinging ghosts follow her";

  // Turning transparent frees every clinging ghost and sends each one to search.
  Player().transparent = 1;
  Frames(1);
  for (int i : slots) {
    EXPECT_FALSE(Ghost(i).onPlayer) << i;
    EXPECT_EQ(Ghost(i).state, MobSearch) << i;
  }
}

// Fion stands two cells (96 px) from the player, so ghosts placed on him attach to him and none to
// her. UpdateMob runs one slot at a time so the count can be watched as it rises.
TEST_F(MobTest, FifthAndTenthGhostOnFionQueueHisLinesAndPauseHim) {
  Companion& f = Fion();
  f.x = Centre(22);
  f.y = Centre(20);
  f.z = Centre(kFloor);
  for (int i = 0; i < 11; ++i) Place(i, f.x, f.y, FacingUp).walkSpeed = 0.0f;

  for (int i = 0; i < 4; ++i) UpdateMob(i);
  EXPECT_EQ(f.clinging, 4);
  EXPECT_FALSE(f.linePending);
  UpdateMob(4);
  EXPECT_EQ(f.clinging, 5);
  EXPECT_EQ(f.line, 25);
  EXPECT_TRUE(f.linePending);
  EXPECT_EQ(f.pause, 128);

  f.linePending = 0;
  f.pause = 0;
  for (int i = 5; i < 10; ++i) UpdateMob(i);
  EXPECT_EQ(f.clinging, 10);
  EXPECT_EQ(f.line, 26);
  EXPECT_TRUE(f.linePending);
  EXPECT_EQ(f.pause, 128);

  // An eleventh ghost is marked onFion, yet his count stays at its cap of 10.
  UpdateMob(10);
  EXPECT_EQ(f.clinging, 10) << "ten at most";
  EXPECT_TRUE(Ghost(10).onFion);
  EXPECT_EQ(Player().clinging, 0);

  // Moving him and updating only slot 3 shows that a clinging ghost snaps to his x during its own
  // update.
  f.x += 20.0f;
  UpdateMob(3);
  EXPECT_EQ(Ghost(3).x, f.x);
}

// The bell reaches 16 + 480 = 496 px from the player on her storey. The ghost 400 px away and
// those clinging to her or to Fion flee, while the ghost 500 px away, the one four levels off and
// Letitia keep wandering.
TEST_F(MobTest, TheBellScaresGhostsWithinReachOfThePlayer) {
  Character& p = Player();
  Mob& near = Place(0, p.x + 400.0f, p.y);
  Mob& clinging = Place(1, p.x, p.y);
  clinging.onPlayer = 1;
  Mob& far = Place(2, p.x, p.y + 500.0f);  // beyond 16 + 480
  Mob& below = Place(3, p.x, p.y);
  below.z = Centre(kFloor + 4);
  Mob& onFion = Place(4, p.x - 200.0f, p.y);
  onFion.onFion = 1;
  Mob& letitia = Ghost(kLetitiaMobSlot);
  letitia.kind = 20;
  letitia.x = p.x + 50.0f;
  letitia.y = p.y;
  letitia.z = p.z;
  p.clinging = 3;
  Fion().x = p.x + 500.0f;
  Fion().y = p.y;
  Fion().z = p.z;
  Fion().clinging = 2;

  // Both hosts' counts drop to 0. Fion's is cleared at 500 px but kept at 510, and the messages
  // put his reach at 503.
  ScareMobs();
  EXPECT_EQ(near.state, MobFlee);
  EXPECT_EQ(near.facing, FacingRight) << "away from the player";
  EXPECT_EQ(clinging.state, MobFlee);
  EXPECT_FALSE(clinging.onPlayer);
  EXPECT_EQ(onFion.state, MobFlee);
  EXPECT_FALSE(onFion.onFion);
  EXPECT_EQ(far.state, MobWander);
  EXPECT_EQ(below.state, MobWander);
  EXPECT_EQ(letitia.state, MobWander);
  EXPECT_EQ(p.clinging, 0);
  EXPECT_EQ(Fion().clinging, 0) << "Fion within 503 px";

  Fion().x = p.x + 510.0f;
  Fion().clinging = 2;
  ScareMobs();
  EXPECT_EQ(Fion().clinging, 2);
}

// The two ghosts are 20 px apart with body radius 16 each, so they overlap by 2 x 16 - 20 = 12.
// Updating only ghost 0 pushes it back those 12 px to 876, turns both to face each other, and
// starts its 96-frame bump rest with emote 1.
TEST_F(MobTest, BumpingGhostsSeparateFaceEachOtherAndRest) {
  Mob& a = Place(0, Centre(18), Centre(27), FacingDown);
  Mob& b = Place(1, Centre(18) + 20.0f, Centre(27), FacingDown);
  a.walkSpeed = b.walkSpeed = 0.0f;
  UpdateMob(0);
  EXPECT_EQ(a.bumpTimer, 96);
  EXPECT_EQ(a.emote, 1);
  EXPECT_TRUE(a.resting);
  EXPECT_FALSE(a.moving);
  EXPECT_FLOAT_EQ(a.x, Centre(18) - 12.0f) << "pushed back by 2 x 16 - 20";
  EXPECT_EQ(a.facing, FacingRight);
  EXPECT_EQ(b.facing, FacingLeft);
}

// A moving flame trap 20 px away and cell code 99 under the second ghost each start the 64-frame
// fade within one frame.
TEST_F(MobTest, FlamesAndDarkMatterEndAGhostAndItSetsOffCeilings) {
  Mob& burnt = Place(0, Centre(18), Centre(24), FacingUp);
  burnt.walkSpeed = 0.0f;
  TrapObject& flame = G().rec.traps[0];
  flame.kind = 2;
  flame.motion = 1;
  flame.x = burnt.x + 20.0f;
  flame.y = burnt.y;
  flame.z = burnt.z;
  Mob& dark = Place(1, Centre(26), Centre(24), FacingUp);
  dark.walkSpeed = 0.0f;
  SetCharacterCode(26, 25, kFloor, 99);
  // Centre(25) - 20 is 1204, inside row 25 (pixels 1200 to 1247), so this ghost stands on the
  // code-99 cell although it was placed in row 24.
  dark.y = Centre(25) - 20.0f;
  Frames(1);
  EXPECT_EQ(burnt.vanishTimer, 64);
  EXPECT_EQ(dark.vanishTimer, 64);

  // A fast ceiling above a trigger cell falls when a ghost walks over it.
  SetUp();
  Mob& walker = Place(0, Centre(12), Centre(12), FacingUp);
  walker.walkSpeed = 0.0f;
  // Code 410 lies under the ghost, and a moving kind-0 trap sits above it at level 4, the storey
  // the update-range test calls upstairs; one frame of the ghost standing there arms the trap.
  SetCharacterCode(12, 12, kFloor, 410);
  TrapObject& ceiling = G().rec.traps[1];
  ceiling.kind = 0;
  ceiling.motion = 1;
  ceiling.x = Centre(12);
  ceiling.y = Centre(12);
  ceiling.z = Centre(kFloor - 4);
  Frames(1);
  EXPECT_TRUE(ceiling.armed);
}

// A ghost counts as updated once its wanderTimer is nonzero. The near ghost is 14 columns and 9
// rows from the player, the wide one 15 columns, and the upstairs one 2 rows but four levels up.
TEST_F(MobTest, OnlyGhostsNearThePlayerAreUpdated) {
  // An updated ghost has drawn its first wander choice.
  Mob& near = Place(0, Centre(34), Centre(29));
  Mob& wide = Place(1, Centre(35), Centre(20));  // 15 columns away
  Mob& upstairs = Place(2, Centre(20), Centre(22));
  upstairs.z = Centre(kFloor - 4);
  Frames(1);
  EXPECT_NE(near.wanderTimer, 0);
  EXPECT_EQ(wide.wanderTimer, 0);
  EXPECT_EQ(upstairs.wanderTimer, 0);

  // The side view keeps five storeys alive, but only ten cells across.
  near.wanderTimer = 0;
  // In the side view the near ghost, 14 columns away, is skipped and the upstairs one is updated.
  Player().sideView = 1;
  Frames(1);
  EXPECT_EQ(near.wanderTimer, 0);
  EXPECT_NE(upstairs.wanderTimer, 0);
}

// Letitia runs in her own slot with kind 20. After 200 updates her NPC record holds the cell she
// stands in, and she has neither chased nor clung.
TEST_F(MobTest, LetitiaWandersAndStopsToFaceThePlayerWhileTalking) {
  Mob& l = Ghost(kLetitiaMobSlot);
  l.kind = 20;
  l.x = Centre(22);
  l.y = Centre(20);
  l.z = Centre(kFloor);
  l.walkSpeed = 1.0f;
  l.bodyRadius = 23;
  NpcRecord& npc = G().rec.npcs[kLetitiaNpcSlot];
  npc.code = 4;
  for (int i = 0; i < 200; ++i) UpdateMob(kLetitiaMobSlot);
  EXPECT_EQ(npc.cellX, CellOf(l.x));
  EXPECT_EQ(npc.cellY, CellOf(l.y));
  EXPECT_EQ(l.state, MobWander) << "she never hunts";
  EXPECT_FALSE(l.onPlayer);

  // While her NPC record is talking, an update leaves her position unchanged and turns her toward
  // the player.
  npc.talking = 1;
  const float x = l.x, y = l.y;
  UpdateMob(kLetitiaMobSlot);
  EXPECT_EQ(l.x, x);
  EXPECT_EQ(l.y, y);
  EXPECT_EQ(l.facing, DirectionToward(l.x, l.y, Player().x, Player().y));
}

// Rows are matched by kind: the kind 1 row gives 16, 96, 176 and 1.5, and the kind 2 row gives 10,
// 50, 60 and 0.5. The extra sixth field does not disturb the kind 1 values.
TEST_F(MobTest, GhostTableReachesOnlyTheRunOfGhostsFromSlotZero) {
  ScratchDir dir;
  ScratchDir::Write(kMobTablePath,
                    "kind,body,notice,chase,speed\r\nheading\r\n"
                    "1,16,96,176,1.5,ignored\r\n"
                    "2,10,50,60,0.5\r\n");
  Place(0, 100, 100).kind = 1;
  Place(1, 200, 100).kind = 2;
  Place(2, 300, 100).kind = 1;
  // Zeroed so the checks can only pass on values the loader writes.
  for (int i : {0, 1, 2}) Ghost(i).bodyRadius = Ghost(i).noticeRadius = Ghost(i).chaseRadius = 0;
  Mob& beyond = Ghost(4);  // slot 3 is empty
  beyond.kind = 1;
  Mob& letitia = Ghost(kLetitiaMobSlot);
  letitia.kind = 20;
  // Set beforehand to show that loading also resets each reached ghost to wander, off the player,
  // with vanishTimer 0.
  Ghost(0).state = MobSearch;
  Ghost(0).onPlayer = 1;
  Ghost(2).vanishTimer = 9;

  // Slots 0 to 2 are filled. Slot 3's empty kind ends the run, so slot 4 and Letitia's slot keep
  // their values.
  LoadMobTable();
  EXPECT_EQ(Ghost(0).bodyRadius, 16);
  EXPECT_EQ(Ghost(0).chaseRadius, 176);
  EXPECT_FLOAT_EQ(Ghost(2).walkSpeed, 1.5f);
  EXPECT_EQ(Ghost(1).noticeRadius, 50);
  EXPECT_FLOAT_EQ(Ghost(1).walkSpeed, 0.5f);
  EXPECT_EQ(beyond.bodyRadius, 0) << "after the first empty slot";
  EXPECT_EQ(letitia.noticeRadius, 0);
  EXPECT_FLOAT_EQ(letitia.walkSpeed, 1.0f);
  EXPECT_EQ(letitia.bodyRadius, 23);
  EXPECT_EQ(Ghost(0).state, MobWander);
  EXPECT_FALSE(Ghost(0).onPlayer);
  EXPECT_EQ(Ghost(2).vanishTimer, 0);

  // Without the file nothing changes and the console says so.
  std::filesystem::remove(kMobTablePath);
  // Cleared so that the single line expected afterwards is the loader's file-read error message.
  plat::ClearDebugConsole();
  Ghost(0).state = MobChase;
  LoadMobTable();
  EXPECT_EQ(Ghost(0).state, MobChase);
  const auto lines = plat::DebugLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(plat::SjisToUtf8(lines[0]).rfind("ファイル読み込みエラー", 0), 0u);
}

TEST_F(MobTest, NamesAndLookupFoldTheTurnedCodes) {
  const int codes[kNpcSlots] = {122, 137, 141, 145, 4};
  for (int i = 0; i < kNpcSlots; ++i) G().rec.npcs[i].code = codes[i];
  G().rec.storyImages.butlerPortrait[0] = 41;
  G().rec.storyImages.butlerPortrait[1] = 42;
  // Names come from the NPC codes. The butler's portrait pair is copied from storyImages, while
  // Matsu's first portrait stays -1.
  NameNpcs();
  EXPECT_EQ(plat::SjisToUtf8(G().rec.npcs[0].name), "肖像画の執事");
  EXPECT_EQ(G().rec.npcs[0].portrait[1], 42);
  EXPECT_EQ(plat::SjisToUtf8(G().rec.npcs[1].name), "マツ");
  EXPECT_EQ(G().rec.npcs[1].portrait[0], -1);
  EXPECT_EQ(plat::SjisToUtf8(G().rec.npcs[4].name), "レティーシア");

  struct Case {
    int code, slot;
  };
  // The cases show FindNpc folding ranges onto slots: 137 to 140 go to slot 1, 141 to 144 to slot
  // 2, and 145 to slot 3. Codes 122 and 4 map to their own slots, and 121 and 146 give -1.
  for (const Case c : {Case{137, 1}, {139, 1}, {140, 1}, {141, 2}, {144, 2}, {145, 3}, {4, 4}, {122, 0},
                       {121, -1}, {146, -1}}) {
    EXPECT_EQ(FindNpc(c.code), c.slot) << c.code;
  }
}

// ---------------------------------------------------------------------------
// Drawing, read back from the headless draw log

class MobDrawTest : public MobTest {
 protected:
  ScratchDir dir_;
  // Skips when the build has no graphics data. Otherwise it starts the headless platform and loads
  // the images the draw calls refer to.
  void SetUp() override {
    MobTest::SetUp();
    if (!ScratchDir::LinkBuiltData({"graphics"})) GTEST_SKIP() << "the build has no data folder";
    ASSERT_EQ(test::StartHeadless(true, true), 0);
    LoadEffectImages();
    LoadStoryActorImages();
  }
  void TearDown() override { plat::Shutdown(); }
  // The screen is cleared first so the log holds only this mob's calls. DrawMob gets the screen
  // centre (320, 240) and scale 1.
  static std::vector<plat::headless::DrawCall> Draw(int slot) {
    plat::ClearScreen();
    DrawMob(0, slot, 320, 240, 1.0f);
    return plat::headless::DrawLog();
  }
};

// The ghost is 96 px right of the player and 48 px up. The shadow and sprite start at x 320 + 96 -
// 24 = 392 and the shadow at y 240 - 48 - 19 = 173. Emote 2 picks icon 4, drawn 30 px right of the
// sprite.
TEST_F(MobDrawTest, TopViewShadowSpriteAndIcon) {
  Mob& m = Place(0, Player().x + 96.0f, Player().y - 48.0f, FacingLeft);
  m.emote = 2;
  auto calls = Draw(0);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].handle, G().rec.effectImages.shadow);
  EXPECT_EQ(calls[0].blendParam, 150);
  EXPECT_EQ(calls[0].r, 175);
  EXPECT_EQ(calls[0].x1, 320 + 96 - 24);
  EXPECT_EQ(calls[0].y1, 240 - 48 - 19);
  EXPECT_EQ(calls[1].handle, G().rec.storyImages.ghostSheet[FacingLeft * 4 + 2]) << "standing: frame 2";
  EXPECT_EQ(calls[1].blendMode, plat::BlendNone);
  EXPECT_EQ(calls[1].x1, 320 + 96 - 24);
  EXPECT_EQ(calls[2].handle, G().rec.effectImages.emoteIcons[4]);
  EXPECT_EQ(calls[2].x1, 320 + 96 - 24 + 30);

  // A fading sprite's alpha is 5 x vanishTimer, which is 50 here, and a moving ghost shows frame 1
  // of its facing's row of four.
  m.vanishTimer = 10;
  m.moving = 1;
  calls = Draw(0);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[1].blendParam, 50) << "fading: alpha 5 x vanishTimer";
  EXPECT_EQ(calls[1].handle, G().rec.storyImages.ghostSheet[FacingLeft * 4 + 1]) << "first step of the walk";

  m.onPlayer = 1;
  EXPECT_TRUE(Draw(0).empty()) << "clinging ghosts are drawn by their host";
}

// In the side view on axis 2, the y offset of 48 becomes screen x 320 + 48 - 24 = 344, and the z
// offset of -48 becomes screen y 240 - 48 - 24 = 168. FacingDown is drawn with the FacingRight
// row.
TEST_F(MobDrawTest, SideViewUsesHeightAndTurnsTheRowOnAxisTwo) {
  Character& p = Player();
  p.sideView = 1;
  p.sideAxis = 2;
  Mob& l = Ghost(kLetitiaMobSlot);
  l.kind = 20;
  l.x = p.x;
  l.y = p.y + 48.0f;
  l.z = p.z - 48.0f;
  l.facing = FacingDown;
  const auto calls = Draw(kLetitiaMobSlot);
  ASSERT_EQ(calls.size(), 1u) << "no shadow in the side view";
  EXPECT_EQ(calls[0].handle, G().rec.storyImages.letitiaSheet[FacingRight * 4 + 2]);
  EXPECT_EQ(calls[0].x1, 320 + 48 - 24);
  EXPECT_EQ(calls[0].y1, 240 - 48 - 24);
}

// The highlight is drawn at y 152, 48 above the given 200. The mouth is closed while he is silent.
// While he talks it shows closed 9 times and open 7 times over 16 draws, and it closes again once
// the talk text is complete.
TEST_F(MobDrawTest, PortraitButlerMovesHisMouthOnlyWhileTyping) {
  G().rec.npcs[0].code = 122;
  NameNpcs();
  // Returns -2 when nothing was drawn, so the comparisons fail rather than index an empty log.
  auto frameDrawn = [] {
    plat::ClearScreen();
    DrawExaminableHighlight(122, 3, 3, 7, 100, 200, 148, 248);
    const auto& calls = plat::headless::DrawLog();
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.empty() ? 0.0f : calls[0].y1, 152.0f) << "raised by one cell";
    return calls.empty() ? -2 : calls[0].handle;
  };
  const ImageHandle closed = G().rec.storyImages.butlerPortrait[0], open = G().rec.storyImages.butlerPortrait[1];
  EXPECT_EQ(frameDrawn(), closed);
  G().rec.npcs[0].talking = 1;
  std::vector<ImageHandle> seen;
  for (int i = 0; i < 16; ++i) seen.push_back(frameDrawn());
  EXPECT_EQ(std::count(seen.begin(), seen.end(), closed), 9);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), open), 7);
  G().rec.talk.complete = 1;
  EXPECT_EQ(frameDrawn(), closed);
}

}  // namespace
}  // namespace vsp::test
