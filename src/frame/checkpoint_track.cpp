// The checkpoint's copies, whole or only what changed since the last one.
#include "frame/checkpoint_track.h"

#include <cstddef>
#include <cstring>

#include "frame/game_state.h"

namespace vsp {

namespace {

bool gTracking = true;
bool gScanShortcuts = true;

// The checkpoint copy as it was when a story started, while the copy itself
// holds the story's start (see SeedCheckpoint).
StoryCheckpoint gSetAside;

CheckpointTrack& Track() { return G().checkpointTrack; }
ScanMarks& Scan() { return G().scanMarks; }

constexpr int kLayerBlockBytes = kTrackCellsPerBlock * static_cast<int>(sizeof(std::int16_t));
static_assert(kCellCount % kTrackCellsPerBlock == 0, "layer blocks cover the layers exactly");

void SetBit(std::uint64_t* bits, int i) { bits[i >> 6] |= std::uint64_t{1} << (i & 63); }
void ClearBit(std::uint64_t* bits, int i) { bits[i >> 6] &= ~(std::uint64_t{1} << (i & 63)); }
bool Bit(const std::uint64_t* bits, int i) { return (bits[i >> 6] >> (i & 63)) & 1; }

template <std::size_t N>
void SetAll(std::uint64_t (&bits)[N], int count) {
  for (int i = 0; i < count; ++i) SetBit(bits, i);
}

// Calls f(i) for every set bit of `bits` below `count`.
template <std::size_t N, typename F>
void ForEachBit(const std::uint64_t (&bits)[N], F f) {
  for (std::size_t w = 0; w < N; ++w) {
    for (std::uint64_t v = bits[w]; v != 0; v &= v - 1) f(static_cast<int>(w * 64) + __builtin_ctzll(v));
  }
}

// The talk texts: the records around them are copied every time, the texts
// only when their loaders wrote them.
static_assert(offsetof(Companion, fionLines) + sizeof(Companion::fionLines) == offsetof(Companion, prevX));
static_assert(offsetof(NpcRecord, lines) + sizeof(NpcRecord::lines) == offsetof(NpcRecord, portrait));

// Copies `size` bytes at `offset` of each of `count` records of `stride`
// bytes, from one array to the other.
void CopyStrided(void* to, const void* from, int count, std::size_t stride, std::size_t offset, std::size_t size) {
  auto* t = static_cast<unsigned char*>(to);
  const auto* f = static_cast<const unsigned char*>(from);
  for (int i = 0; i < count; ++i) std::memcpy(t + i * stride + offset, f + i * stride + offset, size);
}

// Copies the record arrays around their texts (`text` bytes at `textOffset`
// of each record).
template <typename Rec>
void CopyAroundTexts(Rec* to, const Rec* from, int count, std::size_t textOffset, std::size_t text) {
  CopyStrided(to, from, count, sizeof(Rec), 0, textOffset);
  CopyStrided(to, from, count, sizeof(Rec), textOffset + text, sizeof(Rec) - textOffset - text);
}

// Whether the texts (`text` bytes at `textOffset` of each record) differ.
template <typename Rec>
bool TextsDiffer(const Rec* a, const Rec* b, int count, std::size_t textOffset, std::size_t text) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  for (int i = 0; i < count; ++i) {
    if (std::memcmp(x + i * sizeof(Rec) + textOffset, y + i * sizeof(Rec) + textOffset, text) != 0) return true;
  }
  return false;
}

// One direction of the checkpoint copy: the live blocks and their copies.
struct Side {
  Character* player;
  Bullet* bullets;
  StoryStateBlock* story;
  Companion* companion;
  TalkObject* talkObjects;
  NpcRecord* npcs;
  Mob* mobs;
  TrapObject* traps;
  CellMap* map;
};

Side LiveSide(GameRecords& r) {
  return {&r.fighters[0], &r.bullets[0][1][0], &r.story, &r.companion, r.talkObjects, r.npcs, r.mobs, r.traps, &r.map};
}

Side CheckpointSide(StoryCheckpoint& c) {
  return {&c.player, c.bullets, &c.story, &c.companion, c.talkObjects, c.npcs, c.mobs, c.traps, &c.map};
}

std::int16_t* LayerData(CellMap& m, int layer) {
  return layer == LayerMap ? m.mapLayer.data() : layer == LayerCharacter ? m.characterLayer.data() : m.roadLayer.data();
}

void CopyWhole(const Side& to, const Side& from) {
  *to.player = *from.player;
  std::memcpy(to.bullets, from.bullets, sizeof(Bullet) * kSavedBulletCount);
  *to.story = *from.story;
  *to.companion = *from.companion;
  std::memcpy(to.talkObjects, from.talkObjects, sizeof(TalkObject) * kTalkObjectSlots);
  std::memcpy(to.npcs, from.npcs, sizeof(NpcRecord) * kNpcSlots);
  std::memcpy(to.mobs, from.mobs, sizeof(Mob) * kMobSlots);
  std::memcpy(to.traps, from.traps, sizeof(TrapObject) * kTrapSlots);
  *to.map = *from.map;
}

// Copies the blocks that change every frame and the marked ones. Returns
// nothing: the marks are cleared by the caller.
void CopyMarked(const Side& to, const Side& from, bool markStale) {
  CheckpointTrack& t = Track();
  *to.player = *from.player;
  *to.story = *from.story;
  std::memcpy(to.mobs, from.mobs, sizeof(Mob) * kMobSlots);
  std::memcpy(to.traps, from.traps, sizeof(TrapObject) * kTrapSlots);
  if (t.textsDirty) {
    *to.companion = *from.companion;
    std::memcpy(to.talkObjects, from.talkObjects, sizeof(TalkObject) * kTalkObjectSlots);
    std::memcpy(to.npcs, from.npcs, sizeof(NpcRecord) * kNpcSlots);
  } else {
    CopyAroundTexts(to.companion, from.companion, 1, offsetof(Companion, fionLines), sizeof(Companion::fionLines));
    CopyAroundTexts(to.talkObjects, from.talkObjects, kTalkObjectSlots, offsetof(TalkObject, lines),
                    sizeof(TalkObject::lines));
    CopyAroundTexts(to.npcs, from.npcs, kNpcSlots, offsetof(NpcRecord, lines), sizeof(NpcRecord::lines));
  }
  ForEachBit(t.bullets, [&](int i) {
    to.bullets[i] = from.bullets[i];
    if (markStale) SetBit(Scan().shots, i);
  });
  ForEachBit(t.layerBlocks, [&](int b) {
    const int layer = b / kTrackLayerBlocks;
    const int block = b % kTrackLayerBlocks;
    const int first = block * kTrackCellsPerBlock;
    std::memcpy(LayerData(*to.map, layer) + first, LayerData(*from.map, layer) + first, kLayerBlockBytes);
    if (markStale && layer != LayerRoad) SetBit(t.staleCells, block);
    if (markStale && layer == LayerMap) SetBit(Scan().mapWrites, block);
  });
}

// Makes the two sides equal and the marks clear.
void Copy(const Side& to, const Side& from, bool toLive) {
  CheckpointTrack& t = Track();
  if (gTracking && t.inStep) {
    CopyMarked(to, from, toLive);
  } else {
    CopyWhole(to, from);
    if (toLive) {
      SetAll(t.staleCells, kTrackLayerBlocks);
      ForgetScanMarks();
    }
  }
  std::memset(t.layerBlocks, 0, sizeof(t.layerBlocks));
  std::memset(t.bullets, 0, sizeof(t.bullets));
  t.textsDirty = 0;
  t.inStep = 1;
}

}  // namespace

void SetCheckpointTracking(bool on) { gTracking = on; }
void SetScanShortcuts(bool on) { gScanShortcuts = on; }
bool CheckpointTracking() { return gTracking; }

void WriteLayerCode(LayerId layer, int cell, int code) {
  if (cell < 0 || cell >= kCellCount || layer < LayerMap || layer > LayerRoad) return;
  LayerData(G().rec.map, layer)[cell] = static_cast<std::int16_t>(code);
  CheckpointTrack& t = Track();
  const int block = cell / kTrackCellsPerBlock;
  SetBit(t.layerBlocks, layer * kTrackLayerBlocks + block);
  if (layer != LayerRoad) SetBit(t.staleCells, block);
  if (layer == LayerMap) SetBit(Scan().mapWrites, block);
}

void MarkCellRecord(int cell) {
  if (cell >= 0 && cell < kCellCount) SetBit(Track().staleCells, cell / kTrackCellsPerBlock);
}

void MarkBullet(int flatIndex) {
  const int i = flatIndex - kSavedBulletFirst;
  if (i < 0 || i >= kSavedBulletCount) return;
  SetBit(Track().bullets, i);
  SetBit(Scan().shots, i);
}

void MarkLayersReplaced() {
  CheckpointTrack& t = Track();
  SetAll(t.layerBlocks, kTrackLayers * kTrackLayerBlocks);
  SetAll(t.staleCells, kTrackLayerBlocks);
  ForgetScanMarks();
}

void ForgetScanMarks() {
  Scan().shotsKnown = 0;
  Scan().mapWritesKnown = 0;
}

int NextShotFrom(int from) {
  constexpr int kEnd = kSavedBulletFirst + kSavedBulletCount;
  ScanMarks& m = Scan();
  if (!gScanShortcuts) return from < kSavedBulletFirst ? kSavedBulletFirst : from;
  if (!m.shotsKnown) {
    // Every record may hold a shot until the scan has looked at it.
    SetAll(m.shots, kSavedBulletCount);
    m.shotsKnown = 1;
  }
  for (int i = from < kSavedBulletFirst ? 0 : from - kSavedBulletFirst; i < kSavedBulletCount; ++i) {
    const std::uint64_t word = m.shots[i >> 6] >> (i & 63);
    if (word == 0) {
      i |= 63;
      continue;
    }
    return kSavedBulletFirst + i + __builtin_ctzll(word);
  }
  return kEnd;
}

void ShotGone(int flatIndex) {
  const int i = flatIndex - kSavedBulletFirst;
  if (i >= 0 && i < kSavedBulletCount) ClearBit(Scan().shots, i);
}

bool SwitchBlockDue(int block) {
  const ScanMarks& m = Scan();
  return !gScanShortcuts || !m.mapWritesKnown || Bit(m.mapWrites, block) || Bit(m.pressedSwitches, block);
}

void SwitchBlockLeft(int block, bool pressedSwitch) {
  if (pressedSwitch) {
    SetBit(Scan().pressedSwitches, block);
  } else {
    ClearBit(Scan().pressedSwitches, block);
  }
}

void SwitchesReleased() {
  ScanMarks& m = Scan();
  std::memset(m.mapWrites, 0, sizeof(m.mapWrites));
  m.mapWritesKnown = 1;
}

void MarkTextsChanged() { Track().textsDirty = 1; }

void ForgetCheckpointTrack() { Track().inStep = 0; }

void CopyLiveToCheckpoint() {
  GameRecords& r = G().rec;
  Copy(CheckpointSide(r.checkpoint), LiveSide(r), false);
  // A checkpoint taken: the story's start is no longer the checkpoint.
  Track().seeded = 0;
}

void CopyCheckpointToLive() {
  GameRecords& r = G().rec;
  Copy(LiveSide(r), CheckpointSide(r.checkpoint), true);
}

void TakeStaleCellBlocks(void (*rebuild)(int firstCell, int count)) {
  CheckpointTrack& t = Track();
  ForEachBit(t.staleCells, [&](int b) { rebuild(b * kTrackCellsPerBlock, kTrackCellsPerBlock); });
  std::memset(t.staleCells, 0, sizeof(t.staleCells));
}

void ClearStaleCells() { std::memset(Track().staleCells, 0, sizeof(Track().staleCells)); }

void MarkCheckpointDifferences() {
  GameRecords& r = G().rec;
  CheckpointTrack& t = Track();
  const Side live = LiveSide(r);
  const Side copy = CheckpointSide(r.checkpoint);
  std::memset(t.layerBlocks, 0, sizeof(t.layerBlocks));
  std::memset(t.bullets, 0, sizeof(t.bullets));
  for (int b = 0; b < kTrackLayers * kTrackLayerBlocks; ++b) {
    const int layer = b / kTrackLayerBlocks;
    const int first = (b % kTrackLayerBlocks) * kTrackCellsPerBlock;
    if (std::memcmp(LayerData(*live.map, layer) + first, LayerData(*copy.map, layer) + first, kLayerBlockBytes) != 0)
      SetBit(t.layerBlocks, b);
  }
  for (int i = 0; i < kSavedBulletCount; ++i) {
    if (std::memcmp(&live.bullets[i], &copy.bullets[i], sizeof(Bullet)) != 0) SetBit(t.bullets, i);
  }
  // The records around the texts are copied every time anyway.
  t.textsDirty =
      TextsDiffer(live.companion, copy.companion, 1, offsetof(Companion, fionLines), sizeof(Companion::fionLines)) ||
      TextsDiffer(live.talkObjects, copy.talkObjects, kTalkObjectSlots, offsetof(TalkObject, lines),
                  sizeof(TalkObject::lines)) ||
      TextsDiffer(live.npcs, copy.npcs, kNpcSlots, offsetof(NpcRecord, lines), sizeof(NpcRecord::lines));
  t.inStep = 1;
  t.seeded = 0;
  ForgetScanMarks();
}

void SeedCheckpoint() {
  if (!gTracking) return;
  GameRecords& r = G().rec;
  CheckpointTrack& t = Track();
  // Seeded twice without a checkpoint between (a story left and a new one
  // started): the checkpoint set aside the first time is still the real one.
  if (!t.seeded) gSetAside = r.checkpoint;
  t.inStep = 0;
  CopyLiveToCheckpoint();
  t.seeded = 1;
}

void UnseedCheckpoint() {
  CheckpointTrack& t = Track();
  if (!t.seeded) return;
  G().rec.checkpoint = gSetAside;
  t.seeded = 0;
  t.inStep = 0;
}

}  // namespace vsp
