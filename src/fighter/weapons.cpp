// The weapon and melee tables (one copy per fighter), weapon pickup, the
// refill on death, the view zoom and the weapon pictures.
#include <cmath>
#include <cstdlib>

#include "fighter/fighter.h"
#include "frame/stages.h"
#include "frame/table_reader.h"
#include "frame/text.h"

namespace vsp {

namespace {

// Read by LoadWeaponTable and LoadMeleeTable respectively.
constexpr const char* kWeaponPath = "data/excel/weapon/武器情報.csv";
constexpr const char* kMeleePath = "data/excel/weapon/近接武器情報.csv";

// atoi and atof return 0 for text that is not a number, so empty or bad cells load as zero.
int Int(const char* text) { return std::atoi(text); }
float Real(const char* text) { return static_cast<float>(std::atof(text)); }

}  // namespace

void LoadWeaponImages() {
  WeaponImages& im = G().rec.weaponImages;
  plat::LoadCutImage("data/graphics/weapon/拳銃総合.png", 16, 2, 8, 48, 48, im.handgun);
  plat::LoadCutImage("data/graphics/weapon/サブマシンガン総合.png", 16, 2, 8, 48, 48, im.subMachineGun);
  plat::LoadCutImage("data/graphics/weapon/素手総合.png", 16, 2, 8, 48, 48, im.bareHands);
  plat::LoadCutImage("data/graphics/weapon/剣総合.png", 16, 2, 8, 48, 48, im.sword);
  plat::LoadCutImage("data/graphics/weapon/盾総合.png", 16, 2, 8, 48, 48, im.shield);
  plat::LoadCutImage("data/graphics/weapon/スナイパーライフル総合.png", 16, 2, 8, 80, 80, im.sniperRifle);
  plat::LoadCutImage("data/graphics/weapon/武器耐久総合.png", 2, 2, 1, 100, 10, im.weaponDurability);
  plat::LoadCutImage("data/graphics/weapon/盾耐久総合.png", 2, 2, 1, 100, 10, im.shieldDurability);
  im.handgunShot = plat::LoadImage("data/graphics/weapon/拳銃弾.png");
  im.subMachineGunShot = plat::LoadImage("data/graphics/weapon/サブマシンガン弾.png");
  im.sniperRifleShot = plat::LoadImage("data/graphics/weapon/スナイパーライフル弾.png");
  im.reloadWarning = plat::LoadImage("data/graphics/weapon/リロード警告文.png");
  im.equipScreen = plat::LoadImage("data/graphics/weapon/装備武器画面.png");
  const char* face = Sjis("メイリオ");
  im.fonts[0] = plat::CreateFont(face, 20, 7, plat::FontAntialiasEdge);
  im.fonts[1] = plat::CreateFont(face, 15, 7, plat::FontAntialiasEdge);
  im.fonts[2] = plat::CreateFont(face, 12, 6, plat::FontAntialiasEdge);
}

// Columns 0 to 13 are handled. Each cell is written into every fighter's row, so each slot owns a
// separate copy it can spend. Columns 1 and 2 also fill loaded and initialReserve, which
// GiveWeapon and RefillMagazines restore from.
void LoadWeaponTable() {
  ReadCsvTable(kWeaponPath, 2, 14, kWeaponKinds, [](int r, int column, const char* text) {
    for (int f = 0; f < kFighterSlots; ++f) {
      WeaponRow& row = G().rec.weaponTable[f][r];
      switch (column) {
        case 0: row.id = Int(text); break;
        case 1: row.magazine = row.loaded = Int(text); break;
        case 2: row.reserve = row.initialReserve = Int(text); break;
        case 3: case 4: case 5: case 6: row.column3to6[column - 3] = Int(text); break;
        case 7: row.weaponClass = Int(text); break;
        case 8: row.column8 = Real(text); break;
        case 9: row.column9 = Int(text); break;
        case 10: row.column10 = Real(text); break;
        case 11: row.viewZoom = Real(text); break;
        case 12: row.column12 = Real(text); break;
        case 13: row.column13 = Int(text); break;
        default: break;
      }
    }
  });
}

void LoadMeleeTable() {
  ReadCsvTable(kMeleePath, 2, 8, kWeaponKinds, [](int r, int column, const char* text) {
    for (int f = 0; f < kFighterSlots; ++f) {
      MeleeRow& row = G().rec.meleeTable[f][r];
      // The sword and shield (id 3) carries a guard besides its blade.
      const bool shield = row.id == 3;
      switch (column) {
        case 0: row.id = Int(text); break;
        case 1: row.field1 = Real(text); break;
        case 2: row.field2 = Real(text); break;
        case 3: row.field3 = Int(text); break;
        case 4:
          row.durability = Int(text);
          // Rows whose id is 3 get fixed guard values 300, 40 and 10 beside the read columns.
          if (shield) row.guardDurability = 300;
          break;
        case 5:
          row.field6 = Real(text);
          if (shield) row.field7 = 40.0f;
          break;
        case 6:
          row.field8 = Real(text);
          if (shield) row.field9 = 10.0f;
          break;
        case 7: row.field10 = Int(text); break;
        default: break;
      }
    }
  });
}

// Kinds run from 1 to kWeaponKinds, and the tables are indexed at kind − 1. An owned kind is not
// added twice. A new kind takes the first empty slot and raises weaponKind only if it is higher.
// Without a free slot, the kind is not added, but its rows are still refilled below.
void GiveWeapon(int kind, int f) {
  if (f < 0 || f >= kFighterSlots || kind < 1 || kind > kWeaponKinds) return;
  Character& c = G().rec.fighters[f];
  for (int& owned : c.weapons) {
    if (owned == kind) break;
    if (owned == 0) {
      owned = kind;
      if (c.weaponKind < kind) c.weaponKind = kind;
      break;
    }
  }
  WeaponRow& w = G().rec.weaponTable[f][kind - 1];
  // The magazine is reloaded only when both counts are empty. For example loaded 3 with reserve 0
  // keeps 3, and only the reserve is restored.
  if (w.reserve == 0 && w.loaded == 0) w.loaded = w.magazine;
  w.reserve = w.initialReserve;
  MeleeRow& m = G().rec.meleeTable[f][kind - 1];
  m.currentDurability = m.durability;
  m.currentGuardDurability = m.guardDurability;
}

void RefillMagazines(int f) {
  if (f < 0 || f >= kFighterSlots) return;
  // Kind 1 is skipped, and only rows whose weaponClass is 1 get a full magazine.
  for (int kind = 2; kind <= kWeaponKinds; ++kind) {
    WeaponRow& w = G().rec.weaponTable[f][kind - 1];
    if (w.weaponClass == 1) w.loaded = w.magazine;
  }
}

float ViewZoom(int f) {
  if (f < 0 || f >= kFighterSlots) return 1.0f;
  const int kind = G().rec.fighters[f].weaponKind;
  // An invalid slot or kind gives the neutral zoom 1.
  if (kind < 1 || kind > kWeaponKinds) return 1.0f;
  const float zoom = G().rec.weaponTable[f][kind - 1].viewZoom;
  // A missing or short weapon table leaves zeros; the view divides by this.
  if (!(zoom > 0.0f) || !std::isfinite(zoom)) return 1.0f;
  return zoom;
}

}  // namespace vsp
