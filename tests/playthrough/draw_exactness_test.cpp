// The drawing shortcuts (own pixel loops, prepared copies, glyph-built texts,
// the deferred clear and the scene's occlusion) must not change a pixel. Each
// playthrough is played twice: once with every fifth frame drawn the plain
// way, once with every frame drawn with the shortcuts, and those frames must
// have the same bytes. The frames cover the whole story: both views at every
// zoom the story uses, darkened storeys, transparency, clinging ghosts, the
// fire rooms, every event, the windows, the typewriter mid-page, the menus
// and the ranking. (The drawing does not steer the game, so both plays run
// the same frames; the plain way, several times slower, is kept to a sample.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "autoplayer.h"
#include "frame/game_state.h"
#include "frame/main_loop.h"
#include "frame/stages.h"
#include "playthroughs.h"
#include "story/events.h"

namespace vsp::play {

// Test names show the playthrough's name.
void PrintTo(Playthrough run, std::ostream* os) { *os << PlaythroughName(run); }

namespace {

using test::ScratchDir;

// Each frame's screen as a 64-bit hash, with the beat it belongs to.
struct Frames {
  std::vector<std::uint64_t> hashes;
  std::vector<std::int64_t> frameNos;
  std::vector<int> beatOf;  // index into beats
  std::vector<std::string> beats;
};

// Every kStride-th frame is compared, and the frames in which the ranking
// may take over from the credits (the pictures under it are left out): the
// credits' last, and those with the skip prompt open.
constexpr std::int64_t kStride = 5;

Frames* g_frames = nullptr;
AutoPlayer* g_player = nullptr;
bool g_plainSamples = false;  // the compared frames are drawn the plain way
std::int64_t g_frameNo = 0;
bool g_sampled = false;  // the frame under way is compared

std::uint64_t HashOf(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    h = (h ^ w) * 0x100000001b3u;
    h ^= h >> 29;
  }
  return h;
}

void SetShortcuts(bool on) {
  SetSceneOcclusion(on);
  plat::SetDrawShortcuts(on);
}

void OnPhase(FramePhase phase) {
  if (!g_frames) return;
  if (phase == FramePhase::Begin) {
    const EventState& e = G().rec.event;
    g_sampled = g_frameNo % kStride == 0 ||
                (Story().cutsceneState == CutsceneCredits && (e.creditFrame == kCreditFrames - 1 || e.skipOpen));
    // The way of drawing is chosen before the frame clears the screen.
    if (g_plainSamples) SetShortcuts(!g_sampled);
  }
  if (phase != FramePhase::End) return;
  ++g_frameNo;
  if (!g_sampled) return;
  g_frames->frameNos.push_back(g_frameNo - 1);
  std::vector<std::uint8_t> screen;
  const std::uint64_t h = plat::ReadScreenPixels(screen) == 0 ? HashOf(screen) : 0;
  g_frames->hashes.push_back(h);
  const std::string beat = g_player ? g_player->currentBeat() : std::string();
  if (g_frames->beats.empty() || g_frames->beats.back() != beat) g_frames->beats.push_back(beat);
  g_frames->beatOf.push_back(static_cast<int>(g_frames->beats.size()) - 1);
}

// Plays the playthrough from a fresh start and returns the compared frames,
// drawn the plain way or with the shortcuts.
Frames Play(Playthrough run, bool plain, bool& done) {
  ScratchDir dir;
  if (!ScratchDir::LinkBuiltData()) return {};
  SetShortcuts(true);
  g_plainSamples = plain;
  g_frameNo = 0;
  Frames frames;
  {
    HeadlessSession session(7);
    if (!session.started()) return {};
    AutoPlayer player(session, PlaythroughName(run));
    g_frames = &frames;
    g_player = &player;
    SetFramePhaseHook(OnPhase);
    done = PlayThrough(player, run);
    SetFramePhaseHook(nullptr);
    g_frames = nullptr;
    g_player = nullptr;
    plat::headless::ReleaseAllKeys();
  }
  SetShortcuts(true);
  return frames;
}

class DrawExactnessTest : public ::testing::TestWithParam<Playthrough> {
 protected:
  void SetUp() override {
    ScratchDir probe;
    if (!ScratchDir::LinkBuiltData()) GTEST_SKIP() << "no built data";
  }
};

TEST_P(DrawExactnessTest, EveryFifthFrameHasTheBytesOfThePlainDrawing) {
  bool plainDone = false, fastDone = false;
  const Frames plain = Play(GetParam(), true, plainDone);
  const Frames fast = Play(GetParam(), false, fastDone);
  ASSERT_TRUE(plainDone && fastDone) << "the playthrough did not finish";
  ASSERT_FALSE(plain.hashes.empty());
  ASSERT_EQ(plain.hashes.size(), fast.hashes.size()) << "the shortcuts changed the course of the game";
  std::size_t differing = 0, first = plain.hashes.size();
  for (std::size_t i = 0; i < plain.hashes.size(); ++i) {
    if (plain.hashes[i] == fast.hashes[i]) continue;
    if (differing++ == 0) first = i;
  }
  EXPECT_EQ(differing, 0u) << differing << " of " << plain.hashes.size()
                           << " compared frames differ, the first is frame " << (differing ? plain.frameNos[first] : 0)
                           << " in beat \""
                           << (differing ? plain.beats[static_cast<std::size_t>(plain.beatOf[first])] : "") << "\"";
}

INSTANTIATE_TEST_SUITE_P(Story, DrawExactnessTest, ::testing::ValuesIn(kPlaythroughs),
                         [](const ::testing::TestParamInfo<Playthrough>& param) {
                           return std::string(PlaythroughName(param.param));
                         });

}  // namespace
}  // namespace vsp::play
