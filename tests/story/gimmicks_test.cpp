// Map gimmicks on small fixture maps: doors, the lever, key items, ghost
// walls, talkable objects, the turret switch, the bars switch, the lantern
// puzzle, the turning cross, the moving platform and the switch release.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "../support/headless.h"
#include "../support/temp_dir.h"
#include "fighter/fighter.h"
#include "frame/game_state.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "platform/platform.h"
#include "story/gimmicks.h"
#include "story/traps.h"
#include "world/world.h"

namespace vsp::test {
namespace {

constexpr int kFloor = 8;  // the storey of most fixtures; its walls are on level 7
constexpr int kWall = kFloor - 1;

float Centre(int c) { return static_cast<float>(c * 48 + 24); }
Character& Player() { return G().rec.fighters[0]; }
Companion& Fion() { return G().rec.companion; }
int Blocked(int c, int r, int l) { return G().rec.cells[CellIndexOf(c, r, l)].blocked; }

class GimmickTest : public ::testing::Test {
 protected:
  ScratchDir dir_;
  bool hasData_ = false;

  void SetUp() override {
    ResetGameState();
    ASSERT_EQ(test::StartHeadless(true, true), 0);
    hasData_ = ScratchDir::LinkBuiltData();
    Reset();
  }
  void TearDown() override { plat::Shutdown(); }

  // A fresh house: a floor on level 8 everywhere, the player on it, Fion
  // far away in the attic.
  virtual void Reset() {
    ResetGameState();
    plat::SeedRandom(7);
    LoadSoundBank();
    // A story under way, begun as New Game begins one.
    StartNewGame();
    Story().prologueActive = 0;
    Story().cutsceneState = 0;
    for (int r = 0; r < 40; ++r)
      for (int c = 0; c < 40; ++c) SetMapCode(c, r, kFloor, 1);
    RebuildCellRecords();
    Stand(10, 10, kFloor);
    Fion().x = Centre(3);
    Fion().y = Centre(3);
    Fion().z = Centre(2);
  }

  static void Stand(int c, int r, int l, int facing = FacingRight) {
    Character& p = Player();
    p.x = Centre(c);
    p.y = Centre(r);
    p.z = Centre(l);
    p.facing = facing;
  }
  // Plays of a sound since the bank was loaded; the checks on sounds run only
  // when the built sounds are there.
  int Plays(SoundId id) const { return plat::SoundPlayCount(G().sounds[id]); }
  void ExpectPlayed(SoundId id, int before, int times = 1) const {
    if (hasData_) {
      EXPECT_EQ(Plays(id), before + times) << kSoundTable[id].path;
    }
  }
};

// ---------------------------------------------------------------------------
// Objects in front of the player

TEST_F(GimmickTest, DoorsOpenAndCloseFromThePadWithTheirBlockFlag) {
  struct Case {
    int code, next, blocked;
  };
  const Case cases[] = {{123, 124, 0}, {124, 123, kBlocked}, {125, 126, 0}, {126, 125, kBlocked}};
  SetCharacterCode(10, 10, kFloor, 400);
  for (const Case& k : cases) {
    SetCharacterCode(11, 10, kWall, k.code);
    RebuildCellRecords();
    G().rec.cells[CellIndexOf(11, 10, kWall)].blocked = kBlocked - k.blocked;
    const int doors = Plays(SeDoor);
    CheckPlayerCell(5, 10, 10, kFloor);  // held, not pressed
    EXPECT_EQ(CharacterCode(11, 10, kWall), k.code);
    CheckPlayerCell(1, 10, 10, kFloor);
    EXPECT_EQ(CharacterCode(11, 10, kWall), k.next) << k.code;
    EXPECT_EQ(Blocked(11, 10, kWall), k.blocked) << k.code;
    ExpectPlayed(SeDoor, doors);
    EXPECT_EQ(Player().x, Centre(10)) << "the player is not in the doorway";
  }
}

TEST_F(GimmickTest, ClosingADoorOnThePlayerPushesHerOutSideways) {
  struct Case {
    int code;
    float dx, dy;  // offset of the player from the door's centre
    float x, y;    // where she ends up
  };
  const Case cases[] = {
      {124, 0, 0, Centre(21), Centre(20)},    {124, 5, 3, Centre(21), Centre(20) + 3},
      {124, -1, 0, Centre(19), Centre(20)},   {126, 0, 0, Centre(20), Centre(21)},
      {126, 4, -2, Centre(20) + 4, Centre(19)},
  };
  for (const Case& k : cases) {
    SetCharacterCode(20, 20, kWall, k.code);
    Player().x = Centre(20) + k.dx;
    Player().y = Centre(20) + k.dy;
    InteractObject(20, k.code, 20, kWall, 1);
    EXPECT_EQ(Player().x, k.x) << k.code << " " << k.dx;
    EXPECT_EQ(Player().y, k.y) << k.code << " " << k.dy;
    EXPECT_EQ(Blocked(20, 20, kWall), kBlocked);
  }
  // Opening never moves her.
  Player().x = Centre(20);
  Player().y = Centre(20);
  InteractObject(20, 123, 20, kWall, 1);
  EXPECT_EQ(Player().x, Centre(20));
  EXPECT_EQ(CharacterCode(20, 20, kWall), 124);
}

TEST_F(GimmickTest, GhostLeverMovesOnlyInFionsLeverSceneAndWorksTheSlowCeilings) {
  // Attic: the lever at level 1, the pad on the floor of level 2.
  SetMapCode(11, 10, 2, 1);
  SetCharacterCode(10, 10, 2, 400);
  SetCharacterCode(11, 10, 1, 133);
  TrapObject* t = G().rec.traps;
  t[0] = TrapObject{TrapSlowCeiling, TrapFalls, Centre(5), Centre(5), Centre(0), 0.1f, 0, 0, {}};
  t[1] = TrapObject{TrapFastCeiling, TrapFalls, Centre(6), Centre(5), Centre(3), 14.0f, 0, 0, {}};
  Stand(10, 10, 2);

  Fion().state = FionWalk;
  CheckPlayerCell(1, 10, 10, 2);
  EXPECT_EQ(CharacterCode(11, 10, 1), 133) << "refused outside the lever scene";
  EXPECT_EQ(t[0].armed, 0);

  Fion().state = FionLeverScene;
  SetCharacterCode(11, 10, 2, 5);  // something on the cell below the lever
  CheckPlayerCell(1, 10, 10, 2);
  EXPECT_EQ(CharacterCode(11, 10, 1), 133) << "refused while the cell below is taken";

  SetCharacterCode(11, 10, 2, 0);
  const int levers = Plays(SeLever);
  CheckPlayerCell(1, 10, 10, 2);
  EXPECT_EQ(CharacterCode(11, 10, 1), 134);
  EXPECT_EQ(t[0].armed, 1);
  EXPECT_EQ(t[1].armed, 0) << "fast ceilings are not the lever's";
  ExpectPlayed(SeLever, levers);
  if (hasData_) {
    EXPECT_TRUE(SoundPlaying(SeCeilingLoop));
  }

  CheckPlayerCell(1, 10, 10, 2);
  EXPECT_EQ(CharacterCode(11, 10, 1), 133);
  EXPECT_EQ(t[0].armed, 0);
  EXPECT_FALSE(SoundPlaying(SeCeilingLoop));
}

TEST_F(GimmickTest, KeyItemsGoToTheFirstEmptySlotWithTheNotice) {
  struct Case {
    int code, item;
  };
  const Case cases[] = {{412, 302}, {442, 303}, {443, 305}};
  Player().inventory[0] = 200;
  int slot = 1;
  for (const Case& k : cases) {
    SetCharacterCode(11, 10, kFloor, k.code);
    Player().itemNotice = 0;
    InteractObject(10, k.code, 11, kFloor, 2);
    EXPECT_EQ(CharacterCode(11, 10, kFloor), k.code) << "only a press takes it";
    const int got = Plays(SeItemGet);
    InteractObject(10, k.code, 11, kFloor, 1);
    EXPECT_EQ(Player().inventory[slot++], k.item);
    EXPECT_EQ(CharacterCode(11, 10, kFloor), 0);
    EXPECT_EQ(Player().itemNotice, 1);
    ExpectPlayed(SeItemGet, got);
  }
  // While Fion speaks the notice takes the place of his remark.
  Player().itemNotice = 0;
  Player().fionSpeaking = 1;
  Fion().speaking = 1;
  InteractObject(10, 412, 11, kFloor, 1);
  EXPECT_EQ(Player().inventory[slot++], 302);
  EXPECT_EQ(Player().itemNotice, 1);
  EXPECT_EQ(Player().fionSpeaking, 0);
  EXPECT_EQ(Fion().speaking, 0);

  // Outside a story the item is taken without the notice.
  Story().storyMode = 0;
  Player().itemNotice = 0;
  SetCharacterCode(11, 10, kFloor, 442);
  InteractObject(10, 442, 11, kFloor, 1);
  EXPECT_EQ(Player().inventory[slot], 303);
  EXPECT_EQ(Player().itemNotice, 0);
}

TEST_F(GimmickTest, GhostWallUsesUpOneSpiritKey) {
  SetCharacterCode(10, 10, kFloor, 400);
  SetCharacterCode(11, 10, kWall, 131);
  SetCharacterCode(11, 10, kFloor, 131);
  RebuildCellRecords();
  ASSERT_EQ(Blocked(11, 10, kWall), kBlocked);

  CheckPlayerCell(1, 10, 10, kFloor);
  EXPECT_EQ(CharacterCode(11, 10, kWall), 131) << "no key, no way through";

  std::int32_t* inv = Player().inventory;
  inv[0] = 200, inv[1] = 301, inv[2] = 210, inv[3] = 301;
  const int gone = Plays(SeGhostWallGone);
  CheckPlayerCell(1, 10, 10, kFloor);
  EXPECT_EQ(CharacterCode(11, 10, kWall), 0);
  EXPECT_EQ(CharacterCode(11, 10, kFloor), 0);
  EXPECT_EQ(Blocked(11, 10, kWall), 0);
  EXPECT_EQ(inv[0], 200);
  EXPECT_EQ(inv[1], 210) << "later items move down";
  EXPECT_EQ(inv[2], 301) << "only one key is used";
  EXPECT_EQ(inv[3], 0);
  ExpectPlayed(SeGhostWallGone, gone);

  // A key after the first empty slot is not found.
  inv[0] = 0, inv[1] = 301, inv[2] = 0;
  SetCharacterCode(11, 10, kWall, 132);
  CheckPlayerCell(1, 10, 10, kFloor);
  EXPECT_EQ(CharacterCode(11, 10, kWall), 132);
}

TEST_F(GimmickTest, TalkableObjectsShowTheEmoteAndOpenTheirTextOnAPress) {
  TalkObject& o = G().rec.talkObjects[0];
  o.cellX = 11, o.cellY = 10, o.cellZ = kFloor, o.code = 404;
  SetCharacterCode(11, 10, kFloor, 404);
  SetCharacterCode(10, 10, kFloor, 400);

  // A vase note without the vase above it says nothing.
  CheckPlayerCell(1, 10, 10, kFloor);
  EXPECT_EQ(Player().emote, 0);
  EXPECT_EQ(Player().talking, 0);

  SetMapCode(11, 10, kWall, 111);
  CheckPlayerCell(0, 10, 10, kFloor);
  EXPECT_EQ(Player().emote, 1) << "the icon shows without a press";
  EXPECT_EQ(Player().talking, 0);
  const int clicks = Plays(SeTalkClick);
  CheckPlayerCell(1, 10, 10, kFloor);
  EXPECT_EQ(Player().talking, 1);
  EXPECT_EQ(o.talking, 1);
  ExpectPlayed(SeTalkClick, clicks);

  // The pad answers only to a visible player, the side-view pad only in the
  // side view.
  Player().talking = 0, o.talking = 0, Player().emote = 0;
  Player().transparent = 1;
  CheckPlayerCell(1, 10, 10, kFloor);
  EXPECT_EQ(Player().emote, 0);
  Player().transparent = 0;
  SetCharacterCode(10, 10, kFloor, 407);
  CheckPlayerCell(1, 10, 10, kFloor);
  EXPECT_EQ(Player().emote, 0);
  Player().sideView = 1, Player().sideAxis = 1;
  CheckPlayerCell(1, 10, 10, kFloor);
  EXPECT_EQ(Player().emote, 1);
  EXPECT_EQ(o.talking, 1);
}

TEST_F(GimmickTest, SideViewFindsTheObjectBesideTheFrontCellInDepth) {
  // Axis 1 looks across rows: the object may stand one row back.
  SetCharacterCode(10, 10, kFloor, 407);
  SetCharacterCode(11, 9, kWall, 123);
  Player().sideView = 1, Player().sideAxis = 1;
  CheckPlayerCell(1, 10, 10, kFloor);
  EXPECT_EQ(CharacterCode(11, 9, kWall), 124);
  // Axis 2: facing right means +y, and the neighbour is one column over.
  SetCharacterCode(11, 11, kWall, 125);
  Player().sideAxis = 2;
  Player().facing = FacingRight;
  CheckPlayerCell(1, 10, 10, kFloor);
  EXPECT_EQ(CharacterCode(11, 11, kWall), 126);
  // In the top view the neighbour is never tried.
  SetCharacterCode(11, 9, kWall, 123);
  SetCharacterCode(10, 10, kFloor, 400);
  Player().sideView = 0;
  Player().facing = FacingRight;
  CheckPlayerCell(1, 10, 10, kFloor);
  EXPECT_EQ(CharacterCode(11, 9, kWall), 123);
}

TEST_F(GimmickTest, LockedDoorMatRattlesOnAPress) {
  SetCharacterCode(10, 10, kFloor, 402);
  const int rattles = Plays(SeDoorRattle);
  CheckPlayerCell(3, 10, 10, kFloor);
  CheckPlayerCell(1, 10, 10, kFloor);
  ExpectPlayed(SeDoorRattle, rattles);
}

// ---------------------------------------------------------------------------
// Floor switches

TEST_F(GimmickTest, TurretSwitchTurnsEveryTurretInItsRowAndColumnAndEachFires) {
  BulletTableRow& row = G().rec.bulletTable[1];
  row.speed = 8, row.radius = 4, row.muzzleAlong = 30, row.muzzleAcross = 30, row.damage = 1, row.life = 150;
  SetMapCode(10, 10, kFloor, 5);
  SetCharacterCode(2, 10, kWall, 127);   // row
  SetCharacterCode(30, 10, kWall, 130);  // row
  SetCharacterCode(10, 35, kWall, 129);  // column
  SetCharacterCode(11, 11, kWall, 127);  // elsewhere: stays
  SetCharacterCode(2, 10, kFloor, 127);  // the storey below the walls: stays
  const int turns = Plays(SeTurretTurn);

  CheckPlayerCell(0, 10, 10, kFloor);
  EXPECT_EQ(MapCode(10, 10, kFloor), 6);
  EXPECT_EQ(CharacterCode(2, 10, kWall), 128);
  EXPECT_EQ(CharacterCode(30, 10, kWall), 127);
  EXPECT_EQ(CharacterCode(10, 35, kWall), 130);
  EXPECT_EQ(CharacterCode(11, 11, kWall), 127);
  EXPECT_EQ(CharacterCode(2, 10, kFloor), 127);
  ExpectPlayed(SeTurretTurn, turns);

  std::vector<float> angles;
  for (int i = 0; i < 100; ++i) {
    const Bullet* b = BulletAt(0, 2, i);
    if (b->kind != 0) {
      angles.push_back(b->angle);
      EXPECT_EQ(b->z, Centre(kFloor)) << "shots fly at the height of the storey";
    }
  }
  EXPECT_EQ(angles, (std::vector<float>{270, 0, 90})) << "down, right, up in scan order";

  // Held down, nothing more happens.
  CheckPlayerCell(0, 10, 10, kFloor);
  EXPECT_EQ(CharacterCode(2, 10, kWall), 128);
}

TEST_F(GimmickTest, BarsSwitchNeedsFiveClingingGhosts) {
  constexpr int kGroundFloor = 8;
  SetMapCode(10, 10, kGroundFloor, 7);
  SetCharacterCode(21, 21, 7, 135);
  SetCharacterCode(21, 21, 8, 135);
  RebuildCellRecords();
  Player().clinging = 4;
  CheckPlayerCell(0, 10, 10, kGroundFloor);
  EXPECT_EQ(MapCode(10, 10, kGroundFloor), 7) << "four ghosts are not enough";
  EXPECT_EQ(CharacterCode(21, 21, 7), 135);

  Player().clinging = 5;
  const int bars = Plays(SeBarsOpen);
  CheckPlayerCell(0, 10, 10, kGroundFloor);
  EXPECT_EQ(MapCode(10, 10, kGroundFloor), 8);
  EXPECT_EQ(CharacterCode(21, 21, 7), 0);
  EXPECT_EQ(CharacterCode(21, 21, 8), 0);
  EXPECT_EQ(Blocked(21, 21, 7), 0);
  EXPECT_EQ(Fion().line, 12);
  ExpectPlayed(SeBarsOpen, bars);

  // After a give-up the switch only clicks.
  SetMapCode(10, 10, kGroundFloor, 7);
  SetCharacterCode(21, 21, 7, 135);
  Player().storyValues[0] = 1;
  Fion().line = 0;
  CheckPlayerCell(0, 10, 10, kGroundFloor);
  EXPECT_EQ(MapCode(10, 10, kGroundFloor), 8);
  EXPECT_EQ(CharacterCode(21, 21, 7), 135);
  EXPECT_EQ(Fion().line, 0);
}

TEST_F(GimmickTest, TransparentPlayerPressesNoSwitch) {
  SetMapCode(10, 10, kFloor, 5);
  Player().transparent = 1;
  CheckPlayerCell(1, 10, 10, kFloor);
  EXPECT_EQ(MapCode(10, 10, kFloor), 5);
}

// The lantern board of the shipped house: 95 lit, 96 out, at the 27
// switches; solved by pressing (6,13,15), (2,9,12) and (10,17,18).
class LanternTest : public GimmickTest {
 protected:
  void Reset() override {
    GimmickTest::Reset();
    const int start[3][3][3] = {
        {{96, 96, 95}, {96, 96, 95}, {95, 95, 95}},  // level 12, rows 9, 13, 17
        {{96, 96, 95}, {96, 96, 96}, {95, 96, 96}},  // level 15
        {{95, 95, 95}, {95, 96, 96}, {95, 96, 96}},  // level 18
    };
    for (int li = 0; li < 3; ++li) {
      for (int ri = 0; ri < 3; ++ri) {
        for (int ci = 0; ci < 3; ++ci) {
          const int c = kLanternColumns[ci], r = kLanternRows[ri], l = kLanternLevels[li];
          SetMapCode(c, r, l, 7);
          SetCharacterCode(c, r, l, start[li][ri][ci]);
        }
      }
    }
    // A decorative lantern beside a switch, and the two gates.
    SetCharacterCode(3, 9, 12, 95);
    SetMapCode(2, 7, 11, 112);
    SetMapCode(6, 19, 11, 112);
    RebuildCellRecords();
  }
  static void StepOn(int c, int r, int l) {
    Stand(c, r, l);
    CheckPlayerCell(0, c, r, l);
  }
};

TEST_F(LanternTest, SolvedOnlyWithAllTwentySevenLit) {
  EXPECT_EQ(CountLitLanterns(), 12);
  StepOn(6, 13, 15);
  EXPECT_EQ(MapCode(6, 13, 15), 8);
  EXPECT_EQ(CharacterCode(3, 9, 12), 95) << "(6,13,15) does not reach the corner group";
  StepOn(2, 9, 12);
  EXPECT_EQ(CharacterCode(3, 9, 12), 96) << "decorative lanterns toggle with their group";
  EXPECT_NE(CountLitLanterns(), 27);
  EXPECT_EQ(MapCode(2, 7, 11), 112);
  const int bars = Plays(SeBarsOpen);
  StepOn(10, 17, 18);
  EXPECT_EQ(CountLitLanterns(), 27);
  EXPECT_EQ(MapCode(2, 7, 11), 0);
  EXPECT_EQ(MapCode(6, 19, 11), 0);
  EXPECT_EQ(Blocked(2, 7, 11), 0);
  EXPECT_EQ(Blocked(6, 19, 11), 0);
  EXPECT_EQ(Fion().line, 22);
  ExpectPlayed(SeBarsOpen, bars);
  for (int l : kLanternLevels)
    for (int r : kLanternRows)
      for (int c : kLanternColumns) {
        EXPECT_EQ(MapCode(c, r, l), 8) << c << "," << r << "," << l;
      }

  // A solved board keeps its switches down when she walks off.
  Stand(20, 20, 12);
  ReleaseSwitches();
  EXPECT_EQ(MapCode(6, 13, 15), 8);
  EXPECT_EQ(MapCode(2, 2, 12), 0);
}

TEST_F(LanternTest, UnsolvedBoardReleasesItsSwitchesAndAWrongPressUndoes) {
  StepOn(2, 9, 12);
  EXPECT_EQ(MapCode(2, 9, 12), 8);
  Stand(20, 20, 12);
  ReleaseSwitches();
  EXPECT_EQ(MapCode(2, 9, 12), 7);
  // Pressing the same switch twice gives the start back.
  StepOn(2, 9, 12);
  EXPECT_EQ(CountLitLanterns(), 12);
}

TEST_F(LanternTest, SolvingAfterAGiveUpTakesTheGiveUpBack) {
  Player().storyValues[1] = 1;
  SetMapCode(2, 7, 11, 0);  // the give-up opened the gates
  SetMapCode(6, 19, 11, 0);
  Fion().line = 0;
  StepOn(6, 13, 15);
  StepOn(2, 9, 12);
  StepOn(10, 17, 18);
  EXPECT_EQ(CountLitLanterns(), 27);
  EXPECT_EQ(Player().storyValues[1], 0);
  EXPECT_EQ(Fion().line, 0) << "the gates were open already";
}

TEST_F(GimmickTest, CrossTurnsItsFourCellsOnBothLevelsWithTheLadders) {
  const int c = 14, r = 25, l = 12;
  SetMapCode(c, r, l, 9);
  // East arm: a block at the wall level; north arm: a ladder on the floor.
  SetMapCode(c + 1, r, l - 1, 102);
  SetCharacterCode(c, r - 1, l, 93);
  SetMapCode(c, r - 1, l, 3);
  SetMapCode(c - 1, r, l, 2);
  RebuildCellRecords();
  ASSERT_EQ(Blocked(c + 1, r, l - 1), kBlocked);

  Stand(c, r, l);
  CheckPlayerCell(0, c, r, l);
  EXPECT_EQ(MapCode(c, r, l), 10);
  EXPECT_EQ(MapCode(c, r + 1, l - 1), 102) << "east goes south";
  EXPECT_EQ(MapCode(c + 1, r, l - 1), 0);
  EXPECT_EQ(Blocked(c, r + 1, l - 1), kBlocked);
  EXPECT_EQ(Blocked(c + 1, r, l - 1), 0);
  EXPECT_EQ(CharacterCode(c + 1, r, l), 94) << "north goes east, the ladder turns";
  EXPECT_EQ(MapCode(c + 1, r, l), 3);
  EXPECT_EQ(MapCode(c, r - 1, l), 2) << "west goes north";

  // Four turns bring every cell and every ladder back.
  for (int i = 0; i < 3; ++i) RotateCross(c, r, l);
  EXPECT_EQ(MapCode(c + 1, r, l - 1), 102);
  EXPECT_EQ(Blocked(c + 1, r, l - 1), kBlocked);
  EXPECT_EQ(CharacterCode(c, r - 1, l), 93);
  EXPECT_EQ(MapCode(c - 1, r, l), 2);
  EXPECT_EQ(Blocked(c, r + 1, l - 1), 0);
}

// ---------------------------------------------------------------------------
// The moving platform

class PlatformTest : public GimmickTest {
 protected:
  // Every lattice box: floor at its level, air above; the platform at K.
  void Reset() override {
    GimmickTest::Reset();
    for (int l : {12, 15, 18})
      for (int ky : {19, 23, 27})
        for (int kx : {19, 23, 27, 31, 35})
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              SetMapCode(kx + dx, ky + dy, l, 1);
              SetMapCode(kx + dx, ky + dy, l - 1, 0);
            }
    RebuildCellRecords();
  }
  static void PlacePlatform(int kx, int ky, int kl) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) SetMapCode(kx + dx, ky + dy, kl, 0);
    SetMapCode(kx + 1, ky + 1, kl, 15);
    SetMapCode(kx - 1, ky - 1, kl, 16);
    SetMapCode(kx + 1, ky - 1, kl, 17);
    SetMapCode(kx - 1, ky + 1, kl, 18);
    SetMapCode(kx, ky, kl - 1, 19);
    if (kl != 18) SetMapCode(kx, ky, kl + 1, 20);
  }
  static void ExpectPlatformAt(int kx, int ky, int kl, int pressed) {
    const int corners[4][3] = {{1, 1, 15}, {-1, -1, 16}, {1, -1, 17}, {-1, 1, 18}};
    for (const auto& k : corners) {
      const int want = k[2] == pressed ? k[2] + 6 : k[2];
      EXPECT_EQ(MapCode(kx + k[0], ky + k[1], kl), want) << "corner " << k[2];
    }
    EXPECT_EQ(MapCode(kx, ky, kl), 0);
    EXPECT_EQ(MapCode(kx, ky, kl - 1), pressed == 19 ? 25 : 19);
  }
};

TEST_F(PlatformTest, CornerSwitchesMoveItFourCellsAndTheBoxesSwap) {
  struct Case {
    int code, dx, dy;  // switch and the corner it sits on
    int mx, my;
  };
  const Case cases[] = {{15, 1, 1, 4, 0}, {16, -1, -1, -4, 0}, {17, 1, -1, 0, -4}, {18, -1, 1, 0, 4}};
  for (const Case& k : cases) {
    Reset();
    const int kx = 27, ky = 23, kl = 15;
    PlacePlatform(kx, ky, kl);
    const int nx = kx + k.mx, ny = ky + k.my;
    SetMapCode(nx, ny - 1, kl - 1, 102);  // cargo in the destination box
    G().rec.cells[CellIndexOf(nx, ny - 1, kl - 1)].blocked = kBlocked;
    Fion().x = Centre(nx) + 5, Fion().y = Centre(ny), Fion().z = Centre(kl);
    Fion().targetX = Centre(nx), Fion().targetY = Centre(ny + 1), Fion().targetZ = Centre(kl);
    Stand(kx + k.dx, ky + k.dy, kl);

    CheckPlayerCell(0, kx + k.dx, ky + k.dy, kl);
    ExpectPlatformAt(nx, ny, kl, k.code);
    EXPECT_EQ(MapCode(nx, ny, kl + 1), 20);
    EXPECT_EQ(MapCode(kx, ky, kl + 1), 0) << "the old down switch is gone";
    EXPECT_EQ(Player().x, Centre(kx + k.dx + k.mx)) << k.code;
    EXPECT_EQ(Player().y, Centre(ky + k.dy + k.my)) << k.code;
    // The floor of the destination box is now at the origin, with the cargo.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        EXPECT_EQ(MapCode(kx + dx, ky + dy, kl), 1);
      }
    EXPECT_EQ(MapCode(kx, ky - 1, kl - 1), 102);
    EXPECT_EQ(Blocked(kx, ky - 1, kl - 1), kBlocked);
    EXPECT_EQ(Blocked(nx, ny - 1, kl - 1), 0);
    // Fion stood on the floor that went to the origin: he goes with it.
    EXPECT_EQ(Fion().x, Centre(nx) + 5 - k.mx * 48);
    EXPECT_EQ(Fion().y, Centre(ny) - k.my * 48);
    EXPECT_EQ(Fion().targetY, Centre(ny + 1) - k.my * 48);
  }
}

TEST_F(PlatformTest, RefusesAtItsBounds) {
  struct Case {
    int code, kx, ky, dx, dy;
  };
  const Case cases[] = {{15, 35, 23, 1, 1}, {16, 19, 23, -1, -1}, {17, 27, 19, 1, -1}, {18, 27, 27, -1, 1}};
  for (const Case& k : cases) {
    Reset();
    PlacePlatform(k.kx, k.ky, 15);
    Stand(k.kx + k.dx, k.ky + k.dy, 15);
    const float x = Player().x, y = Player().y;
    CheckPlayerCell(0, k.kx + k.dx, k.ky + k.dy, 15);
    ExpectPlatformAt(k.kx, k.ky, 15, 0);
    EXPECT_EQ(Player().x, x);
    EXPECT_EQ(Player().y, y);
  }
  // At the top the up switch only goes down.
  Reset();
  PlacePlatform(23, 23, 12);
  Stand(23, 23, 11);
  CheckPlayerCell(0, 23, 23, 11);
  ExpectPlatformAt(23, 23, 12, 19);
  EXPECT_EQ(Player().z, Centre(11));
}

TEST_F(PlatformTest, GoesDownToLevelEighteenAndBecomesFloorThenComesBackUp) {
  PlacePlatform(23, 23, 15);
  Stand(23, 23, 16);
  CheckPlayerCell(0, 23, 23, 16);
  // At the bottom: floor in the middle, walls on the level above the sides.
  for (int i = 0; i < 4; ++i) {
    const int dx = (i == 0) - (i == 2), dy = (i == 1) - (i == 3);
    EXPECT_EQ(MapCode(23 + dx, 23 + dy, 18), 3);
    EXPECT_EQ(MapCode(23 + dx, 23 + dy, 17), 102);
    EXPECT_EQ(Blocked(23 + dx, 23 + dy, 17), kBlocked);
  }
  EXPECT_EQ(MapCode(23, 23, 18), 3);
  EXPECT_EQ(MapCode(23, 23, 19), 0) << "no down switch at the bottom";
  EXPECT_EQ(Player().x, Centre(23));
  EXPECT_EQ(Player().z, 840.0f);
  EXPECT_EQ(MapCode(23, 23, 17), 25) << "she lands on the up switch and holds it";
  EXPECT_EQ(MapCode(23, 23, 15), 1) << "the origin box has the floor";

  // Released, then pressed again: back up to 15.
  Stand(20, 20, kFloor);
  ReleaseSwitches();
  ASSERT_EQ(MapCode(23, 23, 17), 19);
  Stand(23, 23, 17);
  CheckPlayerCell(0, 23, 23, 17);
  ExpectPlatformAt(23, 23, 15, 19);
  EXPECT_EQ(MapCode(23, 23, 16), 20);
  EXPECT_EQ(Player().z, Centre(17) - 144);
  for (int i = 0; i < 4; ++i) {
    const int dx = (i == 0) - (i == 2), dy = (i == 1) - (i == 3);
    EXPECT_EQ(Blocked(23 + dx, 23 + dy, 17), 0) << "the bottom's walls are gone";
  }
}

// ---------------------------------------------------------------------------
// Switch release

TEST_F(GimmickTest, SwitchesPopUpWhenNobodyHoldsThem) {
  struct Case {
    int pressed, released;
  };
  const Case cases[] = {{6, 5}, {8, 7}, {10, 9}, {21, 15}, {23, 17}, {26, 20}};
  for (const Case& k : cases) {
    SetMapCode(10, 10, kFloor, k.pressed);
    Stand(10, 10, kFloor);
    ReleaseSwitches();
    EXPECT_EQ(MapCode(10, 10, kFloor), k.pressed) << "held by the player";
    Player().transparent = 1;
    ReleaseSwitches();
    EXPECT_EQ(MapCode(10, 10, kFloor), k.released) << "a transparent player holds nothing";
    Player().transparent = 0;
  }
  // Fion holds the plain and the ghost switches, and the turning switch only
  // while his route waits on it.
  Stand(20, 20, kFloor);
  Fion().x = Centre(10), Fion().y = Centre(10), Fion().z = Centre(kFloor);
  const Case byFion[] = {{6, 6}, {8, 8}, {10, 9}, {21, 15}};
  for (const Case& k : byFion) {
    SetMapCode(10, 10, kFloor, k.pressed);
    ReleaseSwitches();
    EXPECT_EQ(MapCode(10, 10, kFloor), k.released) << k.pressed;
  }
  Fion().heldSwitchX = 10, Fion().heldSwitchY = 10, Fion().heldSwitchZ = kFloor;
  SetMapCode(10, 10, kFloor, 10);
  ReleaseSwitches();
  EXPECT_EQ(MapCode(10, 10, kFloor), 10);
  // Only levels 4..18 are looked at.
  SetMapCode(10, 10, 3, 6);
  SetMapCode(10, 10, 19, 6);
  ReleaseSwitches();
  EXPECT_EQ(MapCode(10, 10, 3), 6);
  EXPECT_EQ(MapCode(10, 10, 19), 6);
}

TEST_F(GimmickTest, ReleaseFindsSwitchesAnywhereInTheLevelsLookedAt) {
  // The scan passes over blocks of cells at once: switches at the first and
  // last cells looked at, side by side, and at either edge of a block, all
  // found in one pass.
  struct At {
    int c, r, l, pressed, released;
  };
  const At cells[] = {{0, 0, 4, 26, 20}, {39, 39, 18, 6, 5},   {1, 0, 4, 21, 15},    {31, 0, 9, 8, 7},
                      {32, 0, 9, 10, 9},  {38, 39, 18, 23, 17}, {15, 20, 12, 24, 18}, {16, 20, 12, 6, 5}};
  Stand(20, 20, kFloor);
  for (const At& a : cells) SetMapCode(a.c, a.r, a.l, a.pressed);
  SetMapCode(5, 5, 10, 27);  // not a switch held down
  SetMapCode(6, 5, 10, 20);
  ReleaseSwitches();
  for (const At& a : cells) EXPECT_EQ(MapCode(a.c, a.r, a.l), a.released) << a.c << "," << a.r << "," << a.l;
  EXPECT_EQ(MapCode(5, 5, 10), 27);
  EXPECT_EQ(MapCode(6, 5, 10), 20);
}

// ---------------------------------------------------------------------------
// The lantern puzzle of the shipped house, with pictures before and after in
// <build>/review/puzzles.

// Switch i = level index * 9 + row index * 3 + column index. Pressing i
// toggles its own lantern and the ones next to it along one axis.
std::uint32_t LanternToggles(int i) {
  const int li = i / 9, ri = i / 3 % 3, ci = i % 3;
  std::uint32_t bits = 1u << i;
  for (int o = 0; o < 27; ++o) {
    const int ol = o / 9, orr = o / 3 % 3, oc = o % 3;
    const int dl = std::abs(ol - li), dr = std::abs(orr - ri), dc = std::abs(oc - ci);
    if (dl + dr + dc == 1) bits |= 1u << o;
  }
  return bits;
}

// The presses that light every lantern from a board (bit set = out), by
// elimination over GF(2); false when the board cannot be solved.
bool SolveLanterns(std::uint32_t out, std::uint32_t& presses) {
  // Row j: which presses toggle lantern j (the matrix is symmetric), and the
  // wanted toggle in bit 27.
  std::uint64_t rows[27];
  for (int j = 0; j < 27; ++j) rows[j] = LanternToggles(j) | (static_cast<std::uint64_t>((out >> j) & 1u) << 27);
  int rank = 0;
  int pivotOf[27];
  for (int col = 0; col < 27; ++col) {
    int pivot = -1;
    for (int j = rank; j < 27 && pivot < 0; ++j)
      if (rows[j] >> col & 1u) pivot = j;
    if (pivot < 0) continue;
    std::swap(rows[pivot], rows[rank]);
    for (int j = 0; j < 27; ++j)
      if (j != rank && (rows[j] >> col & 1u)) rows[j] ^= rows[rank];
    pivotOf[rank++] = col;
  }
  for (int j = rank; j < 27; ++j)
    if (rows[j] >> 27 & 1u) return false;
  presses = 0;
  for (int k = 0; k < rank; ++k)
    if (rows[k] >> 27 & 1u) presses |= 1u << pivotOf[k];
  return true;
}

TEST_F(GimmickTest, ShippedLanternBoardIsSolvedByStepping) {
  if (!hasData_) GTEST_SKIP() << "the content has not been built";
  test::LoadShippedHouse();

  std::uint32_t out = 0;
  for (int i = 0; i < 27; ++i) {
    const int c = kLanternColumns[i % 3], r = kLanternRows[i / 3 % 3], l = kLanternLevels[i / 9];
    ASSERT_EQ(MapCode(c, r, l), 7) << c << "," << r << "," << l;
    if (CharacterCode(c, r, l) != kLanternLit) out |= 1u << i;
  }
  ASSERT_NE(out, 0u) << "the house starts with the board unsolved";
  ASSERT_NE(MapCode(2, 7, 11), 0);
  std::uint32_t presses = 0;
  ASSERT_TRUE(SolveLanterns(out, presses));

  const std::filesystem::path dir = std::filesystem::path(VSP_BUILD_DIR) / "review" / "puzzles";
  std::filesystem::create_directories(dir);
  auto picture = [&](const char* name) {
    Stand(6, 13, 12);
    plat::ClearScreen();
    DrawScene();
    EXPECT_EQ(plat::SaveScreenshot((dir / name).string().c_str()), 0);
    std::vector<std::uint8_t> rgba;
    ASSERT_EQ(plat::ReadScreenPixels(rgba), 0);
    int lit = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 60;
    EXPECT_GT(lit, 640 * 480 / 20) << name;
  };
  picture("lantern_before.png");

  int steps = 0;
  for (int i = 0; i < 27; ++i) {
    if (!(presses >> i & 1u)) continue;
    const int c = kLanternColumns[i % 3], r = kLanternRows[i / 3 % 3], l = kLanternLevels[i / 9];
    EXPECT_EQ(MapCode(2, 7, 11) == 0, false) << "opened before the last press";
    Stand(c, r, l);
    CheckPlayerCell(0, c, r, l);
    Stand(20, 20, kFloor);
    ReleaseSwitches();
    ++steps;
  }
  std::printf("[ lantern ] solved in %d presses\n", steps);
  EXPECT_EQ(CountLitLanterns(), 27);
  EXPECT_EQ(MapCode(2, 7, 11), 0);
  EXPECT_EQ(MapCode(6, 19, 11), 0);
  EXPECT_EQ(Fion().line, 22);
  picture("lantern_after.png");
}

}  // namespace
}  // namespace vsp::test
