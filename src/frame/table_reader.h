// Reading the game's data tables (CSV and text tables under data/excel).
//
// Every table has its own loader; they all read through these functions so
// the conventions stay in one place: fields end at a comma, a line feed or a
// carriage return, a field holds at most 63 characters, and a missing file
// prints "ファイル読み込みエラー" on the debug console and leaves the
// destination as it was.
//
// Lines are expected to end in CR LF. Files whose lines end in LF alone are
// read the same way: the end-of-row skip does not swallow the next line, and
// a text line that ends in LF alone is kept.
#pragma once

#include <cstdint>
#include <functional>

namespace vsp {

constexpr unsigned char kEndOfText = 156;  // first byte of the slot after the last line
constexpr int kFieldBuffer = 64;

// Prints the table reader's error line on the debug console.
void ReportTableMissing();

// Reads a CSV table. Skips `headerLines` lines, then reads rows of `columns`
// fields; each field is handed to onField(row, column, text) as soon as it is
// read. After the last column the rest of the line is skipped. Reading stops
// at the end of the file (a field cut off by the end of the file is lost) or
// after `maxRows` rows. Returns false when the file could not be opened.
bool ReadCsvTable(const char* path, int headerLines, int columns, int maxRows,
                  const std::function<void(int row, int column, const char* text)>& onField);

// One field of a text table as read. A field longer than the buffer is one
// field all the same: `text` holds its first kFieldBuffer - 1 bytes, the
// rest up to its delimiter is dropped, and `length` tells how long it was.
struct TextField {
  const char* text;
  int length;  // bytes up to the delimiter
  int line;    // the line of the file the field is on, from 1
};

// Reads a text table: records of fields ended by a field that is exactly "@".
// onField(index, field) gets the fields of a record in order, index 0 being
// the key; the empty field between a CR and its LF is dropped. onEnd(lines,
// atEndOfFile) closes a record, where `lines` counts the fields after the
// key; it is called for "@" and, at the end of the file, for a record that
// has at least one field. Returns false when the file could not be opened.
bool ReadTextTable(const char* path, const std::function<void(int index, const TextField& field)>& onField,
                   const std::function<void(int fields, bool atEndOfFile)>& onEnd);

// Copies a text line into a 50-byte slot (bounded, always terminated).
void CopyLine(char (&slot)[50], const char* text);
// Writes the end-of-text marker into slots[used] and slots[used + 1] when
// they exist.
void WriteEndMarkers(char (*slots)[50], int slotCount, int used);

// Reads a map layer: exactly `count` integer fields, ended by a comma or a
// line feed (a carriage return is ignored by the conversion). Fields past
// the end of a short file are 0. Returns false when the file could not be
// opened (the layer is left as it was).
bool ReadMapTable(const char* path, std::int16_t* out, int count);

}  // namespace vsp
