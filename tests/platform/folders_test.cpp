// Finding the game's data folder and the folder the player's files go to.
#include "fixtures.h"
#include "platform/archive.h"

namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) {
  vsptest::WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string Marker() { return std::string(plat::kDataMarkerText) + "\nmore lines\n"; }

// A scratch folder; the session's end also restores the archive key.
class FoldersTest : public vsptest::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    root_ = fs::canonical(dir_);
  }
  fs::path root_;
};

TEST_F(FoldersTest, BuildFolderWithTheMarkerIsPortable) {
  WriteText(root_ / "game" / plat::kDataMarker, Marker());
  const plat::GameFolders f = plat::FindGameFolders((root_ / "game").string(), "/xdg", "/home/p");
  EXPECT_EQ(f.dataRoot, (root_ / "game").string());
  EXPECT_EQ(f.userRoot, f.dataRoot);
  EXPECT_TRUE(f.portable);
}

TEST_F(FoldersTest, InstalledGameKeepsThePlayersFilesInThePlayersFolder) {
  // An unrelated data/ beside the executable, and the installed data.
  WriteText(root_ / "usr" / "bin" / "data" / "readme.txt", "not ours");
  WriteText(root_ / "usr" / "share" / "vesperine" / plat::kDataMarker, Marker());
  const plat::GameFolders f = plat::FindGameFolders((root_ / "usr" / "bin").string(), "/xdg", "/home/p");
  EXPECT_EQ(f.dataRoot, (root_ / "usr" / "share" / "vesperine").string());
  EXPECT_EQ(f.userRoot, "/xdg/vesperine");
  EXPECT_FALSE(f.portable);
  EXPECT_EQ(f.searched, (std::vector<std::string>{(root_ / "usr" / "bin" / "data").string(),
                                                  (root_ / "usr" / "share" / "vesperine" / "data").string()}));
}

TEST_F(FoldersTest, FoldersWithoutTheRightMarkerDoNotCount) {
  WriteText(root_ / "bin" / plat::kDataMarker, "Some other game data\n");
  fs::create_directories(root_ / "share" / "vesperine" / "data");
  const plat::GameFolders f = plat::FindGameFolders((root_ / "bin").string(), "/xdg", "/home/p");
  EXPECT_TRUE(f.dataRoot.empty());
  EXPECT_TRUE(f.userRoot.empty());
  EXPECT_EQ(f.searched.size(), 2u);
  EXPECT_TRUE(plat::FindGameFolders("", "/xdg", "/home/p").searched.empty());
}

TEST_F(FoldersTest, PackedDataCountsWhenTheArchiveHoldsTheMarker) {
  const std::string marker = Marker();
  const auto pack = [&](const std::string& key) {
    return plat::archive::Pack({{"vesperine-data.txt", std::vector<std::uint8_t>(marker.begin(), marker.end())}}, key);
  };
  vsptest::WriteFile(root_ / "good" / "data.dom", pack("TestKey123"));
  vsptest::WriteFile(root_ / "other" / "data.dom", pack("OtherKey99"));
  plat::SetArchiveKey("TestKey123");
  EXPECT_EQ(plat::FindGameFolders((root_ / "good").string(), "/xdg", "/h").dataRoot, (root_ / "good").string());
  EXPECT_TRUE(plat::FindGameFolders((root_ / "other").string(), "/xdg", "/h").dataRoot.empty());
}

TEST_F(FoldersTest, DataIsReadFromTheDataRootWhileWritesStayInTheWorkingFolder) {
  WriteText(root_ / "installed" / "data" / "excel" / "t.csv", "installed table");
  WriteText("data/excel/t.csv", "stray copy");
  plat::SetDataRoot((root_ / "installed").c_str());
  const plat::FileHandle f = plat::FileOpen("data/excel/t.csv");
  ASSERT_NE(f, 0);
  char buf[32] = {};
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(plat::FileRead(buf, sizeof buf, f))), "installed table");
  plat::FileClose(f);
  EXPECT_EQ(plat::FileSize("data/excel/t.csv"), 15);
  plat::SetDataRoot("");
  EXPECT_EQ(plat::FileSize("data/excel/t.csv"), 10);
}

TEST(PlayerFolder, FollowsXdgDataHomeThenHome) {
  EXPECT_EQ(plat::PlayerFolder("/x/data", "/home/p"), "/x/data/vesperine");
  // A relative $XDG_DATA_HOME is not valid and is ignored.
  EXPECT_EQ(plat::PlayerFolder("relative", "/home/p"), "/home/p/.local/share/vesperine");
  EXPECT_EQ(plat::PlayerFolder("", "/home/p"), "/home/p/.local/share/vesperine");
  EXPECT_EQ(plat::PlayerFolder(nullptr, nullptr), "");
}

}  // namespace
