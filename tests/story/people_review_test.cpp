// Pictures of the people of the house for a person to look at, written to
// <build>/review/people/: the low ghosts wandering and noticing the player,
// Letitia, the talking characters on their tiles with their shadows, and
// every message window with its text (a character's page, an examined
// object, one of Fion's remarks, the item-found notice). All on the shipped
// map, through the real game frames; the player is put down where each
// picture needs her. A second run writes <build>/review/words/: every page of
// the talk, remarks and memos that teach the house's rules before the player
// meets them, the give-up key's line at a puzzle and in a fire room. The
// assertions only check that something was drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../support/headless.h"
#include "../support/review_shots.h"
#include "../support/temp_dir.h"
#include "frame/game_state.h"
#include "frame/headless_driver.h"
#include "frame/stages.h"
#include "frame/table_reader.h"
#include "platform/platform.h"
#include "story/mobs.h"
#include "world/world.h"

namespace vsp {
namespace {

float Centre(int c) { return static_cast<float>(c * 48 + 24); }
int Index(int col, int row, int level) { return col + row * kMapWidth + level * kMapWidth * kMapDepth; }

// A spot in front of something: the examine marker (code 400) on the
// storey the player stands on, and the facing that looks at the thing.
struct Spot {
  int col = -1, row = -1, level = -1, facing = -1;
};

class PeopleReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::ScratchDir::LinkBuiltData()) GTEST_SKIP() << "no built data";
    session_ = std::make_unique<HeadlessSession>();
    ASSERT_TRUE(session_->StepUntil([&] { return session_->loop().scene == SceneTitle; }, 20));
    ASSERT_TRUE(test::StartStoryWithoutOpening(*session_));
  }

  static Character& P() { return G().rec.fighters[0]; }

  // Puts the player down in the top view at the centre of a cell.
  void Place(int col, int row, int level, int facing) {
    Character& p = P();
    p.x = Centre(col);
    p.y = Centre(row);
    p.z = Centre(level);
    p.facing = facing;
    p.moving = 0;
    p.floorCellX = col;
    p.floorCellY = row;
  }

  // The examine marker next to the thing at (col, row, level): on the
  // storey of a tile that stands on the floor, or one below a tall one.
  static Spot Front(int col, int row, int level) {
    // Beside first, so that the side view looks at the tile face on.
    static constexpr int kStep[4][3] = {{-1, 0, 2}, {1, 0, 3}, {0, -1, 0}, {0, 1, 1}};  // dx, dy, facing
    for (int storey = level; storey <= level + 1 && storey < kMapLevels; ++storey) {
      for (const auto& s : kStep) {
        const int c = col + s[0], r = row + s[1];
        if (c < 0 || c >= kMapWidth || r < 0 || r >= kMapDepth) continue;
        if (G().rec.map.characterLayer[Index(c, r, storey)] == 400) return {c, r, storey, s[2]};
      }
    }
    return {};
  }

  // The nearest cell at a distance of at least `from` cells where she can
  // stand: floor under it, no wall and nothing placed in it.
  static Spot OpenNear(int col, int row, int level, int from) {
    const auto& map = G().rec.map;
    for (int d = from; d <= from + 3; ++d) {
      for (int dy = -d; dy <= d; ++dy) {
        for (int dx = -d; dx <= d; ++dx) {
          if (std::max(std::abs(dx), std::abs(dy)) != d) continue;
          const int c = col + dx, r = row + dy;
          if (c < 1 || c >= kMapWidth - 1 || r < 1 || r >= kMapDepth - 1) continue;
          if (map.mapLayer[Index(c, r, level - 1)] == 0 && map.mapLayer[Index(c, r, level)] != 0 &&
              map.characterLayer[Index(c, r, level)] == 0) {
            return {c, r, level, 0};
          }
        }
      }
    }
    return {};
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) session_->Step();
  }

  void Shoot(const std::string& name, const char* folder = "people") {
    const std::string path = (test::ReviewFolder(folder) / name).string();
    EXPECT_EQ(plat::SaveScreenshot(path.c_str()), 0) << name;
    EXPECT_GT(test::LitShare(), 0.05) << name;
  }

  // Top view, then the side view the player's facing gives, then back.
  void ShootBothViews(const std::string& stem) {
    Shoot(stem + "_top.png");
    session_->Tap(viewKey_);
    EXPECT_TRUE(P().sideView) << stem;
    Frames(24);  // the view change settles
    Shoot(stem + "_side.png");
    session_->Tap(viewKey_);
    EXPECT_FALSE(P().sideView) << stem;
  }

  // Opens the text in front of the player with D and shows it whole.
  void OpenAndComplete() {
    session_->Tap(kDecideKey);
    EXPECT_TRUE(P().talking);
    Frames(2);
    session_->Tap(kDecideKey);
    EXPECT_TRUE(G().rec.talk.complete);
  }

  // A picture of each pair of lines of the open window, read to its end
  // (`open` tells whether it is still up).
  void ShootEveryPage(const std::string& stem, const std::function<bool()>& open) {
    for (int page = 1; page <= 6 && open(); ++page) {
      Shoot(stem + "_" + std::to_string(page) + ".png", "words");
      session_->Tap(kDecideKey);              // on to the next two lines, or closed
      if (open()) session_->Tap(kDecideKey);  // shown whole
    }
    EXPECT_FALSE(open()) << stem;
  }

  // Fion at a cell with a remark about to be said, the player beside him.
  void FionSays(int col, int row, int level, int state, int line) {
    Companion& c = G().rec.companion;
    c.x = Centre(col);
    c.y = Centre(row);
    c.z = Centre(level);
    c.state = state;
    c.line = line;
    c.linePending = 1;
    c.pause = 0;
    c.hasTarget = 0;
    Place(col + 1, row, level, 3);
    ASSERT_TRUE(session_->StepUntil([&] { return P().fionSpeaking != 0; }, 5)) << line;
    session_->Tap(kDecideKey);  // shown whole
  }

  static constexpr int kDecideKey = 32;  // D
  const int viewKey_ = KeyCodeFromName("Z");
  test::ScratchDir dir_;
  std::unique_ptr<HeadlessSession> session_;
};

TEST_F(PeopleReviewTest, GhostsLetitiaNpcsAndEveryMessageWindow) {
  GameRecords& r = G().rec;

  // Low ghosts: wandering around the first one while she is see-through,
  // then noticing her as she steps into the sight of one.
  int ghost = -1;
  for (int i = 0; i < kMobSlots && ghost < 0; ++i) {
    if (r.mobs[i].kind == 1) ghost = i;
  }
  ASSERT_GE(ghost, 0) << "no low ghost in the map";
  {
    const Mob& m = r.mobs[ghost];
    const int level = CellOf(m.z);
    P().transparent = 1;  // unseen while the ghosts wander
    const Spot aside = OpenNear(CellOf(m.x), CellOf(m.y), level, 2);
    ASSERT_GE(aside.col, 0);
    Place(aside.col, aside.row, level, 2);
    Frames(40);
    Shoot("ghosts_wandering_top.png");
    // She steps out in front of a ghost, where no wall hides her.
    P().transparent = 0;
    Spot ahead;
    int watcher = -1;
    for (int i = 0; i < kMobSlots && watcher < 0; ++i) {
      const Mob& g = r.mobs[i];
      if (g.kind != 1 || CellOf(g.z) != level) continue;
      float fx = 0.0f, fy = 0.0f;
      FacingStep(g.facing, 1.0f, fx, fy);
      const int dx = fx > 0.1f ? 1 : fx < -0.1f ? -1 : 0;
      const int dy = fy > 0.1f ? 1 : fy < -0.1f ? -1 : 0;
      for (int d = 2; d >= 1 && watcher < 0; --d) {
        const int c = CellOf(g.x) + d * dx, row = CellOf(g.y) + d * dy;
        if (OpenNear(c, row, level, 0).col == c && OpenNear(c, row, level, 0).row == row &&
            !HasLineOfSight(g.x, g.y, g.z, Centre(c), Centre(row))) {
          ahead = {c, row, level, DirectionToward(Centre(c), Centre(row), g.x, g.y)};
          watcher = i;
        }
      }
    }
    ASSERT_GE(watcher, 0) << "no ghost with room in front of it";
    Place(ahead.col, ahead.row, level, ahead.facing);
    ASSERT_TRUE(session_->StepUntil([&] { return r.mobs[watcher].emote == 2; }, 30)) << "the ghost did not notice her";
    Frames(14);  // the icon's second frame
    ShootBothViews("ghosts_noticing");
  }

  // Letitia where the map puts her, seen from two cells away.
  {
    const Mob& l = r.mobs[kLetitiaMobSlot];
    ASSERT_EQ(l.kind, 20);
    P().transparent = 1;
    Place(CellOf(l.x) - 2, CellOf(l.y), CellOf(l.z), 2);
    Frames(3);
    ShootBothViews("letitia");
    P().transparent = 0;
  }

  // The talking characters on their tiles, and the page each shows when she
  // presses D on the marker in front of them.
  struct Person {
    int code;
    const char* stem;
  };
  for (const Person& who : {Person{122, "npc_butler"}, Person{137, "npc_matsu"}, Person{141, "npc_joseph"},
                            Person{145, "npc_madoc"}}) {
    SCOPED_TRACE(who.stem);
    const int slot = FindNpc(who.code);
    ASSERT_GE(slot, 0);
    const NpcRecord& n = r.npcs[slot];
    const Spot s = Front(n.cellX, n.cellY, n.cellZ);
    ASSERT_GE(s.col, 0) << "no examine marker in front of " << who.stem;
    Place(s.col, s.row, s.level, s.facing);
    Frames(2);
    ShootBothViews(who.stem);
    OpenAndComplete();
    ASSERT_TRUE(r.npcs[slot].talking);
    Shoot(std::string(who.stem) + "_page.png");
    // Read on to the end so the next one starts from a closed window.
    for (int i = 0; i < 20 && r.npcs[slot].talking; ++i) session_->Tap(kDecideKey);
    ASSERT_FALSE(r.npcs[slot].talking);
    ASSERT_FALSE(P().talking);
  }

  // An examinable object's text: the first object with a marker in front.
  {
    Spot s;
    int object = -1;
    for (int i = 0; i < kTalkObjectSlots && object < 0; ++i) {
      const TalkObject& o = r.talkObjects[i];
      if (o.code == 0 || o.lines[1][0] == 0) continue;
      s = Front(o.cellX, o.cellY, o.cellZ);
      if (s.col >= 0) object = i;
    }
    ASSERT_GE(object, 0) << "no examinable object with a marker";
    Place(s.col, s.row, s.level, s.facing);
    Frames(2);
    OpenAndComplete();
    ASSERT_TRUE(r.talkObjects[object].talking);
    Shoot("object_text.png");
    for (int i = 0; i < 20 && r.talkObjects[object].talking; ++i) session_->Tap(kDecideKey);
    ASSERT_FALSE(P().talking);
  }

  // One of Fion's remarks: the first of his loaded lines with two lines,
  // said beside her.
  {
    Companion& c = r.companion;
    int line = -1;
    for (int i = 1; i < kFionLineIds && line < 0; ++i) {
      if (c.fionLines[i][0][0] != 0 && c.fionLines[i][1][0] != 0 &&
          static_cast<unsigned char>(c.fionLines[i][1][0]) != kEndOfText) {
        line = i;
      }
    }
    ASSERT_GE(line, 0) << "Fion has no two-line remark";
    Place(CellOf(c.x) + 1, CellOf(c.y), CellOf(c.z), 3);
    c.line = line;
    StartFionSpeech();
    Frames(2);
    session_->Tap(kDecideKey);
    ASSERT_TRUE(P().fionSpeaking);
    ASSERT_TRUE(r.talk.complete);
    Shoot("fion_remark.png");
    for (int i = 0; i < 20 && P().fionSpeaking; ++i) session_->Tap(kDecideKey);
    ASSERT_FALSE(P().fionSpeaking);
  }

  // The item-found notice: she is put down on the first star-shaped jewel
  // of the map and picks it up.
  {
    int cell = -1;
    for (int k = 0; k < kCellCount && cell < 0; ++k) {
      if (r.map.characterLayer[k] == 300) cell = k;
    }
    ASSERT_GE(cell, 0) << "no jewel in the map";
    Place(cell % kMapWidth, cell / kMapWidth % kMapDepth, cell / (kMapWidth * kMapDepth), 0);
    ASSERT_TRUE(session_->StepUntil([&] { return P().itemNotice != 0; }, 5));
    Frames(2);
    Shoot("item_found.png");
  }
}

// The words that teach the house: the talk pages about its rules, Fion's
// remarks at the puzzles with the give-up key's line after them, the memos,
// the gears' text and a fire room burning.
TEST_F(PeopleReviewTest, WordsThatTeachTheHouse) {
  GameRecords& r = G().rec;
  r.companion.pause = 1 << 20;  // he stands in the hall until a scene moves him

  struct Page {
    int code, chapter, page;
    const char* stem;
  };
  for (const Page& t : {Page{122, 0, 2, "adolf_0_2"}, Page{122, 0, 3, "adolf_0_3"}, Page{137, 0, 2, "matsu_0_2"},
                        Page{137, 0, 3, "matsu_0_3"}, Page{122, 1, 3, "adolf_1_3"}, Page{137, 1, 3, "matsu_1_3"},
                        Page{145, 1, 3, "madoc_1_3"}}) {
    SCOPED_TRACE(t.stem);
    const int slot = FindNpc(t.code);
    ASSERT_GE(slot, 0);
    const Spot s = Front(r.npcs[slot].cellX, r.npcs[slot].cellY, r.npcs[slot].cellZ);
    ASSERT_GE(s.col, 0);
    Place(s.col, s.row, s.level, s.facing);
    P().chapter = t.chapter;
    r.npcs[slot].visits = t.page - 1;
    Frames(2);
    OpenAndComplete();
    ShootEveryPage(t.stem, [&] { return r.npcs[slot].talking != 0; });
  }

  // The gears beside the moving floor.
  for (int i = 0; i < kTalkObjectSlots; ++i) {
    const TalkObject& o = r.talkObjects[i];
    if (o.code != 435) continue;
    const Spot s = Front(o.cellX, o.cellY, o.cellZ);
    ASSERT_GE(s.col, 0);
    Place(s.col, s.row, s.level, s.facing);
    Frames(2);
    OpenAndComplete();
    ShootEveryPage("gears", [&] { return r.talkObjects[i].talking != 0; });
    break;
  }

  // Fion's remarks where he stops, then the line that offers the give-up key.
  struct Remark {
    int col, row, level, state, line;
    const char* stem;
  };
  for (const Remark& m :
       {Remark{19, 21, 8, FionBarsPuzzle, 11, "fion_bars"}, Remark{2, 6, 12, FionLanternPuzzle, 21, "fion_lanterns"},
        Remark{12, 25, 12, FionBlockMaze, 23, "fion_maze"}}) {
    SCOPED_TRACE(m.stem);
    FionSays(m.col, m.row, m.level, m.state, m.line);
    if (m.state == FionBlockMaze) r.companion.pause = 1 << 20;  // no maze steps while he talks
    ShootEveryPage(m.stem, [] { return P().fionSpeaking != 0; });
    Frames(2);
    Shoot(std::string(m.stem) + "_give_up_key.png", "words");
  }
  r.companion.state = FionWalk;
  r.companion.pause = 1 << 20;

  // The memos that teach a rule, in the reading view.
  for (const int memo : {202, 204, 205, 209, 210}) PickUpItem(0, memo);
  P().itemNotice = 0;
  session_->Tap(KeyCodeFromName("C"));
  ASSERT_TRUE(r.story.itemMenuOpen);
  session_->Tap(KeyCodeFromName("DOWN"));
  session_->Tap(kDecideKey);
  ASSERT_TRUE(r.itemMenu.memoView);
  for (const int memo : {202, 204, 205, 209, 210}) {
    Shoot("memo_" + std::to_string(memo - 199) + ".png", "words");
    session_->Tap(KeyCodeFromName("RIGHT"));
  }
  session_->Tap(KeyCodeFromName("A"));
  session_->Tap(KeyCodeFromName("A"));
  ASSERT_FALSE(r.story.itemMenuOpen);

  // Fire room A: she steps on its entry; the flames burn with the key's line.
  int entry = -1;
  for (int k = 0; k < kCellCount && entry < 0; ++k) {
    if (r.map.characterLayer[k] == 414) entry = k;
  }
  ASSERT_GE(entry, 0) << "no entry of fire room A";
  Place(entry % kMapWidth, entry / kMapWidth % kMapDepth, entry / (kMapWidth * kMapDepth), 1);
  // The first row of flames has just begun to move toward her.
  ASSERT_TRUE(session_->StepUntil([&] { return P().scriptACounter >= 425; }, 600));
  Shoot("fire_room_a_give_up_key.png", "words");
}

}  // namespace
}  // namespace vsp
