// The three layer loaders: what they store, which records of other parts
// they create, and how they cope with full lists and missing files.
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "frame/text.h"
#include "world/tile_catalogue.h"
#include "world_fixture.h"

namespace vsp::test {
namespace {

// Each test holds its own ScratchDir, on top of the fresh game block that WorldTest sets up. Load
// writes its layer files through ScratchDir::Write, and the missing-file test writes none.
class MapFilesTest : public WorldTest {
 protected:
  ScratchDir dir_;

  // Writes all three layer files with the same line ending, then runs the map, road and character
  // loaders in that order. An empty Cells argument produces a file of zeros, so passing {} clears
  // that layer rather than skipping it.
  static void Load(const Cells& map, const Cells& road, const Cells& characters, const char* end = "\r\n") {
    ScratchDir::Write(kMapLayerPath, LayerFile(map, end));
    ScratchDir::Write(kRoadLayerPath, LayerFile(road, end));
    ScratchDir::Write(kCharacterLayerPath, LayerFile(characters, end));
    LoadMapLayer();
    LoadRoadLayer();
    LoadCharacterLayer();
  }
  // Index is column + row*40 + level*1600, so for example (7,5,7) reads cell record 7+200+11200 =
  // 11407.
  static int Blocked(int c, int r, int l) { return G().rec.cells[Index(c, r, l)].blocked; }
};

TEST_F(MapFilesTest, LoadsLayersBlockedValuesAndTheRecordsOfOtherParts) {
  const Cells map = {{{1, 2, 3}, 100}, {{2, 2, 3}, 101}, {{3, 2, 3}, -5}, {{5, 5, 7}, 1}, {{6, 5, 7}, 1},
                     {{39, 39, 19}, 120}};
  const Cells road = {{{4, 6, 8}, 1}, {{5, 6, 8}, 7}};
  const Cells characters = {
      {{5, 5, 7}, 123},  // closed door on a floor tile
      {{6, 5, 7}, 124},  // open door
      {{7, 5, 7}, 137},  // the butler: blocking and an NPC
      {{8, 5, 7}, 121},  {{9, 9, 8}, 97},   {{10, 9, 8}, 97},  {{2, 3, 4}, 98},  {{3, 3, 1}, 409},
      {{11, 9, 8}, 401}, {{12, 9, 8}, 430}, {{13, 9, 8}, 100}, {{14, 9, 8}, 103}, {{15, 9, 8}, 131},
  };
  // Each pass resets the game state first, so the LF pass cannot pass on records left by the CR LF
  // pass.
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    ResetGameState();
    Load(map, road, characters, end);
    const GameRecords& r = G().rec;

    // (39,39,19) is index 39+1560+30400 = 31999, the last of the 32000 cells, so this proves the
    // loader reads to the end of the file.
    EXPECT_EQ(r.map.mapLayer[Index(39, 39, 19)], 120);
    EXPECT_EQ(r.map.mapLayer[Index(3, 2, 3)], -5);
    EXPECT_EQ(Blocked(1, 2, 3), 0) << "map code 100 does not block";
    // Map codes 100 and 101 sit on either side of the blocking limit.
    EXPECT_EQ(Blocked(2, 2, 3), 100);
    // Both doors stand on map code 1, so only the character code decides: 123 blocks and 124 does
    // not.
    EXPECT_EQ(Blocked(5, 5, 7), 100);
    EXPECT_EQ(Blocked(6, 5, 7), 0);
    EXPECT_EQ(Blocked(7, 5, 7), 100);
    EXPECT_EQ(Blocked(15, 9, 8), 100);
    const CellRecord& last = r.cells[31999];
    EXPECT_EQ(last.cellX, 39);
    EXPECT_EQ(last.cellZ, 19);
    // cellZ carries the level, and centreY is the row's centre: 39*48+24 = 1896.
    EXPECT_EQ(last.centreY, 39 * 48 + 24);

    // Road code 1 at (4,6,8) places the companion at the cell centres: x from column 4, z from
    // level 8, homeY from row 6.
    EXPECT_EQ(r.companion.x, Centre(4));
    EXPECT_EQ(r.companion.z, Centre(8));
    EXPECT_EQ(r.companion.homeY, Centre(6));

    // NPCs are taken in file order (level, then row, then column), so 137 on level 7 comes before
    // 121 on the same row. Record 4 already holds code 4 although no cell of the file gives it.
    EXPECT_EQ(r.npcs[0].code, 137);
    EXPECT_EQ(r.npcs[1].code, 121);
    EXPECT_EQ(r.npcs[1].cellX, 8);
    EXPECT_EQ(r.npcs[4].code, 4);  // Letitia
    EXPECT_EQ(r.npcs[4].cellZ, 12);
    EXPECT_EQ(r.talkObjects[0].code, 401);
    EXPECT_EQ(r.talkObjects[1].code, 430);
    EXPECT_EQ(r.talkObjects[1].cellY, 9);

    // The two 97 cells fill mobs 0 and 1, and mob 2 stays empty. Mob 20 gets kind 20 from the
    // character load itself.
    EXPECT_EQ(r.mobs[0].kind, 1);
    EXPECT_EQ(r.mobs[1].x, Centre(10));
    EXPECT_EQ(r.mobs[2].kind, 0);
    EXPECT_EQ(r.mobs[20].kind, 20);
    EXPECT_EQ(r.mobs[20].z, 600.0f);

    // Traps come in file order: the ceiling on level 1 before the one on 4.
    EXPECT_EQ(r.traps[0].kind, 1);
    EXPECT_FLOAT_EQ(r.traps[0].speed, 0.1f);
    EXPECT_EQ(r.traps[1].kind, 0);
    EXPECT_EQ(r.traps[1].motion, 1);
    EXPECT_FLOAT_EQ(r.traps[1].speed, 14.0f);
    // The trap's z is the centre of its level: 4*48+24 = 216.
    EXPECT_EQ(r.traps[1].z, Centre(4));

    // The single start spot at (13,9,8) fills slot 0, and slot 1 stays empty.
    EXPECT_EQ(r.spawnSpots.lists[0][0].cellX, 13);
    EXPECT_EQ(r.spawnSpots.lists[0][0].level, 8);
    EXPECT_EQ(r.spawnSpots.lists[0][1].cellX, 0);
  }
}

TEST_F(MapFilesTest, FullListsStopFilling) {
  Cells characters;
  for (int c = 1; c < 40; ++c) {
    // Columns 1..39 on three rows give 117 spots. Only 80 fit, so the 80th is row 2, column 2: 39
    // + 39 + 2.
    for (int r = 0; r < 3; ++r) characters[{c, r, 2}] = 100;  // 117 start spots
    characters[{c, 5, 2}] = 121;                              // 39 NPCs
    characters[{c, 6, 2}] = 401;                              // 39 + 39 talk objects
    characters[{c, 7, 2}] = 419;
    for (int r = 10; r < 13; ++r) characters[{c, r, 2}] = 97;  // 117 ghosts
  }
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 40; ++c) characters[{c, r, 5}] = 98;  // 640 ceilings
  Load({}, {}, characters);
  const GameRecords& r = G().rec;
  EXPECT_EQ(r.spawnSpots.lists[0][79].cellX, 2);  // the 80th: row 2, column 2
  EXPECT_EQ(r.spawnSpots.lists[1][0].cellX, 0) << "the next list is untouched";
  // NPC slots 0..3 take columns 1..4 and filling stops there, leaving record 4 as it was.
  EXPECT_EQ(r.npcs[3].cellX, 4);
  EXPECT_EQ(r.npcs[4].code, 4);
  EXPECT_EQ(r.talkObjects[69].code, 419);
  // Slots 0..38 take the 401s on row 6, so slot 69 is the 31st 419 on row 7: 69 - 39 = 30, which
  // is column 31.
  EXPECT_EQ(r.talkObjects[69].cellX, 31);
  EXPECT_EQ(r.mobs[99].kind, 1);
  // Checks that the 117 ghosts do not spill past the mob list into mobWork.
  EXPECT_EQ(r.mobWork.animCounter[0], 0);
  EXPECT_EQ(r.traps[599].kind, 0);
  // Trap 599 is the 600th ceiling: row 599/40 = 14, column 39. Its y is that row's centre.
  EXPECT_EQ(r.traps[599].y, Centre(14));
  EXPECT_EQ(r.companion.x, 0.0f) << "the record after the traps is untouched";
}

// A load or a retry rebuilds every cell record from the layers alone: the
// same records the loaders made, whatever the records held before.
TEST_F(MapFilesTest, RebuildingTheCellRecordsGivesWhatTheLoadersGave) {
  Cells map, characters;
  for (int code = 95; code <= 150; ++code) {
    // For example, code 101 lands on (21,2,1) and code 100 on (20,2,0).
    map[{code % 40, code / 40, code % 20}] = code;                  // both sides of the map's limit 100
    // Code 120 gives object 145 at (0,8,0), and code 121 gives 146 at (1,8,1).
    characters[{code % 40, 5 + code / 40, code % 20}] = code + 25;  // 120..175: the blocking objects and around
  }
  map[{39, 39, 19}] = -120;
  Load(map, {}, characters);
  std::vector<CellRecord> loaded(std::begin(G().rec.cells), std::end(G().rec.cells));
  // Filling with 0x5a bytes makes any field the rebuild leaves unwritten differ from the loaded
  // copy, and memcmp then catches it.
  std::memset(G().rec.cells, 0x5a, sizeof(G().rec.cells));
  RebuildCellRecords();
  EXPECT_EQ(std::memcmp(loaded.data(), G().rec.cells, sizeof(G().rec.cells)), 0);
  EXPECT_EQ(Blocked(21, 2, 1), 100);  // map code 101
  EXPECT_EQ(Blocked(20, 2, 0), 0);    // map code 100
  EXPECT_EQ(Blocked(0, 8, 0), 100);   // object 145
  EXPECT_EQ(Blocked(1, 8, 1), 0);     // object 146
}

// No layer files exist here, so every loader fails. The preset values must survive, and so must
// the blocked value, which shows no cell record is rebuilt.
TEST_F(MapFilesTest, MissingFileKeepsTheLayerAndReportsIt) {
  G().rec.map.mapLayer[100] = 7;
  G().rec.map.roadLayer[200] = 3;
  G().rec.map.characterLayer[300] = 5;
  G().rec.cells[100].blocked = 100;
  plat::ClearDebugConsole();
  LoadMapLayer();
  LoadRoadLayer();
  LoadCharacterLayer();
  EXPECT_EQ(G().rec.map.mapLayer[100], 7);
  EXPECT_EQ(G().rec.map.roadLayer[200], 3);
  EXPECT_EQ(G().rec.map.characterLayer[300], 5);
  EXPECT_EQ(G().rec.cells[100].blocked, 100);
  EXPECT_EQ(G().rec.mobs[20].kind, 0) << "nothing is placed without a character layer";
  int errors = 0;
  // Counts debug lines holding the file read error text converted by Sjis, one per loader.
  for (const std::string& line : plat::DebugLines()) errors += line.find(Sjis("ファイル読み込みエラー")) != std::string::npos;
  EXPECT_EQ(errors, 3);
}

// Unlike a missing file, a file that is only short zeros every value it does not supply, so cell
// 500 loses its 9.
TEST_F(MapFilesTest, ShortFileReadsTheRestAsZero) {
  ScratchDir::Write(kMapLayerPath, "5,101,7\r\n");
  G().rec.map.mapLayer[500] = 9;
  LoadMapLayer();
  EXPECT_EQ(G().rec.map.mapLayer[1], 101);
  EXPECT_EQ(G().rec.cells[1].blocked, 100);
  EXPECT_EQ(G().rec.map.mapLayer[500], 0);
}

// The random seed of 3 set by WorldTest makes the choice of replaced cells repeatable.
TEST_F(MapFilesTest, LoadingRunsTheSpawnersOnLevelTen) {
  Cells characters;
  for (int c = 1; c < 21; ++c) {
    characters[{c, 3, 10}] = 101;
    characters[{c, 4, 10}] = 102;
  }
  Load({}, {}, characters);
  int weapons = 0, items = 0;
  for (int c = 1; c < 21; ++c) {
    const int w = Object(c, 3, 10), i = Object(c, 4, 10);
    if (w != 101) {
      ++weapons;
      EXPECT_TRUE(w >= 2 && w <= 5) << w;
    }
    if (i != 102) {
      ++items;
      EXPECT_TRUE(i >= 600 && i <= 608) << i;
    }
  }
  // Five of the twenty 101 cells become weapons 2..5, and eight of the twenty 102 cells become
  // items 600..608.
  EXPECT_EQ(weapons, 5);
  EXPECT_EQ(items, 8);
  // Eight more runs never add a ninth item.
  for (int n = 0; n < 8; ++n) SpawnItem();
  items = 0;
  for (int c = 1; c < 21; ++c) items += Object(c, 4, 10) != 102;
  EXPECT_EQ(items, 8);
}

TEST_F(MapFilesTest, LoadingWithoutSpotsPlacesNothing) {
  // Code 60 is the only nonzero cell on level 10, and with no 101 or 102 spots the spawners add
  // nothing.
  Load({}, {}, {{{5, 5, 10}, 60}});
  int placed = 0;
  for (int k = 0; k < kCellCount; ++k) placed += G().rec.map.characterLayer[k] != 0;
  EXPECT_EQ(placed, 1);
}

// Every picture the catalogue names exists among the generated pictures (when
// the build made the data folder).
TEST(TileCatalogue, NamesPicturesThatExist) {
  const std::filesystem::path folder = std::filesystem::path(VSP_BUILD_DIR) / "data/graphics/map";
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no generated data folder in this build";
  std::set<std::string> names;
  // Gathers the frame names of all three views of every entry in both catalogues, skipping null
  // frames, so that duplicates count once.
  for (auto catalogue : {MapTileCatalogue(), ObjectTileCatalogue()}) {
    for (const TileEntry& e : catalogue) {
      for (int v = 0; v < 3; ++v)
        for (const char* f : e.view(v).frames)
          if (f) names.insert(f);
    }
  }
  EXPECT_GT(names.size(), 170u);
  for (const std::string& n : names) EXPECT_TRUE(std::filesystem::exists(folder / (n + ".png"))) << n;
}

}  // namespace
}  // namespace vsp::test
