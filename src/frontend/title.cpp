// The title screen and main menu, the story sub-menu, the loading screen,
// the front-end pictures and fonts, and the set-up of a new game.
#include <cstring>
#include <string>

#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "frame/text.h"
#include "frontend/save_slots.h"
#include "platform/platform.h"
#include "platform/saturate.h"

namespace vsp {

namespace {

// MenuFont asks for every front-end font by this face name, so it must name the face that the font
// file registered below provides.
constexpr const char* kFontFile = "data/font/kiloji.ttf";
constexpr const char* kFontFace = "きろ字";

// Reads the whole font file through the file facility and registers it.
// The platform keeps its own copy of the bytes for the rest of the run.
void RegisterFrontEndFont() {
  // A missing or empty file (size 0 or below), or one that cannot be opened, leaves the font
  // unregistered; the fonts made later are still requested by face name.
  const std::int64_t size = plat::FileSize(kFontFile);
  if (size <= 0) return;
  const plat::FileHandle file = plat::FileOpen(kFontFile);
  if (file == 0) return;
  // The buffer is sized from the reported size, and a short read (got below size) registers
  // nothing, so a half-read file is never handed to the platform.
  std::string bytes(static_cast<std::size_t>(size), '\0');
  const std::int64_t got = plat::FileRead(bytes.data(), size, file);
  plat::FileClose(file);
  if (got == size) plat::RegisterFontMemory(bytes.data(), bytes.size());
}

// Type defaults to antialiased edges; only the item-text font passes plain antialiasing.
plat::FontHandle MenuFont(int size, int thickness, int type = plat::FontAntialiasEdge) {
  return plat::CreateFont(kFontFace, size, thickness, type);
}

void DrawLabel(int x, int y, const char* text, int r, int g, int b, plat::FontHandle font) {
  plat::DrawText(x, y, text, plat::MakeColor(r, g, b), font);
}

// One menu row drawn at height y: at xSelected in the selected colour and the larger selected font
// (25 against 20) when under the cursor, otherwise at xNormal in the normal colour.
struct MenuItem {
  const char* label;
  int y;
  int xSelected, xNormal;
  int selected[3], normal[3];
};

void DrawMenuItem(const MenuItem& item, bool underCursor) {
  const FrontEndImages& im = G().rec.frontEndImages;
  if (underCursor) {
    DrawLabel(item.xSelected, item.y, item.label, item.selected[0], item.selected[1], item.selected[2],
              im.fontMenuSelected);
  } else {
    DrawLabel(item.xNormal, item.y, item.label, item.normal[0], item.normal[1], item.normal[2],
              im.fontMenuItem);
  }
}

// Rows are 30 pixels apart. Row i is under the cursor when mainCursor is i + 1, so mainCursor runs
// 1..4, while storyCursor for kStoryItems runs 0..1.
constexpr MenuItem kMainItems[4] = {
    {"Story mode", 90, 240, 255, {250, 200, 200}, {200, 150, 150}},
    {"Score", 120, 280, 285, {250, 250, 200}, {200, 200, 150}},
    {"Option", 150, 270, 280, {200, 200, 200}, {150, 150, 150}},
    {"EXIT", 180, 285, 290, {150, 150, 200}, {100, 100, 150}},
};
constexpr MenuItem kStoryItems[2] = {
    {"New Game", 90, 263, 270, {250, 200, 200}, {200, 150, 150}},
    {"Load Game", 120, 255, 263, {200, 200, 250}, {150, 150, 200}},
};

// The cursor stops at 1 and 4 instead of wrapping, but the cursor sound plays even when it cannot
// move. Decide on row 1 opens the story sub-menu and, when lastSlot is non-zero (a slot was last
// saved or loaded), puts its cursor on Load Game; rows 2 and 3 open the score and option screens;
// row 4 returns MenuExit with no sound.
int MainMenu() {
  TitleMenuState& t = G().rec.title;
  if (Pressed(0, ActUp)) {
    if (t.mainCursor != 1) --t.mainCursor;
    PlaySe(SeCursor);
  }
  if (Pressed(0, ActDown)) {
    if (t.mainCursor != 4) ++t.mainCursor;
    PlaySe(SeCursor);
  }
  if (Pressed(0, ActDecide)) {
    switch (t.mainCursor) {
      case 1:
        if (t.lastSlot != 0) t.storyCursor = 1;
        t.menuState = 1;
        PlaySe(SeDecide);
        break;
      case 2:
        t.menuState = 2;
        PlaySe(SeDecide);
        break;
      case 3:
        t.menuState = 3;
        PlaySe(SeDecide);
        break;
      case 4:
        return MenuExit;
      default:
        break;
    }
  }
  return MenuNothing;
}

// With the load list open, the same Jump or Shield press is passed to LoadList, which closes the
// list itself; otherwise it goes back to the main menu with the story cursor reset to New Game.
int StoryMenu(int pad) {
  TitleMenuState& t = G().rec.title;
  if (Pressed(pad, ActJump) || Pressed(pad, ActShield)) {
    if (t.loadListOpen) return LoadList(pad);
    PlaySe(SeCancel);
    t.menuState = 0;
    t.storyCursor = 0;
    return MenuNothing;
  }
  // While the list is open, it takes all input and the story cursor stays put; LoadList's 8 after
  // a successful load passes straight up as this menu's result.
  if (t.loadListOpen) return LoadList(pad);
  if (Pressed(pad, ActUp)) {
    // With two rows, up and down both just toggle between 0 and 1.
    t.storyCursor = t.storyCursor == 0 ? 1 : t.storyCursor - 1;
    PlaySe(SeCursor);
  }
  if (Pressed(pad, ActDown)) {
    t.storyCursor = t.storyCursor == 1 ? 0 : t.storyCursor + 1;
    PlaySe(SeCursor);
  }
  if (Pressed(pad, ActDecide)) {
    PlaySe(SeDecide);
    // New Game sets up the story at once; Load Game only opens the list, and its own decide is
    // read on a later frame.
    if (t.storyCursor == 0) {
      StartNewGame();
      return MenuNewGame;
    }
    t.loadListOpen = 1;
  }
  return MenuNothing;
}

}  // namespace

void LoadFrontEnd() {
  FrontEndImages& im = G().rec.frontEndImages;
  im.titleBackground1 = plat::LoadImage("data/graphics/background/タイトル背景1.png");
  im.titleBackground2 = plat::LoadImage("data/graphics/background/タイトル背景2.png");
  im.plainBackground = plat::LoadImage("data/graphics/background/背景.png");
  im.titleVeil = plat::LoadImage("data/graphics/title/タイトル暗幕用.png");
  im.keyConfigVeil = plat::LoadImage("data/graphics/title/キーコンフィグ暗幕用.png");
  im.frameLines = plat::LoadImage("data/graphics/title/枠線.png");
  // In each call the total equals the product of the next two numbers (4 × 8 = 32, 7 × 2 = 14),
  // with 48 by 48 cells; StartNewGame and RefillPictureHandles copy these handles into the hero's
  // frame arrays.
  plat::LoadCutImage("data/graphics/character/主人公総合.png", 32, 4, 8, 48, 48, im.heroSheet);
  plat::LoadCutImage("data/graphics/character/ジャンプ総合.png", 8, 2, 4, 48, 48, im.jumpSheet);
  plat::LoadCutImage("data/graphics/character/落下モーション総合.png", 6, 3, 2, 48, 48, im.fallSheet);
  plat::LoadCutImage("data/graphics/character/待機総合.png", 14, 7, 2, 48, 48, im.idleSheet);
  plat::LoadCutImage("data/graphics/character/死亡総合.png", 6, 3, 2, 48, 48, im.deathSheet);
  im.memoPaper = plat::LoadImage("data/graphics/background/メモ用紙.png");
  // Order matters: DrawSlotList draws icon 1 before the memo count and icon 0 before the trophy
  // count.
  const char* icons[7] = {"data/graphics/map/トロフィー1.png", "data/graphics/map/メモ1.png",
                          "data/graphics/map/霊鍵1.png",       "data/graphics/map/鈴.png",
                          "data/graphics/map/父の日記.png",    "data/graphics/map/自分の日記.png",
                          "data/graphics/map/妹の日記.png"};
  for (int i = 0; i < 7; ++i) im.itemIcons[i] = plat::LoadImage(icons[i]);

  // Registered before any font is created, so the face exists when MenuFont asks for it.
  RegisterFrontEndFont();
  im.fontMenuTitle = MenuFont(30, 7);
  im.fontMenuItem = MenuFont(20, 7);
  im.fontMenuSelected = MenuFont(25, 8);
  im.fontKeyConfig = MenuFont(16, 6);
  im.fontKeyConfigEdit = MenuFont(20, 7);
  im.fontItemText = MenuFont(25, 8, plat::FontAntialias);

  // The title's first frames draw the menus' labels and the veil over the
  // title picture: made ready here, so that no frame of the title renders
  // a glyph or darkens the veil afresh.
  std::string labels;
  // Both label fonts get every label, because a label is drawn in the selected font under the
  // cursor and in the item font elsewhere.
  for (const MenuItem& item : kMainItems) labels += item.label;
  for (const MenuItem& item : kStoryItems) labels += item.label;
  plat::PrepareText(labels.c_str(), im.fontMenuItem);
  plat::PrepareText(labels.c_str(), im.fontMenuSelected);
  PrepareMenuTexts();
  // Prepared with the same alpha 150 that DrawTitle uses for the veil, then reset so later drawing
  // starts unblended.
  plat::SetBlend(plat::BlendAlpha, 150);
  plat::PrepareImage(0, 0, im.titleVeil);
  plat::SetBlend(plat::BlendNone, 0);
}

// Cursor 1 is Story mode; the story cursor and lastSlot keep their values.
void ResetTitleMenu() {
  TitleMenuState& t = G().rec.title;
  t.menuState = 0;
  t.mainCursor = 1;
}

// Only pad 0 drives the main menu, while every pad reaches the sub-menus. The ranking case sets
// rankingOpen every frame and returns to the main menu once RankingInput returns non-zero.
int TitleMenu(int pad) {
  TitleMenuState& t = G().rec.title;
  switch (t.menuState) {
    case 0:
      return pad == 0 ? MainMenu() : MenuNothing;
    case 1:
      return StoryMenu(pad);
    case 2:
      Story().rankingOpen = 1;
      if (RankingInput(2) != 0) t.menuState = 0;
      return MenuNothing;
    case 3:
      OptionsInput(pad);
      return MenuNothing;
    default:
      return MenuNothing;
  }
}

void DrawTitle() {
  const GameRecords& r = G().rec;
  const FrontEndImages& im = r.frontEndImages;
  const TitleMenuState& t = r.title;
  // The second background sits behind screens that fill the frame: options mode 3, the open load
  // list, and the ranking.
  const bool second = (t.menuState == 3 && r.optionsScreen.optionsMode == 3) ||
                      (t.menuState == 1 && t.loadListOpen) || t.menuState == 2;
  plat::SetBlend(plat::BlendNone, 0);
  plat::DrawImage(0, 0, second ? im.titleBackground2 : im.titleBackground1, 0);
  switch (t.menuState) {
    case 0:
      for (int i = 0; i < 4; ++i) DrawMenuItem(kMainItems[i], t.mainCursor == i + 1);
      break;
    case 1:
      plat::SetBlend(plat::BlendAlpha, 150);
      plat::DrawImage(0, 0, im.titleVeil, 1);
      plat::SetBlend(plat::BlendNone, 0);
      if (t.loadListOpen) {
        // Mode 8 draws the load list; DrawSlotList treats 7 as the save list.
        DrawSlotList(8);
        break;
      }
      for (int i = 0; i < 2; ++i) DrawMenuItem(kStoryItems[i], t.storyCursor == i);
      break;
    case 2:
      DrawRanking();
      break;
    case 3:
      DrawOptions();
      break;
    default:
      break;
  }
}

// Steps 0..8 take an idle cell from kIdleCell, and from step 9 on the hero sheet's cell 8 is
// shown. Letter k turns highlighted and shifts 10 pixels left once step exceeds k, so from step 10
// all ten letters are lit.
void DrawLoadingScreen(int step) {
  const FrontEndImages& im = G().rec.frontEndImages;
  plat::SetBlend(plat::BlendNone, 0);
  plat::DrawImage(0, 0, im.plainBackground, 0);
  static constexpr int kIdleCell[9] = {6, 5, 4, 1, 2, 3, 2, 1, 0};
  const plat::ImageHandle picture = step < 9 ? im.idleSheet[kIdleCell[step]] : im.heroSheet[8];
  plat::DrawImage(310, 350, picture, 1);
  static constexpr const char* kPieces[10] = {"N",  "o",  "w",  " L", " o",
                                              " a", " d", " i", " n", " g"};
  for (int k = 0; k < 10; ++k) {
    if (step > k) {
      DrawLabel(390 + 20 * k, 440, kPieces[k], 250, 150, 150, im.fontMenuSelected);
    } else {
      DrawLabel(400 + 20 * k, 440, kPieces[k], 200, 100, 100, im.fontMenuItem);
    }
  }
}

void StartNewGame() {
  GameRecords& r = G().rec;
  const FrontEndImages& im = r.frontEndImages;
  Character& hero = r.fighters[0];
  std::memcpy(hero.walkFrames, im.heroSheet, sizeof(hero.walkFrames));
  std::memcpy(hero.deathFrames, im.deathSheet, sizeof(hero.deathFrames));
  std::memcpy(hero.jumpFrames, im.jumpSheet, sizeof(hero.jumpFrames));
  std::memcpy(hero.fallFrames, im.fallSheet, sizeof(hero.fallFrames));
  std::memcpy(hero.idleFrames, im.idleSheet, sizeof(hero.idleFrames));
  // Stats come from the initial row only for an id inside the table; any other id keeps the hero's
  // current values.
  if (hero.characterId >= 0 && hero.characterId < kInitialCharacterRows) {
    const InitialCharacterRow& row = r.initialCharacters[hero.characterId];
    hero.maxHp = row.maxHp;
    hero.maxStamina = row.maxStamina;
    hero.attack = plat::SaturatingInt(row.attack);
    hero.defence = plat::SaturatingInt(row.defence);
    hero.speed = row.speed;
  }
  r.optionsScreen.optionsMode = 0;
  for (KeyConfigState& k : r.optionsScreen.keyConfig) k.column = 0;
  // Clearing the mark lets EnsureStoryCheckpoint take a fresh checkpoint, which the active
  // prologue and cutscene state 1 hold off until free play begins. Play time starts at 1, not 0,
  // because a slot entry with play time 0 is treated as empty.
  ForgetStoryCheckpoint();
  StoryStateBlock& s = r.story;
  s.playTime = 1;
  s.storyMode = 1;
  s.prologueActive = 1;
  s.cutsceneState = 1;
}

}  // namespace vsp
