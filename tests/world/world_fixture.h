// A fresh game block with an empty map, cells written one by one, and layer
// files in the real format (800 lines of 40 fields, CR LF) for the loaders.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "frame/game_state.h"
#include "frame/stages.h"
#include "platform/platform.h"
#include "world/world.h"

namespace vsp::test {

inline Character& Player() { return G().rec.fighters[0]; }
inline float Centre(int c) { return static_cast<float>(c * 48 + 24); }
inline int Index(int column, int row, int level) { return column + row * 40 + level * 1600; }

inline void SetMap(int column, int row, int level, int code) {
  G().rec.map.mapLayer[Index(column, row, level)] = static_cast<std::int16_t>(code);
}
inline void SetObject(int column, int row, int level, int code) {
  G().rec.map.characterLayer[Index(column, row, level)] = static_cast<std::int16_t>(code);
}
inline int Object(int column, int row, int level) { return G().rec.map.characterLayer[Index(column, row, level)]; }
inline void FloorLevel(int level, int code = 1) {
  for (int r = 0; r < 40; ++r)
    for (int c = 0; c < 40; ++c) SetMap(c, r, level, code);
}

// Cells of a layer file: (column, row, level) -> code; every other cell is 0.
using Cells = std::map<std::tuple<int, int, int>, int>;

inline std::string LayerFile(const Cells& cells, const char* lineEnd = "\r\n") {
  std::string out;
  out.reserve(32000 * 3);
  for (int level = 0; level < 20; ++level) {
    for (int row = 0; row < 40; ++row) {
      for (int col = 0; col < 40; ++col) {
        const auto it = cells.find({col, row, level});
        out += std::to_string(it == cells.end() ? 0 : it->second);
        if (col < 39) out += ',';
      }
      out += lineEnd;
    }
  }
  return out;
}

class WorldTest : public ::testing::Test {
 protected:
  static constexpr int kFloor = 8;  // the player's floor; its walls are on level 7

  void SetUp() override {
    ResetGameState();
    plat::SeedRandom(3);
    for (auto& copy : G().rec.weaponTable)
      for (WeaponRow& row : copy) row.viewZoom = 1.0f;
    FloorLevel(kFloor);
    RebuildCellRecords();
    Character& p = Player();
    p.x = Centre(10);
    p.y = Centre(10);
    p.z = Centre(kFloor);
    p.weaponKind = 1;
    p.weapons[0] = 1;
    p.grounded = 1;
  }

  // A blocking wall cell on the wall level of the player's storey.
  static void Wall(int column, int row, int code = 120) {
    SetMap(column, row, kFloor - 1, code);
    G().rec.cells[Index(column, row, kFloor - 1)].blocked = kBlocked;
  }
};

}  // namespace vsp::test
