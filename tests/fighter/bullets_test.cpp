// Turret shots: where they start, what they hit, when they end.
#include "fighter_fixture.h"

namespace vsp::test {
namespace {

class BulletTest : public FighterTest {
 protected:
  void SetUp() override {
    FighterTest::SetUp();
    BulletTableRow& r = G().rec.bulletTable[1];  // the turret shot's row
    r.id = 2;
    r.speed = 8;
    r.radius = 4;
    r.muzzleAlong = 30;
    r.muzzleAcross = 20;
    r.life = 150;
  }
  static Bullet& Shot(int i = 0) { return *BulletAt(0, 2, i); }
  static int Live() {
    int n = 0;
    for (int i = 0; i < 100; ++i) n += Shot(i).kind != 0;
    return n;
  }
};

TEST_F(BulletTest, TurretShotsStartAtTheMuzzle) {
  struct Case {
    int code;
    float angle, x, y;
  };
  // Column 10, row 5, storey 3: cell centre (504, 264), z = 3 x 48 + 72.
  const Case cases[] = {
      {127, 0, 504 + 30, 264},
      {128, 270, 504 - 15, 264 + 20},
      {129, 180, 504 - 30, 264},
      {130, 90, 504 + 15, 264 - 20},
  };
  for (const Case& c : cases) {
    Shot() = Bullet{};
    TurretShot(c.code, 5, 3, 10);
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Shot().kind, 2);
    EXPECT_FLOAT_EQ(Shot().angle, c.angle);
    EXPECT_FLOAT_EQ(Shot().x, c.x);
    EXPECT_FLOAT_EQ(Shot().y, c.y);
    EXPECT_FLOAT_EQ(Shot().z, 216.0f);
    EXPECT_EQ(Shot().speed, 8);
    EXPECT_EQ(Shot().life, 150);
  }
  Shot() = Bullet{};
  TurretShot(131, 5, 3, 10);
  EXPECT_EQ(Live(), 0);

  // With all hundred records in flight, a turn fires nothing more.
  for (int i = 0; i < 100; ++i) TurretShot(127, 5, 3, 10);
  EXPECT_EQ(Live(), 100);
  const Bullet before = Shot(99);
  TurretShot(128, 6, 3, 10);
  EXPECT_FLOAT_EQ(Shot(99).angle, before.angle);
  // Turret shots sit in the saved block of the array.
  EXPECT_EQ(&Shot(0) - &G().rec.bullets[0][0][0], 200);
}

TEST_F(BulletTest, AShotKillsAVisiblePlayerButPassesATransparentOne) {
  Character& p = Player();
  // Fired from two cells left of her, flying right on her storey.
  TurretShot(127, 10, kFloor - 1, 7);
  Shot().z = p.z;
  UpdateBullets(1);
  EXPECT_FLOAT_EQ(Shot().x, Centre(7) + 30 + 8);
  EXPECT_EQ(Shot().life, 149);
  for (int f = 0; f < 20 && Shot().kind; ++f) UpdateBullets(1);
  EXPECT_EQ(Shot().kind, 0);
  EXPECT_EQ(p.deathTimer, 64);

  // Transparent: the shot flies through her and reaches Fion behind her.
  SetUp();
  Player().transparent = 1;
  Companion& fion = G().rec.companion;
  fion.x = Centre(12);
  fion.y = Player().y;
  fion.z = Player().z;
  TurretShot(127, 10, kFloor - 1, 7);
  Shot().z = Player().z;
  for (int f = 0; f < 40 && Shot().kind; ++f) UpdateBullets(1);
  EXPECT_EQ(Shot().kind, 0);
  EXPECT_EQ(Player().deathTimer, 0);
  EXPECT_EQ(fion.deathTimer, 64);
  EXPECT_FLOAT_EQ(Player().x, Centre(12));  // the view goes to him
}

TEST_F(BulletTest, GhostsInReachVanishAndLifeRunsOut) {
  Mob* mobs = G().rec.mobs;
  for (int m = 0; m < 3; ++m) {
    mobs[m].kind = 1;
    mobs[m].bodyRadius = 16;
    mobs[m].y = Centre(20);
    mobs[m].z = Centre(3);
  }
  mobs[0].x = Centre(5) + 30 + 8 + 10;
  mobs[1].x = Centre(5) + 30 + 8 - 15;
  mobs[2].x = Centre(5) + 30 + 8 + 21;  // beyond 4 + 16
  TurretShot(127, 20, 2, 5);
  Shot().z = Centre(3);
  UpdateBullets(1);
  EXPECT_EQ(Shot().kind, 0);
  EXPECT_EQ(mobs[0].vanishTimer, 64);
  EXPECT_EQ(mobs[1].vanishTimer, 64);
  EXPECT_EQ(mobs[2].vanishTimer, 0);

  // A shot with life 0 moves once and is gone.
  TurretShot(129, 30, 2, 30);
  Shot().life = 0;
  const float x = Shot().x;
  UpdateBullets(1);
  EXPECT_EQ(Shot().kind, 0);
  EXPECT_FLOAT_EQ(Shot().x, x - 8);
}

TEST(FighterShared, FacingAnglesAndTheAscendingSort) {
  const int angles[] = {270, 90, 0, 180, 225, 315, 45, 135};
  for (int f = 0; f < 8; ++f) EXPECT_EQ(FacingAngle(f), angles[f]);
  EXPECT_EQ(FacingAngle(8), 0);
  EXPECT_EQ(FacingAngle(-1), 0);

  float v[] = {5, -1, 3, 3, 0, 9, -1};
  SortAscending(7, v);
  const float sorted[] = {-1, -1, 0, 3, 3, 5, 9};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(v[i], sorted[i]);
  SortAscending(0, v);
  SortAscending(1, v);
}

}  // namespace
}  // namespace vsp::test
