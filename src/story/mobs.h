// Ghosts and the people of the house: the helpers the ghost update, the
// conversations and their tests share. The operations other subsystems call
// are declared in frame/stages.h.
#pragma once

namespace vsp {

extern const char* const kMobTablePath;

// The pixel step (dx, dy) of a move of speed s in a facing; any other value
// does not move. The square root of two is taken at run time.
void FacingStep(int facing, float s, float& dx, float& dy);

// Storey of a height: the truncated value divided by 48.
int StoreyOf(float z);

// Whether a character-layer code is one of the talking people (121, 122,
// 137..145) or Letitia's code 4.
bool IsPersonCode(int code);

}  // namespace vsp
