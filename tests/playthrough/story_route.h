// The story's beats as the automated player plays them: each beat names
// what must have happened in the story (read from the road, character and
// map layers of the loaded house) and the player's duties on the way.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "autoplayer.h"

namespace vsp::play {

struct RouteOptions {
  bool giveUpEverything = false;  // G at the first chance of every puzzle
  bool skipEvents = false;        // skip the opening, monologue, confrontation, credits
  bool fireRooms = true;          // visit both fire rooms on the way
  // Short detours to the memos, trophies and diaries lying on her floor
  // while he walks on.
  bool collect = false;
  int detourCells = 20;
  bool guardTurrets = true;       // turn the turrets away before Fion's switch
  bool pushLever = true;          // push a lever back in the lever scene
  // Called after each beat that completed (saves, deaths and the like).
  std::function<bool(AutoPlayer&, const std::string& beat)> afterBeat;
};

// One beat of the route: its name, frame budget and the condition that
// ends it.
struct RouteBeat {
  std::string name;
  int budget;
  std::function<bool()> reached;
  int fireRoom = 0;  // entry code of a fire room visited as this beat
};

// The beats from free play to the confrontation, built from the house as
// it is loaded now (call after New Game).
std::vector<RouteBeat> StoryBeats();

// Enters the fire room whose entry cells hold `entryCode` (414 or 418),
// lives through it (or gives up at once) and takes its reward.
bool FireRoom(AutoPlayer& p, const RouteOptions& opt, int entryCode);

// Lives through fire room B from the end of its scripted walk until the room
// opens, then floats up or down its shaft to `rewardLevel`.
bool SurviveFireRoomB(AutoPlayer& p, int rewardLevel);

// Plays one frame's worth of the player's duties towards `goal`: follows
// Fion, opens his doors, turns the turrets away, melts the ghost walls,
// pushes the lever back, gives up or solves his puzzles. Returns false when
// the run failed.
bool Escort(AutoPlayer& p, const RouteOptions& opt, const std::function<bool()>& goal);

// The whole story from the title to the ranking list, beat by beat.
bool PlayStory(AutoPlayer& p, const RouteOptions& opt, const std::string& name);
// Lets Fion die by his own hand (turret or ceiling, with those duties
// switched off in opt) or walks Claudia into dark matter, then chooses
// "Retry" in the game-over menu.
bool DieAndRetry(AutoPlayer& p, const RouteOptions& opt);

// Index of the beat that follows the named one in StoryBeats().
std::size_t BeatAfter(const std::string& name);
// Free play from wherever the story stands, to the ranking list.
bool PlayFrom(AutoPlayer& p, const RouteOptions& opt, const std::string& name, std::size_t firstBeat);

}  // namespace vsp::play
