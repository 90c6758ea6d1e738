// The cell map: layer access, the per-cell records and the three layer files.
#include <cmath>
#include <cstring>

#include "frame/stages.h"
#include "frame/table_reader.h"
#include "world/world.h"

namespace vsp {

// The three CSV tables that LoadMapLayer, LoadRoadLayer and LoadCharacterLayer each read into a
// layer of kCellCount codes.
const char* const kMapLayerPath = "data/excel/map/ストーリー用初期マップ.csv";
const char* const kRoadLayerPath = "data/excel/map/ストーリー用初期道マップ.csv";
const char* const kCharacterLayerPath = "data/excel/map/ストーリー用初期キャラクターマップ.csv";

// Both the cast and the integer division round toward zero, so a small negative coordinate such as
// -10 lands in cell 0 and not in cell -1.
int CellOf(float v) {
  // Far-away or broken values must not overflow the conversion.
  if (!(v > -1.0e6f)) return -1;
  // NaN fails the test above and gives -1. Huge values give the fixed cell 1 << 20, so the
  // float-to-int cast never sees an out-of-range value.
  if (v > 1.0e6f) return 1 << 20;
  return static_cast<int>(v) / kCellSize;
}

int CellIndexAt(float x, float y, float z) { return CellIndexOf(CellOf(x), CellOf(y), CellOf(z)); }

namespace {

// CellIndexOf gives a negative index for cells off the grid, and such writes are dropped, so the
// public setters ignore out-of-grid coordinates.
void Write(LayerId layer, int cx, int cy, int level, int code) {
  const int k = CellIndexOf(cx, cy, level);
  if (k >= 0) WriteLayerCode(layer, k, code);
}

// Splits a cell index into its place with x fastest, then y, then the level. For example, k =
// kMapWidth * kMapDepth + kMapWidth + 3 gives cell (3, 1, 1).
void SetRecordPlace(CellRecord& r, int k) {
  r.cellX = k % kMapWidth;
  r.cellY = (k / kMapWidth) % kMapDepth;
  r.cellZ = k / (kMapWidth * kMapDepth);
  r.centreX = CellCentre(r.cellX);
  r.centreY = CellCentre(r.cellY);
  r.centreZ = CellCentre(r.cellZ);
}

// The character-layer codes that LoadCharacterLayer puts into NPC slots.
bool IsNpcCode(int code) { return code == 121 || code == 122 || code == 137 || code == 141 || code == 145; }

// Matches the listed codes plus the whole range 419..441. So 430 and 444 match, while 418, 442 and
// 443 do not.
bool IsTalkObjectCode(int code) {
  switch (code) {
    case 401: case 404: case 411: case 413: case 415: case 416: case 417:
    case 444: case 445: case 447:
      return true;
    default:
      return code >= 419 && code <= 441;
  }
}

}  // namespace

// These setters change only the layer. The cell's blocked flag in its record is left alone, so a
// caller that opens or closes a cell also calls SetCellBlocked, as BulletWallStep does for the
// vase.
void SetMapCode(int cx, int cy, int level, int code) { Write(LayerMap, cx, cy, level, code); }
void SetCharacterCode(int cx, int cy, int level, int code) { Write(LayerCharacter, cx, cy, level, code); }
void SetRoadCode(int cx, int cy, int level, int code) { Write(LayerRoad, cx, cy, level, code); }

void SetCellBlocked(int cx, int cy, int level, bool blocked) {
  const int k = CellIndexOf(cx, cy, level);
  if (k < 0) return;
  G().rec.cells[k].blocked = blocked ? kBlocked : 0;
  // Marks the cell in the same way that FindStaleCellRecords marks a record that differs from its
  // layers.
  MarkCellRecord(k);
}

namespace {

// The record of cell k as the layers give it.
CellRecord RecordFromLayers(int k, int x, int y, int level) {
  const GameRecords& r = G().rec;
  CellRecord c;
  c.cellX = x;
  c.cellY = y;
  c.cellZ = level;
  c.centreX = CellCentre(x);
  c.centreY = CellCentre(y);
  c.centreZ = CellCentre(level);
  const std::size_t i = static_cast<std::size_t>(k);
  // The conditional covers the whole `||`. A map code of 101 blocks the cell; a map code of 100
  // blocks it only when the character code blocks.
  c.blocked = r.map.mapLayer[i] > 100 || IsBlockingCharacter(r.map.characterLayer[i]) ? kBlocked : 0;
  return c;
}

// Rebuilds the records of cells first .. first + count - 1. Walks them in
// index order (x fastest, then y, then the level), so each place comes from
// counters rather than from divisions per cell.
void RebuildCellBlock(int first, int count) {
  // The starting place is divided out once. After that the counters carry: with first = kMapWidth
  // - 1, the second cell wraps x to 0 and advances y.
  int x = first % kMapWidth;
  int y = (first / kMapWidth) % kMapDepth;
  int level = first / (kMapWidth * kMapDepth);
  CellRecord* c = G().rec.cells + first;
  for (int k = first; k < first + count; ++k, ++c) {
    *c = RecordFromLayers(k, x, y, level);
    if (++x == kMapWidth) {
      x = 0;
      if (++y == kMapDepth) {
        y = 0;
        ++level;
      }
    }
  }
}

}  // namespace

// Every record now matches its layers, so no cell is left marked stale.
void RebuildCellRecords() {
  RebuildCellBlock(0, kCellCount);
  ClearStaleCells();
}

// RebuildCellBlock is passed as the callback that rebuilds each stale block, given as first cell
// and count.
void RebuildStaleCellRecords() { TakeStaleCellBlocks(RebuildCellBlock); }

// Walks the cells in blocks of kTrackCellsPerBlock and compares each stored record byte for byte
// with the record its layers give. The first mismatch marks that cell and skips the rest of its
// block, so each block gets at most one mark.
void FindStaleCellRecords() {
  ClearStaleCells();
  for (int first = 0; first < kCellCount; first += kTrackCellsPerBlock) {
    for (int k = first; k < first + kTrackCellsPerBlock; ++k) {
      const CellRecord want =
          RecordFromLayers(k, k % kMapWidth, (k / kMapWidth) % kMapDepth, k / (kMapWidth * kMapDepth));
      if (std::memcmp(&want, &G().rec.cells[k], sizeof(CellRecord)) != 0) {
        MarkCellRecord(k);
        break;
      }
    }
  }
}

void LoadMapLayer() {
  GameRecords& r = G().rec;
  MarkLayersReplaced();
  // The layers are marked replaced before the read. If the read fails, the records are left as
  // they were.
  if (!ReadMapTable(kMapLayerPath, r.map.mapLayer.data(), kCellCount)) return;
  for (int k = 0; k < kCellCount; ++k) {
    SetRecordPlace(r.cells[k], k);
    // Only the map code sets the blocked flag here. LoadCharacterLayer later adds blocking by
    // character code but never clears a flag, so running this after it would drop those blocks.
    r.cells[k].blocked = r.map.mapLayer[static_cast<std::size_t>(k)] > 100 ? kBlocked : 0;
  }
}

void LoadRoadLayer() {
  GameRecords& r = G().rec;
  MarkLayersReplaced();
  if (!ReadMapTable(kRoadLayerPath, r.map.roadLayer.data(), kCellCount)) return;
  for (int k = 0; k < kCellCount; ++k) {
    // Each cell with road code 1 moves the companion to that cell's centre. The last such cell in
    // index order wins. With no such cell the companion stays where it was, and its z is never
    // copied into a home field.
    if (r.map.roadLayer[static_cast<std::size_t>(k)] != 1) continue;
    CellRecord place;
    SetRecordPlace(place, k);
    Companion& fion = r.companion;
    fion.x = static_cast<float>(place.centreX);
    fion.y = static_cast<float>(place.centreY);
    fion.z = static_cast<float>(place.centreZ);
    fion.homeX = fion.x;
    fion.homeY = fion.y;
  }
}

void LoadCharacterLayer() {
  GameRecords& r = G().rec;
  MarkLayersReplaced();
  if (!ReadMapTable(kCharacterLayerPath, r.map.characterLayer.data(), kCellCount)) return;

  // Fill positions start from the first slot on every load; a full list
  // simply stops filling.
  int spots[kSpawnLists] = {0, 0, 0};
  // Each list fills in index order. Matches beyond a list's slot count are dropped.
  int npcs = 0, talkObjects = 0, traps = 0, mobs = 0;
  for (int k = 0; k < kCellCount; ++k) {
    const int code = r.map.characterLayer[static_cast<std::size_t>(k)];
    if (code == 0) continue;
    CellRecord place;
    SetRecordPlace(place, k);
    const float px = static_cast<float>(place.centreX);
    const float py = static_cast<float>(place.centreY);
    const float pz = static_cast<float>(place.centreZ);

    // Code 103 is a spawn code without a list of its own.
    if (code >= 100 && code <= 102) {
      // Codes 100, 101 and 102 map to lists 0, 1 and 2. PlaceFighter draws from list 0,
      // SpawnWeapon fills list 1 where the code is 101, and SpawnItem fills list 2 where the code
      // is 102.
      const int list = code - 100;
      if (spots[list] < kSpawnSpotsPerList) {
        r.spawnSpots.lists[list][spots[list]++] = SpawnSpot{place.cellX, place.cellY, place.cellZ};
      }
    }
    if (IsBlockingCharacter(code)) r.cells[k].blocked = kBlocked;
    if (IsNpcCode(code)) {
      if (npcs < kNpcSlots) {
        NpcRecord& n = r.npcs[npcs++];
        n.cellX = place.cellX;
        n.cellY = place.cellY;
        n.cellZ = place.cellZ;
        n.code = code;
      }
    } else if (IsTalkObjectCode(code)) {
      if (talkObjects < kTalkObjectSlots) {
        TalkObject& t = r.talkObjects[talkObjects++];
        t.cellX = place.cellX;
        t.cellY = place.cellY;
        t.cellZ = place.cellZ;
        t.code = code;
      }
    }
    if (code == 98 || code == 409) {
      if (traps < kTrapSlots) {
        TrapObject& t = r.traps[traps++];
        t.kind = code == 98 ? 0 : 1;
        // A non-zero motion is what lets CollectActors draw the trap.
        t.motion = 1;
        t.x = px;
        t.y = py;
        t.z = pz;
        t.speed = code == 98 ? 14.0f : 0.1f;
      }
    }
    if (code == 97) {
      if (mobs < kMobSlots) {
        Mob& m = r.mobs[mobs++];
        // A non-zero kind, together with non-zero x and y, is what lets CollectActors draw the
        // mob.
        m.kind = 1;
        m.x = px;
        m.y = py;
        m.z = pz;
      }
    }
  }

  // Letitia is placed by the program, not by the map.
  NpcRecord& letitiaNpc = r.npcs[kLetitiaNpcSlot];
  // These fixed slots are written after the scan, so they replace whatever the scan may have put
  // there.
  letitiaNpc.cellX = 33;
  letitiaNpc.cellY = 34;
  letitiaNpc.cellZ = 12;
  letitiaNpc.code = 4;
  Mob& letitia = r.mobs[kLetitiaMobSlot];
  letitia.kind = 20;
  letitia.x = 1608.0f;
  letitia.y = 1656.0f;
  letitia.z = 600.0f;

  // Runs after the spawn lists are filled, because each call picks a random spot from them. A call
  // adds nothing once the spawn level already holds 5 weapons or 8 items, or when 60 draws find no
  // empty spot.
  for (int i = 0; i < 5; ++i) SpawnWeapon();
  for (int i = 0; i < 8; ++i) SpawnItem();
}

}  // namespace vsp
