/*
 * Tests the file table readers: CSV rows with a header skipped and a column limit, a missing file,
 * text records split by "@" lines, end markers and bounded line copies, and numeric map tables.
 * Local helpers gather each reader's callbacks into vectors so whole results compare in one check.
 */
#include "frame/table_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "frame/text.h"
#include "platform/platform.h"

namespace vsp {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows ReadCsv(const char* path, int header, int columns) {
  Rows rows;
  ReadCsvTable(path, header, columns, 100, [&](int row, int column, const char* text) {
    // Rows and columns grow to whatever index the callback reports, so a short row keeps only the
    // fields it got.
    if (static_cast<int>(rows.size()) <= row) rows.resize(row + 1);
    rows[row].resize(column + 1);
    rows[row][column] = text;
  });
  return rows;
}

TEST(TableReader, CsvLineEndings) {
  test::ScratchDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    Rows expected;
  };
  // With header 2 and columns 3, the first two lines are skipped and a fourth field such as "9" is
  // dropped. A final line with no line end loses its last field, so "4,5,6" yields only "4" and
  // "5".
  const std::vector<Case> cases = {
      {"crlf with header and extra column", "id,a,b\r\nskip me\r\n1,2,3,9\r\n4,5,6\r\n",
       {{"1", "2", "3"}, {"4", "5", "6"}}},
      {"lf alone keeps every line", "id,a,b\nskip me\n1,2,3\n4,5,6\n", {{"1", "2", "3"}, {"4", "5", "6"}}},
      {"last line without a line end loses its last field", "h\nh\n1,2,3\r\n4,5,6",
       {{"1", "2", "3"}, {"4", "5"}}},
  };
  for (const Case& c : cases) {
    test::ScratchDir::Write("t.csv", c.bytes);
    EXPECT_EQ(ReadCsv("t.csv", 2, 3), c.expected) << c.name;
  }
}

TEST(TableReader, MissingFileReportsOnceAndKeepsDestination) {
  test::ScratchDir dir;
  plat::ClearDebugConsole();
  int calls = 0;
  // A missing file returns false, calls the callback zero times and writes one debug line.
  EXPECT_FALSE(ReadCsvTable("nothing.csv", 0, 3, 10, [&](int, int, const char*) { ++calls; }));
  EXPECT_EQ(calls, 0);
  const auto lines = plat::DebugLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(Sjis("ファイル読み込みエラー")), std::string::npos);
}

struct Record {
  int key = 0;
  std::vector<std::string> lines;
  bool atEof = false;
};

std::vector<Record> ReadText(const char* path) {
  // This starts with one empty record. Field 0 sets the key through atoi, and later fields append
  // lines. The end callback stores atEof and opens a fresh record, and the pop_back below drops
  // the last empty one.
  std::vector<Record> records(1);
  ReadTextTable(
      path,
      [&](int index, const TextField& field) {
        if (index == 0) {
          records.back().key = std::atoi(field.text);
        } else {
          records.back().lines.push_back(field.text);
        }
      },
      [&](int, bool atEof) {
        records.back().atEof = atEof;
        records.emplace_back();
      });
  records.pop_back();
  return records;
}

TEST(TableReader, TextRecordsWithCrLfAndLf) {
  test::ScratchDir dir;
  for (const char* eol : {"\r\n", "\n"}) {
    const std::string e = eol;
    test::ScratchDir::Write("t.txt", "7" + e + "first" + e + e + "third" + e + "@" + e + "8" + e +
                                         "only" + e + "@" + e + "9" + e + "open");
    // Records 7 and 8 end at "@", so atEof is false. Record 9 has no "@" and ends at end of file,
    // so atEof is true.
    const auto records = ReadText("t.txt");
    ASSERT_EQ(records.size(), 3u) << (e == "\n" ? "lf" : "crlf");
    EXPECT_EQ(records[0].key, 7);
    // The empty line between CR LF pairs is kept as an empty text line; the
    // empty field that CR LF itself leaves behind is not.
    EXPECT_EQ(records[0].lines, (std::vector<std::string>{"first", "", "third"}));
    EXPECT_EQ(records[1].lines, (std::vector<std::string>{"only"}));
    EXPECT_FALSE(records[1].atEof);
    EXPECT_EQ(records[2].key, 9);
    EXPECT_EQ(records[2].lines, (std::vector<std::string>{"open"}));
    EXPECT_TRUE(records[2].atEof);
  }
}

TEST(TableReader, EndMarkersAndBoundedCopy) {
  char slots[3][50] = {};
  // A start index of 2 marks only slot 2. A start of 0 marks slots 0 and 1 as well.
  WriteEndMarkers(slots, 3, 2);
  EXPECT_EQ(static_cast<unsigned char>(slots[2][0]), kEndOfText);
  WriteEndMarkers(slots, 3, 0);
  EXPECT_EQ(static_cast<unsigned char>(slots[0][0]), kEndOfText);
  EXPECT_EQ(static_cast<unsigned char>(slots[1][0]), kEndOfText);

  const std::string longLine(80, 'x');
  CopyLine(slots[0], longLine.c_str());
  // An 80-character line keeps 49 characters in a 50-byte slot, leaving room for the terminator.
  EXPECT_EQ(std::string(slots[0]), std::string(49, 'x'));
}

TEST(TableReader, MapTableCountsFieldsAndZeroFillsShortFiles) {
  test::ScratchDir dir;
  // Seven fields fill cells 0 to 6, and cell 7 is zeroed over its 99. Here the trailing "7"
  // without a line end is kept.
  test::ScratchDir::Write("m.csv", "1,-2,300\r\n4,5,6\r\n7");
  std::int16_t cells[8];
  for (auto& c : cells) c = 99;
  ASSERT_TRUE(ReadMapTable("m.csv", cells, 8));
  const std::int16_t expected[8] = {1, -2, 300, 4, 5, 6, 7, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(cells[i], expected[i]) << i;
}

}  // namespace
}  // namespace vsp
