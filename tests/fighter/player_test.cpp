// Player control: walking, speed, the view switch, jumps, drops and falls,
// pickups, the decide chain, the menus, the scripted walk, damage and death.
#include <cmath>

#include "fighter_fixture.h"

namespace vsp::test {
namespace {

using Keys = std::initializer_list<int>;

TEST_F(FighterTest, EightDirectionsFromTheKeyCombinations) {
  const float v = 4.0f;  // base speed 2 + 2
  const float d = v / std::sqrt(2.0f);
  struct Case {
    Keys keys;
    int facing;      // -1: stands still
    float dx, dy;
  };
  const Case cases[] = {
      {{ActUp}, FacingUp, 0, -v},
      {{ActDown}, FacingDown, 0, v},
      {{ActLeft}, FacingLeft, -v, 0},
      {{ActRight}, FacingRight, v, 0},
      {{ActUp, ActLeft}, FacingUpLeft, -d, -d},
      {{ActUp, ActRight}, FacingUpRight, d, -d},
      {{ActDown, ActLeft}, FacingDownLeft, -d, d},
      {{ActDown, ActRight}, FacingDownRight, d, d},
      {{ActUp, ActDown, ActLeft}, FacingLeft, -v, 0},
      {{ActUp, ActDown, ActRight}, FacingRight, v, 0},
      {{ActLeft, ActRight}, FacingLeft, -v, 0},       // left wins
      {{ActLeft, ActRight, ActUp}, FacingUp, 0, -v},  // straight up
      {{ActUp, ActDown}, -1, 0, 0},
      {{}, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    Player().facing = FacingDown;
    const float x = Player().x, y = Player().y;
    Frame(c.keys);
    SCOPED_TRACE(testing::Message() << "expected facing " << c.facing);
    if (c.facing < 0) {
      EXPECT_EQ(Player().moving, 0);
      EXPECT_EQ(Player().facing, FacingDown);
    } else {
      EXPECT_EQ(Player().moving, 1);
      EXPECT_EQ(Player().facing, c.facing);
    }
    EXPECT_NEAR(Player().x - x, c.dx, 1e-3);
    EXPECT_NEAR(Player().y - y, c.dy, 1e-3);
  }
}

TEST_F(FighterTest, SpeedWithRunningClingingGhostsAndTransparency) {
  Character& p = Player();
  p.speed = 2.0f;
  EXPECT_FLOAT_EQ(WalkSpeed(0), 4.0f);
  Frame({ActRun});
  EXPECT_EQ(p.running, 1);
  EXPECT_FLOAT_EQ(WalkSpeed(0), 6.0f);
  Frame();
  EXPECT_EQ(p.running, 0);

  p.clinging = 20;
  EXPECT_NEAR(WalkSpeed(0), 2.0f, 1e-5);  // base + 2 - 20 x 0.1

  // Turning transparent shakes off the ghosts at once.
  p.clinging = 3;
  const float x = p.x;
  Frame({ActShield, ActRight});
  EXPECT_EQ(p.transparent, 1);
  EXPECT_EQ(p.clinging, 0);
  EXPECT_FLOAT_EQ(p.x - x, 4.0f);
}

TEST_F(FighterTest, ViewSwitchFromTheTopView) {
  Character& p = Player();
  // A diagonal facing does not switch.
  p.facing = FacingUpLeft;
  Frame({ActChangeView});
  EXPECT_EQ(p.sideView, 0);

  // Facing up: side view along y, facing left, 18 pixels down the screen.
  p.facing = FacingUp;
  const float y = p.y;
  Frame();
  Frame({ActChangeView});
  ASSERT_EQ(p.sideView, 1);
  EXPECT_EQ(p.sideAxis, 2);
  EXPECT_EQ(p.facing, FacingLeft);
  EXPECT_FLOAT_EQ(p.y, y + 18.0f);
  EXPECT_FLOAT_EQ(p.fixedY, y + 18.0f);
  EXPECT_EQ(p.sliceX, 10);
  EXPECT_EQ(p.viewSwitchTimer, 23);  // 24, then the frame's countdown

  // While the timer runs, up walks left (along -y) and down walks right.
  float before = p.y;
  Frame({ActUp});
  EXPECT_EQ(p.facing, FacingLeft);
  EXPECT_FLOAT_EQ(p.y - before, -4.0f);
  before = p.y;
  Frame({ActDown});
  EXPECT_EQ(p.facing, FacingRight);
  EXPECT_FLOAT_EQ(p.y - before, 4.0f);
  Frames(21);
  EXPECT_EQ(p.viewSwitchTimer, 0);
  // Afterwards up only turns her: a side step along the view has no up.
  before = p.y;
  Frame({ActUp});
  EXPECT_FLOAT_EQ(p.y, before);
  EXPECT_EQ(p.moving, 0);

  // Back to the top view: facing left along y is facing up again.
  Frame({ActChangeView});
  EXPECT_EQ(p.sideView, 0);
  EXPECT_EQ(p.facing, FacingUp);

  // Facing right: side view along x, no timer.
  p.facing = FacingRight;
  Frame();
  Frame({ActChangeView});
  EXPECT_EQ(p.sideView, 1);
  EXPECT_EQ(p.sideAxis, 1);
  EXPECT_EQ(p.viewSwitchTimer, 0);
}

TEST_F(FighterTest, LeavingTheSideViewOverAHoleReturnsToTheLastFloorCell) {
  Character& p = Player();
  EnterSideView(1);
  p.floorCellX = 7;
  p.floorCellY = 9;
  SetMap(10, 10, kFloor, 0);  // the cell under her feet is a hole
  for (int l = kFloor; l < kFloor + 3; ++l) SetMap(10, 10, l, 0);
  RebuildCellRecords();
  p.z = Centre(kFloor);
  p.grounded = 1;
  ActionCounter(0, ActChangeView) = 0;
  // Switch with a direct call of the frame, holding nothing else.
  Frame({ActChangeView});
  EXPECT_EQ(p.sideView, 0);
  EXPECT_FLOAT_EQ(p.x, Centre(7));
  EXPECT_FLOAT_EQ(p.y, Centre(9) - 18.0f);
}

// Frames until the jump has come back down; returns the highest rise.
float Rise(int holdFrames) {
  const float start = Player().z;
  float top = start;
  for (int f = 0; f < 60; ++f) {
    if (f < holdFrames) {
      ActionCounter(0, ActJump) += 1;
    } else {
      ActionCounter(0, ActJump) = 0;
    }
    UpdatePlayer(0);
    FighterTimers(1);
    top = std::min(top, Player().z);
  }
  return start - top;
}

TEST_F(FighterTest, JumpHeightsOfATapAndOfAHold) {
  Character& p = Player();
  EnterSideView(1);
  JumpState& j = G().rec.jump;

  ActionCounter(0, ActJump) = 1;
  UpdateJump(0);
  EXPECT_EQ(p.jumping, 1);
  EXPECT_EQ(p.rising, 1);
  EXPECT_EQ(p.grounded, 0);
  EXPECT_FLOAT_EQ(p.z, kFloor * 48 + 27 - 11.0f);  // rises 11 at once
  EXPECT_NEAR(j.jumpSpeed[0], 10.4f, 1e-5);        // loses 0.6 a frame
  ActionCounter(0, ActJump) = 2;
  UpdateJump(0);
  EXPECT_NEAR(j.jumpSpeed[0], 9.8f, 1e-5);
  ActionCounter(0, ActJump) = 0;
  UpdateJump(0);
  EXPECT_DOUBLE_EQ(j.gravity, 0.8);  // released before 10 frames: a low jump

  SetUp();
  EnterSideView(1);
  for (int f = 1; f <= 12; ++f) {
    ActionCounter(0, ActJump) = f;
    UpdateJump(0);
  }
  ActionCounter(0, ActJump) = 0;
  UpdateJump(0);
  EXPECT_DOUBLE_EQ(G().rec.jump.gravity, 0.4);  // held 10 frames or more

  // Whole jumps: held throughout rises 11 + 10.4 + ... = 106.4 pixels.
  SetUp();
  EnterSideView(1);
  const float held = Rise(60);
  SetUp();
  EnterSideView(1);
  const float tap = Rise(1);
  EXPECT_NEAR(held, 106.4f, 0.01f);
  EXPECT_NEAR(tap, 83.8f, 0.05f);  // 11 + 10.4, then 0.8 less each frame
}

TEST_F(FighterTest, TransparentDropThroughTheFloorEndsTransparency17FramesLater) {
  Character& p = Player();
  EnterSideView(1);
  FloorLevel(kFloor + 4);
  RebuildCellRecords();
  Frame({ActShield});
  ASSERT_EQ(p.transparent, 1);
  ASSERT_EQ(p.grounded, 1);

  // A floor directly below blocks the drop.
  SetMap(10, 10, kFloor + 1, 1);
  Frame({ActDown});
  EXPECT_EQ(p.grounded, 1);
  SetMap(10, 10, kFloor + 1, 0);
  Frame();

  const float z = p.z;
  Frame({ActDown});
  EXPECT_EQ(p.grounded, 0);
  EXPECT_EQ(p.jumpLayer, kFloor);
  EXPECT_EQ(p.transparencyTimer, 16);
  for (int f = 1; f < 17; ++f) {
    EXPECT_EQ(p.transparent, 1) << f;
    Frame();
  }
  EXPECT_EQ(p.transparent, 0);
  EXPECT_GT(p.z, z + 48.0f);  // fell through the level below
}

TEST_F(FighterTest, FallThroughFourEmptyStoreys) {
  Character& p = Player();
  // A hole four levels deep under the cell in front of her feet.
  for (int l = kFloor; l < kFloor + 4; ++l) SetMap(10, 10, l, 0);
  FloorLevel(kFloor + 4);
  RebuildCellRecords();
  p.x = Centre(10) + 7;
  p.y = 10 * 48 + 6;  // her feet (y + 18) are in row 10
  const float z = p.z;
  Frame();
  EXPECT_EQ(p.fallDepth, 4);
  EXPECT_EQ(p.fallTimer, 27);  // 28, then the frame's countdown
  EXPECT_FLOAT_EQ(p.x, Centre(10));
  EXPECT_FLOAT_EQ(p.y, Centre(10));
  // Frozen while falling.
  Frames(26, {ActLeft});
  EXPECT_FLOAT_EQ(p.x, Centre(10));
  EXPECT_FLOAT_EQ(p.z, z);
  Frame();
  EXPECT_EQ(p.fallTimer, 0);
  EXPECT_EQ(p.fallDepth, 0);
  EXPECT_FLOAT_EQ(p.z, z + 192.0f);
}

TEST_F(FighterTest, PickupsAndTheItemNotice) {
  Character& p = Player();
  SetObject(10, 10, kFloor, 210);  // a memo on the floor she stands on
  p.jumping = 1;
  Frame();
  EXPECT_EQ(p.inventory[0], 0);  // not while jumping in the top view
  p.jumping = 0;
  Frame();
  EXPECT_EQ(p.inventory[0], 210);
  EXPECT_EQ(p.itemNotice, 1);
  EXPECT_EQ(Object(10, 10, kFloor), 0);

  // A decide press closes the notice and reaches nothing else.
  Frame({ActDecide});
  EXPECT_EQ(p.itemNotice, 0);

  // Only key items are kept; a full inventory stores nothing but still
  // shows the notice; the notice takes the place of an open remark.
  PickUpItem(0, 600);
  EXPECT_EQ(p.inventory[1], 0);
  for (int& e : p.inventory) e = 201;
  p.itemNotice = 0;
  PickUpItem(0, 202);
  EXPECT_EQ(p.inventory[299], 201);
  EXPECT_EQ(p.itemNotice, 1);
  p.itemNotice = 0;
  p.fionSpeaking = 1;
  G().rec.companion.speaking = 1;
  p.inventory[5] = 0;
  PickUpItem(0, 203);
  EXPECT_EQ(p.inventory[5], 203);
  EXPECT_EQ(p.itemNotice, 1);
  EXPECT_EQ(p.fionSpeaking, 0);
  EXPECT_EQ(G().rec.companion.speaking, 0);
}

TEST_F(FighterTest, DecideCompletingFionsTextAlsoClosesTheItemNotice) {
  Character& p = Player();
  Companion& fion = G().rec.companion;
  fion.x = p.x;
  fion.y = p.y;
  fion.z = p.z;
  fion.speaking = 1;
  p.fionSpeaking = 1;
  p.itemNotice = 1;
  G().rec.talk.complete = 0;
  G().rec.talk.typed = 30;
  Frame({ActDecide});
  EXPECT_EQ(G().rec.talk.complete, 1);
  EXPECT_EQ(G().rec.talk.typed, 0);
  EXPECT_EQ(p.itemNotice, 0);
}

TEST_F(FighterTest, PauseWinsOverTheItemMenuAndConsumesItsPress) {
  Character& p = Player();
  p.guideStep = 3;
  Frame({ActPause, ActItemMenu});
  EXPECT_EQ(Story().pauseMenuOpen, 1);
  EXPECT_EQ(Story().itemMenuOpen, 0);
  EXPECT_EQ(ActionCounter(0, ActPause), 2);
  EXPECT_EQ(p.guideStep, 4);
  // While the pause menu is open the player does nothing.
  const float x = p.x;
  Frame({ActRight});
  EXPECT_FLOAT_EQ(p.x, x);

  Story().pauseMenuOpen = 0;
  p.guideStep = 5;
  Frame({ActItemMenu});
  EXPECT_EQ(Story().itemMenuOpen, 1);
  EXPECT_EQ(p.guideStep, 6);
}

TEST_F(FighterTest, ScriptedWalkAIntoTheFireRoom) {
  Character& p = Player();
  p.scriptA = 1;
  const float y = p.y;
  Frames(47);
  EXPECT_EQ(p.emote, 2);
  EXPECT_EQ(p.transparent, 1);
  Frames(48);
  EXPECT_EQ(p.facing, FacingDown);
  EXPECT_FLOAT_EQ(p.y, y);
  Frames(58, {ActRight});  // keys are ignored meanwhile
  EXPECT_EQ(p.facing, FacingUp);
  EXPECT_NEAR(p.y, y - 58 * 4.0f, 1e-3);
  EXPECT_FLOAT_EQ(p.x, Centre(10));
  Frames(66);
  EXPECT_EQ(p.scriptA, 1);
  Frame();
  EXPECT_EQ(p.scriptA, 0);
  EXPECT_EQ(p.scriptACounter, 220);
  EXPECT_EQ(p.transparent, 1);
}

TEST_F(FighterTest, HazardsAroundThePlayer) {
  // Dark matter kills within 28 pixels of its cell centre, in any state.
  SetObject(11, 10, kFloor, 99);
  EXPECT_FALSE(TouchesDarkMatter(Centre(10), Centre(10), Centre(kFloor)));
  EXPECT_TRUE(TouchesDarkMatter(Centre(11) - 28, Centre(10), Centre(kFloor)));
  EXPECT_FALSE(TouchesDarkMatter(Centre(11) - 28.5f, Centre(10), Centre(kFloor)));

  // Traps: the first object of a cell decides; flames count while transparent.
  TrapObject* t = G().rec.traps;
  t[0] = TrapObject{0, 1, Centre(5) + 20, Centre(5), Centre(3), 14.0f, 0, 0, {}};
  t[1] = TrapObject{2, 2, Centre(5) - 20, Centre(5), Centre(3), 1.0f, 1, 0, {}};
  EXPECT_FALSE(TouchesTrap(Centre(5) - 20, Centre(5), Centre(3)));  // the ceiling is first, and far
  EXPECT_TRUE(TouchesFlame(Centre(5) - 20, Centre(5), Centre(3)));
  EXPECT_TRUE(TouchesTrap(Centre(5) + 10, Centre(5), Centre(3)));

  // A trigger on the wall level arms the first ceiling above it.
  SetObject(5, 5, 4, 410);
  TriggerCeiling(5, 5, 5);
  EXPECT_EQ(Object(5, 5, 4), 0);
  EXPECT_EQ(t[0].armed, 1);

  // Walking onto the dark matter ends in death.
  Character& p = Player();
  p.transparent = 1;
  Frames(4, {ActRight});
  EXPECT_EQ(p.deathTimer, 0);
  Frame({ActRight});  // x + 20: 28 pixels from the centre of the cell
  EXPECT_EQ(p.deathTimer, 63);
  EXPECT_FLOAT_EQ(p.x, Centre(10) + 20);
}

TEST_F(FighterTest, DamageDeathAndTheGameOverMenu) {
  Character& p = Player();
  Character& hazard = G().rec.fighters[1];
  // Same team: no loss, but the hit still flashes.
  ApplyDamage(50, 0, 0);
  EXPECT_FLOAT_EQ(p.hp, 100.0f);
  EXPECT_EQ(p.hitFlash, 4);

  p.weaponKind = 5;
  p.weapons[1] = 5;
  ApplyDamage(5000, 1, 0);
  EXPECT_EQ(p.deathTimer, 64);
  EXPECT_EQ(p.weaponKind, 1);
  EXPECT_EQ(p.weapons[1], 0);
  EXPECT_EQ(p.deaths, 1);
  EXPECT_EQ(p.killedBy[1], 1);
  EXPECT_EQ(hazard.kills, 1);
  EXPECT_EQ(hazard.killsOf[0], 1);
  EXPECT_TRUE(DeathCountdownRunning());

  // The player freezes; the menu opens 63 frames after death.
  const float x = p.x;
  for (int f = 1; f < 63; ++f) {
    Frame({ActRight});
    ASSERT_EQ(Story().gameOverMenuOpen, 0) << f;
  }
  Frame();
  EXPECT_EQ(Story().gameOverMenuOpen, 1);
  EXPECT_EQ(p.deathTimer, 1);
  EXPECT_FLOAT_EQ(p.x, x);
}

TEST_F(FighterTest, FallTimerAndHealingInTheFighterTimers) {
  Character& p = Player();
  p.hp = 95.0f;
  p.healTimer = 10;
  p.levelUpTimer = 1;
  FighterTimers(1);
  EXPECT_FLOAT_EQ(p.hp, 97.0f);
  EXPECT_EQ(p.levelUpTimer, 0);
  FighterTimers(1);
  FighterTimers(1);
  EXPECT_FLOAT_EQ(p.hp, 100.0f);  // capped, and the healing stops
  EXPECT_EQ(p.healTimer, 0);
}

}  // namespace
}  // namespace vsp::test
