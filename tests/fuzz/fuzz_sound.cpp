// A sound file: loaded into the silent mixer, played, looped, stopped. The
// silent mixer keeps a sound "playing" for the stream's length, so that
// length must never come out negative for a stream it accepts.
#include "fuzz_support.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vsp;
  fuzz::EnterScratchFolder({});
  fuzz::EnsurePlatform();
  const std::int64_t length = plat::OggDurationMicros(data, size);
  if (length < -1) fuzz::Fail("negative length of an Ogg stream");
  fuzz::WriteFile("data/sound/se/fuzz.ogg", data, size);
  const plat::SoundHandle h = plat::LoadSound("data/sound/se/fuzz.ogg", 3);
  // Without an audio device a sound loads exactly when its length is known.
  if ((h >= 0) != (length >= 0)) fuzz::Fail("the silent mixer disagrees with the stream's length");
  plat::PlaySound(h, plat::PlayOnce, 1);
  plat::PlaySound(h, plat::PlayLoop, 1);
  plat::IsSoundPlaying(h);
  plat::SetSoundVolume(100, h);
  plat::Present();
  plat::IsSoundPlaying(h);
  plat::StopSound(h);
  // The platform keeps every sound loaded for the whole run: start afresh.
  plat::Shutdown();
  return 0;
}
