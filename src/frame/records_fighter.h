// Fighter records: the player's `Character`, the shots in flight (`Bullet`),
// and the data tables that feed them (initial stats, growth, weapons,
// bullets). `Character` and `Bullet` are stored byte for byte in the save
// slots, so their layouts are file formats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/records_common.h"

namespace vsp {

// ---------------------------------------------------------------------------
// `Character`: one fighter, 1888 bytes. Slot 0 is the player; slot 1 is only
// the nominal attacker of lethal hazards. Fields named `reservedNNNN` keep the
// place of values with no story behaviour (NNNN is their byte offset); the
// damage rule and the fighter timers still count some of them.
struct Character {
  std::int32_t characterId;        // key into the initial and growth tables
  float maxHp;
  float maxStamina;
  float speed;                     // added to the walking speed while running
  std::int32_t attack;
  std::int32_t defence;
  float baseSpeed;                 // walking speed before modifiers (2.0 at start)
  float x;
  float y;
  float z;                         // grows downwards; storey = z / 48
  float hp;
  float stamina;
  std::int32_t level;
  std::int32_t facing;             // Facing code
  std::uint8_t jumping;
  std::uint8_t pad57[3];
  std::int32_t reserved60;
  std::uint8_t reserved64;
  std::uint8_t reserved65;
  std::uint8_t running;
  std::uint8_t pad67;
  std::int32_t weapons[20];        // weapon kinds owned, 0 = empty
  std::int32_t inventory[300];     // item codes in pickup order, 0 ends the list
  std::int32_t healTimer;
  std::int32_t weaponKind;
  std::uint8_t reserved1356;
  std::uint8_t reserved1357;       // would refuse running and jumping if set
  std::uint8_t pad1358[2];
  std::int32_t hitFlash;
  std::int32_t deaths;
  std::int32_t kills;
  std::int32_t killsOf[kFighterSlots];
  std::int32_t killedBy[kFighterSlots];
  std::int32_t reserved1404;       // +15 when damage lands without a kill
  std::int32_t reserved1408;       // +60 on the attacker at each kill
  std::int32_t levelUpTimer;
  float reserved1416;
  std::int32_t reserved1420;
  std::int32_t reserved1424;
  std::int32_t reserved1428;
  std::int32_t reserved1432;
  std::int32_t reserved1436;
  std::int32_t experience;
  std::uint8_t reserved1444;
  std::uint8_t pad1445[3];
  std::int32_t reserved1448;
  float reserved1452;
  std::int32_t reserved1456;
  std::int32_t team;
  ImageHandle walkFrames[8][4];    // [facing][frame]
  ImageHandle deathFrames[6];      // front group, then back group
  std::uint8_t reserved1616;
  std::uint8_t pad1617[3];
  std::int32_t reserved1620;       // counted down by the fighter timers
  std::int32_t deathTimer;         // 64 at death, 0 = alive
  std::int32_t sliceX;             // cell column when the side view was entered
  std::int32_t sliceY;             // cell row when the side view was entered
  float fixedX;
  float fixedY;
  std::uint8_t sideView;           // 0 top view, 1 side view
  std::uint8_t pad1645[3];
  std::int32_t sideAxis;           // 1 horizontal is x, 2 horizontal is y
  std::uint8_t grounded;
  std::uint8_t pad1653[3];
  std::int32_t viewSwitchTimer;
  std::int32_t fallTimer;
  ImageHandle fallFrames[6];
  ImageHandle jumpFrames[8];
  ImageHandle idleFrames[14];
  std::int32_t fallDepth;
  std::int32_t jumpLayer;
  std::int32_t floorCellX;
  std::int32_t floorCellY;
  std::int32_t chapter;            // story chapter 0..2
  std::uint8_t talking;
  std::uint8_t fionSpeaking;
  std::uint8_t moving;
  std::uint8_t rising;
  std::int32_t emote;              // Emote icon above the player this frame
  std::uint8_t transparent;
  std::uint8_t pad1805[3];
  std::int32_t transparencyTimer;  // 0 = no limit
  std::uint8_t revealed;
  std::uint8_t pad1813[3];
  std::int32_t saveCheck;          // integrity value of the story save
  std::uint8_t itemNotice;
  std::uint8_t pad1821[3];
  std::int32_t guideStep;
  std::int32_t clinging;           // ghosts clinging to the player, at most 20
  std::int32_t scriptACounter;
  std::uint8_t scriptA;
  std::uint8_t pad1837[3];
  std::int32_t scriptBCounter;
  std::uint8_t scriptB;
  std::uint8_t pad1845[3];
  std::int32_t storyValues[10];    // story progress; 0..5 record puzzles given up
};
static_assert(sizeof(Character) == 1888);
static_assert(offsetof(Character, characterId) == 0);
static_assert(offsetof(Character, maxHp) == 4);
static_assert(offsetof(Character, maxStamina) == 8);
static_assert(offsetof(Character, speed) == 12);
static_assert(offsetof(Character, attack) == 16);
static_assert(offsetof(Character, defence) == 20);
static_assert(offsetof(Character, baseSpeed) == 24);
static_assert(offsetof(Character, x) == 28);
static_assert(offsetof(Character, y) == 32);
static_assert(offsetof(Character, z) == 36);
static_assert(offsetof(Character, hp) == 40);
static_assert(offsetof(Character, stamina) == 44);
static_assert(offsetof(Character, level) == 48);
static_assert(offsetof(Character, facing) == 52);
static_assert(offsetof(Character, jumping) == 56);
static_assert(offsetof(Character, reserved60) == 60);
static_assert(offsetof(Character, reserved64) == 64);
static_assert(offsetof(Character, reserved65) == 65);
static_assert(offsetof(Character, running) == 66);
static_assert(offsetof(Character, weapons) == 68);
static_assert(offsetof(Character, inventory) == 148);
static_assert(offsetof(Character, healTimer) == 1348);
static_assert(offsetof(Character, weaponKind) == 1352);
static_assert(offsetof(Character, reserved1356) == 1356);
static_assert(offsetof(Character, reserved1357) == 1357);
static_assert(offsetof(Character, hitFlash) == 1360);
static_assert(offsetof(Character, deaths) == 1364);
static_assert(offsetof(Character, kills) == 1368);
static_assert(offsetof(Character, killsOf) == 1372);
static_assert(offsetof(Character, killedBy) == 1388);
static_assert(offsetof(Character, reserved1404) == 1404);
static_assert(offsetof(Character, reserved1408) == 1408);
static_assert(offsetof(Character, levelUpTimer) == 1412);
static_assert(offsetof(Character, reserved1416) == 1416);
static_assert(offsetof(Character, reserved1420) == 1420);
static_assert(offsetof(Character, reserved1424) == 1424);
static_assert(offsetof(Character, reserved1428) == 1428);
static_assert(offsetof(Character, reserved1432) == 1432);
static_assert(offsetof(Character, reserved1436) == 1436);
static_assert(offsetof(Character, experience) == 1440);
static_assert(offsetof(Character, reserved1444) == 1444);
static_assert(offsetof(Character, reserved1448) == 1448);
static_assert(offsetof(Character, reserved1452) == 1452);
static_assert(offsetof(Character, reserved1456) == 1456);
static_assert(offsetof(Character, team) == 1460);
static_assert(offsetof(Character, walkFrames) == 1464);
static_assert(offsetof(Character, deathFrames) == 1592);
static_assert(offsetof(Character, reserved1616) == 1616);
static_assert(offsetof(Character, reserved1620) == 1620);
static_assert(offsetof(Character, deathTimer) == 1624);
static_assert(offsetof(Character, sliceX) == 1628);
static_assert(offsetof(Character, sliceY) == 1632);
static_assert(offsetof(Character, fixedX) == 1636);
static_assert(offsetof(Character, fixedY) == 1640);
static_assert(offsetof(Character, sideView) == 1644);
static_assert(offsetof(Character, sideAxis) == 1648);
static_assert(offsetof(Character, grounded) == 1652);
static_assert(offsetof(Character, viewSwitchTimer) == 1656);
static_assert(offsetof(Character, fallTimer) == 1660);
static_assert(offsetof(Character, fallFrames) == 1664);
static_assert(offsetof(Character, jumpFrames) == 1688);
static_assert(offsetof(Character, idleFrames) == 1720);
static_assert(offsetof(Character, fallDepth) == 1776);
static_assert(offsetof(Character, jumpLayer) == 1780);
static_assert(offsetof(Character, floorCellX) == 1784);
static_assert(offsetof(Character, floorCellY) == 1788);
static_assert(offsetof(Character, chapter) == 1792);
static_assert(offsetof(Character, talking) == 1796);
static_assert(offsetof(Character, fionSpeaking) == 1797);
static_assert(offsetof(Character, moving) == 1798);
static_assert(offsetof(Character, rising) == 1799);
static_assert(offsetof(Character, emote) == 1800);
static_assert(offsetof(Character, transparent) == 1804);
static_assert(offsetof(Character, transparencyTimer) == 1808);
static_assert(offsetof(Character, revealed) == 1812);
static_assert(offsetof(Character, saveCheck) == 1816);
static_assert(offsetof(Character, itemNotice) == 1820);
static_assert(offsetof(Character, guideStep) == 1824);
static_assert(offsetof(Character, clinging) == 1828);
constexpr int kPlayerClingMax = 20;  // most ghosts that cling to the player
static_assert(offsetof(Character, scriptACounter) == 1832);
static_assert(offsetof(Character, scriptA) == 1836);
static_assert(offsetof(Character, scriptBCounter) == 1840);
static_assert(offsetof(Character, scriptB) == 1844);
static_assert(offsetof(Character, storyValues) == 1848);

// `InitialCharacterTable`: stats of a new game, one row per character id 0..2.
struct InitialCharacterRow {
  float maxHp;
  float maxStamina;
  float attack;   // truncated into the record
  float defence;  // truncated into the record
  float speed;
};
static_assert(sizeof(InitialCharacterRow) == 20);
constexpr int kInitialCharacterRows = 3;

// `GrowthTable`: the level-up rule, 20 rows in file order; id -1 = empty row.
struct GrowthRow {
  std::int32_t id;
  float hpGrowth;
  float staminaGrowth;
  float attackGrowth;
  float defenceGrowth;
  float speedGrowth;
  float expFactorA;
  float expFactorB;
  float growthScale;
};
static_assert(sizeof(GrowthRow) == 36);
constexpr int kGrowthRows = 20;

// ---------------------------------------------------------------------------
// `WeaponTable` row: nineteen 4-byte values; kind k uses row k - 1.
constexpr int kWeaponKinds = 20;
struct WeaponRow {
  std::int32_t id;
  std::int32_t magazine;
  std::int32_t reserve;
  std::int32_t column3to6[4];
  std::int32_t weaponClass;     // 1: load refilled when the owner dies
  float column8;
  std::int32_t column9;
  float column10;
  float viewZoom;               // zoom divisor of a view following the holder
  float column12;
  std::int32_t column13;
  std::int32_t loaded;          // current load
  std::uint8_t reserved15;
  std::uint8_t pad15[3];
  std::int32_t reserved16;
  std::int32_t reserved17;
  std::int32_t initialReserve;  // `reserve` as read from the file
};
static_assert(sizeof(WeaponRow) == 19 * 4);
static_assert(offsetof(WeaponRow, weaponClass) == 7 * 4);
static_assert(offsetof(WeaponRow, viewZoom) == 11 * 4);
static_assert(offsetof(WeaponRow, loaded) == 14 * 4);
static_assert(offsetof(WeaponRow, reserved15) == 15 * 4);
static_assert(offsetof(WeaponRow, initialReserve) == 18 * 4);

// `MeleeTable` row: twenty 4-byte values, fields numbered as in the file.
struct MeleeRow {
  std::int32_t id;                      // field 0
  float field1;
  float field2;
  std::int32_t field3;
  std::int32_t durability;              // field 4
  std::int32_t guardDurability;         // field 5 (300 for id 3)
  float field6;
  float field7;                         // 40.0 for id 3
  float field8;
  float field9;                         // 10.0 for id 3
  std::int32_t field10;
  std::int32_t field11to14[4];          // not filled
  std::int32_t currentDurability;       // field 15
  std::int32_t currentGuardDurability;  // field 16
  std::int32_t field17to19[3];          // not filled
};
static_assert(sizeof(MeleeRow) == 20 * 4);
static_assert(offsetof(MeleeRow, durability) == 4 * 4);
static_assert(offsetof(MeleeRow, guardDurability) == 5 * 4);
static_assert(offsetof(MeleeRow, field10) == 10 * 4);
static_assert(offsetof(MeleeRow, currentDurability) == 15 * 4);
static_assert(offsetof(MeleeRow, currentGuardDurability) == 16 * 4);

// ---------------------------------------------------------------------------
// `Bullet`: one shot, 60 bytes.
struct Bullet {
  std::int32_t kind;          // 0 free slot; 2 turret shot
  std::int32_t speed;         // pixels per frame
  std::int32_t radius;        // hit-test radius
  std::int32_t reserved12;
  std::int32_t reserved16;
  std::int32_t damage;
  std::int32_t life;          // frames left
  std::int32_t reserved28;
  std::int32_t reserved32;
  float impactSpeed;
  std::int32_t impactFrames;
  float x;
  float y;
  float z;                    // constant during flight
  float angle;                // degrees: 0 = +x, 90 = -y
};
static_assert(sizeof(Bullet) == 60);
static_assert(offsetof(Bullet, kind) == 0);
static_assert(offsetof(Bullet, speed) == 4);
static_assert(offsetof(Bullet, radius) == 8);
static_assert(offsetof(Bullet, reserved12) == 12);
static_assert(offsetof(Bullet, reserved16) == 16);
static_assert(offsetof(Bullet, damage) == 20);
static_assert(offsetof(Bullet, life) == 24);
static_assert(offsetof(Bullet, reserved28) == 28);
static_assert(offsetof(Bullet, reserved32) == 32);
static_assert(offsetof(Bullet, impactSpeed) == 36);
static_assert(offsetof(Bullet, impactFrames) == 40);
static_assert(offsetof(Bullet, x) == 44);
static_assert(offsetof(Bullet, y) == 48);
static_assert(offsetof(Bullet, z) == 52);
static_assert(offsetof(Bullet, angle) == 56);

// `BulletArray`: [owner][kind][i]; record (o * 20 + k) * 100 + i.
constexpr int kBulletOwners = 4;
constexpr int kBulletKinds = 20;
constexpr int kBulletsPerKind = 100;
using BulletArray = Bullet[kBulletOwners][kBulletKinds][kBulletsPerKind];
static_assert(sizeof(BulletArray) == 480000);
// The saved part of the array: records [0][1][0] .. [1][0][99].
constexpr int kSavedBulletFirst = (0 * kBulletKinds + 1) * kBulletsPerKind;
constexpr int kSavedBulletCount = 2000;
static_assert(kSavedBulletFirst + kSavedBulletCount - 1 == (1 * kBulletKinds + 0) * kBulletsPerKind + 99);

// `BulletTable` row: fifteen 4-byte values; row r describes shot kind r + 1.
struct BulletTableRow {
  std::int32_t id;
  std::int32_t speed;
  std::int32_t radius;
  float muzzleAlong;   // muzzle distance from the cell centre along the axis
  float muzzleAcross;
  std::int32_t damage;
  std::int32_t life;
  std::int32_t column7;
  std::int32_t column8;
  float impactSpeed;
  std::int32_t impactFrames;
  std::int32_t unused[4];
};
static_assert(sizeof(BulletTableRow) == 15 * 4);
constexpr int kBulletTableRows = kBulletKinds;

// ---------------------------------------------------------------------------
// Working state of the fighters, one set per game, not saved.

// Side-view jump state.
struct JumpState {
  float jumpSpeed[kFighterSlots];  // upward speed; z decreases while positive
  double gravity;
  std::int32_t jumpHold;           // frames the jump action was held when sampled
  std::uint8_t jumpHeld;           // held without a break since the jump began
};

// Player drawing counters.
struct PlayerDrawState {
  std::int32_t walkCounter;
  std::int32_t idleCounter;
  std::int32_t jumpAnimCounter;  // 1..10
  std::int32_t emoteCounter;     // 1..49
  float lastDrawnZ;              // z at the end of the previous draw
};

// Effect pictures and the small font of the scene drawing (loading step 2).
struct EffectImages {
  ImageHandle shadow;
  ImageHandle hpBar[2];
  ImageHandle staminaBar[3];
  ImageHandle crown;
  ImageHandle damageEffect;
  ImageHandle background;       // behind the dying player
  ImageHandle emoteIcons[24];   // `EmoteIcons`
  ImageHandle clingingGhost;
  FontHandle smallFont;         // "LevelUp!!"
};

// Weapon pictures and fonts (loading step 6); none is drawn in the story.
struct WeaponImages {
  ImageHandle handgun[16];
  ImageHandle subMachineGun[16];
  ImageHandle bareHands[16];
  ImageHandle sword[16];
  ImageHandle shield[16];
  ImageHandle sniperRifle[16];
  ImageHandle weaponDurability[2];
  ImageHandle shieldDurability[2];
  ImageHandle handgunShot;
  ImageHandle subMachineGunShot;
  ImageHandle sniperRifleShot;
  ImageHandle reloadWarning;
  ImageHandle equipScreen;
  FontHandle fonts[3];
};

// Bullet sheets (loading step 5): cell d shows a shot flying at 45 * d degrees.
struct BulletImages {
  ImageHandle handgun[8];        // kind 2
  ImageHandle subMachineGun[8];  // kind 4
  ImageHandle sniperRifle[8];    // kind 5
};

}  // namespace vsp
