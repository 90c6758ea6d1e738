/*
 * Runs the story ranking screen in three modes kept in the shared RankingState: a score summary, a
 * name-entry grid and the top list. RankingInput dispatches each frame's input on rankMode, and
 * DrawRanking draws the same mode from the same state. A summary that places in the table inserts
 * a record and moves to name entry; finishing the name queues an asynchronous write of the score
 * file, whose result arrives through ScoreWritten. LoadScoreFile reads the file back and checks
 * each record against a check value chained through a running sum. LoadRankingAssets must run
 * before PrepareRankingTexts and DrawRanking, which use its fonts and images.
 */
#include "frontend/ranking.h"

#include <cstring>
#include <string>

#include "frame/data_check.h"
#include "frame/file_io.h"
#include "frame/input.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "frame/text.h"
#include "platform/platform.h"

namespace vsp {

namespace {

// Constants of the score file's check value: modulus of record k is
// kModulus0 + k * kModulusStep, offset kOffsetStep * k.
constexpr std::int32_t kModulus0 = 8191;
constexpr std::int32_t kModulusStep = 7;
constexpr std::int32_t kOffsetStep = 3;

// Grid characters: cell i is column i / 7, row i % 7. The lower-case table
// is the same string from index 40 on.
constexpr char kGridTable[] = "17ABCDE28FGHIJ39KLMNO40PQRST5!UVWXY6@Z ---abcde--fghij--klmno--pqrst--uvwxy--z";
// The string with its terminator must fit in upperTable; LoadRankingAssets copies it without the
// terminator.
static_assert(sizeof(kGridTable) - 1 + 1 <= sizeof(RankingState::upperTable));
constexpr int kCellDelete = 39;
constexpr int kCellCase = 40;
constexpr int kCellEnd = 41;
constexpr int kNameMax = 9;

// Columns 0 to 4, rows 2 to 6, plus cell 37; e.g. cell 9 (column 1, row 2) is a letter, while cell
// 7 (row 0) is not and keeps one case.
bool IsLetterCell(int cell) { return (cell / 7 <= 4 && cell % 7 >= 2) || cell == 37; }

// The low half is widened through uint32 so its sign bit does not spill into the high half.
std::int64_t RecordTime(const RankRecord& r) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.clearTimeHigh)) << 32) |
                                   static_cast<std::uint32_t>(r.clearTimeLow));
}

void SetRecordTime(RankRecord& r, std::int64_t t) {
  const auto u = static_cast<std::uint64_t>(t);
  r.clearTimeLow = static_cast<std::int32_t>(static_cast<std::uint32_t>(u));
  r.clearTimeHigh = static_cast<std::int32_t>(static_cast<std::uint32_t>(u >> 32));
}

void Text(int x, int y, const char* utf8, int r, int g, int b, plat::FontHandle font) {
  plat::DrawText(x, y, Sjis(utf8), plat::MakeColor(r, g, b), font);
}

// The score screen's fixed labels, which the ranking shows all at once as
// the credits end.
struct ScoreLabel {
  int x, y;
  const char* utf8;
  int r, g, b;
  bool title;  // the title font, else the large one
};
constexpr ScoreLabel kScoreTitle{280, 20, "Score", 250, 250, 200, true};
constexpr ScoreLabel kScoreClearTime{100, 100, "Clear time", 250, 200, 250, false};
constexpr ScoreLabel kScoreGiveUp{140, 250, "give up", 250, 200, 200, false};
constexpr ScoreLabel kScoreTotal{150, 350, "Total", 200, 200, 250, true};
constexpr int kScoreValue[3] = {200, 250, 200};  // the colour of the times and counts

void Text(const ScoreLabel& l, const RankingImages& im) {
  Text(l.x, l.y, l.utf8, l.r, l.g, l.b, l.title ? im.fontRankTitle : im.fontRankLarge);
}

// hh'mm'ss''ff at the given x positions (hours, ', minutes, ', seconds, '', fraction).
void DrawTime(std::int64_t t, const int (&x)[7], int y, plat::Color c, plat::FontHandle font) {
  // Units are 1,000,000 per second; e.g. t = 3723450000 gives hours 1, minutes 2, seconds 3,
  // tenths 4, hundredths 5, drawn as 01'02'03''45.
  const std::int64_t hours = t / 3600000000LL;
  const std::int64_t r = t % 3600000000LL;
  const int minutes = static_cast<int>(r / 60000000);
  const int seconds = static_cast<int>((r % 60000000) / 1000000);
  const int tenths = static_cast<int>((r % 1000000) / 100000);
  const int hundredths = static_cast<int>((r % 100000) / 10000);
  plat::DrawTextF(x[0], y, c, font, "%.2d", static_cast<int>(hours));
  plat::DrawText(x[1], y, "'", c, font);
  plat::DrawTextF(x[2], y, c, font, "%.2d", minutes);
  plat::DrawText(x[3], y, "'", c, font);
  plat::DrawTextF(x[4], y, c, font, "%.2d", seconds);
  plat::DrawText(x[5], y, "''", c, font);
  plat::DrawTextF(x[6], y, c, font, "%d%d", tenths, hundredths);
}

// Runs once per summary: summaryDone stays set until SummaryInput sees decide. Inventory entries
// equal to 300 add to trophyTotal, and story values equal to 1 add to giveUpTotal.
void ComputeSummary() {
  GameRecords& r = G().rec;
  RankingState& s = r.ranking;
  if (s.summaryDone) return;
  s.summaryDone = 1;
  s.clearTime = r.story.playTime;
  const Character& hero = r.fighters[0];
  for (std::int32_t item : hero.inventory) s.trophyTotal += item == 300 ? 1 : 0;
  for (std::int32_t v : hero.storyValues) s.giveUpTotal += v == 1 ? 1 : 0;
  s.clearScore = ClearScore(s.trophyTotal, s.giveUpTotal, s.clearTime);
}

// The score file on its way to the disk. One write is queued at a time (a
// new one first waits for the one before), so the image is free whenever a
// write is queued.
RankRecord gScoreImage[kRankEntries];
// State shared between a queued write and its report in ScoreWritten.
struct ScoreWrite {
  bool fromEntry = false;  // the name entry answers with a sound
  bool saved = false;      // the result of the last write reported
};
ScoreWrite gScoreWrite;

// Called when the writer reports; 1 means written. A failure sets scoreNotSaved, which the list
// shows.
void ScoreWritten(int written) {
  gScoreWrite.saved = written == 1;
  G().rec.ranking.scoreNotSaved = gScoreWrite.saved ? 0 : 1;
  if (gScoreWrite.fromEntry) PlaySe(gScoreWrite.saved ? SeOpen : SeCancel);
}

// Computes the check values and hands the table to the writer thread.
void QueueScoreSave(bool fromEntry) {
  // Waits for the previous write so gScoreImage is not overwritten while it is still being
  // written.
  FinishFileWrites();
  RankRecord* table = G().rec.rankTable.records;
  std::int32_t sum = 0;
  // Records must be visited in order from a zero sum, since each check value depends on every
  // record before it.
  for (int k = 0; k < kRankEntries; ++k) table[k].check = RankCheckValue(table[k], k, sum);
  std::memcpy(gScoreImage, table, sizeof(gScoreImage));
  gScoreWrite.fromEntry = fromEntry;
  const QueuedWrite write = {kScorePath, gScoreImage, sizeof(gScoreImage)};
  QueueFileWrites(&write, 1, ScoreWritten);
}

void SummaryInput() {
  GameRecords& r = G().rec;
  RankingState& s = r.ranking;
  ComputeSummary();
  if (!Pressed(0, ActDecide)) return;
  s.summaryDone = 0;
  s.rankMode = 1;
  RankRecord* records = r.rankTable.records;
  // A score equal to the last entry still places; only a lower one goes straight to the list.
  if (s.clearScore < records[kRankEntries - 1].score) {
    s.rankMode = 2;
  } else {
    // Stops at the first record scoring at most the new score, so the new record goes above ties;
    // e.g. scores 500, 400, 300 and a new 400 give rank 1. The loop cannot run past the end, since
    // the last record's score is at most the new one.
    int i = 0;
    while (i < kRankEntries && records[i].score > s.clearScore) ++i;
    s.newRank = i;
    // Shifting from the end drops the last record. The new record keeps the pushed-down record's
    // name until name entry copies nameBuffer over it.
    for (int k = kRankEntries - 1; k > i; --k) records[k] = records[k - 1];
    records[i].score = s.clearScore;
    SetRecordTime(records[i], s.clearTime);
    s.nameLength = 0;
    std::memset(s.nameBuffer, 0, sizeof(s.nameBuffer));
  }
  PlaySe(SeDecide);
}

void NameEntryInput() {
  GameRecords& r = G().rec;
  RankingState& s = r.ranking;
  int& c = s.gridCursor;
  // The grid has 42 cells in 6 columns of 7 rows.
  if (c < 0 || c > kCellEnd) c = 0;
  if (Pressed(0, ActUp)) {
    // Up and down wrap within a column; e.g. up from cell 7 (row 0) goes to cell 13.
    c += c % 7 == 0 ? 6 : -1;
    PlaySe(SeCursor);
  }
  if (Pressed(0, ActDown)) {
    c += c % 7 == 6 ? -6 : 1;
    PlaySe(SeCursor);
  }
  if (Pressed(0, ActLeft)) {
    // Left and right wrap across the 6 columns; e.g. left from cell 3 goes to cell 38, and right
    // from 41 goes to 6.
    c += c / 7 == 0 ? 35 : -7;
    PlaySe(SeCursor);
  }
  if (Pressed(0, ActRight)) {
    c += c / 7 == 5 ? -35 : 7;
    PlaySe(SeCursor);
  }
  const bool decide = Pressed(0, ActDecide);
  // With an empty name this only rewrites the terminator at index 0.
  if (Pressed(0, ActJump) || Pressed(0, ActShield) || (decide && c == kCellDelete)) {
    if (s.nameLength > 0) --s.nameLength;
    s.nameBuffer[s.nameLength] = 0;
    PlaySe(SeCancel);
  }
  if (!decide || c == kCellDelete) return;
  if (c == kCellCase) {
    s.lowerCase = s.lowerCase ? 0 : 1;
    PlaySe(SeOpen);
  } else if (c == kCellEnd) {
    s.rankMode = 2;
    s.lowerCase = 0;
    s.nameLength = 0;
    s.justEntered = 1;
    RankRecord& rec = r.rankTable.records[s.newRank];
    std::memcpy(rec.name, s.nameBuffer, sizeof(rec.name));
    rec.name[sizeof(rec.name) - 1] = 0;
    // The entry answers when the file is written, in the next frame.
    QueueScoreSave(true);
    c = 0;
  } else {
    // A full name of 9 characters has its last character replaced rather than growing further.
    if (s.nameLength >= kNameMax) s.nameLength = kNameMax - 1;
    s.nameBuffer[s.nameLength] = GridCharacter(c, s.lowerCase != 0);
    ++s.nameLength;
    s.nameBuffer[s.nameLength] = 0;
    PlaySe(SeOpen);
  }
}

// The cursor cell is drawn larger and brighter.
void DrawGridCell(int cell, bool cursor, bool lowerCase) {
  const RankingImages& im = G().rec.rankingImages;
  const plat::FontHandle font = cursor ? im.fontRankLarge : im.fontRankSmall;
  const plat::Color color = cursor ? plat::MakeColor(250, 200, 200) : plat::MakeColor(200, 150, 150);
  if (cell == kCellCase) {
    plat::DrawText(350, 350, "a/A", color, font);
    return;
  }
  if (cell == kCellEnd) {
    plat::DrawText(350, 380, "END", color, font);
    return;
  }
  const int x = 200 + 30 * (cell / 7);
  // Rows 0 and 1 are lifted 20 pixels; e.g. cell 9 draws at (230, 260) and cell 0 at (200, 180).
  const int y = 200 + 30 * (cell % 7) - (cell % 7 <= 1 ? 20 : 0);
  if (cell == kCellDelete) {
    plat::DrawText(x, y, Sjis("←"), color, font);
    return;
  }
  const char text[2] = {GridCharacter(cell, lowerCase), 0};
  plat::DrawText(x, y, text, color, font);
}

}  // namespace

std::int32_t RankCheckValue(const RankRecord& record, int k, std::int32_t& runningSum) {
  // Wrapping 32-bit arithmetic, as the file format defines it.
  std::uint32_t s = static_cast<std::uint32_t>(runningSum);
  // Each byte counts as signed, so bytes above 127 subtract whatever the signedness of char.
  for (char b : record.name) s += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(b)));
  // Only the low half of the time, divided by 100 and truncated toward zero, enters the sum.
  s += static_cast<std::uint32_t>(record.clearTimeLow / 100);
  s += static_cast<std::uint32_t>(record.score);
  runningSum = static_cast<std::int32_t>(s);
  const std::int32_t modulus = kModulus0 + k * kModulusStep;
  // A negative running sum gives a negative remainder, so the result can be negative. E.g. k = 1
  // and a sum of 10000 give modulus 8198 and 3 + 1802 = 1805.
  return k * kOffsetStep + runningSum % modulus;
}

// One point off per 10 seconds in DrawTime's units. E.g. 10 trophies, 1 give-up and one hour
// (3600000000) give 60 - 360 - 360 + 3600 = 2940. Only the low end is clamped.
std::int32_t ClearScore(std::int32_t trophies, std::int32_t giveUps, std::int64_t clearTime) {
  const std::int64_t penalty = clearTime > 0 ? clearTime / 10000000 : 0;
  const std::int64_t score = (trophies > 0 ? 6LL * trophies : 0) - (giveUps > 0 ? 360LL * giveUps : 0) - penalty + 3600;
  if (score < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(score);
}

char GridCharacter(int cell, bool lowerCase) {
  // Cells 39 to 41 (delete, case, end) and any out-of-range cell give a space.
  if (cell < 0 || cell > 38) return ' ';
  return lowerCase && IsLetterCell(cell) ? kGridTable[cell + 40] : kGridTable[cell];
}

void LoadRankingAssets() {
  GameRecords& r = G().rec;
  RankingImages& im = r.rankingImages;
  im.background = plat::LoadImage("data/graphics/background/タイトル背景2.png");
  im.veil = plat::LoadImage("data/graphics/title/タイトル暗幕用.png");
  im.trophy = plat::LoadImage("data/graphics/map/トロフィー1.png");
  const char* face = Sjis("きろ字");
  im.fontRankTitle = plat::CreateFont(face, 30, 7, plat::FontAntialiasEdge);
  im.fontRankSmall = plat::CreateFont(face, 20, 7, plat::FontAntialiasEdge);
  im.fontRankLarge = plat::CreateFont(face, 25, 8, plat::FontAntialiasEdge);
  // Both tables receive their characters without a terminator.
  std::memcpy(r.ranking.upperTable, kGridTable, sizeof(kGridTable) - 1);
  std::memcpy(r.ranking.lowerTable, kGridTable + 40, sizeof(kGridTable) - 1 - 40);
}

void LoadScoreFile() {
  // Waits for a pending write so the file read is the last one written.
  FinishFileWrites();
  RankRecord file[kRankEntries];
  // Zeroing leaves records past the end of a short file as zeros.
  std::memset(file, 0, sizeof(file));
  const std::int64_t n = ReadFilePrefix(kScorePath, file, sizeof(file));
  // On a read failure the table in memory is left as it was.
  if (n < 0) return;
  RankRecord* table = G().rec.rankTable.records;
  std::int32_t sum = 0;
  bool damaged = false;
  for (int k = 0; k < kRankEntries; ++k) {
    damaged = RankCheckValue(file[k], k, sum) != file[k].check || damaged;
    // Records are taken into the table even when their check fails.
    table[k] = file[k];
  }
  // One box however many records fail: a changed byte fails its record and
  // every later one, as the running sum carries on.
  if (damaged) {
    ReportDamagedFile(kScorePath, "このファイルを別の場所へ移すと、ランキングを空にして起動できます。");
  }
}

// Synchronous, without the entry's sound; returns what ScoreWritten last recorded.
bool SaveScoreFile() {
  QueueScoreSave(false);
  FinishFileWrites();
  return gScoreWrite.saved;
}

int RankingInput(int initialMode) {
  RankingState& s = G().rec.ranking;
  // The mode is taken from initialMode only on the first call of each visit; closing the list
  // clears the latch for the next visit.
  if (!s.rankModeLatched) {
    s.rankModeLatched = 1;
    s.rankMode = initialMode;
  }
  switch (s.rankMode) {
    case 0:
      SummaryInput();
      return 0;
    case 1:
      NameEntryInput();
      return 0;
    default:
      // Mode 2 and any other value show the list, which jump or shield closes, returning 1.
      if (Pressed(0, ActJump) || Pressed(0, ActShield)) {
        PlaySe(SeDecide);
        s.rankModeLatched = 0;
        s.rankMode = 0;
        Story().rankingOpen = 0;
        s.justEntered = 0;
        return 1;
      }
      return 0;
  }
}

// Prepares every character the screen can draw in each of the three fonts, then pre-renders the
// summary's fixed labels in their colours.
void PrepareRankingTexts() {
  const RankingImages& im = G().rec.rankingImages;
  const std::string labels = std::string(kGridTable) + Sjis("ScoreClear timegive upTotalResultRanking0123456789'×位←a/AEND");
  for (plat::FontHandle font : {im.fontRankTitle, im.fontRankSmall, im.fontRankLarge})
    plat::PrepareText(labels.c_str(), font);
  // The score screen's labels, rendered and kept.
  for (const ScoreLabel& l : {kScoreTitle, kScoreClearTime, kScoreGiveUp, kScoreTotal}) {
    plat::PrepareTextDraw(Sjis(l.utf8), plat::MakeColor(l.r, l.g, l.b), l.title ? im.fontRankTitle : im.fontRankLarge);
  }
  const plat::Color value = plat::MakeColor(kScoreValue[0], kScoreValue[1], kScoreValue[2]);
  plat::PrepareTextDraw(Sjis("×"), plat::MakeColor(250, 250, 250), im.fontRankLarge);
  plat::PrepareTextDraw("'", value, im.fontRankLarge);
  plat::PrepareTextDraw("''", value, im.fontRankLarge);
}

// True only for an opaque background at least the screen's size, which then hides everything drawn
// before the ranking; a nonzero result from ImageSize counts as false.
bool RankingCoversScreen() {
  const plat::ImageHandle background = G().rec.rankingImages.background;
  int w = 0, h = 0;
  return plat::ImageOpaque(background) && plat::ImageSize(background, &w, &h) == 0 && w >= plat::kScreenWidth &&
         h >= plat::kScreenHeight;
}

void DrawRanking() {
  const GameRecords& r = G().rec;
  const RankingImages& im = r.rankingImages;
  const RankingState& s = r.ranking;
  plat::SetBlend(plat::BlendNone, 0);
  plat::DrawImage(0, 0, im.background, 0);
  // The veil darkens the background at alpha 150; blending is reset before the text.
  plat::SetBlend(plat::BlendAlpha, 150);
  plat::DrawImage(0, 0, im.veil, 0);
  plat::SetBlend(plat::BlendNone, 0);
  const plat::Color white = plat::MakeColor(250, 250, 250);
  if (s.rankMode == 0) {
    const plat::Color value = plat::MakeColor(kScoreValue[0], kScoreValue[1], kScoreValue[2]);
    Text(kScoreTitle, im);
    Text(kScoreClearTime, im);
    DrawTime(s.clearTime, {330, 360, 370, 400, 410, 440, 460}, 100, value, im.fontRankLarge);
    plat::DrawImage(160, 160, im.trophy, 1);
    plat::DrawText(310, 175, Sjis("×"), white, im.fontRankLarge);
    plat::DrawTextF(400, 175, value, im.fontRankLarge, "%2d", s.trophyTotal);
    Text(kScoreGiveUp, im);
    plat::DrawText(310, 250, Sjis("×"), white, im.fontRankLarge);
    plat::DrawTextF(400, 250, value, im.fontRankLarge, "%2d", s.giveUpTotal);
    Text(kScoreTotal, im);
    plat::DrawTextF(390, 350, plat::MakeColor(200, 250, 250), im.fontRankTitle, "%2d", s.clearScore);
  } else if (s.rankMode == 1) {
    Text(280, 20, "Result", 250, 250, 200, im.fontRankTitle);
    // The rank is clamped so the table is never read outside its entries. The record at that rank
    // already holds the new score and time from SummaryInput.
    const int rank = s.newRank >= 0 && s.newRank < kRankEntries ? s.newRank : 0;
    const RankRecord& rec = r.rankTable.records[rank];
    plat::DrawTextF(50, 100, plat::MakeColor(200, 200, 50), im.fontRankLarge, Sjis("%2d位"), rank + 1);
    DrawTime(RecordTime(rec), {120, 150, 160, 190, 200, 230, 250}, 100, plat::MakeColor(200, 250, 200),
             im.fontRankLarge);
    plat::DrawTextF(310, 100, plat::MakeColor(200, 250, 250), im.fontRankLarge, "%2d", rec.score);
    plat::DrawTextF(440, 100, plat::MakeColor(200, 200, 250), im.fontRankLarge, "%s", s.nameBuffer);
    for (int cell = 0; cell <= kCellEnd; ++cell) DrawGridCell(cell, cell == s.gridCursor, s.lowerCase != 0);
  } else {
    Text(250, 20, "Ranking", 250, 250, 200, im.fontRankTitle);
    // A list that could not be written is not shown as kept.
    if (s.scoreNotSaved) Text(180, 55, "スコアを保存できませんでした", 250, 120, 120, im.fontRankSmall);
    for (int c = 0; c < kRankEntries; ++c) {
      const RankRecord& rec = r.rankTable.records[c];
      const bool highlight = s.justEntered && c == s.newRank;
      const plat::FontHandle font = highlight ? im.fontRankLarge : im.fontRankSmall;
      const int level = highlight ? 250 : 200;
      // Rows are 40 pixels apart from y = 80. The record just named is drawn larger and brighter
      // until the list is closed.
      const int y = 80 + 40 * c;
      plat::DrawTextF(50, y, plat::MakeColor(level, level, level - 150), font, Sjis("%2d位"), c + 1);
      DrawTime(RecordTime(rec), {120, 150, 160, 190, 200, 230, 250}, y,
               plat::MakeColor(level - 50, level, level - 50), font);
      plat::DrawTextF(310, y, plat::MakeColor(level - 50, level, level), font, "%2d", rec.score);
      // The stored name may lack a terminator, such as one read from the file, so it is copied
      // into a buffer one byte longer and zero-filled.
      char name[sizeof(rec.name) + 1] = {};
      std::memcpy(name, rec.name, sizeof(rec.name));
      plat::DrawTextF(440, y, plat::MakeColor(level - 50, level - 50, level), font, "%s", name);
    }
  }
}

}  // namespace vsp
