// Shift-JIS text helpers for the game code. Our sources are UTF-8; text the
// game draws or stores is Shift-JIS, so literals go through Sjis().
#pragma once

namespace vsp {

// The Shift-JIS bytes of a UTF-8 string, converted once and kept for the
// rest of the run (the pointer stays valid).
const char* Sjis(const char* utf8);

}  // namespace vsp
