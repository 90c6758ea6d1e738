// The fighter records' start-up defaults, the reset of a new story, the
// initial character and growth tables and the level-up rule.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fighter/fighter.h"
#include "frame/stages.h"
#include "frame/table_reader.h"
#include "platform/saturate.h"

namespace vsp {

const char* const kInitialCharacterPath = "data/excel/character/初期キャラクター情報.csv";

namespace {

constexpr const char* kGrowthPath = "data/excel/character/キャラクター成長率情報.csv";

// A growth row whose factors allow this many level-ups in one call is
// treated as broken: the rest of its experience is left for later.
constexpr int kMaxLevelUpsPerRow = 10000;

Character& Fighter(int slot) { return G().rec.fighters[slot]; }

// trunc(f1) * trunc(f2) * level, the level rule's product of whole factors,
// saturated: the factors come from a table file and may be anything.
double WholeProduct(float f1, float f2, int level) {
  return static_cast<double>(plat::SaturatingInt(f1)) * plat::SaturatingInt(f2) * level;
}

std::int32_t SaturatingAdd(std::int32_t v, double add) { return plat::SaturatingInt(v + add); }

}  // namespace

void SetFighterDefaults() {
  for (int n = 0; n < kFighterSlots; ++n) {
    Character& c = Fighter(n);
    std::memset(&c, 0, sizeof(c));
    c.baseSpeed = 2.0f;
    c.weaponKind = 1;
    c.weapons[0] = 1;
    c.team = n;
  }
}

void LoadInitialCharacterTable() {
  // Rows are placed by their id; ids outside the table are ignored.
  int id = -1;
  ReadCsvTable(kInitialCharacterPath, 2, 6, INT_MAX, [&id](int, int column, const char* text) {
    if (column == 0) {
      id = std::atoi(text);
      return;
    }
    if (id < 0 || id >= kInitialCharacterRows) return;
    InitialCharacterRow& row = G().rec.initialCharacters[id];
    const float v = static_cast<float>(std::atof(text));
    switch (column) {
      case 1: row.maxHp = v; break;
      case 2: row.maxStamina = v; break;
      case 3: row.attack = v; break;
      case 4: row.defence = v; break;
      case 5: row.speed = v; break;
      default: break;
    }
  });
}

void LoadGrowthTable() {
  for (GrowthRow& row : G().rec.growth) row.id = -1;
  ReadCsvTable(kGrowthPath, 2, 9, kGrowthRows, [](int r, int column, const char* text) {
    GrowthRow& row = G().rec.growth[r];
    if (column == 0) {
      row.id = std::atoi(text);
      return;
    }
    float* values[] = {&row.hpGrowth,   &row.staminaGrowth, &row.attackGrowth,
                       &row.defenceGrowth, &row.speedGrowth, &row.expFactorA,
                       &row.expFactorB, &row.growthScale};
    *values[column - 1] = static_cast<float>(std::atof(text));
  });
}

void ResetFighters(int count) {
  if (count > kFighterSlots) count = kFighterSlots;
  for (int i = 0; i < count; ++i) {
    Fighter(i).z = 96.0f;
    PlaceFighter(i);
  }
  for (int i = 0; i < count; ++i) {
    Character& c = Fighter(i);
    for (int w = 1; w < 20; ++w) c.weapons[w] = 0;
    if (c.weaponKind != 1) {
      const int kept = c.weaponKind;
      c.weaponKind = 1;
      c.weapons[0] = 1;
      GiveWeapon(kept, i);
    }
    c.hp = c.maxHp;
    c.stamina = c.maxStamina;
    c.level = 1;
    c.grounded = 1;

    c.jumping = 0;
    c.rising = 0;
    c.reserved60 = 0;
    c.reserved64 = 0;
    c.reserved65 = 0;
    c.reserved1356 = 0;
    c.reserved1357 = 0;
    c.reserved1404 = 0;
    c.reserved1408 = 0;
    c.reserved1416 = 0.0f;
    c.reserved1420 = 0;
    c.reserved1428 = 0;
    c.reserved1432 = 0;
    c.reserved1436 = 0;
    c.reserved1444 = 0;
    c.reserved1448 = 0;
    c.reserved1452 = 0.0f;
    c.running = 0;
    c.facing = FacingDown;
    for (int j = 0; j < count; ++j) {
      c.killsOf[j] = 0;
      c.killedBy[j] = 0;
    }
    c.deaths = 0;
    c.kills = 0;
    c.healTimer = 0;
    c.levelUpTimer = 0;
    c.experience = 0;
    c.hitFlash = 0;
    c.sideView = 0;
    c.fallTimer = 0;
    c.viewSwitchTimer = 0;
    c.fallDepth = 0;
    c.clinging = 0;
    c.revealed = 0;
    c.scriptA = 0;
    c.scriptB = 0;
    c.scriptACounter = 0;
    c.scriptBCounter = 0;
    c.chapter = 0;
    c.itemNotice = 0;
    c.emote = 0;
    c.saveCheck = 0;
    c.transparent = 0;
    c.transparencyTimer = 0;
    c.moving = 0;
    c.jumpLayer = 0;
    c.talking = 0;
    c.fionSpeaking = 0;
    c.guideStep = 0;
    for (int& v : c.storyValues) v = 0;
    for (int& v : c.inventory) v = 0;
  }
}

bool LevelUp(int row, int slot) {
  if (row < 0 || row >= kGrowthRows || slot < 0 || slot >= kFighterSlots) return false;
  const GrowthRow& g = G().rec.growth[row];
  Character& c = Fighter(slot);
  const int level = c.level;
  if (level == INT_MAX) return false;
  const float a = g.expFactorA;
  const float b = g.expFactorB;
  const float s = g.growthScale;
  // The test uses the exact product, the cost the truncated factors.
  if (static_cast<float>(c.experience) < static_cast<float>(level) * a * b) return false;
  c.experience = SaturatingAdd(c.experience, -WholeProduct(b, a, level));

  float m = static_cast<float>(level) * (g.hpGrowth * s);
  c.maxHp += m;
  c.hp += m;
  m = static_cast<float>(level) * (g.staminaGrowth * s);
  c.maxStamina += m;
  c.stamina += m;
  c.attack = SaturatingAdd(c.attack, WholeProduct(s, g.attackGrowth, level));
  c.defence = SaturatingAdd(c.defence, WholeProduct(g.defenceGrowth, s, level));
  c.speed = c.speed + static_cast<float>(level) * (g.speedGrowth * s) * 0.5f;
  c.baseSpeed += c.speed / 10.0f;
  c.level = level + 1;
  c.levelUpTimer = 30;
  return true;
}

void GainLevels(int slot) {
  if (slot < 0 || slot >= kFighterSlots) return;
  for (int row = 0; row < kGrowthRows; ++row) {
    const GrowthRow& g = G().rec.growth[row];
    if (g.id != Fighter(slot).characterId) continue;
    // A row that asks for no experience (or for a negative or undefined
    // amount) would level up for ever.
    const float need = g.expFactorA * g.expFactorB;
    if (!(need > 0.0f) || !std::isfinite(need)) continue;
    for (int n = 0; n < kMaxLevelUpsPerRow && LevelUp(row, slot); ++n) {
    }
  }
}

}  // namespace vsp
