// The world: the cell map and its files, the picture catalogue, the cell
// queries and placement, movement and collision against the map, and the
// scene drawing in top and side view.
//
// Positions are float pixels; a cell is 48 pixels on each side, and the cell
// of a position uses truncating divisions of the truncated coordinates. Every
// index built from a position is checked against the 40 x 40 x 20 grid: reads
// outside the grid see an empty cell (code 0, no record) and writes outside it
// are dropped, so a stray position never touches memory beyond the layers.
#pragma once

#include <cstdint>

#include "frame/game_state.h"
#include "frame/stages.h"

namespace vsp {

constexpr int kHalfCell = 24;
constexpr int kBlocked = 100;
constexpr int kNoRecord = -1;
constexpr float kNearRange2 = 9216.0f;  // 96 pixels squared: the reach of the queries

// ---------------------------------------------------------------------------
// Cells

inline bool InGrid(int cx, int cy, int level) {
  return cx >= 0 && cx < kMapWidth && cy >= 0 && cy < kMapDepth && level >= 0 && level < kMapLevels;
}
// Index of a cell, or -1 outside the grid.
inline int CellIndexOf(int cx, int cy, int level) {
  return InGrid(cx, cy, level) ? cx + cy * kMapWidth + level * kMapWidth * kMapDepth : -1;
}
// Cell coordinate of a pixel coordinate (truncated, then divided). Values far
// outside the map come back as -1 or as a number past the grid.
int CellOf(float v);
// Index of the cell of a position, or -1 outside the grid.
int CellIndexAt(float x, float y, float z);
inline int CellCentre(int c) { return c * kCellSize + kHalfCell; }

// Codes of the three layers; 0 outside the grid.
inline int LayerCode(const CellLayer& layer, int cx, int cy, int level) {
  const int k = CellIndexOf(cx, cy, level);
  return k < 0 ? 0 : layer[static_cast<std::size_t>(k)];
}
inline int MapCode(int cx, int cy, int level) { return LayerCode(G().rec.map.mapLayer, cx, cy, level); }
inline int CharacterCode(int cx, int cy, int level) { return LayerCode(G().rec.map.characterLayer, cx, cy, level); }
inline int RoadCode(int cx, int cy, int level) { return LayerCode(G().rec.map.roadLayer, cx, cy, level); }
// Writes a code; ignored outside the grid.
void SetMapCode(int cx, int cy, int level, int code);
void SetCharacterCode(int cx, int cy, int level, int code);
void SetRoadCode(int cx, int cy, int level, int code);

// True for the character codes that block movement: closed doors, turrets,
// ghost walls, levers, iron bars and the people of the house.
inline bool IsBlockingCharacter(int code) { return code == 123 || code == 125 || (code >= 127 && code <= 145); }

// Sets a cell record's `blocked` (100 or 0); ignored outside the grid.
void SetCellBlocked(int cx, int cy, int level, bool blocked);

// Rebuilds every `CellRecord` from the map and character layers (after a
// slot load or a checkpoint restore): indices, centres and `blocked`.
void RebuildCellRecords();
// The same for the records that may differ from what the layers give: those
// written, or whose map or character code was written, since they were last
// rebuilt. Gives the bytes of RebuildCellRecords.
void RebuildStaleCellRecords();
// Marks the records that differ from what the layers give (at a story's
// start, when the loaders have left the records and layers in step).
void FindStaleCellRecords();

// ---------------------------------------------------------------------------
// Map pictures (the loaders the main loop calls, and the paths of the three
// layer files, are in stages.h)

// Frame 0..3 of a 40-step animation counter (1..40; 40 shows frame 0).
inline int AnimFrame(int counter) { return (counter >= 10 && counter < 40) ? counter / 10 : 0; }

// ---------------------------------------------------------------------------
// Cell queries. Every query returns the index of a `CellRecord` or -1.
// Candidates are met in record index order and a later one wins only when it
// is strictly nearer. Only the cells within two of the query point are looked
// at: no farther cell can lie within the 96-pixel reach.

// Nearest blocking cell on the wall level (level - 1) within 96 pixels of
// (x, y); equally near cells are told apart by the look-ahead (x + dx, y + dy).
int NearestBlockingCell(float x, float y, int level, float dx, float dy);
// Nearest pickup within 96 pixels on `level`: kind 1 weapons (codes 2..19),
// kind 2 spawned items and key items (600..609, 200..399). The record
// returned is the one of level 0 with the winning column and row.
int NearestPickup(int level, int kind, float x, float y);
// Nearest open cell on the level of z (not blocked, map code 0 on the level
// above) within 96 pixels of (x, y), leaving out record `excluded`.
int NearestOpenCell(float x, float y, float z, int excluded = -1);
// Record of a cell; kCellCount when the cell does not exist.
int CellRecordOf(int level, int row, int column);
// Side view: nearest solid cell (map code not 0, or a blocking door, turret,
// wall, lever, bar or person in an empty cell) among the cells one step back,
// at and one step forward along the axis, on the levels z/48 - 1 .. z/48 + 2.
int NearestSolidCellSide(int axis, float x, float y, float z);
// Side view: nearest key item (200..399) among the same cells.
int NearestKeyItemSide(int axis, float x, float y, float z);

// The same queries as a scan of all 32 000 records, kept as the reference the
// fast ones are checked against (tests and benchmark).
namespace fullscan {
int NearestBlockingCell(float x, float y, int level, float dx, float dy);
int NearestPickup(int level, int kind, float x, float y);
int NearestOpenCell(float x, float y, float z, int excluded = -1);
}  // namespace fullscan

// ---------------------------------------------------------------------------
// Relocation and placement

// Moves a fighter (x and y) to the centre of the nearest open cell other than
// `blockingRecord`; leaves it where it is when there is none.
void RelocateFighter(int fighter, int blockingRecord);
void RelocateCompanion(int blockingRecord);
// Draws start spots (code 100) until a used one comes up, at most
// kPlaceFighterDraws times, then takes the first used one in list order; a
// map without any start spot leaves the fighter where it is.
constexpr int kPlaceFighterDraws = 1000;
void PlaceFighter(int fighter);
void SpawnWeapon();
void SpawnItem();
void DropCurrentWeapon(int fighter);

// ---------------------------------------------------------------------------
// Collision

// Circle against the 48-pixel square of centre (sx, sy): corner, inside and
// edge tests. The corner test is strict, the edge test includes the radius.
bool CircleTouchesSquare(float cx, float cy, float radius, float sx, float sy);
// The fighter's radius-23 circle at (x, y) against a record's cell.
int FighterTouchesCell(int record, float x, float y);

void WallStepFighter(int fighter, float dx, float dy);
void WallStepMob(int mob);
void SolidCellStep(int fighter, int mode);
int BulletWallStep(float x, float y, float z, int radius, float dx, float dy);
int FallDepth(float x, float y, float z);
void TopViewPickups(int fighter);
void SideViewKeyItemPickups(int fighter);

// ---------------------------------------------------------------------------
// Scene drawing

int OnScreen(float viewerX, float viewerY, float targetX, float targetY, float s);
// Side view: true when a wall on the actor's wall level stands between the
// actor and the view's fighter along the depth axis.
bool HiddenBehindWall(const Character& viewer, float x, float y, float z);
// One trap, centred on the screen point of its position relative to the view
// fighter whose own position is drawn at (cx, cy).
void DrawTrap(int viewFighter, int trap, float cx, float cy, float s);
void DrawFloorLabels();
// Label of a story floor ("2F", "1F", "B1F", "B2F", "B3F"), or nullptr.
const char* FloorLabel(int level);

}  // namespace vsp
