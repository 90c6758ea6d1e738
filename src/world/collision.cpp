// Movement and collision against the map: wall push-out in the top view,
// standing on and bumping into solid cells in the side view, bullets against
// walls (and vases), the fall depth, and the pickups.
#include <algorithm>
#include <cmath>

#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "world/world.h"

namespace vsp {

namespace {

// Radius of a fighter's circle, used both for the touch test and for the push-out distance.
constexpr float kFighterRadius = 23.0f;
// Compared with a difference of squared distances in WallStepFighter.
constexpr float kDeepInWall = 2304.0f;  // 48 squared

float Dist2(float ax, float ay, float bx, float by) {
  const float dx = ax - bx, dy = ay - by;
  return dx * dx + dy * dy;
}

// Angle at corner p between the edge p -> q and the direction p -> c.
float CornerAngle(float px, float py, float qx, float qy, float cx, float cy) {
  const float ex = qx - px, ey = qy - py;
  const float vx = cx - px, vy = cy - py;
  // atan2 of the cross and dot products gives a signed angle. For example, p = (0,0), q = (1,0)
  // and c = (1,1) give pi/4.
  return std::atan2(ex * vy - ey * vx, ex * vx + ey * vy);
}

bool InRightAngle(float a) { return a >= 0.0f && a <= static_cast<float>(M_PI / 2); }

// Moves (x, y) straight away from its nearest wall point (nx, ny) until the two are radius apart.
// For example, a point at (10,0) with the wall point at (0,0) and radius 23 ends at (23,0). NaN,
// zero and out-of-reach distances leave the point alone.
void PushOut(float& x, float& y, float nx, float ny, float radius) {
  const float d2 = Dist2(x, y, nx, ny);
  if (!(d2 < radius * radius) || d2 == 0.0f) return;
  const float d = std::sqrt(d2);
  const float ux = (x - nx) / d, uy = (y - ny) / d;
  x += ux * (radius - d);
  y += uy * (radius - d);
}

}  // namespace

// Corners are listed in order (-h,-h), (+h,-h), (+h,+h), (-h,+h) around the centre. The three
// tests are: a corner inside the circle; the centre inside the square; an edge segment within the
// radius.
bool CircleTouchesSquare(float cx, float cy, float radius, float sx, float sy) {
  const float h = static_cast<float>(kHalfCell);
  const float px[4] = {sx - h, sx + h, sx + h, sx - h};
  const float py[4] = {sy - h, sy - h, sy + h, sy + h};
  const float r2 = radius * radius;
  for (int i = 0; i < 4; ++i) {
    if (Dist2(px[i], py[i], cx, cy) < r2) return true;
  }
  // The angle at corner 0 lies in [0, pi/2] only when the centre is at or past that corner in both
  // x and y. At corner 2 the same holds only when the centre is at or before that corner. Together
  // they mean the centre lies in the closed square.
  if (InRightAngle(CornerAngle(px[0], py[0], px[1], py[1], cx, cy)) &&
      InRightAngle(CornerAngle(px[2], py[2], px[3], py[3], cx, cy))) {
    return true;
  }
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const float ex = px[j] - px[i], ey = py[j] - py[i];
    // The projection of the centre onto the edge, clamped to the segment, gives the edge's nearest
    // point.
    float t = ((cx - px[i]) * ex + (cy - py[i]) * ey) / (ex * ex + ey * ey);
    t = std::clamp(t, 0.0f, 1.0f);
    if (Dist2(px[i] + t * ex, py[i] + t * ey, cx, cy) <= r2) return true;
  }
  return false;
}

int FighterTouchesCell(int record, float x, float y) {
  // Out-of-range records count as not touching.
  if (record < 0 || record >= kCellCount) return 0;
  const CellRecord& c = G().rec.cells[record];
  return CircleTouchesSquare(x, y, kFighterRadius, static_cast<float>(c.centreX),
                             static_cast<float>(c.centreY))
             ? 1
             : 0;
}

void WallStepFighter(int fighter, float dx, float dy) {
  Character& f = G().rec.fighters[fighter];
  // The move direction (dx, dy) only breaks ties between equally near walls.
  const int wall = NearestBlockingCell(f.x, f.y, CellOf(f.z), dx, dy);
  if (wall < 0) return;
  const CellRecord& c = G().rec.cells[wall];
  const float cx = static_cast<float>(c.centreX), cy = static_cast<float>(c.centreY);
  const float h = static_cast<float>(kHalfCell);
  const float nx = std::clamp(f.x, cx - h, cx + h);
  const float ny = std::clamp(f.y, cy - h, cy + h);

  const int open = NearestOpenCell(f.x, f.y, f.z);
  // Relocate when no open cell is near, or when the open cell's centre is farther than the wall's
  // centre by at least 48 squared. For example, open at 60 and wall at 30 give 3600 - 900 = 2700,
  // so the fighter relocates.
  if (open < 0 || Dist2(f.x, f.y, static_cast<float>(G().rec.cells[open].centreX),
                        static_cast<float>(G().rec.cells[open].centreY)) -
                          Dist2(f.x, f.y, cx, cy) >=
                      kDeepInWall) {
    RelocateFighter(fighter, wall);
    return;
  }
  // The centre is inside the wall square, so PushOut has no direction. The fighter moves to the
  // nearest open cell, excluding this wall.
  if (f.x == nx && f.y == ny) {
    RelocateFighter(fighter, wall);
    return;
  }
  PushOut(f.x, f.y, nx, ny, kFighterRadius);
}

void WallStepMob(int slot) {
  if (slot < 0 || slot >= kMobSlots) return;
  Mob& m = G().rec.mobs[slot];
  const int wall = NearestBlockingCell(m.x, m.y, CellOf(m.z), 0.0f, 0.0f);
  if (wall < 0) return;
  // Wall-passing mobs are only flagged and never moved.
  if (m.passesWalls) {
    m.touchedWall = 1;
    return;
  }
  const CellRecord& c = G().rec.cells[wall];
  const float cx = static_cast<float>(c.centreX), cy = static_cast<float>(c.centreY);
  const float h = static_cast<float>(kHalfCell);
  const float nx = std::clamp(m.x, cx - h, cx + h);
  const float ny = std::clamp(m.y, cy - h, cy + h);
  // An actor whose centre sits on the wall has no direction to be pushed in
  // and stays where it is.
  PushOut(m.x, m.y, nx, ny, static_cast<float>(m.bodyRadius));
}

void SolidCellStep(int fighter, int mode) {
  Character& f = G().rec.fighters[fighter];
  const bool axis2 = f.sideAxis == 2;
  // h aliases the horizontal coordinate of the side view: y on axis 2, x otherwise.
  float& h = axis2 ? f.y : f.x;
  const int solid = NearestSolidCellSide(f.sideAxis, f.x, f.y, f.z - 48.0f);
  if (solid < 0) {
    if (mode == 1) {
      f.grounded = 0;
      // jumpLayer takes the current level only while it is zero, and landing resets it.
      if (f.jumpLayer == 0) f.jumpLayer = CellOf(f.z);
    }
    return;
  }
  const CellRecord& c = G().rec.cells[solid];
  const float hc = static_cast<float>(axis2 ? c.centreY : c.centreX);
  const float zc = static_cast<float>(c.centreZ);
  // The fighter spans h ± 10 horizontally and f.z - 69 .. f.z - 27 vertically. Each is tested
  // against the cell's ± 24 around its centre.
  const bool contact = hc + 24.0f > h - 10.0f && h + 10.0f > hc - 24.0f && zc + 24.0f > f.z - 69.0f &&
                       f.z - 27.0f > zc - 24.0f;
  if (contact && mode == 1) {
    // Mode 1 lands the fighter at zc + 3 when f.z - 48 is below the centre and sets it to zc + 93
    // when above. Exactly equal changes nothing.
    if (f.z - 48.0f < zc) {
      f.grounded = 1;
      f.jumping = 0;
      f.rising = 0;
      f.jumpLayer = 0;
      f.z = zc + 3.0f;
    } else if (f.z - 48.0f > zc) {
      f.jumping = 0;
      f.rising = 0;
      f.z = zc + 93.0f;
    }
  } else if (contact && mode == 2) {
    // Mode 2 puts the fighter 34 pixels to the side of the cell centre it is on. An exact tie goes
    // to hc - 34.
    h = h > hc ? hc + 34.0f : hc - 34.0f;
  } else if (!contact && mode == 1) {
    // Without contact, the fighter starts falling only if its own cell has no map code.
    if (MapCode(CellOf(f.x), CellOf(f.y), CellOf(f.z)) == 0) {
      f.grounded = 0;
      if (f.jumpLayer == 0) f.jumpLayer = CellOf(f.z);
    }
  }
  if (f.grounded) {
    // The floor cell is the solid cell when that cell is on the fighter's level, and the fighter's
    // own cell otherwise.
    if (c.cellZ == CellOf(f.z)) {
      f.floorCellX = c.cellX;
      f.floorCellY = c.cellY;
    } else {
      f.floorCellX = CellOf(f.x);
      f.floorCellY = CellOf(f.y);
    }
  }
}

int BulletWallStep(float x, float y, float z, int radius, float dx, float dy) {
  const Character& heroine = G().rec.fighters[0];
  int hit = -1;
  float px, py, sx, sy;
  // Fighter 0's view decides the test for every bullet. The side view compares in the plane of
  // horizontal and height; the top view compares in x and y.
  if (heroine.sideView) {
    hit = NearestSolidCellSide(heroine.sideAxis, x, y, z - 48.0f);
    if (hit < 0) return 0;
    const CellRecord& c = G().rec.cells[hit];
    const bool axis2 = heroine.sideAxis == 2;
    sx = static_cast<float>(axis2 ? c.centreY : c.centreX);
    sy = static_cast<float>(c.centreZ);
    px = axis2 ? y : x;
    py = z - 48.0f;
  } else {
    hit = NearestBlockingCell(x, y, CellOf(z), dx, dy);
    if (hit < 0) return 0;
    const CellRecord& c = G().rec.cells[hit];
    sx = static_cast<float>(c.centreX);
    sy = static_cast<float>(c.centreY);
    px = x;
    py = y;
  }
  if (!CircleTouchesSquare(px, py, static_cast<float>(radius), sx, sy)) return 0;
  const CellRecord& c = G().rec.cells[hit];
  if (MapCode(c.cellX, c.cellY, c.cellZ) == 111) {
    // The vase breaks and leaves a trophy on the floor of its storey.
    SetMapCode(c.cellX, c.cellY, c.cellZ, 0);
    SetCellBlocked(c.cellX, c.cellY, c.cellZ, false);
    SetCharacterCode(c.cellX, c.cellY, c.cellZ + 1, 300);
    PlaySe(SePotBreak);
  }
  return 1;
}

int FallDepth(float x, float y, float z) {
  const int cx = CellOf(x), cy = CellOf(y);
  int level = CellOf(z);
  if (!InGrid(cx, cy, level)) return 0;
  int count = 0;
  // Counts empty map cells from the query level toward higher level numbers. It stops at a map
  // code, at object 123 or 125, or at the grid's end. Two empty cells above a floor give 14.
  while (level < kMapLevels && count < kMapLevels && MapCode(cx, cy, level) == 0) {
    const int object = CharacterCode(cx, cy, level);
    if (object == 123 || object == 125) break;
    ++count;
    ++level;
  }
  return 7 * count;
}

void TopViewPickups(int fighter) {
  Character& f = G().rec.fighters[fighter];
  if (f.jumping && f.sideView == 0) return;
  const int level = CellOf(f.z);
  const int weapon = NearestPickup(level, 1, f.x, f.y);
  const int item = NearestPickup(level, 2, f.x, f.y);
  const CellRecord* cells = G().rec.cells;
  if (weapon >= 0 && FighterTouchesCell(weapon, f.x, f.y)) {
    const CellRecord& c = cells[weapon];
    GiveWeapon(CharacterCode(c.cellX, c.cellY, level), fighter);
    // The cell still holds the weapon's code while SpawnWeapon runs, so this cell cannot be picked
    // as an empty spot. Resetting it to 101 afterwards makes it an empty spot again.
    SpawnWeapon();
    SetCharacterCode(c.cellX, c.cellY, level, 101);
  }
  if (item >= 0 && FighterTouchesCell(item, f.x, f.y)) {
    const CellRecord& c = cells[item];
    PickUpItem(fighter, CharacterCode(c.cellX, c.cellY, level));
    // An item cell becomes 0, not 102, so PlaceOnSpot never refills it.
    SetCharacterCode(c.cellX, c.cellY, level, 0);
    PlaySe(SeItemGet);
  }
}

void SideViewKeyItemPickups(int fighter) {
  Character& f = G().rec.fighters[fighter];
  const int item = NearestKeyItemSide(f.sideAxis, f.x, f.y, f.z);
  if (item < 0) return;
  const CellRecord& c = G().rec.cells[item];
  const float h = f.sideAxis == 2 ? f.y : f.x;
  const float hc = static_cast<float>(f.sideAxis == 2 ? c.centreY : c.centreX);
  const float zc = static_cast<float>(c.centreZ);
  // The pickup reach is 34 pixels along the view's horizontal and 45 pixels in height.
  if (std::fabs(hc - h) < 34.0f && std::fabs(zc - f.z) < 45.0f) {
    PickUpItem(fighter, CharacterCode(c.cellX, c.cellY, c.cellZ));
    SetCharacterCode(c.cellX, c.cellY, c.cellZ, 0);
    PlaySe(SeItemGet);
  }
}

}  // namespace vsp
