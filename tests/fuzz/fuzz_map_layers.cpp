// The three map layer files: the first input byte picks the layer, the rest
// is its file. The character layer also fills the ghosts, people, objects,
// traps and spawn spots, and runs the weapon and item spawners.
#include "frame/game_state.h"
#include "frame/stages.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vsp;
  static const char* const kFiles[] = {"data/excel/map/ストーリー用初期マップ.csv",
                                       "data/excel/map/ストーリー用初期道マップ.csv",
                                       "data/excel/map/ストーリー用初期キャラクターマップ.csv"};
  static void (*const kLoaders[])() = {LoadMapLayer, LoadRoadLayer, LoadCharacterLayer};
  fuzz::EnterScratchFolder({});
  fuzz::EnsurePlatform();
  fuzz::ResetGame();
  const fuzz::Selected in = fuzz::Select(data, size, 3);
  fuzz::WriteFile(kFiles[in.choice], in.data, in.size);
  kLoaders[in.choice]();
  fuzz::RemoveFile(kFiles[in.choice]);
  return 0;
}
