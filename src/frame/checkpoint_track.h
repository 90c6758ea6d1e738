// Which parts of the story state differ from the checkpoint copy, so that a
// checkpoint and a retry copy only those instead of the whole 475 KB.
//
// The big blocks that change rarely are tracked by their writers:
// - the three map layers, in blocks of 64 cells: every write of a live layer
//   code goes through WriteLayerCode;
// - the saved bullet records, one bit each: every write goes through BulletAt;
// - the talk texts of the NPCs, the examinable objects and Fion: only their
//   loaders write them, and they say so.
// The small blocks that change every frame (the player, the story flags, the
// rest of the companion, NPC and object records, the ghosts and the traps)
// are always copied.
//
// The cell records are tracked apart: a block of 64 records is stale when a
// record or a map or character code in it was written since the records were
// last rebuilt, so a retry rebuilds only the stale blocks.
//
// The same writers keep two marks for the update's scans: the saved bullet
// records that may hold a shot in flight, and the map blocks written since
// the switches were last released, so neither scan visits the whole array.
//
// A mark never misses a write only if every writer marks; the plain path
// (whole copies, whole rebuild) stays switchable, and a test compares the two.
#pragma once

#include <cstdint>

#include "frame/records.h"

namespace vsp {

constexpr int kTrackCellsPerBlock = 64;
constexpr int kTrackLayerBlocks = (kCellCount + kTrackCellsPerBlock - 1) / kTrackCellsPerBlock;  // per layer
constexpr int kTrackLayers = 3;

enum LayerId : int { LayerMap = 0, LayerCharacter = 1, LayerRoad = 2 };

// The marks, kept in the game block (not saved). All zero means "not in
// step": the next checkpoint and retry take the plain path.
struct CheckpointTrack {
  std::uint8_t inStep;  // the marks below are complete since the last copy
  std::uint8_t textsDirty;
  std::uint8_t seeded;  // the checkpoint copy holds the story start (see SeedCheckpoint)
  std::uint8_t pad3[5];
  std::uint64_t layerBlocks[(kTrackLayers * kTrackLayerBlocks + 63) / 64];
  std::uint64_t bullets[(kSavedBulletCount + 63) / 64];
  std::uint64_t staleCells[(kTrackLayerBlocks + 63) / 64];
};

// The update's marks, kept in the game block (not saved). All zero means
// "not known": the next scan visits everything and learns them.
struct ScanMarks {
  std::uint8_t shotsKnown;
  std::uint8_t mapWritesKnown;
  std::uint8_t pad2[6];
  std::uint64_t shots[(kSavedBulletCount + 63) / 64];            // may hold a shot (kind above 0)
  std::uint64_t mapWrites[(kTrackLayerBlocks + 63) / 64];        // map blocks written since the last scan
  std::uint64_t pressedSwitches[(kTrackLayerBlocks + 63) / 64];  // map blocks holding a pressed switch
};

// On by default; off copies and rebuilds everything, the plain path the
// tracked one is compared with (the benches' `off`).
void SetCheckpointTracking(bool on);
bool CheckpointTracking();

// On by default; off makes the update's scans visit every record.
void SetScanShortcuts(bool on);

// Writes a live layer code (cell index 0..31999) and marks its block; a map
// or character code also makes its cell record stale.
void WriteLayerCode(LayerId layer, int cell, int code);
// A cell record was written.
void MarkCellRecord(int cell);
// A bullet record (flat index into `BulletArray`) may be written.
void MarkBullet(int flatIndex);
// The layers were replaced as a whole (a layer file was read).
void MarkLayersReplaced();
// The saved bullet records or the map layer were replaced as a whole (a
// slot was loaded): the update's marks are learnt again.
void ForgetScanMarks();

// The first saved bullet record from flat index `from` on that may hold a
// shot, or kSavedBulletFirst + kSavedBulletCount; a record found empty is
// unmarked with ShotGone.
int NextShotFrom(int from);
void ShotGone(int flatIndex);
// The switch release: whether map block b (cells 64b .. 64b + 63) must be
// looked at (written since the last release, or holding a pressed switch
// after it); what the release left in a block it looked at; and the end of
// the release.
bool SwitchBlockDue(int block);
void SwitchBlockLeft(int block, bool pressedSwitch);
void SwitchesReleased();
// The talk texts were written (their loaders, the companion's reset).
void MarkTextsChanged();
// The checkpoint copy was changed behind the tracking's back: the next copy
// is whole.
void ForgetCheckpointTrack();

// The copies of a checkpoint (live to checkpoint) and of a retry (checkpoint
// to live), whole or only what changed; both leave live and checkpoint equal
// and the marks clear. A retry's copy makes the cell records of every map and
// character block it writes stale.
void CopyLiveToCheckpoint();
void CopyCheckpointToLive();
// Calls `rebuild` for every stale block of cell records and clears the marks.
void TakeStaleCellBlocks(void (*rebuild)(int firstCell, int count));
// The cell records are all rebuilt.
void ClearStaleCells();

// The state was replaced as a whole with its checkpoint (a slot was loaded):
// marks what differs between the two.
void MarkCheckpointDifferences();

// At a story's start: the checkpoint copy still holds the last story's, which
// a save or a retry before the first checkpoint must see. It is set aside and
// the checkpoint copy made equal to the live state, so that the first
// checkpoint copies only what changed since the start.
void SeedCheckpoint();
// Puts the set-aside checkpoint back before anything reads the checkpoint
// copy (a save, a retry) while no checkpoint has been taken since the start.
void UnseedCheckpoint();

}  // namespace vsp
