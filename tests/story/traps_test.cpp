// Falling ceilings and the fire rooms: the slot rules, the ceilings' fall,
// the vase and the jewel, the room entries, both flame scripts with their
// give-ups, and the slot count at the busiest frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "../support/headless.h"
#include "../support/temp_dir.h"
#include "fighter/fighter.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "platform/platform.h"
#include "story/traps.h"
#include "world/world.h"

namespace vsp::test {
namespace {

float Centre(int c) { return static_cast<float>(c * 48 + 24); }
Character& Player() { return G().rec.fighters[0]; }
TrapObject* Traps() { return G().rec.traps; }

int UsedSlots() {
  int n = 0;
  for (int i = 0; i < kTrapSlots; ++i) n += Traps()[i].motion != TrapFree;
  return n;
}

class TrapTest : public ::testing::Test {
 protected:
  ScratchDir dir_;
  bool hasData_ = false;

  void SetUp() override {
    ResetGameState();
    ASSERT_EQ(test::StartHeadless(false, true), 0);
    plat::SeedRandom(11);
    hasData_ = ScratchDir::LinkBuiltData();
    LoadSoundBank();
    // A story under way, begun as New Game begins one.
    StartNewGame();
    Story().prologueActive = 0;
    Story().cutsceneState = 0;
  }
  void TearDown() override { plat::Shutdown(); }

  int Plays(SoundId id) const { return plat::SoundPlayCount(G().sounds[id]); }
};

// ---------------------------------------------------------------------------
// Ceilings

TEST_F(TrapTest, FastCeilingDropsOnItsTriggerAndEndsOnTheFloor) {
  // A ceiling on level 5 over a trigger on the floor of level 8.
  SetMapCode(10, 10, 8, 1);
  SetCharacterCode(10, 10, 8, 410);
  Traps()[0] = TrapObject{TrapFastCeiling, TrapFalls, Centre(10), Centre(10), Centre(5), 14.0f, 0, 0, {}};
  UpdateTraps();
  EXPECT_EQ(Traps()[0].z, Centre(5)) << "not armed: it hangs";

  TriggerCeiling(10, 10, 8);
  EXPECT_EQ(CharacterCode(10, 10, 8), 0);
  ASSERT_EQ(Traps()[0].armed, 1);
  int frames = 0;
  bool hitPlayerHeight = false;
  while (Traps()[0].motion == TrapFalls && frames < 100) {
    UpdateTraps();
    ++frames;
    hitPlayerHeight |= TouchesTrap(Centre(10), Centre(10), Centre(8));
  }
  // Falls 14 px a frame until the level above its cell is the floor: 264 to 432.
  EXPECT_EQ(frames, 12);
  EXPECT_TRUE(hitPlayerHeight) << "on its way it passes through the player's height";
  const TrapObject& t = Traps()[0];
  EXPECT_EQ(t.spent, 1);
  EXPECT_EQ(t.armed, 0);
  EXPECT_EQ(t.x + t.y + t.z, 0.0f);
  EXPECT_FALSE(TouchesTrap(Centre(10), Centre(10), Centre(8)));
}

TEST_F(TrapTest, SlowCeilingCrushesTheVaseIntoTheJewelAndStopsWhereTheLeverLeavesIt) {
  SetMapCode(10, 10, 1, 111);  // the vase stands at level 1, its floor is 2
  RebuildCellRecords();
  SetMapCode(12, 10, 1, 2);    // a second one sinks onto a wood floor
  Traps()[0] = TrapObject{TrapSlowCeiling, TrapFalls, Centre(10), Centre(10), Centre(1), 0.1f, 0, 0, {}};
  Traps()[1] = TrapObject{TrapSlowCeiling, TrapFalls, Centre(12), Centre(10), Centre(1), 0.1f, 0, 0, {}};
  ArmSlowCeilings(1);
  PlayLoop(SeCeilingLoop);
  for (int i = 0; i < 100; ++i) UpdateTraps();
  ArmSlowCeilings(0);
  const float held = Traps()[0].z;
  EXPECT_NEAR(held, Centre(1) + 10.0f, 0.05f);
  for (int i = 0; i < 100; ++i) UpdateTraps();
  EXPECT_EQ(Traps()[0].z, held) << "pushed back, the lever leaves it where it is";

  const int breaks = Plays(SePotBreak);
  ArmSlowCeilings(1);
  int frames = 0;
  while (Traps()[0].motion == TrapFalls && frames < 1000) {
    UpdateTraps();
    ++frames;
  }
  EXPECT_NEAR(frames, 140, 1);
  EXPECT_EQ(Traps()[0].spent, 1);
  EXPECT_EQ(MapCode(10, 10, 1), 0);
  EXPECT_EQ(G().rec.cells[CellIndexOf(10, 10, 1)].blocked, 0);
  EXPECT_EQ(CharacterCode(10, 10, 2), 300);
  if (hasData_) {
    EXPECT_EQ(Plays(SePotBreak), breaks + 1);
    EXPECT_FALSE(SoundPlaying(SeCeilingLoop)) << "the other one landed on wood";
  }
  EXPECT_EQ(Traps()[1].spent, 1);
  EXPECT_EQ(CharacterCode(12, 10, 2), 0) << "no vase, no jewel";
}

TEST_F(TrapTest, ScansStopAtTheFirstNeverUsedSlotButNotAtASpentOne) {
  TrapObject* t = Traps();
  // Slot 0 is a fast ceiling that has landed; slot 1 a slow one behind it.
  t[0] = TrapObject{TrapFastCeiling, TrapFree, 0, 0, 0, 14.0f, 0, 1, {}};
  t[1] = TrapObject{TrapSlowCeiling, TrapFalls, Centre(5), Centre(5), Centre(0), 0.1f, 0, 0, {}};
  // Slot 2 was never used; nothing after it is looked at.
  t[3] = TrapObject{TrapSlowCeiling, TrapFalls, Centre(6), Centre(5), Centre(0), 0.1f, 0, 0, {}};
  t[4] = TrapObject{TrapFlame, TrapAlongY, Centre(6), Centre(6), Centre(6), 1.0f, 1, 0, {}};
  ArmSlowCeilings(1);
  EXPECT_EQ(t[1].armed, 1) << "a landed ceiling does not hide later ones";
  EXPECT_EQ(t[3].armed, 0);
  UpdateTraps();
  EXPECT_GT(t[1].z, Centre(0));
  EXPECT_EQ(t[4].y, Centre(6));
}

TEST_F(TrapTest, FlamesEndAtDarkMatterAndAtTheEdgeOfTheGrid) {
  struct Case {
    int motion;
    float x, y, z, speed;
  };
  const Case cases[] = {
      {TrapAlongY, Centre(5), 1919.0f, Centre(5), 1.75f},   // past the last row
      {TrapAgainstX, 1.0f, Centre(5), Centre(5), 2.4f},     // past column 0
      {TrapSinks, Centre(5), Centre(5), 959.5f, 1.05f},     // below the lowest level
      {TrapAlongY, Centre(5), 2000.0f, Centre(5), 1.0f},    // already outside
      {TrapFalls, Centre(7), Centre(7), 955.0f, 14.0f},     // a ceiling with no floor below
  };
  int slot = 0;
  for (const Case& k : cases) {
    Traps()[slot++] = TrapObject{k.motion == TrapFalls ? TrapFastCeiling : TrapFlame, k.motion, k.x, k.y, k.z,
                                 k.speed, 1, 0, {}};
  }
  // One more in front of dark matter.
  SetCharacterCode(9, 10, 8, 99);
  Traps()[slot++] = TrapObject{TrapFlame, TrapAlongY, Centre(9), 478.5f, Centre(8), 1.0f, 1, 0, {}};
  UpdateTraps();
  for (int i = 0; i < slot - 1; ++i) {
    EXPECT_EQ(Traps()[i].motion, TrapFree) << "case " << i;
    EXPECT_EQ(Traps()[i].spent, 1) << "case " << i;
  }
  EXPECT_EQ(Traps()[slot - 1].motion, TrapAlongY) << "one pixel short of the dark matter";
  UpdateTraps();
  EXPECT_EQ(Traps()[slot - 1].motion, TrapFree);
}

TEST_F(TrapTest, SpawnsTakeTheFirstFreeSlotsAndStopWhenAllAreTaken) {
  TrapObject* t = Traps();
  t[0] = TrapObject{TrapFastCeiling, TrapFalls, Centre(1), Centre(1), Centre(1), 14.0f, 0, 0, {}};
  t[1].spent = 1;  // a landed ceiling: free again for a flame
  ASSERT_TRUE(SpawnFlame(10, 20, 30, TrapAgainstX, 2.4f, false));
  EXPECT_EQ(t[1].kind, TrapFlame);
  EXPECT_EQ(t[1].spent, 0);
  EXPECT_EQ(t[1].armed, 0);
  EXPECT_EQ(t[1].motion, TrapAgainstX);
  for (int i = 2; i < kTrapSlots; ++i) {
    ASSERT_TRUE(SpawnFlame(10, 20, 30, TrapAlongY, 1, true));
  }
  EXPECT_FALSE(SpawnFlame(10, 20, 30, TrapAlongY, 1, true));
  EXPECT_EQ(t[0].kind, TrapFastCeiling);
}

// ---------------------------------------------------------------------------
// Fire rooms on a fixture with the stops of the shipped rooms

class FireRoomTest : public TrapTest {
 protected:
  void SetUp() override {
    TrapTest::SetUp();
    auto dark = [](int c, int r, int l) { SetCharacterCode(c, r, l, 99); };
    // Room A: columns 1..14, rows 28..35 on floor 8; stops on rows 27 and 36
    // and on column 15.
    for (int c = 1; c <= 14; ++c) {
      for (int l = 6; l <= 8; ++l)
        if (!(l == 8 && (c == 7 || c == 8))) dark(c, 36, l);
      dark(c, 27, 8);
    }
    for (int r = 27; r <= 36; ++r) dark(15, r, 8);
    SetCharacterCode(7, 34, 8, 414);
    SetCharacterCode(8, 34, 8, 414);
    // Room B: the shaft columns 21..39, rows 1..15, levels 10..18.
    for (int l = 10; l <= 18; ++l) {
      for (int c = 21; c <= 39; ++c) dark(c, 16, l);
      for (int r = 1; r <= 15; ++r)
        if (!(l == 18 && (r == 7 || r == 8))) dark(20, r, l);
    }
    for (int r = 1; r <= 15; ++r)
      for (int c = 21; c <= 39; ++c) dark(c, r, 19);
    for (int l = 11; l <= 13; ++l)
      for (int r = 12; r <= 15; ++r)
        for (int c = 20; c <= 23; ++c)
          if (!(c == 22 && r == 13 && l == 12)) dark(c, r, l);
    SetCharacterCode(22, 13, 12, 300);
    SetCharacterCode(22, 7, 18, 418);
    SetCharacterCode(22, 8, 18, 418);
  }

  // Runs room frames until the room is over or `lastFrame` has run; calls
  // `atFrame` after each frame with F and keeps the peak of used slots.
  template <typename Fn>
  int RunRoom(std::int32_t& counter, int lastFrame, Fn atFrame) {
    int peak = 0;
    while (counter != 0) {
      const int f = counter;
      UpdateFireRooms();
      UpdateTraps();
      peak = std::max(peak, UsedSlots());
      atFrame(f);
      if (f == lastFrame) break;
    }
    return peak;
  }
};

TEST_F(FireRoomTest, EntriesSealTheWayBackAndStartTheWalk) {
  Player().x = Centre(7), Player().y = Centre(34), Player().z = Centre(8);
  const int flames = Plays(SeFlame);
  CheckPlayerCell(0, 7, 34, 8);
  EXPECT_EQ(Player().scriptA, 1);
  EXPECT_EQ(CharacterCode(7, 34, 8), 0);
  EXPECT_EQ(CharacterCode(8, 34, 8), 0);
  EXPECT_EQ(CharacterCode(7, 36, 8), 99);
  EXPECT_EQ(CharacterCode(8, 36, 8), 99);
  if (hasData_) {
    EXPECT_EQ(Plays(SeFlame), flames + 1);
  }

  Player().transparent = 1;  // the entry works in any state
  CheckPlayerCell(0, 22, 8, 18);
  EXPECT_EQ(Player().scriptB, 1);
  EXPECT_EQ(CharacterCode(22, 7, 18), 0);
  EXPECT_EQ(CharacterCode(20, 7, 18), 99);
  EXPECT_EQ(CharacterCode(20, 8, 18), 99);

  // Nothing runs until the walk has brought the counter to the room's start.
  Player().scriptACounter = 219;
  UpdateFireRooms();
  EXPECT_EQ(Player().scriptACounter, 219);
}

TEST_F(FireRoomTest, RoomAFollowsItsScriptAndOpensAt2320) {
  EnterFireRoom(FireRoomA);
  Player().scriptA = 0;
  Player().scriptACounter = 220;
  struct Check {
    int frame, live;
  };
  // Live flames at the end of frame F. The first row, armed at 419, reaches
  // the dark matter of row 36 at 778; the lifted and the new row at 1778.
  const Check checks[] = {{228, 0},  {229, 1},   {359, 14},  {777, 25},  {778, 11},  {859, 28},
                          {1359, 14}, {1514, 14}, {1515, 28}, {1777, 47}, {1778, 19}, {1845, 42}};
  std::vector<int> live;
  int lifted = 0, liftedFirst = 0;
  int removed = -1;
  const int peak = RunRoom(Player().scriptACounter, -1, [&](int f) {
    for (const Check& c : checks)
      if (c.frame == f) {
        EXPECT_EQ(CountLiveFlames(), c.live) << "frame " << f;
      }
    if (f == 1515) {
      for (int i = 0, n = 0; i < kTrapSlots; ++i) {
        if (!LiveFlame(Traps()[i])) continue;
        ++n;
        lifted += Traps()[i].z == 312.0f;
        liftedFirst += Traps()[i].z == 312.0f && n <= 14;
      }
    }
    if (f == 2015) removed = 42 - CountLiveFlames();
    if (f == 2319) {
      EXPECT_EQ(CharacterCode(7, 27, 8), 0);
    }
    if (f == 2318) {
      EXPECT_EQ(CharacterCode(7, 27, 8), 99);
    }
  });
  EXPECT_EQ(lifted, 14);
  EXPECT_EQ(liftedFirst, 14) << "the first fourteen live flames in slot order went up a level";
  EXPECT_GE(removed, 4);
  EXPECT_LE(removed, 5);
  EXPECT_EQ(Player().scriptACounter, 0);
  for (int c : {7, 8}) {
    EXPECT_EQ(CharacterCode(c, 36, 8), 0);
    EXPECT_EQ(CharacterCode(c, 27, 8), 0);
  }
  EXPECT_EQ(CharacterCode(6, 27, 8), 99) << "only the seals open";
  EXPECT_EQ(CountLiveFlames(), 0);
  EXPECT_LE(peak, kTrapSlots);
  std::printf("[ room A ] peak of used trap slots: %d\n", peak);
}

// Frame 1515 of room A brings in a new armed row first and then lifts the
// first 14 live flames in slot order: a new flame that took a free slot
// ahead of the old row is lifted, and the last old flame is not.
TEST_F(FireRoomTest, RoomANewRowComesInBeforeTheLift) {
  for (int e = 0; e <= 14; ++e) SpawnFlame(Centre(e), 1440.0f, 360.0f, TrapAlongY, 1.0f, true);
  EndTrap(Traps()[0]);  // a free slot ahead of the old row
  RunFireRoomA(1515);
  ASSERT_EQ(CountLiveFlames(), 28);
  EXPECT_EQ(Traps()[0].y, 1464.0f) << "a new flame took the free slot";
  EXPECT_EQ(Traps()[0].z, 312.0f);
  for (int i = 1; i <= 13; ++i) EXPECT_EQ(Traps()[i].z, 312.0f) << "old flame in slot " << i;
  EXPECT_EQ(Traps()[14].z, 360.0f) << "the fifteenth live flame stays";
  for (int i = 15; i < 28; ++i) {
    EXPECT_EQ(Traps()[i].z, 408.0f) << "new flame in slot " << i;
    EXPECT_TRUE(Traps()[i].armed);
  }
}

TEST_F(FireRoomTest, RoomARandomRemovalOnlyTouchesTheFirstFortyTwo) {
  for (int i = 0; i < 45; ++i) SpawnFlame(Centre(1), Centre(30), Centre(8), TrapAlongY, 1.0f, false);
  for (int seed = 1; seed <= 20; ++seed) {
    plat::SeedRandom(static_cast<std::uint64_t>(seed));
    for (int i = 0; i < 45; ++i) {
      Traps()[i].motion = TrapAlongY;
      Traps()[i].spent = 0;
    }
    RunFireRoomA(2015);
    const int left = CountLiveFlames();
    EXPECT_GE(left, 40);
    EXPECT_LE(left, 41);
    for (int i = 42; i < 45; ++i) {
      EXPECT_TRUE(LiveFlame(Traps()[i])) << "seed " << seed;
    }
  }
}

TEST_F(FireRoomTest, GiveUpInRoomAJumpsTo2220AndOpensAHundredFramesLater) {
  EnterFireRoom(FireRoomA);
  Player().scriptACounter = 220;
  std::int32_t& counter = Player().scriptACounter;
  RunRoom(counter, 1000, [](int) {});
  ASSERT_GT(CountLiveFlames(), 0);

  // The G key opens the prompt; the world stops while it is open.
  G().keyCounters[kKeyGiveUp] = 1;
  UpdateFireRooms();
  G().keyCounters[kKeyGiveUp] = 2;
  EXPECT_EQ(Story().giveUpPromptOpen, 1);
  Story().giveUpPromptOpen = 0;
  Story().gaveUp = 1;

  UpdateFireRooms();
  EXPECT_EQ(counter, 2220);
  EXPECT_EQ(Story().gaveUp, 0);
  EXPECT_EQ(Player().storyValues[3], 1);
  EXPECT_EQ(Player().storyValues[4], 0);
  for (int i = 0; i < kTrapSlots; ++i) {
    if (Traps()[i].kind != TrapFlame) continue;
    EXPECT_EQ(Traps()[i].motion, TrapFree);
    EXPECT_EQ(Traps()[i].spent, 1);
  }
  EXPECT_FALSE(SoundPlaying(SeFlameLoop));
  int frames = 0;
  while (counter != 0 && frames < 200) {
    UpdateFireRooms();
    ++frames;
  }
  EXPECT_EQ(frames, 100);
  EXPECT_EQ(CharacterCode(7, 36, 8), 0);
  EXPECT_EQ(CharacterCode(8, 27, 8), 0);
}

TEST_F(FireRoomTest, NothingRunsWhileADeathCountdownRuns) {
  Player().scriptACounter = 300;
  Player().deathTimer = 10;
  UpdateFireRooms();
  EXPECT_EQ(Player().scriptACounter, 300);
  Player().deathTimer = 0;
  G().rec.companion.deathTimer = 5;
  UpdateFireRooms();
  EXPECT_EQ(Player().scriptACounter, 300);
}

TEST_F(FireRoomTest, GiveUpDuringARoomReachesTheRoomWhileFionWaitsAtAPuzzle) {
  // Fion waits at the iron bars (his give-up help would take the report);
  // the player is in room A.
  Companion& c = G().rec.companion;
  c.state = FionBarsPuzzle;
  c.x = Centre(20), c.y = Centre(22), c.z = Centre(8);
  c.walkSpeed = 1.0f, c.runBonus = 1.0f;
  SetCharacterCode(21, 21, 7, 135);
  SetCharacterCode(21, 21, 8, 135);
  EnterFireRoom(FireRoomA);
  Player().scriptA = 0;
  Player().scriptACounter = 700;
  Player().transparent = 1;
  Player().x = Centre(7), Player().y = Centre(30), Player().z = Centre(8);

  // The G key opens the prompt once, from the room.
  G().keyCounters[kKeyGiveUp] = 1;
  const int opens = Plays(SeOpen);
  UpdateCompanion();
  UpdateFireRooms();
  EXPECT_EQ(Story().giveUpPromptOpen, 1);
  if (hasData_) {
    EXPECT_EQ(Plays(SeOpen), opens + 1);
  }
  G().keyCounters[kKeyGiveUp] = 2;
  Story().giveUpPromptOpen = 0;
  Story().gaveUp = 1;

  UpdateCompanion();
  UpdateFireRooms();
  EXPECT_EQ(Player().scriptACounter, 2220);
  EXPECT_EQ(Player().storyValues[3], 1);
  EXPECT_EQ(Player().storyValues[0], 0) << "the bars were not given up";
  EXPECT_EQ(CharacterCode(21, 21, 7), 135);
  EXPECT_EQ(Story().gaveUp, 0);
}

TEST_F(FireRoomTest, RoomBFollowsItsScriptAndOpensTheExitBlockAt3350) {
  EnterFireRoom(FireRoomB);
  Player().scriptB = 0;
  Player().scriptBCounter = 250;
  struct Check {
    int frame, live;
  };
  // Waves of 19 on levels 10..13 and 16..18, then 4 columns of 15.
  const Check checks[] = {{258, 0}, {259, 19}, {289, 76}, {319, 133}, {359, 193}, {448, 193}};
  int atGrid = 0, armedAtGrid = 0, liveAtGrid = 0;
  const int peak = RunRoom(Player().scriptBCounter, -1, [&](int f) {
    for (const Check& c : checks)
      if (c.frame == f) {
        EXPECT_EQ(CountLiveFlames(), c.live) << "frame " << f;
      }
    if (f == 2838) atGrid = CountLiveFlames();
    if (f == 2839) {
      liveAtGrid = CountLiveFlames();
      for (int i = 0; i < kTrapSlots; ++i) armedAtGrid += LiveFlame(Traps()[i]) && Traps()[i].armed;
    }
  });
  // The grid comes in armed after the passages were cleared, and every
  // flame of the fourth phase has been armed at 2699.
  EXPECT_GT(atGrid, 400);
  EXPECT_LE(liveAtGrid, atGrid + 63);
  EXPECT_EQ(armedAtGrid, liveAtGrid);
  EXPECT_EQ(Player().scriptBCounter, 0);
  for (int l = 11; l <= 13; ++l)
    for (int r = 12; r <= 15; ++r)
      for (int c = 20; c <= 23; ++c) {
        const int want = c == 22 && r == 13 && l == 12 ? 300 : 0;
        EXPECT_EQ(CharacterCode(c, r, l), want) << c << "," << r << "," << l;
      }
  EXPECT_EQ(CharacterCode(20, 7, 18), 99) << "the entry stays sealed";
  EXPECT_LE(peak, kTrapSlots);
  std::printf("[ room B ] peak of used trap slots: %d\n", peak);
}

TEST_F(FireRoomTest, RoomBPatternsAndGiveUp) {
  // The drop pattern: nine armed flames sinking in a 3 x 3 block.
  RunFireRoomB(1382);
  ASSERT_EQ(CountLiveFlames(), 9);
  for (int b = 0; b < 9; ++b) {
    const TrapObject& t = Traps()[b];
    EXPECT_EQ(t.x, 1032.0f + 48 * (b % 3));
    EXPECT_EQ(t.y, 600.0f + 48 * (b / 3));
    EXPECT_EQ(t.z, 696.15f);
    EXPECT_EQ(t.motion, TrapSinks);
    EXPECT_EQ(t.speed, 1.05f);
    EXPECT_EQ(t.armed, 1);
  }
  // The passages: a sinking flame in rows 5..8 and columns 21..24 goes, one
  // beside them stays.
  SpawnFlame(Centre(22), Centre(6), Centre(12), TrapSinks, 1.05f, true);
  SpawnFlame(Centre(25), Centre(6), Centre(12), TrapSinks, 1.05f, true);
  SpawnFlame(Centre(29), Centre(3), Centre(14), TrapAlongY, 1.75f, true);
  SpawnFlame(Centre(30), Centre(12), Centre(11), TrapAgainstX, 2.4f, true);
  RunFireRoomB(2839);
  auto liveAt = [](int c, int r, int l) {
    for (int i = 0; i < kTrapSlots; ++i)
      if (LiveFlame(Traps()[i]) && Traps()[i].x == Centre(c) && Traps()[i].y == Centre(r) && Traps()[i].z == Centre(l))
        return true;
    return false;
  };
  EXPECT_FALSE(liveAt(22, 6, 12));
  EXPECT_TRUE(liveAt(25, 6, 12));
  EXPECT_FALSE(liveAt(29, 3, 14));
  EXPECT_FALSE(liveAt(30, 12, 11));
  EXPECT_EQ(CountLiveFlames(), 9 + 1 + 63);

  // A give-up jumps to 3250 and the room opens 100 frames later.
  EnterFireRoom(FireRoomB);
  std::int32_t& counter = Player().scriptBCounter;
  counter = 2000;
  Story().gaveUp = 1;
  UpdateFireRooms();
  EXPECT_EQ(counter, 3250);
  EXPECT_EQ(Player().storyValues[4], 1);
  EXPECT_EQ(CountLiveFlames(), 0);
  int frames = 0;
  while (counter != 0 && frames < 200) {
    UpdateFireRooms();
    ++frames;
  }
  EXPECT_EQ(frames, 100);
  EXPECT_EQ(CharacterCode(21, 14, 13), 0);
}

// ---------------------------------------------------------------------------
// The shipped house: both rooms and the ceilings on the real map, with
// pictures for a person to look at in <build>/review/puzzles.

class ShippedHouseTest : public TrapTest {
 protected:
  void SetUp() override {
    TrapTest::SetUp();
    if (!hasData_) GTEST_SKIP() << "the content has not been built";
    test::LoadShippedHouse();
  }
  static void Place(float x, float y, float z, int sideAxis = 0) {
    Character& p = Player();
    p.x = x, p.y = y, p.z = z;
    p.sideView = sideAxis != 0;
    p.sideAxis = sideAxis;
    p.sliceX = CellOf(x);
    p.sliceY = CellOf(y);
    p.fixedX = x;
    p.fixedY = y;
  }
  // Draws the scene, saves it and checks that it is not blank.
  static void Picture(const char* name) {
    plat::ClearScreen();
    DrawScene();
    const std::filesystem::path out = std::filesystem::path(VSP_BUILD_DIR) / "review" / "puzzles";
    std::filesystem::create_directories(out);
    EXPECT_EQ(plat::SaveScreenshot((out / name).string().c_str()), 0);
    std::vector<std::uint8_t> rgba;
    ASSERT_EQ(plat::ReadScreenPixels(rgba), 0);
    int lit = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 60;
    EXPECT_GT(lit, 640 * 480 / 20) << name;
  }
  // A room from the end of the walk to its end; pictures at the frames asked.
  template <typename Fn>
  static int RunToEnd(std::int32_t& counter, Fn atFrame) {
    int peak = 0;
    while (counter != 0) {
      const int f = counter;
      UpdateFireRooms();
      UpdateTraps();
      peak = std::max(peak, UsedSlots());
      atFrame(f);
    }
    return peak;
  }
};

TEST_F(ShippedHouseTest, FireRoomAOnTheRealMap) {
  ASSERT_EQ(CharacterCode(7, 34, 8), 414);
  Place(Centre(7), Centre(34), Centre(8));
  CheckPlayerCell(0, 7, 34, 8);
  ASSERT_EQ(Player().scriptA, 1);
  // Where the scripted walk leaves her: 232 px north.
  Player().scriptA = 0;
  Player().scriptACounter = 220;
  Player().transparent = 1;
  Place(Centre(7), Centre(34) - 232, Centre(8));
  const int peak = RunToEnd(Player().scriptACounter, [](int f) {
    if (f == 1600) {
      Picture("fire_room_a_top.png");
      Place(Player().x, Player().y, Player().z, 2);
      Picture("fire_room_a_side.png");
      Place(Player().x, Player().y, Player().z, 0);
    }
  });
  std::printf("[ room A, shipped map ] peak of used trap slots: %d\n", peak);
  EXPECT_LE(peak, kTrapSlots);
  EXPECT_EQ(CharacterCode(7, 27, 8), 0);
  EXPECT_EQ(CountLiveFlames(), 0) << "every flame met the dark matter";
}

TEST_F(ShippedHouseTest, FireRoomBOnTheRealMap) {
  ASSERT_EQ(CharacterCode(22, 7, 18), 418);
  Place(Centre(22), Centre(7), Centre(18));
  CheckPlayerCell(0, 22, 7, 18);
  ASSERT_EQ(Player().scriptB, 1);
  Player().scriptB = 0;
  Player().scriptBCounter = 250;
  Player().transparent = 1;
  Place(Centre(22) + 352, Centre(7), Centre(18));
  int reward = -1;
  const int peak = RunToEnd(Player().scriptBCounter, [&](int f) {
    if (f == 1400) {
      Place(Centre(29), Centre(13), Centre(18), 1);
      Picture("fire_room_b_drop.png");
    }
    if (f == 2860) {
      Place(Centre(29), Centre(9), Centre(14), 1);
      Picture("fire_room_b_grid_side.png");
      Place(Centre(29), Centre(9), Centre(12), 0);
      Picture("fire_room_b_grid_top.png");
    }
    if (f == 3349) reward = CharacterCode(22, 13, 12);
  });
  std::printf("[ room B, shipped map ] peak of used trap slots: %d\n", peak);
  EXPECT_LE(peak, kTrapSlots);
  EXPECT_EQ(CharacterCode(22, 13, 12), reward) << "the reward cell is kept";
  EXPECT_EQ(CharacterCode(21, 13, 12), 0);
  EXPECT_EQ(CountLiveFlames(), 0);
}

TEST_F(ShippedHouseTest, FallingCeilingsOnTheRealMap) {
  int fast = -1, slow = -1;
  for (int i = 0; i < kTrapSlots && Traps()[i].motion != TrapFree; ++i) {
    if (Traps()[i].kind == TrapFastCeiling && fast < 0) fast = i;
    if (Traps()[i].kind == TrapSlowCeiling && slow < 0) slow = i;
  }
  ASSERT_GE(slow, 0);
  if (fast < 0) {
    // The house has no fast ceiling of its own: hang one over the 1F hall
    // where three empty levels lie above the floor, with its trigger.
    for (int r = 33; r <= 36 && fast < 0; ++r) {
      for (int c = 25; c <= 38 && fast < 0; ++c) {
        if (MapCode(c, r, 8) == 0 || MapCode(c, r, 5) || MapCode(c, r, 6) || MapCode(c, r, 7)) continue;
        int slot = 0;
        while (Traps()[slot].motion != TrapFree) ++slot;
        Traps()[slot] = TrapObject{TrapFastCeiling, TrapFalls, Centre(c), Centre(r), Centre(6), 14.0f, 0, 0, {}};
        SetCharacterCode(c, r, 8, 410);
        fast = slot;
      }
    }
  }
  ASSERT_GE(fast, 0);

  // The fast one: set off from the trigger below it, seen from the side.
  TrapObject& f = Traps()[fast];
  const int c = CellOf(f.x), r = CellOf(f.y);
  int trigger = -1;
  for (int l = CellOf(f.z) + 1; l < kMapLevels && trigger < 0; ++l)
    if (CharacterCode(c, r, l) == 410) trigger = l;
  ASSERT_GE(trigger, 0) << "a fast ceiling without a trigger below it";
  const int floor = MapCode(c, r, trigger) != 0 ? trigger : trigger + 1;
  TriggerCeiling(c, r, floor);
  ASSERT_EQ(f.armed, 1);
  for (int i = 0; i < 4; ++i) UpdateTraps();
  Place(f.x + 96, f.y, Centre(floor), 1);
  Picture("ceiling_fast_falling.png");
  int frames = 4;
  while (f.motion == TrapFalls && frames < 200) {
    UpdateTraps();
    ++frames;
  }
  EXPECT_EQ(f.spent, 1);

  // The slow ones sink while the lever is pulled.
  ArmSlowCeilings(1);
  TrapObject& s = Traps()[slow];
  for (int i = 0; i < 200; ++i) UpdateTraps();
  Place(s.x, s.y, Centre(2), 1);
  Picture("ceiling_slow_sinking.png");
  int sinking = 0;
  for (int i = 0; i < kTrapSlots; ++i) sinking += Traps()[i].kind == TrapSlowCeiling && Traps()[i].armed;
  EXPECT_GT(sinking, 0);
  for (int i = 0; i < 1500; ++i) UpdateTraps();
  int jewels = 0;
  for (int l = 1; l <= 3; ++l)
    for (int rr = 0; rr < kMapDepth; ++rr)
      for (int cc = 0; cc < kMapWidth; ++cc) jewels += CharacterCode(cc, rr, l) == 300;
  std::printf("[ slow ceilings ] %d armed, jewels on the attic floors after they landed: %d\n", sinking, jewels);
  Picture("ceiling_slow_landed.png");
}

}  // namespace
}  // namespace vsp::test
