/*
 * Checks that CheckGameData stops start-up with exactly one message box when the data folder or a
 * required file is missing, and that the box names the problem and the full path searched. It also
 * checks that it passes quietly when only the growth table is gone. Each case gets its own
 * ScratchDir and headless platform, and recorded message boxes are read back instead of shown.
 */
#include "frame/data_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "../support/headless.h"
#include "../support/temp_dir.h"
#include "frame/stages.h"
#include "platform/platform.h"

namespace vsp {
namespace {

namespace fs = std::filesystem;

// The built content with the tables copied (not linked), so a case can take
// one away.
bool BuiltDataWithOwnTables() {
#ifdef VSP_BUILD_DIR
  if (!test::ScratchDir::LinkBuiltData({"graphics", "sound", "font", "icon"})) return false;
  std::error_code ec;
  // The error_code overload reports a failed copy through the return value instead of throwing, so
  // the caller sees false.
  fs::copy(fs::path(VSP_BUILD_DIR) / "data" / "excel", "data/excel", fs::copy_options::recursive, ec);
  return !ec;
#else
  // Without VSP_BUILD_DIR there is no built data, so any case that needs it reports a failure
  // instead of passing unchecked.
  return false;
#endif
}

TEST(DataCheck, MissingDataGivesOneBoxNamingWhatIsMissingAndWhereTheGameLooked) {
  struct Case {
    const char* name;
    std::function<bool()> prepare;  // false: the case needs the built data
    std::string expectText;
    // This runs only after the case's ScratchDir exists, so the full path is built inside that
    // folder.
    std::function<std::string()> expectNamed;  // a full path the note must name
  };
  // The first two cases need no built data: an empty scratch folder has no data folder, and
  // create_directory returns true once it makes one.
  const Case cases[] = {
      {"no data folder", [] { return true; }, "データフォルダが見つかりません",
       [] { return "探した場所: " + test::ScratchDir::Full("data"); }},
      {"empty data folder", [] { return fs::create_directory("data"); }, "データフォルダが空です",
       [] { return "フォルダ: " + test::ScratchDir::Full("data"); }},
      {"no map layer", [] { return BuiltDataWithOwnTables() && fs::remove(kRoadLayerPath); },
       "必要なファイルが見つかりません",
       [] { return "見つからないファイル: " + test::ScratchDir::Full(kRoadLayerPath); }},
      {"no initial character table", [] { return BuiltDataWithOwnTables() && fs::remove(kInitialCharacterPath); },
       "必要なファイルが見つかりません",
       [] { return "見つからないファイル: " + test::ScratchDir::Full(kInitialCharacterPath); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir dir;
    // The loop uses continue rather than ASSERT so that one case without built data does not skip
    // the others.
    if (!c.prepare()) {
      ADD_FAILURE() << "no built data to take a table from";
      continue;
    }
    // The platform is started and shut down on each pass, so the single-box count is checked for
    // that case alone.
    ASSERT_EQ(test::StartHeadless(false, true), 0);
    EXPECT_FALSE(CheckGameData(FoldersInWorkingDirectory()));
    const auto boxes = plat::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 tests only whether the text starts with the title line.
    EXPECT_EQ(boxes[0].rfind("データ読み込みエラー\n", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find(c.expectText), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(c.expectNamed()), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("ゲームを終了します"), std::string::npos) << boxes[0];
    plat::Shutdown();
  }
}

TEST(DataCheck, TheBuiltDataPassesAndOtherMissingTablesOnlyGoToTheDebugConsole) {
  test::ScratchDir dir;
  // ASSERT here because the rest of this test means nothing without built data.
  ASSERT_TRUE(BuiltDataWithOwnTables());
  // The growth table is not needed to play: the game goes on without it.
  fs::remove("data/excel/character/キャラクター成長率情報.csv");
  ASSERT_EQ(test::StartHeadless(false, true), 0);
  // CheckGameData still passes without the growth table, and no box may appear for it.
  EXPECT_TRUE(CheckGameData(FoldersInWorkingDirectory()));
  EXPECT_TRUE(plat::ShownMessageBoxes().empty());
  plat::Shutdown();
}

}  // namespace
}  // namespace vsp
