#include "playthroughs.h"

#include <utility>
#include <vector>

#include "frame/game_state.h"

namespace vsp::play {

const char* PlaythroughName(Playthrough run) {
  switch (run) {
    case Playthrough::Skip:
      return "skip";
    case Playthrough::Solve:
      return "solve";
    case Playthrough::GiveUp:
      return "giveup";
    case Playthrough::Retry:
      return "retry";
    case Playthrough::Saves:
      return "saves";
  }
  return "";
}

namespace {

// Solve: at the last checkpoint she opens the item menu and closes it again.
bool LookIntoItemMenu(AutoPlayer& pl, const PlaythroughHooks& hooks) {
  if (!pl.Tap(kItems) || !Story().itemMenuOpen) return false;
  if (hooks.itemMenuOpen) hooks.itemMenuOpen();
  for (int i = 0; i < 3 && Story().itemMenuOpen; ++i)
    if (!pl.Tap(kJump)) return false;
  return !Story().itemMenuOpen;
}

// Retry: Fion dies by the turret he steps in front of and by the sinking
// ceiling, Claudia in dark matter; each time "Retry" brings them back.
bool DieAfter(AutoPlayer& pl, const RouteOptions& opt, const std::string& beat, const PlaythroughHooks& hooks) {
  RouteOptions o = opt;
  o.afterBeat = nullptr;
  std::string death;
  if (beat == "first checkpoint") {
    o.guardTurrets = false;  // the corridor turret turns on him as he steps on its switch
    death = "turret shot";
  } else if (beat == "ghost walls") {
    o.pushLever = false;  // the sinking ceiling reaches him
    death = "falling ceiling";
  } else if (beat == "down to B1F" || beat == "last checkpoint") {
    death = "dark matter";
  } else {
    return true;
  }
  const bool done = pl.Beat(death + " and retry after " + beat, 4000, [&] { return DieAndRetry(pl, o); });
  if (done && hooks.retried) hooks.retried(beat);
  return done;
}

// Saves: after four beats she saves in a slot, returns to the menu and
// loads that slot again.
bool SaveAndLoadAfter(AutoPlayer& pl, const std::string& beat, const PlaythroughHooks& hooks) {
  static const std::vector<std::pair<std::string, int>> kSaves = {
      {"first checkpoint", 1}, {"ghost walls", 2}, {"lantern puzzle", 3}, {"wall walk", 4}};
  for (const auto& [name, slot] : kSaves) {
    if (name != beat) continue;
    const int s = slot;
    return pl.Beat("save and load slot " + std::to_string(s), 600, [&] {
      if (!pl.SaveInSlot(s, [&] {
            if (hooks.saved) hooks.saved(s);
          }))
        return false;
      if (!pl.ReturnToMenu()) return false;
      return pl.LoadFromTitle(s, [&] {
        if (hooks.loaded) hooks.loaded(s);
      });
    });
  }
  return true;
}

}  // namespace

RouteOptions PlaythroughOptions(Playthrough run, const PlaythroughHooks& hooks) {
  RouteOptions opt;
  switch (run) {
    case Playthrough::Skip:
      opt.skipEvents = true;
      opt.giveUpEverything = true;
      opt.fireRooms = false;
      break;
    case Playthrough::Solve:
      opt.fireRooms = true;
      opt.collect = true;
      opt.afterBeat = [hooks](AutoPlayer& pl, const std::string& beat) {
        if (hooks.beatDone) hooks.beatDone(beat);
        return beat != "last checkpoint" || LookIntoItemMenu(pl, hooks);
      };
      break;
    case Playthrough::GiveUp:
      opt.giveUpEverything = true;
      break;
    case Playthrough::Retry:
      opt.giveUpEverything = true;
      opt.skipEvents = true;
      opt.fireRooms = false;
      opt.afterBeat = [opt, hooks](AutoPlayer& pl, const std::string& beat) { return DieAfter(pl, opt, beat, hooks); };
      break;
    case Playthrough::Saves:
      opt.giveUpEverything = true;
      opt.skipEvents = true;
      opt.fireRooms = false;
      opt.afterBeat = [hooks](AutoPlayer& pl, const std::string& beat) { return SaveAndLoadAfter(pl, beat, hooks); };
      break;
  }
  return opt;
}

bool PlayThrough(AutoPlayer& p, Playthrough run, const PlaythroughHooks& hooks) {
  return PlayStory(p, PlaythroughOptions(run, hooks), PlaythroughName(run));
}

}  // namespace vsp::play
