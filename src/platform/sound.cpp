// Sounds: each file is one decoded Mix_Chunk played on a ring of voices;
// a long one (the music) is decoded as it plays instead, as the mixer's one
// music stream, so loading it costs neither the decoding time nor the
// memory of the whole piece.
// Without an audio device (or in the headless backend) the mixer is silent
// but keeps the same state: a voice "plays" for the sound's length in clock
// time, and a looping voice until it is stopped.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "platform/internal.h"

namespace plat {

using detail::S;

namespace {

constexpr int kMixerChannels = 64;
// Sounds longer than this stream (the effects are a few seconds long).
constexpr std::int64_t kStreamFromMicros = 20'000'000;
// A streamed sound's file bytes must keep their place when the list of
// sounds grows: the sounds are moved, never copied.
static_assert(std::is_nothrow_move_constructible_v<detail::Sound>);

detail::Sound* GetSound(SoundHandle handle) {
  auto& st = S();
  if (handle < 0 || static_cast<std::size_t>(handle) >= st.sounds.size()) return nullptr;
  detail::Sound& s = st.sounds[static_cast<std::size_t>(handle)];
  return s.voices.empty() ? nullptr : &s;
}

// Whether the voice still owns its mixer channel (the channel may have been
// reused by another sound after the voice finished).
bool OwnsChannel(SoundHandle handle, int voice, const detail::Voice& v) {
  const auto& owners = S().channelOwner;
  return v.channel >= 0 && static_cast<std::size_t>(v.channel) < owners.size() &&
         owners[static_cast<std::size_t>(v.channel)] == std::make_pair(static_cast<int>(handle), voice);
}

bool OwnsMusic(SoundHandle handle, int voice) {
  return S().musicOwner == std::make_pair(static_cast<int>(handle), voice);
}

bool VoicePlaying(SoundHandle handle, int index, const detail::Sound& s) {
  const detail::Voice& v = s.voices[static_cast<std::size_t>(index)];
  if (S().audioOpen && s.music) return OwnsMusic(handle, index) && Mix_PlayingMusic();
  if (S().audioOpen && s.chunk) {
    return OwnsChannel(handle, index, v) && Mix_Playing(v.channel) && Mix_GetChunk(v.channel) == s.chunk;
  }
  if (!v.active) return false;
  return v.loop || NowMicros() - v.start < s.durationMicros;
}

void StopVoice(SoundHandle handle, int index, detail::Sound& s) {
  detail::Voice& v = s.voices[static_cast<std::size_t>(index)];
  if (S().audioOpen && OwnsChannel(handle, index, v)) {
    Mix_HaltChannel(v.channel);
    S().channelOwner[static_cast<std::size_t>(v.channel)] = {-1, -1};
  }
  if (S().audioOpen && OwnsMusic(handle, index)) {
    Mix_HaltMusic();
    S().musicOwner = {-1, -1};
  }
  v = detail::Voice{};
}

std::uint64_t Le(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

}  // namespace

int MixerVolumeFor(int volume) {
  if (volume <= 0) return 0;
  if (volume >= 255) return MIX_MAX_VOLUME;
  return static_cast<int>(std::lround(MIX_MAX_VOLUME * std::pow(volume / 255.0, 2.5)));
}

std::int64_t OggDurationMicros(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  if (!p) return -1;
  std::size_t pos = 0;
  std::uint32_t serial = 0;
  std::uint64_t rate = 0;
  std::uint64_t lastGranule = 0;
  bool first = true;
  while (pos + 27 <= size) {
    if (std::memcmp(p + pos, "OggS", 4) != 0) break;
    const std::uint8_t segments = p[pos + 26];
    if (pos + 27 + segments > size) break;
    std::size_t body = 0;
    for (int i = 0; i < segments; ++i) body += p[pos + 27 + i];
    const std::size_t payload = pos + 27 + segments;
    if (payload + body > size) break;
    const std::uint32_t pageSerial = static_cast<std::uint32_t>(Le(p + pos + 14, 4));
    if (first) {
      // The identification header: packet type 1, "vorbis", version,
      // channels, then the sample rate.
      if (body < 16 || p[payload] != 1 || std::memcmp(p + payload + 1, "vorbis", 6) != 0) return -1;
      rate = Le(p + payload + 12, 4);
      serial = pageSerial;
      first = false;
    } else if (pageSerial == serial) {
      const std::uint64_t granule = Le(p + pos + 6, 8);
      if (granule != ~0ull) lastGranule = granule;
    }
    pos = payload + body;
  }
  if (rate == 0) return -1;
  // A granule position is a signed 64-bit sample count; a damaged or hostile
  // last page may hold any value, so the length saturates instead of
  // wrapping round to a negative number.
  constexpr std::uint64_t kMaxMicros = static_cast<std::uint64_t>(INT64_MAX);
  const std::uint64_t seconds = lastGranule / rate;
  if (seconds > kMaxMicros / 1000000 - 1) return INT64_MAX;
  return static_cast<std::int64_t>(seconds * 1000000 + lastGranule % rate * 1000000 / rate);
}

namespace detail {

void OpenAudio() {
  auto& st = S();
  st.audioOpen = false;
  // The sound libraries report every driver and card they fail to open on
  // standard error (a machine without a sound card gets a page of ALSA
  // lines); they stay quiet while the device is opened, and one line below
  // says what it means.
  std::fflush(stderr);
  const int savedStderr = ::dup(STDERR_FILENO);
  const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (savedStderr >= 0 && devNull >= 0) ::dup2(devNull, STDERR_FILENO);
  const bool opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
  std::fflush(stderr);
  if (savedStderr >= 0 && devNull >= 0) ::dup2(savedStderr, STDERR_FILENO);
  if (devNull >= 0) ::close(devNull);
  if (savedStderr >= 0) ::close(savedStderr);
  if (!opened) {
    if (!st.audioFailureLogged) {
      std::fprintf(stderr, "vesperine: no sound device (%s); the game runs muted\n", Mix_GetError());
      st.audioFailureLogged = true;
    }
    return;
  }
  Mix_Init(MIX_INIT_OGG);
  Mix_AllocateChannels(kMixerChannels);
  st.channelOwner.assign(kMixerChannels, {-1, -1});
  st.audioOpen = true;
}

void ReleaseSounds() {
  auto& st = S();
  if (st.audioOpen) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
  }
  for (Sound& s : st.sounds) {
    if (s.chunk) Mix_FreeChunk(s.chunk);
    if (s.music) Mix_FreeMusic(s.music);
  }
  st.sounds.clear();
  st.musicOwner = {-1, -1};
  st.channelOwner.assign(st.channelOwner.size(), {-1, -1});
}

}  // namespace detail

int AudioDeviceOpen() { return S().audioOpen ? 1 : 0; }

SoundHandle LoadSound(const char* path, int buffers) {
  auto& st = S();
  if (!st.initialised || !path) return -1;
  std::vector<std::uint8_t> bytes;
  if (!detail::ReadWholeFile(path, &bytes) || bytes.empty()) {
    detail::LogPath("sound not found", path);
    return -1;
  }
  detail::Sound s;
  s.path = path;
  s.durationMicros = OggDurationMicros(bytes.data(), bytes.size());
  if (st.audioOpen && s.durationMicros > kStreamFromMicros) {
    // The stream reads the file bytes as it plays: they stay with the sound
    // (a moved vector keeps its buffer).
    s.file = std::move(bytes);
    s.music = Mix_LoadMUS_RW(SDL_RWFromConstMem(s.file.data(), static_cast<int>(s.file.size())), 1);
    if (!s.music) {
      detail::LogPath("sound not readable", path);
      return -1;
    }
  } else if (st.audioOpen) {
    s.chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!s.chunk) {
      detail::LogPath("sound not readable", path);
      return -1;
    }
  } else if (s.durationMicros < 0) {
    detail::LogPath("sound not readable", path);
    return -1;
  }
  s.voices.resize(static_cast<std::size_t>(std::max(1, buffers)));
  st.sounds.push_back(std::move(s));
  return static_cast<SoundHandle>(st.sounds.size()) - 1;
}

int PlaySound(SoundHandle handle, int mode, int restart) {
  auto& st = S();
  detail::Sound* s = GetSound(handle);
  if (!s) return -1;
  if (!restart && IsSoundPlaying(handle) == 1) return 0;
  // A loop starts over on its own: its earlier voices stop, so music played
  // again never runs twice out of step. One-shot plays overlap on the ring.
  if (mode == PlayLoop) {
    for (int i = 0; i < static_cast<int>(s->voices.size()); ++i) StopVoice(handle, i, *s);
  }
  const int index = s->next;
  s->next = (s->next + 1) % static_cast<int>(s->voices.size());
  StopVoice(handle, index, *s);
  detail::Voice& v = s->voices[static_cast<std::size_t>(index)];
  v.loop = mode == PlayLoop;
  v.active = true;
  v.start = NowMicros();
  ++s->plays;
  if (st.audioOpen && s->music) {
    // The one music stream: another streamed sound playing stops.
    if (Mix_PlayMusic(s->music, v.loop ? -1 : 0) == 0) {
      Mix_VolumeMusic(MixerVolumeFor(s->volume));
      st.musicOwner = {handle, index};
    }
  } else if (st.audioOpen && s->chunk) {
    const int channel = Mix_PlayChannel(-1, s->chunk, v.loop ? -1 : 0);
    if (channel >= 0) {
      Mix_Volume(channel, MixerVolumeFor(s->volume));
      v.channel = channel;
      if (static_cast<std::size_t>(channel) < st.channelOwner.size()) {
        st.channelOwner[static_cast<std::size_t>(channel)] = {handle, index};
      }
    }
  }
  return 0;
}

int StopSound(SoundHandle handle) {
  detail::Sound* s = GetSound(handle);
  if (!s) return -1;
  for (int i = 0; i < static_cast<int>(s->voices.size()); ++i) StopVoice(handle, i, *s);
  return 0;
}

int IsSoundPlaying(SoundHandle handle) {
  const detail::Sound* s = GetSound(handle);
  if (!s) return -1;
  for (int i = 0; i < static_cast<int>(s->voices.size()); ++i) {
    if (VoicePlaying(handle, i, *s)) return 1;
  }
  return 0;
}

int SoundVoicesPlaying(SoundHandle handle) {
  const detail::Sound* s = GetSound(handle);
  if (!s) return 0;
  int playing = 0;
  for (int i = 0; i < static_cast<int>(s->voices.size()); ++i) playing += VoicePlaying(handle, i, *s) ? 1 : 0;
  return playing;
}

int SetSoundVolume(int volume, SoundHandle handle) {
  detail::Sound* s = GetSound(handle);
  if (!s) return -1;
  s->volume = volume < 0 ? 0 : (volume > 255 ? 255 : volume);
  if (S().audioOpen) {
    for (int i = 0; i < static_cast<int>(s->voices.size()); ++i) {
      const detail::Voice& v = s->voices[static_cast<std::size_t>(i)];
      if (OwnsChannel(handle, i, v)) Mix_Volume(v.channel, MixerVolumeFor(s->volume));
      if (OwnsMusic(handle, i)) Mix_VolumeMusic(MixerVolumeFor(s->volume));
    }
  }
  return 0;
}

int SoundVolume(SoundHandle handle) {
  const detail::Sound* s = GetSound(handle);
  return s ? s->volume : -1;
}

std::string SoundPath(SoundHandle handle) {
  const detail::Sound* s = GetSound(handle);
  return s ? s->path : std::string();
}

int SoundPlayCount(SoundHandle handle) {
  const detail::Sound* s = GetSound(handle);
  return s ? s->plays : 0;
}

}  // namespace plat
