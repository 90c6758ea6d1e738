// Ghosts and the people of the house: the helpers the ghost update, the
// conversations and their tests share. The operations other subsystems call
// are declared in frame/stages.h.
#pragma once

namespace vsp {

struct Character;

extern const char* const kMobTablePath;

// The pixel step (dx, dy) of a move of speed s in a facing; any other value
// does not move. The square root of two is taken at run time.
void FacingStep(int facing, float s, float& dx, float& dy);

// Storey of a height: the truncated value divided by 48.
int StoreyOf(float z);

// Whether a character-layer code is one of the talking people (121, 122,
// 137..145) or Letitia's code 4.
bool IsPersonCode(int code);

// Drawing shared by the ghosts, Fion and the story events.
// Sheet row of a facing seen along side axis 2 (the sheets are drawn for
// the top view and side axis 1); other values come back unchanged.
int TurnedRow(int facing);
// Sheet column of a walk cycle of `period` frames at `counter`: 2 (standing)
// while the counter is 0.
int WalkFrame(int counter, int period);
// Where an actor at (x, y, z) stands on screen in the viewer's view (centre
// cx, cy around the viewer's origin at `zoom`), and its sheet row there.
void ActorOnScreen(const Character& viewer, float x, float y, float z, int facing, float originX, float originY,
                   float zoom, float& cx, float& cy, int& row);

}  // namespace vsp
