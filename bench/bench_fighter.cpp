// CPU cost of the fighters' part of a story frame at its worst: the player
// walking (hazard tests against all 600 trap slots, pickups, walls and the
// fall test), 100 turret shots in flight against 100 ghosts, and the timers.
// Run from anywhere:  ./bench_fighter [frames]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fighter/fighter.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/stages.h"
#include "frame_meter.h"
#include "platform/platform.h"
#include "world/world.h"

namespace {

void Setup() {
  using namespace vsp;
  ResetGameState();
  SetDefaultBindings();
  SetFighterDefaults();
  GameRecords& r = G().rec;
  // One storey of floor (level 8) and open space elsewhere.
  for (int k = 0; k < kCellCount; ++k)
    if (k / (kMapWidth * kMapDepth) == 8) r.map.mapLayer[static_cast<std::size_t>(k)] = 1;
  RebuildCellRecords();
  Character& p = r.fighters[0];
  p.maxHp = p.hp = 100.0f;
  p.grounded = 1;
  p.x = p.y = 20 * 48 + 24;
  p.z = 8 * 48 + 24;
  p.transparent = 0;
  // Every trap slot filled, all far from the player's storey.
  for (int t = 0; t < kTrapSlots; ++t) {
    TrapObject& o = r.traps[t];
    o.kind = t % 3;
    o.motion = 1;
    o.x = static_cast<float>((t % 40) * 48 + 24);
    o.y = static_cast<float>((t / 40) * 48 + 24);
    o.z = 2 * 48 + 24;
  }
  for (int m = 0; m < kMobSlots; ++m) {
    r.mobs[m].kind = 1;
    r.mobs[m].bodyRadius = 16;
    r.mobs[m].x = static_cast<float>(m % 40 * 48 + 24);
    r.mobs[m].y = 1800;
    r.mobs[m].z = 4 * 48 + 24;
  }
  r.bulletTable[1] = BulletTableRow{2, 8, 4, 30, 30, 1, 1000000, 0, 0, 0, 0, {}};
  for (int i = 0; i < 100; ++i) TurretShot(127, 1 + i % 30, 12, 1);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 3000;
  plat::Settings s;
  s.backend = plat::Backend::Headless;
  s.debugToStderr = false;
  plat::Configure(s);
  Setup();
  bench::FrameSamples samples("fighters");
  for (int f = 0; f < frames; ++f) {
    // Walk back and forth along a row, running.
    const bool right = (f / 200) % 2 == 0;
    vsp::ActionCounter(0, vsp::ActRight) = right ? f % 200 + 1 : 0;
    vsp::ActionCounter(0, vsp::ActLeft) = right ? 0 : f % 200 + 1;
    vsp::ActionCounter(0, vsp::ActRun) = f + 1;
    samples.Begin();
    vsp::UpdatePlayer(0);
    vsp::UpdateBullets(1);
    vsp::FighterTimers(1);
    vsp::DeathHandling(1);
    samples.End();
  }
  samples.Report();
  return 0;
}
