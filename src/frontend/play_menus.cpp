// The overlays that run inside story play instead of the world update: the
// pause menu, the game-over menu, the give-up prompt and the item menu with
// its reading views; and the item description file they show.
//
// They read pad 0 only. Every way out of them back into play sets the
// play-time base to now, so time spent in menus does not count.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "frame/table_reader.h"
#include "frame/text.h"
#include "frontend/save_slots.h"
#include "platform/platform.h"

namespace vsp {

namespace {

constexpr const char* kItemTextPath = "data/excel/item/アイテム説明文.txt";
constexpr int kInventorySize = 300;

// Item codes of the player's inventory.
constexpr int kTrophy = 300;
// Codes 301 to 305 are the special items that kSpecialItems lists and SpecialCount counts.
constexpr int kSpiritKey = 301;
constexpr int kBell = 302;
constexpr int kJosephDiary = 303;
constexpr int kClaudiaDiary = 304;
constexpr int kLetitiaDiary = 305;

// Pages of the three diaries and the first description key of each.
constexpr int kJosephPages = 19;
constexpr int kClaudiaPages = 18;
constexpr int kLetitiaPages = 19;
// A diary page index p reads the text keyed first key + p: Joseph's page index 18 reads key 331,
// and its title shows page 19.
constexpr int kJosephFirstKey = 313;
constexpr int kClaudiaFirstKey = 354;
constexpr int kLetitiaFirstKey = 385;

constexpr int kPad = 0;

// The cancel pair used by every overlay here.
bool Back() { return Pressed(kPad, ActShield) || Pressed(kPad, ActJump); }

std::int64_t Now() { return plat::NowMicros(); }

void ResumePlayClock() { Story().playTimeBase = Now(); }

// lastSlot counts from 1 and the list cursors from 0: lastSlot 3 puts both cursors on 2.
void SetListCursorsToLastSlot() {
  GameRecords& r = G().rec;
  r.slotList.loadCursor = r.title.lastSlot - 1;
  r.slotList.saveCursor = r.title.lastSlot - 1;
}

// Leaving the story for the title: the play clock starts again from zero
// with the next story.
void LeaveStoryClock() {
  // Both clock fields and the checkpoint are cleared so the next story starts without any of this
  // one's time.
  Story().playTimeBase = 0;
  Story().playTime = 0;
  ForgetStoryCheckpoint();
}

// Draws text as given; callers pass Shift-JIS, through Sjis for anything beyond ASCII.
void DrawLabel(int x, int y, const char* text, plat::Color colour, plat::FontHandle font) {
  plat::DrawText(x, y, text, colour, font);
}

// The order matches the cursor values the switches in PauseMenu and GameOverMenu test.
constexpr const char* kPauseItems[4] = {"Return to Game", "Save Game", "Load Game", "Return to Menu"};
constexpr const char* kGameOverItems[3] = {"Retry", "Load Game", "Return to Menu"};

// A menu entry: the selected font and colour under the cursor, else the
// plain ones.
void DrawEntry(int x, int y, const char* text, bool selected) {
  const FrontEndImages& im = G().rec.frontEndImages;
  if (selected) {
    DrawLabel(x, y, text, plat::MakeColor(250, 250, 200), im.fontMenuSelected);
  } else {
    DrawLabel(x, y, text, plat::MakeColor(200, 200, 150), im.fontMenuItem);
  }
}

// ---- Item menu ------------------------------------------------------------

// The special items in the order the menu shows them; one entry per kind
// held, whatever the number of items of that kind.
constexpr int kSpecialItems[5] = {kSpiritKey, kBell, kJosephDiary, kClaudiaDiary, kLetitiaDiary};

constexpr const char* kItemMenuTitle = "Item Menu";
// Shared by DrawItemMenu and PrepareItemMenuTexts, so the prepared text has the colour it is drawn
// in.
plat::Color ItemMenuTitleColour() { return plat::MakeColor(250, 250, 50); }
// The entry under the cursor and the others.
plat::Color ItemEntryColour(bool selected) {
  return selected ? plat::MakeColor(250, 250, 250) : plat::MakeColor(200, 200, 200);
}

// The line the menu shows for an item, or nullptr when its text is empty.
const char* ItemMenuLine(int key) {
  // FindItemText falls back to the first record for an unknown key; a first line that starts with
  // the end marker means the item has no line.
  const char* line = FindItemText(key).lines[0];
  return static_cast<unsigned char>(line[0]) == kEndOfText ? nullptr : line;
}

int SpecialCount(const ItemMenuState& m, int code) {
  switch (code) {
    case kSpiritKey: return m.spiritKeyCount;
    case kBell: return m.bellCount;
    case kJosephDiary: return m.josephDiaryCount;
    case kClaudiaDiary: return m.selfDiaryCount;
    case kLetitiaDiary: return m.sisterDiaryCount;
    default: return 0;
  }
}

// Item code of entry i (2 and above), or 0 when there is none.
int SpecialEntryCode(const ItemMenuState& m, int entry) {
  // Entries 0 and 1 are the trophy and the memos; held special kinds take 2 upward in
  // kSpecialItems order. With bells and Claudia's diary only, entry 2 is the bell, 3 the diary and
  // 4 gives 0.
  int index = 2;
  for (const int code : kSpecialItems) {
    if (SpecialCount(m, code) <= 0) continue;
    if (index == entry) return code;
    ++index;
  }
  return 0;
}

// The counts are added to, not set, so they rely on ClearItemMenu having zeroed them; the scan
// ends at the first empty inventory slot.
void BuildItemList() {
  ItemMenuState& m = G().rec.itemMenu;
  const Character& hero = G().rec.fighters[0];
  m.itemEntries = 2;  // the trophy and memo entries are always there
  for (int i = 0; i < kInventorySize && hero.inventory[i] != 0; ++i) {
    const int code = hero.inventory[i];
    // Codes 200 to 299 are memos; memos past kMemoListSize are not listed.
    if (code >= 200 && code <= 299) {
      if (m.memoCount < kMemoListSize) m.memoList[m.memoCount++] = code;
    } else if (code == kTrophy) {
      ++m.trophyCount;
    } else if (code == kSpiritKey) {
      ++m.spiritKeyCount;
    } else if (code == kBell) {
      ++m.bellCount;
    } else if (code == kJosephDiary) {
      ++m.josephDiaryCount;
    } else if (code == kClaudiaDiary) {
      ++m.selfDiaryCount;
    } else if (code == kLetitiaDiary) {
      ++m.sisterDiaryCount;
    }
  }
  // Sorted so memo page p shows the p-th lowest memo code.
  std::sort(m.memoList, m.memoList + m.memoCount);
  for (const int code : kSpecialItems) {
    if (SpecialCount(m, code) > 0) ++m.itemEntries;
  }
  // Makes ItemMenu build the list once per opening; ClearItemMenu resets the flag.
  m.itemListBuilt = 1;
}

// The menu state is cleared first, so the next opening counts the inventory again.
void CloseItemMenu() {
  ClearItemMenu();
  Consume(kPad, ActItemMenu);
  ResumePlayClock();
}

// Removes the last bell of the inventory; the later entries move up one
// place so the list stays without gaps.
void RemoveLastBell() {
  // Scans from the end, so the last bell goes: a bell at index 5 moves entries 6 to 299 to 5 to
  // 298 and zeroes 299. Nothing changes when no bell is held.
  std::int32_t* inv = G().rec.fighters[0].inventory;
  for (int i = kInventorySize - 1; i >= 0; --i) {
    if (inv[i] != kBell) continue;
    std::memmove(inv + i, inv + i + 1, sizeof(std::int32_t) * (kInventorySize - 1 - i));
    inv[kInventorySize - 1] = 0;
    return;
  }
}

// Turns a reading view's page: right forward, left back, both wrapping.
void TurnPage(std::int32_t& page, int pages) {
  // With 19 pages, Right on page 18 gives 0 and Left on page 0 gives 18; zero pages leaves the
  // page as it is.
  if (pages <= 0) return;
  if (Pressed(kPad, ActRight)) {
    page = page >= pages - 1 ? 0 : page + 1;
    PlaySe(SeMemoGet);
  }
  if (Pressed(kPad, ActLeft)) {
    page = page <= 0 ? pages - 1 : page - 1;
    PlaySe(SeMemoGet);
  }
}

void OpenView(std::uint8_t& view) {
  view = 1;
  PlaySe(SeMemoGet);
}

// The trophy, entry 0, and the spirit key do nothing on Decide; the memo view opens only when a
// memo is held.
void DecideItemEntry() {
  ItemMenuState& m = G().rec.itemMenu;
  const int entry = m.itemCursor;
  if (entry == 1) {
    if (m.memoCount > 0) OpenView(m.memoView);
    return;
  }
  switch (SpecialEntryCode(m, entry)) {
    // The bell closes the whole menu, which clears the counts, so the next opening reflects the
    // removed bell.
    case kBell:
      ScareMobs();
      RemoveLastBell();
      CloseItemMenu();
      PlaySe(SeBell);
      break;
    case kJosephDiary:
      OpenView(m.josephView);
      break;
    case kClaudiaDiary:
      OpenView(m.claudiaView);
      break;
    case kLetitiaDiary:
      OpenView(m.letitiaView);
      break;
    default:
      break;
  }
}

// Lines are drawn 40 pixels apart from y 100, up to the first line starting with the end marker or
// kTextLinesPerPage lines.
void DrawReadingPage(const char* title, int titleX, int key, int textX) {
  const FrontEndImages& im = G().rec.frontEndImages;
  plat::SetBlend(plat::BlendNone, 0);
  plat::DrawImage(0, 0, im.plainBackground, 0);
  plat::DrawImage(70, 0, im.memoPaper, 1);
  DrawLabel(titleX, 30, title, plat::MakeColor(0, 0, 0), im.fontMenuTitle);
  const ItemText& text = FindItemText(key);
  for (int j = 0; j < kTextLinesPerPage; ++j) {
    const char* line = text.lines[j];
    if (static_cast<unsigned char>(line[0]) == kEndOfText) break;
    DrawLabel(textX, 100 + 40 * j, line, plat::MakeColor(50, 50, 50), im.fontItemText);
  }
}

}  // namespace

// ---- Item texts -----------------------------------------------------------

const ItemText& FindItemText(int key) {
  // Linear search; an unknown key gives the first record, so callers always get a record to read.
  const ItemText* texts = G().rec.itemTexts;
  for (int i = 0; i < kItemTexts; ++i) {
    if (texts[i].key == key) return texts[i];
  }
  return texts[0];
}

// Records fill the array in file order until kItemTexts are read; later records are ignored, and a
// missing file leaves the texts as they were.
void LoadItemTexts() {
  ItemText* texts = G().rec.itemTexts;
  int record = 0;
  ReadTextTable(
      kItemTextPath,
      [&](int index, const TextField& field) {
        if (record >= kItemTexts) return;
        if (index == 0) {
          texts[record].key = std::atoi(field.text);
        } else if (index <= kTextLinesPerPage) {
          CopyLine(texts[record].lines[index - 1], field.text);
        }
      },
      [&](int lines, bool) {
        if (record >= kItemTexts) return;
        WriteEndMarkers(texts[record].lines, kTextLinesPerPage, std::min(lines, kTextLinesPerPage));
        ++record;
      });
}

// ---- Pause menu -----------------------------------------------------------

int PauseMenu() {
  // Returns LoadList's result while the load list is open, 1 when leaving for the title, and 0
  // otherwise; the save list's result is not passed on.
  GameRecords& r = G().rec;
  if (r.title.loadListOpen) return LoadList(kPad);
  if (r.slotList.saveListOpen) {
    SaveList(kPad);
    return 0;
  }
  std::int32_t& cursor = r.overlays.pauseCursor;
  if (Pressed(kPad, ActDown)) {
    // The cursor wraps over the four entries.
    cursor = cursor >= 3 ? 0 : cursor + 1;
    PlaySe(SeCursor);
  }
  if (Pressed(kPad, ActUp)) {
    cursor = cursor <= 0 ? 3 : cursor - 1;
    PlaySe(SeCursor);
  }
  if (Pressed(kPad, ActDecide)) {
    PlaySe(SeDecide);
    switch (cursor) {
      case 0:  // Return to Game
        SetListCursorsToLastSlot();
        cursor = 0;
        r.story.pauseMenuOpen = 0;
        ResumePlayClock();
        return 0;
      case 1:  // Save Game
        SetListCursorsToLastSlot();
        r.slotList.saveListOpen = 1;
        return 0;
      case 2:  // Load Game
        SetListCursorsToLastSlot();
        r.title.loadListOpen = 1;
        return 0;
      // Only this way out stops the loops and leaves the play clock reset rather than resumed.
      case 3:  // Return to Menu
        cursor = 0;
        SetListCursorsToLastSlot();
        r.story.pauseMenuOpen = 0;
        LeaveStoryClock();
        StopAllLoops();
        return 1;
      default:
        break;
    }
  }
  // The pause key closes the menu as well as the back pair.
  if (Back() || Pressed(kPad, ActPause)) {
    SetListCursorsToLastSlot();
    cursor = 0;
    r.story.pauseMenuOpen = 0;
    Consume(kPad, ActPause);
    PlaySe(SeCancel);
    ResumePlayClock();
  }
  return 0;
}

void DrawPauseMenu() {
  const GameRecords& r = G().rec;
  const FrontEndImages& im = r.frontEndImages;
  plat::SetBlend(plat::BlendAlpha, 150);
  plat::DrawImage(0, 0, im.plainBackground, 0);
  plat::SetBlend(plat::BlendNone, 0);
  // While a slot list is open it is drawn over the veil in place of the menu.
  if (r.title.loadListOpen) {
    DrawSlotList(8);
    return;
  }
  if (r.slotList.saveListOpen) {
    DrawSlotList(7);
    return;
  }
  DrawLabel(230, 50, "Pause Menu", plat::MakeColor(250, 250, 50), im.fontMenuTitle);
  for (int i = 0; i < 4; ++i) DrawEntry(50, 240 + 30 * i, kPauseItems[i], r.overlays.pauseCursor == i);
}

// ---- Game-over menu -------------------------------------------------------

int GameOverMenu() {
  // Returns 9 after restoring the checkpoint for Retry, 1 for the title, the load list's result
  // while it is open, and 0 otherwise; there is no back key here.
  GameRecords& r = G().rec;
  if (r.title.loadListOpen) return LoadList(kPad);
  std::int32_t& cursor = r.overlays.gameOverCursor;
  if (Pressed(kPad, ActDown)) {
    cursor = cursor >= 2 ? 0 : cursor + 1;
    PlaySe(SeCursor);
  }
  if (Pressed(kPad, ActUp)) {
    cursor = cursor <= 0 ? 2 : cursor - 1;
    PlaySe(SeCursor);
  }
  if (Pressed(kPad, ActDecide)) {
    PlaySe(SeDecide);
    r.slotList.loadCursor = r.title.lastSlot - 1;
    // Copied before the reset so the switch still sees the chosen item while the next opening
    // starts at Retry.
    const int item = cursor;
    cursor = 0;
    switch (item) {
      case 0:  // Retry
        r.story.gameOverMenuOpen = 0;
        RestoreCheckpoint();
        return 9;
      case 1:  // Load Game
        r.title.loadListOpen = 1;
        return 0;
      case 2:  // Return to Menu
        r.story.gameOverMenuOpen = 0;
        LeaveStoryClock();
        return 1;
      default:
        break;
    }
  }
  return 0;
}

void DrawGameOverMenu() {
  const GameRecords& r = G().rec;
  const FrontEndImages& im = r.frontEndImages;
  // Drawn opaque, unlike the pause menu's veil.
  plat::SetBlend(plat::BlendNone, 0);
  plat::DrawImage(0, 0, im.plainBackground, 0);
  if (r.title.loadListOpen) {
    DrawSlotList(8);
    return;
  }
  DrawLabel(230, 50, "GAME OVER", plat::MakeColor(250, 50, 50), im.fontMenuTitle);
  for (int i = 0; i < 3; ++i) DrawEntry(50, 240 + 30 * i, kGameOverItems[i], r.overlays.gameOverCursor == i);
}

// ---- Give-up prompt -------------------------------------------------------

int GiveUpPrompt() {
  GameRecords& r = G().rec;
  std::uint8_t& choice = r.overlays.giveUpChoice;
  if (Pressed(kPad, ActLeft) || Pressed(kPad, ActRight)) {
    choice = choice ? 0 : 1;
    PlaySe(SeCursor);
  }
  const bool decide = Pressed(kPad, ActDecide);
  // The choice starts at 0, No, so a Decide without moving cancels the prompt.
  if (Back() || (decide && choice == 0)) {
    choice = 0;
    r.story.giveUpPromptOpen = 0;
    PlaySe(SeCancel);
    ResumePlayClock();
    return 0;
  }
  if (decide && choice == 1) {
    PlaySe(SeDecide);
    choice = 0;
    r.story.giveUpPromptOpen = 0;
    // Returns 1 with gaveUp set; the clock resumes on both ways out.
    r.story.gaveUp = 1;
    ResumePlayClock();
    return 1;
  }
  return 0;
}

void DrawGiveUpPrompt() {
  const GameRecords& r = G().rec;
  const FrontEndImages& im = r.frontEndImages;
  plat::SetBlend(plat::BlendAlpha, 150);
  plat::DrawImage(0, 0, im.plainBackground, 0);
  plat::SetBlend(plat::BlendNone, 0);
  // Only this label goes through Sjis, for its full-width question mark.
  DrawLabel(150, 100, Sjis("Want to give up？"), plat::MakeColor(250, 250, 250), im.fontMenuTitle);
  const bool yes = r.overlays.giveUpChoice == 1;
  if (yes) {
    DrawLabel(180, 200, "Yes", plat::MakeColor(200, 200, 250), im.fontMenuSelected);
    DrawLabel(380, 200, "No", plat::MakeColor(200, 150, 150), im.fontMenuItem);
  } else {
    DrawLabel(180, 200, "Yes", plat::MakeColor(150, 150, 200), im.fontMenuItem);
    DrawLabel(380, 200, "No", plat::MakeColor(250, 200, 200), im.fontMenuSelected);
  }
}

// ---- Item menu ------------------------------------------------------------

void ClearItemMenu() {
  // Zeroes every count and the built flag so BuildItemList counts from nothing on the next
  // opening.
  ItemMenuState& m = G().rec.itemMenu;
  m.itemCursor = 0;
  Story().itemMenuOpen = 0;
  m.trophyCount = m.memoCount = m.spiritKeyCount = m.bellCount = 0;
  m.josephDiaryCount = m.selfDiaryCount = m.sisterDiaryCount = 0;
  std::memset(m.memoList, 0, sizeof(m.memoList));
  m.itemEntries = 0;
  m.itemListBuilt = 0;
  // A reading view left open by the pause key closes too; the diaries keep
  // their page as they do when closed by hand.
  m.memoPage = 0;
  m.memoView = m.josephView = m.claudiaView = m.letitiaView = 0;
}

int ItemMenu() {
  ItemMenuState& m = G().rec.itemMenu;
  if (!m.itemListBuilt) BuildItemList();

  // An open reading view takes all input; the memo view is tested first, then each diary, and only
  // one view is handled per call.
  if (m.memoView) {
    TurnPage(m.memoPage, m.memoCount);
    if (Back()) {
      // Closing the memo view goes back to the first memo, while the diaries keep their page.
      m.memoPage = 0;
      m.memoView = 0;
      PlaySe(SeCancel);
    }
    return 0;
  }
  // References, so TurnPage and the close write straight into the item-menu state.
  struct DiaryView {
    std::uint8_t& open;
    std::int32_t& page;
    int pages;
  };
  for (const DiaryView& v : {DiaryView{m.josephView, m.josephPage, kJosephPages},
                             DiaryView{m.claudiaView, m.claudiaPage, kClaudiaPages},
                             DiaryView{m.letitiaView, m.letitiaPage, kLetitiaPages}}) {
    if (!v.open) continue;
    TurnPage(v.page, v.pages);
    if (Back()) {
      v.open = 0;  // the page is kept for the next reading
      PlaySe(SeCancel);
    }
    return 0;
  }

  if (Back() || Pressed(kPad, ActItemMenu)) {
    CloseItemMenu();
    PlaySe(SeCancel);
    return 0;
  }
  // With more than four entries, 0 to 3 form the left column and 4 upward the right. With 6
  // entries, Right from 1 gives 5 but from 3 gives 4 since 7 ≥ 6; Left from 5 gives 1 and from 2
  // gives 0.
  if (m.itemEntries > 4) {
    if (Pressed(kPad, ActRight)) {
      m.itemCursor = m.itemCursor + 4 >= m.itemEntries ? 4 : m.itemCursor + 4;
      PlaySe(SeCursor);
    }
    if (Pressed(kPad, ActLeft)) {
      m.itemCursor = m.itemCursor - 4 < 0 ? 0 : m.itemCursor - 4;
      PlaySe(SeCursor);
    }
  }
  if (Pressed(kPad, ActDown)) {
    // Up and Down wrap over all entries.
    m.itemCursor = m.itemCursor + 1 >= m.itemEntries ? 0 : m.itemCursor + 1;
    PlaySe(SeCursor);
  }
  if (Pressed(kPad, ActUp)) {
    m.itemCursor = m.itemCursor - 1 < 0 ? m.itemEntries - 1 : m.itemCursor - 1;
    PlaySe(SeCursor);
  }
  if (Pressed(kPad, ActDecide)) DecideItemEntry();
  return 0;
}

void DrawItemMenu() {
  const GameRecords& r = G().rec;
  const FrontEndImages& im = r.frontEndImages;
  const ItemMenuState& m = r.itemMenu;
  char title[64];

  if (m.memoView) {
    // The page is clamped to the held memos; the number shown is the code minus 199, so code 203
    // prints 4. With no memos, key 199 is read.
    const int code = m.memoCount > 0 ? m.memoList[std::clamp(m.memoPage, 0, m.memoCount - 1)] : 199;
    std::snprintf(title, sizeof(title), Sjis("少年のメモ%d枚目"), code - 199);
    DrawReadingPage(title, 180, code, 90);
    return;
  }
  if (m.josephView) {
    std::snprintf(title, sizeof(title), Sjis("ジョセフの日記%dページ目"), m.josephPage + 1);
    DrawReadingPage(title, 130, m.josephPage + kJosephFirstKey, 80);
    return;
  }
  if (m.claudiaView) {
    std::snprintf(title, sizeof(title), Sjis("クローディアの日記%dページ目"), m.claudiaPage + 1);
    DrawReadingPage(title, 100, m.claudiaPage + kClaudiaFirstKey, 80);
    return;
  }
  if (m.letitiaView) {
    std::snprintf(title, sizeof(title), Sjis("レティーシアの日記%dページ目"), m.letitiaPage + 1);
    DrawReadingPage(title, 100, m.letitiaPage + kLetitiaFirstKey, 80);
    return;
  }

  plat::SetBlend(plat::BlendAlpha, 150);
  plat::DrawImage(0, 0, im.plainBackground, 0);
  plat::SetBlend(plat::BlendNone, 0);
  DrawLabel(230, 50, kItemMenuTitle, ItemMenuTitleColour(), im.fontMenuTitle);

  // Entry i: picture, "×" and count, at the entry's place.
  const auto drawEntry = [&](int entry, int x, int y, plat::ImageHandle picture, int count) {
    const bool selected = m.itemCursor == entry;
    const int d = selected ? 5 : 0;
    const plat::FontHandle font = selected ? im.fontMenuSelected : im.fontMenuItem;
    const plat::Color colour = ItemEntryColour(selected);
    const int b = selected ? 255 : 170;
    plat::SetBrightness(b, b, b);
    plat::DrawImage(130 + d + x, y + d, picture, 1);
    plat::SetBrightness(255, 255, 255);
    DrawLabel(190 + x, y + 15, Sjis("×"), colour, font);
    plat::DrawTextF(210 + x, y + 15, colour, font, "%2d", count);
  };
  // The trophy and memo entries are drawn even with a count of 0.
  drawEntry(0, 0, 120, im.itemIcons[0], m.trophyCount);
  drawEntry(1, 0, 190, im.itemIcons[1], m.memoCount);
  int entry = 2;
  for (int k = 0; k < 5; ++k) {
    const int count = SpecialCount(m, kSpecialItems[k]);
    if (count <= 0) continue;
    // Entries 2 and 3 go under the memos at y 260 and 330; entries 4 on go to the right column
    // from y 120: entry 4 gives 260 + 140 − 280 = 120, entry 5 gives 190. The picture follows the
    // kind k, not the entry number.
    const int x = entry <= 3 ? 0 : 200;
    const int y = 260 + (entry <= 3 ? 70 * (entry - 2) : 70 * (entry - 2) - 280);
    drawEntry(entry, x, y, im.itemIcons[2 + k], count);
    ++entry;
  }

  // The line under the menu is keyed 300 for the trophy, 199 for the memos and the item code for
  // specials; no code or an empty text draws nothing.
  int key = 0;
  if (m.itemCursor == 0) {
    key = kTrophy;
  } else if (m.itemCursor == 1) {
    key = 199;
  } else {
    key = SpecialEntryCode(m, m.itemCursor);
  }
  const char* line = key != 0 ? ItemMenuLine(key) : nullptr;
  if (line) DrawLabel(100, 400, line, ItemEntryColour(true), im.fontMenuSelected);
}

// Uses the same colour helpers and fonts as DrawItemMenu, so each prepared string matches a draw
// call in text, colour and font.
void PrepareItemMenuTexts() {
  const FrontEndImages& im = G().rec.frontEndImages;
  // Opening the menu shows its title, the "×" of both looks and the line of
  // the item under the cursor at once: rendered ahead and kept.
  plat::PrepareTextDraw(kItemMenuTitle, ItemMenuTitleColour(), im.fontMenuTitle);
  plat::PrepareTextDraw(Sjis("×"), ItemEntryColour(true), im.fontMenuSelected);
  plat::PrepareTextDraw(Sjis("×"), ItemEntryColour(false), im.fontMenuItem);
  const auto prepareLine = [&](int key) {
    if (const char* line = ItemMenuLine(key)) plat::PrepareTextDraw(line, ItemEntryColour(true), im.fontMenuSelected);
  };
  prepareLine(kTrophy);
  prepareLine(199);
  for (const int code : kSpecialItems) prepareLine(code);
}

void PrepareMenuTexts() {
  const FrontEndImages& im = G().rec.frontEndImages;
  // The characters of the menus over the play (pause, item, game over, the
  // give-up prompt) and of the save and load lists, whatever their font.
  std::string labels = "Pause MenuItem MenuGAME OVERSave MenuLoad MenuYesNoFileNo Data0123456789'B";
  for (const char* item : kPauseItems) labels += item;
  for (const char* item : kGameOverItems) labels += item;
  // The Japanese text and full-width signs need Sjis; the ASCII labels above go in unconverted,
  // and the one string is given to each of the three fonts.
  labels += Sjis("Want to give up？×フィオンセーブロードするファイルを選んで下さい");
  for (plat::FontHandle font : {im.fontMenuTitle, im.fontMenuSelected, im.fontMenuItem})
    plat::PrepareText(labels.c_str(), font);
}

}  // namespace vsp
