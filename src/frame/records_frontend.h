// Front-end records: the slot summaries, the score file, the item texts and
// the state of the title, options, slot-list, overlay and ranking screens.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/records_common.h"

namespace vsp {

// ---------------------------------------------------------------------------
// `SlotSummary`: what the slot list shows for one slot, 24 bytes. A slot
// whose play time is 0 (both words) is empty.
constexpr int kSaveSlots = 4;

struct SlotSummary {
  std::int32_t playTimeLow;   // play time at the save, microseconds
  std::int32_t playTimeHigh;
  std::int32_t trophies;      // inventory entries equal to 300
  std::int32_t memos;         // inventory entries 200..299
  std::int32_t storey;        // companion z / 48
  std::int32_t unused;
};
static_assert(sizeof(SlotSummary) == 24);
static_assert(offsetof(SlotSummary, playTimeLow) == 0);
static_assert(offsetof(SlotSummary, playTimeHigh) == 4);
static_assert(offsetof(SlotSummary, trophies) == 8);
static_assert(offsetof(SlotSummary, memos) == 12);
static_assert(offsetof(SlotSummary, storey) == 16);
static_assert(offsetof(SlotSummary, unused) == 20);

inline std::int64_t SlotPlayTime(const SlotSummary& s) {
  return static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(s.playTimeHigh)) << 32) |
      static_cast<std::uint32_t>(s.playTimeLow));
}
inline void SetSlotPlayTime(SlotSummary& s, std::int64_t t) {
  const auto u = static_cast<std::uint64_t>(t);
  s.playTimeLow = static_cast<std::int32_t>(static_cast<std::uint32_t>(u));
  s.playTimeHigh = static_cast<std::int32_t>(static_cast<std::uint32_t>(u >> 32));
}

// ---------------------------------------------------------------------------
// `RankRecord`: one ranking entry, 32 bytes in memory and in the score file.
constexpr int kRankEntries = 10;

struct RankRecord {
  std::int32_t score;
  std::int32_t reserved;
  std::int32_t clearTimeLow;   // microseconds
  std::int32_t clearTimeHigh;
  char name[10];               // zero-terminated, at most 9 characters
  std::uint8_t unused[2];
  std::int32_t check;
};
static_assert(sizeof(RankRecord) == 32);
static_assert(offsetof(RankRecord, score) == 0);
static_assert(offsetof(RankRecord, reserved) == 4);
static_assert(offsetof(RankRecord, clearTimeLow) == 8);
static_assert(offsetof(RankRecord, clearTimeHigh) == 12);
static_assert(offsetof(RankRecord, name) == 16);
static_assert(offsetof(RankRecord, unused) == 26);
static_assert(offsetof(RankRecord, check) == 28);

// `RankTable`: index 0 is the best; the score file is its image.
struct RankTable {
  RankRecord records[kRankEntries];
};
static_assert(sizeof(RankTable) == 320);

// ---------------------------------------------------------------------------
// `ItemText`: one record of the item description file, 1100 bytes.
constexpr int kItemTexts = 300;

struct ItemText {
  std::int32_t key;
  std::uint8_t unused[444];
  char lines[kTextLinesPerPage][kTextLineBytes];
  std::uint8_t pad1098[2];
};
static_assert(sizeof(ItemText) == 1100);
static_assert(offsetof(ItemText, unused) == 4);
static_assert(offsetof(ItemText, lines) == 448);
static_assert(offsetof(ItemText, pad1098) == 1098);

// ---------------------------------------------------------------------------
// Title menu.
struct TitleMenuState {
  std::int32_t menuState;     // 0 main, 1 story sub-menu, 2 ranking, 3 options
  std::int32_t mainCursor;    // 1..4
  std::int32_t storyCursor;   // 0 New Game, 1 Load Game
  std::int32_t lastSlot;      // 1..4 last saved or loaded, 0 none
  std::uint8_t loadListOpen;  // the load list is open (title, pause, game over)
};

// Options and key-config screens.
struct KeyConfigState {
  std::int32_t cursor;        // entry 0..13
  std::uint8_t editing;       // waiting for the new button
  std::int32_t column;        // 0 entries 0..10, 1 entries 11..13
};
struct OptionsState {
  std::int32_t optionsMode;   // 0 the list, 3 key config
  std::int32_t optionsCursor;  // 0..6
  KeyConfigState keyConfig[4];  // one per player
};

// Save and load lists.
struct SlotListState {
  std::uint8_t saveListOpen;
  std::int32_t loadCursor;    // 0..3, -1 meaning 0
  std::int32_t saveCursor;    // 0..3, -1 meaning 0
  SlotSummary summaries[kSaveSlots];
};

// Pause, game-over and give-up overlays.
struct OverlayMenuState {
  std::int32_t pauseCursor;     // 0..3
  std::int32_t gameOverCursor;  // 0..2
  std::uint8_t giveUpChoice;    // 1 "Yes" highlighted
};

// Item menu and its reading views.
constexpr int kMemoListSize = 100;
struct ItemMenuState {
  std::int32_t itemCursor;
  std::int32_t itemEntries;
  std::int32_t trophyCount;       // item 300
  std::int32_t memoCount;         // items 200..299
  std::int32_t spiritKeyCount;    // 301
  std::int32_t bellCount;         // 302
  std::int32_t josephDiaryCount;  // 303
  std::int32_t selfDiaryCount;    // 304
  std::int32_t sisterDiaryCount;  // 305
  std::int32_t memoList[kMemoListSize];
  std::int32_t memoPage;
  std::int32_t josephPage;
  std::int32_t claudiaPage;
  std::int32_t letitiaPage;
  std::uint8_t itemListBuilt;
  std::uint8_t memoView;
  std::uint8_t josephView;
  std::uint8_t claudiaView;
  std::uint8_t letitiaView;
};

// Ranking screen and name entry.
constexpr int kRankGridChars = 82;
struct RankingState {
  std::int32_t rankMode;          // 0 summary, 1 name entry, 2 list
  std::uint8_t rankModeLatched;
  std::uint8_t summaryDone;
  std::uint8_t justEntered;       // highlight newRank in the list
  std::uint8_t lowerCase;
  std::int64_t clearTime;         // microseconds
  std::int32_t trophyTotal;       // running totals over the run's clears
  std::int32_t giveUpTotal;
  std::int32_t clearScore;
  std::int32_t newRank;           // 0..9
  char nameBuffer[12];
  std::int32_t nameLength;
  std::int32_t gridCursor;        // 0..41
  char upperTable[kRankGridChars];  // the grid characters
  char lowerTable[kRankGridChars];  // the same from character 41 on
  std::uint8_t scoreNotSaved;       // the last write of the score file failed
};

// Front-end pictures and fonts (loading step 0).
struct FrontEndImages {
  ImageHandle titleBackground1;
  ImageHandle titleBackground2;
  ImageHandle plainBackground;
  ImageHandle titleVeil;
  ImageHandle keyConfigVeil;
  ImageHandle frameLines;
  ImageHandle heroSheet[32];
  ImageHandle jumpSheet[8];
  ImageHandle fallSheet[6];
  ImageHandle idleSheet[14];
  ImageHandle deathSheet[6];
  ImageHandle memoPaper;
  ImageHandle itemIcons[7];  // trophy, memo, 301..305
  FontHandle fontMenuTitle;
  FontHandle fontMenuItem;
  FontHandle fontMenuSelected;
  FontHandle fontKeyConfig;
  FontHandle fontKeyConfigEdit;
  FontHandle fontItemText;
};

// Ranking pictures and fonts (loading step 6).
struct RankingImages {
  ImageHandle background;
  ImageHandle veil;
  ImageHandle trophy;
  FontHandle fontRankTitle;
  FontHandle fontRankSmall;
  FontHandle fontRankLarge;
};

}  // namespace vsp
