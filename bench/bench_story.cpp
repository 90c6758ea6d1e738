// Cost of every frame of the story: the five playthroughs of the automated
// player (the playthrough tests) replayed headless, with the update, the
// drawing and the whole frame timed as CPU time of the game's thread (the
// file writer writes a save's files beside the frames: its work is not the
// frame's, and the frame after a save waits for it without spending CPU).
// Each playthrough is played several times (3 passes by default) and every
// frame counts with its cheapest pass, so a moment when the machine was busy
// elsewhere does not show as a heavy frame; the spread says how far the
// passes lay apart.
//
// Run from the build folder, where data/ is:
//   ./bench/bench_story [--quick] [--passes N] [--top N] [--record DIR] [off]
// --quick   the first playthrough only (events skipped, every puzzle given up)
// --record  writes each playthrough's keys as a script for vesperine-headless
//           (DIR/<name>.txt, seed 7) and the game block after its last frame
//           (DIR/<name>.dump), to time and check a replay of the recording
// off       draws without the drawing shortcuts, takes checkpoints and
//           retries with whole copies and scans every shot and switch, for
//           comparison
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tests/playthrough/autoplayer.h"
#include "../tests/playthrough/playthroughs.h"
#include "frame/main_loop.h"
#include "frame/stages.h"
#include "frame_meter.h"
#include "platform/platform.h"
#include "world/world.h"

namespace {

using namespace vsp;
using namespace vsp::play;

// What a frame showed, to name the heaviest ones.
struct FrameInfo {
  int run = 0;
  int beat = 0;
  std::int64_t index = 0;  // frame number in its playthrough
  int scene = 0;
  int cutscene = 0;
  bool side = false;
  int axis = 0, level = 0;
  float zoom = 1.0f;
  std::string what;  // open windows and menus
};

struct FrameCost {
  double update = 0, draw = 0, frame = 0;
  long faults = 0;  // page faults taken in the frame (new memory touched)
};

long ThreadFaults() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt + u.ru_majflt;
}

// The frame being timed.
struct Meter {
  HeadlessSession* session = nullptr;
  AutoPlayer* player = nullptr;
  int run = 0;
  double begin = 0, update = 0, draw = 0;
  long faultsAtBegin = 0;
  bool sawDraw = false;
  bool loading = false;
  int sceneAtBegin = 0;
  std::vector<FrameCost> costs;
  std::vector<FrameInfo> infos;
  std::vector<std::string> beats;
  std::map<std::string, int> beatIds;
  // Recording of the keys.
  std::FILE* script = nullptr;
  std::uint8_t keys[256] = {};
  std::int64_t frameNo = 0;
};
Meter g_meter;

int BeatId(const std::string& name) {
  auto it = g_meter.beatIds.find(name);
  if (it != g_meter.beatIds.end()) return it->second;
  g_meter.beats.push_back(name);
  return g_meter.beatIds[name] = static_cast<int>(g_meter.beats.size()) - 1;
}

std::string OpenWindows() {
  const StoryStateBlock& s = Story();
  const Character& p = G().rec.fighters[0];
  std::string w;
  auto add = [&w](bool on, const char* name) {
    if (on) w += std::string(w.empty() ? "" : ", ") + name;
  };
  add(s.gameOverMenuOpen, "game over");
  add(s.rankingOpen, "ranking");
  add(s.pauseMenuOpen, "pause menu");
  add(s.itemMenuOpen, "item menu");
  add(s.giveUpPromptOpen, "give-up prompt");
  add(p.talking, "conversation");
  add(p.fionSpeaking, "Fion speaks");
  add(p.itemNotice, "item notice");
  add(s.prologueActive, "guide");
  return w;
}

float ViewZoom() {
  const Character& p = G().rec.fighters[0];
  if (p.weaponKind < 1 || p.weaponKind > kWeaponKinds) return 1.0f;
  return G().rec.weaponTable[0][p.weaponKind - 1].viewZoom;
}

void OnPhase(FramePhase phase) {
  Meter& m = g_meter;
  const double now = bench::ThreadCpuMicros();
  switch (phase) {
    case FramePhase::Begin:
      m.begin = now;
      m.update = m.draw = now;
      m.sawDraw = false;
      m.sceneAtBegin = m.session ? static_cast<int>(m.session->loop().scene) : 0;
      m.loading = m.sceneAtBegin == SceneLoading || m.sceneAtBegin == SceneStoryStart;
      if (m.script) {
        std::uint8_t keys[256];
        plat::GetKeyboardState(keys);
        for (int k = 0; k < 256; ++k) {
          if (keys[k] != m.keys[k])
            std::fprintf(m.script, "%lld %s %d\n", static_cast<long long>(m.frameNo), keys[k] ? "down" : "up", k);
        }
        std::memcpy(m.keys, keys, sizeof keys);
      }
      ++m.frameNo;
      m.faultsAtBegin = ThreadFaults();
      m.begin = bench::ThreadCpuMicros();
      break;
    case FramePhase::Update:
      m.update = now;
      break;
    case FramePhase::Draw:
      m.draw = now;
      m.sawDraw = true;
      break;
    case FramePhase::End: {
      if (!m.sawDraw) m.draw = now;
      FrameCost c;
      c.update = m.draw - m.update;
      c.draw = (m.update - m.begin) + (now - m.draw);
      c.frame = now - m.begin;
      c.faults = ThreadFaults() - m.faultsAtBegin;
      // Loading steps are left out: the loading scene, a new story's set-up
      // and the frame that loads a slot from the title.
      const bool slotLoaded = m.sceneAtBegin == SceneTitle && m.session && m.session->loop().scene == SceneStory;
      if (m.loading || slotLoaded) c.frame = -1;
      m.costs.push_back(c);
      FrameInfo info;
      info.run = m.run;
      info.beat = BeatId(m.player ? m.player->currentBeat() : std::string());
      info.index = m.frameNo - 1;
      info.scene = m.session ? static_cast<int>(m.session->loop().scene) : 0;
      info.cutscene = Story().cutsceneState;
      const Character& p = G().rec.fighters[0];
      info.side = p.sideView != 0;
      info.axis = p.sideAxis;
      info.level = CellOf(p.z);
      info.zoom = ViewZoom();
      info.what = OpenWindows();
      m.infos.push_back(std::move(info));
      break;
    }
  }
}

// A scratch folder with links to the built content, as the playthrough
// tests use, so saves and the score start empty for each playthrough.
class Scratch {
 public:
  explicit Scratch(const std::filesystem::path& game) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vsp-bench-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    path_ = made ? made : "";
    old_ = std::filesystem::current_path();
    if (path_.empty()) return;
    // The read-only content is linked; options, saves and the score are
    // written into the scratch folder.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path_) / "data", ec);
    for (const auto& entry : std::filesystem::directory_iterator(game / "data", ec)) {
      const std::filesystem::path name = entry.path().filename();
      if (name == "save" || name == "option") continue;
      std::filesystem::create_symlink(entry.path(), std::filesystem::path(path_) / "data" / name, ec);
      if (ec) return;
    }
    std::filesystem::current_path(path_);
    ok_ = true;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  bool ok() const { return ok_; }

 private:
  std::string path_;
  std::filesystem::path old_;
  bool ok_ = false;
};

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

struct Figures {
  double median = 0, p99 = 0, p999 = 0, max = 0;
};

Figures FiguresOf(const std::vector<double>& v) {
  Figures f;
  f.median = Percentile(v, 0.5);
  f.p99 = Percentile(v, 0.99);
  f.p999 = Percentile(v, 0.999);
  f.max = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
  return f;
}

// A 640 x 480 x 4 copy, the cheapest a whole screen can cost: the yardstick
// the figures are given against, measured in the same run.
double MemcpyMicros() {
  std::vector<std::uint8_t> a(640 * 480 * 4, 1), b(640 * 480 * 4);
  double best = 1e9;
  for (int i = 0; i < 300; ++i) {
    const double t0 = bench::ThreadCpuMicros();
    std::memcpy(b.data(), a.data(), a.size());
    const double t = bench::ThreadCpuMicros() - t0;
    a[static_cast<std::size_t>(i)] = b[static_cast<std::size_t>(i) + 1];
    best = std::min(best, t);
  }
  return best;
}

const char* SceneName(int scene) {
  switch (scene) {
    case SceneLoading:
      return "loading";
    case SceneTitle:
      return "title";
    case SceneStoryStart:
      return "story start";
    default:
      return "story";
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  int passes = 3, top = 12;
  std::string record;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--quick") {
      quick = true;
    } else if (a == "--passes" && i + 1 < argc) {
      passes = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--top" && i + 1 < argc) {
      top = std::max(0, std::atoi(argv[++i]));
    } else if (a == "--record" && i + 1 < argc) {
      record = argv[++i];
    } else if (a == "off") {
      SetSceneOcclusion(false);
      plat::SetDrawShortcuts(0);
      SetCheckpointTracking(false);
      SetScanShortcuts(false);
    } else {
      std::fprintf(stderr, "usage: bench_story [--quick] [--passes N] [--top N] [--record DIR] [off]\n");
      return 2;
    }
  }
  const std::filesystem::path game = std::filesystem::current_path();
  if (!std::filesystem::exists(game / "data" / "graphics")) {
    std::fprintf(stderr, "bench_story: run it from the build folder (no data/ here)\n");
    return 1;
  }
  if (!record.empty()) std::filesystem::create_directories(record);
  std::vector<Playthrough> runs(std::begin(kPlaythroughs), std::end(kPlaythroughs));
  if (quick) runs.resize(1);

  const double anchor = MemcpyMicros();
  SetFramePhaseHook(OnPhase);
  std::vector<std::vector<FrameCost>> passCosts;
  std::vector<FrameInfo> infos;
  bool allDone = true;
  for (int pass = 0; pass < passes; ++pass) {
    g_meter.costs.clear();
    g_meter.infos.clear();
    for (std::size_t r = 0; r < runs.size(); ++r) {
      Scratch scratch(game);
      if (!scratch.ok()) {
        std::fprintf(stderr, "bench_story: cannot make a scratch folder\n");
        return 1;
      }
      const bool recording = pass == 0 && !record.empty();
      const std::string base = record + "/" + PlaythroughName(runs[r]);
      if (recording) {
        g_meter.script = std::fopen((base + ".txt").c_str(), "w");
        std::memset(g_meter.keys, 0, sizeof g_meter.keys);
      }
      g_meter.frameNo = 0;
      g_meter.run = static_cast<int>(r);
      bool done = false;
      {
        HeadlessSession session(7);
        if (!session.started()) {
          std::fprintf(stderr, "bench_story: the headless platform could not start\n");
          return 1;
        }
        AutoPlayer player(session, PlaythroughName(runs[r]));
        g_meter.session = &session;
        g_meter.player = &player;
        done = PlayThrough(player, runs[r]);
        if (recording) {
          std::fprintf(g_meter.script, "# %lld frames\n", static_cast<long long>(g_meter.frameNo));
          std::fclose(g_meter.script);
          g_meter.script = nullptr;
          std::ofstream(base + ".dump", std::ios::binary)
              .write(reinterpret_cast<const char*>(&G()), static_cast<std::streamsize>(sizeof(GameState)));
          std::printf("recorded %s.txt: %lld frames (replay with --seed 7 --frames %lld)\n", base.c_str(),
                      static_cast<long long>(g_meter.frameNo), static_cast<long long>(g_meter.frameNo));
        }
        g_meter.session = nullptr;
        g_meter.player = nullptr;
      }
      // The next playthrough starts as a new game would: the memory this one
      // freed goes back to the system instead of lying scattered in the heap
      // (the peak memory is that of one game, not of fifteen in a row).
      malloc_trim(0);
      if (!done) {
        std::fprintf(stderr, "bench_story: playthrough %s did not finish\n", PlaythroughName(runs[r]));
        allDone = false;
      }
    }
    passCosts.push_back(g_meter.costs);
    if (pass == 0) infos = g_meter.infos;
    if (passCosts.back().size() != passCosts.front().size()) {
      std::fprintf(stderr, "bench_story: pass %d ran %zu frames, pass 1 ran %zu: the replay is not deterministic\n",
                   pass + 1, passCosts.back().size(), passCosts.front().size());
      return 1;
    }
  }
  SetFramePhaseHook(nullptr);

  // Every frame at its cheapest pass.
  const std::size_t n = passCosts.front().size();
  std::vector<FrameCost> best(n);
  std::vector<std::size_t> counted;
  for (std::size_t i = 0; i < n; ++i) {
    if (passCosts.front()[i].frame < 0) continue;
    counted.push_back(i);
    FrameCost b = passCosts.front()[i];
    for (const auto& pc : passCosts) {
      b.update = std::min(b.update, pc[i].update);
      b.draw = std::min(b.draw, pc[i].draw);
      b.frame = std::min(b.frame, pc[i].frame);
    }
    best[i] = b;
  }
  auto column = [&](const std::vector<FrameCost>& costs, double FrameCost::*field) {
    std::vector<double> v;
    v.reserve(counted.size());
    for (std::size_t i : counted) v.push_back(costs[i].*field);
    return v;
  };

  std::printf("\nbench_story: %zu frames of %zu playthrough%s, %d pass%s (%zu loading frames left out)\n",
              counted.size(), runs.size(), runs.size() == 1 ? "" : "s", passes, passes == 1 ? "" : "es",
              n - counted.size());
  std::printf("anchor: a 640 x 480 x 4 memcpy takes %.4f ms\n", anchor / 1000.0);
  std::printf("%-8s %22s %22s %22s %22s   spread of the passes (median, max)\n", "", "median", "p99", "p99.9", "max");
  const struct {
    const char* name;
    double FrameCost::*field;
  } kinds[] = {{"update", &FrameCost::update}, {"draw", &FrameCost::draw}, {"frame", &FrameCost::frame}};
  for (const auto& k : kinds) {
    const Figures f = FiguresOf(column(best, k.field));
    double medLo = 1e9, medHi = 0, maxLo = 1e9, maxHi = 0;
    for (const auto& pc : passCosts) {
      const Figures p = FiguresOf(column(pc, k.field));
      medLo = std::min(medLo, p.median);
      medHi = std::max(medHi, p.median);
      maxLo = std::min(maxLo, p.max);
      maxHi = std::max(maxHi, p.max);
    }
    std::printf("%-8s", k.name);
    for (double v : {f.median, f.p99, f.p999, f.max}) std::printf("  %8.4f ms %6.2fx cpy", v / 1000.0, v / anchor);
    std::printf("   %.4f..%.4f, %.4f..%.4f ms\n", medLo / 1000.0, medHi / 1000.0, maxLo / 1000.0, maxHi / 1000.0);
  }
  double total = 0;
  for (std::size_t i : counted) total += best[i].frame;
  std::printf("all frames: %.2f s of CPU for %.1f s of play: %.1fx real time\n", total / 1e6,
              static_cast<double>(counted.size()) / 60.0, static_cast<double>(counted.size()) / 60.0 / (total / 1e6));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);

  auto describe = [&](std::size_t k) {
    const FrameInfo& f = infos[k];
    std::printf("  %7.4f ms (update %.4f, draw %.4f)  %s frame %lld, beat \"%s\": %s", best[k].frame / 1000.0,
                best[k].update / 1000.0, best[k].draw / 1000.0, PlaythroughName(runs[static_cast<std::size_t>(f.run)]),
                static_cast<long long>(f.index), g_meter.beats[static_cast<std::size_t>(f.beat)].c_str(),
                SceneName(f.scene));
    if (f.scene == SceneStory) {
      if (f.cutscene > 0) std::printf(", event %d", f.cutscene);
      std::printf(", %s, level %d, zoom %g", f.side ? (f.axis == 2 ? "side axis 2" : "side axis 1") : "top view",
                  f.level, static_cast<double>(f.zoom));
    }
    if (!f.what.empty()) std::printf(", %s", f.what.c_str());
    // Each pass's cost of the frame, and the page faults it took (memory
    // the process touched for the first time).
    std::printf(" [passes");
    for (const auto& pc : passCosts) std::printf(" %.4f", pc[k].frame / 1000.0);
    std::printf(" ms, page faults");
    for (const auto& pc : passCosts) std::printf(" %ld", pc[k].faults);
    std::printf("]");
    std::printf("\n");
  };
  // The heaviest frames, and the heaviest updates (a save writes its file in
  // the update).
  const struct {
    const char* title;
    double FrameCost::*field;
  } lists[] = {{"heaviest frames:", &FrameCost::frame}, {"heaviest updates:", &FrameCost::update}};
  for (const auto& list : lists) {
    std::vector<std::size_t> order = counted;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return best[a].*list.field > best[b].*list.field; });
    if (top > 0) std::printf("%s\n", list.title);
    for (int i = 0; i < top && i < static_cast<int>(order.size()); ++i) describe(order[static_cast<std::size_t>(i)]);
  }
  return allDone ? 0 : 1;
}
