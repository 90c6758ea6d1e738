// The story save slots: the slot files, the summary file the slot lists
// show, the check value that detects edited files, the checkpoint restore
// ("Retry"), and the play menus' helpers that other parts of the game use.
// The slot lists themselves (LoadList, SaveList, DrawSlotList) and the
// loaders called by the main loop are declared in frame/stages.h.
#pragma once

#include <cstdint>

#include "frame/game_state.h"

namespace vsp {

constexpr const char* kSummaryFilePath = "data/save/display_save_data.dat";
// Any fixed modulus works as long as saving and loading agree; a prime keeps
// the remainders spread.
constexpr std::int32_t kSaveCheckModulus = 99991;

// "data/save/save_data_N.dat" for slot 0..3 (N = slot + 1).
const char* SlotFilePath(int slot);

// The check value of the live and checkpoint state as it is in memory.
std::int32_t SaveCheckValue();

// Whether a slot list entry can describe a slot the game wrote: an empty entry (play time 0), or a play time the list
// can show (below 100 hours), item counts that fit the 300 inventory entries, a storey of the house and the unused
// field 0. LoadSlotSummaries shows an entry that fails as "No Data".
bool SlotSummaryInRange(const SlotSummary& s);

// Writes slot `slot` (0..3) and then the summary file. Returns false when
// either could not be written. When the slot file fails, the previous file
// and the summary stay as they were; when only the summary fails, the slot
// is saved and the next start takes its entry from the slot file. Waits for
// the writer thread; the save list instead hands the same writes to it and
// answers (sound, last slot) when they are reported, at the next frame.
bool SaveSlot(int slot);

// The slot list's entry for a story state: play time, trophies, memos and
// Fion's storey.
SlotSummary SlotSummaryOf(const Character& hero, const StoryStateBlock& story, const Companion& fion);
// The entry that slot file `slot` gives (from its live records). Returns
// false when there is no whole slot file.
bool SummaryFromSlotFile(int slot, SlotSummary* out);

enum class LoadResult {
  Refused,    // no file of the right size: nothing changed
  Loaded,
  Tampered,   // the check failed: state restored, message shown, platform shut down
};
// Reads slot `slot` (0..3) and restores every block.
LoadResult LoadSlot(int slot);

// "Retry": every checkpoint copy back into the live state.
void RestoreCheckpoint();

// Takes the first checkpoint of a story once free play has begun after the
// prologue, if none was taken in this story yet, so that "Retry" never
// restores copies that were never taken. The main loop calls it at the start
// of every frame of the world update; it does nothing after the first time.
void EnsureStoryCheckpoint();
// Whether a checkpoint was taken in the story in play (kept in a reserved
// byte of the story block, so it travels with saves and checkpoints).
bool StoryCheckpointTaken();
// Forgets that a checkpoint was taken: the story was left for the title.
void ForgetStoryCheckpoint();

// The storey text the slot list shows for a saved storey value (the
// companion's level): the floor label of that level, or for a level between
// storeys the label of the next storey floor below it; "" below the lowest.
const char* StoreyLabel(int level);

// Play time split for display.
struct PlayTimeParts {
  int hours, minutes, seconds, tenths, hundredths;
};
PlayTimeParts SplitPlayTime(std::int64_t micros);

// The ItemText record with this key, or record 0 when none has it.
const ItemText& FindItemText(int key);

}  // namespace vsp
