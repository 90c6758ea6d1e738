// Pictures of the play menus and slot lists for a person to look at, written
// to <build>/review/menus/. The assertion only checks that something was
// drawn; the review is by eye.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "frame/headless_driver.h"
#include "frame/stages.h"
#include "frontend/save_slots.h"
#include "../support/review_shots.h"
#include "platform/platform.h"

namespace vsp {
namespace {

// SetUp links the built data when present, steps to the title and creates the review folder. It
// then seeds an inventory and two save-slot summaries so the item and slot lists have content.
class MenuScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hasData_ = test::ScratchDir::LinkBuiltData();
    session_ = std::make_unique<HeadlessSession>();
    ASSERT_TRUE(session_->StepUntil([&] { return session_->loop().scene == SceneTitle; }, 20));
    std::filesystem::create_directories(test::ReviewFolder("menus"));

    GameRecords& r = G().rec;
    // The trailing 0 ends the inventory list, and sizeof copies all eleven values.
    const std::int32_t items[] = {300, 300, 201, 203, 301, 302, 302, 303, 304, 305, 0};
    std::memcpy(r.fighters[0].inventory, items, sizeof(items));
    SetSlotPlayTime(r.slotList.summaries[0], 3723456789LL);
    // The play time set above survives in its two fields, and the remaining four summary fields
    // are set by position to 2, 5, 8 and 0.
    r.slotList.summaries[0] = {r.slotList.summaries[0].playTimeLow, r.slotList.summaries[0].playTimeHigh,
                               2, 5, 8, 0};
    // 45 minutes and 7 seconds in microseconds: 2,700,000,000 + 7,000,000 = 2,707,000,000.
    SetSlotPlayTime(r.slotList.summaries[2], 45 * 60000000LL + 7 * 1000000LL);
    r.slotList.summaries[2].trophies = 0;
    r.slotList.summaries[2].memos = 12;
    r.slotList.summaries[2].storey = 15;
  }

  // Draws one screen on a cleared buffer and saves it.
  void Shoot(const char* name, const std::function<void()>& draw) {
    plat::ClearScreen();
    draw();
    const std::string path = (test::ReviewFolder("menus") / name).string();
    EXPECT_EQ(plat::SaveScreenshot(path.c_str()), 0) << name;
    // Without data only a little must be lit. With data the background must light over 30% of the
    // screen.
    EXPECT_GT(test::LitShare(), 0.002) << name;
    if (hasData_) {
      EXPECT_GT(test::LitShare(), 0.3) << name;  // the background is there
    }
  }

  bool hasData_ = false;
  test::ScratchDir dir_;
  std::unique_ptr<HeadlessSession> session_;
};

TEST_F(MenuScreensTest, PlayMenusAndSlotLists) {
  GameRecords& r = G().rec;
  r.overlays.pauseCursor = 1;
  Shoot("pause_menu.png", DrawPauseMenu);

  r.slotList.saveListOpen = 1;
  r.slotList.saveCursor = 0;
  Shoot("save_list.png", DrawPauseMenu);
  // Each flag opened for a shot is cleared afterwards so it does not draw over the next screen.
  r.slotList.saveListOpen = 0;

  r.title.menuState = 1;
  r.title.loadListOpen = 1;
  r.slotList.loadCursor = 2;
  Shoot("load_list_title.png", DrawTitle);
  r.title.loadListOpen = 0;

  r.overlays.gameOverCursor = 0;
  Shoot("game_over_menu.png", DrawGameOverMenu);

  r.overlays.giveUpChoice = 1;
  Shoot("give_up_prompt.png", DrawGiveUpPrompt);

  Story().itemMenuOpen = 1;
  // ItemMenu runs once to build the entries before the cursor is set to 3 and the menu is drawn.
  ItemMenu();  // builds the list
  r.itemMenu.itemCursor = 3;
  Shoot("item_menu.png", DrawItemMenu);

  r.itemMenu.memoView = 1;
  r.itemMenu.memoPage = 1;
  Shoot("memo_page.png", DrawItemMenu);
  r.itemMenu.memoView = 0;

  r.itemMenu.josephView = 1;
  r.itemMenu.josephPage = 0;
  Shoot("diary_page.png", DrawItemMenu);
}

}  // namespace
}  // namespace vsp
