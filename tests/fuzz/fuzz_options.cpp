// The options file: read at start-up, then the settings in use (window mode,
// volumes, the key bindings read by every pad's input).
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/options.h"
#include "frame/stages.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vsp;
  fuzz::EnterScratchFolder({});
  fuzz::EnsurePlatform();
  fuzz::ResetGame();
  fuzz::WriteFile(kOptionsPath, data, size);
  ReadOptions();
  const GameState& g = G();
  if (g.bgmVolume < 0 || g.bgmVolume > 100 || g.seVolume < 0 || g.seVolume > 100) fuzz::Fail("volume out of range");
  // Every binding is read as a pad counter index when input is sampled.
  plat::headless::SetPadWord(1, 0xFFFF);
  SampleKeyboard();
  SamplePads();
  for (int pad = 0; pad < kPadCount; ++pad) {
    for (int a = 0; a < kActionCount; ++a) Pressed(pad, static_cast<Action>(a));
  }
  plat::headless::SetPadWord(1, 0);
  // The options list and the key-config screen show the values read.
  for (int mode : {0, 3}) {
    G().rec.optionsScreen.optionsMode = mode;
    DrawOptions();
  }
  return 0;
}
