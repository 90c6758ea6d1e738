// World records: the three layers of the `CellMap`, the per-cell records the
// queries scan, the spawn lists and the tile picture catalogue. The layers are
// stored in the save slots as they are in memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "frame/records_common.h"

namespace vsp {

// One layer: a signed 16-bit code per cell, indexed x + y * 40 + level * 1600.
using CellLayer = std::array<std::int16_t, kCellCount>;
using MapLayer = CellLayer;        // terrain; codes above 100 block
using CharacterLayer = CellLayer;  // objects standing in cells
using RoadLayer = CellLayer;       // story routing codes (`RoadMap`)
static_assert(sizeof(CellLayer) == 64000);

// The three layers in the order the save slot stores them.
struct CellMap {
  MapLayer mapLayer;
  CharacterLayer characterLayer;
  RoadLayer roadLayer;
};
static_assert(sizeof(CellMap) == 192000);
static_assert(offsetof(CellMap, characterLayer) == 64000);
static_assert(offsetof(CellMap, roadLayer) == 128000);

// `CellRecord`: record k describes cell k. Rebuilt from the layers after every
// map load, slot load and checkpoint restore.
struct CellRecord {
  std::int32_t cellX;
  std::int32_t cellY;
  std::int32_t cellZ;    // level
  std::int32_t centreX;  // pixels
  std::int32_t centreY;
  std::int32_t centreZ;
  std::int32_t blocked;  // 100 when the cell blocks movement, else 0
};
static_assert(sizeof(CellRecord) == 28);

// `SpawnSpots`: cells of the character codes 100, 101 and 102, in file order.
// An entry whose cell x is 0 counts as unused.
struct SpawnSpot {
  std::int32_t cellX;
  std::int32_t cellY;
  std::int32_t level;
};
static_assert(sizeof(SpawnSpot) == 12);
constexpr int kSpawnLists = 3;  // 0 player starts, 1 weapon spots, 2 item spots
constexpr int kSpawnSpotsPerList = 80;
struct SpawnSpots {
  SpawnSpot lists[kSpawnLists][kSpawnSpotsPerList];
};

// `TileImageTable`: [set][code][frame]. Set 0 holds the map layer (code for
// the top view, + 200 for side axis 1, + 400 for side axis 2); sets 1..3 hold
// the character layer for the top view and the two side axes.
constexpr int kTileSets = 4;
constexpr int kTileCodes = 600;
constexpr int kTileFrames = 4;
using TileImageTable = ImageHandle[kTileSets][kTileCodes][kTileFrames];
static_assert(sizeof(TileImageTable) == 4 * 600 * 4 * 4);

// Pictures and fonts loaded with the catalogue beside the tiles.
struct WorldImages {
  ImageHandle backgrounds[3];     // 0 top view, 1 and 2 the side views
  ImageHandle stars[4];
  ImageHandle shootingStars[4];
  ImageHandle trapTop[4];         // falling ceilings, top view, per frame
  ImageHandle trapSide[4];        // falling ceilings, both side views
  ImageHandle flame[4];           // flames, all views
  FontHandle floorLabelFont;      // size 25
  FontHandle nameLabelFont;       // size 20, the companion's name
};

// Frame counters of the scene drawing.
struct SceneDrawState {
  std::int32_t tileAnimCounter;        // 1..40
  std::int32_t shootingStarCounter[2];  // 1..1040 and 1..1540
  std::int32_t shootingStarCells[15];   // drawn once at random in 0..80
  std::uint8_t shootingStarsChosen;     // the fifteen cells have been drawn
  std::int32_t trapAnimCounter[600];    // per `TrapObject` slot, 0..40
  std::int32_t giveUpHintCounter;       // frames the give-up hint has shown
};

}  // namespace vsp
