// Finding the game's data folder and the folder the player's files go to.
#include <algorithm>
#include <cstdlib>

#include "fixtures.h"
#include "platform/archive.h"

namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) {
  vsptest::WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Extra lines follow kDataMarkerText, so a marker file with more text than the marker line must
// still count.
std::string Marker() { return std::string(plat::kDataMarkerText) + "\nmore lines\n"; }

// A scratch folder; the session's end also restores the archive key.
class FoldersTest : public vsptest::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // The scratch path is resolved with fs::canonical, so the expected strings below compare in
    // the same fully resolved form.
    root_ = fs::canonical(dir_);
  }
  fs::path root_;
};

TEST_F(FoldersTest, BuildFolderWithTheMarkerIsPortable) {
  WriteText(root_ / "game" / plat::kDataMarker, Marker());
  // The arguments are the executable's folder, an XDG data home and a home folder. The marker sits
  // directly in that folder, so data and player files share it.
  const plat::GameFolders f = plat::FindGameFolders((root_ / "game").string(), "/xdg", "/home/p");
  EXPECT_EQ(f.dataRoot, (root_ / "game").string());
  EXPECT_EQ(f.userRoot, f.dataRoot);
  EXPECT_TRUE(f.portable);
}

TEST_F(FoldersTest, InstalledGameKeepsThePlayersFilesInThePlayersFolder) {
  // An unrelated data/ beside the executable, and the installed data.
  WriteText(root_ / "usr" / "bin" / "data" / "readme.txt", "not ours");
  WriteText(root_ / "usr" / "share" / "vesperine" / plat::kDataMarker, Marker());
  // The data/ beside the executable lacks the marker, so the search moves on to share/vesperine
  // beside bin. The player folder then comes from the XDG data home.
  const plat::GameFolders f = plat::FindGameFolders((root_ / "usr" / "bin").string(), "/xdg", "/home/p");
  EXPECT_EQ(f.dataRoot, (root_ / "usr" / "share" / "vesperine").string());
  EXPECT_EQ(f.userRoot, "/xdg/vesperine");
  EXPECT_FALSE(f.portable);
  // searched records every candidate data folder in the order it was tried, including the ones
  // that did not match.
  EXPECT_EQ(f.searched, (std::vector<std::string>{(root_ / "usr" / "bin" / "data").string(),
                                                  (root_ / "usr" / "share" / "vesperine" / "data").string()}));
}

TEST_F(FoldersTest, FoldersWithoutTheRightMarkerDoNotCount) {
  WriteText(root_ / "bin" / plat::kDataMarker, "Some other game data\n");
  fs::create_directories(root_ / "share" / "vesperine" / "data");
  // The marker text differs in bin, and share/vesperine/data has no marker, so both are searched
  // and neither gives a root. An empty executable folder searches nothing.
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
  // Both archives hold the same marker file. Only the one packed with the key set here is accepted
  // as a data root.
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
  // Reads of data/ paths go to the data root, so the installed copy is read (15 bytes) rather than
  // the stray copy in the working folder (10 bytes).
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(plat::FileRead(buf, sizeof buf, f))), "installed table");
  plat::FileClose(f);
  EXPECT_EQ(plat::FileSize("data/excel/t.csv"), 15);
  // An empty data root sends the same path back to the working folder.
  plat::SetDataRoot("");
  EXPECT_EQ(plat::FileSize("data/excel/t.csv"), 10);
}

TEST(PlayerFolder, FollowsXdgDataHomeThenHome) {
  // The first argument is the XDG data home and the second is the home folder; null for both gives
  // "".
  EXPECT_EQ(plat::PlayerFolder("/x/data", "/home/p"), "/x/data/vesperine");
  // A relative $XDG_DATA_HOME is not valid and is ignored.
  EXPECT_EQ(plat::PlayerFolder("relative", "/home/p"), "/home/p/.local/share/vesperine");
  EXPECT_EQ(plat::PlayerFolder("", "/home/p"), "/home/p/.local/share/vesperine");
  EXPECT_EQ(plat::PlayerFolder(nullptr, nullptr), "");
}

}  // namespace

namespace {

TEST_F(FoldersTest, ScreenshotFolderFollowsThePlayersPicturesFolder) {
  const std::string home = (root_ / "home").string();
  WriteText(root_ / "home" / ".config" / "user-dirs.dirs",
            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
            "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  WriteText(root_ / "cfg" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/shots\"\n");
  WriteText(root_ / "off" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/\"\n");
  const std::string cfg = (root_ / "cfg").string(), off = (root_ / "off").string();
  // The arguments are the pictures folder from the environment, the config folder holding
  // user-dirs.dirs, and home. An absolute first argument wins. With none, ~/.config/user-dirs.dirs
  // is read and $HOME expanded. A relative value is passed over for the config file. A setting of
  // just "$HOME/", or no file at all, falls back to home/Pictures.
  EXPECT_EQ(plat::ScreenshotFolder("/pics", cfg.c_str(), home.c_str()), "/pics/Vesperine");
  EXPECT_EQ(plat::ScreenshotFolder(nullptr, nullptr, home.c_str()), home + "/Bilder/Vesperine");
  EXPECT_EQ(plat::ScreenshotFolder("relative", cfg.c_str(), home.c_str()), "/srv/shots/Vesperine");
  EXPECT_EQ(plat::ScreenshotFolder(nullptr, off.c_str(), home.c_str()), home + "/Pictures/Vesperine");
  EXPECT_EQ(plat::ScreenshotFolder(nullptr, nullptr, "/nowhere"), "/nowhere/Pictures/Vesperine");
  EXPECT_EQ(plat::ScreenshotFolder(nullptr, nullptr, nullptr), "");
}

// Sets an environment variable for the length of a test.
class ScopedEnv {
 public:
  // Only the pointer to name is kept, so the string must outlive the object. The previous value,
  // if any, is saved so the destructor can restore it; otherwise the variable is removed.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() { had_ ? ::setenv(name_, old_.c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST_F(FoldersTest, F12SavesTheLastFrameIntoThePicturesFolder) {
  ScopedEnv pictures("XDG_PICTURES_DIR", (root_ / "pics").string());
  plat::SetBrightness(255, 255, 255);
  vsptest::Picture red(8, 8, 0xFFFF0000u);
  vsptest::WritePng("red.png", red);
  plat::DrawImage(3, 4, plat::LoadImage("red.png"), 1);
  // This frame is kept to compare against what the saved screenshot draws back.
  const std::vector<std::uint8_t> frame = Screen();

  // Standard error is captured to check the message that names the saved file.
  testing::internal::CaptureStderr();
  plat::headless::SetKey(88, true);
  plat::headless::SetKey(88, false);
  // Two presses within one frame must still give two separate files.
  plat::headless::SetKey(88, true);  // pressed twice before the frame ends
  EXPECT_EQ(plat::ProcessMessages(), 0);
  const std::string said = testing::internal::GetCapturedStderr();

  std::vector<fs::path> shots;
  for (const auto& e : fs::directory_iterator(root_ / "pics" / "Vesperine")) shots.push_back(e.path());
  // Sorting by name makes shots[0] the first file, the one named in the captured message.
  std::sort(shots.begin(), shots.end());
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_NE(said.find("screenshot saved to " + shots[0].string()), std::string::npos) << said;
  EXPECT_EQ(shots[0].filename().string().rfind("vesperine-", 0), 0u);
  EXPECT_EQ(shots[0].extension(), ".png");
  // The file holds the 640 x 480 frame as drawn.
  plat::ClearScreen();
  // Drawing with no blending at the origin puts the loaded screenshot's pixels back exactly, so
  // the whole buffer must equal the saved frame.
  plat::SetBlend(plat::BlendNone, 255);
  plat::DrawImage(0, 0, plat::LoadImage(shots[0].c_str()), 0);
  EXPECT_EQ(Screen(), frame);
  // Holding the key takes no more pictures, and the window mode is untouched.
  EXPECT_EQ(plat::ProcessMessages(), 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "pics" / "Vesperine"), fs::directory_iterator()), 2);
  EXPECT_EQ(plat::TakeWindowModeToggle(), 0);
}

TEST_F(FoldersTest, F11TogglesFullScreenOncePerPress) {
  ASSERT_EQ(plat::IsWindowed(), 1);
  plat::headless::SetKey(87, true);
  plat::ProcessMessages();
  EXPECT_EQ(plat::IsWindowed(), 0);
  // The toggle is reported once per change, then reads 0 until the next change.
  EXPECT_EQ(plat::TakeWindowModeToggle(), 1);
  EXPECT_EQ(plat::TakeWindowModeToggle(), 0);
  plat::ProcessMessages();  // still held
  EXPECT_EQ(plat::IsWindowed(), 0);
  plat::headless::SetKey(87, false);
  // Only a release followed by a new press toggles back to windowed.
  plat::headless::SetKey(87, true);
  plat::ProcessMessages();
  EXPECT_EQ(plat::IsWindowed(), 1);
  EXPECT_EQ(plat::TakeWindowModeToggle(), 1);
}

}  // namespace
