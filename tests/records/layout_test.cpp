// The slot file table against the records: every block of the file must come
// from its own place in GameRecords, and known fields must land at their file
// offsets. Sizes and field offsets themselves are checked at compile time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/records.h"

namespace vsp {
namespace {

// Each call allocates a separate records object on the heap, so the live and loaded records in a
// test never share storage.
std::unique_ptr<GameRecords> NewRecords() { return std::make_unique<GameRecords>(); }

// Writes the slot file image the way the save code does: block by block from
// the table.
std::vector<std::uint8_t> WriteImage(GameRecords& r) {
  // The image starts zero-filled at kSlotFileSize bytes, so any file byte no block covers stays
  // zero in every image.
  std::vector<std::uint8_t> image(kSlotFileSize);
  // Copies each block from its place in the records to its file offset; nothing here checks that
  // offset plus size stays within the image, so the table must keep that.
  for (const SlotBlock& b : kSlotTable.blocks)
    std::memcpy(image.data() + b.offset, SlotBlockAddress(r, b.id), b.size);
  return image;
}

// The inverse of WriteImage: copies each block's bytes from its file offset back to its place in
// the records, so reading an image and writing it again should give the same bytes.
void ReadImage(GameRecords& r, const std::vector<std::uint8_t>& image) {
  for (const SlotBlock& b : kSlotTable.blocks)
    std::memcpy(SlotBlockAddress(r, b.id), image.data() + b.offset, b.size);
}

TEST(SlotTable, BlocksLieInsideTheRecordsWithoutOverlap) {
  auto r = NewRecords();
  // Block positions are measured as byte distances from the start of the records object.
  const auto* base = reinterpret_cast<const std::uint8_t*>(r.get());
  struct Span {
    std::size_t begin, end;
  };
  std::vector<Span> spans;
  for (const SlotBlock& b : kSlotTable.blocks) {
    const auto* p = static_cast<const std::uint8_t*>(SlotBlockAddress(*r, b.id));
    // A null address means SlotBlockAddress returned no place for that block id.
    ASSERT_NE(p, nullptr) << "block " << b.id;
    ASSERT_GE(p, base) << "block " << b.id;
    const std::size_t begin = static_cast<std::size_t>(p - base);
    ASSERT_LE(begin + b.size, sizeof(GameRecords)) << "block " << b.id;
    for (const Span& s : spans)
      EXPECT_TRUE(begin + b.size <= s.begin || s.end <= begin) << "block " << b.id << " overlaps";
    spans.push_back({begin, begin + b.size});
  }
  // Together with the checks above, this requires the table to list exactly kSlotBlockCount
  // blocks.
  EXPECT_EQ(spans.size(), static_cast<std::size_t>(kSlotBlockCount));
}

// A value put into a field must appear at its offset of the file, and come
// back from a fresh, zeroed block.
TEST(SlotTable, FieldsLandAtTheirFileOffsetsAndRoundTrip) {
  // The lambdas capture nothing, so they convert to these plain function pointers.
  struct Case {
    const char* what;
    std::uint32_t fileOffset;
    void (*set)(GameRecords&, std::int32_t);
    std::int32_t (*get)(const GameRecords&);
  };
  // Bullets are 60 bytes each and the first saved one is bullets[0][1][0] at 3776; [0][2][5] is
  // 100 + 5 = 105 entries later, at 3776 + 6300 + 24 = 10100, and [1][0][99] is entry 1999, so
  // 2000 bullets end at 3776 + 120000 = 123776, where the checkpoint bullets begin.
  const Case cases[] = {
      {"player characterId", 0,
       [](GameRecords& r, std::int32_t v) { r.fighters[0].characterId = v; },
       [](const GameRecords& r) { return r.fighters[0].characterId; }},
      {"player saveCheck", 1816,
       [](GameRecords& r, std::int32_t v) { r.fighters[0].saveCheck = v; },
       [](const GameRecords& r) { return r.fighters[0].saveCheck; }},
      {"checkpoint player storyValues[9]", 1888 + 1848 + 36,
       [](GameRecords& r, std::int32_t v) { r.checkpoint.player.storyValues[9] = v; },
       [](const GameRecords& r) { return r.checkpoint.player.storyValues[9]; }},
      {"first saved bullet kind", 3776,
       [](GameRecords& r, std::int32_t v) { r.bullets[0][1][0].kind = v; },
       [](const GameRecords& r) { return r.bullets[0][1][0].kind; }},
      {"turret shot [0][2][5] life", 3776 + (100 + 5) * 60 + 24,
       [](GameRecords& r, std::int32_t v) { r.bullets[0][2][5].life = v; },
       [](const GameRecords& r) { return r.bullets[0][2][5].life; }},
      {"last saved bullet impactFrames", 3776 + 1999 * 60 + 40,
       [](GameRecords& r, std::int32_t v) { r.bullets[1][0][99].impactFrames = v; },
       [](const GameRecords& r) { return r.bullets[1][0][99].impactFrames; }},
      {"checkpoint bullet 0 kind", 123776,
       [](GameRecords& r, std::int32_t v) { r.checkpoint.bullets[0].kind = v; },
       [](const GameRecords& r) { return r.checkpoint.bullets[0].kind; }},
      {"story cutsceneState", 243776 + 188,
       [](GameRecords& r, std::int32_t v) { r.story.cutsceneState = v; },
       [](const GameRecords& r) { return r.story.cutsceneState; }},
      {"checkpoint story playTime (low word)", 243976 + 176,
       [](GameRecords& r, std::int32_t v) { r.checkpoint.story.playTime = v; },
       [](const GameRecords& r) { return static_cast<std::int32_t>(r.checkpoint.story.playTime); }},
      {"companion goal", 244176 + 56,
       [](GameRecords& r, std::int32_t v) { r.companion.goal = v; },
       [](const GameRecords& r) { return r.companion.goal; }},
      {"checkpoint companion wallTimer", 276992 + 32812,
       [](GameRecords& r, std::int32_t v) { r.checkpoint.companion.wallTimer = v; },
       [](const GameRecords& r) { return r.checkpoint.companion.wallTimer; }},
      {"talk object 69 code", 309808 + 69 * 668 + 12,
       [](GameRecords& r, std::int32_t v) { r.talkObjects[69].code = v; },
       [](const GameRecords& r) { return r.talkObjects[69].code; }},
      {"checkpoint NPC 4 visits", 442808 + 4 * 7896 + 84,
       [](GameRecords& r, std::int32_t v) { r.checkpoint.npcs[4].visits = v; },
       [](const GameRecords& r) { return r.checkpoint.npcs[4].visits; }},
      {"mob 20 kind", 482288 + 20 * 256,
       [](GameRecords& r, std::int32_t v) { r.mobs[20].kind = v; },
       [](const GameRecords& r) { return r.mobs[20].kind; }},
      {"checkpoint trap 599 motion", 550288 + 599 * 28 + 4,
       [](GameRecords& r, std::int32_t v) { r.checkpoint.traps[599].motion = v; },
       [](const GameRecords& r) { return r.checkpoint.traps[599].motion; }},
      {"live map layer cell 0", 567088,
       [](GameRecords& r, std::int32_t v) { r.map.mapLayer[0] = static_cast<std::int16_t>(v); },
       [](const GameRecords& r) { return static_cast<std::int32_t>(r.map.mapLayer[0]); }},
      {"live road layer last cell", 695088 + 63998,
       [](GameRecords& r, std::int32_t v) { r.map.roadLayer[31999] = static_cast<std::int16_t>(v); },
       [](const GameRecords& r) { return static_cast<std::int32_t>(r.map.roadLayer[31999]); }},
      {"checkpoint character layer cell 1600", 823088 + 3200,
       [](GameRecords& r, std::int32_t v) {
         // Layer cells are 16 bits wide, so cell 1600 lies 3200 bytes into the layer.
         r.checkpoint.map.characterLayer[1600] = static_cast<std::int16_t>(v);
       },
       [](const GameRecords& r) {
         return static_cast<std::int32_t>(r.checkpoint.map.characterLayer[1600]);
       }},
  };

  auto live = NewRecords();
  // Each case gets its own value, 1001 to 1018, so a field written at another field's offset shows
  // up as a wrong value.
  std::int32_t value = 1001;
  for (const Case& c : cases) c.set(*live, value++);
  const std::vector<std::uint8_t> image = WriteImage(*live);
  // A fixed file size, so any change to the table's total size fails here.
  ASSERT_EQ(image.size(), 951088u);

  // Every value fits in 16 bits, and the file is little-endian, so the low
  // two bytes at the field's offset hold it for 16- and 32-bit fields alike.
  value = 1001;
  for (const Case& c : cases) {
    std::uint16_t inFile = 0;
    // memcpy reads the two bytes without assuming the offset is aligned for a 16-bit load.
    std::memcpy(&inFile, image.data() + c.fileOffset, sizeof inFile);
    EXPECT_EQ(inFile, value++) << c.what;
  }

  auto loaded = NewRecords();
  // A second records object filled only from the image, so every value read back must have passed
  // through the file.
  ReadImage(*loaded, image);
  value = 1001;
  // For playTime the getter keeps only the low 32 bits, so only those are compared.
  for (const Case& c : cases) EXPECT_EQ(c.get(*loaded), value++) << c.what;
  // Writing the loaded records again must give the same bytes in every block, not only at the
  // fields checked above.
  EXPECT_EQ(WriteImage(*loaded), image);
}

}  // namespace
}  // namespace vsp
