#include "frame/table_reader.h"

#include <cstdlib>
#include <cstring>

#include "frame/text.h"
#include "platform/platform.h"

namespace vsp {

namespace {

// One open table file, read a character at a time.
class TableFile {
 public:
  explicit TableFile(const char* path) : handle_(plat::FileOpen(path)) {}
  ~TableFile() {
    if (handle_ != 0) plat::FileClose(handle_);
  }
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  bool ok() const { return handle_ != 0; }
  int get() {
    const int c = plat::FileGetChar(handle_);
    if (c == '\n') ++line_;
    return c;
  }
  // The line the next character is on, from 1.
  int line() const { return line_; }

  // Skips to just after the next line feed; stops at the end of the file.
  void SkipLine() {
    for (int c = get(); c != -1 && c != '\n'; c = get()) {
    }
  }

 private:
  plat::FileHandle handle_;
  int line_ = 1;
};

// Reads one field into buf. Returns the delimiter that ended it (',', '\n',
// '\r'), 0 when the buffer filled up, or -1 at the end of the file.
int ReadField(TableFile& file, char (&buf)[kFieldBuffer], bool crEndsField) {
  int n = 0;
  while (n < kFieldBuffer - 1) {
    const int c = file.get();
    if (c == -1) {
      buf[n] = 0;
      return -1;
    }
    if (c == ',' || c == '\n' || (crEndsField && c == '\r')) {
      buf[n] = 0;
      return c;
    }
    buf[n++] = static_cast<char>(c);
  }
  buf[n] = 0;
  return 0;
}

// Reads one field of a text table: like ReadField, but a field longer than
// the buffer ends at its delimiter too; the bytes past the buffer are
// counted in `length` and dropped.
int ReadWholeField(TableFile& file, char (&buf)[kFieldBuffer], int& length) {
  int end = ReadField(file, buf, true);
  length = static_cast<int>(std::strlen(buf));
  while (end == 0) {
    const int c = file.get();
    if (c == -1 || c == ',' || c == '\n' || c == '\r') {
      end = c;
    } else {
      ++length;
    }
  }
  return end;
}

}  // namespace

void ReportTableMissing() { plat::DebugPrintf("%s", Sjis("ファイル読み込みエラー\n")); }

bool ReadCsvTable(const char* path, int headerLines, int columns, int maxRows,
                  const std::function<void(int, int, const char*)>& onField) {
  TableFile file(path);
  if (!file.ok()) {
    ReportTableMissing();
    return false;
  }
  for (int i = 0; i < headerLines; ++i) file.SkipLine();
  char buf[kFieldBuffer];
  int row = 0;
  int column = 0;
  while (row < maxRows) {
    const int end = ReadField(file, buf, true);
    if (end == -1) return true;
    if (column < columns) onField(row, column, buf);
    ++column;
    if (column >= columns) {
      // The CR of a CR LF line end is followed by its LF: skip it. A line
      // that ended in LF alone has nothing left to skip.
      if (end != '\n') file.SkipLine();
      column = 0;
      ++row;
    }
  }
  return true;
}

bool ReadTextTable(const char* path, const std::function<void(int, const TextField&)>& onField,
                   const std::function<void(int, bool)>& onEnd) {
  TableFile file(path);
  if (!file.ok()) {
    ReportTableMissing();
    return false;
  }
  char buf[kFieldBuffer];
  int index = 0;
  int previousEnd = '\n';
  for (;;) {
    TextField field{buf, 0, file.line()};
    const int end = ReadWholeField(file, buf, field.length);
    if (end == -1) {
      // A last line without a line end still counts.
      if (std::strcmp(buf, "@") == 0) {
        onEnd(index > 0 ? index - 1 : 0, false);
        return true;
      }
      if (buf[0] != 0) onField(index++, field);
      if (index > 0) onEnd(index - 1, true);
      return true;
    }
    const bool emptyAfterCr = end == '\n' && previousEnd == '\r' && buf[0] == 0;
    previousEnd = end;
    if (emptyAfterCr) continue;
    if (std::strcmp(buf, "@") == 0) {
      onEnd(index > 0 ? index - 1 : 0, false);
      if (end != '\n') file.SkipLine();
      previousEnd = '\n';
      index = 0;
      continue;
    }
    onField(index++, field);
  }
}

void CopyLine(char (&slot)[50], const char* text) {
  std::strncpy(slot, text, sizeof(slot) - 1);
  slot[sizeof(slot) - 1] = 0;
}

void WriteEndMarkers(char (*slots)[50], int slotCount, int used) {
  for (int i = used; i < used + 2 && i < slotCount; ++i) {
    if (i >= 0) slots[i][0] = static_cast<char>(kEndOfText);
  }
}

bool ReadMapTable(const char* path, std::int16_t* out, int count) {
  TableFile file(path);
  if (!file.ok()) {
    ReportTableMissing();
    return false;
  }
  char buf[kFieldBuffer];
  for (int i = 0; i < count; ++i) {
    const int end = ReadField(file, buf, false);
    out[i] = static_cast<std::int16_t>(std::atoi(buf));
    if (end == -1) {
      for (int j = i + 1; j < count; ++j) out[j] = 0;
      break;
    }
  }
  return true;
}

}  // namespace vsp
