// Drawing of the player: shadow, walk, idle, jump, fall and death pictures,
// transparency, clinging ghosts and the emote icon; the effect pictures; the
// depth sort of the scene drawing.
#include "fighter/fighter.h"
#include "frame/sound_bank.h"
#include "frame/text.h"
#include "platform/platform.h"

namespace vsp {

namespace {

// Facings 1, 3, 4 and 7 select the second half of a frame set: 3 further in for fall and death
// frames, 7 further in for idle frames.
bool BackGroup(int facing) { return facing == 1 || facing == 3 || facing == 4 || facing == 7; }

void Stretch(float x1, float y1, float x2, float y2, ImageHandle image) {
  plat::DrawImageStretch(x1, y1, x2, y2, image, 1);
}

// At s = 1 the shadow is a 48 by 48 box reaching 5 units lower than the body box. Drawn at alpha
// 200, after which blending is switched off.
void DrawShadow(float sx, float sy, float s) {
  plat::SetBlend(plat::BlendAlpha, 200);
  Stretch(sx - 24.0f / s, sy - 19.0f / s, sx + 24.0f / s, sy + 29.0f / s, G().rec.effectImages.shadow);
  plat::SetBlend(plat::BlendNone, 0);
}

// Picture of the player at brightness 180 (death and fall).
void DrawDimmed(float x0, float y0, float s, ImageHandle image) {
  plat::SetBrightness(180, 180, 180);
  Stretch(x0, y0, x0 + 48.0f / s, y0 + 48.0f / s, image);
  plat::SetBrightness(255, 255, 255);
}

// Returns the frame of the first span whose bound is at least the counter. For example 405 gives
// 2, and anything past 823 gives 6.
int IdleFrame(int counter) {
  struct Span {
    int last;
    int frame;
  };
  static constexpr Span kSpans[] = {{207, 0}, {399, 1}, {411, 2}, {423, 3}, {435, 2}, {599, 1},
                                    {611, 2}, {623, 3}, {635, 2}, {799, 1}, {811, 4}, {823, 5}};
  for (const Span& sp : kSpans) {
    if (counter <= sp.last) return sp.frame;
  }
  return 6;
}

// Depth is capped at 3. Depth 1 always gives frame 0. Depth 2 gives 1 while the timer is at most
// 21. Depth 3 gives 2 up to 14, then 1 up to 28, then 0. For example depth 5 with timer 20 gives
// 1, or 4 for the back group.
int FallFrame(const Character& c) {
  const int d = c.fallDepth < 3 ? c.fallDepth : 3;
  int f = 0;
  if (d == 2) f = c.fallTimer <= 21 ? 1 : 0;
  if (d == 3) f = c.fallTimer <= 14 ? 2 : (c.fallTimer <= 28 ? 1 : 0);
  return f + (BackGroup(c.facing) ? 3 : 0);
}

// A timer above 42 gives 0, 22 through 42 gives 1, and below 22 gives 2. For example 30 gives 1.
int DeathFrame(const Character& c) {
  const int f = c.deathTimer > 42 ? 0 : (c.deathTimer < 22 ? 2 : 1);
  return f + (BackGroup(c.facing) ? 3 : 0);
}

}  // namespace

// The emote icon set loaded here is indexed by DrawPlayerEmote from 0 up to base 16 plus frame 3.
void LoadEffectImages() {
  EffectImages& im = G().rec.effectImages;
  im.shadow = plat::LoadImage("data/graphics/effect/影.png");
  plat::LoadCutImage("data/graphics/character/HP総合.png", 2, 2, 1, 144, 10, im.hpBar);
  plat::LoadCutImage("data/graphics/character/スタミナ総合.png", 3, 3, 1, 144, 10, im.staminaBar);
  im.crown = plat::LoadImage("data/graphics/effect/王冠.png");
  im.damageEffect = plat::LoadImage("data/graphics/effect/ダメージエフェクト.png");
  im.background = plat::LoadImage("data/graphics/background/背景.png");
  plat::LoadCutImage("data/graphics/effect/アイコン総合.png", 24, 4, 6, 16, 16, im.emoteIcons);
  im.clingingGhost = plat::LoadImage("data/graphics/effect/付着した下級霊.png");
  im.smallFont = plat::CreateFont(Sjis("メイリオ"), 15, 6, plat::FontAntialias);
}

// Draws one fighter as a 48/s square whose top-left is (x0, y0) and centre is (sx, sy). The first
// matching case is drawn: falling, dying, a jump in progress, a long idle, then walking. Ghosts
// and the emote are drawn last, over the body.
void DrawPlayer(int slot, float sx, float sy, float s) {
  if (slot < 0 || slot >= kFighterSlots) return;
  // A zero, negative or NaN scale becomes 1, so every division by s below stays finite.
  if (!(s > 0.0f)) s = 1.0f;
  Character& c = G().rec.fighters[slot];
  PlayerDrawState& st = G().rec.playerDraw;
  const float x0 = sx - 24.0f / s;
  const float y0 = sy - 24.0f / s;
  const bool top = c.sideView == 0;
  // Facing is forced into 0..7 because it indexes walkFrames.
  const int facing = c.facing >= 0 && c.facing < 8 ? c.facing : 0;

  if (top) plat::SetBrightness(175, 175, 175);

  // Running halves the cycle. Walking gives period 56 and quarter 14, while running gives 28 and
  // 7.
  const int rate = c.running && c.moving ? 2 : 1;
  const int period = 56 / rate;
  const int quarter = period / 4;
  if (c.moving) {
    st.walkCounter = st.walkCounter < period ? st.walkCounter + 1 : 0;
  } else {
    st.walkCounter = 0;
  }
  if (!c.moving && c.grounded) {
    // After 841 the counter steps back to 840, so a long idle keeps showing IdleFrame's last
    // frame.
    st.idleCounter = st.idleCounter < 841 ? st.idleCounter + 1 : 840;
  } else {
    st.idleCounter = 0;
  }

  if (c.transparent) plat::SetBlend(plat::BlendAlpha, 150);

  if (c.fallDepth > 0) {
    if (top) DrawDimmed(x0, y0, s, c.fallFrames[FallFrame(c)]);
  } else if (c.deathTimer > 0) {
    // Plays once, on the frame the death timer equals 63.
    if (c.deathTimer == 63) PlaySe(SeDeath);
    if (top) DrawShadow(sx, sy, s);
    plat::DrawImage(0, 0, G().rec.effectImages.background, 1);
    DrawDimmed(x0, y0, s, c.deathFrames[DeathFrame(c)]);
    // Dying ends the drawing here: no ghosts, no icon, z not remembered.
    plat::SetBlend(plat::BlendNone, 0);
    return;
  } else if (!c.grounded && c.z != st.lastDrawnZ) {
    // The counter runs 1..10 and then restarts, and k above 4 picks the second picture. For
    // example facing 3, falling, with k = 7 gives 4 + 2 + 1 = 7.
    const int k = st.jumpAnimCounter == 10 ? 0 : st.jumpAnimCounter;
    st.jumpAnimCounter = k + 1;
    const int index = (facing == 3 ? 4 : 0) + (c.rising ? 0 : 2) + (k > 4 ? 1 : 0);
    Stretch(x0, y0, x0 + 48.0f / s, y0 + 48.0f / s, c.jumpFrames[index]);
  } else if (st.idleCounter >= 196) {
    const int frame = IdleFrame(st.idleCounter) + (BackGroup(facing) ? 7 : 0);
    if (top && !c.transparent) DrawShadow(sx, sy, s);
    Stretch(x0, y0, sx + 24.0f / s, sy + 24.0f / s, c.idleFrames[frame]);
  } else {
    const int w = st.walkCounter;
    int frame = 0;
    // With quarter 14: w from 1 to 13 gives frame 1, w of 0 or 14 to 27 gives 2, 28 to 41 gives 3,
    // and 42 to 56 gives 0. A standing player, with w at 0, therefore shows frame 2.
    if (w > 0 && w < quarter) frame = 1;
    else if (w < 2 * quarter) frame = 2;
    else if (w < 3 * quarter) frame = 3;
    if (top && !c.transparent) DrawShadow(sx, sy, s);
    Stretch(x0, y0, sx + 24.0f / s, sy + 24.0f / s, c.walkFrames[facing][frame]);
    plat::SetBlend(plat::BlendNone, 0);
  }

  // The next call compares against this to decide whether the jump is still animating.
  st.lastDrawnZ = c.z;
  plat::SetBlend(plat::BlendNone, 0);
  DrawClingingGhosts(c.clinging, x0, y0, s);
  DrawPlayerEmote(slot, x0, y0, s);
}

// Each ghost is a 48/s picture at alpha 145, shifted by its table offset divided by s. A count of
// zero or less draws nothing.
void DrawClingingGhosts(int count, float x0, float y0, float s) {
  if (!(s > 0.0f)) s = 1.0f;
  static constexpr float kOffsets[10][2] = {{-5, 5}, {0, 10}, {5, 15}, {5, 15}, {-7, 5},
                                            {-15, 15}, {7, 5}, {7, 15}, {-5, 0}, {5, 0}};
  const ImageHandle ghost = G().rec.effectImages.clingingGhost;
  for (int i = 0; i < count; ++i) {
    const int k = i < 9 ? i : 9;  // every ghost past the tenth lies on the tenth
    const float ox = kOffsets[k][0];
    const float oy = kOffsets[k][1];
    plat::SetBlend(plat::BlendAlpha, 145);
    Stretch(x0 + ox / s, y0 + oy / s, x0 + (ox + 48.0f) / s, y0 + (oy + 48.0f) / s, ghost);
  }
  plat::SetBlend(plat::BlendNone, 0);
}

// The counter runs 1..49 while an emote is shown. For n of 1–11 the frame is 0, 12–23 gives 1,
// 24–35 gives 2, 36–47 gives 3, and 48–49 give 0.
void DrawPlayerEmote(int slot, float x0, float y0, float s) {
  if (slot < 0 || slot >= kFighterSlots) return;
  if (!(s > 0.0f)) s = 1.0f;
  const Character& c = G().rec.fighters[slot];
  PlayerDrawState& st = G().rec.playerDraw;
  if (c.emote == 0) {
    st.emoteCounter = 0;
    return;
  }
  if (st.emoteCounter > 48) st.emoteCounter = 0;
  ++st.emoteCounter;
  const int n = st.emoteCounter;
  const int frame = n < 12 ? 0 : n < 24 ? 1 : n < 36 ? 2 : n < 48 ? 3 : 0;
  int base = 0;
  // Emote 1 and any value other than 2, 3 or 5 use base 0.
  if (c.emote == 2) base = 4;
  else if (c.emote == 3) base = 8;
  else if (c.emote == 5) base = 16;
  // At s = 1 the icon is 20 by 20, with its top-left at (x0+30, y0−12).
  Stretch(x0 + 30.0f, y0 - 12.0f, x0 + 50.0f / s, y0 + 8.0f / s, G().rec.effectImages.emoteIcons[base + frame]);
}

void SortAscending(int n, float* values) {
  // Bubble sort; each pass ends at the last exchange of the one before.
  int end = n - 1;
  // An n of 1 or less does no pass. For [3,1,2], the first pass swaps at 0 and 1, so end becomes
  // 1. The second pass makes no swap, so end becomes 0.
  while (end > 0) {
    int lastSwap = 0;
    for (int i = 0; i < end; ++i) {
      if (values[i] > values[i + 1]) {
        const float t = values[i];
        values[i] = values[i + 1];
        values[i + 1] = t;
        lastSwap = i;
      }
    }
    end = lastSwap;
  }
}

}  // namespace vsp
