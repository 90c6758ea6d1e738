// Drawing of the companion: shadow, walk sheet, clinging ghosts and emote,
// and his death picture over the darkened screen.
#include "fighter/fighter.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "story/companion.h"
#include "story/mobs.h"
#include "world/world.h"

namespace vsp {

namespace {

// Skips negative handles, so a sprite or effect image that is missing is simply not drawn.
void Stretch(float x1, float y1, float x2, float y2, ImageHandle h) {
  if (h >= 0) plat::DrawImageStretch(x1, y1, x2, y2, h, 1);
}

// Turns the death timer into a frame column: 43 and above gives 0, 22 to 42 gives 1, and below 22
// gives 2. For example, a timer of 30 gives column 1.
int DeathColumn(int timer) { return timer >= 43 ? 0 : timer >= 22 ? 1 : 2; }
// Facings 1, 3, 4 and 7 use the second group of three death frames.
bool FacesAway(int facing) { return facing == 1 || facing == 3 || facing == 4 || facing == 7; }

}  // namespace

void DrawCompanionEmote(float left, float top, float zoom) {
  GameRecords& r = G().rec;
  DrawEmoteIcon(r.companion.emote, r.companionWork.emoteCounter, left, top, zoom);
}

void DrawCompanion(int viewer, float originX, float originY, float zoom) {
  if (viewer < 0 || viewer >= kFighterSlots) return;
  // A zoom that is zero, negative or NaN falls back to 1, so the divisions below stay finite.
  if (!(zoom > 0.0f)) zoom = 1.0f;
  GameRecords& r = G().rec;
  const Companion& c = r.companion;
  const Character& v = r.fighters[viewer];
  const bool side = v.sideView != 0;
  const int facing = c.facing >= 0 && c.facing < 8 ? c.facing : 0;
  float cx, cy;
  int row;
  ActorOnScreen(v, c.x, c.y, c.z, facing, originX, originY, zoom, cx, cy, row);
  const float half = kHalfCell / zoom;
  const float left = cx - half, top = cy - half;

  if (c.deathTimer > 0) {
    // The sound plays only on the frame when the timer equals 63, not on every death frame.
    if (c.deathTimer == 63) PlaySe(SeDeath);
    plat::DrawImage(0, 0, r.effectImages.background, 1);
    plat::SetBrightness(180, 180, 180);
    // Picks one of six death cells. For example, facing 3 with a timer of 30 gives 3 + 1 = 4.
    const int cell = (FacesAway(facing) ? 3 : 0) + DeathColumn(c.deathTimer);
    Stretch(left, top, cx + half, cy + half, r.companionWork.deathFrames[cell]);
    return;
  }

  if (!side) {
    plat::SetBrightness(175, 175, 175);
    plat::SetBlend(plat::BlendAlpha, 200);
    Stretch(cx - 24.0f / zoom, cy - 19.0f / zoom, cx + 24.0f / zoom, cy + 29.0f / zoom, r.effectImages.shadow);
    plat::SetBlend(plat::BlendNone, 0);
  }
  // Running while moving halves the period, so the walk cycle turns twice as fast.
  const int period = (c.running && c.moving) ? 28 : 56;
  const int frame = WalkFrame(r.companionWork.animCounter, period);
  // The sheet holds four frames per facing row.
  Stretch(left, top, cx + half, cy + half, c.sprites[row * 4 + frame]);
  DrawClingingGhosts(c.clinging, left, top, zoom);
  DrawCompanionEmote(left, top, zoom);
}

}  // namespace vsp
