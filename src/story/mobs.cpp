// The ghosts that haunt the house, Letitia who walks among them, and the
// talking people placed on the map: the ghost table, the per-frame update
// with its four states, sight, separation and clinging, the bell, and the
// drawing of ghosts, emote icons and the portrait butler.
#include "story/mobs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fighter/fighter.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "frame/table_reader.h"
#include "frame/text.h"
#include "world/world.h"

namespace vsp {

const char* const kMobTablePath = "data/excel/mob/モンスター情報.csv";

namespace {

constexpr float kSightAhead = 144.0f;     // the sight circle lies this far ahead
constexpr float kSightMargin = 23.0f;     // added to the table's radii
constexpr float kFleeReach2 = 9216.0f;    // 96 px: a reappearing player scares
constexpr float kHazardReach2 = 784.0f;   // 28 px: flames and dark matter
constexpr int kNoticedFrames = 48;
constexpr int kSearchFrames = 96;
constexpr int kBumpFrames = 96;
constexpr int kLostLimit = 24;
constexpr int kFleeFrames = 36;
constexpr int kVanishFrames = 64;
constexpr int kWanderCycle = 64;
constexpr int kStuckFrames = 12;
constexpr int kFionPauseFrames = 128;
constexpr int kGhostKind = 1;
constexpr int kLetitiaKind = 20;

Character& Player() { return G().rec.fighters[0]; }

float Dist2(float ax, float ay, float bx, float by) {
  const float dx = ax - bx, dy = ay - by;
  return dx * dx + dy * dy;
}
float Dist2(float ax, float ay, float az, float bx, float by, float bz) {
  const float dz = az - bz;
  return Dist2(ax, ay, bx, by) + dz * dz;
}

void ClampPosition(Mob& m) {
  m.z = std::clamp(m.z, 96.0f, 888.0f);
  m.x = std::clamp(m.x, 48.0f, 1872.0f);
  m.y = std::clamp(m.y, 48.0f, 1872.0f);
}

// Whether the slot lies in the part of the house around the player that is
// kept alive this frame.
bool InActivityWindow(const Mob& m) {
  const Character& p = Player();
  const int dx = std::abs(CellOf(m.x) - CellOf(p.x));
  const int dy = std::abs(CellOf(m.y) - CellOf(p.y));
  if (!p.sideView) return StoreyOf(m.z) == StoreyOf(p.z) && dx <= 14 && dy <= 9;
  return dx <= 10 && dy <= 10 && std::abs(StoreyOf(m.z) - StoreyOf(p.z)) <= 5;
}

// The facing straight away from (fromX, fromY): toward the point mirrored
// through the ghost.
int FacingAwayFrom(const Mob& m, float fromX, float fromY) {
  return DirectionToward(m.x, m.y, 2.0f * m.x - fromX, 2.0f * m.y - fromY);
}

struct Sighting {
  bool seen = false;
};

// Looks for the player and Fion in the ghost's sight circle. A player who
// turns visible right next to the ghost scares it away instead.
Sighting SightCheck(Mob& m) {
  GameRecords& r = G().rec;
  const Character& p = r.fighters[0];
  const Companion& fion = r.companion;
  const float radius = static_cast<float>(m.state == MobChase ? m.chaseRadius : m.noticeRadius) + kSightMargin;
  const float reach2 = radius * radius;
  float ax, ay;
  FacingStep(m.facing, kSightAhead, ax, ay);
  const float cx = m.x + ax, cy = m.y + ay;
  const int storey = StoreyOf(m.z);
  const bool scared = p.revealed && Dist2(p.x, p.y, m.x, m.y) < kFleeReach2;
  bool fled = false;
  auto flee = [&] {
    m.state = MobFlee;
    m.facing = FacingAwayFrom(m, p.x, p.y);
    if (!fled) PlaySe(SeFleeScream);
    fled = true;
  };

  bool playerSeen = false, fionSeen = false;
  const float playerD2 = Dist2(p.x, p.y, cx, cy);
  if (StoreyOf(p.z) == storey && !p.transparent && playerD2 < reach2 &&
      !HasLineOfSight(m.x, m.y, m.z, p.x, p.y)) {
    if (scared) flee();
    else playerSeen = true;
  }
  const float fionD2 = Dist2(fion.x, fion.y, cx, cy);
  if (StoreyOf(fion.z) == storey && fionD2 < reach2 && !HasLineOfSight(m.x, m.y, m.z, fion.x, fion.y)) {
    if (scared) flee();
    else fionSeen = true;
  }

  Sighting s;
  if (playerSeen || fionSeen) {
    const bool toFion = fionSeen && (!playerSeen || fionD2 <= playerD2);
    m.targetX = toFion ? fion.x : p.x;
    m.targetY = toFion ? fion.y : p.y;
    s.seen = true;
    return s;
  }
  if (m.state == MobChase) {
    // Counted over the whole chase: seeing the target again does not reset it.
    if (++m.lostCount >= kLostLimit) {
      m.lostCount = 0;
      m.state = MobSearch;
      PlaySe(SeQuestion);
    }
  }
  return s;
}

// Pushes the ghost out of the first other ghost it overlaps on its floor.
// Returns true when it bumped into one.
bool Separate(int slot) {
  GameRecords& r = G().rec;
  Mob& m = r.mobs[slot];
  const int storey = StoreyOf(m.z);
  for (int i = 0; i < kMobSlots; ++i) {
    if (i == slot) continue;
    Mob& o = r.mobs[i];
    if (o.kind == 0 || StoreyOf(o.z) != storey) continue;
    const float reach = static_cast<float>(m.bodyRadius) + static_cast<float>(o.bodyRadius);
    const float d2 = Dist2(m.x, m.y, o.x, o.y);
    if (!(d2 < reach * reach)) continue;
    const float d = std::sqrt(d2);
    const float ux = d > 0.0f ? (o.x - m.x) / d : 0.0f;
    const float uy = d > 0.0f ? (o.y - m.y) / d : 0.0f;
    const float push = 2.0f * static_cast<float>(m.bodyRadius) - d;
    m.x -= push * ux;
    m.y -= push * uy;
    if (m.state == MobWander && m.bumpTimer == 0) {
      m.facing = DirectionToward(m.x, m.y, o.x, o.y);
      o.facing = DirectionToward(o.x, o.y, m.x, m.y);
    }
    return true;
  }
  return false;
}

// A ghost within reach of Fion or the visible player takes hold of them.
void ClingCheck(Mob& m) {
  GameRecords& r = G().rec;
  Character& p = r.fighters[0];
  Companion& fion = r.companion;
  const float reach = static_cast<float>(m.bodyRadius) + 23.0f;
  const float reach2 = reach * reach;
  if (Dist2(m.x, m.y, m.z, fion.x, fion.y, fion.z) <= reach2) {
    if (fion.clinging < kFionClingMax) {
      ++fion.clinging;
      if (fion.clinging == 5 || fion.clinging == 10) {
        fion.line = fion.clinging == 5 ? 25 : 26;
        fion.linePending = 1;
        fion.pause = kFionPauseFrames;
      }
    }
    PlaySe(SeAttach);
    m.onFion = 1;
  } else if (!p.transparent && Dist2(m.x, m.y, m.z, p.x, p.y, p.z) <= reach2) {
    if (p.clinging < kPlayerClingMax) ++p.clinging;
    PlaySe(SeAttach);
    m.onPlayer = 1;
  }
}

// A quick look over the flames: the flame touch test can only answer yes
// when some flame lies within reach, and most frames none does.
bool FlameWithinReach(const Mob& m) {
  for (const TrapObject& t : G().rec.traps) {
    if (t.kind == 2 && Dist2(m.x, m.y, m.z, t.x, t.y, t.z) <= kHazardReach2) return true;
  }
  return false;
}

void MoveByFacing(Mob& m) {
  const float speed = m.running ? m.walkSpeed * 2.0f : m.walkSpeed;
  float dx, dy;
  FacingStep(m.facing, speed, dx, dy);
  m.x += dx;
  m.y += dy;
}

void UpdateLetitia() {
  GameRecords& r = G().rec;
  Mob& m = r.mobs[kLetitiaMobSlot];
  NpcRecord& npc = r.npcs[kLetitiaNpcSlot];
  ClampPosition(m);
  if (npc.talking) {
    m.moving = 0;
    m.facing = DirectionToward(m.x, m.y, r.fighters[0].x, r.fighters[0].y);
  } else {
    m.moving = !m.resting;
    if (m.wanderTimer == 0) {
      const int g = plat::Random(15);
      m.wanderTimer = 1;
      if (g <= 7) {
        m.facing = g;
      } else {
        m.moving = 0;
        m.resting = 1;
      }
    } else if (++m.wanderTimer >= kWanderCycle) {
      m.wanderTimer = 0;
      m.resting = 0;
    }
  }
  if (m.moving) {
    MoveByFacing(m);
    npc.cellX = CellOf(m.x);
    npc.cellY = CellOf(m.y);
    npc.cellZ = CellOf(m.z);
  }
  WallStepMob(kLetitiaMobSlot);
}

void WanderStep(Mob& m) {
  if (m.wanderTimer == 0) {
    const int g = plat::Random(12);
    m.wanderTimer = 1;
    if (g > 7) {
      m.moving = 0;
      m.resting = 1;
    } else {
      m.facing = g;
    }
  } else if (++m.wanderTimer >= kWanderCycle) {
    m.wanderTimer = 0;
    m.resting = 0;
  }
}

// Whether the segment p1-p2 meets the segment q1-q2 (touching counts).
bool SegmentsMeet(float p1x, float p1y, float p2x, float p2y, float q1x, float q1y, float q2x, float q2y) {
  auto cross = [](float ax, float ay, float bx, float by, float cx, float cy) {
    const float v = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0);
  };
  auto within = [](float a, float b, float v) { return v >= std::min(a, b) && v <= std::max(a, b); };
  const int d1 = cross(q1x, q1y, q2x, q2y, p1x, p1y);
  const int d2 = cross(q1x, q1y, q2x, q2y, p2x, p2y);
  const int d3 = cross(p1x, p1y, p2x, p2y, q1x, q1y);
  const int d4 = cross(p1x, p1y, p2x, p2y, q2x, q2y);
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  if (d1 == 0 && within(q1x, q2x, p1x) && within(q1y, q2y, p1y)) return true;
  if (d2 == 0 && within(q1x, q2x, p2x) && within(q1y, q2y, p2y)) return true;
  if (d3 == 0 && within(p1x, p2x, q1x) && within(p1y, p2y, q1y)) return true;
  if (d4 == 0 && within(p1x, p2x, q2x) && within(p1y, p2y, q2y)) return true;
  return false;
}

// The segment crosses one of the square's four sides or two diagonals.
bool SegmentCrossesSquare(float x1, float y1, float x2, float y2, float cx, float cy) {
  const float h = static_cast<float>(kHalfCell);
  const float l = cx - h, rt = cx + h, t = cy - h, b = cy + h;
  return SegmentsMeet(x1, y1, x2, y2, l, t, rt, t) || SegmentsMeet(x1, y1, x2, y2, rt, t, rt, b) ||
         SegmentsMeet(x1, y1, x2, y2, rt, b, l, b) || SegmentsMeet(x1, y1, x2, y2, l, b, l, t) ||
         SegmentsMeet(x1, y1, x2, y2, l, t, rt, b) || SegmentsMeet(x1, y1, x2, y2, rt, t, l, b);
}

void Stretch(float x1, float y1, float x2, float y2, ImageHandle h) {
  if (h >= 0) plat::DrawImageStretch(x1, y1, x2, y2, h, 1);
}

}  // namespace

int TurnedRow(int facing) {
  static constexpr int kTurned[8] = {2, 3, 1, 0, 5, 6, 7, 4};
  return facing >= 0 && facing < 8 ? kTurned[facing] : facing;
}

int WalkFrame(int counter, int period) {
  const int q = period / 4;
  if (counter > 0 && counter < q) return 1;
  if (counter < 2 * q) return 2;
  if (counter < 3 * q) return 3;
  return 0;
}

void ActorOnScreen(const Character& v, float x, float y, float z, int facing, float originX, float originY,
                   float zoom, float& cx, float& cy, int& row) {
  row = facing;
  if (v.sideView == 0) {
    cx = originX + (x - v.x) / zoom;
    cy = originY + (y - v.y) / zoom;
    return;
  }
  cx = originX + (v.sideAxis == 2 ? y - v.y : x - v.x) / zoom;
  cy = originY + (z - v.z) / zoom;
  if (v.sideAxis == 2) row = TurnedRow(facing);
}

// ---------------------------------------------------------------------------
// Shared helpers

void FacingStep(int facing, float s, float& dx, float& dy) {
  const float d = s / std::sqrt(2.0f);
  switch (facing) {
    case FacingDown: dx = 0.0f; dy = s; break;
    case FacingUp: dx = 0.0f; dy = -s; break;
    case FacingRight: dx = s; dy = 0.0f; break;
    case FacingLeft: dx = -s; dy = 0.0f; break;
    case FacingDownLeft: dx = -d; dy = d; break;
    case FacingDownRight: dx = d; dy = d; break;
    case FacingUpRight: dx = d; dy = -d; break;
    case FacingUpLeft: dx = -d; dy = -d; break;
    default: dx = 0.0f; dy = 0.0f; break;
  }
}

int StoreyOf(float z) { return CellOf(z); }

bool IsPersonCode(int code) { return code == 4 || code == 121 || code == 122 || (code >= 137 && code <= 145); }

// ---------------------------------------------------------------------------
// Tables and names

void LoadMobTable() {
  GameRecords& r = G().rec;
  int kind = 0;
  // Every field reaches the run of ghosts from slot 0 as soon as it is read,
  // so a row cut short by the end of the file still gives its first values.
  auto apply = [&](auto&& set) {
    for (int i = 0; i < kMobSlots; ++i) {
      Mob& m = r.mobs[i];
      if (m.kind == 0) break;
      if (m.kind == kind) set(m);
    }
  };
  const bool read = ReadCsvTable(kMobTablePath, 2, 5, 1 << 20, [&](int, int column, const char* text) {
    switch (column) {
      case 0: kind = std::atoi(text); break;
      case 1: { const int v = std::atoi(text); apply([v](Mob& m) { m.bodyRadius = v; }); break; }
      case 2: { const int v = std::atoi(text); apply([v](Mob& m) { m.noticeRadius = v; }); break; }
      case 3: { const int v = std::atoi(text); apply([v](Mob& m) { m.chaseRadius = v; }); break; }
      case 4: { const float v = static_cast<float>(std::atof(text)); apply([v](Mob& m) { m.walkSpeed = v; }); break; }
      default: break;
    }
  });
  if (!read) return;
  for (Mob& m : r.mobs) {
    m.running = m.moving = m.resting = 0;
    m.wanderTimer = m.bumpTimer = 0;
    m.state = MobWander;
    m.noticedTimer = m.searchTimer = 0;
    m.targetX = m.targetY = 0.0f;
    m.vanishTimer = 0;
    m.onPlayer = m.onFion = 0;
    m.fleeTimer = 0;
    m.gone = 0;
  }
  r.mobs[kLetitiaMobSlot].walkSpeed = 1.0f;
  r.mobs[kLetitiaMobSlot].bodyRadius = 23;
}

void NameNpcs() {
  GameRecords& r = G().rec;
  for (NpcRecord& n : r.npcs) {
    const char* name = "";
    n.portrait[0] = n.portrait[1] = -1;
    switch (n.code) {
      case 4: name = "レティーシア"; break;
      case 122:
        name = "肖像画の執事";
        n.portrait[0] = r.storyImages.butlerPortrait[0];
        n.portrait[1] = r.storyImages.butlerPortrait[1];
        break;
      case 137: name = "マツ"; break;
      case 141: name = "ジョセフ"; break;
      case 145: name = "マドック"; break;
      default: break;
    }
    std::memset(n.name, 0, sizeof(n.name));
    std::strncpy(n.name, Sjis(name), sizeof(n.name) - 1);
  }
}

int FindNpc(int code) {
  int first = code;
  if (code >= 137 && code <= 140) first = 137;
  if (code >= 141 && code <= 144) first = 141;
  for (int i = 0; i < kNpcSlots; ++i) {
    const int c = G().rec.npcs[i].code;
    if (c == code || c == first) return i;
  }
  return -1;
}

void LoadStoryActorImages() {
  GameRecords& r = G().rec;
  StoryImages& im = r.storyImages;
  plat::LoadCutImage("data/graphics/mob/低級霊1総合.png", 32, 4, 8, 48, 48, im.ghostSheet);
  plat::LoadCutImage("data/graphics/mob/妹総合.png", 32, 4, 8, 48, 48, im.letitiaSheet);
  plat::LoadCutImage("data/graphics/character/フィオン総合.png", 32, 4, 8, 48, 48, im.fionSheet);
  plat::LoadCutImage("data/graphics/mob/執事総合1.png", 2, 1, 2, 48, 48, im.butlerPortrait);
  plat::LoadCutImage("data/graphics/character/フィオン死亡総合.png", 6, 3, 2, 48, 48, im.fionDeath);
  // The message windows need their panel, frame and font even when no story
  // event has loaded them yet.
  im.talkBar = plat::LoadImage("data/graphics/mob/台詞バー.png");
  im.talkFrame = plat::LoadImage("data/graphics/mob/台詞外枠.png");
  im.talkFont = plat::CreateFont(Sjis("きろ字"), 20, 7, plat::FontAntialiasEdge);
  std::memcpy(r.companion.sprites, im.fionSheet, sizeof(r.companion.sprites));
  std::memcpy(r.companionWork.deathFrames, im.fionDeath, sizeof(r.companionWork.deathFrames));
}

// ---------------------------------------------------------------------------
// Geometry

int DirectionToward(float x1, float y1, float x2, float y2) {
  const float dx = x1 - x2, dy = y1 - y2;
  for (const float band : {23.0f, 3.0f}) {
    if (dx > band) return dy > band ? 7 : (dy < -band ? 4 : 3);
    if (dx < -band) return dy > band ? 6 : (dy < -band ? 5 : 2);
    if (dy > band) return 1;
    if (dy < -band) return 0;
  }
  return 2;
}

bool HasLineOfSight(float x1, float y1, float z1, float x2, float y2) {
  // The end point steps one pixel toward the start so that a target standing
  // against a wall is not hidden by that wall.
  if (x1 != x2) x2 += x1 > x2 ? 1.0f : -1.0f;
  if (y1 != y2) y2 += y1 > y2 ? 1.0f : -1.0f;
  // Walls stand on the level above the floor (the level a storey collides
  // with), so sight is tested there.
  const int level = StoreyOf(z1) - 1;
  if (level < 0 || level >= kMapLevels) return false;
  const float reach2 = Dist2(x1, y1, x2, y2);
  // Only cells whose square overlaps the segment's bounding box can be
  // crossed; the rest of the level is skipped.
  const float h = static_cast<float>(kHalfCell);
  const int c0 = std::max(0, CellOf(std::min(x1, x2) - h)), c1 = std::min(kMapWidth - 1, CellOf(std::max(x1, x2) + h));
  const int r0 = std::max(0, CellOf(std::min(y1, y2) - h)), r1 = std::min(kMapDepth - 1, CellOf(std::max(y1, y2) + h));
  const CellRecord* cells = G().rec.cells;
  for (int row = r0; row <= r1; ++row) {
    for (int col = c0; col <= c1; ++col) {
      const CellRecord& c = cells[CellIndexOf(col, row, level)];
      if (c.blocked != kBlocked) continue;
      const float cx = static_cast<float>(c.centreX), cy = static_cast<float>(c.centreY);
      if (Dist2(x1, y1, cx, cy) > reach2) continue;
      if (SegmentCrossesSquare(x1, y1, x2, y2, cx, cy)) return true;
    }
  }
  return false;
}

bool HiddenInSideView(float x, float y, float z) { return HiddenBehindWall(G().rec.fighters[0], x, y, z); }

// ---------------------------------------------------------------------------
// The update

void UpdateMob(int slot) {
  if (slot < 0 || slot >= kMobSlots) return;
  GameRecords& r = G().rec;
  Mob& m = r.mobs[slot];
  const Character& p = r.fighters[0];
  if (m.kind == 0 || r.companion.deathTimer > 0 || p.deathTimer > 0) return;
  if (m.vanishTimer > 0) {
    if (--m.vanishTimer == 0) {
      m.kind = 0;
      m.x = m.y = m.z = 0.0f;
      m.gone = 1;
    }
    return;
  }
  if (m.gone || !InActivityWindow(m)) return;
  if (slot == kLetitiaMobSlot) {
    UpdateLetitia();
    return;
  }

  // A clinging ghost only follows its host.
  if (m.onPlayer) {
    if (p.transparent) {
      m.onPlayer = 0;
      m.state = MobSearch;
      PlaySe(SeQuestion);
    } else {
      m.x = p.x;
      m.y = p.y;
      m.z = p.z;
      return;
    }
  }
  if (m.onFion) {
    m.x = r.companion.x;
    m.y = r.companion.y;
    m.z = r.companion.z;
    return;
  }

  m.emote = 0;
  if (m.noticedTimer > 0) {
    m.emote = 2;
    --m.noticedTimer;
  }
  if (m.searchTimer > 0) m.emote = 3;
  if (m.bumpTimer > 0) {
    m.emote = 1;
    --m.bumpTimer;
  }

  ClampPosition(m);

  // A ghost sets off the falling ceilings from its cell and the cell below
  // it, and burns in a flame.
  TriggerCeiling(CellOf(m.x), CellOf(m.y), CellOf(m.z));
  TriggerCeiling(CellOf(m.x), CellOf(m.y), CellOf(m.z) + 1);
  if (FlameWithinReach(m) && TouchesFlame(m.x, m.y, m.z)) m.vanishTimer = kVanishFrames;

  if (m.x == m.prevX && m.y == m.prevY && m.z == m.prevZ && m.state == MobChase) {
    m.stuck = 1;
    m.stuckFacing = plat::Random(7);
  }

  switch (m.state) {
    case MobWander: {
      m.moving = !m.resting;
      const Sighting s = SightCheck(m);
      if (s.seen && m.state != MobFlee) {
        m.state = MobChase;
        m.noticedTimer = kNoticedFrames;
        m.moving = 1;
        m.resting = 0;
        PlaySe(SeNoticed);
      } else if (!s.seen && m.state == MobWander) {
        // A ghost that has just turned to flee keeps facing away.
        WanderStep(m);
      }
      break;
    }
    case MobChase:
      m.moving = 1;
      SightCheck(m);
      break;
    case MobSearch: {
      m.moving = 0;
      if (m.searchTimer == 0) m.searchTimer = kSearchFrames;
      const Sighting s = SightCheck(m);
      if (s.seen) {
        m.moving = 1;
        m.state = MobChase;
        m.noticedTimer = kNoticedFrames;
        m.searchTimer = 0;
      } else if (m.searchTimer-- == 1) {
        m.state = MobWander;
      }
      break;
    }
    case MobFlee:
      ++m.fleeTimer;
      m.emote = 5;
      m.moving = 1;
      m.running = 1;
      if (m.fleeTimer >= kFleeFrames) {
        m.fleeTimer = 0;
        m.vanishTimer = kVanishFrames;
      }
      break;
    default:
      break;
  }

  if (Separate(slot) && m.state == MobWander && m.bumpTimer == 0) {
    m.moving = 0;
    m.wanderTimer = 1;
    m.emote = 1;
    m.resting = 1;
    m.bumpTimer = kBumpFrames;
  }

  if (m.state == MobChase) m.facing = DirectionToward(m.x, m.y, m.targetX, m.targetY);
  if (m.stuck) {
    m.facing = m.stuckFacing;
    if (++r.mobWork.stuckCounter >= kStuckFrames) {
      r.mobWork.stuckCounter = 0;
      m.stuck = 0;
    }
  }

  if (m.moving) {
    m.prevX = m.x;
    m.prevY = m.y;
    m.prevZ = m.z;
    MoveByFacing(m);
  }
  WallStepMob(slot);

  if (m.state != MobFlee) ClingCheck(m);
  if (TouchesDarkMatter(m.x, m.y, m.z)) m.vanishTimer = kVanishFrames;
}

void ScareMobs() {
  GameRecords& r = G().rec;
  Character& p = r.fighters[0];
  const int storey = StoreyOf(p.z);
  for (int i = 0; i < kMobSlots; ++i) {
    Mob& m = r.mobs[i];
    // Letitia is no ghost to be scared off by the bell.
    if (m.kind == 0 || i == kLetitiaMobSlot || StoreyOf(m.z) != storey) continue;
    const float reach = static_cast<float>(m.bodyRadius) + 480.0f;
    if (!(Dist2(m.x, m.y, p.x, p.y) < reach * reach)) continue;
    m.state = MobFlee;
    m.facing = FacingAwayFrom(m, p.x, p.y);
    m.onPlayer = 0;
    m.onFion = 0;
    PlaySe(SeFleeScream);
  }
  p.clinging = 0;
  Companion& fion = r.companion;
  if (StoreyOf(fion.z) == storey && Dist2(fion.x, fion.y, p.x, p.y) < 253009.0f) fion.clinging = 0;
}

// ---------------------------------------------------------------------------
// Drawing

void DrawEmoteIcon(int emote, std::int32_t& counter, float left, float top, float zoom) {
  if (!(zoom > 0.0f)) zoom = 1.0f;
  if (emote == 0) {
    counter = 0;
    return;
  }
  if (counter > 48) counter = 0;
  ++counter;
  const int n = counter;
  const int frame = n < 12 ? 0 : n < 24 ? 1 : n < 36 ? 2 : n < 48 ? 3 : 0;
  int base = 0;
  if (emote == 2) base = 4;
  else if (emote == 3) base = 8;
  else if (emote == 5) base = 16;
  Stretch(left + 30.0f, top - 12.0f, left + 50.0f / zoom, top + 8.0f / zoom,
          G().rec.effectImages.emoteIcons[base + frame]);
}

void DrawEmote(int slot, float left, float top, float zoom) {
  if (slot < 0 || slot >= kMobSlots) return;
  GameRecords& r = G().rec;
  DrawEmoteIcon(r.mobs[slot].emote, r.mobWork.emoteCounter[slot], left, top, zoom);
}

void DrawMob(int viewer, int slot, float originX, float originY, float zoom) {
  if (slot < 0 || slot >= kMobSlots || viewer < 0 || viewer >= kFighterSlots) return;
  GameRecords& r = G().rec;
  const Mob& m = r.mobs[slot];
  if (m.kind == 0 || m.onPlayer || m.onFion) return;
  if (!(zoom > 0.0f)) zoom = 1.0f;
  const Character& v = r.fighters[viewer];
  const bool side = v.sideView != 0;
  float cx, cy;
  int row;
  ActorOnScreen(v, m.x, m.y, m.z, m.facing, originX, originY, zoom, cx, cy, row);
  const float half = kHalfCell / zoom;

  if (!side) {
    plat::SetBrightness(175, 175, 175);
    plat::SetBlend(plat::BlendAlpha, 150);
    Stretch(cx - 24.0f / zoom, cy - 19.0f / zoom, cx + 24.0f / zoom, cy + 29.0f / zoom, r.effectImages.shadow);
    plat::SetBlend(plat::BlendNone, 0);
  }

  // Walk animation: a full cycle of 56 frames, 28 while running.
  const int period = (m.running && m.moving) ? 28 : 56;
  std::int32_t& counter = r.mobWork.animCounter[slot];
  if (m.moving) {
    if (++counter >= period) counter = 0;
  } else {
    counter = 0;
  }
  const int frame = WalkFrame(counter, period);
  const ImageHandle* sheet = m.kind == kGhostKind     ? r.storyImages.ghostSheet
                             : m.kind == kLetitiaKind ? r.storyImages.letitiaSheet
                                                      : nullptr;
  if (sheet && row >= 0 && row < 8) {
    if (m.vanishTimer > 0) plat::SetBlend(plat::BlendAlpha, std::min(255, 5 * m.vanishTimer));
    Stretch(cx - half, cy - half, cx + half, cy + half, sheet[row * 4 + frame]);
    plat::SetBlend(plat::BlendNone, 0);
  }
  DrawEmote(slot, cx - half, cy - half, zoom);
}

// The portrait butler hangs in his frame on the wall: seen along axis 1 his
// portrait is drawn one cell higher, and his mouth moves while his words are
// still being typed.
void DrawExaminableHighlight(int code, int cellX, int cellY, int level, float x1, float y1, float x2, float y2) {
  (void)cellX;
  (void)cellY;
  (void)level;
  if (code != 122) return;
  GameRecords& r = G().rec;
  const int slot = FindNpc(122);
  int frame = 0;
  ImageHandle frames[2] = {r.storyImages.butlerPortrait[0], r.storyImages.butlerPortrait[1]};
  if (slot >= 0) {
    const NpcRecord& n = r.npcs[slot];
    std::int32_t& counter = r.mobWork.portraitCounter[slot];
    if (n.talking && !r.talk.complete) {
      counter = counter >= 15 ? 0 : counter + 1;
      frame = counter < 9 ? 0 : 1;
    } else {
      counter = 0;
    }
    if (n.portrait[0] >= 0 || n.portrait[1] >= 0) {
      frames[0] = n.portrait[0];
      frames[1] = n.portrait[1];
    }
  }
  const float raise = y2 - y1;
  Stretch(x1, y1 - raise, x2, y2 - raise, frames[frame]);
}

}  // namespace vsp
