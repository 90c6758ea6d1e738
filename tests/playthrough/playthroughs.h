// The five playthroughs of the story, as the playthrough tests check them
// and the story bench times them: what each gives up, skips and visits, and
// the deaths, saves and menus it goes through on the way.
#pragma once

#include <functional>
#include <string>

#include "story_route.h"

namespace vsp::play {

enum class Playthrough { Skip, Solve, GiveUp, Retry, Saves };

constexpr Playthrough kPlaythroughs[] = {Playthrough::Skip, Playthrough::Solve, Playthrough::GiveUp, Playthrough::Retry,
                                         Playthrough::Saves};

// "skip", "solve", "giveup", "retry", "saves".
const char* PlaythroughName(Playthrough run);

// Where the tests look into a playthrough. Each is called, when set, right
// after the moment it names.
struct PlaythroughHooks {
  // Solve: the item menu opened at the last checkpoint (before it closes).
  std::function<void()> itemMenuOpen;
  // Solve: every completed beat, before its duties.
  std::function<void(const std::string& beat)> beatDone;
  // Retry: a death and retry after the named beat completed.
  std::function<void(const std::string& beat)> retried;
  // Saves: the frame that saved in the slot, and the frame that loaded it.
  std::function<void(int slot)> saved;
  std::function<void(int slot)> loaded;
};

// The route options of a playthrough, with the duties it carries out after
// its beats.
RouteOptions PlaythroughOptions(Playthrough run, const PlaythroughHooks& hooks = {});

// Plays it from the title to the ranking list.
bool PlayThrough(AutoPlayer& p, Playthrough run, const PlaythroughHooks& hooks = {});

}  // namespace vsp::play
