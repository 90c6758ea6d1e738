// Writes the seed corpora of the fuzz harnesses from real files: the data
// folder the game ships (tables, maps, texts, pictures, sounds), and files
// the game itself writes (options, score file, save slots after some play,
// a data archive packed by the game's own packer).
//
// usage: vsp-fuzz-seeds CORPUS-FOLDER
// Writes CORPUS-FOLDER/<harness>/<name> for every harness. The built data
// folder is $VSP_DATA_DIR, or the build's own.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/file_io.h"
#include "frame/game_state.h"
#include "frame/headless_driver.h"
#include "frame/options.h"
#include "frame/stages.h"
#include "frontend/ranking.h"
#include "frontend/save_slots.h"
#include "fuzz_support.h"
#include "platform/archive.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;
using namespace vsp;
using Bytes = std::vector<std::uint8_t>;

fs::path g_out;

Bytes Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) fuzz::Fail(("cannot read " + p.string()).c_str());
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Seed(const char* harness, const std::string& name, const Bytes& bytes) {
  const fs::path dir = g_out / harness;
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file under data/ prefixed with the selector byte of its harness.
void SelectedSeed(const char* harness, int choice, const char* path, const std::string& name) {
  Bytes bytes{static_cast<std::uint8_t>(choice)};
  const Bytes file = Read(path);
  bytes.insert(bytes.end(), file.begin(), file.end());
  Seed(harness, name, bytes);
}

void TableSeeds() {
  const char* csv[] = {"data/excel/character/初期キャラクター情報.csv",
                       "data/excel/character/キャラクター成長率情報.csv",
                       "data/excel/weapon/武器情報.csv",
                       "data/excel/weapon/近接武器情報.csv",
                       "data/excel/bullet/弾丸情報.csv",
                       "data/excel/mob/モンスター情報.csv"};
  for (int i = 0; i < 6; ++i) SelectedSeed("csv_tables", i, csv[i], "table" + std::to_string(i));
  const char* text[] = {"data/excel/item/アイテム説明文.txt", "data/excel/mob/NPC会話情報.txt",
                        "data/excel/mob/オブジェクト会話情報.txt", "data/excel/mob/フィオン会話情報.txt"};
  for (int i = 0; i < 4; ++i) SelectedSeed("text_tables", i, text[i], "table" + std::to_string(i));
  const char* maps[] = {"data/excel/map/ストーリー用初期マップ.csv", "data/excel/map/ストーリー用初期道マップ.csv",
                        "data/excel/map/ストーリー用初期キャラクターマップ.csv"};
  for (int i = 0; i < 3; ++i) SelectedSeed("map_layers", i, maps[i], "layer" + std::to_string(i));
  const char* events[] = {"data/excel/event/イベント会話情報.txt", "data/excel/event/クレジット.txt"};
  for (int i = 0; i < 2; ++i) SelectedSeed("event_texts", i, events[i], "texts" + std::to_string(i));
}

// The smallest few files of a folder, as seeds of one harness.
void SmallestFiles(const char* harness, const char* folder, const char* extension, std::size_t count) {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.is_regular_file() && e.path().extension() == extension) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    const auto sa = fs::file_size(a), sb = fs::file_size(b);
    return sa != sb ? sa < sb : a < b;
  });
  for (std::size_t i = 0; i < files.size() && i < count; ++i) {
    Seed(harness, "file" + std::to_string(i) + extension, Read(files[i]));
  }
}

void ArchiveSeed() {
  std::vector<plat::archive::PackFile> files;
  for (const char* path : {"excel/character/初期キャラクター情報.csv", "excel/item/アイテム説明文.txt"}) {
    files.push_back({path, Read(fs::path("data") / path)});
  }
  Seed("archive", "two_tables", plat::archive::Pack(files, VSP_ARCHIVE_KEY));
  Seed("archive", "empty", plat::archive::Pack({}, VSP_ARCHIVE_KEY));
}

void ScriptSeeds() {
  const std::string title =
      "# title, story, new game\n5 shot a.png\n20 tap D\n30 tap D\n40 down RIGHT\n60 up RIGHT\n"
      "70 pad 1 4097\n80 pad 1 0\n90 dump b.bin\n100 tap 32\n";
  Seed("script", "title", Bytes(title.begin(), title.end()));
}

// Files the game writes: the options (default, and with bindings changed),
// the score file, and save slots with their summary after some play.
void WrittenSeeds() {
  HeadlessSession session(3);
  if (!session.StepUntil([&] { return session.loop().scene == SceneTitle; }, 20)) fuzz::Fail("no title");
  WriteOptions();
  Seed("options", "default", Read(kOptionsPath));
  G().options.bindings[4][0] = 7;
  G().options.windowMode = 0;
  G().options.bgmVolumeSetting = 30;
  WriteOptions();
  Seed("options", "changed", Read(kOptionsPath));

  RankRecord* records = G().rec.rankTable.records;
  for (int k = 0; k < 3; ++k) {
    records[k].score = 3500 - 100 * k;
    records[k].clearTimeLow = 1500000000 + k;
    std::snprintf(records[k].name, sizeof(records[k].name), "NAME%d", k);
  }
  SaveScoreFile();
  for (int choice = 0; choice < 2; ++choice) {
    Bytes score{static_cast<std::uint8_t>(choice)};
    const Bytes file = Read(kScorePath);
    score.insert(score.end(), file.begin(), file.end());
    Seed("score", "three_entries" + std::to_string(choice), score);
  }

  // New Game, the opening read through, then walking, turning transparent
  // and switching the view, saved at a few moments.
  session.Tap(32);
  session.Tap(32);
  for (int frame = 0; frame < 4000 && Story().cutsceneState != 0; frame += 8) {
    session.Tap(32);
    for (int i = 0; i < 6; ++i) session.Step();
  }
  static const int kKeys[] = {205, 208, 44, 31, 203, 200, 32};
  int saved = 0;
  for (int frame = 0; frame < 3000 && saved < 4; ++frame) {
    if (frame % 40 == 0) plat::headless::ReleaseAllKeys();
    if (frame % 40 == 5) plat::headless::SetKey(kKeys[(frame / 40) % 7], true);
    if (frame % 40 == 6 && (frame / 40) % 7 >= 2) plat::headless::ReleaseAllKeys();
    if (!session.Step()) break;
    if (frame % 700 == 699 && SaveSlot(0)) {
      Bytes input = Read(kSummaryFilePath);
      const Bytes slot = Read(SlotFilePath(0));
      input.insert(input.end(), slot.begin(), slot.end());
      const std::string name = "save" + std::to_string(saved++);
      Seed("slot_load", name, input);
      Seed("slot_play", name, input);
    }
  }
  if (saved == 0) fuzz::Fail("no save was written");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
    return 2;
  }
  g_out = fs::absolute(argv[1]);
  fuzz::EnterScratchFolder({"graphics", "sound", "font", "excel", "icon"});
  TableSeeds();
  SmallestFiles("image", "data/graphics", ".png", 6);
  SmallestFiles("sound", "data/sound", ".ogg", 4);
  ArchiveSeed();
  ScriptSeeds();
  WrittenSeeds();
  std::printf("seeds written to %s\n", g_out.c_str());
  return 0;
}
