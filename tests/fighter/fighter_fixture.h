// A fresh game block with the fighters' start-up state, small maps written
// cell by cell, and scripted input for the player update.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "fighter/fighter.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/stages.h"
#include "platform/platform.h"
#include "world/world.h"

namespace vsp::test {

inline Character& Player() { return G().rec.fighters[0]; }

// Pixel coordinate of the centre of cell c.
inline float Centre(int c) { return static_cast<float>(c * 48 + 24); }

inline int CellIndex(int column, int row, int level) { return column + row * 40 + level * 1600; }
inline void SetMap(int column, int row, int level, int code) {
  G().rec.map.mapLayer[CellIndex(column, row, level)] = static_cast<std::int16_t>(code);
}
inline void SetObject(int column, int row, int level, int code) {
  G().rec.map.characterLayer[CellIndex(column, row, level)] = static_cast<std::int16_t>(code);
}
inline int Object(int column, int row, int level) {
  return G().rec.map.characterLayer[CellIndex(column, row, level)];
}
// Fills a whole level of the map layer with a floor tile.
inline void FloorLevel(int level, int code = 1) {
  for (int r = 0; r < 40; ++r)
    for (int c = 0; c < 40; ++c) SetMap(c, r, level, code);
}


class FighterTest : public ::testing::Test {
 protected:
  static constexpr int kFloor = 8;  // the level the player stands on

  void SetUp() override {
    ResetGameState();
    SetDefaultBindings();
    plat::SeedRandom(1);
    SetFighterDefaults();
    for (auto& copy : G().rec.weaponTable)
      for (WeaponRow& row : copy) row.viewZoom = 1.0f;
    for (GrowthRow& row : G().rec.growth) row.id = -1;
    for (int slot = 0; slot < 2; ++slot) {
      Character& c = G().rec.fighters[slot];
      c.maxHp = c.hp = 100.0f;
      c.level = 1;
      c.grounded = 1;
    }
    FloorLevel(kFloor);
    RebuildCellRecords();
    Character& p = Player();
    p.x = Centre(10);
    p.y = Centre(10);
    p.z = Centre(kFloor);
    p.fixedX = p.x;
    p.fixedY = p.y;
    // The companion stands far away unless a test moves him.
    G().rec.companion.x = Centre(30);
    G().rec.companion.y = Centre(30);
    G().rec.companion.z = Centre(2);
  }

  // Puts the player into the side view standing on the floor level.
  void EnterSideView(int axis) {
    Character& p = Player();
    p.sideView = 1;
    p.sideAxis = axis;
    p.facing = axis == 1 ? FacingRight : FacingLeft;
    p.z = static_cast<float>(kFloor * 48 + 27);
    p.fixedX = p.x;
    p.fixedY = p.y;
    p.sliceX = static_cast<int>(p.x / 48);
    p.sliceY = static_cast<int>(p.y / 48);
  }

  // One story frame of the player: the held actions count up, the others go
  // to 0; then the player update, the fighter timers and the death handling
  // run in the main loop's order.
  void Frame(std::initializer_list<int> held = {}) {
    for (int a = 0; a < kActionCount; ++a) {
      bool down = false;
      for (int h : held) down = down || h == a;
      int& counter = ActionCounter(0, a);
      counter = down ? counter + 1 : 0;
    }
    UpdatePlayer(0);
    FighterTimers(1);
    DeathHandling(1);
  }
  void Frames(int n, std::initializer_list<int> held = {}) {
    for (int i = 0; i < n; ++i) Frame(held);
  }
};

}  // namespace vsp::test
