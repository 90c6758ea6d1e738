// A save slot with its summary file, loaded from the title's load list as a
// player does, then played for a few dozen frames with scripted keys (walk,
// run, switch the view, turn transparent, examine, open the item menu and the
// pause menu), drawing every frame. Slow: run it on a time budget.
#include <cstring>
#include <memory>

#include "frame/game_state.h"
#include "frame/main_loop.h"
#include "frame/stages.h"
#include "fuzz_support.h"
#include "platform/platform.h"
#include "slot_input.h"

namespace {

using namespace vsp;

constexpr int kKeyD = 32, kKeyS = 31, kKeyZ = 44, kKeyC = 46, kKeyA = 30, kKeyF = 33, kKeyShift = 42;
constexpr int kKeyRight = 205, kKeyDown = 208, kKeyUp = 200;

struct Started {
  LoopState loop;
  std::unique_ptr<GameState> block;  // the game block at the title, restored for every input
};

// Starts the game once, runs the loading scene to the title and keeps the
// game block as it is there (pictures, sounds, fonts and tables loaded).
Started& Title() {
  static Started s;
  if (s.block && plat::IsInitialised()) return s;
  fuzz::EnterScratchFolder({"graphics", "sound", "font", "excel", "icon"});
  plat::Settings settings;
  settings.backend = plat::Backend::Headless;
  settings.debugToStderr = false;
  plat::Configure(settings);
  ResetGameState();
  plat::headless::ReleaseAllKeys();
  if (StartUp() != 0) fuzz::Fail("the game does not start");
  s.loop = LoopState{};
  for (int frame = 0; frame < 20 && s.loop.scene != SceneTitle; ++frame) {
    if (RunFrame(s.loop) == FrameEnd::Stop) fuzz::Fail("the loading scene ended the game");
    plat::Present();
  }
  if (s.loop.scene != SceneTitle) fuzz::Fail("the loading scene did not reach the title");
  s.block = std::make_unique<GameState>();
  std::memcpy(s.block.get(), &G(), sizeof(GameState));
  return s;
}

// Runs one frame with the given keys held; false when the game ended.
bool Frame(LoopState& loop, std::initializer_list<int> held) {
  plat::headless::ReleaseAllKeys();
  for (int key : held) plat::headless::SetKey(key, true);
  if (RunFrame(loop) == FrameEnd::Stop) return false;
  plat::Present();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Started& s = Title();
  std::memcpy(&G(), s.block.get(), sizeof(GameState));
  LoopState loop = s.loop;
  fuzz::WriteSlotInput(data, size, true);

  // The title's load list, open on slot 1, as "Story mode" / "Load Game"
  // leave it; the summaries are read again from the files just written.
  LoadSlotSummaries();
  TitleMenuState& t = G().rec.title;
  t.menuState = 1;
  t.storyCursor = 1;
  t.loadListOpen = 1;
  G().rec.slotList.loadCursor = 0;
  if (!Frame(loop, {kKeyD}) || !Frame(loop, {})) return 0;
  if (loop.scene != SceneStory) return 0;

  static const std::initializer_list<int> kScript[] = {
      {kKeyRight},
      {kKeyRight},
      {kKeyRight, kKeyShift},
      {kKeyRight, kKeyShift},
      {},
      {kKeyZ},
      {},
      {kKeyDown},
      {kKeyDown},
      {kKeyDown, kKeyShift},
      {kKeyUp},
      {},
      {kKeyS},
      {},
      {kKeyD},
      {},
      {kKeyZ},
      {},
      {kKeyA},
      {},
      {kKeyC},
      {},
      {kKeyDown},
      {kKeyD},
      {},
      {kKeyC},
      {},
      {kKeyF},
      {},
      {kKeyDown},
      {kKeyF},
      {},
  };
  for (const auto& held : kScript) {
    if (!Frame(loop, held)) break;
  }
  // A game that ended (or shut the platform down) starts again next time.
  if (!plat::IsInitialised()) s.block.reset();
  return 0;
}
