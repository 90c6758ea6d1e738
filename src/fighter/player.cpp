// Player control: the per-frame update, walking, the side-view jump, the
// scripted walks of the fire rooms, the hazard tests, pickups, damage, the
// fighter timers and the death countdown.
#include <cmath>

#include "fighter/fighter.h"
#include "frame/input.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "platform/platform.h"
#include "platform/saturate.h"

namespace vsp {

namespace {

constexpr float kMinXY = 48.0f;
constexpr float kMaxXY = 1872.0f;
constexpr float kMinZ = 96.0f;
constexpr float kMaxZ = 888.0f;
constexpr int kHazardReach2 = 28 * 28;
constexpr int kDarkMatter = 99;
constexpr int kCeilingTrigger = 410;
constexpr int kFlameKind = 2;

Character& Fighter(int slot) { return G().rec.fighters[slot]; }

int CellIndex(int column, int row, int level) {
  return column + row * kMapWidth + level * kMapWidth * kMapDepth;
}
bool InGrid(int column, int row, int level) {
  return column >= 0 && column < kMapWidth && row >= 0 && row < kMapDepth && level >= 0 &&
         level < kMapLevels;
}
int CharacterCode(int column, int row, int level) {
  if (!InGrid(column, row, level)) return 0;
  return G().rec.map.characterLayer[CellIndex(column, row, level)];
}
int MapCode(int column, int row, int level) {
  if (!InGrid(column, row, level)) return 0;
  return G().rec.map.mapLayer[CellIndex(column, row, level)];
}

// Cell coordinate of a pixel coordinate (truncated). A value far outside the
// map (a damaged save) maps to a cell outside the grid instead of overflowing.
int Cell(float v) {
  if (!(v > -100000.0f && v < 100000.0f)) return -1000;
  return static_cast<int>(v / 48.0f);
}

bool ValidSlot(int slot) { return slot >= 0 && slot < kFighterSlots; }

float Dist2(float ax, float ay, float az, float bx, float by, float bz) {
  const float dx = ax - bx;
  const float dy = ay - by;
  const float dz = az - bz;
  return dx * dx + dy * dy + dz * dz;
}

// Adds the play time since the last resume to the total (menus stop it).
void StopPlayClock() {
  StoryStateBlock& s = Story();
  if (!s.prologueActive) s.playTime += plat::NowMicros() - s.playTimeBase;
}

// The first trap object standing in the cell, of flames only when asked.
int FirstTrapInCell(int column, int row, int level, bool flamesOnly) {
  for (int t = 0; t < kTrapSlots; ++t) {
    const TrapObject& o = G().rec.traps[t];
    if (flamesOnly && o.kind != kFlameKind) continue;
    if (Cell(o.x) == column && Cell(o.y) == row && Cell(o.z) == level) return t;
  }
  return -1;
}

bool TouchesTrapObject(float x, float y, float z, bool flamesOnly) {
  // One pass over the slots finds the first object of each of the 27 cells
  // around the point; only that object of a cell counts.
  const int cx = Cell(x), cy = Cell(y), cz = Cell(z);
  int first[27];
  for (int& f : first) f = -1;
  for (int t = 0; t < kTrapSlots; ++t) {
    const TrapObject& o = G().rec.traps[t];
    if (flamesOnly && o.kind != kFlameKind) continue;
    // Axis by axis: most objects are out of reach along the first.
    const int dc = Cell(o.x) - cx;
    if (dc < -1 || dc > 1) continue;
    const int dr = Cell(o.y) - cy;
    if (dr < -1 || dr > 1) continue;
    const int dl = Cell(o.z) - cz;
    if (dl < -1 || dl > 1) continue;
    int& slot = first[(dl + 1) * 9 + (dr + 1) * 3 + (dc + 1)];
    if (slot < 0) slot = t;
  }
  for (int t : first) {
    if (t < 0) continue;
    const TrapObject& o = G().rec.traps[t];
    if (Dist2(x, y, z, o.x, o.y, o.z) <= kHazardReach2) return true;
  }
  return false;
}

// Step (dx, dy) of speed v in a facing.
void FacingStep(int facing, float v, float& dx, float& dy) {
  const float d = v / std::sqrt(2.0f);
  switch (facing) {
    case FacingDown: dx = 0; dy = v; break;
    case FacingUp: dx = 0; dy = -v; break;
    case FacingRight: dx = v; dy = 0; break;
    case FacingLeft: dx = -v; dy = 0; break;
    case FacingDownLeft: dx = -d; dy = d; break;
    case FacingDownRight: dx = d; dy = d; break;
    case FacingUpRight: dx = d; dy = -d; break;
    case FacingUpLeft: dx = -d; dy = -d; break;
    default: dx = 0; dy = 0; break;
  }
}

// Drops the player through the holes under her feet: `fallDepth` storeys
// after `fallTimer` frames. `accumulate` adds to a fall already counted.
void FallTest(int slot, bool accumulate) {
  Character& c = Fighter(slot);
  const int n = FallDepth(c.x, c.y + 18.0f, c.z) / 7;
  c.fallDepth = accumulate ? c.fallDepth + n : n;
  c.fallTimer = 7 * n < 42 ? 7 * n : 42;
  if (c.fallDepth > 0) {
    c.x = static_cast<float>(Cell(c.x) * 48 + 24);
    c.y = static_cast<float>(Cell(c.y + 18.0f) * 48 + 24);
  }
}

void LethalHazards(int slot) {
  Character& c = Fighter(slot);
  if (TouchesDarkMatter(c.x, c.y, c.z)) ApplyDamage(5000, 1, slot);
  if (!c.transparent) {
    if (TouchesTrap(c.x, c.y, c.z)) ApplyDamage(5000, 1, slot);
  } else {
    if (TouchesFlame(c.x, c.y, c.z)) ApplyDamage(5000, 1, slot);
  }
}

// The walk into a fire room: the player notices, turns and walks in while
// the room closes behind her. Both walks leave her transparent.
struct ScriptedWalk {
  int turnFacing;   // facing while turning (frames 48..95)
  int walkFacing;   // facing of the walk
  int walkEnd;      // first frame after the walk
  int end;          // last frame: the walk ends here
};
constexpr ScriptedWalk kWalkA{FacingDown, FacingUp, 154, 220};
constexpr ScriptedWalk kWalkB{FacingLeft, FacingRight, 184, 250};

void RunScriptedWalk(int slot, const ScriptedWalk& w, std::int32_t& counter, std::uint8_t& running) {
  Character& c = Fighter(slot);
  const int n = ++counter;
  c.sideView = 0;
  c.transparent = 1;
  c.running = 0;
  c.emote = 0;
  if (n == 10) PlaySe(SeNoticed);
  if (n < 48) {
    c.emote = 2;
    c.moving = 0;
  } else if (n < 96) {
    c.facing = w.turnFacing;
  } else if (n < w.walkEnd) {
    c.facing = w.walkFacing;
    StepPlayer(slot, w.walkFacing);
    c.moving = 1;
  } else if (n < w.end) {
    c.moving = 0;
  } else if (n == w.end) {
    running = 0;
  }
}

// The decide chain: talk, Fion's speech and the item notice each may use the
// press. Returns what is left of the decide counter.
int DecideChain(int slot, int d) {
  Character& c = Fighter(slot);
  // A press meant for something in front of her (a door, another text) is
  // not the conversation's: the conversation closes as walking away does and
  // the press goes on to the examination.
  if (d == 1 && (c.talking || c.fionSpeaking) && PressWantedInFront()) DropConversations();
  if (c.talking) {
    if (ContinueTalk(slot, d)) d = 0;
  }
  if (c.fionSpeaking) {
    if (!NearPlayer()) {
      d = 0;
    } else if (d == 1) {
      TalkState& t = G().rec.talk;
      if (t.complete) {
        if (AdvanceFionSpeech()) d = 0;
      } else {
        // Completes the text at once; the same press goes on down the chain.
        t.complete = 1;
        t.typed = 0;
      }
    }
  }
  if (c.itemNotice && d == 1) {
    d = 0;
    c.itemNotice = 0;
  }
  return d;
}

void ChangeView(int slot) {
  Character& c = Fighter(slot);
  if (!c.sideView) {
    if (c.facing < 0 || c.facing > 3) return;  // diagonal facings do not switch
    c.sideView = 1;
    if (c.facing == FacingUp || c.facing == FacingDown) {
      c.y += 18.0f;
      c.sideAxis = 2;
      c.facing = c.facing == FacingUp ? FacingLeft : FacingRight;
      if (!c.transparent) SolidCellStep(slot, 2);
      c.viewSwitchTimer = 24;
    } else {
      c.sideAxis = 1;
    }
    NormaliseSideFacing(slot);
    c.sliceX = Cell(c.x);
    c.sliceY = Cell(c.y);
    c.fixedX = c.x;
    c.fixedY = c.y;
  } else {
    c.sideView = 0;
    if (c.sideAxis == 2) {
      if (c.facing == FacingRight) c.facing = FacingDown;
      else if (c.facing == FacingLeft) c.facing = FacingUp;
    }
    // Leaving the side view over a hole puts her back on the last floor.
    if (!c.transparent && FallDepth(c.x, c.y + 18.0f, c.z) > 0) {
      c.x = static_cast<float>(c.floorCellX * 48 + 24);
      c.y = static_cast<float>(c.floorCellY * 48 + 24 - 18);
    }
    c.viewSwitchTimer = 0;
  }
}

void Walk(int slot, int u, int d, int l, int r) {
  Character& c = Fighter(slot);
  const bool up = u >= 1, down = d >= 1, left = l >= 1, right = r >= 1;
  c.moving = 1;
  if (up && !down) {
    if (left && !right) StepPlayer(slot, FacingUpLeft);
    else if (right && !left) StepPlayer(slot, FacingUpRight);
    else StepPlayer(slot, c.viewSwitchTimer == 0 ? FacingUp : FacingLeft);
  } else if (!up && down) {
    if (left && !right) StepPlayer(slot, FacingDownLeft);
    else if (right && !left) StepPlayer(slot, FacingDownRight);
    else StepPlayer(slot, c.viewSwitchTimer == 0 ? FacingDown : FacingRight);
  } else if (left) {
    StepPlayer(slot, FacingLeft);
  } else if (right) {
    StepPlayer(slot, FacingRight);
  } else {
    c.moving = 0;
  }
}

}  // namespace

float WalkSpeed(int slot) {
  if (!ValidSlot(slot)) return 0.0f;
  const Character& c = Fighter(slot);
  return c.baseSpeed + 2.0f + (c.running ? c.speed : 0.0f) - 0.1f * static_cast<float>(c.clinging);
}

void UpdatePlayer(int slot) {
  if (!ValidSlot(slot)) return;
  Character& c = Fighter(slot);
  StoryStateBlock& story = Story();
  const int pad = slot;

  c.emote = 0;
  if (G().rec.companion.deathTimer > 0 || c.deathTimer > 0 || story.giveUpPromptOpen ||
      story.pauseMenuOpen) {
    return;
  }

  if (ActionCounter(pad, ActPause) == 1) {
    PlaySe(SeOpen);
    ActionCounter(pad, ActPause) = 2;
    if (c.guideStep == 3) c.guideStep = 4;
    StopPlayClock();
    CloseMessageWindows();
    ClearItemMenu();
    story.pauseMenuOpen = 1;
    return;
  }
  if (story.itemMenuOpen) return;
  if (ActionCounter(pad, ActItemMenu) == 1) {
    PlaySe(SeOpen);
    ActionCounter(pad, ActItemMenu) = 2;
    if (c.guideStep == 5) c.guideStep = 6;
    StopPlayClock();
    CloseMessageWindows();
    story.itemMenuOpen = 1;
    return;
  }

  if (c.scriptA) {
    RunScriptedWalk(slot, kWalkA, c.scriptACounter, c.scriptA);
    return;
  }
  if (c.scriptB) {
    RunScriptedWalk(slot, kWalkB, c.scriptBCounter, c.scriptB);
    return;
  }

  const int d = DecideChain(slot, ActionCounter(pad, ActDecide));

  if (c.z < kMinZ) {
    c.z = kMinZ;
  } else if (c.z > kMaxZ) {
    c.z = kMaxZ;
    c.transparent = 0;
    c.grounded = 1;
    return;
  }
  if (c.x < kMinXY) c.x = kMinXY;
  if (c.x > kMaxXY) c.x = kMaxXY;
  if (c.y < kMinXY) c.y = kMinXY;
  if (c.y > kMaxXY) c.y = kMaxXY;

  if (c.fallTimer > 0) return;

  TriggerCeiling(Cell(c.x), Cell(c.y), Cell(c.z));

  if (c.deathTimer == 0) {
    LethalHazards(slot);
    if (!c.transparent) {
      TopViewPickups(slot);
      if (!c.sideView) {
        WallStepFighter(slot, 0.0f, 0.0f);
        if (c.fallDepth == 0) FallTest(slot, false);
      }
    }
  }

  const int up = ActionCounter(pad, ActUp);
  const int down = ActionCounter(pad, ActDown);
  const int left = ActionCounter(pad, ActLeft);
  const int right = ActionCounter(pad, ActRight);
  const int run = ActionCounter(pad, ActRun);
  const int shield = ActionCounter(pad, ActShield);
  const int view = ActionCounter(pad, ActChangeView);

  if (view == 1 && c.grounded == 1) ChangeView(slot);

  c.revealed = 0;

  if (shield == 1) {
    if (!c.transparent) {
      c.transparent = 1;
      c.grounded = 1;
      c.clinging = 0;
      PlaySe(SeTransparentOn);
    } else {
      c.transparent = 0;
      c.revealed = 1;
      PlaySe(SeTransparentOff);
    }
  }

  // A transparent player drops through the floor in the side view.
  if (c.z < kMaxZ && c.sideView == 1 && down >= 1 && c.transparent && c.grounded &&
      c.viewSwitchTimer == 0 && !FloorBelowBlocks(Cell(c.z), Cell(c.y), Cell(c.x))) {
    c.grounded = 0;
    c.jumpLayer = Cell(c.z);
    c.transparencyTimer = 17;
  }

  CheckPlayerCell(d, Cell(c.x), Cell(c.y), Cell(c.z));
  if (!c.talking && !c.fionSpeaking && !c.itemNotice) {
    TryTalkToLetitia(d);
  } else {
    c.emote = 0;
  }

  if (story.prologueActive) UpdateGuide();

  if (run >= 1) c.running = 1;
  else if (run == 0) c.running = 0;

  if (c.sideView == 1) UpdateJump(slot);

  Walk(slot, up, down, left, right);
}

void StepPlayer(int slot, int f) {
  if (!ValidSlot(slot)) return;
  Character& c = Fighter(slot);
  c.facing = f;
  float dx, dy;
  FacingStep(f, WalkSpeed(slot), dx, dy);

  if (c.sideView) {
    if (c.sideAxis == 2) {
      c.x = c.fixedX;
      c.y += dx;
    } else if (c.sideAxis == 1) {
      c.x += dx;
      c.y = c.fixedY;
    }
    if (!c.transparent) SolidCellStep(slot, 2);
    NormaliseSideFacing(slot);
  } else {
    c.x += dx;
    c.y += dy;
  }

  if (TouchesDarkMatter(c.x, c.y, c.z)) ApplyDamage(5000, 1, slot);
  TriggerCeiling(Cell(c.x), Cell(c.y), Cell(c.z));
  if (!c.transparent) {
    if (TouchesTrap(c.x, c.y, c.z)) ApplyDamage(5000, 1, slot);
  } else {
    if (TouchesFlame(c.x, c.y, c.z)) ApplyDamage(5000, 1, slot);
  }

  if (c.sideView) {
    if (!c.transparent) SideViewKeyItemPickups(slot);
    return;
  }
  if (c.transparent) return;
  TopViewPickups(slot);
  WallStepFighter(slot, dx, dy);
  if (c.fallTimer == 0) FallTest(slot, true);
}

void NormaliseSideFacing(int slot) {
  if (!ValidSlot(slot)) return;
  Character& c = Fighter(slot);
  if (c.sideView != 1) return;
  switch (c.facing) {
    case FacingDown:
      c.facing = FacingRight;
      c.moving = 0;
      break;
    case FacingUp:
      c.facing = c.sideAxis == 2 ? FacingLeft : FacingRight;
      c.moving = 0;
      break;
    case FacingDownLeft:
    case FacingUpLeft: c.facing = FacingLeft; break;
    case FacingDownRight:
    case FacingUpRight: c.facing = FacingRight; break;
    default: break;
  }
}

void UpdateJump(int slot) {
  if (!ValidSlot(slot)) return;
  Character& c = Fighter(slot);
  JumpState& j = G().rec.jump;
  if (c.sideView != 1) return;

  if (c.grounded) {
    c.jumping = 0;
    j.jumpSpeed[slot] = -1.0f;
    c.rising = 0;
    j.gravity = 0.4;
  }
  const int key = ActionCounter(slot, ActJump);
  if (key == 1 && c.grounded) {
    c.jumping = 1;
    j.jumpSpeed[slot] = 11.0f;
    c.grounded = 0;
    j.gravity = 0.6;
    c.jumpLayer = Cell(c.z);
    c.rising = 1;
    j.jumpHeld = 1;
    j.jumpHold = 1;
  } else if (key == 0) {
    j.jumpHeld = 0;
  } else if (j.jumpHeld) {
    j.jumpHold = key;
  }
  // Released: a tap gives a low jump, a hold of 10 frames or more a high one.
  if (c.jumping && !j.jumpHeld) j.gravity = j.jumpHold < 10 ? 0.8 : 0.4;
  if (!c.jumping && j.jumpSpeed[slot] > 0.0f) j.jumpSpeed[slot] = 0.0f;

  if (!c.grounded) {
    c.z -= j.jumpSpeed[slot];
    j.jumpSpeed[slot] = static_cast<float>(j.jumpSpeed[slot] - j.gravity);
    if (j.jumpSpeed[slot] < 0.0f) {
      c.rising = 0;
      // A transparent jumper becomes visible at the top of the jump.
      if (c.transparent && c.jumping) {
        c.transparent = 0;
        c.transparencyTimer = 0;
        PlaySe(SeTransparentOff);
      }
    }
  }
  if (!c.transparent) SolidCellStep(slot, 1);
}

bool TouchesDarkMatter(float x, float y, float z) {
  const int cx = Cell(x), cy = Cell(y), cz = Cell(z);
  for (int l = cz - 1; l <= cz + 1; ++l) {
    for (int r = cy - 1; r <= cy + 1; ++r) {
      for (int c = cx - 1; c <= cx + 1; ++c) {
        if (CharacterCode(c, r, l) != kDarkMatter) continue;
        const float d2 = Dist2(x, y, z, static_cast<float>(c * 48 + 24), static_cast<float>(r * 48 + 24),
                               static_cast<float>(l * 48 + 24));
        if (d2 <= kHazardReach2) return true;
      }
    }
  }
  return false;
}

bool TouchesTrap(float x, float y, float z) { return TouchesTrapObject(x, y, z, false); }
bool TouchesFlame(float x, float y, float z) { return TouchesTrapObject(x, y, z, true); }

void TriggerCeiling(int column, int row, int storey) {
  for (int level = storey - 1; level <= storey; ++level) {
    if (CharacterCode(column, row, level) != kCeilingTrigger) continue;
    for (int above = level - 1; above >= 1; --above) {
      const int t = FirstTrapInCell(column, row, above, false);
      if (t < 0) continue;
      WriteLayerCode(LayerCharacter, CellIndex(column, row, level), 0);
      G().rec.traps[t].armed = 1;
      return;
    }
  }
}

bool FloorBelowBlocks(int storey, int row, int column) {
  // Below the lowest level there is nothing to drop into.
  if (!InGrid(column, row, storey + 1)) return true;
  if (MapCode(column, row, storey + 1) != 0) return true;
  return CharacterCode(column, row, storey + 1) == kDarkMatter ||
         CharacterCode(column, row, storey + 2) == kDarkMatter;
}

void PickUpItem(int slot, int code) {
  if (!ValidSlot(slot)) return;
  Character& c = Fighter(slot);
  for (int& entry : c.inventory) {
    if (entry <= 0) {
      if (code >= 200 && code <= 399) entry = code;
      break;
    }
  }
  // The notice takes the place of any conversation.
  DropConversations();
  c.itemNotice = 1;
}

void ApplyDamage(int damage, int attacker, int victim) {
  if (attacker < 0 || attacker >= kFighterSlots || victim < 0 || victim >= kFighterSlots) return;
  Character& a = Fighter(attacker);
  Character& v = Fighter(victim);
  const int r = plat::Random(v.defence);
  const int bonus = plat::Random(a.attack);
  int loss = damage - r + bonus;
  if (loss < 0) loss = 0;
  if (a.team != v.team) v.hp -= static_cast<float>(loss);
  if (v.fallTimer == 0 && loss > 0) v.hitFlash = 4;

  if (v.hp <= 0.0f) {
    v.deathTimer = 64;
    if (v.weaponKind != 1) DropCurrentWeapon(victim);
    v.weaponKind = 1;
    for (int w = 1; w < 20; ++w) v.weapons[w] = 0;
    RefillMagazines(victim);
    for (const GrowthRow& g : G().rec.growth) {
      if (g.id != v.characterId) continue;
      // Table values and levels may be anything in a damaged file: the
      // experience saturates instead of overflowing.
      a.experience =
          plat::SaturatingInt(a.experience + static_cast<double>(plat::SaturatingInt(g.expFactorA)) * v.level);
      break;
    }
    GainLevels(attacker);
    v.deaths += 1;
    a.kills += 1;
    a.killsOf[victim] += 1;
    v.killedBy[attacker] += 1;
    a.reserved1408 += 60;
    v.reserved1416 = 0.0f;
    v.reserved1420 = 0;
    v.reserved1428 = 0;
    v.reserved1620 = 0;
    v.healTimer = 0;
  } else if (loss > 0) {
    v.reserved1404 += 15;
  }
}

void FighterTimers(int count) {
  if (count > kFighterSlots) count = kFighterSlots;
  for (int i = 0; i < count; ++i) {
    Character& c = Fighter(i);
    if (c.hitFlash > 0) --c.hitFlash;
    if (c.reserved1404 > 0) --c.reserved1404;
    if (c.reserved1408 > 0) --c.reserved1408;
    if (c.reserved1428 > 0) --c.reserved1428;
    if (c.levelUpTimer > 0) --c.levelUpTimer;
    if (c.healTimer > 0) {
      --c.healTimer;
      c.hp += 2.0f;
      if (c.hp > c.maxHp) {
        c.hp = c.maxHp;
        c.healTimer = 0;
      }
    }
    if (c.reserved1620 > 0) --c.reserved1620;
    if (c.fallTimer > 0) {
      if (--c.fallTimer == 0) {
        c.z += static_cast<float>(c.fallDepth * 48);
        c.fallDepth = 0;
      }
    }
    if (c.transparencyTimer > 0) {
      if (--c.transparencyTimer == 0) {
        c.transparent = 0;
        PlaySe(SeTransparentOff);
      }
    }
    if (c.viewSwitchTimer > 0) --c.viewSwitchTimer;
  }
}

void DeathHandling(int count) {
  if (count > kFighterSlots) count = kFighterSlots;
  for (int i = 0; i < count; ++i) {
    Character& c = Fighter(i);
    if (c.deathTimer <= 0) continue;
    --c.deathTimer;
    if (c.deathTimer == 1) {
      Story().gameOverMenuOpen = 1;
      return;
    }
    if (c.deathTimer == 0) {
      PlaceFighter(i);
      c.hp = c.maxHp;
      c.stamina = c.maxStamina;
      c.jumpLayer = Cell(c.z);
      c.sideView = 0;
      c.grounded = 1;
      c.jumping = 0;
      c.rising = 0;
    }
  }
}

void FighterTimers() { FighterTimers(1); }
void DeathHandling() { DeathHandling(1); }

bool DeathCountdownRunning() {
  return Fighter(0).deathTimer > 0 || G().rec.companion.deathTimer > 0;
}

}  // namespace vsp
