// The file facility and the data archive.
#include "fixtures.h"
#include "platform/archive.h"

namespace {

using vsptest::HeadlessTest;

// Every test archive is packed and read with this key; the tests also show that a different key
// makes the archive unusable.
constexpr const char* kKey = "TestKey123";

class FilesTest : public HeadlessTest {
 protected:
  // Reads one character at a time until FileGetChar returns -1. A handle of 0 means the file was
  // not found and is reported as "<missing>".
  static std::string ReadAll(const char* path) {
    const plat::FileHandle f = plat::FileOpen(path);
    if (f == 0) return "<missing>";
    std::string out;
    for (int c; (c = plat::FileGetChar(f)) != -1;) out += static_cast<char>(c);
    plat::FileClose(f);
    return out;
  }
  static void WriteText(const char* path, const std::string& text) {
    vsptest::WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  static std::vector<std::uint8_t> PackOf(const std::vector<std::pair<std::string, std::string>>& files,
                                          const char* key) {
    std::vector<plat::archive::PackFile> pack;
    for (const auto& [path, text] : files) pack.push_back({path, std::vector<std::uint8_t>(text.begin(), text.end())});
    return plat::archive::Pack(pack, key);
  }
  // Selects the archive named by the "dom" extension (data.dom here) and sets its key. The tests
  // call this after each write of data.dom.
  void UseArchive(const char* key) {
    plat::SetArchiveUse(1);
    plat::SetArchiveExtension("dom");
    plat::SetArchiveKey(key);
  }
};

// FileRead returns the count actually read: 3, then 1 of the 8 asked for at the end, then 0.
// FileGetChar returns -1 at the end and on a closed handle.
TEST_F(FilesTest, LooseFilesReadByBytesAndCharacters) {
  WriteText("data/a.txt", "hello");
  EXPECT_EQ(plat::FileSize("data/a.txt"), 5);
  EXPECT_EQ(plat::FileSize("data/none.txt"), -1);
  EXPECT_EQ(plat::FileOpen("data/none.txt"), 0);
  const plat::FileHandle f = plat::FileOpen("data/a.txt");
  ASSERT_NE(f, 0);
  char buf[8] = {};
  EXPECT_EQ(plat::FileRead(buf, 3, f), 3);
  EXPECT_EQ(std::string(buf, 3), "hel");
  EXPECT_EQ(plat::FileGetChar(f), 'l');
  EXPECT_EQ(plat::FileRead(buf, 8, f), 1);
  EXPECT_EQ(plat::FileGetChar(f), -1);
  EXPECT_EQ(plat::FileRead(buf, 8, f), 0);
  EXPECT_EQ(plat::FileClose(f), 0);
  EXPECT_EQ(plat::FileGetChar(f), -1);  // closed handle
  EXPECT_EQ(plat::FileRead(buf, 1, 0), 0);
}

// Paths under data/ are found in the archive, where they are stored without the data/ prefix, in
// preference to loose files. Files absent from the archive still come from disk, and UTF-8 names
// work.
TEST_F(FilesTest, ArchiveServesItsFolderAndLooseFilesFillTheGaps) {
  const std::string utf8Name = "sound/\xE3\x83\x89\xE3\x82\xA2.ogg";  // ドア.ogg
  vsptest::WriteFile("data.dom", PackOf({{"excel/t.csv", "from archive"}, {utf8Name, "door"}}, kKey));
  WriteText("data/excel/t.csv", "loose copy");
  WriteText("data/save/s.dat", "saved");
  UseArchive(kKey);
  EXPECT_EQ(ReadAll("data/excel/t.csv"), "from archive");
  EXPECT_EQ(plat::FileSize("data/excel/t.csv"), 12);
  EXPECT_EQ(ReadAll(("data/" + utf8Name).c_str()), "door");
  EXPECT_EQ(ReadAll("data/save/s.dat"), "saved");  // not in the archive: loose
  EXPECT_EQ(ReadAll("data/none"), "<missing>");

  // The stored bytes are scrambled, not plain.
  const auto stored = vsptest::ReadFile("data.dom");
  const std::string text(stored.begin(), stored.end());
  EXPECT_EQ(text.find("from archive"), std::string::npos);
  EXPECT_EQ(text.find("excel/t.csv"), std::string::npos);

  // With the archive switched off, the loose copy is served again.
  plat::SetArchiveUse(0);
  EXPECT_EQ(ReadAll("data/excel/t.csv"), "loose copy");
}

// A flipped byte at offset 3, offset 40 or the last byte, a file truncated to half, or an empty
// file each make the whole archive rejected. In every case u.csv is missing and t.csv falls back
// to the loose copy.
TEST_F(FilesTest, DamagedOrForeignArchiveIsIgnoredCleanly) {
  WriteText("data/excel/t.csv", "loose copy");
  const auto good = PackOf({{"excel/t.csv", "from archive"}, {"excel/u.csv", "only here"}}, kKey);
  std::vector<std::vector<std::uint8_t>> bad;
  for (std::size_t at : {std::size_t{3}, std::size_t{40}, good.size() - 1}) {
    auto b = good;
    b[at] ^= 0x20;
    bad.push_back(b);
  }
  bad.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));  // truncated
  bad.emplace_back();                                                                            // empty
  for (std::size_t i = 0; i < bad.size(); ++i) {
    vsptest::WriteFile("data.dom", bad[i]);
    UseArchive(kKey);
    EXPECT_EQ(ReadAll("data/excel/t.csv"), "loose copy") << "case " << i;
    EXPECT_EQ(ReadAll("data/excel/u.csv"), "<missing>") << "case " << i;
  }
  vsptest::WriteFile("data.dom", good);
  // A wrong key also rejects the archive, while the same bytes with the right key serve u.csv.
  UseArchive("WrongKey!!");
  EXPECT_EQ(ReadAll("data/excel/t.csv"), "loose copy");
  UseArchive(kKey);
  EXPECT_EQ(ReadAll("data/excel/u.csv"), "only here");
}

// Entry sizes are i * 7 + 1 (1, 8, 15, ...), so each entry starts at a different offset.
TEST(ArchiveTest, EntriesReadBackAtAnyOffset) {
  // Entries start at offsets that are not multiples of the keystream block.
  std::vector<plat::archive::PackFile> files;
  for (int i = 0; i < 20; ++i) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(i * 7 + 1));
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<std::uint8_t>(i * 31 + k);
    char name[16];
    std::snprintf(name, sizeof name, "f%d", i);
    files.push_back({name, bytes});
  }
  plat::archive::Reader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(plat::archive::Pack(files, kKey), kKey, &error)) << error;
  EXPECT_EQ(reader.EntryCount(), files.size());
  for (const auto& f : files) {
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(reader.Read(f.path, &out));
    EXPECT_EQ(out, f.bytes) << f.path;
  }
  // An entry that is absent reports size -1.
  EXPECT_EQ(reader.Size("nope"), -1);
}

}  // namespace

namespace {

// The packer's arguments are the source folder, the output file and the key, with its output
// discarded. A missing source folder must give a non-zero exit status.
TEST_F(FilesTest, PackerToolPacksAFolderTheGameCanRead) {
  const std::filesystem::path tool = std::filesystem::path(VSP_BUILD_DIR) / "tools" / "pack" / "vsp-pack";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "vsp-pack is not built";
  WriteText("src/excel/t.csv", "packed table");
  WriteText("src/font/\xE3\x81\x8D.ttf", "font bytes");  // き.ttf
  auto run = [&](const char* args) {
    std::string cmd = tool.string();
    cmd.append(" ").append(args).append(" ").append(kKey).append(" > /dev/null 2>&1");
    return std::system(cmd.c_str());
  };
  ASSERT_EQ(run("src data.dom"), 0);
  EXPECT_NE(run("missing-folder x.dom"), 0);
  UseArchive(kKey);
  EXPECT_EQ(ReadAll("data/excel/t.csv"), "packed table");
  EXPECT_EQ(ReadAll("data/font/\xE3\x81\x8D.ttf"), "font bytes");
}

}  // namespace
