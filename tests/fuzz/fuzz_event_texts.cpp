// The story events' dialogue file and the credits file: the first input byte
// picks the file, the rest is its bytes. The other file is empty.
#include "frame/game_state.h"
#include "fuzz_support.h"
#include "story/events.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vsp;
  static const char* const kFiles[] = {"data/excel/event/イベント会話情報.txt", "data/excel/event/クレジット.txt"};
  fuzz::EnterScratchFolder({});
  fuzz::EnsurePlatform();
  fuzz::ResetGame();
  const fuzz::Selected in = fuzz::Select(data, size, 2);
  fuzz::WriteFile(kFiles[in.choice], in.data, in.size);
  fuzz::WriteFile(kFiles[1 - in.choice], in.data, 0);
  LoadEventTexts();
  return 0;
}
