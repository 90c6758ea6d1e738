// The text tables: the item descriptions and the three talk files. The first
// input byte picks the file, the rest is its bytes. The records the talk
// files fill exist as a loaded house would have them: the five people of
// the house and a run of examinable objects.
#include "frame/game_state.h"
#include "frame/stages.h"
#include "fuzz_support.h"

namespace {

using namespace vsp;

struct Table {
  const char* path;
  void (*load)();
};

const Table kTables[] = {
    {"data/excel/item/アイテム説明文.txt", LoadItemTexts},
    {"data/excel/mob/NPC会話情報.txt", LoadNpcTalk},
    {"data/excel/mob/オブジェクト会話情報.txt", LoadObjectTalk},
    {"data/excel/mob/フィオン会話情報.txt", LoadFionTalk},
};
constexpr int kTableCount = sizeof(kTables) / sizeof(kTables[0]);

void PlacePeopleAndObjects() {
  GameRecords& r = G().rec;
  static constexpr int kNpcCodes[kNpcSlots] = {137, 141, 145, 122, 4};
  for (int i = 0; i < kNpcSlots; ++i) r.npcs[i].code = kNpcCodes[i];
  for (int i = 0; i < kTalkObjectSlots; ++i) r.talkObjects[i].code = 401 + i % 47;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnterScratchFolder({});
  fuzz::EnsurePlatform();
  fuzz::ResetGame();
  PlacePeopleAndObjects();
  const fuzz::Selected in = fuzz::Select(data, size, kTableCount);
  const Table& t = kTables[in.choice];
  fuzz::WriteFile(t.path, in.data, in.size);
  t.load();
  fuzz::RemoveFile(t.path);
  return 0;
}
