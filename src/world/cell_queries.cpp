// Cell queries, relocation and placement.
//
// The queries answer as if every `CellRecord` were scanned in index order,
// but look only at the cells within two of the query point: a cell three or
// more away has its centre at least 120 pixels off, beyond the 96-pixel reach.
// Inside that window the cells are visited level by level, row by row and
// column by column, which is index order, so every tie rule holds unchanged.
#include <algorithm>
#include <cmath>

#include "frame/stages.h"
#include "world/world.h"

namespace vsp {

namespace {

struct Range {
  int lo, hi;  // inclusive, inside 0..limit - 1; empty when lo > hi
};

// The cells whose centre may lie within 96 pixels of coordinate v.
Range NearCells(float v, int limit) {
  if (!std::isfinite(v) || v < -1000.0f || v > 1.0e5f) return {0, -1};
  const int c = static_cast<int>(std::floor(v / kCellSize));
  return {std::max(0, c - 2), std::min(limit - 1, c + 2)};
}

float Dist2(float x, float y, const CellRecord& c) {
  const float dx = static_cast<float>(c.centreX) - x;
  const float dy = static_cast<float>(c.centreY) - y;
  return dx * dx + dy * dy;
}

// The blocking-cell scan with its tie rule, fed one candidate at a time.
struct BlockingScan {
  float x, y, lookX, lookY;
  int qx, qy;
  int best = -1;
  float dBest = kNearRange2;
  int mBest = 0;
  int alt = -1;
  int mAlt = 0;

  BlockingScan(float px, float py, float dx, float dy)
      : x(px), y(py), lookX(px + dx), lookY(py + dy), qx(CellOf(px)), qy(CellOf(py)) {}

  int CellDist2(const CellRecord& c) const {
    const int dx = c.cellX - qx, dy = c.cellY - qy;
    return dx * dx + dy * dy;
  }

  void Offer(int k, const CellRecord& c) {
    const float d = Dist2(x, y, c);
    if (!(d < kNearRange2)) return;
    if (d < dBest) {
      best = k;
      dBest = d;
      mBest = CellDist2(c);
      return;
    }
    const int m = CellDist2(c);
    if (m != mBest) return;
    if (alt >= 0 && mAlt == mBest) {
      if (Dist2(lookX, lookY, c) <= Dist2(lookX, lookY, G().rec.cells[alt])) alt = k;
    } else {
      alt = k;
      mAlt = m;
    }
  }

  int Result() const {
    if (best < 0) return -1;
    if (alt >= 0 && mAlt == mBest) {
      const CellRecord* cells = G().rec.cells;
      if (Dist2(lookX, lookY, cells[alt]) < Dist2(lookX, lookY, cells[best])) return alt;
    }
    return best;
  }
};

bool AcceptsPickup(int kind, int code) {
  if (kind == 1) return code >= 2 && code <= 19;
  if (kind == 2) return (code >= 600 && code <= 609) || (code >= 200 && code <= 399);
  return false;
}

// Nearest-candidate scan: strictly nearer wins, so the first of equals stays.
struct NearestScan {
  int best = -1;
  float dBest = kNearRange2;
  void Offer(int k, float d) {
    if (d < dBest) {
      best = k;
      dBest = d;
    }
  }
};

bool IsOpen(const CellRecord& c) {
  return c.blocked == 0 && MapCode(c.cellX, c.cellY, c.cellZ - 1) == 0;
}

}  // namespace

int NearestBlockingCell(float x, float y, int level, float dx, float dy) {
  const int wall = level - 1;
  if (wall < 0 || wall >= kMapLevels) return -1;
  const Range cols = NearCells(x, kMapWidth), rows = NearCells(y, kMapDepth);
  BlockingScan scan(x, y, dx, dy);
  const CellRecord* cells = G().rec.cells;
  for (int r = rows.lo; r <= rows.hi; ++r) {
    for (int c = cols.lo; c <= cols.hi; ++c) {
      const int k = CellIndexOf(c, r, wall);
      if (cells[k].blocked == kBlocked && cells[k].cellZ == wall) scan.Offer(k, cells[k]);
    }
  }
  return scan.Result();
}

int NearestPickup(int level, int kind, float x, float y) {
  // Every level's records carry the same columns and rows, so the winner is
  // always met first among the records of level 0.
  const Range cols = NearCells(x, kMapWidth), rows = NearCells(y, kMapDepth);
  NearestScan scan;
  const CellRecord* cells = G().rec.cells;
  for (int r = rows.lo; r <= rows.hi; ++r) {
    for (int c = cols.lo; c <= cols.hi; ++c) {
      const int k = CellIndexOf(c, r, 0);
      if (!AcceptsPickup(kind, CharacterCode(cells[k].cellX, cells[k].cellY, level))) continue;
      scan.Offer(k, Dist2(x, y, cells[k]));
    }
  }
  return scan.best;
}

int NearestOpenCell(float x, float y, float z, int excluded) {
  const int level = CellOf(z);
  if (level < 0 || level >= kMapLevels) return -1;
  const Range cols = NearCells(x, kMapWidth), rows = NearCells(y, kMapDepth);
  NearestScan scan;
  const CellRecord* cells = G().rec.cells;
  for (int r = rows.lo; r <= rows.hi; ++r) {
    for (int c = cols.lo; c <= cols.hi; ++c) {
      const int k = CellIndexOf(c, r, level);
      if (k == excluded || cells[k].cellZ != level || !IsOpen(cells[k])) continue;
      scan.Offer(k, Dist2(x, y, cells[k]));
    }
  }
  return scan.best;
}

namespace fullscan {

int NearestBlockingCell(float x, float y, int level, float dx, float dy) {
  BlockingScan scan(x, y, dx, dy);
  const CellRecord* cells = G().rec.cells;
  for (int k = 0; k < kCellCount; ++k) {
    if (cells[k].blocked == kBlocked && cells[k].cellZ == level - 1) scan.Offer(k, cells[k]);
  }
  return scan.Result();
}

int NearestPickup(int level, int kind, float x, float y) {
  NearestScan scan;
  const CellRecord* cells = G().rec.cells;
  for (int k = 0; k < kCellCount; ++k) {
    if (!AcceptsPickup(kind, CharacterCode(cells[k].cellX, cells[k].cellY, level))) continue;
    const float d = Dist2(x, y, cells[k]);
    if (d < kNearRange2) scan.Offer(k, d);
  }
  return scan.best;
}

int NearestOpenCell(float x, float y, float z, int excluded) {
  const int level = CellOf(z);
  NearestScan scan;
  const CellRecord* cells = G().rec.cells;
  for (int k = 0; k < kCellCount; ++k) {
    if (k == excluded || cells[k].cellZ != level || !IsOpen(cells[k])) continue;
    const float d = Dist2(x, y, cells[k]);
    if (d < kNearRange2) scan.Offer(k, d);
  }
  return scan.best;
}

}  // namespace fullscan

int CellRecordOf(int level, int row, int column) {
  const int k = CellIndexOf(column, row, level);
  return k < 0 ? kCellCount : k;
}

namespace {

// The twelve cells of the side-view queries: for each level from z/48 - 1 to
// z/48 + 2, one step back, the cell itself and one step forward along the
// horizontal axis, at the query's depth.
template <typename Counts, typename VerticalDistance2>
int SideScan(int axis, float x, float y, float z, Counts counts, VerticalDistance2 dz2) {
  const int cx = CellOf(x), cy = CellOf(y), cz = CellOf(z);
  const CellRecord* cells = G().rec.cells;
  int best = -1;
  float dBest = 442368.0f;
  for (int k = cz - 1; k <= cz + 2; ++k) {
    for (int step = -1; step <= 1; ++step) {
      const int col = axis == 2 ? cx : cx + step;
      const int row = axis == 2 ? cy + step : cy;
      const int i = CellIndexOf(col, row, k);
      if (i < 0 || !counts(col, row, k)) continue;
      const CellRecord& c = cells[i];
      const float d = Dist2(x, y, c) + dz2(c);
      if (d < dBest) {
        best = i;
        dBest = d;
      }
    }
  }
  return best;
}

}  // namespace

int NearestSolidCellSide(int axis, float x, float y, float z) {
  return SideScan(
      axis, x, y, z,
      [](int c, int r, int k) {
        if (MapCode(c, r, k) != 0) return true;
        return IsBlockingCharacter(CharacterCode(c, r, k));
      },
      [z](const CellRecord& c) {
        const float d = static_cast<float>(c.centreZ) - z;
        return d * d;
      });
}

int NearestKeyItemSide(int axis, float x, float y, float z) {
  // Heights count from the centre of the level above the query's level.
  const int top = CellOf(z) - 1;
  return SideScan(
      axis, x, y, z,
      [](int c, int r, int k) {
        const int code = CharacterCode(c, r, k);
        return code >= 200 && code <= 399;
      },
      [top](const CellRecord& c) {
        const float d = static_cast<float>((c.cellZ - top) * kCellSize);
        return d * d;
      });
}

// ---------------------------------------------------------------------------
// Relocation and placement

void RelocateFighter(int fighter, int blockingRecord) {
  Character& f = G().rec.fighters[fighter];
  const int open = NearestOpenCell(f.x, f.y, f.z, blockingRecord);
  if (open < 0) return;
  f.x = static_cast<float>(G().rec.cells[open].centreX);
  f.y = static_cast<float>(G().rec.cells[open].centreY);
}

void RelocateCompanion(int blockingRecord) {
  Companion& c = G().rec.companion;
  const int open = NearestOpenCell(c.x, c.y, c.z, blockingRecord);
  if (open < 0) return;
  c.x = static_cast<float>(G().rec.cells[open].centreX);
  c.y = static_cast<float>(G().rec.cells[open].centreY);
}

void PlaceFighter(int fighter) {
  const SpawnSpot* starts = G().rec.spawnSpots.lists[0];
  int chosen = -1;
  for (int i = 0; i < kPlaceFighterDraws && chosen < 0; ++i) {
    const int pick = plat::Random(kSpawnSpotsPerList - 1);
    if (starts[pick].cellX != 0) chosen = pick;
  }
  for (int i = 0; i < kSpawnSpotsPerList && chosen < 0; ++i) {
    if (starts[i].cellX != 0) chosen = i;
  }
  if (chosen < 0) return;
  Character& f = G().rec.fighters[fighter];
  f.x = static_cast<float>(CellCentre(starts[chosen].cellX));
  f.y = static_cast<float>(CellCentre(starts[chosen].cellY));
  f.z = static_cast<float>(CellCentre(starts[chosen].level));
  f.fixedX = f.x;
  f.fixedY = f.y;
}

namespace {

constexpr int kSpawnLevel = 10;

int CountOnSpawnLevel(int lo, int hi) {
  int n = 0;
  for (int r = 0; r < kMapDepth; ++r) {
    for (int c = 0; c < kMapWidth; ++c) {
      const int code = CharacterCode(c, r, kSpawnLevel);
      if (code >= lo && code <= hi) ++n;
    }
  }
  return n;
}

// Up to 60 draws from a spot list; the first used spot whose cell on the
// spawn level still holds the empty-spot code gets `code`.
void PlaceOnSpot(int list, int emptyCode, int code) {
  const SpawnSpot* spots = G().rec.spawnSpots.lists[list];
  for (int t = 0; t < 60; ++t) {
    const SpawnSpot& s = spots[plat::Random(kSpawnSpotsPerList - 1)];
    if (s.cellX != 0 && CharacterCode(s.cellX, s.cellY, kSpawnLevel) == emptyCode) {
      SetCharacterCode(s.cellX, s.cellY, kSpawnLevel, code);
      return;
    }
  }
}

}  // namespace

void SpawnWeapon() {
  if (CountOnSpawnLevel(2, 19) >= 5) return;
  int kind = plat::Random(5);
  while (kind < 2) kind = plat::Random(5);
  PlaceOnSpot(1, 101, kind);
}

void SpawnItem() {
  if (CountOnSpawnLevel(600, 608) >= 8) return;
  PlaceOnSpot(2, 102, 600 + plat::Random(8));
}

void DropCurrentWeapon(int fighter) {
  const Character& f = G().rec.fighters[fighter];
  const int cx = CellOf(f.x), cy = CellOf(f.y), cz = CellOf(f.z);
  const int code = CharacterCode(cx, cy, cz);
  if (code == 0 || code == 101) SetCharacterCode(cx, cy, cz, f.weaponKind);
}

}  // namespace vsp
