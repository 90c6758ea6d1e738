// Records whose bytes are file formats (options, saves, score) and the
// fixed-size arrays of the game's subsystems, gathered in `GameRecords`, the
// records part of the one game block. Every size and documented field offset
// is checked at compile time (here and in records_*.h). Nothing here is
// allocated during play: the block is allocated and zeroed once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "frame/records_common.h"
#include "frame/records_fighter.h"
#include "frame/records_frontend.h"
#include "frame/records_story.h"
#include "frame/records_world.h"

namespace vsp {

// Options file image: data/option/option_data.dat, 236 bytes.
struct OptionBlock {
  std::int32_t windowMode;        // 1 windowed, 0 full screen
  std::int32_t bgmVolumeSetting;  // percent 0..100
  std::int32_t seVolumeSetting;   // percent 0..100
  std::int32_t bindings[14][4];   // group g, pad p: pad counter index 0..15
};
static_assert(sizeof(OptionBlock) == 236);
static_assert(offsetof(OptionBlock, windowMode) == 0);
static_assert(offsetof(OptionBlock, bgmVolumeSetting) == 4);
static_assert(offsetof(OptionBlock, seVolumeSetting) == 8);
static_assert(offsetof(OptionBlock, bindings) == 12);

// ---------------------------------------------------------------------------
// The checkpoint: a copy of every block of the story state that "Retry"
// returns to. The companion takes it; a save slot stores it beside the live
// state.
struct StoryCheckpoint {
  Character player;                        // fighter slot 0
  Bullet bullets[kSavedBulletCount];       // [0][1][0] .. [1][0][99]
  StoryStateBlock story;
  Companion companion;
  TalkObject talkObjects[kTalkObjectSlots];
  NpcRecord npcs[kNpcSlots];
  Mob mobs[kMobSlots];
  TrapObject traps[kTrapSlots];
  CellMap map;
};

// ---------------------------------------------------------------------------
// The records of the front end, fighters, world and story.
struct GameRecords {
  // ---- Front end ----
  TitleMenuState title;                // menuState, mainCursor, storyCursor, lastSlot, loadListOpen
  OptionsState optionsScreen;          // optionsMode, optionsCursor, key-config states
  SlotListState slotList;              // saveListOpen, cursors, the four slot summaries
  OverlayMenuState overlays;           // pause, game-over and give-up cursors
  ItemMenuState itemMenu;              // item menu entries, counts and reading views
  ItemText itemTexts[kItemTexts];      // `ItemText` table, looked up by key
  RankingState ranking;                // score summary, name entry, list
  RankTable rankTable;                 // `RankTable`, image of the score file
  FrontEndImages frontEndImages;
  RankingImages rankingImages;

  // ---- Story flags (saved as one block) ----
  StoryStateBlock story;

  // ---- Fighters ----
  Character fighters[kFighterSlots];   // slot 0 the player
  InitialCharacterRow initialCharacters[kInitialCharacterRows];  // `InitialCharacterTable`
  GrowthRow growth[kGrowthRows];       // `GrowthTable`
  WeaponRow weaponTable[kFighterSlots][kWeaponKinds];  // `WeaponTable`, one copy per fighter
  MeleeRow meleeTable[kFighterSlots][kWeaponKinds];    // `MeleeTable`, one copy per fighter
  BulletArray bullets;                 // `BulletArray` [owner][kind][i]
  BulletTableRow bulletTable[kBulletTableRows];  // `BulletTable`
  JumpState jump;
  PlayerDrawState playerDraw;
  EffectImages effectImages;
  WeaponImages weaponImages;
  BulletImages bulletImages;

  // ---- World ----
  CellMap map;                         // `MapLayer`, `CharacterLayer`, `RoadLayer`
  CellRecord cells[kCellCount];        // `CellRecord` k describes cell k
  SpawnSpots spawnSpots;
  TileImageTable tileImages;           // `TileImageTable` [set][code][frame]
  WorldImages worldImages;
  SceneDrawState sceneDraw;

  // ---- Story ----
  Mob mobs[kMobSlots];                 // slot 20 is Letitia
  MobWork mobWork;
  NpcRecord npcs[kNpcSlots];           // slot 4 is Letitia
  TalkObject talkObjects[kTalkObjectSlots];
  TalkState talk;
  TrapObject traps[kTrapSlots];
  Companion companion;
  CompanionWork companionWork;
  EventState event;
  EventText eventTexts[kEventTexts];
  StoryImages storyImages;

  // ---- Checkpoint copies of every saved block ----
  StoryCheckpoint checkpoint;
};
static_assert(std::is_trivially_copyable_v<GameRecords>);
static_assert(std::is_standard_layout_v<GameRecords>);

// Records whose bytes are written to files as they lie in memory.
template <typename T>
constexpr bool kIsFileRecord = std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>;
static_assert(kIsFileRecord<OptionBlock> && kIsFileRecord<Character> && kIsFileRecord<Bullet> &&
              kIsFileRecord<StoryStateBlock> && kIsFileRecord<Companion> &&
              kIsFileRecord<TalkObject> && kIsFileRecord<NpcRecord> && kIsFileRecord<Mob> &&
              kIsFileRecord<TrapObject> && kIsFileRecord<CellMap> && kIsFileRecord<SlotSummary> &&
              kIsFileRecord<RankTable>);

// Sizes of the small files.
constexpr std::uint32_t kOptionFileSize = 236;   // data/option/option_data.dat
constexpr std::uint32_t kSummaryFileSize = 96;   // data/save/display_save_data.dat
constexpr std::uint32_t kScoreFileSize = 320;    // data/save/score_save_data.dat
static_assert(sizeof(OptionBlock) == kOptionFileSize);
static_assert(sizeof(SlotListState::summaries) == kSummaryFileSize);
static_assert(sizeof(RankTable) == kScoreFileSize);

// ---------------------------------------------------------------------------
// The story slot file: data/save/save_data_N.dat, the blocks below in order,
// no header. The save code walks this table.
enum SlotBlockId : int {
  SlotPlayerLive,
  SlotPlayerCheckpoint,
  SlotBulletsLive,
  SlotBulletsCheckpoint,
  SlotStoryLive,
  SlotStoryCheckpoint,
  SlotCompanionLive,
  SlotCompanionCheckpoint,
  SlotTalkObjectsLive,
  SlotTalkObjectsCheckpoint,
  SlotNpcsLive,
  SlotNpcsCheckpoint,
  SlotMobsLive,
  SlotMobsCheckpoint,
  SlotTrapsLive,
  SlotTrapsCheckpoint,
  SlotMapLayerLive,
  SlotCharacterLayerLive,
  SlotRoadLayerLive,
  SlotMapLayerCheckpoint,
  SlotCharacterLayerCheckpoint,
  SlotRoadLayerCheckpoint,
  kSlotBlockCount,
};

struct SlotBlock {
  SlotBlockId id;
  std::uint32_t offset;
  std::uint32_t size;
};

namespace detail {
constexpr std::uint32_t kSlotBlockSizes[kSlotBlockCount] = {
    sizeof(Character),         sizeof(Character),
    sizeof(Bullet) * kSavedBulletCount, sizeof(Bullet) * kSavedBulletCount,
    sizeof(StoryStateBlock),   sizeof(StoryStateBlock),
    sizeof(Companion),         sizeof(Companion),
    sizeof(TalkObject) * kTalkObjectSlots, sizeof(TalkObject) * kTalkObjectSlots,
    sizeof(NpcRecord) * kNpcSlots, sizeof(NpcRecord) * kNpcSlots,
    sizeof(Mob) * kMobSlots,   sizeof(Mob) * kMobSlots,
    sizeof(TrapObject) * kTrapSlots, sizeof(TrapObject) * kTrapSlots,
    sizeof(MapLayer),          sizeof(CharacterLayer),
    sizeof(RoadLayer),         sizeof(MapLayer),
    sizeof(CharacterLayer),    sizeof(RoadLayer),
};

constexpr auto MakeSlotTable() {
  struct Table {
    SlotBlock blocks[kSlotBlockCount];
  } t{};
  std::uint32_t offset = 0;
  for (int i = 0; i < kSlotBlockCount; ++i) {
    t.blocks[i] = SlotBlock{static_cast<SlotBlockId>(i), offset, kSlotBlockSizes[i]};
    offset += kSlotBlockSizes[i];
  }
  return t;
}
}  // namespace detail

// (block, offset, size) of every block of the slot file, in file order.
inline constexpr auto kSlotTable = detail::MakeSlotTable();
constexpr std::uint32_t kSlotFileSize = 951088;

namespace detail {
constexpr bool SlotBlockIs(SlotBlockId id, std::uint32_t offset, std::uint32_t size) {
  return kSlotTable.blocks[id].id == id && kSlotTable.blocks[id].offset == offset &&
         kSlotTable.blocks[id].size == size;
}
}  // namespace detail

static_assert(detail::SlotBlockIs(SlotPlayerLive, 0, 1888));
static_assert(detail::SlotBlockIs(SlotPlayerCheckpoint, 1888, 1888));
static_assert(detail::SlotBlockIs(SlotBulletsLive, 3776, 120000));
static_assert(detail::SlotBlockIs(SlotBulletsCheckpoint, 123776, 120000));
static_assert(detail::SlotBlockIs(SlotStoryLive, 243776, 200));
static_assert(detail::SlotBlockIs(SlotStoryCheckpoint, 243976, 200));
static_assert(detail::SlotBlockIs(SlotCompanionLive, 244176, 32816));
static_assert(detail::SlotBlockIs(SlotCompanionCheckpoint, 276992, 32816));
static_assert(detail::SlotBlockIs(SlotTalkObjectsLive, 309808, 46760));
static_assert(detail::SlotBlockIs(SlotTalkObjectsCheckpoint, 356568, 46760));
static_assert(detail::SlotBlockIs(SlotNpcsLive, 403328, 39480));
static_assert(detail::SlotBlockIs(SlotNpcsCheckpoint, 442808, 39480));
static_assert(detail::SlotBlockIs(SlotMobsLive, 482288, 25600));
static_assert(detail::SlotBlockIs(SlotMobsCheckpoint, 507888, 25600));
static_assert(detail::SlotBlockIs(SlotTrapsLive, 533488, 16800));
static_assert(detail::SlotBlockIs(SlotTrapsCheckpoint, 550288, 16800));
static_assert(detail::SlotBlockIs(SlotMapLayerLive, 567088, 64000));
static_assert(detail::SlotBlockIs(SlotCharacterLayerLive, 631088, 64000));
static_assert(detail::SlotBlockIs(SlotRoadLayerLive, 695088, 64000));
static_assert(detail::SlotBlockIs(SlotMapLayerCheckpoint, 759088, 64000));
static_assert(detail::SlotBlockIs(SlotCharacterLayerCheckpoint, 823088, 64000));
static_assert(detail::SlotBlockIs(SlotRoadLayerCheckpoint, 887088, 64000));
static_assert(kSlotTable.blocks[kSlotBlockCount - 1].offset +
                  kSlotTable.blocks[kSlotBlockCount - 1].size ==
              kSlotFileSize);

// Where block `id` of the slot file lives in the records: the save writes
// kSlotTable.blocks[id].size bytes from here, the load reads them back here.
inline void* SlotBlockAddress(GameRecords& r, SlotBlockId id) {
  StoryCheckpoint& c = r.checkpoint;
  switch (id) {
    case SlotPlayerLive: return &r.fighters[0];
    case SlotPlayerCheckpoint: return &c.player;
    case SlotBulletsLive: return &r.bullets[0][1][0];
    case SlotBulletsCheckpoint: return c.bullets;
    case SlotStoryLive: return &r.story;
    case SlotStoryCheckpoint: return &c.story;
    case SlotCompanionLive: return &r.companion;
    case SlotCompanionCheckpoint: return &c.companion;
    case SlotTalkObjectsLive: return r.talkObjects;
    case SlotTalkObjectsCheckpoint: return c.talkObjects;
    case SlotNpcsLive: return r.npcs;
    case SlotNpcsCheckpoint: return c.npcs;
    case SlotMobsLive: return r.mobs;
    case SlotMobsCheckpoint: return c.mobs;
    case SlotTrapsLive: return r.traps;
    case SlotTrapsCheckpoint: return c.traps;
    case SlotMapLayerLive: return r.map.mapLayer.data();
    case SlotCharacterLayerLive: return r.map.characterLayer.data();
    case SlotRoadLayerLive: return r.map.roadLayer.data();
    case SlotMapLayerCheckpoint: return c.map.mapLayer.data();
    case SlotCharacterLayerCheckpoint: return c.map.characterLayer.data();
    case SlotRoadLayerCheckpoint: return c.map.roadLayer.data();
    case kSlotBlockCount: break;
  }
  return nullptr;
}

// The destination of each block holds at least its size in the records.
static_assert(sizeof(StoryCheckpoint::bullets) == kSlotTable.blocks[SlotBulletsCheckpoint].size);
static_assert(sizeof(BulletArray) - sizeof(Bullet) * kSavedBulletFirst >=
              kSlotTable.blocks[SlotBulletsLive].size);

}  // namespace vsp
