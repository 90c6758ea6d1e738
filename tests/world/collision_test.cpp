// Movement and collision against the map.
#include "world_fixture.h"

namespace vsp::test {
namespace {

class CollisionTest : public WorldTest {};

TEST_F(CollisionTest, CircleAgainstSquare) {
  struct Case {
    float x, y, r;
    bool contact;
    const char* why;
  };
  // The square of centre (100, 100) spans 76..124.
  const Case cases[] = {
      {100, 100, 23, true, "centre inside"},
      {76, 124, 1, true, "on a corner: the inside test includes the edges"},
      {147, 100, 23, true, "exactly 23 from an edge"},
      {147.1f, 100, 23, false, "just beyond an edge"},
      {124 + 16, 124 + 16, 23, true, "near a corner"},
      {124 + 17, 124 + 17, 23, false, "past a corner"},
      {60, 60, 4, false, "a small bullet off the corner"},
  };
  for (const Case& c : cases) EXPECT_EQ(CircleTouchesSquare(c.x, c.y, c.r, 100, 100), c.contact) << c.why;
}

TEST_F(CollisionTest, InsideCornerPushesOutOfTheWallTheLookAheadPoints) {
  // An inside corner: walls east (6,5) and south (5,6) of the cell (5,5).
  Wall(6, 5);
  Wall(5, 6);
  Character& p = Player();
  struct Case {
    float dx, dy, x, y;
  };
  const Case cases[] = {
      {2, 1, 265, 280},  // moving mostly east: out of the east wall
      {1, 2, 280, 265},  // mostly south: out of the south wall
  };
  for (const Case& c : cases) {
    p.x = 280;
    p.y = 280;
    WallStepFighter(0, c.dx, c.dy);
    EXPECT_FLOAT_EQ(p.x, c.x) << c.dx << "," << c.dy;
    EXPECT_FLOAT_EQ(p.y, c.y) << c.dx << "," << c.dy;
  }
  // Clear of both walls nothing moves.
  p.x = 262;
  p.y = 262;
  WallStepFighter(0, 1, 1);
  EXPECT_EQ(p.x, 262);
  EXPECT_EQ(p.y, 262);
}

TEST_F(CollisionTest, RelocationOutOfWalls) {
  Character& p = Player();
  // On the edge of a wall: moved to the nearest open cell.
  Wall(6, 5);
  p.x = 288;
  p.y = 264;
  WallStepFighter(0, 0, 0);
  EXPECT_EQ(p.x, Centre(5));
  EXPECT_EQ(p.y, Centre(5));
  // Deep inside a wall row: the open cell is a whole cell farther than the wall.
  for (int c = 9; c <= 11; ++c) Wall(c, 10);
  p.x = Centre(10);
  p.y = Centre(10);
  WallStepFighter(0, 0, 0);
  EXPECT_EQ(p.x, Centre(10));
  EXPECT_EQ(p.y, Centre(9));
  // Walled in without any open cell in reach: left where it is.
  for (int r = 20; r <= 24; ++r)
    for (int c = 20; c <= 24; ++c) Wall(c, r);
  p.x = Centre(22);
  p.y = Centre(22);
  WallStepFighter(0, 0, 0);
  EXPECT_EQ(p.x, Centre(22));
  EXPECT_EQ(p.y, Centre(22));
}

TEST_F(CollisionTest, ActorsArePushedByTheirRadiusOrOnlyTouch) {
  Wall(6, 5);
  Mob& m = G().rec.mobs[3];
  m.kind = 1;
  m.x = 280;
  m.y = 264;
  m.z = Centre(kFloor);
  m.bodyRadius = 20;
  WallStepMob(3);
  EXPECT_FLOAT_EQ(m.x, 268);
  m.x = 280;
  m.passesWalls = 1;
  WallStepMob(3);
  EXPECT_EQ(m.x, 280);
  EXPECT_EQ(m.touchedWall, 1);
}

TEST_F(CollisionTest, SideViewLandingHeadBumpAndSideStep) {
  FloorLevel(kFloor, 0);
  Character& p = Player();
  p.sideView = 1;
  p.sideAxis = 1;
  p.x = Centre(10);
  p.y = Centre(10);

  // Falling onto a floor tile of level 9 (centre 456): lands at 459.
  SetMap(10, 10, 9, 1);
  p.z = 470;
  p.grounded = 0;
  p.jumping = 1;
  p.jumpLayer = 6;
  SolidCellStep(0, 1);
  EXPECT_EQ(p.z, 459);
  EXPECT_EQ(p.grounded, 1);
  EXPECT_EQ(p.jumping, 0);
  EXPECT_EQ(p.jumpLayer, 0);
  EXPECT_EQ(p.floorCellX, 10);
  EXPECT_EQ(p.floorCellY, 10);
  SolidCellStep(0, 1);  // standing still stays put
  EXPECT_EQ(p.z, 459);
  EXPECT_EQ(p.grounded, 1);

  // Rising into a ceiling tile of level 5 (centre 264): the head stops at 357.
  SetMap(10, 10, 9, 0);
  SetMap(10, 10, 5, 1);
  p.z = 330;
  p.jumping = 1;
  p.rising = 1;
  SolidCellStep(0, 1);
  EXPECT_EQ(p.z, 357);
  EXPECT_EQ(p.jumping, 0);
  EXPECT_EQ(p.rising, 0);

  // Nothing solid around: airborne, and the fall starts from this level.
  SetMap(10, 10, 5, 0);
  p.z = 459;
  p.grounded = 1;
  SolidCellStep(0, 1);
  EXPECT_EQ(p.grounded, 0);
  EXPECT_EQ(p.jumpLayer, 9);

  // Walking into a wall cell beside her: the box side meets the cell side.
  SetMap(11, 10, 8, 120);
  p.x = 520;
  SolidCellStep(0, 2);
  EXPECT_EQ(p.x, Centre(11) - 34);
  // Along axis 2 the horizontal coordinate is y.
  p.sideAxis = 2;
  SetMap(10, 9, 8, 120);
  p.x = Centre(10);
  p.y = Centre(9) + 30;
  SolidCellStep(0, 2);
  EXPECT_EQ(p.y, Centre(9) + 34);
}

TEST_F(CollisionTest, BulletBreaksAVaseAndStillHits) {
  Wall(10, 10, 111);
  const float z = Centre(kFloor);
  EXPECT_EQ(BulletWallStep(Centre(10) - 24 - 5, Centre(10), z, 4, 1, 0), 0) << "5 pixels off the vase";
  EXPECT_EQ(G().rec.map.mapLayer[Index(10, 10, kFloor - 1)], 111);
  EXPECT_EQ(BulletWallStep(Centre(10) - 24 - 3, Centre(10), z, 4, 1, 0), 1);
  EXPECT_EQ(G().rec.map.mapLayer[Index(10, 10, kFloor - 1)], 0);
  EXPECT_EQ(G().rec.cells[Index(10, 10, kFloor - 1)].blocked, 0);
  EXPECT_EQ(Object(10, 10, kFloor), 300) << "a trophy on the floor below";
  EXPECT_EQ(BulletWallStep(Centre(10) - 24 - 3, Centre(10), z, 4, 1, 0), 0) << "gone";

  // A plain wall stops the bullet and stays.
  Wall(12, 10);
  EXPECT_EQ(BulletWallStep(Centre(12), Centre(10) + 26, z, 4, 0, -1), 1);
  EXPECT_EQ(G().rec.cells[Index(12, 10, kFloor - 1)].blocked, kBlocked);

  // In the side view the solid cells of the heroine's axis count.
  Player().sideView = 1;
  Player().sideAxis = 1;
  SetMap(18, 10, 8, 0);  // no floor beside it, so the vase is the nearest solid cell
  SetMap(19, 10, 8, 0);
  SetMap(20, 10, 8, 111);
  EXPECT_EQ(BulletWallStep(Centre(20) - 26, Centre(10), Centre(8) + 48, 4, 1, 0), 1);
  EXPECT_EQ(G().rec.map.mapLayer[Index(20, 10, 8)], 0);
  EXPECT_EQ(Object(20, 10, 9), 300);
}

TEST_F(CollisionTest, FallDepthCountsEmptyCellsDown) {
  // Column (5,5): levels 8..10 empty below the player's floor, level 11 a floor.
  for (int l = 8; l <= 10; ++l) SetMap(5, 5, l, 0);
  SetMap(5, 5, 11, 1);
  const float x = Centre(5), y = Centre(5), z = Centre(8);
  EXPECT_EQ(FallDepth(x, y, z), 21);
  SetObject(5, 5, 9, 124);
  EXPECT_EQ(FallDepth(x, y, z), 21) << "an open door never stops a fall";
  SetObject(5, 5, 9, 123);
  EXPECT_EQ(FallDepth(x, y, z), 7) << "a closed door does";
  EXPECT_EQ(FallDepth(Centre(6), y, z), 0) << "standing on a floor";
  EXPECT_EQ(FallDepth(Centre(30), Centre(30), Centre(17)), 21) << "never beyond level 19";
  EXPECT_EQ(FallDepth(-100, y, z), 0) << "off the map";
  EXPECT_EQ(FallDepth(x, y, 5000), 0);
}

TEST_F(CollisionTest, TopViewPickups) {
  Character& p = Player();
  SetObject(10, 10, kFloor, 4);    // a sub-machine gun under her
  SetObject(11, 10, kFloor, 203);  // a memo beside her
  p.x = Centre(10) + 20;
  p.jumping = 1;
  TopViewPickups(0);
  EXPECT_EQ(Object(10, 10, kFloor), 4) << "nothing is picked up while jumping";
  p.jumping = 0;
  TopViewPickups(0);
  EXPECT_EQ(Object(10, 10, kFloor), 101);
  EXPECT_EQ(p.weapons[1], 4);
  EXPECT_EQ(Object(11, 10, kFloor), 0);
  EXPECT_EQ(p.inventory[0], 203);

  // Spawned items vanish without joining the inventory.
  SetObject(10, 11, kFloor, 605);
  p.x = Centre(10);
  p.y = Centre(11);
  TopViewPickups(0);
  EXPECT_EQ(Object(10, 11, kFloor), 0);
  EXPECT_EQ(p.inventory[1], 0);
}

TEST_F(CollisionTest, SideViewKeyItemPickups) {
  Character& p = Player();
  p.sideView = 1;
  p.sideAxis = 1;
  p.z = kFloor * 48 + 27;
  SetObject(11, 10, kFloor, 301);
  p.x = Centre(11) - 34;
  SideViewKeyItemPickups(0);
  EXPECT_EQ(Object(11, 10, kFloor), 301) << "34 pixels away is out of reach";
  p.x = Centre(11) - 33;
  SideViewKeyItemPickups(0);
  EXPECT_EQ(Object(11, 10, kFloor), 0);
  EXPECT_EQ(p.inventory[0], 301);
}

}  // namespace
}  // namespace vsp::test
