// The input of the two slot harnesses: the 96-byte summary file followed by
// the file of slot 1 (a shorter input is all summary, and no slot file).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vsp::fuzz {

// Writes the summary file and slot 1's file from the input. With
// `forgeCheck`, a slot file of the right size gets the check value the game
// computes for it, as anyone who edits a save can do: the check guards
// against accidents, not against a hostile file, and play starts only past it.
void WriteSlotInput(const std::uint8_t* data, std::size_t size, bool forgeCheck);

}  // namespace vsp::fuzz
