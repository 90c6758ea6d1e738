// Conversations on a small fixture: the three talk files, opening, typing,
// advancing by pairs and closing, dropping a talk beyond reach, the NPC who
// turns to the player, Letitia, Fion's window and the item notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "../support/headless.h"
#include "../support/temp_dir.h"
#include "fighter/fighter.h"
#include "frame/game_state.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "frame/text.h"
#include "platform/platform.h"
#include "story/talk.h"
#include "world/world.h"

namespace vsp::test {
namespace {

// NPCs and talk objects stand on level kWall, one above the player's floor, and every ExamineTalk
// call passes kWall as the level.
constexpr int kFloor = 8;
constexpr int kWall = kFloor - 1;

// Cells are 48 px wide, so the centre of cell c is c * 48 + 24: cell 20 gives 984 and cell 21
// gives 1032.
float Centre(int c) { return static_cast<float>(c * 48 + 24); }
Character& Player() { return G().rec.fighters[0]; }
TalkState& Talk() { return G().rec.talk; }
NpcRecord& Npc(int slot) { return G().rec.npcs[slot]; }

// A talk file in the shipped form: Shift-JIS lines ending in CR LF.
std::string TalkFile(std::initializer_list<const char*> lines) {
  // The lines are joined with CR LF and then converted, so the loaders read the same bytes as a
  // shipped file. For example, {"@"} becomes "@\r\n" in Shift-JIS.
  std::string utf8;
  for (const char* l : lines) utf8 += std::string(l) + "\r\n";
  return plat::Utf8ToSjis(utf8);
}

// Loaded fields hold Shift-JIS bytes, so the tests convert them back before comparing them with
// UTF-8 literals.
std::string Utf8(const char* sjis) { return plat::SjisToUtf8(sjis); }


class TalkTest : public ::testing::Test {
 protected:
  ScratchDir dir_;
  // Set from LinkBuiltData. The sound checks skip when it is false.
  bool hasData_ = false;

  void SetUp() override {
    ResetGameState();
    // An ASSERT in SetUp stops the test before any of its body runs.
    ASSERT_EQ(test::StartHeadless(true, true), 0);
    hasData_ = ScratchDir::LinkBuiltData({"graphics", "sound", "font"});
    LoadSoundBank();
    LoadStoryActorImages();

    // The butler Matsu on the wall level of (20, 20), the vase note and the
    // singing picture beside him, Letitia at her fixed cell.
    SetCharacterCode(20, 20, kWall, 137);
    // Only slot 0 is cleared field by field. The other slots rely on ResetGameState and get only
    // the fields set here.
    Npc(0) = NpcRecord{};
    Npc(0).cellX = 20;
    Npc(0).cellY = 20;
    Npc(0).cellZ = kWall;
    Npc(0).code = 137;
    Npc(1).code = 145;
    Npc(1).cellX = 30;
    Npc(1).cellY = 30;
    Npc(1).cellZ = kWall;
    Npc(kLetitiaNpcSlot).code = 4;
    Npc(kLetitiaNpcSlot).cellX = 33;
    Npc(kLetitiaNpcSlot).cellY = 34;
    Npc(kLetitiaNpcSlot).cellZ = 12;
    // The fields are column, row, level and code first. Objects 0 and 2 share code 411, so one
    // record in the object file fills both of them.
    TalkObject* o = G().rec.talkObjects;
    o[0] = TalkObject{22, 20, kWall, 411, 0, {}, 0};
    o[1] = TalkObject{24, 20, kWall, 440, 0, {}, 0};
    o[2] = TalkObject{26, 20, kWall, 411, 0, {}, 0};

    // Each NPC record is a code, two numbers and its lines, ending at "@". The first test reads
    // 139's lines from lines[0][2] and 145's from lines[1][3], so the two numbers pick the
    // indices. Code 999 matches no NPC.
    ScratchDir::Write(kNpcTalkPath, TalkFile({
                                        "137", "0", "1", "一行目", "二行目", "三行目", "@",
                                        "139", "0", "2", "次のページ", "@",
                                        "999", "0", "1", "誰でもない", "@",
                                        "145", "1", "3", "囚人の話", "@",
                                    }));
    // Object records are a code followed by lines up to "@". Fion's records are a line number
    // followed by lines, so record 25 fills fionLines[25].
    ScratchDir::Write(kObjectTalkPath,
                      TalkFile({"411", "abcdef", "ghij", "klm", "nop", "@", "440", "歌う絵", "@"}));
    ScratchDir::Write(kFionTalkPath, TalkFile({"25", "重い", "離れて", "もう一つ", "@", "3", "花瓶", "@"}));
    LoadNpcTalk();
    NameNpcs();
    LoadObjectTalk();
    LoadFionTalk();

    // The player stands one row south of the butler at (20, 20) and faces up toward him.
    Character& p = Player();
    p.x = Centre(20);
    p.y = Centre(21);
    p.z = Centre(kFloor);
    p.facing = FacingUp;
  }
  void TearDown() override { plat::Shutdown(); }

  // One decide press through the talk the player has open.
  static bool Press() { return ContinueTalk(0, 1); }
  // The lines the windows draw this frame (UTF-8), after `frames` frames.
  static std::vector<std::string> DrawnText(void (*draw)(), int frames = 1) {
    // Each frame clears the screen before drawing, so only the last frame's text is returned. Each
    // draw also advances the typing, so `frames` sets how far the text has typed.
    std::vector<std::string> out;
    for (int i = 0; i < frames; ++i) {
      plat::ClearScreen();
      draw();
    }
    for (const auto& c : plat::headless::DrawLog())
      if (c.kind == plat::headless::DrawCall::Text) out.push_back(plat::SjisToUtf8(c.text));
    return out;
  }
};

TEST_F(TalkTest, FilesFillPagesObjectsAndFionsLinesWithEndMarkers) {
  // Page 1 has three lines. Slots 3 and 4 hold the end marker, which is how paging knows where the
  // page ends.
  const auto& page = Npc(0).lines[0][1];
  EXPECT_EQ(Utf8(page[0]), "一行目");
  EXPECT_EQ(Utf8(page[2]), "三行目");
  EXPECT_EQ(static_cast<unsigned char>(page[3][0]), kTextEndMarker);
  EXPECT_EQ(static_cast<unsigned char>(page[4][0]), kTextEndMarker);
  EXPECT_EQ(Utf8(Npc(0).lines[0][2][0]), "次のページ") << "139 folds to 137";
  EXPECT_EQ(Utf8(Npc(1).lines[1][3][0]), "囚人の話");
  EXPECT_EQ(Utf8(G().rec.talkObjects[2].lines[1]), "ghij") << "every object with the code";
  EXPECT_EQ(Utf8(G().rec.talkObjects[1].lines[0]), "歌う絵");
  EXPECT_EQ(Utf8(G().rec.companion.fionLines[25][2]), "もう一つ");
  EXPECT_EQ(static_cast<unsigned char>(G().rec.companion.fionLines[3][1][0]), kTextEndMarker);
  EXPECT_EQ(Utf8(Npc(0).name), "マツ");
}

TEST_F(TalkTest, OverlongLinesAreCutOnceAtACharacterBoundaryAndReportedWithTheirLength) {
  // In Shift-JIS each kana takes 2 bytes but in UTF-8 it takes 3. So 24 kana are 48 Shift-JIS
  // bytes and 72 UTF-8 bytes, which is why the expected text is substr(0, 72).
  const std::string kanji25 = "あいうえおかきくけこさしすせそたちつてとなにぬねの";  // 50 bytes
  const std::string odd = "a" + kanji25;                                                 // 51 bytes
  const std::string kanji35 = kanji25 + "はひふへほまみむめも";                          // 70 bytes
  const std::string ascii100(100, 'x');
  ScratchDir::Write(kObjectTalkPath, plat::Utf8ToSjis("411\r\n" + kanji25 + "\r\n" + odd + "\r\n" + kanji35 + "\r\n" +
                                                      ascii100 + "\r\nok\r\n@\r\n"));
  plat::ClearDebugConsole();
  LoadObjectTalk();
  const auto& lines = G().rec.talkObjects[0].lines;
  // The field holds 49 bytes. A 50-byte line would keep 24 whole characters plus the first byte of
  // the 25th, so it stops at 48.
  EXPECT_EQ(std::strlen(lines[0]), 48u) << "24 characters, not half of the 25th";
  EXPECT_EQ(Utf8(lines[0]), kanji25.substr(0, 72));
  // "a" plus 24 kana fits exactly: 1 + 48 = 49 bytes.
  EXPECT_EQ(std::strlen(lines[1]), 49u);
  EXPECT_EQ(Utf8(lines[2]), kanji25.substr(0, 72)) << "a line past the field buffer is cut the same way";
  EXPECT_EQ(std::string(lines[3]), std::string(49, 'x'));
  EXPECT_EQ(Utf8(lines[4]), "ok") << "the rest of a long line is dropped, not kept as a line of its own";
  EXPECT_EQ(static_cast<unsigned char>(lines[5][0]), kTextEndMarker);

  // Once for each cut line, with the file, its line and its real length.
  const std::string file = kObjectTalkPath;
  const std::vector<std::string> expected = {file + ":2 (50 > 49)", file + ":3 (51 > 49)", file + ":4 (70 > 49)",
                                             file + ":5 (100 > 49)"};
  const auto reported = plat::DebugLines();
  ASSERT_EQ(reported.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NE(Utf8(reported[i].c_str()).find(expected[i]), std::string::npos) << Utf8(reported[i].c_str());
  // The first 3 bytes would split あ, which takes 2 bytes, so only "ab" (2 bytes) is a whole
  // prefix.
  EXPECT_EQ(SjisPrefix(plat::Utf8ToSjis("abあ").c_str(), 3), 2u);
}

TEST_F(TalkTest, ConversationOpensTypesCompletesAndAdvancesByPairsUntilTheEndMarker) {
  // The arguments are column, code, row, level.
  ExamineTalk(20, 137, 20, kWall);
  EXPECT_TRUE(Npc(0).talking);
  EXPECT_TRUE(Player().talking);
  EXPECT_EQ(Npc(0).visits, 1) << "page 1 first";

  // The NPC window types one byte every second frame.
  DrawnText(DrawNpcWindow, 4);
  // Four frames at one byte every second frame give 2 bytes typed.
  EXPECT_EQ(Talk().typed, 2);
  EXPECT_FALSE(Talk().complete);

  EXPECT_TRUE(Press());
  EXPECT_TRUE(Talk().complete) << "a press while typing shows the text whole";
  auto text = DrawnText(DrawNpcWindow);
  ASSERT_EQ(text.size(), 3u);
  EXPECT_EQ(text[0], "マツ");
  EXPECT_EQ(text[1], "一行目");
  EXPECT_EQ(text[2], "二行目");

  // Once the text is complete, a press moves the window on by two lines and starts typing again.
  EXPECT_TRUE(Press());
  EXPECT_EQ(Talk().firstLine, 2);
  EXPECT_FALSE(Talk().complete);
  Press();
  text = DrawnText(DrawNpcWindow);
  // The two entries are the name plate and the one remaining line.
  ASSERT_EQ(text.size(), 2u) << "an odd last line shows alone";
  EXPECT_EQ(text[1], "三行目");

  // A press on the last complete pair closes the talk and resets firstLine to 0.
  EXPECT_TRUE(Press());
  EXPECT_FALSE(Npc(0).talking);
  EXPECT_FALSE(Player().talking);
  EXPECT_EQ(Talk().firstLine, 0);
  EXPECT_TRUE(DrawnText(DrawNpcWindow).empty());

  // The next visit shows the next page.
  ExamineTalk(20, 137, 20, kWall);
  EXPECT_EQ(Npc(0).visits, 2);
  Press();
  EXPECT_EQ(DrawnText(DrawNpcWindow)[1], "次のページ");
}

TEST_F(TalkTest, WalkingAwayDropsTheTalkAndTheSamePageShowsNextTime) {
  ExamineTalk(20, 137, 20, kWall);
  Player().y = Centre(20) + 180.0f;  // with the 72 px of height, just within 200
  // A second argument of 0 means no press. The talk only checks reach and stays open.
  EXPECT_FALSE(ContinueTalk(0, 0)) << "within reach, no press";
  EXPECT_TRUE(Npc(0).talking);
  Player().y = Centre(20) + 210.0f;
  EXPECT_FALSE(Press());
  EXPECT_FALSE(Npc(0).talking);
  EXPECT_FALSE(Player().talking);
  // Dropping a talk takes back the visit count, so the same page opens again next time.
  EXPECT_EQ(Npc(0).visits, 0);

  Player().y = Centre(21);
  ExamineTalk(20, 137, 20, kWall);
  EXPECT_EQ(Npc(0).visits, 1);

  // Objects drop the same way.
  Press();
  Press();
  Press();
  Press();
  ExamineTalk(22, 411, 20, kWall);
  Player().x += 300.0f;
  EXPECT_FALSE(Press());
  EXPECT_FALSE(G().rec.talkObjects[0].talking);
  EXPECT_FALSE(Player().talking);
}

TEST_F(TalkTest, TheButlerTurnsToThePlayerTheOthersDoNot) {
  struct Case {
    int column, row, code;
  };
  // Each case places the player on one side of the butler, and ExamineTalk sets his code for that
  // side: 137 from the south, 139 from the north, 140 from the east, and 138 from the south-west
  // case.
  for (const Case c : {Case{20, 21, 137}, {18, 25, 138}, {20, 19, 139}, {23, 20, 140}}) {
    Player().x = Centre(c.column);
    Player().y = Centre(c.row);
    ExamineTalk(20, CharacterCode(20, 20, kWall), 20, kWall);
    EXPECT_EQ(CharacterCode(20, 20, kWall), c.code) << c.column << "," << c.row;
    Npc(0).talking = 0;
    Player().talking = 0;
  }
  SetCharacterCode(30, 30, kWall, 145);
  Player().x = Centre(28);
  Player().y = Centre(30);
  ExamineTalk(30, 145, 30, kWall);
  // Code 145 keeps its code when examined, but its talk still opens.
  EXPECT_EQ(CharacterCode(30, 30, kWall), 145);
  EXPECT_TRUE(Npc(1).talking);
}

TEST_F(TalkTest, ObjectTextsTypeEveryFrameAndThe440PictureSings) {
  ExamineTalk(22, 411, 20, kWall);
  // Objects type one byte a frame with no name plate, so three frames show "abc".
  auto text = DrawnText(DrawObjectWindow, 3);
  ASSERT_EQ(text.size(), 1u) << "no name plate for objects";
  EXPECT_EQ(text[0], "abc");
  // Eight bytes typed in all: the six of "abcdef" and the first two of "ghij".
  text = DrawnText(DrawObjectWindow, 5);
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(text[0], "abcdef");
  EXPECT_EQ(text[1], "gh");
  // Eleven bytes now exceed the 10 bytes of both lines, so the pair is complete.
  DrawnText(DrawObjectWindow, 3);
  EXPECT_TRUE(Talk().complete) << "typed past both lines";
  Press();
  EXPECT_EQ(DrawnText(DrawObjectWindow, 1)[0], "k");
  // A count of 79 plus one frame reaches the 80-byte limit, so the text completes even though it
  // has not typed through its lines.
  Talk().typed = 79;
  DrawnText(DrawObjectWindow, 1);
  EXPECT_TRUE(Talk().complete) << "80 bytes at most";
  Press();
  EXPECT_FALSE(Player().talking);

  if (!hasData_) GTEST_SKIP() << "the build has no sounds";
  const int before = plat::SoundPlayCount(G().sounds[SeGhostSong]);
  ExamineTalk(24, 440, 20, kWall);
  EXPECT_EQ(plat::SoundPlayCount(G().sounds[SeGhostSong]), before + 1);
  ExamineTalk(24, 440, 20, kWall);
  // Examining the picture again while its talk is open does not replay the song.
  EXPECT_EQ(plat::SoundPlayCount(G().sounds[SeGhostSong]), before + 1) << "only when it opens";
}

TEST_F(TalkTest, LetitiaListensWhenSheIsInFrontOfThePlayer) {
  Character& p = Player();
  p.z = Centre(12);
  // Letitia is at (33, 34, 12). The player is one column west and one row north of her, so facing
  // right, down or down-right counts as facing her.
  p.x = Centre(32);
  p.y = Centre(33);
  struct Case {
    int facing;
    bool inFront;
  };
  for (const Case c : {Case{FacingRight, true}, {FacingDown, true}, {FacingDownRight, true}, {FacingUp, false},
                       {FacingLeft, false}, {FacingUpRight, false}}) {
    p.facing = c.facing;
    p.emote = 0;
    // With argument 0 this sets only the emote. Argument 1 opens the talk, as below.
    TryTalkToLetitia(0);
    EXPECT_EQ(p.emote, c.inFront ? 1 : 0) << c.facing;
  }
  p.facing = FacingRight;
  p.z = Centre(8);
  p.emote = 0;
  // Facing her but one floor lower, neither the emote nor the talk happens.
  TryTalkToLetitia(1);
  EXPECT_EQ(p.emote, 0) << "another floor";
  EXPECT_FALSE(p.talking);

  p.z = Centre(12);
  TryTalkToLetitia(1);
  EXPECT_TRUE(Npc(kLetitiaNpcSlot).talking);
  EXPECT_TRUE(p.talking);
  EXPECT_EQ(Npc(kLetitiaNpcSlot).visits, 1);
  const auto text = DrawnText(DrawNpcWindow);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text[0], "レティーシア");
  bool blue = false;
  for (const auto& c : plat::headless::DrawLog())
    if (c.kind == plat::headless::DrawCall::Text) blue = blue || c.color == plat::MakeColor(150, 150, 250);
  EXPECT_TRUE(blue) << "her name plate is blue";
}

TEST_F(TalkTest, FionSpeaksInPairsAndHisWindowClosesOnTheEndMarker) {
  Companion& f = G().rec.companion;
  f.line = 25;
  f.hint = 1;
  StartFionSpeech();
  EXPECT_TRUE(Player().fionSpeaking);
  EXPECT_TRUE(f.speaking);
  // Six frames at one byte every second frame give 3 bytes typed. The two entries are the name
  // plate and the first line.
  auto text = DrawnText(DrawFionWindow, 6);
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(text[0], "フィオン");
  EXPECT_EQ(Talk().typed, 3);

  // It moves on a pair here even though typing was not complete.
  EXPECT_TRUE(AdvanceFionSpeech());
  EXPECT_EQ(Talk().firstLine, 2);
  EXPECT_TRUE(f.speaking);
  Talk().complete = 1;
  text = DrawnText(DrawFionWindow);
  EXPECT_EQ(text[1], "もう一つ");
  EXPECT_TRUE(AdvanceFionSpeech());
  EXPECT_FALSE(Player().fionSpeaking);
  EXPECT_FALSE(f.speaking);
  // Closing on the end marker also clears the hint flag.
  EXPECT_FALSE(f.hint);
  EXPECT_EQ(Talk().firstLine, 0);

  StartFionSpeech();
  f.linePending = 1;
  // Cancelling clears any pending line as well as both speaking flags.
  CancelFionSpeech();
  EXPECT_FALSE(Player().fionSpeaking);
  EXPECT_FALSE(f.speaking);
  EXPECT_FALSE(f.linePending);

  Npc(0).visits = 3;
  ResetVisits();
  EXPECT_EQ(Npc(0).visits, 0);
}

TEST_F(TalkTest, ItemNoticeNamesTheLastItemFound) {
  struct Case {
    std::vector<int> inventory;
    const char* message;
  };
  // The notice names the last inventory entry, read past a zero slot. An unknown code such as 999
  // leaves only the suffix.
  const Case cases[] = {
      {{300, 203}, "ある少年のメモ4を手に入れた"},
      {{203, 302}, "ひと組の鈴を手に入れた"},
      {{305, 0, 301}, "レティーシアの日記を手に入れた"},
      {{250, 999}, "を手に入れた"},
  };
  Player().itemNotice = 1;
  for (const Case& c : cases) {
    std::fill(std::begin(Player().inventory), std::end(Player().inventory), 0);
    for (std::size_t i = 0; i < c.inventory.size(); ++i) Player().inventory[i] = c.inventory[i];
    // The brightness is left dimmed on purpose. Every draw call must still come out at full red.
    plat::SetBrightness(175, 175, 175);  // as a ghost drawn last leaves it
    const auto text = DrawnText(DrawItemNotice);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0], c.message);
    for (const auto& call : plat::headless::DrawLog()) EXPECT_EQ(call.r, 255) << "windows are not dimmed";
  }
  Player().itemNotice = 0;
  EXPECT_TRUE(DrawnText(DrawItemNotice).empty());
}

TEST_F(TalkTest, MissingFilesKeepTheRecordsAndReportOnce) {
  // With the directory gone, each loader keeps the records it already has and writes one debug
  // line, two in all.
  std::filesystem::remove_all("data/excel/mob");
  Npc(0).visits = 2;
  plat::ClearDebugConsole();
  LoadNpcTalk();
  LoadObjectTalk();
  EXPECT_EQ(Npc(0).visits, 2);
  EXPECT_EQ(Utf8(Npc(0).lines[0][1][0]), "一行目");
  EXPECT_EQ(plat::DebugLines().size(), 2u);
}

TEST_F(TalkTest, DamagedFilesNeverReachBeyondTheirRecords) {
  // Seeded noise with commas, line ends, "@" and large or negative keys.
  std::uint32_t state = 12345;
  // This is a fixed-seed linear congruential generator, so every run writes the same 20 rounds of
  // 400 noise bytes to all three files.
  auto next = [&state] { return state = state * 1103515245u + 12345u; };
  const char pieces[][8] = {",", "\r\n", "\n", "@", "999999", "-7", "2", "12", "\x9c", "\x81"};
  for (int round = 0; round < 20; ++round) {
    std::string bytes;
    for (int i = 0; i < 400; ++i) {
      const std::uint32_t r = next() >> 16;
      // About a third of the picks are pieces that look like file structure. The rest are raw
      // bytes, including lead bytes that may start a two-byte character with no second byte.
      if (r % 3 == 0) bytes += pieces[r % 10];
      else bytes += static_cast<char>(r & 0xFF);
    }
    for (const char* path : {kNpcTalkPath, kObjectTalkPath, kFionTalkPath}) ScratchDir::Write(path, bytes);
    LoadNpcTalk();
    LoadObjectTalk();
    LoadFionTalk();
  }
  // Whatever was read, every page can be opened, paged through and closed.
  ExamineTalk(20, 137, 20, kWall);
  // However the pages were filled, 20 presses must be enough to close the butler's talk.
  for (int i = 0; i < 20 && Player().talking; ++i) {
    Press();
    DrawnText(DrawNpcWindow);
  }
  EXPECT_FALSE(Player().talking);
}

}  // namespace
}  // namespace vsp::test
