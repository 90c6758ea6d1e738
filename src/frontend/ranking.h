// The story ranking: the score summary after a clear, the name entry and the
// top-ten list, and the score file that keeps the list.
#pragma once

#include <cstdint>

#include "frame/game_state.h"

namespace vsp {

inline constexpr const char* kScorePath = "data/save/score_save_data.dat";

// Check value of record k of the table, given the running sum carried from
// the records before it (updated in place).
std::int32_t RankCheckValue(const RankRecord& record, int k, std::int32_t& runningSum);
// Score of a clear from its totals and time.
std::int32_t ClearScore(std::int32_t trophies, std::int32_t giveUps, std::int64_t clearTime);
// Character of grid cell `cell` (0..38) in the current case.
char GridCharacter(int cell, bool lowerCase);

// Computes the check values and writes the score file. Returns false when
// it could not be written: the table then lives in memory for this run
// only, and the ranking list says so until a later write succeeds. Waits for
// the writer thread; the name entry instead hands the write to it and
// answers when it is reported, at the next frame.
bool SaveScoreFile();

}  // namespace vsp
