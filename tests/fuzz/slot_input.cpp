/*
 * Splits a fuzz input into the summary file (up to kSaveSlots summaries) and the file at
 * SlotFilePath(0). It can also patch a full-size slot so that it passes the game's check value.
 */
#include "slot_input.h"

#include <cstring>
#include <vector>

#include "frame/game_state.h"
#include "frontend/save_slots.h"
#include "fuzz_support.h"

namespace vsp::fuzz {

void WriteSlotInput(const std::uint8_t* data, std::size_t size, bool forgeCheck) {
  constexpr std::size_t kSummaryBytes = sizeof(SlotSummary) * kSaveSlots;
  const std::size_t summary = size < kSummaryBytes ? size : kSummaryBytes;
  WriteFile(kSummaryFilePath, data, summary);
  // An input no longer than the summaries gets no slot file, so any slot file left by an earlier
  // run is removed.
  if (size <= kSummaryBytes) {
    RemoveFile(SlotFilePath(0));
    return;
  }
  std::vector<std::uint8_t> slot(data + kSummaryBytes, data + size);
  if (forgeCheck && slot.size() == kSlotFileSize) {
    GameRecords& r = G().rec;
    // The blocks are copied into the live records before SaveCheckValue is called. Its result then
    // overwrites the saveCheck field of the player block in the file bytes.
    for (const SlotBlock& b : kSlotTable.blocks) std::memcpy(SlotBlockAddress(r, b.id), slot.data() + b.offset, b.size);
    const std::int32_t check = SaveCheckValue();
    std::memcpy(slot.data() + kSlotTable.blocks[SlotPlayerLive].offset + offsetof(Character, saveCheck), &check,
                sizeof(check));
  }
  WriteFile(SlotFilePath(0), slot.data(), slot.size());
}

}  // namespace vsp::fuzz
