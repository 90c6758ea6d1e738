// The fighters: the player's record and its tables, player control and
// movement, weapons, the turrets' shots and the drawing of the player.
//
// Fighter slot 0 is the player; slot 1 is only the nominal attacker of the
// lethal hazards. Every operation works on the records in G().rec.
#pragma once

#include "frame/game_state.h"

namespace vsp {

// ---- Fighter record and data tables ----

// Applies one level-up from growth row `row` if the slot has the experience
// for it. Returns true when a level was gained.
bool LevelUp(int row, int slot);
// Applies every growth row of the slot's character id, each until it stops.
void GainLevels(int slot);

// ---- Player control and movement ----

// Direction code of every actor: 0 down (+y), 1 up, 2 right, 3 left,
// 4 down-left, 5 down-right, 6 up-right, 7 up-left.
enum Facing : int {
  FacingDown = 0,
  FacingUp = 1,
  FacingRight = 2,
  FacingLeft = 3,
  FacingDownLeft = 4,
  FacingDownRight = 5,
  FacingUpRight = 6,
  FacingUpLeft = 7,
};

// Walking speed of the slot this frame (running adds `speed`, each clinging
// ghost takes 0.1 away).
float WalkSpeed(int slot);
// One walking step in facing f, with the hazard tests, pickups and wall and
// fall tests that follow every step.
void StepPlayer(int slot, int facing);
// Side-view jump and gravity (side view only).
void UpdateJump(int slot);
// Turns a facing into one of the two side-view facings after a side step.
void NormaliseSideFacing(int slot);

// The one damage rule: loss of hit points, death and its bookkeeping.
void ApplyDamage(int damage, int attacker, int victim);
// Stores a key item (codes 200..399) in the inventory and opens the notice.
void PickUpItem(int slot, int code);

// Hazards around a point (3-D, reach 28 pixels).
bool TouchesDarkMatter(float x, float y, float z);
bool TouchesTrap(float x, float y, float z);
bool TouchesFlame(float x, float y, float z);
// Arms the falling ceiling above a trigger cell (code 410) at or just above
// the given cell.
void TriggerCeiling(int column, int row, int storey);
// Whether the floor under the cell would stop a transparent player's drop.
bool FloorBelowBlocks(int storey, int row, int column);

// Fighter timers and death handling for the first `count` slots.
void FighterTimers(int count);
void DeathHandling(int count);

// ---- Weapons ----

// Stores a weapon kind (1..20) in the fighter's list, makes it current when
// it is larger, and refills its reserve and durability.
void GiveWeapon(int kind, int fighter);
// Refills the load of every weapon kind 2..20 whose class is 1.
void RefillMagazines(int fighter);
// Zoom divisor of a view that follows the fighter: `viewZoom` of its current
// weapon, or 1 when that entry is missing, zero or not a number.
float ViewZoom(int fighter);

// ---- Bullets ----

// Degrees for a facing code (0 -> 270, 1 -> 90, 2 -> 0, 3 -> 180, 4 -> 225,
// 5 -> 315, 6 -> 45, 7 -> 135; anything else 0).
int FacingAngle(int facing);
// A turret with object code 127..130 at the cell fires one shot.
void TurretShot(int code, int row, int storey, int column);
// Moves every shot of the first `owners` owners once.
void UpdateBullets(int owners);
// One frame of one shot; returns 1 when the shot must be removed.
int MoveBullet(int owners, int owner, int kindIndex, int i);
// Draws the shots of owner 0 in the view of fighter `viewSlot`, whose cell
// centre lies at screen point (sx, sy), with zoom divisor s.
void DrawBullets(int viewSlot, float sx, float sy, int views, float s);
// The shot record [owner][kind][i] counted flat from [0][0][0], as the update
// and the save see the array; nullptr past its end. BulletAt is for writing:
// it marks the record as changed since the checkpoint; PeekBullet only reads.
Bullet* BulletAt(int owner, int kind, int i);
const Bullet* PeekBullet(int owner, int kind, int i);

// ---- Player drawing ----

// Draws the player whose cell-centre point lies at (sx, sy), zoom divisor s.
void DrawPlayer(int slot, float sx, float sy, float s);
// Draws `count` clinging ghosts around the cell picture at (x0, y0).
void DrawClingingGhosts(int count, float x0, float y0, float s);
// Draws the fighter's emote icon above the cell picture at (x0, y0).
void DrawPlayerEmote(int slot, float x0, float y0, float s);
// Sorts n floats ascending in place (stable bubble sort).
void SortAscending(int n, float* values);

}  // namespace vsp
