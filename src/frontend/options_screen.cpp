// The options list (window mode, volumes, key config, save, default,
// return) and the four-player key-config screen.
#include <cstdio>

#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/options.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "frame/text.h"
#include "platform/platform.h"

namespace vsp {

namespace {

// The values are the cursor positions of the options list, 0 to 6, and also the row indexes of
// kRows in DrawOptionsList; OptionsList stops the cursor at 6, ItemReturn.
enum OptionsItem { ItemWindowMode, ItemVolumeBgm, ItemVolumeSe, ItemKeyConfig, ItemSave, ItemDefault, ItemReturn };

// One row of the key-config screen: `slot` is the action whose binding the row shows and edits,
// while the row's own position in kKeyEntries is what a pad's cursor holds; `normal` and `cursor`
// are the RGB colours off and under the cursor.
struct KeyEntry {
  const char* label;
  int slot;
  int normal[3];
  int cursor[3];
};

// Entries 0 to 10 form the first column and 11 to 13 the second: KeyConfig stops Down at 10 and
// 13, and DrawKeyConfig draws one of the two ranges per pad.
constexpr KeyEntry kKeyEntries[kActionCount] = {
    {"↑", ActUp, {200, 200, 150}, {250, 250, 200}},
    {"↓", ActDown, {200, 200, 150}, {250, 250, 200}},
    {"→", ActRight, {200, 200, 150}, {250, 250, 200}},
    {"←", ActLeft, {200, 200, 150}, {250, 250, 200}},
    {"決定", ActDecide, {200, 150, 150}, {250, 200, 200}},
    {"走る", ActRun, {150, 200, 150}, {200, 250, 200}},
    {"ジャンプ", ActJump, {150, 200, 200}, {200, 250, 250}},
    {"透明化(盾を構える)", ActShield, {200, 150, 200}, {250, 200, 250}},
    {"武器進める(ランバト)", ActNextWeapon, {200, 200, 150}, {250, 250, 200}},
    {"武器戻す(ランバト)", ActPrevWeapon, {200, 200, 150}, {250, 250, 200}},
    {"走らせる(リロード)", ActReload, {150, 200, 150}, {200, 250, 200}},
    {"視点の切り替え", ActChangeView, {150, 200, 150}, {200, 250, 200}},
    {"ポーズ", ActPause, {200, 200, 150}, {250, 250, 200}},
    {"アイテムメニュー", ActItemMenu, {150, 150, 200}, {200, 200, 250}},
};
// Shown for entry 8 in place of its label while that entry is being edited.
constexpr const char* kEditingNextWeapon = "武器変更進める(ランバト)";
// Drawn under entries 11 and 13; EntryY leaves room for it under entry 11.
constexpr const char* kStoryOnly = "(ストーリモード限定)";

// The order in which a pad's actions are tested while a binding is edited.
constexpr int kCaptureOrder[kActionCount] = {ActUp,         ActLeft,       ActRight,  ActDown,
                                             ActShield,     ActJump,       ActPrevWeapon,
                                             ActNextWeapon, ActRun,        ActDecide, ActReload,
                                             ActChangeView, ActPause,      ActItemMenu};

// A file that could not be written sounds like a refusal, not a success.
void SaveAndConfirm() { PlaySe(WriteOptions() ? SeDecide : SeCancel); }

// Runs once per pad; every pad can leave the list, but only pad 0 moves through it or changes
// anything.
void OptionsList(int pad) {
  GameRecords& r = G().rec;
  OptionsState& o = r.optionsScreen;
  OptionBlock& block = G().options;
  // Checked before the pad filter, so Jump or Shield on any pad closes the options and resets mode
  // and cursor, and the next opening starts at the top row.
  if (Pressed(pad, ActJump) || Pressed(pad, ActShield)) {
    PlaySe(SeCancel);
    r.title.menuState = 0;
    o.optionsMode = 0;
    o.optionsCursor = 0;
    return;
  }
  if (pad != 0) return;
  // The cursor stops at 0 and 6 rather than wrapping; the cursor sound plays even when it cannot
  // move.
  if (Pressed(pad, ActUp)) {
    if (o.optionsCursor != 0) --o.optionsCursor;
    PlaySe(SeCursor);
  }
  if (Pressed(pad, ActDown)) {
    if (o.optionsCursor != 6) ++o.optionsCursor;
    PlaySe(SeCursor);
  }
  // Volumes step by 10 between 0 and 100: at 90, Right gives 100 and applies it; a further Right
  // leaves 100 and only plays the sound.
  if (o.optionsCursor == ItemVolumeBgm || o.optionsCursor == ItemVolumeSe) {
    const bool bgm = o.optionsCursor == ItemVolumeBgm;
    // A reference, so the step writes straight into G().options, which Save later writes out.
    std::int32_t& setting = bgm ? block.bgmVolumeSetting : block.seVolumeSetting;
    const auto apply = [bgm](int percent) {
      if (bgm) {
        SetBgmVolume(percent);
      } else {
        SetSeVolume(percent);
      }
    };
    if (Pressed(pad, ActRight)) {
      if (setting != 100) apply(setting += 10);
      PlaySe(SeAdjust);
    }
    if (Pressed(pad, ActLeft)) {
      if (setting != 0) apply(setting -= 10);
      PlaySe(SeAdjust);
    }
  }
  // Decide on the two volume rows falls to the default case and does nothing.
  if (!Pressed(pad, ActDecide)) return;
  switch (o.optionsCursor) {
    case ItemWindowMode:
      // Only the block changes here; the window itself follows when Save or Default calls
      // ApplyWindowMode. Any value other than 1 becomes 1.
      block.windowMode = block.windowMode == 1 ? 0 : 1;
      PlaySe(SeDecide);
      break;
    case ItemKeyConfig:
      // From the next call OptionsInput and DrawOptions route to the key-config screen.
      o.optionsMode = 3;
      PlaySe(SeDecide);
      break;
    case ItemSave:
      // Bindings are stored and the window mode applied before the file is written.
      StoreBindings();
      // The window and its renderer outlive a change of window mode, and so
      // do the front end's pictures and fonts: they are kept as loaded at
      // start-up, not loaded again on every press.
      ApplyWindowMode();
      SaveAndConfirm();
      break;
    case ItemDefault:
      // The block is reset first, so the window mode and both volumes are applied from the
      // defaults, and the defaults are then written at once.
      SetDefaultOptions();
      SetDefaultBindings();
      ApplyWindowMode();
      SetBgmVolume(block.bgmVolumeSetting);
      SetSeVolume(block.seVolumeSetting);
      SaveAndConfirm();
      break;
    // Same exit as the back keys, but with the decide sound.
    case ItemReturn:
      r.title.menuState = 0;
      o.optionsMode = 0;
      o.optionsCursor = 0;
      PlaySe(SeDecide);
      break;
    default:
      break;
  }
}

// Each pad has its own cursor, column and editing flag in keyConfig, and edits only its own row of
// G().keyBindings.
void KeyConfig(int pad) {
  OptionsState& o = G().rec.optionsScreen;
  KeyConfigState& k = o.keyConfig[pad];
  // Keeps the cursor a valid index into kKeyEntries.
  if (k.cursor < 0 || k.cursor >= kActionCount) k.cursor = 0;
  if (!k.editing) {
    // Only pad 0's back keys leave the screen, and they reset all four pads' states so each starts
    // in column 0 on return.
    if (pad == 0 && (Pressed(pad, ActJump) || Pressed(pad, ActShield))) {
      for (KeyConfigState& each : o.keyConfig) {
        each.editing = 0;
        each.cursor = 0;
        each.column = 0;
      }
      o.optionsMode = 0;
      PlaySe(SeCancel);
      return;
    }
    if (Pressed(pad, ActUp)) {
      if (k.cursor != 0) --k.cursor;
      PlaySe(SeCursor);
    }
    if (Pressed(pad, ActDown)) {
      // Down stops at the last entry of either column, 10 or 13.
      if (k.cursor != 10 && k.cursor != 13) ++k.cursor;
      PlaySe(SeCursor);
    }
    // Left and Right switch column and wrap: Left from column 0 gives column 1 on entry 13, Right
    // from column 1 gives column 0 on entry 0.
    if (Pressed(pad, ActLeft) || Pressed(pad, ActPrevWeapon)) {
      --k.column;
      k.cursor = 0;
      if (k.column == -1) {
        k.column = 1;
        k.cursor = 13;
      }
      PlaySe(SeAdjust);
    }
    if (Pressed(pad, ActRight) || Pressed(pad, ActNextWeapon)) {
      ++k.column;
      k.cursor = 11;
      if (k.column == 2) {
        k.column = 0;
        k.cursor = 0;
      }
      PlaySe(SeAdjust);
    }
    // The capture starts on the next call, so this Decide press is not taken as the new binding.
    if (Pressed(pad, ActDecide)) {
      k.editing = 1;
      PlaySe(SeDecide);
    }
    return;
  }
  // The first pressed action in kCaptureOrder wins. A pressed action other than the target swaps
  // the two slots' values, so no value is lost: editing Run and pressing what is bound to Jump
  // gives Run Jump's value and Jump Run's. Pressing the target's own binding just ends editing.
  const int target = kKeyEntries[k.cursor].slot;
  for (int action : kCaptureOrder) {
    if (!Pressed(pad, action)) continue;
    if (action != target) {
      std::int32_t* table = G().keyBindings[pad];
      const std::int32_t swap = table[target];
      table[target] = table[action];
      table[action] = swap;
    }
    k.editing = 0;
    PlaySe(SeDecide);
    return;
  }
}

// Labels are UTF-8 and go through the Sjis cache before drawing.
void Label(int x, int y, const char* utf8, const int (&rgb)[3], plat::FontHandle font) {
  plat::DrawText(x, y, Sjis(utf8), plat::MakeColor(rgb[0], rgb[1], rgb[2]), font);
}

void Number(int x, int y, const char* format, int value, const int (&rgb)[3], plat::FontHandle font) {
  plat::DrawTextF(x, y, plat::MakeColor(rgb[0], rgb[1], rgb[2]), font, format, value);
}

// Entries 0 to 10 step 20 down from top + 30, entry 10 at top + 230; the second column restarts at
// top + 30, and entry 12 at top + 70 leaves room for the line under entry 11.
int EntryY(int entry, int top) {
  switch (entry) {
    case 11:
      return top + 30;
    case 12:
      return top + 70;
    case 13:
      return top + 90;
    default:
      return top + 30 + 20 * entry;
  }
}

void DrawKeyConfig() {
  const GameState& g = G();
  const FrontEndImages& im = g.rec.frontEndImages;
  plat::DrawImage(0, 0, im.frameLines, 1);
  // One quadrant per pad, 320 apart across and 240 down.
  static constexpr int kOrigin[4][2] = {{10, -10}, {330, -10}, {10, 230}, {330, 230}};
  static constexpr int kPlayerColour[4][3] = {
      {250, 250, 250}, {250, 200, 200}, {200, 200, 250}, {200, 250, 200}};
  for (int i = 0; i < kPadCount; ++i) {
    const KeyConfigState& k = g.rec.optionsScreen.keyConfig[i];
    const int x = kOrigin[i][0];
    const int y = kOrigin[i][1];
    Number(x, y + 10, "%dP", i + 1, kPlayerColour[i], im.fontMenuItem);
    // The alpha blend set here stays on for the whole panel's text and is turned off at the end of
    // the loop.
    if (k.editing) {
      plat::SetBlend(plat::BlendAlpha, 200);
      plat::DrawImage(x - 10, y + 10, im.keyConfigVeil, 1);
    }
    const int first = k.column == 1 ? 11 : 0;
    const int last = k.column == 1 ? 13 : 10;
    for (int e = first; e <= last; ++e) {
      // The entry being edited is drawn after the loop, in edit font and cursor colours.
      if (k.editing && e == k.cursor) continue;
      const bool cursor = !k.editing && e == k.cursor;
      const KeyEntry& entry = kKeyEntries[e];
      const plat::FontHandle font = cursor ? im.fontKeyConfigEdit : im.fontKeyConfig;
      const auto& rgb = cursor ? entry.cursor : entry.normal;
      const int ey = EntryY(e, y);
      Label(x + 10, ey, entry.label, rgb, font);
      Number(x + 245, ey, "%2d", g.keyBindings[i][entry.slot], rgb, font);
      if (e == 11 || e == 13) Label(x + 10, ey + 20, kStoryOnly, rgb, font);
    }
    if (k.editing && k.cursor >= 0 && k.cursor < kActionCount) {
      const KeyEntry& entry = kKeyEntries[k.cursor];
      // Column 0 gives the EntryY place: cursor 4 gives y + 110; in column 1, cursor 12 gives y +
      // 20 × 12 − 200 + 30 = y + 70.
      const int ey = y + 20 * k.cursor - 200 * k.column + 30;
      Label(x + 10, ey, k.cursor == 8 ? kEditingNextWeapon : entry.label, entry.cursor,
            im.fontKeyConfigEdit);
      Number(x + 245, ey, "%2d", g.keyBindings[i][entry.slot], entry.cursor, im.fontKeyConfigEdit);
    }
    if (k.editing) plat::SetBlend(plat::BlendNone, 0);
  }
}

void DrawOptionsList() {
  const GameState& g = G();
  const FrontEndImages& im = g.rec.frontEndImages;
  const int cursor = g.rec.optionsScreen.optionsCursor;
  struct Row {
    const char* label;
    int x, y;
    int selected[3], other[3];
  };
  // Row order is OptionsItem order; the gap between 230 and 340 is left empty.
  static constexpr Row kRows[7] = {
      {"Window mode", 50, 140, {250, 250, 200}, {200, 200, 150}},
      {"Volume BGM", 50, 170, {250, 200, 200}, {200, 150, 150}},
      {"Volume SE", 50, 200, {200, 200, 250}, {150, 150, 200}},
      {"Key config", 50, 230, {250, 250, 200}, {200, 200, 150}},
      {"Save", 50, 340, {250, 200, 200}, {200, 150, 150}},
      {"Default", 50, 370, {200, 200, 250}, {150, 150, 200}},
      {"Return to menu", 50, 400, {200, 250, 250}, {150, 200, 200}},
  };
  for (int i = 0; i < 7; ++i) {
    const Row& row = kRows[i];
    const bool on = i == cursor;
    const plat::FontHandle font = on ? im.fontMenuSelected : im.fontMenuItem;
    const auto& rgb = on ? row.selected : row.other;
    Label(row.x, row.y, row.label, rgb, font);
    if (i == ItemWindowMode) {
      static constexpr int kValueOn[3] = {200, 200, 250};
      static constexpr int kValueOff[3] = {150, 150, 200};
      // The value shown is "Window mode" only for windowMode 1, "Full screen" for any other value.
      Label(300, 140, g.options.windowMode == 1 ? "Window mode" : "Full screen", on ? kValueOn : kValueOff,
            font);
    } else if (i == ItemVolumeBgm) {
      Number(350, 170, "%d", g.options.bgmVolumeSetting, rgb, font);
    } else if (i == ItemVolumeSe) {
      Number(350, 200, "%d", g.options.seVolumeSetting, rgb, font);
    }
  }
}

}  // namespace

// Mode 3 is the key-config screen; every other mode runs the list.
void OptionsInput(int pad) {
  if (G().rec.optionsScreen.optionsMode == 3) {
    KeyConfig(pad);
  } else {
    OptionsList(pad);
  }
}

// The veil is drawn at alpha 150 and blending is turned off before either screen draws.
void DrawOptions() {
  plat::SetBlend(plat::BlendAlpha, 150);
  plat::DrawImage(0, 0, G().rec.frontEndImages.titleVeil, 1);
  plat::SetBlend(plat::BlendNone, 0);
  if (G().rec.optionsScreen.optionsMode == 3) {
    DrawKeyConfig();
  } else {
    DrawOptionsList();
  }
}

}  // namespace vsp
