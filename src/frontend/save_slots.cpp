// The story save slots: slot files, the summary file, the check value, the
// checkpoint restore, and the save and load lists.
#include "frontend/save_slots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/data_check.h"
#include "frame/file_io.h"
#include "frame/input.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "frame/text.h"
#include "platform/platform.h"
#include "platform/saturate.h"
#include "world/world.h"

namespace vsp {

namespace {

// Reserved byte of the story block that records that a checkpoint was taken
// in the story in play. The block keeps its layout; the byte is saved and
// restored with the rest of it.
constexpr int kCheckpointTakenByte = 160;

// One slot file's bytes while it is written or read. The save builds the
// whole image before touching the disk; the load reads it whole before
// touching the state, so a short or failed read changes nothing.
alignas(8) std::uint8_t gSlotImage[kSlotFileSize];

// The save on its way to the disk: the summary file's bytes with the new
// entry, and what the slot list takes once the slot file is written. Saves
// are queued one at a time (a new one first waits for the one before), so
// the buffers are free whenever a save is queued.
SlotSummary gSummaryImage[kSaveSlots];
struct PendingSave {
  int slot = 0;
  SlotSummary summary = {};
  bool fromList = false;  // the save list answers with a sound
  bool saved = false;     // the result of the last save reported
};
PendingSave gPendingSave;

// The running sum wraps like a 32-bit signed integer.
struct CheckSum {
  std::uint32_t sum = 0;
  void Add(std::int32_t v) { sum += static_cast<std::uint32_t>(v); }
  std::int32_t Value() const { return static_cast<std::int32_t>(sum); }
};

void AddInventory(CheckSum& s, const Character& c) {
  for (int i = 0; i < 300 && c.inventory[i] != 0; ++i) s.Add(c.inventory[i]);
}

void AddCompanion(CheckSum& s, const Companion& f) {
  s.Add(plat::SaturatingInt(f.runBonus));   // offset 36
  s.Add(plat::SaturatingInt(f.walkSpeed));  // offset 32
  s.Add(plat::SaturatingInt(f.z));          // offset 8
  s.Add(plat::SaturatingInt(f.y));          // offset 4
  s.Add(plat::SaturatingInt(f.x));          // offset 0
}

void AddPlayer(CheckSum& s, const Character& c) {
  s.Add(plat::SaturatingInt(c.speed));
  s.Add(plat::SaturatingInt(c.baseSpeed));
  s.Add(plat::SaturatingInt(c.z));
  s.Add(plat::SaturatingInt(c.y));
  s.Add(plat::SaturatingInt(c.x));
}

void AddLayer(CheckSum& s, const CellLayer& layer) {
  for (const std::int16_t v : layer) s.Add(v % 100);
}

void CountItems(const Character& c, SlotSummary& out) {
  out.trophies = 0;
  out.memos = 0;
  for (int i = 0; i < 300 && c.inventory[i] != 0; ++i) {
    const int code = c.inventory[i];
    if (code == 300) ++out.trophies;
    if (code >= 200 && code <= 299) ++out.memos;
  }
}

// The picture handles kept in the saved records are set again from the
// pictures this run loaded, rather than trusting the numbers in the file.
void RefillPictureHandles() {
  GameRecords& r = G().rec;
  const FrontEndImages& im = r.frontEndImages;
  for (Character* hero : {&r.fighters[0], &r.checkpoint.player}) {
    std::memcpy(hero->walkFrames, im.heroSheet, sizeof(hero->walkFrames));
    std::memcpy(hero->deathFrames, im.deathSheet, sizeof(hero->deathFrames));
    std::memcpy(hero->jumpFrames, im.jumpSheet, sizeof(hero->jumpFrames));
    std::memcpy(hero->fallFrames, im.fallSheet, sizeof(hero->fallFrames));
    std::memcpy(hero->idleFrames, im.idleSheet, sizeof(hero->idleFrames));
  }
  for (Companion* fion : {&r.companion, &r.checkpoint.companion}) {
    std::memcpy(fion->sprites, r.storyImages.fionSheet, sizeof(fion->sprites));
  }
  NameNpcs();
  // The checkpoint copies take the portraits the live records were given.
  for (int i = 0; i < kNpcSlots; ++i) {
    NpcRecord& copy = r.checkpoint.npcs[i];
    if (copy.code == r.npcs[i].code) std::memcpy(copy.portrait, r.npcs[i].portrait, sizeof(copy.portrait));
  }
}

// Puts back the scene of an interrupted scripted walk: the two object cells
// it moved return, the two it opened close again, and its flames go out.
void RepairScriptedWalk(std::uint8_t& flag, std::int32_t& counter, const int (&restore)[2][3],
                        const int (&clear)[2][3], std::int16_t code) {
  if (!flag && counter <= 0) return;
  GameRecords& r = G().rec;
  for (const auto& c : restore) SetCharacterCode(c[0], c[1], c[2], code);
  for (const auto& c : clear) SetCharacterCode(c[0], c[1], c[2], 0);
  flag = 0;
  counter = 0;
  for (TrapObject& t : r.traps) {
    if (t.kind != 2) continue;
    t.kind = 0;
    t.motion = 0;
    t.x = t.y = t.z = 0.0f;
    t.armed = 0;
    t.spent = 1;
  }
}

// Counts and indices of the saved records that the check value does not
// cover are brought back into the ranges the game keeps them in, so that a
// damaged or edited slot cannot make a loop run for ever or an index leave
// its table. Runs after the check, which covers the file as it was written.
void KeepLoadedValuesInRange() {
  GameRecords& r = G().rec;
  for (Character* hero : {&r.fighters[0], &r.checkpoint.player}) {
    hero->clinging = std::clamp(hero->clinging, 0, kPlayerClingMax);
  }
  for (Companion* fion : {&r.companion, &r.checkpoint.companion}) {
    fion->clinging = std::clamp(fion->clinging, 0, kFionClingMax);
  }
}

int ListCursor(std::int32_t& cursor) {
  if (cursor < 0 || cursor >= kSaveSlots) cursor = 0;
  return cursor;
}

void MoveListCursor(int pad, std::int32_t& cursor) {
  ListCursor(cursor);
  if (Pressed(pad, ActDown)) {
    cursor = cursor == kSaveSlots - 1 ? 0 : cursor + 1;
    PlaySe(SeCursor);
  }
  if (Pressed(pad, ActUp)) {
    cursor = cursor == 0 ? kSaveSlots - 1 : cursor - 1;
    PlaySe(SeCursor);
  }
}

void ResetMenuCursors() {
  G().rec.overlays.gameOverCursor = 0;
  G().rec.overlays.pauseCursor = 0;
}

}  // namespace

const char* SlotFilePath(int slot) {
  static char paths[kSaveSlots][40];
  if (slot < 0 || slot >= kSaveSlots) slot = 0;
  std::snprintf(paths[slot], sizeof(paths[slot]), "data/save/save_data_%d.dat", slot + 1);
  return paths[slot];
}

std::int32_t SaveCheckValue() {
  const GameRecords& r = G().rec;
  const StoryCheckpoint& c = r.checkpoint;
  CheckSum s;
  AddInventory(s, r.fighters[0]);
  AddInventory(s, c.player);
  AddCompanion(s, c.companion);
  AddPlayer(s, c.player);
  AddCompanion(s, r.companion);
  AddPlayer(s, r.fighters[0]);
  s.Add(static_cast<std::int32_t>(static_cast<std::uint32_t>(c.story.playTime)));
  s.Add(static_cast<std::int32_t>(static_cast<std::uint32_t>(r.story.playTime)));
  for (const std::int32_t v : r.fighters[0].storyValues) s.Add(v);
  AddLayer(s, r.map.mapLayer);
  AddLayer(s, r.map.characterLayer);
  AddLayer(s, r.map.roadLayer);
  AddLayer(s, c.map.mapLayer);
  AddLayer(s, c.map.characterLayer);
  AddLayer(s, c.map.roadLayer);
  return s.Value() % kSaveCheckModulus;
}

bool SlotSummaryInRange(const SlotSummary& s) {
  const std::int64_t time = SlotPlayTime(s);
  if (time == 0) return true;  // an empty slot
  constexpr std::int64_t kShownTimeLimit = 100 * 3600000000LL;
  constexpr int kInventory = 300;
  return time > 0 && time < kShownTimeLimit && s.trophies >= 0 && s.memos >= 0 && s.trophies <= kInventory - s.memos &&
         s.storey >= 0 && s.storey < kMapLevels && s.unused == 0;
}

void LoadSlotSummaries() {
  SlotSummary read[kSaveSlots] = {};
  ReadFilePrefix(kSummaryFilePath, read, sizeof(read));
  for (int slot = 0; slot < kSaveSlots; ++slot) {
    SlotSummary& entry = read[slot];
    // The summary file is written after its slot, so a crash between the two
    // leaves it describing the slot before; and it can be damaged on its
    // own. Where there is a slot file, which its check value covers, the
    // entry follows it.
    SlotSummary fromSlot;
    if (SummaryFromSlotFile(slot, &fromSlot) && std::memcmp(&entry, &fromSlot, sizeof(entry)) != 0) {
      std::fprintf(stderr, "vesperine: the slot list entry of %s follows the slot file\n", SlotFilePath(slot));
      entry = fromSlot;
    }
    if (!SlotSummaryInRange(entry) || SlotPlayTime(entry) == 0) entry = SlotSummary{};
  }
  std::memcpy(G().rec.slotList.summaries, read, sizeof(read));
}

SlotSummary SlotSummaryOf(const Character& hero, const StoryStateBlock& story, const Companion& fion) {
  SlotSummary summary = {};
  SetSlotPlayTime(summary, story.playTime);
  CountItems(hero, summary);
  summary.storey = plat::SaturatingInt(fion.z / 48.0f);
  return summary;
}

bool SummaryFromSlotFile(int slot, SlotSummary* out) {
  if (slot < 0 || slot >= kSaveSlots) return false;
  FinishFileWrites();
  const char* path = SlotFilePath(slot);
  // Only the live player, story block and companion are needed; they lie in
  // the first part of the file.
  const SlotBlock& last = kSlotTable.blocks[SlotCompanionLive];
  const std::int64_t needed = last.offset + last.size;
  if (LocalFileSize(path) != kSlotFileSize || ReadFilePrefix(path, gSlotImage, needed) != needed) return false;
  static Character hero;
  static StoryStateBlock story;
  static Companion fion;
  std::memcpy(&hero, gSlotImage + kSlotTable.blocks[SlotPlayerLive].offset, sizeof(hero));
  std::memcpy(&story, gSlotImage + kSlotTable.blocks[SlotStoryLive].offset, sizeof(story));
  std::memcpy(&fion, gSlotImage + last.offset, sizeof(fion));
  *out = SlotSummaryOf(hero, story, fion);
  return true;
}

namespace {

void SlotSaveWritten(int written) {
  PendingSave& p = gPendingSave;
  GameRecords& r = G().rec;
  // The slot is saved. Should the summary fail, the list shows the slot
  // rightly in this run and the next start takes the entry from the slot
  // file, but the write still failed and is reported as such.
  if (written >= 1) r.slotList.summaries[p.slot] = p.summary;
  p.saved = written == 2;
  if (!p.fromList) return;
  // A save that could not be written sounds like a refusal, not a success.
  if (p.saved) {
    r.title.lastSlot = p.slot + 1;
    PlaySe(SeDecide);
  } else {
    PlaySe(SeCancel);
  }
}

// Builds the slot file and the summary file as they are at this moment and
// hands them to the writer thread: the slot file first, the summary only
// once the slot file is written.
void QueueSlotSave(int slot, bool fromList) {
  FinishFileWrites();
  UnseedCheckpoint();
  GameRecords& r = G().rec;
  PendingSave& p = gPendingSave;
  p.slot = slot;
  p.summary = SlotSummaryOf(r.fighters[0], r.story, r.companion);
  p.fromList = fromList;

  r.fighters[0].saveCheck = SaveCheckValue();
  for (const SlotBlock& b : kSlotTable.blocks) {
    std::memcpy(gSlotImage + b.offset, SlotBlockAddress(r, b.id), b.size);
  }
  std::memcpy(gSummaryImage, r.slotList.summaries, sizeof(gSummaryImage));
  gSummaryImage[slot] = p.summary;
  // Each file is written new and then moved over the old one, so a save
  // that is cut short leaves the previous save loadable.
  const QueuedWrite writes[] = {{SlotFilePath(slot), gSlotImage, kSlotFileSize},
                                {kSummaryFilePath, gSummaryImage, sizeof(gSummaryImage)}};
  QueueFileWrites(writes, 2, SlotSaveWritten);
}

}  // namespace

bool SaveSlot(int slot) {
  if (slot < 0 || slot >= kSaveSlots) return false;
  QueueSlotSave(slot, false);
  FinishFileWrites();
  return gPendingSave.saved;
}

LoadResult LoadSlot(int slot) {
  if (slot < 0 || slot >= kSaveSlots) return LoadResult::Refused;
  FinishFileWrites();
  const char* path = SlotFilePath(slot);
  if (LocalFileSize(path) != kSlotFileSize) return LoadResult::Refused;
  if (ReadFilePrefix(path, gSlotImage, kSlotFileSize) != kSlotFileSize) return LoadResult::Refused;

  GameRecords& r = G().rec;
  for (const SlotBlock& b : kSlotTable.blocks) {
    std::memcpy(SlotBlockAddress(r, b.id), gSlotImage + b.offset, b.size);
  }
  if (r.companion.state == FionLeverScene) PlayLoop(SeCeilingLoop);
  RebuildCellRecords();
  RefillPictureHandles();

  LoadResult result = LoadResult::Loaded;
  if (SaveCheckValue() != r.fighters[0].saveCheck) {
    ReportDamagedFile(path, "このファイルを別の場所へ移すか、ほかのセーブを選んでください。");
    result = LoadResult::Tampered;
  }
  KeepLoadedValuesInRange();
  r.story.pauseMenuOpen = 0;
  r.checkpoint.story.pauseMenuOpen = 0;
  // A loaded slot is a story in play, and so is its checkpoint.
  r.story.storyMode = 1;
  r.checkpoint.story.storyMode = 1;
  MarkCheckpointDifferences();
  return result;
}

void RestoreCheckpoint() {
  UnseedCheckpoint();
  CopyCheckpointToLive();

  GameRecords& r = G().rec;
  Character& hero = r.fighters[0];
  hero.x = r.companion.x - 48.0f;
  hero.y = r.companion.y;
  hero.z = r.companion.z;
  r.companion.running = 0;
  hero.transparent = 1;
  hero.sideView = 0;
  hero.grounded = 1;
  hero.clinging = 0;
  r.story.playTimeBase = plat::NowMicros();

  static constexpr int kWalkARestore[2][3] = {{8, 34, 8}, {7, 34, 8}};
  static constexpr int kWalkAClear[2][3] = {{7, 36, 8}, {8, 36, 8}};
  static constexpr int kWalkBRestore[2][3] = {{22, 7, 18}, {22, 8, 18}};
  static constexpr int kWalkBClear[2][3] = {{20, 7, 18}, {20, 8, 18}};
  RepairScriptedWalk(hero.scriptA, hero.scriptACounter, kWalkARestore, kWalkAClear, 414);
  RepairScriptedWalk(hero.scriptB, hero.scriptBCounter, kWalkBRestore, kWalkBClear, 418);
  // The copy back marked every record it may have changed (all of them when
  // the tracking is off).
  RebuildStaleCellRecords();

  if (r.companion.state == FionLeverScene) PlayLoop(SeCeilingLoop);
}

bool StoryCheckpointTaken() { return Story().reserved0[kCheckpointTakenByte] != 0; }

void ForgetStoryCheckpoint() { Story().reserved0[kCheckpointTakenByte] = 0; }

void EnsureStoryCheckpoint() {
  const StoryStateBlock& s = Story();
  if (StoryCheckpointTaken() || s.prologueActive || s.cutsceneState != 0 || s.gameOverMenuOpen) return;
  // Marked before the copy, so the checkpoint carries the mark too.
  Story().reserved0[kCheckpointTakenByte] = 1;
  SaveCheckpoint();
}

const char* StoreyLabel(int level) {
  for (int l = level < 0 ? 0 : level; l < kMapLevels; ++l) {
    const char* label = FloorLabel(l);
    if (label != nullptr && label[0] != 0) return label;
  }
  return "";
}

PlayTimeParts SplitPlayTime(std::int64_t t) {
  PlayTimeParts p{};
  if (t < 0) t = 0;
  p.hours = static_cast<int>(t / 3600000000LL);
  const std::int64_t rest = t % 3600000000LL;
  p.minutes = static_cast<int>(rest / 60000000LL);
  p.seconds = static_cast<int>((rest % 60000000LL) / 1000000LL);
  p.tenths = static_cast<int>((rest % 1000000LL) / 100000LL);
  p.hundredths = static_cast<int>((rest % 100000LL) / 10000LL);
  return p;
}

int LoadList(int pad) {
  GameRecords& r = G().rec;
  std::int32_t& cursor = r.slotList.loadCursor;
  MoveListCursor(pad, cursor);
  if (Pressed(pad, ActDecide)) {
    if (SlotPlayTime(r.slotList.summaries[cursor]) == 0) {
      PlaySe(SeCancel);
      return 0;
    }
    // A slot that the summary lists but whose file is missing or damaged is
    // refused, and play goes on as it was.
    FinishFileWrites();
    const char* path = SlotFilePath(cursor);
    if (LocalFileSize(path) != kSlotFileSize) {
      PlaySe(SeCancel);
      return 0;
    }
    ResetMenuCursors();
    r.title.loadListOpen = 0;
    r.story.gameOverMenuOpen = 0;
    r.story.pauseMenuOpen = 0;
    StopSound(BgmStory);
    StopSound(BgmTitle);
    StopSound(SeCeilingLoop);
    StopSound(SeFlameLoop);
    const LoadResult result = LoadSlot(cursor);
    if (result == LoadResult::Tampered) return 0;  // the program ends at the next frame
    if (result == LoadResult::Refused) {
      PlaySe(SeCancel);
      return 0;
    }
    PlaySe(SeDecide);
    r.title.lastSlot = cursor + 1;
    r.story.playTimeBase = plat::NowMicros();
    return 8;
  }
  if (Pressed(pad, ActJump) || Pressed(pad, ActShield)) {
    ResetMenuCursors();
    r.title.loadListOpen = 0;
    PlaySe(SeCancel);
  }
  return 0;
}

int SaveList(int pad) {
  GameRecords& r = G().rec;
  std::int32_t& cursor = r.slotList.saveCursor;
  MoveListCursor(pad, cursor);
  // The list answers when the files are written, in the next frame.
  if (Pressed(pad, ActDecide)) QueueSlotSave(cursor, true);
  if (Pressed(pad, ActJump) || Pressed(pad, ActShield)) {
    ResetMenuCursors();
    r.slotList.saveListOpen = 0;
    PlaySe(SeCancel);
  }
  return 0;
}

void DrawSlotList(int mode) {
  const GameRecords& r = G().rec;
  const FrontEndImages& im = r.frontEndImages;
  const bool saving = mode == 7;
  std::int32_t cursor = saving ? r.slotList.saveCursor : r.slotList.loadCursor;
  if (cursor < 0 || cursor >= kSaveSlots) cursor = 0;

  plat::SetBrightness(255, 255, 255);
  plat::DrawText(230, 50, saving ? "Save Menu" : "Load Menu", plat::MakeColor(250, 250, 50),
                 im.fontMenuTitle);
  plat::DrawText(100, 100,
                 saving ? Sjis("セーブするファイルを選んで下さい") : Sjis("ロードするファイルを選んで下さい"),
                 plat::MakeColor(250, 250, 250), im.fontMenuSelected);

  for (int i = 0; i < kSaveSlots; ++i) {
    const int y = 160 + 80 * i;
    const bool selected = i == cursor;
    const plat::FontHandle font = selected ? im.fontMenuSelected : im.fontMenuItem;
    plat::DrawTextF(100, y, selected ? plat::MakeColor(200, 250, 250) : plat::MakeColor(150, 200, 200),
                    font, "File%d", i + 1);
    const SlotSummary& s = r.slotList.summaries[i];
    const std::int64_t time = SlotPlayTime(s);
    if (time == 0) {
      plat::DrawText(270, y + 20, "No Data",
                     selected ? plat::MakeColor(200, 200, 250) : plat::MakeColor(150, 150, 200), font);
      continue;
    }
    const plat::Color colour = selected ? plat::MakeColor(200, 200, 250) : plat::MakeColor(150, 150, 200);
    const PlayTimeParts p = SplitPlayTime(time);
    plat::DrawTextF(200, y, colour, font, "%.2d", p.hours);
    plat::DrawText(230, y, "'", colour, font);
    plat::DrawTextF(240, y, colour, font, "%.2d", p.minutes);
    plat::DrawText(270, y, "'", colour, font);
    plat::DrawTextF(280, y, colour, font, "%.2d", p.seconds);
    plat::DrawText(310, y, "''", colour, font);
    plat::DrawTextF(330, y, colour, font, "%d%d", p.tenths, p.hundredths);
    plat::DrawText(400, y, Sjis("フィオン"), colour, font);
    plat::DrawText(520, y, StoreyLabel(s.storey), colour, font);
    plat::DrawTextF(440, y + 40, colour, font, "%2d", s.memos);
    plat::DrawTextF(520, y + 40, colour, font, "%2d", s.trophies);
    const int d = selected ? 5 : 0;
    if (!selected) plat::SetBrightness(170, 170, 170);
    plat::DrawImage(400 + d, y + 20 + d, im.itemIcons[1], 1);
    plat::DrawImage(480 + d, y + 20 + d, im.itemIcons[0], 1);
    plat::SetBrightness(255, 255, 255);
  }
}

}  // namespace vsp
