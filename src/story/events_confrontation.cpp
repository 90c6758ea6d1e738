// The confrontation: Fion meets Letitia, holds her off with the star
// necklace and flees to the front door, where he finally sees Claudia. Forty
// steps of timed staging and dialogue, then the credits.
#include <cmath>

#include "fighter/fighter.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "story/events.h"

namespace vsp {

namespace {

Character& Player() { return G().rec.fighters[0]; }
Companion& Fion() { return G().rec.companion; }
Mob& Letitia() { return G().rec.mobs[kLetitiaMobSlot]; }

// Where the second half takes place: the hall by the front door.
constexpr float kDoorFionX = 1800.0f;
constexpr float kDoorPlayerX = 1752.0f;
constexpr float kDoorY = 1656.0f;
constexpr float kDoorZ = 384.0f;
// The window beside the door, seen along the y axis.
constexpr int kWindowSliceX = 38;
constexpr int kWindowSliceY = 35;
constexpr float kWindowX = 1848.0f;
constexpr float kWindowPlayerY = 1704.0f;

// Someone notices something: the icon for the whole step, the sound on frame 9.
void Notice(std::int32_t& emote, int t) {
  emote = 2;
  if (t == 9) PlaySe(SeNoticed);
}

}  // namespace

void ConfrontationFrame(int step, int t) {
  EventState& e = G().rec.event;
  Character& c = Player();
  Companion& f = Fion();
  Mob& l = Letitia();

  // Nobody moves or shows an icon unless the step says so.
  f.moving = 0;
  f.running = 0;
  f.emote = 0;
  c.emote = 0;
  c.moving = 0;
  l.moving = 0;
  l.emote = 0;

  switch (step) {
    case 0:
      if (t == 0) f.x += 336.0f;
      c.x = f.x - 72.0f;
      c.y = f.y;
      c.z = f.z;
      c.facing = FacingRight;
      f.facing = FacingRight;
      c.sideView = 0;
      c.sideAxis = 1;
      StandPlayer(c);
      c.talking = 0;
      c.fionSpeaking = 0;
      c.clinging = 0;
      f.clinging = 0;
      l.x = f.x + 96.0f;
      l.y = f.y;
      l.z = f.z;
      l.facing = FacingDown;
      break;
    case 1:
      Notice(f.emote, t);
      break;
    case 3:
    case 8:
      Notice(l.emote, t);
      if (t == 47) l.facing = FacingLeft;
      if (step == 8) e.fionStance = 1;
      break;
    case 7:
      e.fionStance = t < 11 ? 0 : 1;
      if (t == 12) PlaySe(SeWeaponGet);
      break;
    case 13:
      e.fionStance = (t / 12) % 2 == 0 ? 1 : 2;
      if (t == 20) PlaySe(SeNoticed);
      break;
    case 14:
      f.emote = 2;
      e.fionStance = t < 17 ? 2 : 3;
      if (t == 0) l.x = f.x + 38.0f;
      e.letitiaStance = t < 17 ? 0 : (t < 20 ? 1 : 2);
      if (t == 14) PlaySe(SeRepelled);
      if (t == 20) l.x += 1.0f;
      break;
    case 17:
      e.fionStance = -1;
      e.letitiaStance = -1;
      if (t <= 32) {
        f.facing = FacingLeft;
        f.moving = 1;
        f.x -= 1.0f;
      } else if (t <= 162) {
        f.facing = FacingLeft;
        f.moving = 1;
        f.running = 1;
        f.x -= 3.0f;
      }
      if (t == 33) {
        c.transparent = 1;
        c.facing = FacingLeft;
        PlaySe(SeTransparentOn);
      }
      if (t >= 163 && t <= 210) {
        c.emote = 1;
        c.facing = FacingRight;
      } else if (t >= 211) {
        c.facing = FacingLeft;
        c.moving = 1;
        e.playerShiftX -= 3.0f;
      }
      break;
    case 18:
      l.emote = 1;
      l.facing = FacingDown;
      break;
    case 20:
      f.x = kDoorFionX;
      f.y = kDoorY;
      f.z = kDoorZ;
      f.facing = FacingRight;
      c.x = kDoorPlayerX;
      c.y = kDoorY;
      c.z = kDoorZ;
      c.facing = FacingRight;
      StandPlayer(c);
      e.playerShiftX = 0.0f;
      e.playerShiftY = 0.0f;
      break;
    case 22:
      Notice(c.emote, t);
      break;
    case 24:
      if (t < 48) {
        f.emote = 2;
      } else {
        f.facing = FacingRight;
        f.moving = 1;
        f.running = 1;
        f.x += 2.0f;
      }
      if (t == 9) PlaySe(SeNoticed);
      break;
    case 28:
      c.emote = 1;
      break;
    case 31:
      c.emote = 1;
      c.sideView = 1;
      c.sideAxis = 2;
      c.sliceX = kWindowSliceX;
      c.sliceY = kWindowSliceY;
      c.x = kWindowX;
      f.x = kWindowX;
      c.y = kWindowPlayerY;
      c.fixedX = c.x;
      c.fixedY = c.y;
      c.grounded = 1;
      f.facing = FacingRight;
      c.facing = FacingLeft;
      break;
    case 33:
      f.facing = FacingDown;
      f.moving = 1;
      f.running = 1;
      f.y += 1.0f;
      break;
    case 36:
      Notice(f.emote, t);
      break;
    case 39:
      if (t < 72) c.z -= 2.0f;
      if (t < 73) e.playerShiftY -= 2.0f;
      break;
    default:
      break;
  }
}

void EndConfrontation() {
  Player().sideView = 0;
  StopAllLoops();  // both pieces of music, the ceiling and the flames
  SwitchEvent(CutsceneCredits);
}

void DrawConfrontationActors(const EventView& v) {
  const EventState& e = G().rec.event;
  const Character& c = Player();
  const Companion& f = Fion();
  const Mob& l = Letitia();
  const bool withLetitia = e.step <= 19;

  // Depth order: farther actors first (smaller y in the top view and along
  // side axis 1, larger x along side axis 2).
  auto key = [&v](float x, float y) { return !v.side ? y : (v.axis == 2 ? -x : y); };
  float keys[3];
  int n = 0;
  const float playerKey = key(c.x, c.y), fionKey = key(f.x, f.y), letitiaKey = key(l.x, l.y);
  keys[n++] = playerKey;
  keys[n++] = fionKey;
  if (withLetitia) keys[n++] = letitiaKey;
  SortAscending(n, keys);
  bool drawn[3] = {false, false, !withLetitia};
  for (int i = 0; i < n; ++i) {
    if (!drawn[2] && keys[i] == letitiaKey) {
      drawn[2] = true;
      ImageHandle picture;
      // Her stance shows in the step where she is repelled, and only there.
      if (e.step == 14 && e.letitiaStance >= 0 && e.letitiaStance < 3) {
        picture = G().rec.storyImages.letitiaStance[e.letitiaStance];
      } else {
        const int facing = l.facing >= 0 && l.facing < 8 ? l.facing : 0;
        picture = G().rec.storyImages.letitiaSheet[facing * 4 + EventWalkFrame(e.animCounter[ActorEventLetitia], false)];
      }
      DrawEventActor(v, l.x, l.y, l.z, picture, true, 255);
      float sx, sy;
      EventScreenPoint(v, l.x, l.y, l.z, sx, sy);
      DrawEmoteIcon(l.emote, G().rec.event.emoteCounter[ActorEventLetitia], sx - 24.0f, sy - 24.0f, 1.0f);
    } else if (!drawn[1] && keys[i] == fionKey) {
      drawn[1] = true;
      DrawEventFion(v, e.fionStance);
    } else if (!drawn[0] && keys[i] == playerKey) {
      drawn[0] = true;
      DrawEventPlayer(v, e.playerShiftX, e.playerShiftY);
    }
  }
}

}  // namespace vsp
