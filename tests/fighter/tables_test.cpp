// The fighter tables, level-ups, the story reset and the weapon tables.
#include <string>

#include "../support/temp_dir.h"
#include "fighter_fixture.h"

namespace vsp::test {
namespace {

GrowthRow Row(int id, float a, float b, float scale = 0.0f) {
  GrowthRow g{};
  g.id = id;
  g.expFactorA = a;
  g.expFactorB = b;
  g.growthScale = scale;
  return g;
}

TEST_F(FighterTest, LevelUpSpendsTheTruncatedFactors) {
  Character& p = Player();
  GrowthRow g = Row(0, 2.5f, 4.0f, 2.0f);
  g.hpGrowth = 5.0f;
  g.attackGrowth = 3.7f;
  g.speedGrowth = 1.0f;
  G().rec.growth[0] = g;
  p.experience = 9;
  EXPECT_FALSE(LevelUp(0, 0));  // needs 1 x 2.5 x 4 = 10
  p.experience = 10;
  EXPECT_TRUE(LevelUp(0, 0));
  EXPECT_EQ(p.experience, 2);  // 2 x 4 x 1 = 8 spent
  EXPECT_EQ(p.level, 2);
  EXPECT_EQ(p.levelUpTimer, 30);
  EXPECT_FLOAT_EQ(p.maxHp, 110.0f);  // 1 x (5 x 2)
  EXPECT_FLOAT_EQ(p.hp, 110.0f);
  EXPECT_EQ(p.attack, 6);           // 2 x 3 x 1
  EXPECT_FLOAT_EQ(p.speed, 1.0f);   // 1 x (1 x 2) x 0.5
  EXPECT_FLOAT_EQ(p.baseSpeed, 2.1f);
  EXPECT_FALSE(LevelUp(0, 0));
}

TEST_F(FighterTest, GainLevelsAppliesEveryRowOfTheIdAndSkipsEndlessRows) {
  Character& p = Player();
  G().rec.growth[0] = Row(0, 1.0f, 10.0f);  // 10 x level
  G().rec.growth[1] = Row(1, 1.0f, 1.0f);   // another character
  G().rec.growth[2] = Row(0, 0.0f, 5.0f);   // asks for nothing: would never stop
  G().rec.growth[3] = Row(0, 1.0f, 1.0f);   // 1 x level
  p.experience = 35;
  GainLevels(0);
  // Row 0: level 1 -> 2 (25 left), 2 -> 3 (5 left). Row 3: 3 -> 4 (2 left).
  EXPECT_EQ(p.level, 4);
  EXPECT_EQ(p.experience, 2);

  // A fractional factor that truncates to 0 spends nothing but still ends.
  ResetGameState();
  SetFighterDefaults();
  for (GrowthRow& row : G().rec.growth) row.id = -1;
  G().rec.growth[0] = Row(0, 0.5f, 1.0f);
  Player().level = 1;
  Player().experience = 100;
  GainLevels(0);
  EXPECT_EQ(Player().level, 201);  // stops once level x 0.5 exceeds 100
  EXPECT_EQ(Player().experience, 100);
}

TEST_F(FighterTest, ResetKeepsTheWeaponAndClearsTheStory) {
  Character& p = Player();
  G().rec.weaponTable[0][3].initialReserve = 40;
  p.weaponKind = 4;
  p.weapons[1] = 4;
  p.weapons[2] = 2;
  p.maxHp = 120.0f;
  p.hp = 3.0f;
  p.level = 7;
  p.inventory[0] = 210;
  p.storyValues[3] = 1;
  p.scriptA = 1;
  p.transparent = 1;
  p.sideView = 1;
  p.itemNotice = 1;
  p.deathTimer = 5;
  p.sliceX = 9;
  p.grounded = 0;
  ResetFighters(1);
  EXPECT_EQ(p.weapons[0], 1);
  EXPECT_EQ(p.weapons[1], 4);
  EXPECT_EQ(p.weapons[2], 0);
  EXPECT_EQ(p.weaponKind, 4);
  EXPECT_EQ(G().rec.weaponTable[0][3].reserve, 40);
  EXPECT_FLOAT_EQ(p.hp, 120.0f);
  EXPECT_EQ(p.level, 1);
  EXPECT_EQ(p.grounded, 1);
  EXPECT_EQ(p.inventory[0], 0);
  EXPECT_EQ(p.storyValues[3], 0);
  EXPECT_EQ(p.scriptA, 0);
  EXPECT_EQ(p.transparent, 0);
  EXPECT_EQ(p.sideView, 0);
  EXPECT_EQ(p.itemNotice, 0);
  EXPECT_EQ(p.deathTimer, 5);  // not the reset's to change
  EXPECT_EQ(p.sliceX, 9);
}

TEST(FighterTables, LoadersKeepWithinTheirTables) {
  ScratchDir dir;
  ResetGameState();
  ScratchDir::Write("data/excel/character/初期キャラクター情報.csv",
                    "t\r\nh\r\n1,80,70,3.9,2.2,1.5\r\n5,1,1,1,1,1\r\n-1,1,1,1,1,1\r\n0,100,100,0,0,2.0\r\n");
  LoadInitialCharacterTable();
  const InitialCharacterRow* t = G().rec.initialCharacters;
  EXPECT_FLOAT_EQ(t[0].maxHp, 100.0f);
  EXPECT_FLOAT_EQ(t[0].speed, 2.0f);
  EXPECT_FLOAT_EQ(t[1].maxHp, 80.0f);
  EXPECT_FLOAT_EQ(t[1].attack, 3.9f);
  EXPECT_FLOAT_EQ(t[2].maxHp, 0.0f);

  // Growth: more than 20 rows are cut off; a missing file leaves no rows.
  std::string growth = "t\r\nh\r\n";
  for (int i = 0; i < 25; ++i) growth += std::to_string(i) + ",1,2,3,4,5,6,7,8\r\n";
  ScratchDir::Write("data/excel/character/キャラクター成長率情報.csv", growth);
  LoadGrowthTable();
  EXPECT_EQ(G().rec.growth[19].id, 19);
  EXPECT_FLOAT_EQ(G().rec.growth[19].growthScale, 8.0f);
  std::filesystem::remove("data/excel/character/キャラクター成長率情報.csv");
  LoadGrowthTable();
  for (const GrowthRow& row : G().rec.growth) EXPECT_EQ(row.id, -1);

  // Weapons: every value goes into all four copies; load and reserve start full.
  ScratchDir::Write("data/excel/weapon/武器情報.csv",
                    "t\r\nh\r\n1,0,0,0,0,0,0,0,0,0,2.0,1.0,0,0\r\n2,12,36,0,0,0,0,1,0,0,2.0,1.5,0,0\r\n");
  ScratchDir::Write("data/excel/weapon/近接武器情報.csv", "t\r\nh\r\n1,0,0,0,5,0,0,0\r\n2,0,0,0,6,0,0,0\r\n3,1,1,1,50,2,3,4\r\n");
  LoadWeaponTable();
  LoadMeleeTable();
  for (int f = 0; f < 4; ++f) {
    const WeaponRow& w = G().rec.weaponTable[f][1];
    EXPECT_EQ(w.magazine, 12);
    EXPECT_EQ(w.loaded, 12);
    EXPECT_EQ(w.initialReserve, 36);
    EXPECT_FLOAT_EQ(w.viewZoom, 1.5f);
    const MeleeRow& m = G().rec.meleeTable[f][2];
    EXPECT_EQ(m.durability, 50);
    EXPECT_EQ(m.guardDurability, 300);  // the shield's guard
    EXPECT_FLOAT_EQ(m.field7, 40.0f);
    EXPECT_FLOAT_EQ(m.field9, 10.0f);
    EXPECT_EQ(G().rec.meleeTable[f][1].guardDurability, 0);
  }
}

TEST_F(FighterTest, WeaponPickupAndTheViewZoom) {
  Character& p = Player();
  G().rec.weaponTable[0][4].viewZoom = 2.0f;
  G().rec.weaponTable[0][1].magazine = 12;
  G().rec.weaponTable[0][1].initialReserve = 36;
  G().rec.meleeTable[0][1].durability = 9;

  GiveWeapon(5, 0);
  EXPECT_EQ(p.weapons[1], 5);
  EXPECT_EQ(p.weaponKind, 5);
  EXPECT_FLOAT_EQ(ViewZoom(0), 2.0f);

  GiveWeapon(2, 0);  // a smaller kind is stored, not taken up
  EXPECT_EQ(p.weapons[2], 2);
  EXPECT_EQ(p.weaponKind, 5);
  const WeaponRow& handgun = G().rec.weaponTable[0][1];
  EXPECT_EQ(handgun.loaded, 12);
  EXPECT_EQ(handgun.reserve, 36);
  EXPECT_EQ(G().rec.meleeTable[0][1].currentDurability, 9);

  G().rec.weaponTable[0][1].reserve = 4;
  G().rec.weaponTable[0][1].loaded = 0;
  GiveWeapon(2, 0);  // owned again: the reserve only
  EXPECT_EQ(p.weapons[3], 0);
  EXPECT_EQ(handgun.reserve, 36);
  EXPECT_EQ(handgun.loaded, 0);

  // A missing table leaves a zero zoom; the view must never divide by it.
  G().rec.weaponTable[0][4].viewZoom = 0.0f;
  EXPECT_FLOAT_EQ(ViewZoom(0), 1.0f);
  p.weaponKind = 0;
  EXPECT_FLOAT_EQ(ViewZoom(0), 1.0f);
  GiveWeapon(0, 0);
  GiveWeapon(21, 0);
  EXPECT_EQ(p.weapons[3], 0);

  // Death refills the loads of class-1 kinds.
  G().rec.weaponTable[0][1].weaponClass = 1;
  RefillMagazines(0);
  EXPECT_EQ(handgun.loaded, 12);
}

}  // namespace
}  // namespace vsp::test
