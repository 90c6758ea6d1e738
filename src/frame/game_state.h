// The process-wide game block. Every record of the game lives here in fixed
// arrays for the whole run; nothing is allocated during play. The block is
// zeroed at start and allocated once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/checkpoint_track.h"
#include "frame/records.h"
#include "platform/platform.h"

namespace vsp {

static_assert(sizeof(void*) == 8, "64-bit build expected");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "file formats are little-endian");

// Scene of the main loop.
enum SceneState : std::int32_t {
  SceneLoading = 0,
  SceneTitle = 1,
  SceneStoryStart = 2,
  SceneStory = 3,
};

// Result codes of the title menu, once per pad per frame.
enum MenuResult : std::int32_t {
  MenuNothing = 0,
  MenuNewGame = 1,
  MenuExit = 4,
  MenuLoadGame = 8,
};

// The fourteen actions of a binding table, in slot order.
enum Action : int {
  ActUp = 0,
  ActDown = 1,
  ActLeft = 2,
  ActRight = 3,
  ActJump = 4,
  ActReload = 5,
  ActRun = 6,
  ActDecide = 7,
  ActShield = 8,
  ActNextWeapon = 9,
  ActPrevWeapon = 10,
  ActChangeView = 11,
  ActPause = 12,
  ActItemMenu = 13,
  kActionCount = 14,
};

constexpr int kPadCount = 4;
constexpr int kPadButtons = 16;

// The sound bank: one handle per sound, in loading order.
enum SoundId : int {
  BgmStory,
  BgmTitle,
  SeCursor,
  SeDecide,
  SeOpen,
  SeAdjust,
  SeCancel,
  SeHandgun,
  SeItemGet,
  SeWeaponGet,
  SeMemoGet,
  SeDoor,
  SeStepCarpet,
  SeDoorRattle,
  SeTalkClick,
  SeStepFloorShoes,
  SeStepBasementShoes,
  SePotBreak,
  SeTurretTurn,
  SeNoticed,
  SeGhostWallGone,
  SeBell,
  SeAttach,
  SeFleeScream,
  SeQuestion,
  SeCeilingLoop,
  SeDoorLock,
  SeTransparentOn,
  SeTransparentOff,
  SeLever,
  SeFlame,
  SeFlameLoop,
  SeFloorSwitch,
  SeBarsOpen,
  SeRepelled,
  SeDeath,
  SeGhostSong,
  kSoundCount,
};
static_assert(kSoundCount == 37);

// The scene-control flags the main loop reads (gameOverMenuOpen,
// cutsceneState, rankingOpen, pauseMenuOpen, itemMenuOpen, giveUpPromptOpen,
// prologueActive) live in the story block `rec.story`, which saves them.
struct GameState {
  // ---- Input ----
  std::int32_t keyCounters[256];
  std::int32_t padCounters[kPadCount][kPadButtons];
  std::int32_t keyBindings[kPadCount][kActionCount];

  // ---- Sound bank ----
  plat::SoundHandle sounds[kSoundCount];
  std::int32_t bgmVolume;  // percent 0..100, in effect
  std::int32_t seVolume;   // percent 0..100, in effect

  // ---- Options ----
  OptionBlock options;

  // ---- Records of the other subsystems ----
  GameRecords rec;

  // ---- What differs from the checkpoint copy, and the update's marks (not saved) ----
  CheckpointTrack checkpointTrack;
  ScanMarks scanMarks;
};

namespace detail {
extern GameState* g_state;
GameState& AllocateGameState();
}  // namespace detail

// The one block, allocated and zeroed on first use. Inline: every record
// access of the game goes through it.
inline GameState& G() { return detail::g_state ? *detail::g_state : detail::AllocateGameState(); }
// Zeroes the whole block (start of the run, and between tests).
void ResetGameState();

// The story flags block of the one game state.
inline StoryStateBlock& Story() { return G().rec.story; }

}  // namespace vsp
