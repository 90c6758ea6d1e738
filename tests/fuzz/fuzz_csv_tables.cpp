// The CSV tables under data/excel: the first input byte picks the table, the
// rest is its file. After loading, the harness uses the table the way the
// game first does (a new game's stats, level-ups, weapons given, a turret
// shot flying, ghosts walking), so that converted values reach their users.
#include "fighter/fighter.h"
#include "frame/game_state.h"
#include "frame/stages.h"
#include "fuzz_support.h"

namespace {

using namespace vsp;

struct Table {
  const char* path;
  void (*load)();
  void (*use)();
};

void NewGameStats() { StartNewGame(); }

void Growth() {
  Character& hero = G().rec.fighters[0];
  hero.level = 1;
  hero.experience = 1000000;
  GainLevels(0);
}

void Weapons() {
  for (int kind = 1; kind <= kWeaponKinds; ++kind) GiveWeapon(kind, 0);
  RefillMagazines(0);
  ViewZoom(0);
}

void Shots() {
  for (int code = 127; code <= 130; ++code) TurretShot(code, 5, 8, 5);
  for (int frame = 0; frame < 8; ++frame) UpdateBullets(kBulletOwners);
  DrawBullets(0, 320.0f, 240.0f, 1, 1.0f);
}

void Ghosts() {
  for (int frame = 0; frame < 4; ++frame) {
    for (int slot = 0; slot < 3; ++slot) UpdateMob(slot);
  }
  for (int slot = 0; slot < 3; ++slot) DrawMob(0, slot, 320.0f, 240.0f, 1.0f);
}

const Table kTables[] = {
    {"data/excel/character/初期キャラクター情報.csv", LoadInitialCharacterTable, NewGameStats},
    {"data/excel/character/キャラクター成長率情報.csv", LoadGrowthTable, Growth},
    {"data/excel/weapon/武器情報.csv", LoadWeaponTable, Weapons},
    {"data/excel/weapon/近接武器情報.csv", LoadMeleeTable, Weapons},
    {"data/excel/bullet/弾丸情報.csv", LoadBulletTable, Shots},
    {"data/excel/mob/モンスター情報.csv", LoadMobTable, Ghosts},
};
constexpr int kTableCount = sizeof(kTables) / sizeof(kTables[0]);

// A player and three ghosts on the second floor of an empty house.
void PlaceActors() {
  GameRecords& r = G().rec;
  Character& hero = r.fighters[0];
  hero.x = hero.y = 10 * 48 + 24;
  hero.z = 8 * 48 + 24;
  for (int slot = 0; slot < 3; ++slot) {
    Mob& m = r.mobs[slot];
    m.kind = 1;
    m.x = hero.x + 96.0f * (slot + 1);
    m.y = hero.y;
    m.z = hero.z;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnterScratchFolder({});
  fuzz::EnsurePlatform();
  fuzz::ResetGame();
  SetFighterDefaults();
  PlaceActors();
  const fuzz::Selected in = fuzz::Select(data, size, kTableCount);
  const Table& t = kTables[in.choice];
  fuzz::WriteFile(t.path, in.data, in.size);
  t.load();
  t.use();
  fuzz::RemoveFile(t.path);
  return 0;
}
