// The flame scripts of the two fire rooms, frame by frame. Each function is
// called once per room frame with F, the room counter before the frame, and
// does whatever that frame of the script holds.
#include <algorithm>

#include "frame/sound_bank.h"
#include "platform/platform.h"
#include "story/traps.h"
#include "world/world.h"

namespace vsp {

namespace {

// Room A: every flame moves along +y at one pixel per frame.
constexpr float kSpeedA = 1.0f;
// Room B: the speed goes with the direction.
constexpr float kSpeedAlongY = 1.75f;
constexpr float kSpeedAgainstX = 2.4f;
constexpr float kSpeedSinks = 1.05f;

// F is one of first, first + step, ... last.
bool Every(int f, int first, int last, int step) { return f >= first && f <= last && (f - first) % step == 0; }

float SpeedOf(int motion) {
  switch (motion) {
    case TrapAlongY: return kSpeedAlongY;
    case TrapAgainstX: return kSpeedAgainstX;
    default: return kSpeedSinks;
  }
}

void KeepRoar() {
  if (!SoundPlaying(SeFlameLoop)) PlayLoop(SeFlameLoop);
}

// Room A arms every flame slot; room B only the ones that move.
void ArmAll(bool movingOnly) {
  for (TrapObject& t : G().rec.traps)
    if (t.kind == TrapFlame && (!movingOnly || t.motion != TrapFree)) t.armed = 1;
}

void FlameA(int x, int y, int z) {
  SpawnFlame(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), TrapAlongY, kSpeedA, false);
  PlaySe(SeFlame);
}

// A row of n flames of room B, the k-th at (x + dx k, y + dy k, z + dz k);
// `skipFrom`..`skipTo` leave a gap of k values in the row.
void Wave(int n, int x, int y, int z, int dx, int dy, int dz, int motion, int skipFrom = -1, int skipTo = -1) {
  for (int k = 0, made = 0; made < n; ++k) {
    if (k >= skipFrom && k <= skipTo) continue;
    SpawnFlame(static_cast<float>(x + dx * k), static_cast<float>(y + dy * k), static_cast<float>(z + dz * k),
               motion, SpeedOf(motion), false);
    ++made;
  }
  PlaySe(SeFlame);
}

void DropPattern() {
  for (int b = 0; b < 9; ++b) {
    SpawnFlame(static_cast<float>(1032 + 48 * (b % 3)), static_cast<float>(600 + 48 * (b / 3)), 696.15f, TrapSinks,
               kSpeedSinks, true);
  }
}

void GridPattern() {
  for (int a = 0; a <= 20; ++a) {
    SpawnFlame(static_cast<float>(1560 + 48 * (a % 7)), 317.0f, static_cast<float>(504 + 48 * (a / 7)), TrapAlongY,
               kSpeedAlongY, true);
  }
  for (int a = 21; a <= 41; ++a) {
    SpawnFlame(1512.0f, static_cast<float>(408 + 48 * (a % 7)), static_cast<float>(648 + 48 * (a / 7 - 3)),
               TrapAgainstX, kSpeedAgainstX, true);
  }
  for (int a = 42; a <= 62; ++a) {
    SpawnFlame(static_cast<float>(1560 + 48 * (a % 7)), static_cast<float>(264 + 48 * (a / 7)), 651.0f, TrapSinks,
               kSpeedSinks, true);
  }
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Room B, frame 2839: the flames in the way of the climb out are removed.
void ClearPassages() {
  for (TrapObject& t : G().rec.traps) {
    if (!LiveFlame(t)) continue;
    const int c = CellOf(t.x), r = CellOf(t.y), l = CellOf(t.z);
    const bool inWay = (t.motion == TrapAlongY && InRange(l, 13, 15) && InRange(c, 28, 31)) ||
                       (t.motion == TrapAgainstX && InRange(l, 10, 12) && InRange(r, 11, 14)) ||
                       (t.motion == TrapSinks && InRange(r, 5, 8) && InRange(c, 21, 24));
    if (inWay) EndTrap(t);
  }
}

// Room A, frame 2015: up to five of the first 42 live flames go out. A drawn
// 0 matches no flame.
void RemoveRandomFlames() {
  int drawn[5];
  for (int i = 0; i < 5;) {
    const int v = plat::Random(42);
    if (std::find(drawn, drawn + i, v) == drawn + i) drawn[i++] = v;
  }
  int number = 0;
  for (TrapObject& t : G().rec.traps) {
    if (!LiveFlame(t)) continue;
    if (++number > 42) break;
    if (std::find(drawn, drawn + 5, number) != drawn + 5) EndTrap(t);
  }
}

}  // namespace

void RunFireRoomA(int f) {
  if (Every(f, 229, 359, 10)) FlameA(48 * ((f - 219) / 10) + 24, 1368, 408);
  if (f == 419 || f == 919 || f == 1419 || f == 1919) ArmAll(false);
  if (InRange(f, 419, 718) || InRange(f, 919, 1218) || InRange(f, 1419, 1718) || InRange(f, 1919, 2218)) KeepRoar();
  if (f == 719 || f == 1219 || f == 1719) StopSound(SeFlameLoop);
  if (Every(f, 724, 789, 5)) FlameA(48 * ((f - 719) / 5) + 24, 1368, 408);
  if (Every(f, 794, 859, 5)) FlameA(48 * ((f - 719) / 5) - 648, 1368, 360);
  if (Every(f, 1229, 1359, 10)) FlameA(48 * ((f - 1219) / 10) + 24, 1368, 360);
  if (f == 1515) {
    // A new armed row comes in, then the first 14 live flames in slot order
    // are lifted a level: new flames that took free slots ahead of the old
    // ones are among them.
    for (int i = 1; i <= 14; ++i)
      SpawnFlame(static_cast<float>(48 * i + 24), 1464.0f, 408.0f, TrapAlongY, kSpeedA, true);
    int lifted = 0;
    for (TrapObject& t : G().rec.traps) {
      if (lifted == 14) break;
      if (!LiveFlame(t)) continue;
      t.z = 312.0f;
      ++lifted;
    }
    PlaySe(SeFlame);
  }
  if (Every(f, 1722, 1761, 3)) FlameA(48 * ((f - 1719) / 3) + 24, 1368, 408);
  if (Every(f, 1764, 1803, 3)) FlameA(48 * ((f - 1719) / 3) - 648, 1368, 360);
  if (Every(f, 1806, 1845, 3)) FlameA(48 * ((f - 1719) / 3) - 1320, 1368, 312);
  if (f == 2015) {
    RemoveRandomFlames();
    PlaySe(SeFlame);
  }
}

void RunFireRoomB(int f) {
  constexpr int kY = TrapAlongY, kX = TrapAgainstX, kZ = TrapSinks;
  // First arming phase.
  if (Every(f, 259, 289, 10)) Wave(19, 1032, 72, 48 * ((f - 249) / 10 + 9) + 24, 48, 0, 0, kY);
  if (Every(f, 299, 319, 10)) Wave(19, 1032, 72, 48 * ((f - 249) / 10 + 11) + 24, 48, 0, 0, kY);
  if (Every(f, 329, 359, 10)) Wave(15, 1848, 72, 48 * ((f - 249) / 10) + 264, 0, 48, 0, kX);
  // Second.
  if (Every(f, 1004, 1029, 5)) Wave(19, 1032, 72, 48 * ((f - 999) / 5) + 600, 48, 0, 0, kY);
  if (Every(f, 1034, 1074, 5)) Wave(13, 1848, 72, 48 * ((f - 999) / 5) + 168, 0, 48, 0, kX, 7, 8);
  if (Every(f, 1079, 1119, 5)) Wave(19, 1032, 48 * ((f - 999) / 5 - 15) + 24, 504, 48, 0, 0, kZ);
  if (Every(f, 1124, 1134, 5)) Wave(19, 1032, 48 * ((f - 999) / 5 - 13) + 24, 504, 48, 0, 0, kZ);
  // Third.
  if (Every(f, 1754, 1794, 5)) {
    const int e = (f - 1749) / 5;
    Wave(e >= 7 ? 10 : 19, 1032, 72, 48 * e + 456, 48, 0, 0, kY);
  }
  if (Every(f, 1799, 1839, 5)) {
    const int e = (f - 1749) / 5;
    Wave(e >= 13 && e <= 16 ? 7 : 14, 1848, 72, 48 * e + 24, 0, 48, 0, kX);
  }
  if (Every(f, 1844, 1874, 5)) Wave(10, 1464, 48 * ((f - 1749) / 5) - 840, 504, 48, 0, 0, kZ);
  if (Every(f, 1879, 1909, 5)) Wave(19, 1032, 48 * ((f - 1749) / 5) - 840, 504, 48, 0, 0, kZ);
  // Fourth.
  if (Every(f, 2504, 2544, 5)) {
    const int e = (f - 2499) / 5;
    Wave(e >= 4 ? 19 : 13, 1032, 72, 48 * e + 456, 48, 0, 0, kY);
  }
  if (Every(f, 2549, 2589, 5)) {
    const int e = (f - 2499) / 5;
    Wave(e >= 16 ? 9 : 15, 1848, 72, 48 * e + 24, 0, 48, 0, kX);
  }
  if (Every(f, 2594, 2659, 5)) {
    const int e = (f - 2499) / 5;
    Wave(e >= 27 ? 13 : 19, 1032, 48 * e - 840, 504, 48, 0, 0, kZ);
  }

  if (f == 449 || f == 1199 || f == 1949 || f == 2699) ArmAll(true);
  if (InRange(f, 449, 998) || InRange(f, 1199, 1748) || InRange(f, 1949, 2498) || InRange(f, 2699, 3248)) KeepRoar();
  if (f == 999 || f == 1749 || f == 2499) StopSound(SeFlameLoop);
  if (f == 1382 || f == 2132 || f == 2882) DropPattern();
  if (f == 2839) {
    ClearPassages();
    GridPattern();
    PlaySe(SeFlame);
  }
}

}  // namespace vsp
