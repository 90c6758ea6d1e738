// Conversations: the three talk files, the rules that open, advance and close
// a text, and the message windows. The operations other subsystems call are
// declared in frame/stages.h.
#pragma once

#include <cstddef>

#include "frame/records_common.h"
#include "frame/table_reader.h"

namespace vsp {

extern const char* const kNpcTalkPath;
extern const char* const kObjectTalkPath;
extern const char* const kFionTalkPath;

// The typewriter's cap: a pair of lines counts as shown after this many bytes.
constexpr int kTypedCap = 80;

// Length in bytes of the longest prefix of a Shift-JIS string that fits in
// `limit` bytes without splitting a double-byte character.
std::size_t SjisPrefix(const char* text, std::size_t limit);

// A talk line as it is stored: a line longer than its slot holds is cut
// once at a character boundary into `fitted`, the rest of the line is
// dropped, and the cut is reported on the debug console with the file, the
// line and the line's real length.
const char* FitTalkLine(const TextField& field, char (&fitted)[kTextLineBytes], const char* path);

}  // namespace vsp
