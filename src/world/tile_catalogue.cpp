// The picture catalogue of the map: which picture shows each map and
// character code in the top view and in the two side views, plus the
// backgrounds, stars, trap pictures and map fonts.
#include <string>

#include "frame/stages.h"
#include "world/tile_catalogue.h"
#include "world/world.h"

namespace vsp {

namespace {

// code: top view / side axis 1 / side axis 2 (file names in data/graphics/map).
const TileEntry kMapTiles[] = {
    {0, {"空白"}, {"空白"}, {"空白"}},
    {1, {"タイル1"}, {"壁2"}, {"壁2"}},
    {2, {"床1"}, {"壁1"}, {"壁1"}},
    {3, {"床2"}, {"壁2"}, {"壁2"}},
    {4, {"絨毯1"}, {"壁1"}, {"壁1"}},
    {5, {"床スイッチ1"}, {"サイド床スイッチ1"}, {"サイド床スイッチ1"}},
    {6, {"押された床スイッチ1"}, {"サイド押された床スイッチ1"}, {"サイド押された床スイッチ1"}},
    {7, {"霊床スイッチ1"}, {"サイド霊床スイッチ1"}, {"サイド霊床スイッチ1"}},
    {8, {"押された霊床スイッチ1"}, {"サイド押された霊床スイッチ1"}, {"サイド押された霊床スイッチ1"}},
    {9, {"回転スイッチ1"}, {"サイド霊床スイッチ1"}, {"サイド霊床スイッチ1"}},
    {10, {"押された回転スイッチ1"}, {"サイド押された霊床スイッチ1"}, {"サイド押された霊床スイッチ1"}},
    {11, {"絨毯2"}, {"壁2"}, {"壁2"}},
    {12, {"畳1"}, {"壁2"}, {"壁2"}},
    {13, {"畳2"}, {"壁2"}, {"壁2"}},
    {14, {"畳3"}, {"壁2"}, {"壁2"}},
    {15, {"スイッチ右"}, {"サイドスイッチ右"}, {"サイド霊床スイッチ1"}},
    {16, {"スイッチ左"}, {"サイドスイッチ左"}, {"サイド霊床スイッチ1"}},
    {17, {"スイッチ上"}, {"サイド霊床スイッチ1"}, {"サイドスイッチ左"}},
    {18, {"スイッチ下"}, {"サイド霊床スイッチ1"}, {"サイドスイッチ右"}},
    {19, {"霊床スイッチ1"}, {"サイドスイッチ上"}, {"サイドスイッチ上"}},
    {20, {"霊床スイッチ1"}, {"サイドスイッチ下"}, {"サイドスイッチ下"}},
    {21, {"押されたスイッチ右"}, {"サイド押されたスイッチ右"}, {"サイド押された霊床スイッチ1"}},
    {22, {"押されたスイッチ左"}, {"サイド押されたスイッチ左"}, {"サイド押された霊床スイッチ1"}},
    {23, {"押されたスイッチ上"}, {"サイド押された霊床スイッチ1"}, {"サイド押されたスイッチ左"}},
    {24, {"押されたスイッチ下"}, {"サイド押された霊床スイッチ1"}, {"サイド押されたスイッチ右"}},
    {25, {"押された霊床スイッチ1"}, {"サイド押されたスイッチ上"}, {"サイド押されたスイッチ上"}},
    {26, {"押された霊床スイッチ1"}, {"サイド押されたスイッチ下"}, {"サイド押されたスイッチ下"}},
    {101, {"番兵"}, {"番兵"}, {"番兵"}},
    {102, {"ブロック1"}, {"サイドブロック1"}, {"サイドブロック1"}},
    {103, {"箪笥1"}, {"サイド箪笥1"}, {"サイド箪笥縦1"}},
    {104, {"テーブル右1"}, {"サイドテーブル右1"}, {"サイドテーブル右1"}},
    {105, {"テーブル左1"}, {"サイドテーブル左1"}, {"サイドテーブル左1"}},
    {106, {"テーブル中1"}, {"サイドテーブル中1"}, {"サイドテーブル中1"}},
    {107, {"壁2"}, {"サイド壁3"}, {"壁2"}},
    {108, {"壁2"}, {"サイド壁4"}, {"壁2"}},
    {109, {"壁2"}, {"壁2"}, {"サイド壁3"}},
    {110, {"壁2"}, {"壁2"}, {"サイド壁4"}},
    {111, {"壷1"}, {"サイド壷1"}, {"サイド壷縦1"}},
    {112, {"トップ柵1"}, {"サイド柵1"}, {"サイド柵縦1"}},
    {113, {"トップ柵2"}, {"サイド柵縦1"}, {"サイド柵1"}},
    {114, {"イス1"}, {"サイドイス2"}, {"サイドイス縦2"}},
    {115, {"イス2"}, {"サイドイス縦1"}, {"サイドイス2"}},
    {116, {"イス3"}, {"サイドイス1"}, {"サイドイス縦1"}},
    {117, {"イス4"}, {"サイドイス縦2"}, {"サイドイス1"}},
    {118, {"壁2"}, {"サイド窓1"}, {"壁2"}},
    {119, {"壁2"}, {"壁2"}, {"サイド窓1"}},
    {120, {"壁2"}, {"地下壁"}, {"壁2"}},
    {121, {"壁2"}, {"壁2"}, {"地下壁"}},
    {122, {"本棚"}, {"サイド本棚上縦"}, {"サイド本棚上"}},
    {123, {"本棚2"}, {"サイド本棚上縦3"}, {"サイド本棚上2"}},
    {124, {"本棚3"}, {"サイド本棚上"}, {"サイド本棚上縦3"}},
    {125, {"本棚"}, {"サイド本棚下縦"}, {"サイド本棚下"}},
    {126, {"本棚2"}, {"サイド本棚下縦3"}, {"サイド本棚下2"}},
    {127, {"本棚3"}, {"サイド本棚下"}, {"サイド本棚下縦3"}},
    {128, {"机左上"}, {"サイド机左"}, {"サイド机左縦"}},
    {129, {"机上"}, {"サイド机中央"}, {"サイド机中央縦"}},
    {130, {"机右上"}, {"サイド机右"}, {"サイド机左縦"}},
    {131, {"机左下"}, {"サイド机左"}, {"サイド机右縦"}},
    {132, {"机下"}, {"サイド机中央"}, {"サイド机中央縦"}},
    {133, {"机右下"}, {"サイド机右"}, {"サイド机右縦"}},
    {134, {"椅子"}, {"サイド椅子"}, {"サイド椅子縦"}},
    {135, {"棺1"}, {"サイド棺1"}, {"サイド棺縦"}},
    {136, {"棺2"}, {"サイド棺2"}, {"サイド棺縦"}},
    {137, {"壁2"}, {"壁2"}, {"玄関扉1"}},
    {138, {"壁2"}, {"壁2"}, {"玄関扉2"}},
    {139, {"壁2"}, {"壁2"}, {"玄関扉3"}},
    {140, {"壁2"}, {"壁2"}, {"玄関扉4"}},
};

// SAME3 gives one entry the same single picture in the top view and in both side views; only frame
// 0 is named, so LoadEntry fills the other frame slots from it.
#define SAME3(name) {name}, {name}, {name}
// FRAMES4 names all four animation frames of one view; a name repeated at two positions is loaded
// twice, into two separate handles.
#define FRAMES4(a, b, c, d) {a, b, c, d}

// Object codes go into sets 1 to 3, one set per view, apart from the map tiles in set 0, so a code
// used in both tables does not clash: code 123 is a bookcase as a map tile and a door as an
// object.
const TileEntry kObjectTiles[] = {
    {2, SAME3("武器庫拳銃")},
    {3, SAME3("武器庫剣盾")},
    {4, SAME3("武器庫サブマシンガン")},
    {5, SAME3("武器庫スナイパーライフル")},
    {60, SAME3("アイテムハート")},
    {61, SAME3("アイテム肉")},
    {62, SAME3("アイテム剣")},
    {63, SAME3("アイテム盾")},
    {64, SAME3("アイテム靴")},
    {65, SAME3("アイテム本1")},
    {66, SAME3("アイテム本2")},
    {67, SAME3("アイテムドリンク1")},
    {68, SAME3("アイテムドリンク2")},
    {93, {"梯子1"}, {"サイド梯子"}, {"サイド梯子縦"}},
    {94, {"梯子1_2"}, {"サイド梯子縦"}, {"サイド梯子"}},
    {95, FRAMES4("ランタン", "ランタン2", "ランタン", "ランタン3"),
     FRAMES4("ランタン", "ランタン2", "ランタン", "ランタン3"),
     FRAMES4("ランタン", "ランタン2", "ランタン", "ランタン3")},
    {96, SAME3("消えてるランタン")},
    {99, FRAMES4("ダークマター", "ダークマター2", "ダークマター3", "ダークマター4"),
     FRAMES4("ダークマター", "ダークマター2", "ダークマター3", "ダークマター4"),
     FRAMES4("ダークマター", "ダークマター2", "ダークマター3", "ダークマター4")},
    // Along axis 1 the picture frame is drawn by the examinable-object highlight.
    {122, {"額縁1"}, {nullptr}, {"サイド額縁縦1"}},
    {123, {"ドア1"}, {"サイドドア1"}, {"サイドドア縦1"}},
    {124, {"開いたドア1"}, {"サイドドア縦1"}, {"開いたサイドドア縦1"}},
    {125, {"ドア2"}, {"サイドドア2"}, {"サイドドア1"}},
    {126, {"開いたドア2"}, {"開いたサイドドア2"}, {"サイドドア縦1"}},
    {127, {"銃座1"}, {"サイド銃座1"}, {"サイド銃座縦1"}},
    {128, {"銃座2"}, {"サイド銃座縦3"}, {"サイド銃座1"}},
    {129, {"銃座3"}, {"サイド銃座3"}, {"サイド銃座縦3"}},
    {130, {"銃座4"}, {"サイド銃座縦1"}, {"サイド銃座3"}},
    {131, {"霊壁1"}, {"霊壁1"}, {"サイド霊壁1"}},
    {132, {"霊壁1_2"}, {"サイド霊壁1"}, {"霊壁1"}},
    {133, {"霊レバー1"}, {"霊サイドレバー1"}, {"霊サイドレバー縦1"}},
    {134, {"霊押されたレバー1"}, {"霊押されたサイドレバー1"}, {"霊押されたサイドレバー縦1"}},
    {135, {"鉄格子"}, {"鉄格子"}, {"サイド鉄格子"}},
    {136, {"鉄格子2"}, {"サイド鉄格子"}, {"鉄格子"}},
    {137, {"執事2"}, {"執事2"}, {"執事横2"}},
    {138, {"執事横"}, {"執事横"}, {"執事2"}},
    {139, {"執事後ろ"}, {"執事後ろ"}, {"執事横"}},
    {140, {"執事横2"}, {"執事横2"}, {"執事後ろ"}},
    {141, {"館主"}, {"館主"}, {"館主横2"}},
    {142, {"館主横"}, {"館主横"}, {"館主"}},
    {143, {"館主後ろ"}, {"館主後ろ"}, {"館主横"}},
    {144, {"館主横2"}, {"館主横2"}, {"館主後ろ"}},
    {145, SAME3("囚人")},
    {200, {"メモ1"}, {"サイドメモ1"}, {"サイドメモ1"}},
    {201, {"メモ1"}, {"サイドメモ1"}, {"サイドメモ1"}},
    {202, {"メモ1"}, {"サイドメモ1"}, {"サイドメモ1"}},
    {203, {"メモ1"}, {"サイドメモ1"}, {"サイドメモ1"}},
    {204, {"メモ1"}, {"サイドメモ1"}, {"サイドメモ1"}},
    {205, {"メモ1"}, {"サイドメモ1"}, {"サイドメモ1"}},
    {206, {"メモ1"}, {"サイドメモ1"}, {"サイドメモ1"}},
    {207, {"メモ1"}, {"サイドメモ1"}, {"サイドメモ1"}},
    {208, {"メモ1"}, {"サイドメモ1"}, {"サイドメモ1"}},
    {209, {"メモ1"}, {"サイドメモ1"}, {"サイドメモ1"}},
    {210, {"メモ1"}, {"サイドメモ1"}, {"サイドメモ1"}},
    {211, {"メモ1"}, {"サイドメモ1"}, {"サイドメモ1"}},
    {300, SAME3("トロフィー1")},
    {301, SAME3("霊鍵1")},
    {302, SAME3("鈴")},
    {304, SAME3("自分の日記")},
    {442, SAME3("父の日記")},
    {444, {"花束"}, {"サイド花束"}, {"サイド花束"}},
};

#undef SAME3
#undef FRAMES4

// Turns a table name into a file path, for example "鈴" becomes "data/graphics/map/鈴.png"; name
// must not be null, which LoadEntry checks before calling.
std::string MapPicturePath(const char* name) { return std::string("data/graphics/map/") + name + ".png"; }

// Fills frames 0..3 of one table entry: a still picture is loaded once per
// frame slot, an animated one frame by frame.
void LoadEntry(ImageHandle (&frames)[kTileFrames], const TileView& view) {
  for (int f = 0; f < kTileFrames; ++f) {
    // A frame left unnamed borrows frame 0, so a still picture fills all four slots; if frame 0 is
    // null too, as for code 122 along axis 1 in the object table, name stays null.
    const char* name = view.frames[f] ? view.frames[f] : view.frames[0];
    // A null name stores -1, the same "draw nothing" value ClearSet writes; each slot makes its
    // own LoadImage call, so a still picture is loaded four times.
    frames[f] = name ? plat::LoadImage(MapPicturePath(name).c_str()) : -1;
  }
}

// Entries never loaded must show nothing. The kit's handles start at 0, so
// a zeroed table would draw whatever picture was loaded first.
void ClearSet(int set) {
  // Walks every code row of the chosen set and every frame in it.
  for (auto& code : G().rec.tileImages[set]) {
    for (ImageHandle& h : code) h = -1;
  }
}

}  // namespace

// Read-only views over the static tables, in their written order, valid for the whole run.
std::span<const TileEntry> MapTileCatalogue() { return kMapTiles; }
std::span<const TileEntry> ObjectTileCatalogue() { return kObjectTiles; }

// Loads the backgrounds, star pictures, map tiles and map fonts; set 0 must be cleared before the
// tiles go in.
void LoadTileImages() {
  GameRecords& r = G().rec;
  WorldImages& w = r.worldImages;
  w.backgrounds[0] = plat::LoadImage("data/graphics/background/背景.png");
  // Both side views use the same background file, but each index gets its own handle.
  w.backgrounds[1] = plat::LoadImage("data/graphics/background/サイドビュー背景.png");
  w.backgrounds[2] = plat::LoadImage("data/graphics/background/サイドビュー背景.png");
  // Fills stars[0..3] from 星1 to 星4, since the index is shifted by one to form the file number.
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    w.stars[i] = plat::LoadImage(("data/graphics/background/星" + n + ".png").c_str());
  }
  // Same numbering for the shooting stars: index 0 loads 流れ星1.
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    w.shootingStars[i] = plat::LoadImage(("data/graphics/background/流れ星" + n + ".png").c_str());
  }
  // Clearing first keeps codes with no entry, such as 27 to 100, at -1 rather than handle 0.
  ClearSet(0);
  // Set 0 holds all three map views in one row range, one block of 200 codes per view.
  for (const TileEntry& e : kMapTiles) {
    // Top view goes at the code itself; the side views follow at +200 and +400, so code 140 puts
    // its axis 2 picture at 540. The highest code, 140, stays below 200, so the blocks never
    // overlap.
    LoadEntry(r.tileImages[0][e.code], e.view(0));
    LoadEntry(r.tileImages[0][e.code + 200], e.view(1));
    LoadEntry(r.tileImages[0][e.code + 400], e.view(2));
  }
  // The font file itself is registered by the front end; the map fonts are
  // made from its face.
  w.floorLabelFont = plat::CreateFont("きろ字", 25, 7, plat::FontAntialiasEdge);
  // Built from the same face as the floor label font, only with smaller numbers passed.
  w.nameLabelFont = plat::CreateFont("きろ字", 20, 6, plat::FontAntialiasEdge);
}

// Loads every object entry into sets 1 to 3, where set s takes view s-1: set 1 top, set 2 axis 1,
// set 3 axis 2.
void LoadObjectImages() {
  GameRecords& r = G().rec;
  // All three sets are cleared before any load, so objects missing from the table draw nothing in
  // every view.
  for (int set = 1; set <= 3; ++set) ClearSet(set);
  // Codes are stored without offset, so each set must have a row for the highest code, 444.
  for (const TileEntry& e : kObjectTiles) {
    for (int set = 1; set <= 3; ++set) LoadEntry(r.tileImages[set][e.code], e.view(set - 1));
  }
}

// Fills the four trap frames; the hanging ceiling is still, so the same file is loaded into each
// slot, once for the top view and once for the side view.
void LoadTrapImages() {
  WorldImages& w = G().rec.worldImages;
  for (int f = 0; f < 4; ++f) {
    w.trapTop[f] = plat::LoadImage("data/graphics/gimmick/つり天井トップ.png");
    w.trapSide[f] = plat::LoadImage("data/graphics/gimmick/つり天井.png");
  }
  // The flame animation plays 炎1, 炎2, 炎1, 炎3, so 炎1 is loaded twice, into frames 0 and 2.
  const char* const flames[4] = {"炎1", "炎2", "炎1", "炎3"};
  for (int f = 0; f < 4; ++f) {
    w.flame[f] = plat::LoadImage((std::string("data/graphics/gimmick/") + flames[f] + ".png").c_str());
  }
}

}  // namespace vsp
