// A story started from the title with the keys, on the shipped house:
// one message window at a time (a story event, an item notice or a menu
// closes an open conversation, and a press meant for a door in front of her
// is the door's), the found notice of the key items she examines, and the
// story music after a save from the prologue is loaded. The places are
// looked up in the house as built (the talking characters, the examine
// markers in front of things, a door and a hole within a character's
// reach); the player is put down where each case needs her, and everything
// else is the game's own frames and scripted key presses. Pictures for
// review go to review/windows/.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../support/review_shots.h"
#include "../support/temp_dir.h"
#include "fighter/fighter.h"
#include "frame/game_state.h"
#include "frame/headless_driver.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "frame/text.h"
#include "platform/platform.h"
#include "story/events.h"
#include "world/world.h"

namespace vsp {
namespace {

constexpr int kKeyA = 30, kKeyC = 46, kKeyD = 32, kKeyF = 33, kKeyG = 34, kKeyS = 31, kKeyZ = 44;
constexpr int kKeyUp = 200, kKeyDown = 208, kKeyLeft = 203, kKeyRight = 205;

float Centre(int c) { return static_cast<float>(c * 48 + 24); }
Character& P() { return G().rec.fighters[0]; }
NpcRecord& Npc(int code) { return G().rec.npcs[FindNpc(code)]; }

struct Cell {
  int col = -1, row = -1, level = -1;
  bool found() const { return col >= 0; }
};
// Where she stands and the way she faces.
struct Spot {
  Cell at;
  int facing = -1;
};
constexpr int kStep[4][3] = {{0, 1, FacingUp}, {0, -1, FacingDown}, {1, 0, FacingLeft}, {-1, 0, FacingRight}};

bool InHouse(int col, int row) { return col >= 1 && col < kMapWidth - 1 && row >= 1 && row < kMapDepth - 1; }

// The examine marker in front of the object cell `thing`, on the storey of
// a thing that stands on the floor or one below a tall one.
Spot MarkerFor(const Cell& thing) {
  for (int storey = thing.level; storey <= thing.level + 1; ++storey) {
    for (const auto& s : kStep) {
      const int c = thing.col + s[0], r = thing.row + s[1];
      if (InHouse(c, r) && CharacterCode(c, r, storey) == 400) return {{c, r, storey}, s[2]};
    }
  }
  return {};
}
Cell CellOfCode(int code) {
  for (int l = 0; l < kMapLevels; ++l)
    for (int r = 0; r < kMapDepth; ++r)
      for (int c = 0; c < kMapWidth; ++c)
        if (CharacterCode(c, r, l) == code) return {c, r, l};
  return {};
}
Cell NpcCell(int code) {
  const NpcRecord& n = Npc(code);
  return {n.cellX, n.cellY, n.cellZ};
}
// Squared distance from a standing place to an NPC, as the walking-away
// rule measures it.
float Reach2(const Cell& npc, const Cell& at) {
  const float dx = Centre(at.col) - Centre(npc.col), dy = Centre(at.row) - Centre(npc.row);
  const float dz = Centre(at.level) - static_cast<float>(npc.level * 48);
  return dx * dx + dy * dy + dz * dz;
}
constexpr float kWellWithinReach2 = 180.0f * 180.0f;
// An empty floor cell she can stand on.
bool OpenFloor(const Cell& c) {
  return InHouse(c.col, c.row) && MapCode(c.col, c.row, c.level) != 0 && MapCode(c.col, c.row, c.level - 1) == 0 &&
         CharacterCode(c.col, c.row, c.level) == 0 && CharacterCode(c.col, c.row, c.level - 1) == 0;
}
// An empty floor cell well within the NPC's reach that `pred` accepts.
template <typename Pred>
Cell OpenFloorNear(const Cell& npc, int storey, Pred pred) {
  for (int r = npc.row - 4; r <= npc.row + 4; ++r)
    for (int c = npc.col - 4; c <= npc.col + 4; ++c) {
      const Cell at{c, r, storey};
      if (OpenFloor(at) && Reach2(npc, at) < kWellWithinReach2 && pred(at)) return at;
    }
  return {};
}

class StoryFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::ScratchDir::LinkBuiltData()) GTEST_SKIP() << "no built data";
    session_ = std::make_unique<HeadlessSession>(1, true);
    ASSERT_TRUE(session_->StepUntil([&] { return session_->loop().scene == SceneTitle; }, 20));
  }
  void TearDown() override { plat::headless::ReleaseAllKeys(); }

  void Tap(int key) { session_->Tap(key); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session_->Step();
  }
  // Holds a key until pred() holds (at most `frames` frames).
  bool HoldUntil(int key, const std::function<bool()>& pred, int frames = 120) {
    plat::headless::SetKey(key, true);
    const bool held = session_->StepUntil(pred, frames);
    plat::headless::SetKey(key, false);
    session_->Step();
    return held;
  }

  // "Story mode", "New Game" and the opening skipped: the prologue begins.
  void NewGame() {
    Tap(kKeyD);
    Tap(kKeyD);
    ASSERT_TRUE(session_->StepUntil([] { return Story().cutsceneState == CutsceneOpening; }, 5));
    SkipEvent();
    ASSERT_EQ(Story().cutsceneState, 0);
    ASSERT_TRUE(Story().prologueActive);
  }
  // The skip prompt of a story event, answered "Yes".
  void SkipEvent() {
    Tap(kKeyF);
    Tap(kKeyLeft);
    Tap(kKeyD);
  }
  // She turns see-through, changes to the side view and drops through the
  // floor: the prologue ends and the monologue begins.
  void DropThroughTheFloor() {
    Tap(kKeyS);
    Tap(kKeyZ);
    ASSERT_TRUE(P().sideView);
    ASSERT_TRUE(HoldUntil(
        kKeyDown, [] { return Story().cutsceneState == CutsceneMonologue; }, 10));
  }
  // From New Game into free play: the prologue ended where she woke up and
  // the monologue skipped.
  void IntoFreePlay() {
    NewGame();
    StandOverAHole();
    DropThroughTheFloor();
    SkipEvent();
    ASSERT_EQ(Story().cutsceneState, 0);
    ASSERT_FALSE(Story().prologueActive);
    Frames(2);
  }

  // Puts her on the nearest floor with nothing under it, facing right (a
  // diagonal facing cannot change the view).
  void StandOverAHole() {
    const Cell here{CellOf(P().x), CellOf(P().y), CellOf(P().z)};
    Cell hole;
    for (int d = 0; d <= 8 && !hole.found(); ++d)
      for (int r = here.row - d; r <= here.row + d && !hole.found(); ++r)
        for (int c = here.col - d; c <= here.col + d && !hole.found(); ++c) {
          const Cell at{c, r, here.level};
          if (OpenFloor(at) && !FloorBelowBlocks(at.level, at.row, at.col)) hole = at;
        }
    ASSERT_TRUE(hole.found()) << "no hole near her";
    Place(hole, FacingRight);
  }
  // Puts her down in the top view, visible, at the centre of a cell.
  void Place(const Cell& c, int facing) {
    Character& p = P();
    p.x = Centre(c.col);
    p.y = Centre(c.row);
    p.z = Centre(c.level);
    p.facing = facing;
    p.sideView = 0;
    p.transparent = 0;
    p.moving = 0;
    p.floorCellX = c.col;
    p.floorCellY = c.row;
    Frames(1);
  }

  // The message windows drawn in the last frame: each draws the window
  // frame once, whoever speaks.
  static int WindowsDrawn() {
    const plat::ImageHandle frame = G().rec.storyImages.talkFrame;
    int n = 0;
    for (const auto& d : plat::headless::DrawLog()) n += d.kind == plat::headless::DrawCall::Image && d.handle == frame;
    return n;
  }
  // The texts drawn in the last frame at a point (UTF-8).
  static std::vector<std::string> TextsAt(int x, int y) {
    std::vector<std::string> out;
    for (const auto& d : plat::headless::DrawLog()) {
      if (d.kind == plat::headless::DrawCall::Text && d.x1 == static_cast<float>(x) && d.y1 == static_cast<float>(y))
        out.push_back(plat::SjisToUtf8(d.text));
    }
    return out;
  }
  static void Shoot(const std::string& name) {
    const std::string path = (test::ReviewFolder("windows") / name).string();
    EXPECT_EQ(plat::SaveScreenshot(path.c_str()), 0) << name;
  }

  // Talks to the NPC of a map code from the marker in front of him: his
  // first page is open. `before` runs once she stands there.
  void TalkTo(int code, const std::function<void()>& before = {}) {
    const Spot mat = MarkerFor(NpcCell(code));
    ASSERT_TRUE(mat.at.found()) << "no examine marker in front of " << code;
    Place(mat.at, mat.facing);
    if (before) before();
    Tap(kKeyD);
    ASSERT_TRUE(Npc(code).talking);
    ASSERT_EQ(Npc(code).visits, 1);
    ASSERT_EQ(WindowsDrawn(), 1);
  }
  // The conversation closed as walking away closes it: the same page next time.
  static void ExpectDroppedLikeWalkingAway(int code) {
    EXPECT_FALSE(P().talking);
    EXPECT_FALSE(Npc(code).talking);
    EXPECT_EQ(Npc(code).visits, 0);
  }

  test::ScratchDir dir_;
  std::unique_ptr<HeadlessSession> session_;
};

TEST_F(StoryFlowTest, TheMonologueBeginsInItsOwnWindowAfterTalkingToTheButler) {
  NewGame();
  // In front of him the guide tells her which key examines.
  TalkTo(122, [&] {
    P().guideStep = 2;
    Frames(1);
    EXPECT_EQ(TextsAt(130, 400), std::vector<std::string>{"D:決定、調べる(Decide)"});
    Shoot("guide_2_decide_before_the_butler.png");
  });
  // She goes to a floor with nothing under it, still within his reach.
  const Cell hole = OpenFloorNear(NpcCell(122), CellOf(P().z),
                                  [](const Cell& c) { return !FloorBelowBlocks(c.level, c.row, c.col); });
  ASSERT_TRUE(hole.found()) << "no hole near the butler";
  Place(hole, FacingRight);
  ASSERT_TRUE(Npc(122).talking);
  DropThroughTheFloor();

  // Every frame of the monologue's first text shows Fion's window alone.
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    ASSERT_EQ(WindowsDrawn(), 1) << "frame " << i;
    ASSERT_EQ(TextsAt(130, 370), std::vector<std::string>{"フィオン"}) << "frame " << i;
  }
  Shoot("monologue_after_the_butler.png");
  EXPECT_FALSE(Npc(122).talking);
  EXPECT_FALSE(P().talking);
  EXPECT_EQ(Npc(122).visits, 0) << "the butler starts his page again next time";

  // Through the later steps his window never comes back.
  for (int i = 0; i < 600 && Story().cutsceneState == CutsceneMonologue; ++i) {
    if (i % 20 == 0)
      Tap(kKeyD);
    else
      Frames(1);
    ASSERT_LE(WindowsDrawn(), 1);
    ASSERT_FALSE(P().talking);
  }
}

TEST_F(StoryFlowTest, MenusAndTheGiveUpPromptCloseTheConversation) {
  IntoFreePlay();
  struct Case {
    const char* name;
    int key;
    std::uint8_t StoryStateBlock::*open;
  };
  for (const Case& c : {Case{"item_menu", kKeyC, &StoryStateBlock::itemMenuOpen},
                        Case{"pause_menu", kKeyF, &StoryStateBlock::pauseMenuOpen},
                        Case{"give_up_prompt", kKeyG, &StoryStateBlock::giveUpPromptOpen}}) {
    SCOPED_TRACE(c.name);
    // Fion waits at the iron bars, where G asks whether to give up.
    if (c.key == kKeyG) G().rec.companion.state = FionBarsPuzzle;
    TalkTo(122);
    Tap(c.key);
    ASSERT_TRUE(Story().*c.open);
    EXPECT_EQ(WindowsDrawn(), 0) << "no message window under the menu";
    ExpectDroppedLikeWalkingAway(122);
    Shoot(std::string(c.name) + "_over_a_closed_conversation.png");
    // Back in play nothing comes back.
    Tap(c.key == kKeyG ? kKeyA : c.key);
    ASSERT_FALSE(Story().*c.open);
    Frames(2);
    EXPECT_EQ(WindowsDrawn(), 0);
    G().rec.companion.state = FionWalk;
  }
}

TEST_F(StoryFlowTest, AnItemNoticeTakesThePlaceOfTheConversation) {
  NewGame();
  TalkTo(122);
  // A memo lies on the floor beside her; she walks onto it.
  const Cell at = MarkerFor(NpcCell(122)).at;
  int key = -1;
  for (const auto& [dx, dy, k] : {std::tuple{1, 0, kKeyRight}, {-1, 0, kKeyLeft}, {0, 1, kKeyDown}, {0, -1, kKeyUp}}) {
    const Cell next{at.col + dx, at.row + dy, at.level};
    if (key < 0 && OpenFloor(next) && Reach2(NpcCell(122), next) < kWellWithinReach2) {
      SetCharacterCode(next.col, next.row, next.level, 205);
      key = k;
    }
  }
  ASSERT_GE(key, 0) << "no open floor beside the marker";
  ASSERT_TRUE(HoldUntil(key, [] { return P().itemNotice != 0; }));
  EXPECT_FALSE(Npc(122).talking);
  EXPECT_FALSE(P().talking);
  EXPECT_EQ(WindowsDrawn(), 1);
  EXPECT_EQ(TextsAt(130, 370), std::vector<std::string>{}) << "no name plate over the notice";
  EXPECT_EQ(TextsAt(130, 400), std::vector<std::string>{"ある少年のメモ6を手に入れた"});
  Shoot("notice_in_place_of_the_butler.png");
}

TEST_F(StoryFlowTest, ADoorInFrontTakesThePressFromTheConversation) {
  IntoFreePlay();
  // A character with a closed door within his reach, and the marker before it.
  int who = -1;
  Spot doorMat;
  Cell door;
  for (int code : {137, 141, 145, 122}) {
    const Spot mat = MarkerFor(NpcCell(code));
    if (who >= 0 || !mat.at.found()) continue;
    for (int r = 0; r < kMapDepth && who < 0; ++r)
      for (int c = 0; c < kMapWidth && who < 0; ++c) {
        const Cell at{c, r, mat.at.level};
        if (CharacterCode(c, r, at.level) != 400 || Reach2(NpcCell(code), at) >= kWellWithinReach2) continue;
        for (const auto& s : kStep) {
          const Cell front{c - s[0], r - s[1], at.level - 1};
          if (who < 0 && InHouse(front.col, front.row) && CharacterCode(front.col, front.row, front.level) == 123) {
            who = code, doorMat = {at, s[2]}, door = front;
          }
        }
      }
  }
  ASSERT_GE(who, 0) << "no closed door within a character's reach";
  TalkTo(who);
  // Still within his reach, she faces the closed door and presses D.
  Place(doorMat.at, doorMat.facing);
  ASSERT_TRUE(Npc(who).talking);
  Tap(kKeyD);
  EXPECT_EQ(CharacterCode(door.col, door.row, door.level), 124) << "the door opens";
  ExpectDroppedLikeWalkingAway(who);
  EXPECT_EQ(WindowsDrawn(), 0);
  Shoot("door_opened_instead_of_the_conversation.png");

  // Back in front of him, the press is the conversation's again: his page
  // shows whole.
  TalkTo(who);
  ASSERT_FALSE(G().rec.talk.complete);
  Tap(kKeyD);
  EXPECT_TRUE(Npc(who).talking);
  EXPECT_TRUE(G().rec.talk.complete);
}

TEST_F(StoryFlowTest, KeyItemsExaminedInANewStoryShowTheirNotice) {
  IntoFreePlay();
  EXPECT_EQ(Story().storyMode, 1);
  const Cell josephDiary = CellOfCode(442);
  const Cell letitiaDiary = CellOfCode(443);
  ASSERT_TRUE(josephDiary.found() && letitiaDiary.found());
  struct Case {
    const char* name;
    Cell cell;
    int code;
    const char* notice;
  };
  // The bell lies nowhere in the house as built: it is put where Joseph's
  // diary was once that one is taken.
  for (const Case& c : {Case{"notice_joseph_diary.png", josephDiary, 442, "ジョセフの日記を手に入れた"},
                        Case{"notice_bell.png", josephDiary, 412, "ひと組の鈴を手に入れた"},
                        Case{"notice_letitia_diary.png", letitiaDiary, 443, "レティーシアの日記を手に入れた"}}) {
    SCOPED_TRACE(c.name);
    SetCharacterCode(c.cell.col, c.cell.row, c.cell.level, c.code);
    const Spot mat = MarkerFor(c.cell);
    ASSERT_TRUE(mat.at.found());
    Place(mat.at, mat.facing);
    Tap(kKeyD);
    ASSERT_EQ(CharacterCode(c.cell.col, c.cell.row, c.cell.level), 0) << "taken";
    EXPECT_TRUE(P().itemNotice);
    EXPECT_EQ(TextsAt(130, 400), std::vector<std::string>{c.notice});
    Shoot(c.name);
    Tap(kKeyD);
    EXPECT_FALSE(P().itemNotice);
  }
}

TEST_F(StoryFlowTest, ReturnToMenuEndsTheStoryAndLoadingAPrologueSaveKeepsOneStoryMusic) {
  NewGame();
  EXPECT_EQ(Story().storyMode, 1);
  // Pause, "Save Game", File1, back, "Return to Menu".
  Tap(kKeyF);
  Tap(kKeyDown);
  Tap(kKeyD);
  Tap(kKeyD);
  ASSERT_EQ(G().rec.title.lastSlot, 1);
  Tap(kKeyA);
  for (int i = 0; i < 3; ++i) Tap(kKeyDown);
  Tap(kKeyD);
  ASSERT_EQ(session_->loop().scene, SceneTitle);
  EXPECT_EQ(Story().storyMode, 0);

  // "Load Game", File1: the prologue again, with the story music.
  Tap(kKeyDown);
  Tap(kKeyD);
  Tap(kKeyD);
  ASSERT_EQ(session_->loop().scene, SceneStory);
  EXPECT_EQ(Story().storyMode, 1);
  ASSERT_TRUE(Story().prologueActive);
  const plat::SoundHandle music = G().sounds[BgmStory];
  EXPECT_EQ(plat::SoundVoicesPlaying(music), 1);

  // The end of the prologue starts the story music over, on one voice.
  StandOverAHole();
  DropThroughTheFloor();
  EXPECT_EQ(plat::SoundVoicesPlaying(music), 1);
  EXPECT_EQ(plat::SoundVoicesPlaying(G().sounds[BgmTitle]), 0);
}

}  // namespace
}  // namespace vsp
