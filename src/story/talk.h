// Conversations: the three talk files, the rules that open, advance and close
// a text, and the message windows. The operations other subsystems call are
// declared in frame/stages.h.
#pragma once

#include <cstddef>

namespace vsp {

extern const char* const kNpcTalkPath;
extern const char* const kObjectTalkPath;
extern const char* const kFionTalkPath;

// The typewriter's cap: a pair of lines counts as shown after this many bytes.
constexpr int kTypedCap = 80;

// Length in bytes of the longest prefix of a Shift-JIS string that fits in
// `limit` bytes without splitting a double-byte character.
std::size_t SjisPrefix(const char* text, std::size_t limit);

}  // namespace vsp
