#include "frontend/save_slots.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "frame/file_io.h"
#include "frame/headless_driver.h"
#include "frame/input.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "platform/platform.h"
#include "world/world.h"

namespace vsp {
namespace {

constexpr int kKeyD = 32;
constexpr int kKeyDown = 208;

// Fills bytes from a fixed linear congruential sequence.
void FillBytes(void* data, std::size_t size, std::uint32_t& seed) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    seed = seed * 1664525u + 1013904223u;
    bytes[i] = static_cast<std::uint8_t>(seed >> 24);
  }
}

std::vector<std::uint8_t> BlockBytes(SlotBlockId id) {
  const SlotBlock& b = kSlotTable.blocks[id];
  const auto* p = static_cast<const std::uint8_t*>(SlotBlockAddress(G().rec, id));
  return std::vector<std::uint8_t>(p, p + b.size);
}

// A story in play: every saved block holds arbitrary bytes, except the
// values a load sets again on purpose (picture handles, the pause flags),
// which hold what the load will give them, and the counts a load keeps in
// range, which hold values in range.
void FillStory(std::uint32_t seed) {
  GameRecords& r = G().rec;
  for (const SlotBlock& b : kSlotTable.blocks) FillBytes(SlotBlockAddress(r, b.id), b.size, seed);
  for (Character* hero : {&r.fighters[0], &r.checkpoint.player}) {
    std::memcpy(hero->walkFrames, r.frontEndImages.heroSheet, sizeof(hero->walkFrames));
    std::memcpy(hero->deathFrames, r.frontEndImages.deathSheet, sizeof(hero->deathFrames));
    std::memcpy(hero->jumpFrames, r.frontEndImages.jumpSheet, sizeof(hero->jumpFrames));
    std::memcpy(hero->fallFrames, r.frontEndImages.fallSheet, sizeof(hero->fallFrames));
    std::memcpy(hero->idleFrames, r.frontEndImages.idleSheet, sizeof(hero->idleFrames));
    hero->clinging = 7;
  }
  for (Companion* fion : {&r.companion, &r.checkpoint.companion}) {
    std::memcpy(fion->sprites, r.storyImages.fionSheet, sizeof(fion->sprites));
    fion->state = FionWalk;
    fion->clinging = 3;
  }
  NameNpcs();
  for (int i = 0; i < kNpcSlots; ++i) {
    if (r.checkpoint.npcs[i].code == r.npcs[i].code)
      std::memcpy(r.checkpoint.npcs[i].portrait, r.npcs[i].portrait, sizeof(r.npcs[i].portrait));
  }
  r.story.pauseMenuOpen = 0;
  r.checkpoint.story.pauseMenuOpen = 0;
  r.story.storyMode = 1;
  r.checkpoint.story.storyMode = 1;

  // Readable values where the tests look.
  Character& hero = r.fighters[0];
  const std::int32_t items[] = {300, 205, 302, 300, 201, 0};
  std::memcpy(hero.inventory, items, sizeof(items));
  r.story.playTime = 3723456789LL;  // 1 h 2 min 3.45 s
  r.companion.z = 8 * 48 + 24;
  r.map.mapLayer[100] = 50;
  r.checkpoint.map.mapLayer[100] = 50;
}

class SaveSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hasData_ = test::ScratchDir::LinkBuiltData();
    StartSession();
  }
  void StartSession(bool recordDraws = false) {
    session_.reset();
    session_ = std::make_unique<HeadlessSession>(1, recordDraws);
    ASSERT_TRUE(session_->StepUntil([&] { return session_->loop().scene == SceneTitle; }, 20));
  }
  void EnterStory() {
    session_->loop().scene = SceneStory;
    Story().cutsceneState = 0;
    Story().prologueActive = 0;
  }
  // Presses a key for exactly one frame (the release is sampled by the next
  // frame the test runs, if any): after a load the state is arbitrary bytes
  // that only the menus may run on.
  void PressOneFrame(int key) {
    plat::headless::SetKey(key, true);
    session_->Step();
    plat::headless::SetKey(key, false);
  }
  std::string SlotBytes(int slot) { return test::ScratchDir::Read(SlotFilePath(slot)); }

  test::ScratchDir dir_;
  bool hasData_ = false;
  std::unique_ptr<HeadlessSession> session_;
};

TEST_F(SaveSlotsTest, SaveThenLoadInAFreshRunGivesEveryBlockBackByteForByte) {
  FillStory(7);
  ASSERT_TRUE(SaveSlot(1));
  std::vector<std::vector<std::uint8_t>> saved;
  for (const SlotBlock& b : kSlotTable.blocks) saved.push_back(BlockBytes(b.id));
  const std::int32_t check = G().rec.fighters[0].saveCheck;
  EXPECT_EQ(check, SaveCheckValue());

  // The file is the blocks in table order and nothing else.
  const std::string file = SlotBytes(1);
  ASSERT_EQ(file.size(), kSlotFileSize);
  for (const SlotBlock& b : kSlotTable.blocks) {
    EXPECT_EQ(std::memcmp(file.data() + b.offset, saved[b.id].data(), b.size), 0) << "block " << b.id;
  }
  EXPECT_EQ(LocalFileSize(kSummaryFilePath), 96);

  // A new run reads the summary at start-up and loads the slot.
  StartSession();
  const SlotSummary& s = G().rec.slotList.summaries[1];
  EXPECT_EQ(SlotPlayTime(s), 3723456789LL);
  EXPECT_EQ(s.trophies, 2);
  EXPECT_EQ(s.memos, 2);
  EXPECT_EQ(s.storey, 8);
  EXPECT_EQ(SlotPlayTime(G().rec.slotList.summaries[0]), 0);

  ASSERT_EQ(LoadSlot(1), LoadResult::Loaded);
  for (const SlotBlock& b : kSlotTable.blocks) {
    EXPECT_EQ(BlockBytes(b.id), saved[b.id]) << "block " << b.id;
  }
  EXPECT_EQ(G().rec.fighters[0].saveCheck, check);
  // The cell records follow the loaded layers.
  const GameRecords& r = G().rec;
  for (int k : {0, 100, 31999}) {
    const bool blocks = r.map.mapLayer[k] > 100 || IsBlockingCharacter(r.map.characterLayer[k]);
    EXPECT_EQ(r.cells[k].blocked, blocks ? 100 : 0);
    EXPECT_EQ(r.cells[k].cellX + r.cells[k].cellY * 40 + r.cells[k].cellZ * 1600, k);
  }
}

TEST_F(SaveSlotsTest, RetryAfterALoadReturnsToTheCheckpointOfTheFile) {
  FillStory(11);
  GameRecords& r = G().rec;
  r.checkpoint.player.scriptA = 0;
  r.checkpoint.player.scriptACounter = 0;
  r.checkpoint.player.scriptB = 0;
  r.checkpoint.player.scriptBCounter = 0;
  r.checkpoint.companion.x = 500.0f;
  r.checkpoint.companion.y = 600.0f;
  r.checkpoint.companion.z = 408.0f;
  r.checkpoint.story.gameOverMenuOpen = 0;
  r.checkpoint.story.cutsceneState = 0;
  r.checkpoint.story.rankingOpen = 0;
  // A slot written before the story-mode byte was kept holds 0 there.
  r.story.storyMode = 0;
  r.checkpoint.story.storyMode = 0;
  ASSERT_TRUE(SaveSlot(2));
  const auto checkpointMap = r.checkpoint.map;
  const Character checkpointHero = r.checkpoint.player;
  std::vector<std::uint8_t> checkpointMobs(sizeof(r.checkpoint.mobs));
  std::memcpy(checkpointMobs.data(), r.checkpoint.mobs, checkpointMobs.size());

  StartSession();
  ASSERT_EQ(LoadSlot(2), LoadResult::Loaded);
  EXPECT_EQ(r.story.storyMode, 1) << "a loaded slot is a story in play";
  // Play changes the live state; then the companion dies.
  r.fighters[0].inventory[0] = 303;
  SetCharacterCode(5, 0, 0, 123);
  EnterStory();
  r.story.gameOverMenuOpen = 1;
  PressOneFrame(kKeyD);  // "Retry"

  EXPECT_EQ(r.story.gameOverMenuOpen, 0);
  EXPECT_TRUE(r.map.mapLayer == checkpointMap.mapLayer);
  EXPECT_TRUE(r.map.characterLayer == checkpointMap.characterLayer);
  EXPECT_TRUE(r.map.roadLayer == checkpointMap.roadLayer);
  EXPECT_EQ(std::memcmp(r.fighters[0].inventory, checkpointHero.inventory, sizeof(checkpointHero.inventory)), 0);
  EXPECT_EQ(std::memcmp(r.checkpoint.mobs, checkpointMobs.data(), checkpointMobs.size()), 0);
  EXPECT_FLOAT_EQ(r.fighters[0].x, 500.0f - 48.0f);
  EXPECT_FLOAT_EQ(r.fighters[0].y, 600.0f);
  EXPECT_EQ(r.companion.running, 0);
  EXPECT_EQ(r.fighters[0].transparent, 1);
  EXPECT_EQ(r.story.playTime, r.checkpoint.story.playTime);
  EXPECT_EQ(r.story.storyMode, 1) << "the story goes on after a retry";
}

// A retry rebuilds only the cell records that may have changed since the
// checkpoint; a record written on its own, with no code of its block
// changed, is one of them.
TEST_F(SaveSlotsTest, RetryRebuildsTheCellRecordsWrittenSinceTheCheckpoint) {
  GameRecords& r = G().rec;
  SetMapCode(30, 30, 12, 2);
  RebuildCellRecords();
  SaveCheckpoint();
  const std::vector<CellRecord> before(r.cells, r.cells + kCellCount);
  SetCellBlocked(30, 30, 12, true);
  SetCharacterCode(3, 3, 4, 123);
  SetCellBlocked(3, 3, 4, true);
  RestoreCheckpoint();
  EXPECT_EQ(r.map.characterLayer[CellIndexOf(3, 3, 4)], 0);
  EXPECT_EQ(std::memcmp(r.cells, before.data(), sizeof(r.cells)), 0);
}

// A new story prepares the checkpoint copy so that its first checkpoint
// copies only what changed since the start; a save or a retry before that
// checkpoint still sees the checkpoint the story found.
TEST_F(SaveSlotsTest, SaveAndRetryBeforeTheFirstCheckpointSeeTheCheckpointAsItWas) {
  if (!hasData_) GTEST_SKIP() << "no built data";
  GameRecords& r = G().rec;
  FillStory(11);
  const auto found = std::make_unique<StoryCheckpoint>(r.checkpoint);
  session_->loop().scene = SceneStoryStart;
  session_->Step();
  ASSERT_EQ(session_->loop().scene, SceneStory);
  ASSERT_TRUE(SaveSlot(0));
  const std::string file = SlotBytes(0);
  ASSERT_EQ(file.size(), kSlotFileSize);
  const auto* base = reinterpret_cast<const unsigned char*>(found.get());
  for (const SlotBlock& b : kSlotTable.blocks) {
    const auto* at = static_cast<const unsigned char*>(SlotBlockAddress(r, b.id));
    const auto* own = reinterpret_cast<const unsigned char*>(&r.checkpoint);
    if (at < own || at >= own + sizeof(StoryCheckpoint)) continue;
    EXPECT_EQ(std::memcmp(file.data() + b.offset, base + (at - own), b.size), 0) << "block " << b.id;
  }

  // Again from the start, now with a retry before the first checkpoint.
  r.checkpoint = *found;
  ForgetCheckpointTrack();
  session_->loop().scene = SceneStoryStart;
  session_->Step();
  RestoreCheckpoint();
  EXPECT_EQ(std::memcmp(r.mobs, found->mobs, sizeof(r.mobs)), 0);
  EXPECT_TRUE(r.map.roadLayer == found->map.roadLayer);
}

TEST_F(SaveSlotsTest, RetryPutsBackTheSceneOfAnInterruptedScriptedWalk) {
  GameRecords& r = G().rec;
  r.checkpoint.player.scriptB = 1;
  r.checkpoint.traps[3].kind = 2;
  r.checkpoint.traps[3].x = 90.0f;
  r.checkpoint.traps[3].armed = 1;
  r.checkpoint.traps[4].kind = 1;
  r.checkpoint.map.characterLayer[CellIndexOf(22, 7, 18)] = 0;
  r.checkpoint.map.characterLayer[CellIndexOf(20, 8, 18)] = 418;
  RestoreCheckpoint();
  EXPECT_EQ(r.map.characterLayer[CellIndexOf(22, 7, 18)], 418);
  EXPECT_EQ(r.map.characterLayer[CellIndexOf(22, 8, 18)], 418);
  EXPECT_EQ(r.map.characterLayer[CellIndexOf(20, 8, 18)], 0);
  EXPECT_EQ(r.fighters[0].scriptB, 0);
  EXPECT_EQ(r.traps[3].kind, 0);
  EXPECT_EQ(r.traps[3].x, 0.0f);
  EXPECT_EQ(r.traps[3].armed, 0);
  EXPECT_EQ(r.traps[3].spent, 1);
  EXPECT_EQ(r.traps[4].kind, 1);  // falling ceilings stay
}

// One changed value in the file: the check catches what it covers, and
// shows the message box and ends the program; a file of the wrong size is
// refused without touching the state.
TEST_F(SaveSlotsTest, EditedFilesFailTheCheckAndEndTheProgram) {
  FillStory(3);
  ASSERT_TRUE(SaveSlot(0));
  const std::string good = SlotBytes(0);
  const std::uint32_t mapCell100 = kSlotTable.blocks[SlotMapLayerLive].offset + 100 * 2;
  const std::uint32_t inventory0 = kSlotTable.blocks[SlotPlayerLive].offset + offsetof(Character, inventory);

  struct Case {
    const char* name;
    std::uint32_t offset;
    std::int16_t value;  // written at offset (little-endian)
    LoadResult expected;
  } cases[] = {
      {"layer code 50 -> 51", mapCell100, 51, LoadResult::Tampered},
      {"inventory 300 -> 301", inventory0, 301, LoadResult::Tampered},
      // The check sums remainders modulo 100: this change is not seen.
      {"layer code 50 -> 150", mapCell100, 150, LoadResult::Loaded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartSession();
    std::string bytes = good;
    std::memcpy(bytes.data() + c.offset, &c.value, sizeof(c.value));
    test::ScratchDir::Write(SlotFilePath(0), bytes);
    const std::size_t boxes = plat::ShownMessageBoxes().size();
    EXPECT_EQ(LoadSlot(0), c.expected);
    if (c.expected == LoadResult::Tampered) {
      ASSERT_EQ(plat::ShownMessageBoxes().size(), boxes + 1);
      EXPECT_EQ(plat::ShownMessageBoxes().back(),
                "セーブデータ改竄エラー\nセーブデータ内に不正な値を発見しました。\nゲームを終了します。\n\nファイル: " +
                    test::ScratchDir::Full(SlotFilePath(0)) +
                    "\nこのファイルを別の場所へ移すか、ほかのセーブを選んでください。");
      EXPECT_FALSE(session_->Step());  // the loop ends at the next frame
    } else {
      EXPECT_EQ(plat::ShownMessageBoxes().size(), boxes);
      EXPECT_TRUE(session_->Step());
    }
  }

  StartSession();
  test::ScratchDir::Write(SlotFilePath(0), good.substr(0, good.size() - 1));
  G().rec.fighters[0].x = 77.0f;
  EXPECT_EQ(LoadSlot(0), LoadResult::Refused);
  EXPECT_EQ(G().rec.fighters[0].x, 77.0f);
}

// The save list hands the files to the writer thread and answers when the
// writes are reported, at the start of the next frame: a decide sound and the
// last slot only for a save that is on the disk, a refusal for one that is
// not, with the list and the files as they were.
TEST_F(SaveSlotsTest, TheSaveListAnswersTheFrameAfterWithTheWritesResult) {
  if (!hasData_) GTEST_SKIP() << "no built data: no sounds to count";
  FillStory(4);
  GameRecords& r = G().rec;
  const auto decide = [&](int slot) {
    r.slotList.saveCursor = slot;
    for (auto& c : G().padCounters[0]) c = 0;
    ActionCounter(0, ActDecide) = 1;
    SaveList(0);
  };
  const auto played = [](SoundId id) { return plat::SoundPlayCount(G().sounds[id]); };
  const int decided = played(SeDecide), cancelled = played(SeCancel);

  decide(1);
  EXPECT_EQ(played(SeDecide), decided) << "no answer before the write is reported";
  EXPECT_EQ(r.title.lastSlot, 0);
  FinishFileWrites();
  EXPECT_EQ(played(SeDecide), decided + 1);
  EXPECT_EQ(r.title.lastSlot, 2);
  EXPECT_EQ(SlotBytes(1).size(), kSlotFileSize);
  EXPECT_EQ(SlotPlayTime(r.slotList.summaries[1]), 3723456789LL);

  std::filesystem::create_directory(TempFilePath(SlotFilePath(2)));  // the new file cannot be made
  decide(2);
  FinishFileWrites();
  EXPECT_EQ(played(SeCancel), cancelled + 1);
  EXPECT_EQ(played(SeDecide), decided + 1);
  EXPECT_EQ(r.title.lastSlot, 2);
  EXPECT_EQ(SlotPlayTime(r.slotList.summaries[2]), 0);
  EXPECT_FALSE(std::filesystem::exists(SlotFilePath(2)));
}

// Writes queued one after the other land in that order, each reported once
// in that order; a failed write leaves the file as it was and does not hold
// back the writes after it.
TEST_F(SaveSlotsTest, QueuedWritesLandAndAreReportedInOrder) {
  static std::vector<int> reports;
  reports.clear();
  static const std::string first = "first", second = "second", third = "third";
  const char* path = "data/save/queued.dat";
  const char* blocked = "data/save/blocked.dat";
  std::filesystem::create_directories(TempFilePath(blocked));  // its new file cannot be made
  const QueuedWrite writes[] = {{path, first.data(), first.size()},
                                {blocked, first.data(), first.size()},
                                {path, second.data(), second.size()},
                                {path, third.data(), third.size()}};
  QueueFileWrites(&writes[0], 1, [](int n) { reports.push_back(10 + n); });
  QueueFileWrites(&writes[1], 2, [](int n) { reports.push_back(20 + n); });  // stops at the first failure
  QueueFileWrites(&writes[2], 2, [](int n) { reports.push_back(30 + n); });
  FinishFileWrites();
  FinishFileWrites();
  EXPECT_EQ(reports, (std::vector<int>{11, 20, 32}));
  EXPECT_EQ(test::ScratchDir::Read(path), "third");
}

// The summary says the slot is full but its file is gone: the load list
// refuses it and play goes on.
TEST_F(SaveSlotsTest, LoadListRefusesAListedSlotWithoutAFile) {
  EnterStory();
  GameRecords& r = G().rec;
  SetSlotPlayTime(r.slotList.summaries[0], 5000000);
  r.fighters[0].x = 123.0f;
  r.story.pauseMenuOpen = 1;
  r.title.loadListOpen = 1;
  r.slotList.loadCursor = -1;
  session_->Tap(kKeyD);
  EXPECT_EQ(r.title.loadListOpen, 1);
  EXPECT_EQ(r.story.pauseMenuOpen, 1);
  EXPECT_EQ(r.title.lastSlot, 0);
  EXPECT_EQ(r.fighters[0].x, 123.0f);
  EXPECT_TRUE(session_->Step());
}

TEST_F(SaveSlotsTest, LoadFromTheTitleStartsTheStoryOnTheLoadedSlot) {
  FillStory(5);
  ASSERT_TRUE(SaveSlot(3));
  StartSession();
  G().rec.title.menuState = 1;
  G().rec.title.loadListOpen = 1;
  G().rec.slotList.loadCursor = 0;
  for (int i = 0; i < 3; ++i) session_->Tap(kKeyDown);
  EXPECT_EQ(G().rec.slotList.loadCursor, 3);
  PressOneFrame(kKeyD);
  EXPECT_EQ(session_->loop().scene, SceneStory);
  EXPECT_EQ(G().rec.title.lastSlot, 4);
  EXPECT_EQ(G().rec.title.loadListOpen, 0);
  EXPECT_EQ(G().rec.fighters[0].inventory[1], 205);
}

// A save cut short leaves the previous save whole: the new bytes go to a
// new file that only replaces the old one once it is complete.
TEST_F(SaveSlotsTest, AnInterruptedSaveLeavesThePreviousSaveLoadable) {
  FillStory(21);
  ASSERT_TRUE(SaveSlot(0));
  const std::string before = SlotBytes(0);
  const std::string summaryBefore = test::ScratchDir::Read(kSummaryFilePath);
  const SlotSummary shownBefore = G().rec.slotList.summaries[0];

  // Killed after the new file was written, before it replaced the old one.
  test::ScratchDir::Write(TempFilePath(SlotFilePath(0)), before.substr(0, 4096) + "partial");
  // The next save cannot write its new file at all (the name is taken by a
  // folder): nothing changes, on disk or in the list.
  std::filesystem::remove(TempFilePath(SlotFilePath(0)));
  std::filesystem::create_directory(TempFilePath(SlotFilePath(0)));
  G().rec.story.playTime = 999;
  G().rec.fighters[0].inventory[0] = 301;
  EXPECT_FALSE(SaveSlot(0));
  EXPECT_EQ(SlotBytes(0), before);
  EXPECT_EQ(test::ScratchDir::Read(kSummaryFilePath), summaryBefore);
  EXPECT_EQ(std::memcmp(&G().rec.slotList.summaries[0], &shownBefore, sizeof(shownBefore)), 0);

  std::filesystem::remove(TempFilePath(SlotFilePath(0)));
  test::ScratchDir::Write(TempFilePath(SlotFilePath(0)), "leftover of a killed save");
  StartSession();
  EXPECT_FALSE(std::filesystem::exists(TempFilePath(SlotFilePath(0)))) << "start-up removes the leftover";
  ASSERT_EQ(LoadSlot(0), LoadResult::Loaded);
  EXPECT_EQ(G().rec.fighters[0].inventory[0], 300);
  EXPECT_EQ(G().rec.story.playTime, 3723456789LL);
}

// The summary file is written after its slot: a crash between the two, or a
// damaged summary, leaves it describing something else. The list shows what
// the slot file holds.
TEST_F(SaveSlotsTest, TheSlotListShowsWhatTheSlotFilesHold) {
  FillStory(3);
  ASSERT_TRUE(SaveSlot(0));
  const std::string summaryBefore = test::ScratchDir::Read(kSummaryFilePath);
  G().rec.story.playTime = 7654321;
  G().rec.fighters[0].inventory[0] = 205;
  G().rec.companion.z = 2 * 48 + 10;
  ASSERT_TRUE(SaveSlot(0));
  const SlotSummary saved = G().rec.slotList.summaries[0];
  std::string noise(sizeof(SlotSummary) * kSaveSlots, '\0');
  std::uint32_t seed = 9;
  FillBytes(noise.data(), noise.size(), seed);

  const struct {
    const char* name;
    const std::string* bytes;  // null: no summary file
  } cases[] = {{"the summary of the save before", &summaryBefore}, {"random bytes", &noise}, {"no summary", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.bytes) {
      test::ScratchDir::Write(kSummaryFilePath, *c.bytes);
    } else {
      std::filesystem::remove(kSummaryFilePath);
    }
    StartSession();
    EXPECT_EQ(std::memcmp(&G().rec.slotList.summaries[0], &saved, sizeof(saved)), 0);
  }
}

// A summary that cannot be written fails the save as a whole, though the
// slot itself is saved; the next start lists the slot as saved.
TEST_F(SaveSlotsTest, ASummaryThatCannotBeWrittenFailsTheSaveButKeepsTheSlot) {
  FillStory(8);
  std::filesystem::create_directories(TempFilePath(kSummaryFilePath) + "/blocker");
  EXPECT_FALSE(SaveSlot(1));
  EXPECT_EQ(SlotBytes(1).size(), kSlotFileSize);
  const SlotSummary saved = G().rec.slotList.summaries[1];
  EXPECT_EQ(SlotPlayTime(saved), 3723456789LL);
  std::filesystem::remove_all(TempFilePath(kSummaryFilePath));
  StartSession();
  EXPECT_EQ(std::memcmp(&G().rec.slotList.summaries[1], &saved, sizeof(saved)), 0);
}

TEST_F(SaveSlotsTest, StoreyLabelsAgreeWithTheFloorLabels) {
  for (int level = 0; level < kMapLevels; ++level) {
    if (const char* floor = FloorLabel(level)) {
      EXPECT_STREQ(StoreyLabel(level), floor) << level;
    }
  }
  struct Case {
    int level;
    const char* label;
  } cases[] = {{0, "2F"}, {3, "2F"}, {6, "1F"}, {8, "1F"}, {10, "B1F"},
               {13, "B2F"}, {17, "B3F"}, {18, "B3F"}, {19, ""}};
  for (const Case& c : cases) EXPECT_STREQ(StoreyLabel(c.level), c.label) << c.level;

  // The list draws the label beside "フィオン"; empty slots say "No Data".
  StartSession(true);
  SlotListState& list = G().rec.slotList;
  SetSlotPlayTime(list.summaries[0], 1);
  list.summaries[0].storey = 8;
  SetSlotPlayTime(list.summaries[2], 3723456789LL);
  list.summaries[2].storey = 15;
  list.loadCursor = 2;
  plat::ClearScreen();
  DrawSlotList(8);
  std::vector<std::string> at520, noData;
  std::string time;
  for (const auto& call : plat::headless::DrawLog()) {
    if (call.kind != plat::headless::DrawCall::Text) continue;
    if (call.x1 == 520 && (static_cast<int>(call.y1) - 160) % 80 == 0) at520.push_back(call.text);
    if (call.text == "No Data") noData.push_back(std::to_string(static_cast<int>(call.y1)));
    if (call.y1 == 320 && call.x1 >= 200 && call.x1 <= 330) time += call.text;
  }
  EXPECT_EQ(at520, (std::vector<std::string>{"1F", "B2F"}));
  EXPECT_EQ(noData, (std::vector<std::string>{"260", "420"}));
  EXPECT_EQ(time, "01'02'03''45");
}

// A summary entry whose values no save could have written shows as "No
// Data"; the entries beside it keep theirs.
TEST_F(SaveSlotsTest, SummaryEntriesOutOfRangeShowAsNoData) {
  const std::int64_t hour = 3600000000LL;
  auto entry = [](std::int64_t time, int trophies, int memos, int storey, int unused = 0) {
    SlotSummary s{};
    SetSlotPlayTime(s, time);
    s.trophies = trophies;
    s.memos = memos;
    s.storey = storey;
    s.unused = unused;
    return s;
  };
  struct Case {
    const char* what;
    SlotSummary s;
    bool kept;
  } cases[] = {
      {"a real save", entry(hour + 5, 3, 12, 8), true},
      {"the most the list shows", entry(100 * hour - 1, 100, 200, 19), true},
      {"negative play time", entry(-5, 0, 0, 8), false},
      {"100 hours", entry(100 * hour, 0, 0, 8), false},
      {"negative memos", entry(hour, 1, -1, 8), false},
      {"more items than the inventory holds", entry(hour, 200, 101, 8), false},
      {"trophies overflowing the sum", entry(hour, INT32_MAX, 0, 8), false},
      {"storey below the house", entry(hour, 0, 0, 20), false},
      {"negative storey", entry(hour, 0, 0, -1), false},
      {"unused field set", entry(hour, 0, 0, 8, 7), false},
  };
  for (const Case& c : cases) {
    SlotSummary file[kSaveSlots] = {entry(2 * hour, 1, 1, 4), c.s, {}, entry(3 * hour, 0, 0, 12)};
    test::ScratchDir::Write(kSummaryFilePath, std::string(reinterpret_cast<const char*>(file), sizeof(file)));
    StartSession();
    const SlotSummary* shown = G().rec.slotList.summaries;
    EXPECT_EQ(std::memcmp(&shown[1], c.kept ? &c.s : &file[2], sizeof(SlotSummary)), 0) << c.what;
    EXPECT_EQ(std::memcmp(&shown[0], &file[0], sizeof(SlotSummary)), 0) << c.what;
    EXPECT_EQ(std::memcmp(&shown[3], &file[3], sizeof(SlotSummary)), 0) << c.what;
  }
}

// The first checkpoint of a story is taken when free play begins after the
// prologue, so "Retry" never restores copies that were never taken.
TEST_F(SaveSlotsTest, TheFirstCheckpointIsTakenWhenFreePlayBegins) {
  GameRecords& r = G().rec;
  r.story.prologueActive = 1;
  r.fighters[0].x = 300.0f;
  EnsureStoryCheckpoint();
  EXPECT_FALSE(StoryCheckpointTaken());
  EXPECT_EQ(r.checkpoint.player.x, 0.0f);

  r.story.prologueActive = 0;
  EnsureStoryCheckpoint();
  EXPECT_TRUE(StoryCheckpointTaken());
  EXPECT_TRUE(r.checkpoint.story.reserved0[160] != 0);
  EXPECT_EQ(r.checkpoint.player.x, 300.0f);

  r.fighters[0].x = 400.0f;  // later frames keep the first checkpoint
  EnsureStoryCheckpoint();
  EXPECT_EQ(r.checkpoint.player.x, 300.0f);

  ForgetStoryCheckpoint();  // back to the title: the next story takes its own
  EnsureStoryCheckpoint();
  EXPECT_EQ(r.checkpoint.player.x, 400.0f);
}

}  // namespace
}  // namespace vsp
