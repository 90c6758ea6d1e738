// The sound bank: every piece of music and every effect, loaded once and
// kept for the whole run, in two volume groups (music and effects).
#pragma once

#include "frame/game_state.h"

namespace vsp {

struct SoundEntry {
  SoundId id;
  const char* path;
  bool music;
};
// All 37 sounds in loading order.
extern const SoundEntry kSoundTable[kSoundCount];

// Platform volume 0..255 for a percentage 0..100 (truncating).
inline int VolumeFromPercent(int percent) { return percent * 255 / 100; }

void LoadSoundBank();
void SetBgmVolume(int percent);
void SetSeVolume(int percent);
void PlayStoryMusic();
void PlayTitleMusic();
void StopAllLoops();
// Plays a sound once in the background from its beginning.
void PlaySe(SoundId id);
// Starts a sound looping from its beginning.
void PlayLoop(SoundId id);
void StopSound(SoundId id);
bool SoundPlaying(SoundId id);

}  // namespace vsp
