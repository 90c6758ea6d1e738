// Map gimmicks. Every piece of their state lives in the layers themselves
// (codes and `blocked` values) and in the player's inventory and flags, so a
// save or a checkpoint carries it without anything of its own.
#include "story/gimmicks.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "fighter/fighter.h"
#include "frame/game_state.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "story/traps.h"
#include "world/world.h"

namespace vsp {

namespace {

Character& Player() { return G().rec.fighters[0]; }
Companion& Fion() { return G().rec.companion; }

// The player's own cell, and whether a visible player holds (column, row,
// level) down: a transparent player never holds a switch.
bool PlayerIn(int column, int row, int level) {
  const Character& p = Player();
  return CellOf(p.x) == column && CellOf(p.y) == row && CellOf(p.z) == level;
}
bool PlayerHolds(int column, int row, int level) { return !Player().transparent && PlayerIn(column, row, level); }
bool FionIn(int column, int row, int level) {
  const Companion& c = Fion();
  return CellOf(c.x) == column && CellOf(c.y) == row && CellOf(c.z) == level;
}

// Cell step of a facing code.
void FacingCellStep(int facing, int& dx, int& dy) {
  static constexpr int kDx[8] = {0, 0, 1, -1, -1, 1, 1, -1};
  static constexpr int kDy[8] = {1, -1, 0, 0, 1, 1, -1, -1};
  dx = facing >= 0 && facing < 8 ? kDx[facing] : 0;
  dy = facing >= 0 && facing < 8 ? kDy[facing] : 0;
}

// The item codes an examined object gives.
int KeyItemOf(int code) {
  switch (code) {
    case 412: return 302;
    case 442: return 303;
    case 443: return 305;
    default: return 0;
  }
}

bool IsTalkObjectCode(int code) {
  return code == 401 || code == 411 || code == 413 || (code >= 415 && code <= 417) ||
         (code >= 419 && code <= 441) || code == 444 || code == 445 || code == 447;
}

// The inventory entry of the first spirit key (301), or -1 without one; the
// list ends at its first empty entry.
int SpiritKeyEntry() {
  const std::int32_t* inv = Player().inventory;
  constexpr int n = static_cast<int>(sizeof(Player().inventory) / sizeof(std::int32_t));
  for (int i = 0; i < n && inv[i] > 0; ++i) {
    if (inv[i] == 301) return i;
  }
  return -1;
}

// What a decide press does to the object cell (column, row, level) that
// holds `code`.
enum class PressAction { None, Door, Lever, KeyItem, GhostWall, Talk };

PressAction PressActionAt(int row, int code, int column, int level) {
  if (code >= 123 && code <= 126) return PressAction::Door;
  if (code == 133 || code == 134) {
    // Only Fion's lever scene lets the lever move.
    const bool moves = Fion().state == FionLeverScene && CharacterCode(column, row, level + 1) == 0;
    return moves ? PressAction::Lever : PressAction::None;
  }
  if (KeyItemOf(code) != 0) return PressAction::KeyItem;
  if (code == 131 || code == 132) return SpiritKeyEntry() >= 0 ? PressAction::GhostWall : PressAction::None;
  const int above = MapCode(column, row, level - 1);
  const bool talkable = code == 122 || (code == 404 && above == 111) || (code >= 137 && code <= 145 && above <= 145) ||
                        IsTalkObjectCode(code);
  return talkable ? PressAction::Talk : PressAction::None;
}

// Whether the player standing on a cell of character code k examines the
// cells in front of her.
bool ExaminesFront(int k) {
  const Character& p = Player();
  return !p.transparent && (k == 400 || (k == 407 && p.sideView));
}

// Calls visit(column, row, level, code) for every object cell in front of
// the player at (column, row, level), in the examination's order: the front
// cell on levels L - 1 and L; in the side view, when neither holds an
// object, the cell beside it in depth. Each code is read just before its
// visit, so a visit that changes a cell is seen by the next.
template <typename Visit>
void ForEachFrontObject(int column, int row, int level, Visit visit) {
  const Character& p = Player();
  int facing = p.facing;
  // Along axis 2 the screen's horizontal is y: right is down the map.
  if (p.sideView && p.sideAxis == 2) facing = facing == 2 ? 0 : 1;
  int dx = 0, dy = 0;
  FacingCellStep(facing, dx, dy);

  auto offer = [&](int c, int r) {
    bool answered = false;
    for (int l = level - 1; l <= level; ++l) {
      const int code = CharacterCode(c, r, l);
      if (code > 120 && code != 400 && code != 407) {
        visit(c, r, l, code);
        answered = true;
      }
    }
    return answered;
  };
  if (offer(column + dx, row + dy)) return;
  if (!p.sideView) return;
  // The object may stand beside the front cell in depth.
  if (p.sideAxis == 1)
    offer(column + dx, row - 1);
  else if (p.sideAxis == 2)
    offer(column + 1, row + dy);
}

void PutInInventory(int item) {
  for (std::int32_t& entry : Player().inventory) {
    if (entry <= 0) {
      entry = item;
      return;
    }
  }
}

// Removes the first spirit key before the first empty slot; later items move
// down one slot. False when there is none.
bool UseSpiritKey() {
  const int i = SpiritKeyEntry();
  if (i < 0) return false;
  std::int32_t* inv = Player().inventory;
  constexpr int n = static_cast<int>(sizeof(Player().inventory) / sizeof(std::int32_t));
  for (int j = i; j + 1 < n; ++j) inv[j] = inv[j + 1];
  inv[n - 1] = 0;
  return true;
}

// The neighbours of a lantern switch coordinate along one axis of the 3-step
// grid: the middle one toggles both ends, an end toggles the middle.
int LanternNeighbours(const int (&axis)[3], int v, int out[2]) {
  if (v == axis[1]) {
    out[0] = axis[0];
    out[1] = axis[2];
    return 2;
  }
  if (v == axis[0] || v == axis[2]) {
    out[0] = axis[1];
    return 1;
  }
  return 0;
}

void ToggleLanternGroup(int column, int row, int level) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int code = CharacterCode(column + dx, row + dy, level);
      if (code == kLanternLit) SetCharacterCode(column + dx, row + dy, level, kLanternOut);
      else if (code == kLanternOut) SetCharacterCode(column + dx, row + dy, level, kLanternLit);
    }
  }
}

bool InLanternBox(int column, int row, int level) {
  return column >= 2 && column <= 10 && row >= 9 && row <= 17 && level >= 12 && level <= 19;
}

// The iron bars on the ground floor open: the second cell keeps its record
// blocked, as the give-up does.
void OpenBars() {
  SetCharacterCode(21, 21, 7, 0);
  SetCharacterCode(21, 21, 8, 0);
  SetCellBlocked(21, 21, 7, false);
}

void TurnTurret(int column, int row, int level, bool& turned) {
  const int code = CharacterCode(column, row, level);
  if (code < 127 || code > 130) return;
  const int next = code == 130 ? 127 : code + 1;
  SetCharacterCode(column, row, level, next);
  TurretShot(next, row, level, column);
  turned = true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The player's cell

void CheckPlayerCell(int decide, int column, int row, int level) {
  Character& p = Player();
  const int k = CharacterCode(column, row, level);
  if (ExaminesFront(k)) ExamineFront(column, row, level, decide);
  switch (k) {
    case 402:
      if (decide == 1) PlaySe(SeDoorRattle);
      break;
    case 414:
      EnterFireRoom(0);
      break;
    case 418:
      EnterFireRoom(1);
      break;
    default:
      break;
  }
  if (p.transparent) return;

  const int m = MapCode(column, row, level);
  if (m == 5) {
    PressFloorSwitch(column, row, level);
    SetMapCode(column, row, level, 6);
    PlaySe(SeFloorSwitch);
  } else if (m == 7) {
    if (level >= 12) {
      PressLanternSwitch(column, row, level);
      SetMapCode(column, row, level, 8);
      PlaySe(SeFlame);
    } else if (p.clinging >= 5) {
      SetMapCode(column, row, level, 8);
      PlaySe(SeFloorSwitch);
      // A give-up of the bars has opened them already.
      if (p.storyValues[0] == 0) {
        OpenBars();
        PlaySe(SeBarsOpen);
        Fion().line = 12;
      }
    }
  } else if (m == 9) {
    RotateCross(column, row, level);
    SetMapCode(column, row, level, 10);
    PlaySe(SeFloorSwitch);
  } else if (m >= 15 && m <= 20) {
    MovePlatform(column, row, level, m);
  }
}

void ExamineFront(int column, int row, int level, int decide) {
  ForEachFrontObject(column, row, level,
                     [decide](int c, int r, int l, int code) { InteractObject(r, code, c, l, decide); });
}

bool PressWantedInFront() {
  const Character& p = Player();
  const int column = CellOf(p.x), row = CellOf(p.y), level = CellOf(p.z);
  const int k = CharacterCode(column, row, level);
  // A locked door's mat answers a press with the rattle.
  bool wanted = k == 402;
  if (ExaminesFront(k)) {
    ForEachFrontObject(column, row, level, [&wanted](int c, int r, int l, int code) {
      if (PressActionAt(r, code, c, l) != PressAction::None && !IsOpenConversation(c, code, r, l)) wanted = true;
    });
  }
  const NpcRecord& letitia = G().rec.npcs[kLetitiaNpcSlot];
  return wanted || (!letitia.talking && LetitiaInFront());
}

void InteractObject(int row, int code, int column, int level, int decide) {
  Character& p = Player();
  const bool pressed = decide == 1;
  const PressAction action = PressActionAt(row, code, column, level);

  if (action == PressAction::Talk) {
    if (pressed) {
      if (!p.talking && !p.fionSpeaking && !p.itemNotice) ExamineTalk(column, code, row, level);
      PlaySe(SeTalkClick);
    }
    p.emote = 1;
    return;
  }
  if (!pressed) return;

  switch (action) {
    case PressAction::Door: {
      static constexpr int kToggled[4] = {124, 123, 126, 125};
      const int next = kToggled[code - 123];
      SetCharacterCode(column, row, level, next);
      const bool closing = next == 123 || next == 125;
      SetCellBlocked(column, row, level, closing);
      PlaySe(SeDoor);
      // Closing on the player pushes her into the cell beside the door.
      if (closing && CellOf(p.x) == column && CellOf(p.y) == row) {
        if (code == 124) {
          p.x = static_cast<float>(p.x >= CellCentre(column) ? CellCentre(column + 1) : CellCentre(column - 1));
        } else {
          p.y = static_cast<float>(p.y >= CellCentre(row) ? CellCentre(row + 1) : CellCentre(row - 1));
        }
      }
      break;
    }
    case PressAction::Lever:
      if (code == 133) {
        SetCharacterCode(column, row, level, 134);
        ArmSlowCeilings(1);
        PlayLoop(SeCeilingLoop);
      } else {
        SetCharacterCode(column, row, level, 133);
        ArmSlowCeilings(0);
        StopSound(SeCeilingLoop);
      }
      PlaySe(SeLever);
      break;
    case PressAction::KeyItem:
      PutInInventory(KeyItemOf(code));
      // The notice takes the place of any conversation.
      if (Story().storyMode) {
        DropConversations();
        p.itemNotice = 1;
      }
      PlaySe(SeItemGet);
      SetCharacterCode(column, row, level, 0);
      break;
    case PressAction::GhostWall:
      if (!UseSpiritKey()) break;
      SetCharacterCode(column, row, level, 0);
      SetCharacterCode(column, row, level + 1, 0);
      SetCellBlocked(column, row, level, false);
      PlaySe(SeGhostWallGone);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Floor switches

void PressFloorSwitch(int column, int row, int level) {
  const int wall = level - 1;
  bool turned = false;
  for (int c = 0; c < kMapWidth; ++c) TurnTurret(c, row, wall, turned);
  for (int r = 0; r < kMapDepth; ++r) TurnTurret(column, r, wall, turned);
  if (turned) {
    PlaySe(SeTurretTurn);
    PlaySe(SeHandgun);
  }
}

void PressLanternSwitch(int column, int row, int level) {
  ToggleLanternGroup(column, row, level);
  int other[2];
  for (int i = 0, n = LanternNeighbours(kLanternLevels, level, other); i < n; ++i)
    ToggleLanternGroup(column, row, other[i]);
  for (int i = 0, n = LanternNeighbours(kLanternRows, row, other); i < n; ++i)
    ToggleLanternGroup(column, other[i], level);
  for (int i = 0, n = LanternNeighbours(kLanternColumns, column, other); i < n; ++i)
    ToggleLanternGroup(other[i], row, level);

  if (CountLitLanterns() != kLanternSwitches) return;
  Character& p = Player();
  if (p.storyValues[1] == 0) {
    SetMapCode(2, 7, 11, 0);
    SetMapCode(6, 19, 11, 0);
    SetCellBlocked(2, 7, 11, false);
    SetCellBlocked(6, 19, 11, false);
    PlaySe(SeBarsOpen);
    Fion().line = 22;
  } else {
    // The gates are open already; solving it takes the give-up back.
    p.storyValues[1] = 0;
  }
  for (int l = 12; l <= 19; ++l)
    for (int r = 9; r <= 17; ++r)
      for (int c = 2; c <= 10; ++c)
        if (MapCode(c, r, l) == 7) SetMapCode(c, r, l, 8);
}

int CountLitLanterns() {
  int lit = 0;
  for (int l = 12; l <= 19; ++l) {
    for (int r = 9; r <= 17; ++r) {
      for (int c = 2; c <= 10; ++c) {
        const int m = MapCode(c, r, l);
        if ((m == 7 || m == 8) && CharacterCode(c, r, l) == kLanternLit) ++lit;
      }
    }
  }
  return lit;
}

void RotateCross(int column, int row, int level) {
  // East, south, west, north: each cell's contents move to the next one.
  static constexpr int kDx[4] = {1, 0, -1, 0};
  static constexpr int kDy[4] = {0, 1, 0, -1};
  for (int l = level - 1; l <= level; ++l) {
    int map[4], object[4];
    for (int i = 0; i < 4; ++i) {
      map[i] = MapCode(column + kDx[i], row + kDy[i], l);
      object[i] = CharacterCode(column + kDx[i], row + kDy[i], l);
    }
    for (int i = 0; i < 4; ++i) {
      const int from = (i + 3) % 4;
      int o = object[from];
      if (o == 93) o = 94;
      else if (o == 94) o = 93;
      SetMapCode(column + kDx[i], row + kDy[i], l, map[from]);
      SetCharacterCode(column + kDx[i], row + kDy[i], l, o);
    }
  }
  for (int i = 0; i < 4; ++i) {
    const int c = column + kDx[i], r = row + kDy[i];
    SetCellBlocked(c, r, level - 1, MapCode(c, r, level - 1) == 102);
  }
}

// ---------------------------------------------------------------------------
// The moving platform

void MovePlatform(int column, int row, int level, int code) {
  int kx = column, ky = row, kl = level;
  int mx = 0, my = 0, ml = 0;
  switch (code) {
    case 15:
      if (column == 36) return;
      kx = column - 1, ky = row - 1, mx = 4;
      break;
    case 16:
      if (column == 18) return;
      kx = column + 1, ky = row + 1, mx = -4;
      break;
    case 17:
      if (row == 18) return;
      kx = column - 1, ky = row + 1, my = -4;
      break;
    case 18:
      if (row == 28) return;
      kx = column + 1, ky = row - 1, my = 4;
      break;
    case 19:
      if (level == 11) {
        // The top of the shaft: the switch only goes down.
        SetMapCode(column, row, level, 25);
        PlaySe(SeFloorSwitch);
        return;
      }
      kl = level + 1, ml = -3;
      break;
    case 20:
      kl = level - 1, ml = 3;
      break;
    default:
      return;
  }
  static constexpr int kSideDx[4] = {1, 0, -1, 0};
  static constexpr int kSideDy[4] = {0, 1, 0, -1};

  // 1. The old centre loses its down switch; the bottom loses its walls.
  if (kl != 18) {
    SetMapCode(kx, ky, kl + 1, 0);
  } else {
    for (int i = 0; i < 4; ++i) SetCellBlocked(kx + kSideDx[i], ky + kSideDy[i], 17, false);
  }

  // 2. The destination box's codes travel to the origin box.
  for (int l = kl - 1; l <= kl; ++l) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int c = kx + dx, r = ky + dy;
        const int v = MapCode(c + mx, r + my, l + ml);
        SetMapCode(c, r, l, v);
        SetMapCode(c + mx, r + my, l + ml, 0);
        if (v == 102) {
          SetCellBlocked(c, r, l, true);
          SetCellBlocked(c + mx, r + my, l + ml, false);
        }
      }
    }
  }

  // 3. The switches around the new centre.
  const int nx = kx + mx, ny = ky + my, nl = kl + ml;
  SetMapCode(nx + 1, ny + 1, nl, 15);
  SetMapCode(nx - 1, ny - 1, nl, 16);
  SetMapCode(nx + 1, ny - 1, nl, 17);
  SetMapCode(nx - 1, ny + 1, nl, 18);
  SetMapCode(nx, ny, nl - 1, 19);
  if (nl != 18) {
    SetMapCode(nx, ny, nl + 1, 20);
  } else {
    // At the bottom the platform becomes floor walled in on the level above.
    SetMapCode(nx, ny, 18, 3);
    for (int i = 0; i < 4; ++i) {
      SetMapCode(nx + kSideDx[i], ny + kSideDy[i], 18, 3);
      SetMapCode(nx + kSideDx[i], ny + kSideDy[i], 17, 102);
      SetCellBlocked(nx + kSideDx[i], ny + kSideDy[i], 17, true);
    }
  }

  // 4. The player rides along.
  Character& p = Player();
  if (kl == 15 && nl == 18) {
    p.x = static_cast<float>(CellCentre(nx));
    p.y = static_cast<float>(CellCentre(ny));
    p.z = 840.0f;
  } else {
    p.x += static_cast<float>(mx * kCellSize);
    p.y += static_cast<float>(my * kCellSize);
    p.z += static_cast<float>(ml * kCellSize);
  }

  // 5. Fion standing where the platform arrived goes where his floor went:
  // the floor codes moved against the platform, so he moves against it too.
  Companion& f = Fion();
  const float bx = static_cast<float>(nx * kCellSize), by = static_cast<float>(ny * kCellSize);
  const float bz = static_cast<float>(nl * kCellSize);
  if (f.x >= bx - 48 && f.x < bx + 96 && f.y >= by - 48 && f.y < by + 96 && f.z >= bz - 48 && f.z < bz + 48) {
    const float sx = static_cast<float>(mx * kCellSize), sy = static_cast<float>(my * kCellSize);
    const float sz = static_cast<float>(ml * kCellSize);
    f.x -= sx, f.y -= sy, f.z -= sz;
    f.targetX -= sx, f.targetY -= sy, f.targetZ -= sz;
  }

  // 6. The switch she lands on goes down.
  const int pc = CellOf(p.x), pr = CellOf(p.y), pl = CellOf(p.z);
  const int under = MapCode(pc, pr, pl);
  if (under >= 15 && under <= 20) {
    SetMapCode(pc, pr, pl, under + 6);
    PlaySe(SeFloorSwitch);
  }
}

// ---------------------------------------------------------------------------
// Switches nobody holds pop back up

namespace {

// Whether a map code is a switch held down (6, 8, 10, 21..26).
constexpr bool PressedSwitch(int m) { return m == 6 || m == 8 || m == 10 || (m >= 21 && m <= 26); }

// Whether any of 32 map codes is a pressed switch.
bool AnyPressedSwitch32(const std::int16_t* m) {
#ifdef __SSE2__
  // 21..26 are the codes whose unsigned distance above 21 is at most 5.
  const __m128i six = _mm_set1_epi16(6), eight = _mm_set1_epi16(8), ten = _mm_set1_epi16(10),
                first = _mm_set1_epi16(21), five = _mm_set1_epi16(5), zero = _mm_setzero_si128();
  // Most blocks hold no code from 6 to 26 at all: one range test per code
  // finds that before the exact one.
  const __m128i twenty = _mm_set1_epi16(20);
  __m128i near = zero;
  for (int i = 0; i < 32; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i));
    near = _mm_or_si128(near, _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, six), twenty), zero));
  }
  if (_mm_movemask_epi8(near) == 0) return false;
  __m128i hit = zero;
  for (int i = 0; i < 32; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i));
    hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi16(v, six), _mm_cmpeq_epi16(v, eight)));
    hit = _mm_or_si128(hit, _mm_cmpeq_epi16(v, ten));
    hit = _mm_or_si128(hit, _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, first), five), zero));
  }
  return _mm_movemask_epi8(hit) != 0;
#else
  for (int i = 0; i < 32; ++i)
    if (PressedSwitch(m[i])) return true;
  return false;
#endif
}

// The first cell from `from` (in layer order) below `end` whose map code is
// a pressed switch, or `end`. Runs of 32 cells without one are passed over
// at once: the scan is the bulk of the update otherwise.
int NextPressedSwitch(const CellLayer& layer, int from, int end) {
  int k = from;
  while (k < end) {
    if (k % 32 == 0 && k + 32 <= end && !AnyPressedSwitch32(layer.data() + k)) {
      k += 32;
      continue;
    }
    if (PressedSwitch(layer[static_cast<std::size_t>(k)])) return k;
    ++k;
  }
  return end;
}

}  // namespace

void ReleaseSwitches() {
  const Companion& f = Fion();
  const CellLayer& layer = G().rec.map.mapLayer;
  constexpr int kLevel = kMapWidth * kMapDepth;
  // A solved lantern board keeps its switches down, so a stray step cannot
  // put the lights out again (counted before any switch moves).
  int lanternSolved = -1;
  // Only the blocks of the map written since the last release, or holding a
  // pressed switch after it, can hold one now.
  static_assert(4 * kLevel % kTrackCellsPerBlock == 0 && 19 * kLevel % kTrackCellsPerBlock == 0);
  for (int block = 4 * kLevel / kTrackCellsPerBlock; block < 19 * kLevel / kTrackCellsPerBlock; ++block) {
    if (!SwitchBlockDue(block)) continue;
    const int first = block * kTrackCellsPerBlock, end = first + kTrackCellsPerBlock;
    for (int k = NextPressedSwitch(layer, first, end); k < end; k = NextPressedSwitch(layer, k + 1, end)) {
      if (lanternSolved < 0) lanternSolved = CountLitLanterns() == kLanternSwitches;
      const int c = k % kMapWidth, r = k / kMapWidth % kMapDepth, l = k / kLevel;
      const int m = layer[static_cast<std::size_t>(k)];
      if (m == 6 || m == 8) {
        if (m == 8 && lanternSolved && InLanternBox(c, r, l)) continue;
        if (!PlayerHolds(c, r, l) && !FionIn(c, r, l)) SetMapCode(c, r, l, m - 1);
      } else if (m == 10) {
        const bool fionWaits = (f.heldSwitchX != 0 || f.heldSwitchY != 0 || f.heldSwitchZ != 0) && f.heldSwitchX == c &&
                               f.heldSwitchY == r && f.heldSwitchZ == l;
        if (!PlayerHolds(c, r, l) && !fionWaits) SetMapCode(c, r, l, 9);
      } else {
        if (!PlayerHolds(c, r, l)) SetMapCode(c, r, l, m - 6);
      }
    }
    SwitchBlockLeft(block, NextPressedSwitch(layer, first, end) < end);
  }
  SwitchesReleased();
}

}  // namespace vsp
