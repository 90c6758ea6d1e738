// The data archive: the input is "data.dom". Files are then read through the
// file facility the way the game reads them (size, whole reads, character
// by character), and two real loaders read their tables from it.
#include <cstdint>
#include <vector>

#include "frame/game_state.h"
#include "frame/stages.h"
#include "fuzz_support.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vsp;
  // Names the seed archives hold.
  static const char* const kNames[] = {"data/excel/character/初期キャラクター情報.csv",
                                       "data/excel/item/アイテム説明文.txt"};
  fuzz::EnterScratchFolder({});
  fuzz::EnsurePlatform();
  fuzz::ResetGame();
  // Loose files under the same names, which the game reads when the archive
  // is refused or lacks a name.
  static const bool loose = [] {
    for (const char* name : kNames) fuzz::WriteFile(name, reinterpret_cast<const std::uint8_t*>("0\r\n"), 3);
    return true;
  }();
  (void)loose;
  fuzz::WriteFile("data.dom", data, size);
  plat::SetArchiveUse(1);
  plat::SetArchiveExtension("dom");
  plat::SetArchiveKey(VSP_ARCHIVE_KEY);
  for (const char* name : kNames) {
    const std::int64_t bytes = plat::FileSize(name);
    const plat::FileHandle f = plat::FileOpen(name);
    if (f == 0) continue;
    if (bytes > 0) {
      std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bytes < 4096 ? bytes : 4096));
      plat::FileRead(buffer.data(), static_cast<std::int64_t>(buffer.size()), f);
    }
    while (plat::FileGetChar(f) >= 0) {
    }
    plat::FileClose(f);
  }
  LoadInitialCharacterTable();
  LoadItemTexts();
  plat::SetArchiveUse(0);
  return 0;
}
