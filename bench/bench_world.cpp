// Cost of the world: the cell queries per call (neighbourhood scans against
// the scans of all 32 000 records) and the scene drawing of a full
// 40 x 40 x 20 map on the headless backend, as CPU time per frame and as a
// share of the 16.7 ms frame budget.
//
// Run from the build folder: ./bench_world [frames per view] [off]
// ("off" draws without the drawing shortcuts, for comparison)
// When there is no data folder there, plain 48 x 48 pictures are written into
// a scratch folder so that every tile is really drawn.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "frame/game_state.h"
#include "frame/stages.h"
#include "frame_meter.h"
#include "platform/platform.h"
#include "world/tile_catalogue.h"
#include "world/world.h"

namespace {

using namespace vsp;

// A 48 x 48 picture of one colour, as a 32-bit BMP (the image loader reads
// the format from the bytes, whatever the file name says).
void WritePicture(const std::filesystem::path& path, std::uint32_t argb) {
  std::filesystem::create_directories(path.parent_path());
  const int w = 48, h = 48;
  const std::uint32_t pixels = w * h * 4, header = 14 + 40;
  std::vector<std::uint8_t> b;
  auto u16 = [&](std::uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  b.push_back('B');
  b.push_back('M');
  u32(header + pixels);
  u32(0);
  u32(header);
  u32(40);
  u32(w);
  u32(h);
  u16(1);
  u16(32);
  u32(0);
  u32(pixels);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  for (int i = 0; i < w * h; ++i) u32(argb);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void WritePlaceholderData() {
  std::uint32_t colour = 0xFF405060u;
  for (auto catalogue : {MapTileCatalogue(), ObjectTileCatalogue()}) {
    for (const TileEntry& e : catalogue)
      for (int v = 0; v < 3; ++v)
        for (const char* f : e.view(v).frames)
          if (f) WritePicture(std::string("data/graphics/map/") + f + ".png", colour += 0x00030507u);
  }
  for (const char* f :
       {"背景", "サイドビュー背景", "星1", "星2", "星3", "星4", "流れ星1", "流れ星2", "流れ星3", "流れ星4"})
    WritePicture(std::string("data/graphics/background/") + f + ".png", 0xFF202040u);
  for (const char* f : {"つり天井トップ", "つり天井", "炎1", "炎2", "炎3"})
    WritePicture(std::string("data/graphics/gimmick/") + f + ".png", 0xFFC08040u);
}

// Every level a storey: floors on even levels, walls and furniture on odd
// ones, windows in the facades, a few people, ghosts and traps.
void BuildFullMap(std::mt19937& rng) {
  GameRecords& r = G().rec;
  for (int level = 0; level < kMapLevels; ++level) {
    for (int row = 0; row < kMapDepth; ++row) {
      for (int col = 0; col < kMapWidth; ++col) {
        const int k = CellIndexOf(col, row, level);
        const bool border = row == 0 || col == 0 || row == 39 || col == 39;
        int map = 0, object = 0;
        if (level % 2 == 0) {
          map = 1 + static_cast<int>(rng() % 4);
          if (rng() % 20 == 0) object = 200 + static_cast<int>(rng() % 12);
        } else if (border) {
          map = row == 0 ? 118 : col == 39 ? 119 : 120;
        } else if (rng() % 6 == 0) {
          map = 102 + static_cast<int>(rng() % 35);
        } else if (rng() % 40 == 0) {
          object = 123 + static_cast<int>(rng() % 23);
        }
        r.map.mapLayer[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(map);
        r.map.characterLayer[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(object);
      }
    }
  }
  RebuildCellRecords();
  for (int i = 0; i < 20; ++i) {
    Mob& m = r.mobs[i];
    m.kind = 1;
    m.x = static_cast<float>(48 + rng() % 1800);
    m.y = static_cast<float>(48 + rng() % 1800);
    m.z = 8 * 48 + 27;
  }
  for (int i = 0; i < 500; ++i) {
    TrapObject& t = r.traps[i];
    t.kind = i % 3;
    t.motion = 1;
    t.x = static_cast<float>(48 + rng() % 1800);
    t.y = static_cast<float>(48 + rng() % 1800);
    t.z = 8 * 48 + 27;
  }
}

template <typename Query>
double NanosPerCall(int calls, const std::vector<float>& points, Query q) {
  volatile int sink = 0;
  const double t0 = bench::CpuMicros();
  for (int i = 0; i < calls; ++i) {
    const std::size_t p = static_cast<std::size_t>(i % (points.size() / 3)) * 3;
    sink = sink + q(points[p], points[p + 1], points[p + 2]);
  }
  return (bench::CpuMicros() - t0) * 1000.0 / calls;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "off") {
      SetSceneOcclusion(false);
      plat::SetDrawShortcuts(0);
    }
  }
  std::mt19937 rng(12345);

  // ---- Queries ----
  ResetGameState();
  BuildFullMap(rng);
  std::vector<float> points;
  for (int i = 0; i < 4096; ++i) {
    points.push_back(static_cast<float>(rng() % 1920));
    points.push_back(static_cast<float>(rng() % 1920));
    points.push_back(static_cast<float>(2 + rng() % 18) * 48.0f + 27.0f);
  }
  const int fastCalls = 400000, fullCalls = 2000;
  std::printf("query                 fast ns/call   full scan ns/call\n");
  std::printf("nearest blocking   %14.1f %19.1f\n",
              NanosPerCall(fastCalls, points,
                           [](float x, float y, float z) { return NearestBlockingCell(x, y, CellOf(z), 1, 1); }),
              NanosPerCall(fullCalls, points, [](float x, float y, float z) {
                return fullscan::NearestBlockingCell(x, y, CellOf(z), 1, 1);
              }));
  std::printf(
      "nearest pickup     %14.1f %19.1f\n",
      NanosPerCall(fastCalls, points, [](float x, float y, float z) { return NearestPickup(CellOf(z), 2, x, y); }),
      NanosPerCall(fullCalls, points,
                   [](float x, float y, float z) { return fullscan::NearestPickup(CellOf(z), 2, x, y); }));
  std::printf(
      "nearest open cell  %14.1f %19.1f\n",
      NanosPerCall(fastCalls, points, [](float x, float y, float z) { return NearestOpenCell(x, y, z); }),
      NanosPerCall(fullCalls, points, [](float x, float y, float z) { return fullscan::NearestOpenCell(x, y, z); }));
  std::printf("nearest solid side %14.1f\n", NanosPerCall(fastCalls, points, [](float x, float y, float z) {
                return NearestSolidCellSide(1, x, y, z - 48);
              }));

  // ---- Drawing ----
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::path scratch;
  if (!std::filesystem::exists("data/graphics/map")) {
    scratch = std::filesystem::temp_directory_path() / ("vsp_bench_world_" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);
    WritePlaceholderData();
    std::printf("(no data folder: drawing placeholder pictures)\n");
  }
  plat::Settings s;
  s.backend = plat::Backend::Headless;
  s.debugToStderr = false;
  plat::Configure(s);
  if (plat::Init() != 0) {
    std::fprintf(stderr, "the headless platform could not start\n");
    return 1;
  }
  LoadTileImages();
  LoadObjectImages();
  LoadTrapImages();
  Character& p = G().rec.fighters[0];
  p.weaponKind = 1;
  struct ViewCase {
    const char* name;
    int side, axis;
  };
  const ViewCase views[] = {{"top", 0, 1}, {"side axis 1", 1, 1}, {"side axis 2", 1, 2}};
  // Each view at the zooms the weapons give, with the cost of a frame at
  // zoom 2 against zoom 1 (medians).
  const float zooms[] = {1.0f, 1.5f, 2.0f};
  for (const ViewCase& v : views) {
    p.sideView = static_cast<std::uint8_t>(v.side);
    p.sideAxis = v.axis;
    double median[3] = {};
    for (int z = 0; z < 3; ++z) {
      for (auto& copy : G().rec.weaponTable)
        for (WeaponRow& row : copy) row.viewZoom = zooms[z];
      char name[40];
      std::snprintf(name, sizeof name, "draw %s x%g", v.name, static_cast<double>(zooms[z]));
      bench::FrameSamples samples(name);
      for (int f = 0; f < frames; ++f) {
        // Walk across the map so that the pinned edges are measured too.
        p.x = 60.0f + static_cast<float>(f % 300) * 6.0f;
        p.y = 1860.0f - static_cast<float>(f % 300) * 6.0f;
        p.z = 8 * 48 + 27;
        p.sliceX = CellOf(p.x);
        p.sliceY = CellOf(p.y);
        samples.Begin();
        plat::ClearScreen();
        DrawScene();
        samples.End();
        plat::Present();
      }
      samples.Report();
      median[z] = samples.Median();
    }
    std::printf("%s: zoom 2 costs %.2fx zoom 1 (medians %.1f / %.1f / %.1f us at zoom 1 / 1.5 / 2)\n", v.name,
                median[2] / std::max(median[0], 1e-9), median[0], median[1], median[2]);
  }
  plat::Shutdown();
  if (!scratch.empty()) {
    std::filesystem::current_path(home);
    std::filesystem::remove_all(scratch);
  }
  return 0;
}
