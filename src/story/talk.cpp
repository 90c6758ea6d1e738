// Conversations: the NPC, object and Fion talk files, the decide-key rules
// that open, advance and close a text, the typewriter and the four message
// windows at the bottom of the screen.
#include "story/talk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fighter/fighter.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "frame/table_reader.h"
#include "frame/text.h"
#include "story/mobs.h"
#include "world/world.h"

namespace vsp {

const char* const kNpcTalkPath = "data/excel/mob/NPC会話情報.txt";
const char* const kObjectTalkPath = "data/excel/mob/オブジェクト会話情報.txt";
const char* const kFionTalkPath = "data/excel/mob/フィオン会話情報.txt";

namespace {

using Lines = char (*)[kTextLineBytes];

// Kept squared so ContinueTalk can compare it with dx² + dy² + dz² without a square root: a player
// 120 px across and 160 px along gives 14400 + 25600 = 40000, which is still in reach because only
// a greater value drops the talk.
constexpr float kTalkReach2 = 40000.0f;  // 200 px: farther away the talk drops
// Leaves one byte of each line slot for the terminating zero, so drawn and fitted lines hold at
// most kTextLineBytes − 1 bytes.
constexpr int kLineLimit = kTextLineBytes - 1;

Character& Player() { return G().rec.fighters[0]; }

// A line slot past the page, or one that starts with the marker, ends the text.
bool EndsText(Lines lines, int i) {
  // The range tests run before the slot is read, so an index past either end counts as the end of
  // the text and never touches memory outside the page.
  return i < 0 || i >= kTextLinesPerPage || static_cast<unsigned char>(lines[i][0]) == kEndOfText;
}

// Bounded by kLineLimit, so a slot without a terminating zero still yields at most that many
// bytes.
int LineLength(const char* line) { return static_cast<int>(strnlen(line, kLineLimit)); }

// The page an NPC shows now: its chapter is the player's, its page the
// number of visits.
Lines NpcPage(NpcRecord& n) {
  // The clamps keep a chapter or visit count read back from a saved game inside the arrays.
  // OpenNpc raises visits before the window reads the page, so a first visit (visits 0 → 1) reads
  // page 1.
  const int chapter = std::clamp(Player().chapter, 0, kNpcChapters - 1);
  const int page = std::clamp(n.visits, 0, kNpcPages - 1);
  return n.lines[chapter][page];
}

Lines FionPage() {
  Companion& fion = G().rec.companion;
  // An out-of-range line index gives nullptr, which DrawTextWindow draws as an empty window and
  // AdvanceFionSpeech treats as a text that closes.
  if (fion.line < 0 || fion.line >= kFionLineIds) return nullptr;
  return fion.fionLines[fion.line];
}

void StartTyping() {
  TalkState& t = G().rec.talk;
  // One TalkState serves the NPC, object and Fion windows alike, so starting any text resets the
  // typewriter for all of them.
  t.typed = 0;
  t.complete = 0;
  t.firstLine = 0;
}

// The second press of a text: the first completes it, the next shows the
// following pair or closes it. Returns true when the text closed.
bool AdvanceText(Lines lines) {
  TalkState& t = G().rec.talk;
  // The first press on a text that is still typing only shows the rest of the pair; the page does
  // not move.
  t.typed = 0;
  if (!t.complete) {
    t.complete = 1;
    return false;
  }
  const bool closes = lines == nullptr || EndsText(lines, t.firstLine + 2);
  t.firstLine += 2;
  t.complete = 0;
  if (closes) t.firstLine = 0;
  PlaySe(SeTalkClick);
  return closes;
}

void OpenNpc(NpcRecord& n) {
  // The cap of 3 limits how far the page index can climb. DropTalk takes one visit back off when
  // the text is dropped.
  n.visits = std::min(n.visits + 1, 3);
  StartTyping();
  n.talking = 1;
  Player().talking = 1;
}

// The butler and the master turn to face the player who speaks to them.
void TurnToPlayer(int cellX, int code, int cellY, int cellZ) {
  int first = 0;
  // The codes come in runs of four, one per side faced. The code placed in the cell must lie in
  // the same run as `code`, or nothing is changed.
  if (code >= 137 && code <= 140) first = 137;
  else if (code >= 141 && code <= 144) first = 141;
  else return;
  const int placed = CharacterCode(cellX, cellY, cellZ);
  if (placed < first || placed > first + 3) return;
  // Only the first axis that differs is used, x before y. With first 137 and the player east of
  // the cell, side 3 makes the code 140. A player on the same cell leaves the code as it is.
  const int px = CellOf(Player().x), py = CellOf(Player().y);
  int side;
  if (px < cellX) side = 1;
  else if (px > cellX) side = 3;
  else if (py > cellY) side = 0;
  else if (py < cellY) side = 2;
  else return;
  SetCharacterCode(cellX, cellY, cellZ, first + side);
}

// One frame of the typewriter of a window.
void Type(std::int32_t& frameCounter, bool everyFrame) {
  TalkState& t = G().rec.talk;
  // The counter runs from 0 to 9. When everyFrame is false, typing happens only on the even
  // values, so one byte is added every other frame.
  frameCounter = (frameCounter + 1) % 10;
  if (t.complete) return;
  if (everyFrame || frameCounter % 2 == 0) ++t.typed;
  // The cap ends the typing after 80 steps even when the lines are longer, so a long pair never
  // types for more than 80 steps.
  if (t.typed >= kTypedCap) {
    t.typed = 0;
    t.complete = 1;
  }
}

void DrawPrefix(int x, int y, const char* line, int bytes, FontHandle font) {
  char buffer[kTextLineBytes];
  // Clamped so the copy and its terminator fit in the buffer. A count of zero or less draws
  // nothing.
  const int n = std::clamp(bytes, 0, kLineLimit);
  if (n == 0) return;
  std::memcpy(buffer, line, static_cast<std::size_t>(n));
  buffer[n] = 0;
  plat::DrawText(x, y, buffer, plat::MakeColor(250, 250, 250), font);
}

void DrawWindowArt() {
  const StoryImages& im = G().rec.storyImages;
  // The windows are never dimmed, whatever the last actor left behind.
  plat::SetBrightness(255, 255, 255);
  // The bar is drawn translucent at alpha 150. The blend is then set back to none, so the frame
  // and the text after it are drawn opaque. A negative handle skips that image.
  plat::SetBlend(plat::BlendAlpha, 150);
  if (im.talkBar >= 0) plat::DrawImage(120, 360, im.talkBar, 1);
  plat::SetBlend(plat::BlendNone, 0);
  if (im.talkFrame >= 0) plat::DrawImage(120, 360, im.talkFrame, 1);
}

// The window with a name plate and the two lines from `firstLine`, typed
// byte by byte until complete.
void DrawTextWindow(Lines lines, const char* name, plat::Color nameColour) {
  TalkState& t = G().rec.talk;
  const FontHandle font = G().rec.storyImages.talkFont;
  DrawWindowArt();
  if (name) plat::DrawText(130, 370, name, nameColour, font);
  // The name plate is drawn before this test, so a missing page still shows the window and its
  // name.
  if (lines == nullptr || t.firstLine < 0 || t.firstLine >= kTextLinesPerPage) return;
  const char* a = lines[t.firstLine];
  // When the second slot ends the text, it is drawn as empty, so a page with an odd number of
  // lines shows one line in its last pair.
  const char* b = EndsText(lines, t.firstLine + 1) ? "" : lines[t.firstLine + 1];
  if (static_cast<unsigned char>(a[0]) == kEndOfText) a = "";
  const int lengthA = LineLength(a), lengthB = LineLength(b);
  // typed counts bytes across both lines, first A and then B. With lengthA 20, lengthB 10 and
  // typed 25, A is drawn whole and the first 5 bytes of B are drawn.
  if (t.complete) {
    DrawPrefix(130, 400, a, lengthA, font);
    DrawPrefix(130, 430, b, lengthB, font);
    return;
  }
  DrawPrefix(130, 400, a, std::min(t.typed, lengthA), font);
  // The typed count comes back from a saved game: never past the line's end.
  if (t.typed > lengthA) DrawPrefix(130, 430, b, std::min(t.typed - lengthA, lengthB), font);
  // Once typed passes both lengths (31 in the example), the pair is marked complete. This lets
  // short lines finish before the kTypedCap limit.
  if (t.typed > lengthA + lengthB) {
    t.complete = 1;
    t.typed = 0;
  }
}

int FirstTalkingNpc() {
  // Only the lowest talking slot is returned. Drawing, continuing and dropping all act on that one
  // NPC.
  for (int i = 0; i < kNpcSlots; ++i) {
    if (G().rec.npcs[i].talking) return i;
  }
  return -1;
}

int FirstTalkingObject() {
  for (int i = 0; i < kTalkObjectSlots; ++i) {
    if (G().rec.talkObjects[i].talking) return i;
  }
  return -1;
}

// Drops an open NPC or object text: the NPC shows the same page next time.
void DropTalk(NpcRecord* npc, TalkObject* object) {
  if (npc) {
    // Undoes the increment from OpenNpc, with a floor of 0, and clears the typewriter through
    // StartTyping.
    npc->visits = std::max(0, npc->visits - 1);
    npc->talking = 0;
  }
  if (object) object->talking = 0;
  Player().talking = 0;
  StartTyping();
}

// The facing cell and its two neighbours across the facing, for each facing.
constexpr int kFrontCells[8][3][2] = {
    {{-1, 1}, {0, 1}, {1, 1}},    {{-1, -1}, {0, -1}, {1, -1}}, {{1, -1}, {1, 0}, {1, 1}},
    {{-1, -1}, {-1, 0}, {-1, 1}}, {{-1, 0}, {-1, 1}, {0, 1}},   {{1, 0}, {1, 1}, {0, 1}},
    {{0, -1}, {1, -1}, {1, 0}},   {{0, -1}, {-1, -1}, {-1, 0}},
};

// The last item picked up: the last entry before the first empty one.
int LastItem(const Character& c) {
  // Entries are read in order, and the first zero or negative entry stops the scan. An empty
  // inventory returns 0, which matches no named item.
  int last = 0;
  for (const std::int32_t entry : c.inventory) {
    if (entry <= 0) break;
    last = entry;
  }
  return last;
}

}  // namespace

const char* FitTalkLine(const TextField& field, char (&fitted)[kTextLineBytes], const char* path) {
  // A line that fits is returned as it stands and `fitted` is left untouched. Callers must use the
  // returned pointer while `fitted` is alive, as CopyLine does right away.
  if (field.length <= kLineLimit) return field.text;
  const std::size_t keep = SjisPrefix(field.text, kLineLimit);
  // Zero-filling first leaves the cut prefix terminated, since keep is at most kLineLimit.
  std::memset(fitted, 0, sizeof(fitted));
  std::memcpy(fitted, field.text, keep);
  plat::DebugPrintf("%s %s:%d (%d > %d)\n", Sjis("台詞が長すぎるため切り詰めました:"), Sjis(path), field.line,
                    field.length, kLineLimit);
  return fitted;
}

std::size_t SjisPrefix(const char* text, std::size_t limit) {
  std::size_t i = 0;
  // Bytes 0x81–0x9F and 0xE0–0xFC start two-byte characters. A lead byte directly before the
  // terminator counts as one byte, so the scan never reads past the zero. With limit 5 and text
  // "AB" followed by two double-byte characters, i goes 0 → 1 → 2 → 4; the next step would reach
  // 6, so 4 is returned.
  while (text[i] != 0) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    const std::size_t width = lead && text[i + 1] != 0 ? 2 : 1;
    if (i + width > limit) break;
    i += width;
  }
  return i;
}

// ---------------------------------------------------------------------------
// The talk files

void LoadNpcTalk() {
  GameRecords& r = G().rec;
  MarkTextsChanged();
  // Each row holds the NPC code in field 0, the chapter in field 1 and the page in field 2, with
  // text lines from field 3 on. A new code clears the chapter and page, so lines are written only
  // once all three are valid.
  int slot = -1, chapter = -1, page = -1;
  auto page_ = [&]() -> Lines {
    if (slot < 0 || chapter < 0 || chapter >= kNpcChapters || page < 0 || page >= kNpcPages) return nullptr;
    return r.npcs[slot].lines[chapter][page];
  };
  const bool read = ReadTextTable(
      kNpcTalkPath,
      [&](int index, const TextField& field) {
        if (index == 0) {
          slot = FindNpc(std::atoi(field.text));
          chapter = page = -1;
        } else if (index == 1) {
          chapter = std::atoi(field.text);
        } else if (index == 2) {
          page = std::atoi(field.text);
        } else if (Lines lines = page_(); lines && index - 3 < kTextLinesPerPage) {
          char fitted[kTextLineBytes];
          CopyLine(lines[index - 3], FitTalkLine(field, fitted, kNpcTalkPath));
        }
      },
      [&](int fields, bool) {
        if (Lines lines = page_()) WriteEndMarkers(lines, kTextLinesPerPage, std::max(0, fields - 2));
        // Cleared at each row end so that a row with missing header fields cannot write into the
        // previous row's page.
        slot = chapter = page = -1;
      });
  // Talk flags and visits are reset only after a successful read. MarkTextsChanged has already run
  // either way.
  if (!read) return;
  for (NpcRecord& n : r.npcs) {
    n.talking = 0;
    n.visits = 0;
  }
}

void LoadObjectTalk() {
  GameRecords& r = G().rec;
  MarkTextsChanged();
  // Code 0 means no entry is open. Each line is copied to every object that shares the code, so
  // objects placed with the same code show the same text.
  int code = 0;
  const bool read = ReadTextTable(
      kObjectTalkPath,
      [&](int index, const TextField& field) {
        if (index == 0) {
          code = std::atoi(field.text);
          return;
        }
        if (index - 1 >= kTextLinesPerPage) return;
        char fitted[kTextLineBytes];
        const char* line = FitTalkLine(field, fitted, kObjectTalkPath);
        for (TalkObject& o : r.talkObjects) {
          if (o.code == code && code != 0) CopyLine(o.lines[index - 1], line);
        }
      },
      [&](int fields, bool atEnd) {
        // An entry cut off by the end of the file keeps its last slot.
        if (atEnd && fields >= kTextLinesPerPage - 1) return;
        for (TalkObject& o : r.talkObjects) {
          if (o.code == code && code != 0) WriteEndMarkers(o.lines, kTextLinesPerPage, fields);
        }
        code = 0;
      });
  if (!read) return;
  for (TalkObject& o : r.talkObjects) o.talking = 0;
}

void LoadFionTalk() {
  // The companion is reset before the read, and the read's result is not checked. If the file is
  // missing, the lines stay as ResetCompanion left them.
  ResetCompanion();
  Companion& fion = G().rec.companion;
  int id = -1;
  ReadTextTable(
      kFionTalkPath,
      [&](int index, const TextField& field) {
        if (index == 0) {
          id = std::atoi(field.text);
          return;
        }
        // Rows with an id out of range, and lines past the page, are skipped. Without this, the id
        // would index fionLines out of bounds.
        if (id < 0 || id >= kFionLineIds || index - 1 >= kTextLinesPerPage) return;
        char fitted[kTextLineBytes];
        CopyLine(fion.fionLines[id][index - 1], FitTalkLine(field, fitted, kFionTalkPath));
      },
      [&](int fields, bool) {
        if (id >= 0 && id < kFionLineIds) WriteEndMarkers(fion.fionLines[id], kTextLinesPerPage, fields);
        id = -1;
      });
}

// ---------------------------------------------------------------------------
// Opening, advancing and closing

void ExamineTalk(int cellX, int code, int cellY, int cellZ) {
  GameRecords& r = G().rec;
  Character& p = Player();
  // A person turns to face the player before the NPC lookup, so even a code with no NPC slot is
  // turned. The first press only opens the text; later presses go through AdvanceText.
  if (IsPersonCode(code)) {
    TurnToPlayer(cellX, code, cellY, cellZ);
    const int slot = FindNpc(code);
    if (slot < 0) return;
    NpcRecord& n = r.npcs[slot];
    if (!n.talking) {
      OpenNpc(n);
      return;
    }
    if (AdvanceText(NpcPage(n))) {
      n.talking = 0;
      p.talking = 0;
    }
    return;
  }
  // Objects are matched by cell, and only the first object at that cell is used.
  for (TalkObject& o : r.talkObjects) {
    if (o.cellX != cellX || o.cellY != cellY || o.cellZ != cellZ) continue;
    if (!o.talking) {
      StartTyping();
      o.talking = 1;
      p.talking = 1;
      if (o.code == 440) PlaySe(SeGhostSong);
      return;
    }
    if (AdvanceText(o.lines)) {
      o.talking = 0;
      p.talking = 0;
    }
    return;
  }
}

bool LetitiaInFront() {
  const Character& p = Player();
  const NpcRecord& letitia = G().rec.npcs[kLetitiaNpcSlot];
  // A player on another level, or with a facing outside 0 to 7 (which would index past
  // kFrontCells), never finds Letitia.
  if (CellOf(p.z) != letitia.cellZ || p.facing < 0 || p.facing > 7) return false;
  const int x = CellOf(p.x), y = CellOf(p.y);
  for (const auto& cell : kFrontCells[p.facing]) {
    if (x + cell[0] == letitia.cellX && y + cell[1] == letitia.cellY) return true;
  }
  return false;
}

void TryTalkToLetitia(int decide) {
  if (!LetitiaInFront()) return;
  NpcRecord& letitia = G().rec.npcs[kLetitiaNpcSlot];
  // Only decide 1 opens the text, and never reopens one already open. Any other value sets the
  // player's emote.
  if (decide == 1) {
    if (!letitia.talking) OpenNpc(letitia);
  } else {
    Player().emote = 1;
  }
}

bool IsOpenConversation(int cellX, int code, int cellY, int cellZ) {
  GameRecords& r = G().rec;
  if (IsPersonCode(code)) {
    const int slot = FindNpc(code);
    // For objects, the first object at the cell gives the answer. A cell with no object gives
    // false.
    return slot >= 0 && r.npcs[slot].talking;
  }
  for (const TalkObject& o : r.talkObjects) {
    if (o.cellX == cellX && o.cellY == cellY && o.cellZ == cellZ) return o.talking;
  }
  return false;
}

bool ContinueTalk(int player, int decide) {
  GameRecords& r = G().rec;
  // A player index out of range falls back to fighter 0.
  Character& p = r.fighters[player >= 0 && player < kFighterSlots ? player : 0];
  NpcRecord* npc = nullptr;
  TalkObject* object = nullptr;
  // An open NPC text takes precedence over an open object text.
  const int n = FirstTalkingNpc();
  if (n >= 0) {
    npc = &r.npcs[n];
  } else if (const int o = FirstTalkingObject(); o >= 0) {
    object = &r.talkObjects[o];
  } else {
    return false;
  }
  const int cellX = npc ? npc->cellX : object->cellX;
  const int cellY = npc ? npc->cellY : object->cellY;
  const int cellZ = npc ? npc->cellZ : object->cellZ;
  // The distance is measured from the cell's centre in x and y and from its floor in z.
  const float dx = p.x - static_cast<float>(cellX * kCellSize + kHalfCell);
  const float dy = p.y - static_cast<float>(cellY * kCellSize + kHalfCell);
  const float dz = p.z - static_cast<float>(cellZ * kCellSize);
  if (dx * dx + dy * dy + dz * dz > kTalkReach2) {
    // Walking away drops the talk; the same page shows next time.
    DropTalk(npc, object);
    return false;
  }
  // The reach test runs on every call, so walking away drops the text even when no key is pressed.
  // Only decide 1 advances the text.
  if (decide != 1) return false;
  ExamineTalk(cellX, npc ? npc->code : object->code, cellY, cellZ);
  return true;
}

void StartFionSpeech() {
  StartTyping();
  Player().fionSpeaking = 1;
  G().rec.companion.speaking = 1;
}

bool AdvanceFionSpeech() {
  TalkState& t = G().rec.talk;
  Companion& fion = G().rec.companion;
  const Lines lines = FionPage();
  // Unlike AdvanceText, there is no step that first completes the pair: each call moves straight
  // to the next pair, and the result is always true.
  const bool closes = lines == nullptr || EndsText(lines, t.firstLine + 2);
  t.firstLine += 2;
  t.complete = 0;
  t.typed = 0;
  if (closes) {
    t.firstLine = 0;
    Player().fionSpeaking = 0;
    fion.speaking = 0;
    // The hint flag is cleared only when the speech closes here.
    fion.hint = 0;
  }
  PlaySe(SeTalkClick);
  return true;
}

void CancelFionSpeech() {
  Companion& fion = G().rec.companion;
  Player().fionSpeaking = 0;
  fion.speaking = 0;
  // Cancelling also clears linePending, which a normal close through AdvanceFionSpeech leaves as
  // it is.
  fion.linePending = 0;
  StartTyping();
}

void DropConversations() {
  GameRecords& r = G().rec;
  const int n = FirstTalkingNpc();
  const int o = FirstTalkingObject();
  // The player flag alone is enough to call DropTalk, so a talking flag left with no open text is
  // cleared too.
  if (n >= 0 || o >= 0 || Player().talking) {
    DropTalk(n >= 0 ? &r.npcs[n] : nullptr, o >= 0 ? &r.talkObjects[o] : nullptr);
  }
  if (Player().fionSpeaking || r.companion.speaking) CancelFionSpeech();
}

void CloseMessageWindows() {
  DropConversations();
  Player().itemNotice = 0;
}

void ResetVisits() {
  for (NpcRecord& n : G().rec.npcs) n.visits = 0;
}

// ---------------------------------------------------------------------------
// The windows

void DrawNpcWindow() {
  GameRecords& r = G().rec;
  const int slot = FirstTalkingNpc();
  if (slot < 0) return;
  NpcRecord& n = r.npcs[slot];
  // NPC and Fion text types every other frame and object text every frame. Each window has its own
  // frame counter, but all three share the typed count.
  Type(r.talk.npcFrame, false);
  const plat::Color colour =
      slot == kLetitiaNpcSlot ? plat::MakeColor(150, 150, 250) : plat::MakeColor(250, 250, 200);
  DrawTextWindow(NpcPage(n), n.name, colour);
}

void DrawObjectWindow() {
  GameRecords& r = G().rec;
  const int slot = FirstTalkingObject();
  if (slot < 0) return;
  Type(r.talk.objectFrame, true);
  // Object texts have no name plate, so the colour passed is unused.
  DrawTextWindow(r.talkObjects[slot].lines, nullptr, 0);
}

void DrawFionWindow() {
  GameRecords& r = G().rec;
  if (!Player().fionSpeaking) return;
  Type(r.talk.fionFrame, false);
  DrawTextWindow(FionPage(), Sjis("フィオン"), plat::MakeColor(250, 250, 150));
}

void DrawItemNotice() {
  const Character& p = Player();
  if (!p.itemNotice) return;
  // Items not in the switch keep the empty name.
  const int item = LastItem(p);
  const char* name = "";
  switch (item) {
    case 300: name = "星の形をした宝石"; break;
    case 301: name = "鍵状の何か"; break;
    case 302: name = "ひと組の鈴"; break;
    case 303: name = "ジョセフの日記"; break;
    case 304: name = "クローディアの日記"; break;
    case 305: name = "レティーシアの日記"; break;
    default: break;
  }
  char message[128];
  // Items 200 to 299 share one name followed by a number, item − 199, so item 203 shows 4.
  if (item >= 200 && item <= 299) {
    std::snprintf(message, sizeof(message), Sjis("%s%dを手に入れた"), Sjis("ある少年のメモ"), item - 199);
  } else {
    // snprintf with sizeof(message) cuts any message longer than 127 bytes, so the buffer cannot
    // overflow.
    std::snprintf(message, sizeof(message), Sjis("%sを手に入れた"), Sjis(name));
  }
  DrawWindowArt();
  plat::DrawText(130, 400, message, plat::MakeColor(250, 250, 250), G().rec.storyImages.talkFont);
}

}  // namespace vsp
