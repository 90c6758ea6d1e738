// The turrets' shots: the bullet table and pictures, firing, flight, hits and
// drawing.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "fighter/fighter.h"
#include "frame/stages.h"
#include "frame/table_reader.h"
#include "platform/platform.h"
#include "platform/saturate.h"

namespace vsp {

namespace {

constexpr const char* kBulletPath = "data/excel/bullet/弾丸情報.csv";
constexpr int kTurretShotKind = 2;
constexpr int kBulletRecords = kBulletOwners * kBulletKinds * kBulletsPerKind;
constexpr double kPi = 3.14159265358979323846;

float Dist2(float ax, float ay, float az, float bx, float by, float bz) {
  const float dx = ax - bx;
  const float dy = ay - by;
  const float dz = az - bz;
  return dx * dx + dy * dy + dz * dz;
}

// The square of the sum of two radii, summed as floats: radii come from
// saved records, and an int sum of two large ones would overflow.
float Reach2(int a, int b) {
  const float reach = static_cast<float>(a) + static_cast<float>(b);
  return reach * reach;
}

// The picture sheet of a shot kind, or nullptr for kinds that are not drawn.
const ImageHandle* SheetOf(int kind) {
  BulletImages& im = G().rec.bulletImages;
  switch (kind) {
    case 2: return im.handgun;
    case 4: return im.subMachineGun;
    case 5: return im.sniperRifle;
    default: return nullptr;
  }
}

}  // namespace

namespace {

// Flat index of [owner][kind][i], or -1 outside the array.
int BulletIndex(int owner, int kind, int i) {
  // Kind k lives at index k of its owner, so kind 20 of an owner is the
  // record after its last: counted flat, as the update and the save do.
  const int index = (owner * kBulletKinds + kind) * kBulletsPerKind + i;
  if (owner < 0 || kind < 0 || i < 0 || i >= kBulletsPerKind || index >= kBulletRecords) return -1;
  return index;
}

}  // namespace

const Bullet* PeekBullet(int owner, int kind, int i) {
  const int index = BulletIndex(owner, kind, i);
  return index < 0 ? nullptr : &G().rec.bullets[0][0][0] + index;
}

Bullet* BulletAt(int owner, int kind, int i) {
  const int index = BulletIndex(owner, kind, i);
  if (index < 0) return nullptr;
  MarkBullet(index);
  return &G().rec.bullets[0][0][0] + index;
}

int FacingAngle(int facing) {
  static constexpr int kAngles[8] = {270, 90, 0, 180, 225, 315, 45, 135};
  return facing >= 0 && facing < 8 ? kAngles[facing] : 0;
}

void LoadBulletImages() {
  BulletImages& im = G().rec.bulletImages;
  plat::LoadCutImage("data/graphics/bullet/拳銃の弾総合.png", 8, 8, 1, 48, 48, im.handgun);
  plat::LoadCutImage("data/graphics/bullet/サブマシンガンの弾総合.png", 8, 8, 1, 48, 48, im.subMachineGun);
  plat::LoadCutImage("data/graphics/bullet/スナイパーライフルの弾総合.png", 8, 8, 1, 48, 48, im.sniperRifle);
}

void LoadBulletTable() {
  ReadCsvTable(kBulletPath, 2, 11, kBulletTableRows, [](int r, int column, const char* text) {
    BulletTableRow& row = G().rec.bulletTable[r];
    const int i = std::atoi(text);
    const float f = static_cast<float>(std::atof(text));
    switch (column) {
      case 0: row.id = i; break;
      case 1: row.speed = i; break;
      case 2: row.radius = i; break;
      case 3: row.muzzleAlong = f; break;
      case 4: row.muzzleAcross = f; break;
      case 5: row.damage = i; break;
      case 6: row.life = i; break;
      case 7: row.column7 = i; break;
      case 8: row.column8 = i; break;
      case 9: row.impactSpeed = f; break;
      case 10: row.impactFrames = i; break;
      default: break;
    }
  });
}

void TurretShot(int code, int row, int storey, int column) {
  int facing;
  switch (code) {
    case 127: facing = 2; break;
    case 128: facing = 0; break;
    case 129: facing = 3; break;
    case 130: facing = 1; break;
    default: return;
  }
  const int t = FacingAngle(facing);
  Bullet* shot = nullptr;
  for (int i = 0; i < kBulletsPerKind && !shot; ++i) {
    if (PeekBullet(0, kTurretShotKind, i)->kind == 0) shot = BulletAt(0, kTurretShotKind, i);
  }
  if (!shot) return;

  const BulletTableRow& r = G().rec.bulletTable[kTurretShotKind - 1];
  shot->angle = static_cast<float>(t);
  shot->speed = r.speed;
  shot->radius = r.radius;
  shot->damage = r.damage;
  shot->life = r.life;
  shot->impactSpeed = r.impactSpeed;
  shot->impactFrames = r.impactFrames;
  shot->kind = kTurretShotKind;

  const float cx = static_cast<float>(column * 48 + 24);
  const float cy = static_cast<float>(row * 48 + 24);
  const float a = r.muzzleAlong;
  const float b = r.muzzleAcross;
  if (t == 315 || t < 90) shot->x = cx + a;
  else if (t == 90) shot->x = cx + a / 2;
  else if (t == 270) shot->x = cx - a / 2;
  else shot->x = cx - a;
  if (t == 90) shot->y = cy - b;
  else if (t > 180 && t < 360) shot->y = cy + b;
  else shot->y = cy;
  shot->z = static_cast<float>(storey * 48 + 72);
}

namespace {

// One frame of the shot in record [o][k + 1][i], if there is one.
void UpdateShot(int owners, int o, int k, int i) {
  const Bullet* seen = PeekBullet(o, k + 1, i);
  if (!seen || seen->kind <= 0) {
    ShotGone(BulletIndex(o, k + 1, i));
    return;
  }
  Bullet* b = BulletAt(o, k + 1, i);
  if (MoveBullet(owners, o, k, i) == 1)
    b->kind = 0;
  else if (b->life == 0)
    b->kind = 0;
  // A saved game can bring back any life: one already below zero never
  // runs out, and counting it down must not wrap past the lowest value.
  if (b->life > std::numeric_limits<std::int32_t>::min()) b->life -= 1;
}

}  // namespace

void UpdateBullets(int owners) {
  if (owners > kBulletOwners) owners = kBulletOwners;
  if (owners <= 0) return;
  // Owner 0's records are the saved ones, whose possible shots are marked:
  // only those are visited, in the order of the whole scan.
  constexpr int kSavedEnd = kSavedBulletFirst + kSavedBulletCount;
  for (int f = NextShotFrom(kSavedBulletFirst); f < kSavedEnd; f = NextShotFrom(f + 1)) {
    UpdateShot(owners, 0, f / kBulletsPerKind - 1, f % kBulletsPerKind);
  }
  for (int o = 1; o < owners; ++o) {
    for (int k = 0; k < kBulletKinds; ++k) {
      for (int i = 0; i < kBulletsPerKind; ++i) UpdateShot(owners, o, k, i);
    }
  }
}

void UpdateBullets() { UpdateBullets(1); }

int MoveBullet(int, int owner, int kindIndex, int i) {
  Bullet* b = BulletAt(owner, kindIndex + 1, i);
  if (!b || owner >= kFighterSlots) return 1;
  const double theta = static_cast<double>(b->angle) * kPi / 180.0;
  const double stepX = b->speed * std::cos(theta);
  const double stepY = -b->speed * std::sin(theta);
  b->x = static_cast<float>(b->x + stepX);
  b->y = static_cast<float>(b->y + stepY);

  Character& player = G().rec.fighters[owner];
  if (!player.transparent &&
      Dist2(b->x, b->y, b->z, player.x, player.y, player.z) <= Reach2(b->radius, 23)) {
    ApplyDamage(5000, 1, 0);
    return 1;
  }

  Companion& fion = G().rec.companion;
  if (Dist2(b->x, b->y, b->z, fion.x, fion.y, fion.z) <= Reach2(b->radius, 23)) {
    fion.deathTimer = 64;
    // The view follows the player: she is moved to him so his death shows.
    player.x = fion.x;
    player.y = fion.y;
    player.z = fion.z;
    return 1;
  }

  bool reachedMob = false;
  for (Mob& m : G().rec.mobs) {
    if (m.kind == 0) continue;
    if (Dist2(b->x, b->y, b->z, m.x, m.y, m.z) <= Reach2(b->radius, m.bodyRadius)) {
      m.vanishTimer = 64;
      reachedMob = true;
    }
  }
  if (reachedMob) return 1;

  if (BulletWallStep(b->x, b->y, b->z, b->radius, static_cast<float>(stepX), static_cast<float>(stepY)) == 1) {
    return 1;
  }
  return 0;
}

void DrawBullets(int viewSlot, float sx, float sy, int, float s) {
  if (viewSlot < 0 || viewSlot >= kFighterSlots) return;
  if (!(s > 0.0f)) s = 1.0f;
  const Character& f = G().rec.fighters[viewSlot];
  float ox = sx - (f.x + 24.0f) / s;
  float oy = sy - (f.y + 24.0f) / s;
  if (f.sideView) {
    if (f.sideAxis == 2) ox = sx - (f.y + 24.0f) / s;
    oy = sy - (f.z + 24.0f) / s;
  }
  for (int k = 0; k < kBulletKinds; ++k) {
    for (int i = 0; i < kBulletsPerKind; ++i) {
      const Bullet* b = PeekBullet(0, k + 1, i);
      if (!b || b->kind <= 0) continue;
      const ImageHandle* sheet = SheetOf(b->kind);
      if (!sheet) continue;
      int d = plat::SaturatingInt(b->angle) / 45;
      if (f.sideView && f.sideAxis == 2) d = d == 6 ? 0 : 4;
      d = ((d % 8) + 8) % 8;  // angles outside 0..359 wrap onto the sheet
      const ImageHandle image = sheet[d];

      if (!f.sideView) {
        if (!OnScreen(f.x, f.y, b->x, b->y, s)) continue;
        if (plat::SaturatingInt(b->z / 48.0f) != plat::SaturatingInt(f.z / 48.0f)) continue;
        plat::DrawImageStretch(ox + b->x / s, oy + b->y / s, ox + (b->x + 48.0f) / s,
                               oy + (b->y + 48.0f) / s, image, 1);
        continue;
      }
      // Cells apart along the view's depth; positions from a damaged save
      // may be anything, so the difference is taken in 64 bits.
      long long depth;
      float h;
      if (f.sideAxis == 2) {
        depth = static_cast<long long>(plat::SaturatingInt(b->x / 48.0f)) - plat::SaturatingInt(f.x / 48.0f);
        h = b->y;
        depth = -depth;  // axis 2 looks along -x: +1 column is one nearer
      } else {
        depth = static_cast<long long>(plat::SaturatingInt(b->y / 48.0f)) - plat::SaturatingInt(f.y / 48.0f);
        h = b->x;
      }
      int brightness;
      switch (depth) {
        case -2: brightness = 120; break;
        case -1: brightness = 175; break;
        case 0: brightness = 255; break;
        default: continue;
      }
      plat::SetBrightness(brightness, brightness, brightness);
      plat::DrawImageStretch(ox + h / s, oy + b->z / s, ox + (h + 48.0f) / s, oy + (b->z + 48.0f) / s,
                             image, 1);
      plat::SetBrightness(255, 255, 255);
    }
  }
}

}  // namespace vsp
