// The story events on a small fixture: the dialogue file, text steps with
// their two-press four-line pages, the skip prompt, the opening's wake-up
// clock, the control guide and the end of the prologue, and whole runs of
// the monologue, the confrontation and the credits up to the ranking.
#include "story/events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../support/headless.h"
#include "../support/review_shots.h"
#include "../support/temp_dir.h"
#include "fighter/fighter.h"
#include "frame/game_state.h"
#include "frame/headless_driver.h"
#include "frame/input.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "frame/text.h"
#include "platform/platform.h"
#include "world/world.h"

namespace vsp::test {
namespace {

// Converts a cell index to the world coordinate of its centre, with 48 units per cell: cell 20
// gives 20 * 48 + 24 = 984.
float Centre(int c) { return static_cast<float>(c * 48 + 24); }
Character& Player() { return G().rec.fighters[0]; }
Companion& Fion() { return G().rec.companion; }
EventState& Ev() { return G().rec.event; }

// A text table in the shipped form: Shift-JIS lines ending in CR LF.
std::string TextFile(std::initializer_list<const char*> lines) {
  // Builds the whole table as UTF-8 first, so that the conversion below runs once on the complete
  // text, line endings included.
  std::string utf8;
  for (const char* l : lines) utf8 += std::string(l) + "\r\n";
  // The loader reads the shipped encoding, so the fixture file is written in Shift-JIS.
  return plat::Utf8ToSjis(utf8);
}

// Turns loaded or drawn Shift-JIS text back into UTF-8, so that it can be compared with the UTF-8
// literals in these tests.
std::string Utf8(const char* sjis) { return plat::SjisToUtf8(sjis); }


// One frame of pad 0 with exactly these actions pressed.
void SetPressed(const std::vector<int>& actions) {
  // Zeroes every action counter first, so that an action held in the previous frame does not stay
  // pressed. A counter of 1 marks an action pressed in this frame.
  for (int a = 0; a < kActionCount; ++a) ActionCounter(0, a) = 0;
  for (const int a : actions) ActionCounter(0, a) = 1;
}

void Frame(const std::vector<int>& actions = {}) {
  // One event frame: sets this frame's input, then runs only the event update, with no drawing and
  // no player update.
  SetPressed(actions);
  UpdateEvent();
}

// Runs the current event until it hands over, pressing decide whenever a
// text is fully shown. `each` sees every frame after its update. Returns the
// frames run (-1 when the event did not end within `limit`).
template <typename F>
int RunEvent(int limit, F each) {
  // Remembers the running event. The loop stops on the first frame where cutsceneState differs,
  // whether that is the next event, CutsceneNone or the credits.
  const int event = Story().cutsceneState;
  for (int n = 1; n <= limit; ++n) {
    // Decide is pressed only once a text page is fully typed. A press while typing would only show
    // the page whole, so pressing only at the end reads each page in the fewest frames.
    const bool press = Ev().textActive && Ev().pageDone;
    Frame(press ? std::vector<int>{ActDecide} : std::vector<int>{});
    each();
    // n counts the frame that changed the event as well, so the result is the total number of
    // frames run.
    if (Story().cutsceneState != event) return n;
  }
  return -1;
}
int RunEvent(int limit) {
  // Runs with no check between frames.
  return RunEvent(limit, [] {});
}

class EventTest : public ::testing::Test {
 protected:
  ScratchDir dir_;
  bool hasMedia_ = false;

  void SetUp() override {
    // The global state is reset before the platform starts, so each test begins from a fresh
    // record.
    ResetGameState();
    ASSERT_EQ(test::StartHeadless(true, true), 0);
    // Records whether the built graphics, sound and font could be linked. Assertions about play
    // counts, music or drawn images run only when they were.
    hasMedia_ = ScratchDir::LinkBuiltData({"graphics", "sound", "font"});
    SetDefaultBindings();
    LoadSoundBank();
    // Keys are event * 100 + step, so 100 is step 0 of the opening and 302 to 306 are
    // confrontation steps. "@" ends a record, and the speaker "-" stands for no name plate.
    ScratchDir::Write(kEventTextPath, TextFile({
                                          "100", "？？？", "一行目", "二行目", "@",
                                          "102", "？？？", "ひとつ", "@",
                                          "302", "フィオン", "誰だ", "女の子", "@",
                                          "305", "フィオン", "一", "二", "三", "四", "@",
                                          "306", "-", "独り言", "@",
                                      }));
    // Credit records are looked up under kCreditKeyBase plus their number. Record 2 is the sound
    // line.
    ScratchDir::Write(kCreditTextPath, TextFile({"1", "Team Name", "Member", "@", "2", "Sounds by us", "@"}));
    // Loads the event texts and the other event assets only after both files exist in the scratch
    // folder.
    LoadEventAssets();

    Companion& f = Fion();
    // Fion stands at cell (20, 20) on level 8, and the player stands two cells west of her on the
    // same row and level.
    f.x = Centre(20);
    f.y = Centre(20);
    f.z = Centre(8);
    Player().x = Centre(18);
    Player().y = Centre(20);
    Player().z = Centre(8);
  }
  void TearDown() override { plat::Shutdown(); }

  // Starts an event at a step, as the companion or New Game would.
  void StartAt(int event, int step) {
    // The first Frame lets the event set itself up. The step fields are overwritten only after it,
    // since that setup would otherwise replace them.
    Story().cutsceneState = event;
    Frame();  // the event sets itself up and runs its first frame
    Ev().step = step;
    Ev().stepTimer = 0;
    // A step with frames == 0 is a text step, and only that kind starts with its text active.
    Ev().textActive = EventStepOf(event, step).frames == 0;
    Ev().pageDone = 0;
    Ev().typed = 0;
    Ev().page = 0;
    Ev().textFrame = 0;
  }

  void TypeOut() {
    // At most 200 frames are run while the page is still typing.
    for (int i = 0; i < 200 && !Ev().pageDone; ++i) Frame();
  }
};

// ---------------------------------------------------------------------------
// The dialogue file

TEST_F(EventTest, LoaderKeepsSpeakersLinesAndCredits) {
  const EventText* opening = FindEventText(100);
  ASSERT_NE(opening, nullptr);
  EXPECT_EQ(Utf8(opening->speaker), "？？？");
  EXPECT_EQ(opening->lineCount, 2);
  EXPECT_EQ(Utf8(opening->lines[1]), "二行目");
  // Slots past lineCount begin with kTextEndMarker.
  EXPECT_EQ(static_cast<unsigned char>(opening->lines[2][0]), kTextEndMarker);

  const EventText* plain = FindEventText(306);
  ASSERT_NE(plain, nullptr);
  // The "-" speaker is stored as an empty string.
  EXPECT_EQ(plain->speaker[0], 0) << "\"-\" means no name plate";
  EXPECT_EQ(FindEventText(305)->lineCount, 4);
  // No record 301 is in the fixture, so the lookup yields nullptr.
  EXPECT_EQ(FindEventText(301), nullptr);

  const EventText* team = FindEventText(kCreditKeyBase + 1);
  ASSERT_NE(team, nullptr);
  // Credit lines are ASCII here, so they are compared without conversion.
  EXPECT_EQ(std::string(team->lines[0]), "Team Name");
  EXPECT_EQ(team->lineCount, 2);
}

TEST_F(EventTest, OverLongLineIsCutBetweenCharacters) {
  // 25 full-width characters are 50 bytes: one too many for a 49-byte line.
  ScratchDir::Write(kEventTextPath,
                    TextFile({"200", "フィオン", "あいうえおかきくけこさしすせそたちつてとなにぬねの", "@"}));
  LoadEventTexts();
  const EventText* t = FindEventText(200);
  ASSERT_NE(t, nullptr);
  // The 25th character is dropped whole, which leaves 48 bytes, rather than keeping half of it in
  // the 49th byte.
  EXPECT_EQ(std::strlen(t->lines[0]), 48u);
  EXPECT_EQ(Utf8(t->lines[0]), "あいうえおかきくけこさしすせそたちつてとなにぬね");
}

// The shipped dialogue has a record for every text step and none for the
// timed steps, with the fixed speakers and line counts of the scripts.
TEST(EventContent, ShippedDialogueFitsTheScripts) {
  ScratchDir dir;
  // The test is skipped when the build has no generated data.
  if (!ScratchDir::LinkBuiltData()) GTEST_SKIP() << "no built data";
  ResetGameState();
  LoadEventTexts();
  // Indexed by a step's speaker number. Entry 0 is the empty name of a step without a name plate.
  const char* names[] = {"", "？？？", "肖像画の執事", "フィオン", "レティーシア", "クローディア"};
  struct Expect {
    int event;
    std::vector<int> lines;  // lines per step, 0 for a timed step
  };
  const Expect scripts[] = {
      {CutsceneOpening, {2, 0, 1, 2, 2, 1}},
      {CutsceneMonologue, {2, 2, 0, 1, 2, 0, 2, 0, 1, 1, 1}},
      {CutsceneConfrontation, {0, 0, 2, 0, 2, 4, 1, 0, 0, 4, 2, 2, 2, 0, 0, 4, 1, 0, 0, 2,
                               0, 4, 0, 1, 0, 4, 1, 4, 0, 1, 2, 0, 2, 0, 4, 2, 0, 2, 4, 0}},
  };
  for (const Expect& s : scripts) {
    // Each script must have exactly as many steps as the expected list has entries.
    ASSERT_EQ(EventStepCount(s.event), static_cast<int>(s.lines.size()));
    for (int step = 0; step < EventStepCount(s.event); ++step) {
      const EventStep st = EventStepOf(s.event, step);
      const EventText* t = FindEventText(s.event * 100 + step);
      SCOPED_TRACE(s.event * 100 + step);
      // A step has frames == 0 exactly when it is a text step with at least one line.
      EXPECT_EQ(st.frames == 0, s.lines[step] > 0);
      if (st.frames > 0) {
        EXPECT_EQ(t, nullptr);
        continue;
      }
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->lineCount, s.lines[step]);
      EXPECT_EQ(Utf8(t->speaker), names[st.speaker]);
    }
  }
  const EventText* team = FindEventText(kCreditKeyBase + 1);
  ASSERT_NE(team, nullptr);
  EXPECT_GT(std::strlen(team->lines[0]), 0u);
}

// ---------------------------------------------------------------------------
// Text steps

TEST_F(EventTest, DecideCompletesTypingThenPagesAFourLineStep) {
  // Step 5 uses record 305, whose four lines are shown as two pages of two lines.
  StartAt(CutsceneConfrontation, 5);
  Frame();
  Frame();
  ASSERT_FALSE(Ev().pageDone);
  // After two frames some bytes are typed, but the page is not finished.
  EXPECT_GT(Ev().typed, 0);

  Frame({ActDecide});  // still typing: the text is shown whole
  EXPECT_TRUE(Ev().pageDone);
  EXPECT_EQ(Ev().step, 5);
  EXPECT_EQ(Ev().page, 0);

  // Click count before the two page presses. With media it should rise by exactly two.
  const int clicks = plat::SoundPlayCount(G().sounds[SeTalkClick]);
  Frame({ActDecide});  // first press after the text: lines 3 and 4
  EXPECT_EQ(Ev().step, 5);
  EXPECT_EQ(Ev().page, 2);
  EXPECT_FALSE(Ev().pageDone);
  TypeOut();
  Frame({ActDecide});  // second press: on to the next step
  EXPECT_EQ(Ev().step, 6);
  EXPECT_EQ(Ev().page, 0);
  if (hasMedia_) {
    EXPECT_EQ(plat::SoundPlayCount(G().sounds[SeTalkClick]), clicks + 2);
  }

  // A two-line step needs one press once its text is shown.
  StartAt(CutsceneConfrontation, 2);
  TypeOut();
  Frame({ActDecide});
  EXPECT_EQ(Ev().step, 3);
}

TEST_F(EventTest, TypewriterStopsAtTheEndOfThePair) {
  // The three full-width characters take six bytes. Fourteen frames at two frames a byte is seven
  // bytes.
  StartAt(CutsceneOpening, 2);  // one line of three full-width characters
  int frames = 0;
  while (!Ev().pageDone && frames < 100) {
    Frame();
    ++frames;
  }
  // A byte every second frame; complete one byte past the six bytes.
  EXPECT_EQ(frames, 14);
}

TEST_F(EventTest, DecideDuringATimedStepDoesNothing) {
  StartAt(CutsceneConfrontation, 1);
  // Ten decide presses on a timed step still advance its timer by one a frame.
  for (int i = 0; i < 10; ++i) Frame({ActDecide});
  EXPECT_EQ(Ev().step, 1);
  EXPECT_EQ(Ev().stepTimer, 10);
  // 10 + 38 frames reach the 48-frame length of this timed step.
  for (int i = 0; i < 38; ++i) Frame();
  EXPECT_EQ(Ev().step, 2) << "48 frames, then the text step";
}

// ---------------------------------------------------------------------------
// The skip prompt

TEST_F(EventTest, SkipPromptEndsEachEventItsOwnWay) {
  struct Case {
    int event;
    int after;
    bool ranking;
  };
  // Each case gives the event, the cutsceneState expected after skipping, and whether the ranking
  // opens. The confrontation skips into the credits, and the credits skip into the ranking.
  for (const Case c : {Case{CutsceneOpening, 0, false}, Case{CutsceneMonologue, 0, false},
                       Case{CutsceneConfrontation, CutsceneCredits, false},
                       Case{CutsceneCredits, 0, true}}) {
    SCOPED_TRACE(c.event);
    // Clears the ranking flag from the previous case. The prologue flag is set only for the
    // opening.
    Story().rankingOpen = 0;
    Story().prologueActive = c.event == CutsceneOpening;
    // Starts the story music, so that the check on the music stopping means something.
    PlayStoryMusic();
    StartAt(c.event, 0);
    Frame({ActPause});
    ASSERT_TRUE(Ev().skipOpen);
    const int timer = Ev().stepTimer;
    Frame();
    EXPECT_EQ(Ev().stepTimer, timer) << "nothing runs while the prompt is open";
    // Right moves the prompt's choice from "No" to "Yes".
    Frame({ActRight});
    EXPECT_TRUE(Ev().skipYes);
    Frame({ActDecide});
    EXPECT_FALSE(Ev().skipOpen);
    EXPECT_EQ(Story().cutsceneState, c.after);
    EXPECT_EQ(Story().rankingOpen != 0, c.ranking);
    EXPECT_EQ(Ev().step, 0);
    EXPECT_EQ(Player().sideView, 0);
    // Only the confrontation and the credits are checked for stopping the story music.
    if (hasMedia_ && c.event >= CutsceneConfrontation) {
      EXPECT_FALSE(SoundPlaying(BgmStory));
    }
  }
}

TEST_F(EventTest, SkipPromptNoAndCancelKeepTheEvent) {
  StartAt(CutsceneMonologue, 1);
  // Each close is tried in turn. Decide picks the default "No", while Jump and Shield cancel even
  // after "Yes" is chosen.
  for (const int close : {ActDecide, ActJump, ActShield}) {
    Frame({ActPause});
    ASSERT_TRUE(Ev().skipOpen);
    if (close != ActDecide) Frame({ActLeft});  // "Yes" selected, then cancelled
    Frame({close});
    EXPECT_FALSE(Ev().skipOpen);
    // Closing by any of these routes leaves the choice back on "No".
    EXPECT_FALSE(Ev().skipYes);
    EXPECT_EQ(Story().cutsceneState, CutsceneMonologue);
    EXPECT_EQ(Ev().step, 1);
  }
}

// The actors darken the top view; the message window must not inherit it.
TEST_F(EventTest, WindowDrawsAtFullBrightnessInEveryEvent) {
  if (!hasMedia_) GTEST_SKIP() << "no built pictures";
  const ImageHandle frame = G().rec.storyImages.talkFrame;
  ASSERT_GE(frame, 0);
  for (const auto& [event, step] : {std::pair{CutsceneOpening, 2}, std::pair{CutsceneMonologue, 0},
                                    std::pair{CutsceneConfrontation, 2}}) {
    SCOPED_TRACE(event);
    StartAt(event, step);
    plat::ClearScreen();
    DrawEvent();
    int windows = 0;
    for (const auto& d : plat::headless::DrawLog()) {
      // Text draws that carry the frame handle are skipped, so only the window picture itself is
      // counted.
      if (d.handle != frame || d.kind == plat::headless::DrawCall::Text) continue;
      ++windows;
      // A red and green of 255 mean the window was drawn undimmed.
      EXPECT_EQ(d.r, 255);
      EXPECT_EQ(d.g, 255);
    }
    EXPECT_EQ(windows, 1);
  }
}

// The credit screen takes its sound line and the typefaces' authors from the
// credit file; without a font record it leaves that block out.
TEST_F(EventTest, CreditsShowTheSoundLineAndTheFontAuthorsFromTheFile) {
  if (!hasMedia_) GTEST_SKIP() << "no built font";
  // Draws the credit screen at creditTimer 120 and returns every drawn text in draw order,
  // converted to UTF-8.
  auto texts = [] {
    Story().cutsceneState = CutsceneCredits;
    Ev().creditTimer = 120;
    plat::ClearScreen();
    DrawEvent();
    std::vector<std::string> out;
    for (const auto& d : plat::headless::DrawLog())
      if (d.kind == plat::headless::DrawCall::Text) out.push_back(Utf8(d.text.c_str()));
    return out;
  };
  const std::vector<std::string> plain = texts();
  EXPECT_NE(std::find(plain.begin(), plain.end(), "Sounds by us"), plain.end());
  // The fixture credit file has no record 3, so no font heading is drawn.
  EXPECT_EQ(std::find(plain.begin(), plain.end(), "【Font】"), plain.end());

  // Record 3 holds one line for each typeface.
  ScratchDir::Write(kCreditTextPath, TextFile({"1", "Team Name", "@", "2", "Sounds by us", "@", "3", "字体 (C) 作者",
                                               "Second Face (C) Its Makers", "@"}));
  LoadEventTexts();
  const std::vector<std::string> withFonts = texts();
  ASSERT_GE(withFonts.size(), 3u);
  // The heading comes last, followed by the typeface lines in file order.
  EXPECT_EQ(std::vector<std::string>(withFonts.end() - 3, withFonts.end()),
            (std::vector<std::string>{"【Font】", "字体 (C) 作者", "Second Face (C) Its Makers"}));
}

// ---------------------------------------------------------------------------
// Opening

TEST_F(EventTest, OpeningWakeUpClockAndEnd) {
  Story().prologueActive = 1;
  // -5 marks the play-time base, so that any change to it can be seen at the end.
  Story().playTimeBase = -5;
  Story().cutsceneState = CutsceneOpening;
  Frame();
  ASSERT_TRUE(Ev().textActive);
  TypeOut();
  Frame({ActDecide});
  ASSERT_EQ(Ev().step, 1);

  std::vector<int> wake;
  // Decide is held on every frame to show that it does not shorten the wake-up. The timer counts 1
  // to 281, then falls back to 0 as the step ends.
  for (int i = 0; i < 283; ++i) {
    Frame({ActDecide});
    wake.push_back(Ev().wakeTimer);
  }
  EXPECT_EQ(wake[0], 1);
  EXPECT_EQ(wake[280], 281);
  EXPECT_EQ(wake[281], 0);
  EXPECT_EQ(wake[282], 0);
  EXPECT_EQ(Ev().step, 2) << "the 283rd frame ends the wake-up";
  EXPECT_EQ(Player().facing, FacingUpRight);

  // Reads the rest of the opening to its end.
  EXPECT_GT(RunEvent(2000), 0);
  EXPECT_EQ(Story().cutsceneState, CutsceneNone);
  EXPECT_TRUE(Story().prologueActive) << "the control guide follows";
  EXPECT_EQ(Ev().wakeTimer, 0);
  EXPECT_EQ(Story().playTimeBase, -5) << "the prologue's time is not counted";
}

// ---------------------------------------------------------------------------
// Control guide and the end of the prologue

TEST_F(EventTest, GuideStepsAdvanceOnTheirActions) {
  Story().prologueActive = 1;
  Character& c = Player();
  struct Case {
    int from;
    std::vector<int> held;
    bool side, talking;
    int to;
  };
  // Each case gives the guide step, the actions held, the side view, the talking flag and the
  // expected step. Step 0 needs Run with a direction, step 1 a view change, step 2 an open talk
  // window, and step 4 a jump in the side view only. Step 6 stays put under Run and Up.
  const Case cases[] = {
      {0, {ActRun, ActRight}, false, false, 1}, {0, {ActRun}, false, false, 0},
      {1, {ActChangeView}, false, false, 2},    {2, {}, false, true, 3},
      {2, {ActDecide}, false, false, 2},        {4, {ActJump}, true, false, 5},
      {4, {ActJump}, false, false, 4},          {6, {ActRun, ActUp}, false, false, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.from);
    c.guideStep = k.from;
    c.sideView = k.side;
    c.talking = k.talking;
    // UpdateGuide is called directly, so only the guide logic sees these actions.
    SetPressed(k.held);
    UpdateGuide();
    EXPECT_EQ(c.guideStep, k.to);
  }
}

TEST_F(EventTest, GuideMarkersStepAndEndThePrologue) {
  Story().prologueActive = 1;
  Character& c = Player();
  // The cell under the player.
  const int col = CellOf(c.x), row = CellOf(c.y), level = CellOf(c.z);
  SetCharacterCode(col, row, level, kGuideStepMarker);
  // Markers away from the player, one of them on another level, let the test check that ending the
  // prologue clears every marker.
  SetCharacterCode(3, 3, level, kGuideStepMarker);
  SetCharacterCode(4, 4, 2, kGuideEndMarker);
  c.guideStep = 6;
  SetPressed({});
  UpdateGuide();
  // Standing on a step marker moves the guide from step 6 to step 7 and removes that marker.
  EXPECT_EQ(c.guideStep, 7);
  EXPECT_EQ(CharacterCode(col, row, level), 0) << "a step marker is used once";
  EXPECT_TRUE(Story().prologueActive);

  // An end marker under her ends the prologue, starts the monologue, resets the guide step and
  // clears the remaining markers.
  SetCharacterCode(col, row, level, kGuideEndMarker);
  UpdateGuide();
  EXPECT_FALSE(Story().prologueActive);
  EXPECT_EQ(Story().cutsceneState, CutsceneMonologue);
  EXPECT_EQ(c.guideStep, 0);
  EXPECT_EQ(CharacterCode(3, 3, level), 0);
  EXPECT_EQ(CharacterCode(4, 4, 2), 0);
  EXPECT_EQ(CharacterCode(col, row, level), 0);
  if (hasMedia_) {
    EXPECT_TRUE(SoundPlaying(BgmStory));
  }
}

// Dropping through a floor while transparent in the side view ends the
// prologue at any guide step; the monologue then stands her up beside Fion.
TEST_F(EventTest, DroppingThroughAFloorEndsThePrologue) {
  // The guide steps 0, 3 and 6 show the drop ends the prologue whatever guide step is current.
  for (const int guide : {0, 3, 6}) {
    SCOPED_TRACE(guide);
    Story().prologueActive = 1;
    Story().cutsceneState = 0;
    Character& c = Player();
    // Resets the whole character, so nothing carries over from the previous pass.
    c = Character{};
    c.guideStep = guide;
    c.x = Centre(10);
    c.y = Centre(10);
    c.z = Centre(4);
    c.sideView = 1;
    c.sideAxis = 1;
    c.transparent = 1;
    c.grounded = 1;
    c.baseSpeed = 2.0f;
    // Down while transparent and grounded in the side view drops her through the floor. Pad 0 is
    // updated by UpdatePlayer(0).
    SetPressed({ActDown});
    UpdatePlayer(0);
    EXPECT_EQ(c.grounded, 0) << "she drops";
    EXPECT_FALSE(Story().prologueActive);
    ASSERT_EQ(Story().cutsceneState, CutsceneMonologue);

    // The monologue's first frame puts her one cell (48 units) north of Fion, in the top view,
    // opaque and grounded.
    Frame();
    EXPECT_EQ(c.x, Fion().x);
    EXPECT_EQ(c.y, Fion().y - 48.0f);
    EXPECT_EQ(c.z, Fion().z);
    EXPECT_EQ(c.sideView, 0);
    EXPECT_EQ(c.transparent, 0);
    EXPECT_EQ(c.grounded, 1) << "the view can be changed again after the monologue";
  }
}

TEST_F(EventTest, ExamineHelpOnlyWhileSomethingIsInFront) {
  Story().prologueActive = 1;
  Character& c = Player();
  c.guideStep = 2;
  // Drawn texts are logged in Shift-JIS, so the expected help line is converted before comparing.
  const std::string help = Sjis("D:決定、調べる(Decide)");
  auto shown = [&] {
    plat::ClearScreen();
    DrawGuide();
    for (const auto& d : plat::headless::DrawLog()) {
      if (d.kind == plat::headless::DrawCall::Text && d.text == help) return true;
    }
    return false;
  };
  // An emote of 0 stands for nothing in front of her, and 1 for something.
  c.emote = 0;
  EXPECT_FALSE(shown());
  c.emote = 1;
  EXPECT_TRUE(shown());
  c.talking = 1;
  EXPECT_FALSE(shown()) << "hidden while a window is open";
}

// ---------------------------------------------------------------------------
// Monologue, confrontation, credits

TEST_F(EventTest, MonologueWalksThenHandsBackInTopView) {
  Story().playTimeBase = -5;
  Story().cutsceneState = CutsceneMonologue;
  const float fionX = Fion().x;
  bool sawSide = false;
  float walkStartX = 0.0f;
  const int frames = RunEvent(5000, [&] {
    // On the walk's first frame she has already moved one diagonal step of 1/√2 in x, so that step
    // is taken off to find where the walk began.
    if (Ev().step == 2 && Ev().stepTimer == 1) walkStartX = Player().x - 1.0f / std::sqrt(2.0f);
    sawSide = sawSide || Player().sideView;
  });
  ASSERT_GT(frames, 0);
  EXPECT_TRUE(sawSide);
  // A 65-unit diagonal walk gains 65/√2 ≈ 45.96 in x.
  EXPECT_NEAR(Player().x - walkStartX, 65.0f / std::sqrt(2.0f), 0.01f);
  EXPECT_EQ(Player().facing, FacingRight);
  EXPECT_EQ(Player().emote, 0);
  // Fion ends 97 units east of where she started.
  EXPECT_FLOAT_EQ(Fion().x, fionX + 97.0f);
  EXPECT_EQ(Player().sideView, 0);
  EXPECT_EQ(Story().cutsceneState, CutsceneNone);
  EXPECT_NE(Story().playTimeBase, -5) << "play time runs from the end of the monologue";
}

TEST_F(EventTest, ConfrontationStagingThenCreditsThenRanking) {
  Story().cutsceneState = CutsceneConfrontation;
  PlayStoryMusic();
  // The flame loop is started, so that the end of the confrontation can be seen to stop it.
  PlayLoop(SeFlameLoop);
  // Both clinging states are set, so that step 0 can be seen to clear them.
  Player().clinging = 3;
  Fion().clinging = 2;
  const float startX = Fion().x;
  const Mob& letitia = G().rec.mobs[kLetitiaMobSlot];
  int timedFrames = 0, stepRun = 0;  // stepRun: the step the frame just run began in
  bool sawTransparent = false, sawStanceHit = false, sawAxis2 = false;
  float zBeforeRise = 0.0f;
  const int frames = RunEvent(20000, [&] {
    const EventState& e = Ev();
    // Counts by the step the frame began in, because e.step after the update may already be the
    // next step.
    if (EventStepOf(CutsceneConfrontation, stepRun).frames > 0) ++timedFrames;
    stepRun = e.step;
    // The final frame, which has handed over to the credits, is not checked.
    if (Story().cutsceneState != CutsceneConfrontation) return;
    // On step 0's first frame Fion is 336 units (seven cells) east of her start. The player stands
    // 72 behind her, and Letitia 96 ahead of her.
    if (e.step == 0 && e.stepTimer == 1) {
      EXPECT_FLOAT_EQ(Fion().x, startX + 336.0f);
      EXPECT_FLOAT_EQ(Player().x, Fion().x - 72.0f);
      EXPECT_FLOAT_EQ(letitia.x, Fion().x + 96.0f);
      EXPECT_EQ(Player().clinging, 0);
      EXPECT_EQ(Fion().clinging, 0);
    }
    // The frame where the stances meet, with Letitia 39 units from Fion.
    if (e.step == 14 && e.stepTimer == 21) {
      sawStanceHit = e.fionStance == 3 && e.letitiaStance == 2 && letitia.x == Fion().x + 39.0f;
    }
    sawTransparent = sawTransparent || (e.step == 17 && Player().transparent);
    if (e.step == 31 && e.stepTimer == 1) {
      sawAxis2 = Player().sideView && Player().sideAxis == 2 && Player().sliceX == 38 && Player().sliceY == 35;
    }
    // z as step 39 begins. After the event she ends 144 units (three levels of 48) lower on the z
    // axis.
    if (e.step == 39 && e.stepTimer == 0) zBeforeRise = Player().z;
  });
  ASSERT_GT(frames, 0);
  // The wait steps in frames: 53 48 48 24 48 24 48 371 96 53 48 64 48 48 24 48 84.
  EXPECT_EQ(timedFrames, 1177);
  EXPECT_TRUE(sawStanceHit);
  EXPECT_TRUE(sawTransparent);
  EXPECT_TRUE(sawAxis2);
  EXPECT_FLOAT_EQ(Player().z, zBeforeRise - 144.0f);
  EXPECT_EQ(Story().cutsceneState, CutsceneCredits);
  EXPECT_EQ(Player().sideView, 0);
  if (hasMedia_) {
    EXPECT_FALSE(SoundPlaying(BgmStory));
    EXPECT_FALSE(SoundPlaying(SeFlameLoop));
  }

  // The credits run 254 frames before the ranking opens and the event state returns to none.
  EXPECT_EQ(RunEvent(1000), 254);
  EXPECT_TRUE(Story().rankingOpen);
  EXPECT_EQ(Story().cutsceneState, CutsceneNone);
}

TEST_F(EventTest, LetitiasStanceIsDrawnInStepFourteenOnly) {
  if (!hasMedia_) GTEST_SKIP() << "no built pictures";
  Story().cutsceneState = CutsceneConfrontation;
  // Letitia's stance has three pictures. The check looks for any of them in the non-text draws.
  const auto& stance = G().rec.storyImages.letitiaStance;
  std::set<int> steps;
  RunEvent(20000, [&] {
    if (Story().cutsceneState != CutsceneConfrontation) return;
    plat::ClearScreen();
    DrawEvent();
    for (const auto& d : plat::headless::DrawLog()) {
      if (d.kind != plat::headless::DrawCall::Text && std::find(stance, stance + 3, d.handle) != stance + 3)
        steps.insert(Ev().step);
    }
  });
  // A stance picture may be drawn in step 14 only.
  EXPECT_EQ(steps, std::set<int>{14});
}

// ---------------------------------------------------------------------------
// Pictures of every event for a person to look at, written to
// <build>/review/events/, taken from the real game loop with the shipped
// data. The assertions only check that something was drawn.

class EventReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ScratchDir::LinkBuiltData()) GTEST_SKIP() << "no built data";
    session_ = std::make_unique<HeadlessSession>();
    // Waits up to 20 frames for the title scene.
    ASSERT_TRUE(session_->StepUntil([&] { return session_->loop().scene == SceneTitle; }, 20));
    std::filesystem::create_directories(test::ReviewFolder("events"));
  }

  // Runs frames until pred() holds, tapping the decide key on every text
  // (the first tap shows it whole, the next goes on) unless `read` is false.
  bool Until(const std::function<bool()>& pred, int limit, bool read = true) {
    for (int n = 0; n < limit; ++n) {
      if (pred()) return true;
      // Taps decide only while an event shows text and no skip prompt is open. Any other iteration
      // runs a plain step.
      if (read && Story().cutsceneState > 0 && Ev().textActive && !Ev().skipOpen) {
        session_->Tap(kDecideKey);
      } else {
        session_->Step();
      }
    }
    // One last check after the limit, so that a condition met on the final step still counts.
    return pred();
  }
  bool AtStep(int event, int step, int timer = 1) {
    // A timer of 1 by default means the step's first frame has already run.
    return Until([&] { return Story().cutsceneState == event && Ev().step == step && Ev().stepTimer >= timer; },
                 4000);
  }
  // Reads on until the text of the step is fully shown.
  bool ReadTo(int event, int step) {
    // A timer of 0 stops as soon as the step begins. One tap then shows its text whole, and the
    // result is whether it is still this step with its page done.
    if (!AtStep(event, step, 0)) return false;
    session_->Tap(kDecideKey);
    return Ev().step == step && Ev().pageDone != 0;
  }

  // Skips ahead to a later step of the running event (keeps the run short).
  static void JumpTo(int step) {
    // Clears the typing state, so that the new step starts its text from the beginning.
    Ev().step = step;
    Ev().stepTimer = 0;
    Ev().pageDone = 0;
    Ev().typed = 0;
    Ev().page = 0;
  }

  // minLit is the share of lit pixels required. Darker shots pass a lower value.
  void Shoot(const char* name, double minLit = 0.02) {
    const std::string path = (test::ReviewFolder("events") / name).string();
    EXPECT_EQ(plat::SaveScreenshot(path.c_str()), 0) << name;
    EXPECT_GT(test::LitShare(), minLit) << name;
  }

  static constexpr int kDecideKey = 32;  // D
  static constexpr int kPauseKey = 33;   // F
  static constexpr int kJumpKey = 30;    // A
  ScratchDir dir_;
  std::unique_ptr<HeadlessSession> session_;
};

TEST_F(EventReviewTest, EveryEventFromNewGameToTheRanking) {
  // A new game is started, and the start-of-story scene is stepped once, which must lead into the
  // story scene.
  StartNewGame();
  session_->loop().scene = SceneStoryStart;
  session_->Step();
  ASSERT_EQ(session_->loop().scene, SceneStory);

  // Opening.
  ASSERT_TRUE(ReadTo(CutsceneOpening, 0));
  Shoot("opening_0_voice.png", 0.005);
  ASSERT_TRUE(AtStep(CutsceneOpening, 1, 20));
  Shoot("opening_1_fade_in.png");
  ASSERT_TRUE(AtStep(CutsceneOpening, 1, 130));
  Shoot("opening_1_sitting_up.png");
  JumpTo(4);
  ASSERT_TRUE(ReadTo(CutsceneOpening, 4));
  Shoot("opening_4_butler.png");
  // Pause opens the skip prompt, and Jump cancels it, so the opening goes on.
  session_->Tap(kPauseKey);
  ASSERT_TRUE(Ev().skipOpen);
  Shoot("skip_prompt.png", 0.005);
  session_->Tap(kJumpKey);
  ASSERT_FALSE(Ev().skipOpen);

  // Control guide.
  ASSERT_TRUE(Until([] { return Story().cutsceneState == 0; }, 1000));
  ASSERT_TRUE(Story().prologueActive);
  session_->Step();
  Shoot("guide_0_move.png");
  // The guide step is set directly, and one step draws that page of the guide.
  Player().guideStep = 3;
  session_->Step();
  Shoot("guide_3_pause_menu.png");
  Player().guideStep = 7;
  session_->Step();
  Shoot("guide_7_transparency.png");
  Player().guideStep = -1;  // as if she had stepped on an end marker

  // Monologue.
  ASSERT_TRUE(ReadTo(CutsceneMonologue, 0));
  Shoot("monologue_0_fion_arrives.png");
  ASSERT_TRUE(AtStep(CutsceneMonologue, 2, 40));
  Shoot("monologue_2_she_walks.png");
  JumpTo(5);
  ASSERT_TRUE(ReadTo(CutsceneMonologue, 6));
  Shoot("monologue_6_side_view.png");
  ASSERT_TRUE(Until([] { return Story().cutsceneState == 0; }, 2000));

  // Confrontation, from the cell that starts it in the shipped map.
  int col = -1, row = -1, level = -1;
  // Cell code 446 marks where the confrontation starts. Fion is placed there, with z at the
  // level's floor of level * 48.
  ASSERT_TRUE(FindCharacterCell(446, col, row, level)) << "no confrontation cell in the map";
  Fion().x = Centre(col);
  Fion().y = Centre(row);
  Fion().z = static_cast<float>(level * 48);
  Story().cutsceneState = CutsceneConfrontation;
  ASSERT_TRUE(ReadTo(CutsceneConfrontation, 2));
  Shoot("confrontation_02_who.png");
  // From step 13, the run reaches step 14 after its 22nd frame, just past the frame where the
  // stances meet.
  JumpTo(13);
  ASSERT_TRUE(AtStep(CutsceneConfrontation, 14, 22));
  Shoot("confrontation_14_repelled.png");
  ASSERT_TRUE(AtStep(CutsceneConfrontation, 17, 100));
  Shoot("confrontation_17_flight.png");
  JumpTo(20);
  ASSERT_TRUE(ReadTo(CutsceneConfrontation, 25));
  Shoot("confrontation_25_at_the_door.png");
  JumpTo(31);
  ASSERT_TRUE(ReadTo(CutsceneConfrontation, 32));
  Shoot("confrontation_32_falling_stars.png");
  JumpTo(39);
  ASSERT_TRUE(AtStep(CutsceneConfrontation, 39, 60));
  Shoot("confrontation_39_rising.png");

  // Credits, then the ranking.
  ASSERT_TRUE(Until([] { return Story().cutsceneState == CutsceneCredits; }, 400));
  Ev().creditTimer = 120;  // the credits at their brightest
  Ev().creditFrame = 120;
  session_->Step();
  Shoot("credits.png", 0.002);
  // The ranking opens after the credits end.
  ASSERT_TRUE(Until([] { return Story().rankingOpen != 0; }, 400));
  session_->Step();
  Shoot("ranking_after_credits.png");
}

}  // namespace
}  // namespace vsp::test
