// Start-up, the frame loop and the four scenes.
#pragma once

#include "frame/game_state.h"

namespace vsp {

// What the loop keeps across frames besides the game block.
struct LoopState {
  SceneState scene = SceneLoading;
  int loadStep = 0;
  int exitRequested = 0;
};

// The frame defaults that a zeroed block does not give: no sound loaded
// yet, default options and bindings, volumes 100.
void InitFrameDefaults();

// Prepares file writes (see PrepareFileWrites), configures the window and
// the platform and starts it. Returns 0, or -1 when the platform cannot
// start or the back buffer cannot be drawn to.
int StartUp();

// The parts of a frame, for benchmarks that time them apart: a frame
// begins with the window messages and the clear of the screen, its update
// starts with the input sampling, its drawing follows the update, and the
// headless session marks its end after the present.
enum class FramePhase { Begin, Update, Draw, End };
// When set, called each time a frame enters a phase (nullptr: none).
void SetFramePhaseHook(void (*hook)(FramePhase));
// Calls the hook, when one is set.
void EnterFramePhase(FramePhase phase);

// Whether the story runs in free play: no menu, event, ranking or prompt is
// open (the keyboard's Esc then pauses instead of going back).
bool InFreePlay(const LoopState& loop);

enum class FrameEnd { Present, Stop };
// Runs one frame up to (not including) the present: messages, clear, input,
// the current scene. Returns Stop when the loop must end without presenting
// (window closed, clear failed, EXIT chosen).
FrameEnd RunFrame(LoopState& loop);

// The scene bodies, exposed for tests.
void RunLoadingScene(LoopState& loop);
void RunTitleScene(LoopState& loop);
void RunStoryStartScene(LoopState& loop);
void RunStoryScene(LoopState& loop);

// The window game: start-up, the check of the data, the loop with frame
// pacing, shutdown. Returns the exit code: 0 after a normal end, -1 when the
// platform cannot start (no display), 1 when data is missing or the game
// ended on a damaged save or score file.
int RunWindowGame();

}  // namespace vsp
