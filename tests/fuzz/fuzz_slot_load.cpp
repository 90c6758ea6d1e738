// A save slot with its summary file, loaded only: the summaries read at
// start-up and shown by both slot lists, then slot 1 loaded as "Load Game"
// loads it (check value, restore, cell records, picture handles).
#include "frame/game_state.h"
#include "frame/stages.h"
#include "frontend/save_slots.h"
#include "fuzz_support.h"
#include "slot_input.h"
#include "world/world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vsp;
  fuzz::EnterScratchFolder({});
  fuzz::EnsurePlatform();
  fuzz::ResetGame();
  fuzz::WriteSlotInput(data, size, false);
  LoadSlotSummaries();
  for (const SlotSummary& s : G().rec.slotList.summaries) {
    if (SlotPlayTime(s) < 0 || s.trophies < 0 || s.memos < 0 || s.storey < 0 || s.storey >= kMapLevels) {
      fuzz::Fail("the slot list shows a summary no save writes");
    }
  }
  DrawSlotList(7);
  DrawSlotList(8);
  // A failed check ends the program: the platform is shut down, and the
  // next input starts it again.
  LoadSlot(0);
  return 0;
}
