// Cell queries and placement.
#include <random>

#include "world_fixture.h"

namespace vsp::test {
namespace {

// Adds no members to WorldTest; every test here builds its map through the fixture's helpers and
// reads results as record indices from Index.
class CellQueriesTest : public WorldTest {};

// The neighbourhood queries must answer exactly as the scans of all 32 000
// records, ties and the look-ahead rule included. Positions are drawn near
// cell centres and edges so that equal distances occur often.
TEST_F(CellQueriesTest, FastQueriesMatchTheFullScans) {
  // A fixed seed gives the same maps and queries on every run, so a failure printed below can be
  // replayed.
  std::mt19937 rng(20240611);
  // pick(n) returns 0..n-1 by taking the generator's output modulo n.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const float offsets[] = {0.0f, 24.0f, 23.5f, 47.9f, 12.0f, 36.0f, 48.0f, 0.25f};
  auto coordinate = [&]() -> float {
    switch (pick(12)) {
      case 0: return -40.0f - static_cast<float>(pick(200));   // off the map
      case 1: return 1920.0f + static_cast<float>(pick(200));
      // Ten of twelve draws sit on a cell: pick(40) * 48 is a multiple of 48 from 0 to 1872, and
      // an offset is added, e.g. 10 * 48 + 23.5 = 503.5.
      default: return static_cast<float>(pick(40) * 48) + offsets[pick(8)];
    }
  };
  int found = 0, compared = 0;
  for (int map = 0; map < 8; ++map) {
    ResetGameState();
    // Between 5 and 44 percent of cells get code 120, and as many again get code 0.
    const int density = 5 + pick(40);
    for (int k = 0; k < kCellCount; ++k) {
      const int roll = pick(100);
      // With density 10, rolls 0..9 give 120, rolls 10..19 give 0 and rolls 20..99 give 1.
      G().rec.map.mapLayer[k] = static_cast<std::int16_t>(roll < density ? 120 : roll < 2 * density ? 0 : 1);
      const int object = pick(100);
      // About 3 percent get codes 2..19, 3 percent 200..399, 2 percent 600..609, 1 percent code
      // 123, and the rest 0.
      G().rec.map.characterLayer[k] = static_cast<std::int16_t>(
          object < 3 ? 2 + pick(18) : object < 6 ? 200 + pick(200) : object < 8 ? 600 + pick(10) : object < 9 ? 123 : 0);
    }
    // Runs after all layers are written and before any query, so both query forms read records of
    // this map.
    RebuildCellRecords();
    for (int q = 0; q < 2500; ++q) {
      const float x = coordinate(), y = coordinate();
      // Heights run from -48 to 912 plus an offset, and levels from -1 to 20, so queries also fall
      // outside the storeys.
      const float z = static_cast<float>(pick(22) * 48 - 48) + offsets[pick(8)];
      const int level = pick(22) - 1;
      const float dx = static_cast<float>(pick(7) - 3), dy = static_cast<float>(pick(7) - 3);
      // Half the open-cell queries exclude no cell (-1), half exclude one random record.
      const int excluded = pick(2) ? -1 : pick(kCellCount);
      const int kind = 1 + pick(2);

      const int blocking = NearestBlockingCell(x, y, level, dx, dy);
      ASSERT_EQ(blocking, fullscan::NearestBlockingCell(x, y, level, dx, dy))
          << "map " << map << " at " << x << "," << y << " level " << level << " look " << dx << "," << dy;
      const int pickup = NearestPickup(level, kind, x, y);
      ASSERT_EQ(pickup, fullscan::NearestPickup(level, kind, x, y)) << x << "," << y << " level " << level;
      const int open = NearestOpenCell(x, y, z, excluded);
      ASSERT_EQ(open, fullscan::NearestOpenCell(x, y, z, excluded)) << x << "," << y << "," << z;
      // A bool adds 1 for each query that returned a record rather than -1.
      found += (blocking >= 0) + (pickup >= 0) + (open >= 0);
      compared += 3;
    }
  }
  // The comparison means something only if the queries often find a cell.
  EXPECT_GT(found, compared / 3);
}

TEST_F(CellQueriesTest, BlockingCellReachAndTieRule) {
  // Walls east (6,5) and south (5,6) of the cell (5,5).
  Wall(6, 5);
  Wall(5, 6);
  // Walls are recorded on the level below the one asked, so a query on level 0 has no wall level
  // to search.
  const int east = Index(6, 5, kFloor - 1), south = Index(5, 6, kFloor - 1);
  struct Case {
    float x, y, dx, dy;
    int expected;
    const char* why;
  };
  const Case cases[] = {
      {280, 280, 0, 0, east, "equally near: the first found stays without a look-ahead"},
      {280, 280, 2, 1, east, "the look-ahead leans east"},
      {280, 280, 1, 2, south, "the look-ahead leans south"},
      {280, 270, 0, 20, south, "nearer to the look-ahead beats nearer in pixels"},
      {312, 168, 0, 0, -1, "a wall exactly 96 pixels away is out of reach"},
      {312, 168.5f, 0, 0, east, "just inside the reach"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestBlockingCell(c.x, c.y, kFloor, c.dx, c.dy), c.expected) << c.why;
  }
  EXPECT_EQ(NearestBlockingCell(280, 280, kFloor + 1, 0, 0), -1) << "other storeys have no walls";
  EXPECT_EQ(NearestBlockingCell(280, 280, 0, 0, 0), -1) << "level 0 has no wall level";
}

TEST_F(CellQueriesTest, PickupOpenCellAndRecordQueries) {
  SetObject(5, 5, kFloor, 3);
  SetObject(6, 5, kFloor, 300);
  SetObject(5, 6, kFloor + 1, 200);
  // Pickups: codes are read on the asked level; the record is the level-0 one.
  EXPECT_EQ(NearestPickup(kFloor, 1, Centre(5), Centre(5)), Index(5, 5, 0));
  EXPECT_EQ(NearestPickup(kFloor, 2, Centre(5), Centre(5)), Index(6, 5, 0));
  EXPECT_EQ(NearestPickup(kFloor + 1, 2, Centre(5), Centre(5)), Index(5, 6, 0));
  // Three cells away the pickup at (5,5) is out of reach.
  EXPECT_EQ(NearestPickup(kFloor, 1, Centre(8), Centre(5)), -1);

  // Open cells: not blocked, and nothing on the level above.
  Wall(10, 10);
  // Marks the record blocked without a wall in the map layer, so only the records decide here.
  G().rec.cells[Index(11, 10, kFloor)].blocked = kBlocked;
  EXPECT_EQ(NearestOpenCell(Centre(10), Centre(10), Centre(kFloor)), Index(10, 9, kFloor));
  EXPECT_EQ(NearestOpenCell(Centre(11), Centre(10), Centre(kFloor)), Index(11, 9, kFloor));
  // Excluding (5,5) itself moves the answer to its northern neighbour.
  EXPECT_EQ(NearestOpenCell(Centre(5), Centre(5), Centre(kFloor), Index(5, 5, kFloor)), Index(5, 4, kFloor));

  // Arguments run level, row, column, the reverse of Index; an out-of-range one yields kCellCount,
  // one past the last record.
  EXPECT_EQ(CellRecordOf(3, 2, 1), Index(1, 2, 3));
  EXPECT_EQ(CellRecordOf(20, 0, 0), kCellCount);
  EXPECT_EQ(CellRecordOf(0, -1, 0), kCellCount);
}

TEST_F(CellQueriesTest, SideViewQueries) {
  const float x = Centre(10), y = Centre(10), z = Centre(kFloor);
  EXPECT_EQ(NearestSolidCellSide(1, x, y, z), Index(10, 10, kFloor)) << "the floor below the query point";
  FloorLevel(kFloor, 0);
  EXPECT_EQ(NearestSolidCellSide(1, x, y, z), -1);
  SetObject(11, 10, kFloor, 123);  // a closed door in an empty cell
  SetObject(10, 11, kFloor, 125);
  EXPECT_EQ(NearestSolidCellSide(1, x, y, z), Index(11, 10, kFloor));
  // Axis 1 looks along columns and finds (11,10); axis 2 looks along rows and finds (10,11).
  EXPECT_EQ(NearestSolidCellSide(2, x, y, z), Index(10, 11, kFloor));
  SetObject(11, 10, kFloor, 124);  // open
  EXPECT_EQ(NearestSolidCellSide(1, x, y, z), -1);

  SetObject(9, 10, kFloor, 201);
  SetObject(10, 10, kFloor + 1, 300);
  EXPECT_EQ(NearestKeyItemSide(1, x, y, z), Index(9, 10, kFloor));
  EXPECT_EQ(NearestKeyItemSide(2, x, y, z), Index(10, 10, kFloor + 1));
}

TEST_F(CellQueriesTest, PlacementRelocationAndDroppedWeapons) {
  Character& p = Player();
  // A map without start spots leaves the fighter where it is, and ends.
  PlaceFighter(0);
  EXPECT_EQ(p.x, Centre(10));
  // Only slot 37 of list 0 is filled, so PlaceFighter must search the list rather than read its
  // first entry.
  G().rec.spawnSpots.lists[0][37] = SpawnSpot{7, 8, 12};
  PlaceFighter(0);
  EXPECT_EQ(p.x, Centre(7));
  EXPECT_EQ(p.y, Centre(8));
  EXPECT_EQ(p.z, Centre(12));
  // The fixed position is set to the placed one.
  EXPECT_EQ(p.fixedX, p.x);
  EXPECT_EQ(p.fixedY, p.y);

  p.x = Centre(20);
  p.y = Centre(20);
  p.z = Centre(kFloor);
  Wall(20, 20);
  // The fighter stands inside the wall at (20,20) and is moved to the open cell north of it.
  RelocateFighter(0, Index(20, 20, kFloor - 1));
  EXPECT_EQ(p.x, Centre(20));
  EXPECT_EQ(p.y, Centre(19));

  p.weaponKind = 4;
  DropCurrentWeapon(0);
  // The weapon is written as an object into the cell she now stands in.
  EXPECT_EQ(Object(20, 19, kFloor), 4);
  p.weaponKind = 5;
  DropCurrentWeapon(0);
  EXPECT_EQ(Object(20, 19, kFloor), 4) << "an occupied cell keeps its object";
  p.x = -500;
  DropCurrentWeapon(0);  // off the map: nothing is written anywhere
}

}  // namespace
}  // namespace vsp::test
