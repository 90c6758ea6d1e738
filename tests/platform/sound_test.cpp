// Sounds on the silent mixer of the headless backend: the voice ring, loops,
// the length read from the Ogg file, and the volume curve; long sounds
// streamed on an audio device.
#include <cstdlib>

#include "fixtures.h"

namespace {

using vsptest::HeadlessTest;

TEST(VolumeTest, LoudnessCurveOnTheMixerScale) {
  const std::pair<int, int> cases[] = {{0, 0}, {255, 128}, {128, 23}, {200, 70}, {-3, 0}, {300, 128}};
  for (auto [kit, mixer] : cases) EXPECT_EQ(plat::MixerVolumeFor(kit), mixer) << kit;
  for (int v = 1; v <= 255; ++v) EXPECT_GE(plat::MixerVolumeFor(v), plat::MixerVolumeFor(v - 1));
}

class SoundTest : public HeadlessTest {
 protected:
  // An Ogg Vorbis file of a tone (0.5 s unless told) made by oggenc from a
  // generated WAV.
  bool MakeOgg(const char* path, int halfSeconds = 1) {
    const int rate = 22050, samples = rate / 2 * halfSeconds;
    std::vector<std::uint8_t> wav;
    auto put = [&](std::uint32_t v, int n) {
      for (int i = 0; i < n; ++i) wav.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    put(36 + samples * 2, 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    put(samples * 2, 4);
    for (int i = 0; i < samples; ++i) put(static_cast<std::uint32_t>(((i / 25) % 2 ? 8000 : -8000) & 0xFFFF), 2);
    vsptest::WriteFile("tone.wav", wav);
    const std::string cmd = std::string("oggenc -Q -o '") + path + "' tone.wav 2>/dev/null";
    return std::system(cmd.c_str()) == 0 && std::filesystem::exists(path);
  }
};

TEST_F(SoundTest, OggLengthAndDamagedFiles) {
  if (!MakeOgg("tone.ogg")) GTEST_SKIP() << "oggenc is not available";
  const auto bytes = vsptest::ReadFile("tone.ogg");
  EXPECT_EQ(plat::OggDurationMicros(bytes.data(), bytes.size()), 500000);
  const std::uint8_t junk[64] = {'O', 'g', 'g', 'S'};
  EXPECT_EQ(plat::OggDurationMicros(junk, sizeof junk), -1);
  vsptest::WriteFile("junk.ogg", std::vector<std::uint8_t>(junk, junk + sizeof junk));
  EXPECT_EQ(plat::LoadSound("junk.ogg", 3), -1);
  EXPECT_EQ(plat::LoadSound("missing.ogg", 3), -1);
  EXPECT_EQ(plat::PlaySound(-1, plat::PlayOnce, 1), -1);
  EXPECT_EQ(plat::IsSoundPlaying(-1), -1);
}

TEST_F(SoundTest, VoiceRingPlaysForTheLengthAndLoopsUntilStopped) {
  if (!MakeOgg("tone.ogg")) GTEST_SKIP() << "oggenc is not available";
  const plat::SoundHandle s = plat::LoadSound("tone.ogg", 3);
  ASSERT_GE(s, 0);
  EXPECT_EQ(plat::SoundPath(s), "tone.ogg");
  EXPECT_EQ(plat::SoundVolume(s), 255);
  EXPECT_EQ(plat::IsSoundPlaying(s), 0);

  plat::PlaySound(s, plat::PlayOnce, 1);
  EXPECT_EQ(plat::IsSoundPlaying(s), 1);
  for (int i = 0; i < 29; ++i) plat::Present();  // 0.483 s
  EXPECT_EQ(plat::IsSoundPlaying(s), 1);
  plat::Present();  // 0.5 s: over
  EXPECT_EQ(plat::IsSoundPlaying(s), 0);

  // Three overlapping plays use the three voices; the fourth restarts the
  // oldest, so the sound lasts 0.5 s from the latest play.
  for (int i = 0; i < 4; ++i) {
    plat::PlaySound(s, plat::PlayOnce, 1);
    for (int k = 0; k < 10; ++k) plat::Present();
  }
  EXPECT_EQ(plat::SoundPlayCount(s), 5);
  for (int k = 0; k < 19; ++k) plat::Present();
  EXPECT_EQ(plat::IsSoundPlaying(s), 1);
  plat::Present();
  EXPECT_EQ(plat::IsSoundPlaying(s), 0);

  // Without restart a playing sound carries on.
  plat::PlaySound(s, plat::PlayOnce, 1);
  plat::PlaySound(s, plat::PlayOnce, 0);
  EXPECT_EQ(plat::SoundPlayCount(s), 6);

  // One-shot plays overlap on the three voices.
  for (int i = 0; i < 4; ++i) plat::PlaySound(s, plat::PlayOnce, 1);
  EXPECT_EQ(plat::SoundVoicesPlaying(s), 3);

  // A loop played again starts over on one voice, whatever played before.
  plat::PlaySound(s, plat::PlayLoop, 1);
  EXPECT_EQ(plat::SoundVoicesPlaying(s), 1);
  for (int k = 0; k < 10; ++k) plat::Present();
  plat::PlaySound(s, plat::PlayLoop, 1);
  EXPECT_EQ(plat::SoundVoicesPlaying(s), 1);
  for (int k = 0; k < 600; ++k) plat::Present();
  EXPECT_EQ(plat::IsSoundPlaying(s), 1);
  EXPECT_EQ(plat::StopSound(s), 0);
  EXPECT_EQ(plat::IsSoundPlaying(s), 0);

  EXPECT_EQ(plat::SetSoundVolume(128, s), 0);
  EXPECT_EQ(plat::SoundVolume(s), 128);
  EXPECT_EQ(plat::SetSoundVolume(999, s), 0);
  EXPECT_EQ(plat::SoundVolume(s), 255);
}

// Long sounds stream as the mixer's music on an audio device (SDL's dummy
// drivers here) and keep the bank's behaviour: loops, restarts, stops and
// volume; one streamed sound plays at a time, beside the decoded ones.
TEST_F(SoundTest, LongSoundsStreamOnAnAudioDeviceWithTheSameBehaviour) {
  if (!MakeOgg("long.ogg", 50) || !MakeOgg("other.ogg", 42) || !MakeOgg("tone.ogg"))
    GTEST_SKIP() << "oggenc is not available";
  plat::Shutdown();
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  plat::Settings settings;
  settings.backend = plat::Backend::Window;
  settings.debugToStderr = false;
  plat::Configure(settings);
  const int started = plat::Init();
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("SDL_AUDIODRIVER");
  if (started != 0 || plat::AudioDeviceOpen() != 1) GTEST_SKIP() << "no dummy video or audio driver";

  const plat::SoundHandle music = plat::LoadSound("long.ogg", 3), other = plat::LoadSound("other.ogg", 3);
  const plat::SoundHandle tone = plat::LoadSound("tone.ogg", 3);
  ASSERT_GE(music, 0);
  ASSERT_GE(other, 0);
  ASSERT_GE(tone, 0);
  EXPECT_EQ(plat::IsSoundPlaying(music), 0);

  // A loop played again starts over on one voice.
  EXPECT_EQ(plat::PlaySound(music, plat::PlayLoop, 1), 0);
  EXPECT_EQ(plat::IsSoundPlaying(music), 1);
  EXPECT_EQ(plat::PlaySound(music, plat::PlayLoop, 1), 0);
  EXPECT_EQ(plat::SoundVoicesPlaying(music), 1);
  EXPECT_EQ(plat::SetSoundVolume(90, music), 0);
  EXPECT_EQ(plat::SoundVolume(music), 90);
  // Effects play beside it.
  EXPECT_EQ(plat::PlaySound(tone, plat::PlayOnce, 1), 0);
  EXPECT_EQ(plat::IsSoundPlaying(tone), 1);
  EXPECT_EQ(plat::IsSoundPlaying(music), 1);
  // Another long sound takes the stream over.
  EXPECT_EQ(plat::PlaySound(other, plat::PlayLoop, 1), 0);
  EXPECT_EQ(plat::IsSoundPlaying(other), 1);
  EXPECT_EQ(plat::IsSoundPlaying(music), 0);
  EXPECT_EQ(plat::StopSound(other), 0);
  EXPECT_EQ(plat::IsSoundPlaying(other), 0);
  // Without restart a playing sound carries on.
  EXPECT_EQ(plat::PlaySound(music, plat::PlayOnce, 1), 0);
  EXPECT_EQ(plat::PlaySound(music, plat::PlayOnce, 0), 0);
  EXPECT_EQ(plat::SoundVoicesPlaying(music), 1);
  EXPECT_EQ(plat::SoundPlayCount(music), 3);
  EXPECT_EQ(plat::StopSound(music), 0);
  EXPECT_EQ(plat::IsSoundPlaying(music), 0);
}

}  // namespace
