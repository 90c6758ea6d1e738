// CPU cost of the ghost update in a story frame with all 100 ghost slots
// active around the player: sight checks against walls, separation,
// clinging and wandering. The ghosts are placed afresh every 240 frames so
// that they keep hunting instead of all clinging. Drawing is measured apart
// (headless software drawing, without pictures unless data/ is present).
// Run from the build folder:  ./bench_mobs [frames]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "frame/game_state.h"
#include "frame/stages.h"
#include "frame_meter.h"
#include "platform/platform.h"
#include "world/world.h"

namespace {

constexpr int kFloor = 8;
float Centre(int c) { return static_cast<float>(c * 48 + 24); }

// A storey of rooms: an open floor with walls every sixth column and row,
// each broken by doorways, so that sight lines are often blocked.
void BuildMap() {
  for (int r = 0; r < 40; ++r) {
    for (int c = 0; c < 40; ++c) {
      vsp::SetMapCode(c, r, kFloor, 1);
      const bool wall = (c % 6 == 0 || r % 6 == 0) && (c + r) % 4 != 0;
      if (wall && c > 0 && r > 0) vsp::SetMapCode(c, r, kFloor - 1, 120);
    }
  }
  vsp::RebuildCellRecords();
}

void PlaceGhosts() {
  vsp::GameRecords& r = vsp::G().rec;
  for (int i = 0; i < vsp::kMobSlots; ++i) {
    vsp::Mob& m = r.mobs[i];
    m = vsp::Mob{};
    m.kind = i == vsp::kLetitiaMobSlot ? 20 : 1;
    // Inside the 29 x 19 cells around the player that are kept alive.
    m.x = Centre(7 + (i * 7) % 27) + 5.0f;
    m.y = Centre(11 + (i * 3) % 18) + 5.0f;
    m.z = Centre(kFloor);
    m.bodyRadius = i == vsp::kLetitiaMobSlot ? 23 : 16;
    m.noticeRadius = 96;
    m.chaseRadius = 176;
    m.walkSpeed = i == vsp::kLetitiaMobSlot ? 1.0f : 1.5f;
    m.facing = i % 8;
  }
  r.fighters[0].clinging = 0;
  r.companion.clinging = 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 6000;
  plat::Settings s;
  s.backend = plat::Backend::Headless;
  s.debugToStderr = false;
  plat::Configure(s);
  if (plat::Init() != 0) {
    std::fprintf(stderr, "the headless platform could not start\n");
    return 1;
  }
  vsp::ResetGameState();
  plat::SeedRandom(11);
  vsp::LoadEffectImages();
  vsp::LoadStoryActorImages();
  BuildMap();
  vsp::GameRecords& r = vsp::G().rec;
  vsp::Character& p = r.fighters[0];
  p.x = Centre(20) + 10.0f;
  p.y = Centre(20) + 10.0f;
  p.z = Centre(kFloor);
  r.companion.x = Centre(24);
  r.companion.y = Centre(22);
  r.companion.z = Centre(kFloor);
  r.npcs[vsp::kLetitiaNpcSlot].code = 4;

  bench::FrameSamples update("mob update"), draw("mob drawing");
  for (int f = 0; f < frames; ++f) {
    if (f % 240 == 0) PlaceGhosts();
    // The player walks a slow circle and turns transparent now and then.
    p.x = Centre(20) + 150.0f * static_cast<float>((f / 60) % 4 - 1);
    p.transparent = (f / 90) % 3 == 2;
    p.revealed = f % 270 == 0;
    update.Begin();
    for (int slot = 0; slot < vsp::kMobSlots; ++slot) vsp::UpdateMob(slot);
    update.End();
    if (f % 10 == 0) {
      plat::ClearScreen();
      draw.Begin();
      for (int slot = 0; slot < vsp::kMobSlots; ++slot) {
        if (r.mobs[slot].kind != 0) vsp::DrawMob(0, slot, 320.0f, 240.0f, 1.0f);
      }
      draw.End();
    }
  }
  int active = 0;
  for (const vsp::Mob& m : r.mobs) active += m.kind != 0;
  update.Report();
  draw.Report();
  std::printf("slots still occupied at the end: %d\n", active);
  plat::Shutdown();
  return 0;
}
