// Story records: ghosts (`Mob`), talking characters (`NpcRecord`), examinable
// objects (`TalkObject`), traps (`TrapObject`), the companion (`Companion`) and
// the block of story flags (`StoryStateBlock`). All six are stored byte for
// byte in the save slots and the checkpoint, so their layouts are file formats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/records_common.h"

namespace vsp {

// ---------------------------------------------------------------------------
// `StoryStateBlock`: 200 bytes of story flags saved as one block. This is the
// only home of these flags; the scene control reads them from here.
struct StoryStateBlock {
  std::uint8_t reserved0[161];   // saved and restored as they are
  std::uint8_t storyMode;        // 1 while a story runs
  std::uint8_t gameOverMenuOpen;
  std::uint8_t reserved163[5];
  std::int64_t playTimeBase;     // clock (microseconds) when play last resumed
  std::int64_t playTime;         // accumulated play time, microseconds
  std::uint8_t pauseMenuOpen;
  std::uint8_t itemMenuOpen;
  std::uint8_t prologueActive;
  std::uint8_t reserved187;
  std::int32_t cutsceneState;    // 0 free play, 1..4 a story event runs
  std::uint8_t giveUpPromptOpen;
  std::uint8_t gaveUp;           // "Yes" in the give-up prompt
  std::uint8_t hintRequested;    // shared by the events and the companion
  std::uint8_t hintShown;        // shared by the events and the companion
  std::uint8_t rankingOpen;
  std::uint8_t reserved197[3];
};
static_assert(sizeof(StoryStateBlock) == 200);
static_assert(offsetof(StoryStateBlock, storyMode) == 161);
static_assert(offsetof(StoryStateBlock, gameOverMenuOpen) == 162);
static_assert(offsetof(StoryStateBlock, playTimeBase) == 168);
static_assert(offsetof(StoryStateBlock, playTime) == 176);
static_assert(offsetof(StoryStateBlock, pauseMenuOpen) == 184);
static_assert(offsetof(StoryStateBlock, itemMenuOpen) == 185);
static_assert(offsetof(StoryStateBlock, prologueActive) == 186);
static_assert(offsetof(StoryStateBlock, cutsceneState) == 188);
static_assert(offsetof(StoryStateBlock, giveUpPromptOpen) == 192);
static_assert(offsetof(StoryStateBlock, gaveUp) == 193);
static_assert(offsetof(StoryStateBlock, hintRequested) == 194);
static_assert(offsetof(StoryStateBlock, hintShown) == 195);
static_assert(offsetof(StoryStateBlock, rankingOpen) == 196);

// ---------------------------------------------------------------------------
// `Mob`: one ghost or Letitia, 256 bytes. The layout inside the size is our
// own; the tail is reserved so the record keeps its size in the save slots.
enum MobState : std::int32_t {
  MobWander = 0,
  MobChase = 1,
  MobSearch = 2,
  MobFlee = 3,
};
constexpr int kMobSlots = 100;
constexpr int kLetitiaMobSlot = 20;

struct Mob {
  std::int32_t kind;          // 0 empty, 1 low ghost, 20 Letitia
  float x;
  float y;
  float z;                    // floor index * 48 + 24
  std::int32_t bodyRadius;    // collision radius
  std::int32_t noticeRadius;  // sight circle while not chasing
  std::int32_t chaseRadius;   // sight circle while chasing
  std::int32_t facing;        // Facing code
  float walkSpeed;
  std::uint8_t running;       // doubles the speed
  std::uint8_t moving;
  std::uint8_t resting;
  std::uint8_t stuck;         // walking a random way after not moving
  std::int32_t wanderTimer;   // 0 = choose again, else 1..64
  std::int32_t bumpTimer;
  std::int32_t state;         // MobState
  std::int32_t emote;         // Emote icon this frame
  std::int32_t noticedTimer;
  std::int32_t searchTimer;
  float targetX;
  float targetY;
  std::int32_t vanishTimer;   // fade-out; the slot is freed when it ends
  float prevX;
  float prevY;
  float prevZ;
  std::int32_t stuckFacing;
  std::uint8_t onPlayer;      // clings to the player
  std::uint8_t onFion;        // clings to the companion
  std::uint8_t gone;          // faded out, never updated again
  std::uint8_t passesWalls;   // the wall step only notes contact
  std::int32_t lostCount;     // frames out of sight during the chase
  std::int32_t fleeTimer;
  std::uint8_t touchedWall;   // set by the wall step when passesWalls is set
  std::uint8_t pad105[3];
  std::uint8_t reserved108[148];
};
static_assert(sizeof(Mob) == 256);
static_assert(offsetof(Mob, kind) == 0);
static_assert(offsetof(Mob, x) == 4);
static_assert(offsetof(Mob, bodyRadius) == 16);
static_assert(offsetof(Mob, facing) == 28);
static_assert(offsetof(Mob, walkSpeed) == 32);
static_assert(offsetof(Mob, running) == 36);
static_assert(offsetof(Mob, wanderTimer) == 40);
static_assert(offsetof(Mob, state) == 48);
static_assert(offsetof(Mob, targetX) == 64);
static_assert(offsetof(Mob, vanishTimer) == 72);
static_assert(offsetof(Mob, prevX) == 76);
static_assert(offsetof(Mob, stuckFacing) == 88);
static_assert(offsetof(Mob, onPlayer) == 92);
static_assert(offsetof(Mob, passesWalls) == 95);
static_assert(offsetof(Mob, lostCount) == 96);
static_assert(offsetof(Mob, fleeTimer) == 100);
static_assert(offsetof(Mob, touchedWall) == 104);
static_assert(offsetof(Mob, reserved108) == 108);

// ---------------------------------------------------------------------------
// `NpcRecord`: one talking character, 7896 bytes.
constexpr int kNpcSlots = 5;
constexpr int kLetitiaNpcSlot = 4;
constexpr int kNpcChapters = 3;
constexpr int kNpcPages = 4;

struct NpcRecord {
  std::int32_t cellX;
  std::int32_t cellY;
  std::int32_t cellZ;
  std::int32_t code;        // 121, 122, 137, 141, 145, or 4 for Letitia
  char name[64];            // name plate, Shift-JIS
  std::uint8_t talking;
  std::uint8_t pad81[3];
  std::int32_t visits;      // conversations in the current chapter, 0..3
  char lines[kNpcChapters][kNpcPages][kTextLinesPerPage][kTextLineBytes];
  ImageHandle portrait[2];  // only the portrait butler has them
};
static_assert(sizeof(NpcRecord) == 7896);
static_assert(offsetof(NpcRecord, code) == 12);
static_assert(offsetof(NpcRecord, name) == 16);
static_assert(offsetof(NpcRecord, talking) == 80);
static_assert(offsetof(NpcRecord, visits) == 84);
static_assert(offsetof(NpcRecord, lines) == 88);
static_assert(offsetof(NpcRecord, portrait) == 7888);

// ---------------------------------------------------------------------------
// `TalkObject`: an examinable object with its own text, 668 bytes.
constexpr int kTalkObjectSlots = 70;

struct TalkObject {
  std::int32_t cellX;
  std::int32_t cellY;
  std::int32_t cellZ;
  std::int32_t code;
  std::uint8_t talking;
  char lines[kTextLinesPerPage][kTextLineBytes];
  std::uint8_t pad667;
};
static_assert(sizeof(TalkObject) == 668);
static_assert(offsetof(TalkObject, talking) == 16);
static_assert(offsetof(TalkObject, lines) == 17);

// `TalkState`: the typewriter of the message windows (not saved).
struct TalkState {
  std::int32_t firstLine;    // first of the two lines shown; advances by 2
  std::int32_t typed;        // bytes revealed
  std::uint8_t complete;     // both lines fully shown
  std::int32_t npcFrame;     // 0..9
  std::int32_t objectFrame;  // 0..9
  std::int32_t fionFrame;    // 0..9
};

// ---------------------------------------------------------------------------
// `TrapObject`: a falling ceiling or a flame, 28 bytes.
constexpr int kTrapSlots = 600;

struct TrapObject {
  std::int32_t kind;     // 0 fast ceiling, 1 slow ceiling, 2 flame
  std::int32_t motion;   // 0 free, 1 falls, 2 +y, 3 -x, 4 +z without landing
  float x;
  float y;
  float z;
  float speed;           // pixels per frame
  std::uint8_t armed;    // moves only while set
  std::uint8_t spent;    // ended; not drawn, not used again
  std::uint8_t pad26[2];
};
static_assert(sizeof(TrapObject) == 28);
static_assert(offsetof(TrapObject, kind) == 0);
static_assert(offsetof(TrapObject, motion) == 4);
static_assert(offsetof(TrapObject, x) == 8);
static_assert(offsetof(TrapObject, y) == 12);
static_assert(offsetof(TrapObject, z) == 16);
static_assert(offsetof(TrapObject, speed) == 20);
static_assert(offsetof(TrapObject, armed) == 24);
static_assert(offsetof(TrapObject, spent) == 25);

// ---------------------------------------------------------------------------
// `Companion`: Fion, 32 816 bytes including his remark texts.
constexpr int kFionLineIds = 50;

enum CompanionState : std::int32_t {
  FionWalk = 0,
  FionLook = 1,
  FionWaitGhostWall = 2,
  FionLeverScene = 4,
  FionBarsPuzzle = 5,
  FionLanternPuzzle = 6,
  FionBlockMaze = 7,
  FionWallWalk = 8,
};

struct Companion {
  float x;
  float y;
  float z;
  std::int32_t facing;
  std::uint8_t moving;
  std::uint8_t running;         // flipped by action 5
  std::uint8_t hasTarget;
  std::uint8_t unused19;
  float targetX;
  float targetY;
  float targetZ;
  float walkSpeed;              // 1.0 at story start
  float runBonus;               // 1.0 at story start
  std::int32_t unused40[2];
  float homeX;                  // start position, written by the road loader
  float homeY;
  std::int32_t goal;            // 1 -> road 5, 2 -> road 8, 11 -> road 11
  std::int32_t emote;
  ImageHandle sprites[32];      // his sprite sheet
  std::uint8_t unused192[24];
  std::int32_t state;           // CompanionState
  std::int32_t lookCode;        // object code he looks at (states 1, 2)
  std::uint8_t hint;            // his last remark asked for help
  std::uint8_t unused225[3];
  std::int32_t deathTimer;      // 64 at death
  std::uint8_t speaking;        // his message window is open
  std::uint8_t unused233[3];
  std::int32_t line;            // id of his current remark
  char fionLines[kFionLineIds][kTextLinesPerPage][kTextLineBytes];  // `FionLines`
  float prevX;
  float prevY;
  float prevZ;
  std::uint8_t stuck;
  std::uint8_t unused32753[3];
  std::int32_t stuckFacing;
  std::int32_t wallWait;        // frames at the current ghost wall
  std::int32_t lastWallWait;    // frames at the previous ghost wall
  std::int32_t road13Count;
  std::int32_t clinging;        // 0..10
  std::int32_t leverScript;     // frame of the lever scene, 0..539
  std::int32_t pause;           // frames he stands still
  std::uint8_t linePending;
  std::uint8_t unused32785[3];
  std::int32_t giveUpTimer;     // frames in the bars or lantern puzzle
  std::int32_t mazeMode;        // 1 or 2
  std::int32_t fallTimer;       // maze climb or fall (64)
  std::int32_t heldSwitchX;     // turning switch held down in the maze
  std::int32_t heldSwitchY;
  std::int32_t heldSwitchZ;
  std::int32_t wallTimer;       // state 8's entry timer, 0..49
};
static_assert(sizeof(Companion) == 32816);
static_assert(offsetof(Companion, x) == 0);
static_assert(offsetof(Companion, y) == 4);
static_assert(offsetof(Companion, z) == 8);
static_assert(offsetof(Companion, facing) == 12);
static_assert(offsetof(Companion, moving) == 16);
static_assert(offsetof(Companion, running) == 17);
static_assert(offsetof(Companion, hasTarget) == 18);
static_assert(offsetof(Companion, targetX) == 20);
static_assert(offsetof(Companion, targetY) == 24);
static_assert(offsetof(Companion, targetZ) == 28);
static_assert(offsetof(Companion, walkSpeed) == 32);
static_assert(offsetof(Companion, runBonus) == 36);
static_assert(offsetof(Companion, homeX) == 48);
static_assert(offsetof(Companion, homeY) == 52);
static_assert(offsetof(Companion, goal) == 56);
static_assert(offsetof(Companion, emote) == 60);
static_assert(offsetof(Companion, sprites) == 64);
static_assert(offsetof(Companion, state) == 216);
static_assert(offsetof(Companion, lookCode) == 220);
static_assert(offsetof(Companion, hint) == 224);
static_assert(offsetof(Companion, deathTimer) == 228);
static_assert(offsetof(Companion, speaking) == 232);
static_assert(offsetof(Companion, line) == 236);
static_assert(offsetof(Companion, fionLines) == 240);
static_assert(offsetof(Companion, prevX) == 32740);
static_assert(offsetof(Companion, prevY) == 32744);
static_assert(offsetof(Companion, prevZ) == 32748);
static_assert(offsetof(Companion, stuck) == 32752);
static_assert(offsetof(Companion, stuckFacing) == 32756);
static_assert(offsetof(Companion, wallWait) == 32760);
static_assert(offsetof(Companion, lastWallWait) == 32764);
static_assert(offsetof(Companion, road13Count) == 32768);
static_assert(offsetof(Companion, clinging) == 32772);
constexpr int kFionClingMax = 10;  // most ghosts that cling to Fion
static_assert(offsetof(Companion, leverScript) == 32776);
static_assert(offsetof(Companion, pause) == 32780);
static_assert(offsetof(Companion, linePending) == 32784);
static_assert(offsetof(Companion, giveUpTimer) == 32788);
static_assert(offsetof(Companion, mazeMode) == 32792);
static_assert(offsetof(Companion, fallTimer) == 32796);
static_assert(offsetof(Companion, heldSwitchX) == 32800);
static_assert(offsetof(Companion, heldSwitchY) == 32804);
static_assert(offsetof(Companion, heldSwitchZ) == 32808);
static_assert(offsetof(Companion, wallTimer) == 32812);

// Working values of the companion beside the block, not saved.
struct CompanionWork {
  std::int32_t stuckCount;           // frames of the random walk, 0..48
  std::int32_t animCounter;
  std::int32_t emoteCounter;         // icon animation above him
  std::int32_t stateTimer;           // timer of states 1, 2, 5 and 6
  std::int32_t stateLimit;
  std::uint8_t patrolPhase;          // lever-scene patrol
  std::uint8_t visited[kCellCount];  // one byte per cell, indexed like the layers
  ImageHandle deathFrames[6];
};

// Working values of the ghosts and NPCs, not saved.
struct MobWork {
  std::int32_t animCounter[kMobSlots];
  std::int32_t emoteCounter[kMobSlots];
  std::int32_t stuckCounter;              // shared by all slots
  std::int32_t portraitCounter[kNpcSlots];  // 0..15 while a portrait talks
};

// ---------------------------------------------------------------------------
// `EventState`: the running story event (not saved).
struct EventState {
  std::int32_t step;
  std::uint8_t textActive;   // the current step shows text
  std::uint8_t pageDone;     // the current text is fully shown
  std::uint8_t skipOpen;     // the skip prompt is shown
  std::uint8_t skipYes;      // "Yes" is selected
  std::int32_t typed;        // bytes revealed
  std::int32_t page;         // 0 or 2: which pair of a four-line step
  std::int32_t stepTimer;    // frames in the current step
  std::int32_t wakeTimer;    // 0..281, the opening's animation clock
  std::int32_t creditTimer;  // 0..252, the credit screen's fade clock
  std::int32_t creditFrame;  // frames of the credits event
  std::int32_t textFrame;    // typewriter frame counter
  std::int32_t fadeTimer;    // frames since the event began (the monologue's fade-in)
  std::int32_t animCounter[4];   // walk counters of the event actors (player, Fion, Letitia)
  std::int32_t emoteCounter[4];  // emote icon counters of the event actors
  std::int32_t running;      // the event this state was set up for (a cutsceneState)
  std::int32_t fionStance;   // confrontation: Fion's stance frame, -1 for his walk sheet
  std::int32_t letitiaStance;  // confrontation: Letitia's stance frame, -1 for her walk sheet
  float playerShiftX;        // confrontation: the player's picture drawn this far right
  float playerShiftY;        // confrontation: the player's picture drawn this far down
};

// Dialogue of the story events, read from the event text file: one record
// per text step, key = 100 * event + step; the credit records follow under
// key kCreditKeyBase + record (not saved).
constexpr int kEventTexts = 64;
constexpr int kCreditKeyBase = 1000;
struct EventText {
  std::int32_t key;          // 0 = unused slot
  std::int32_t lineCount;    // lines stored (end markers follow them)
  char speaker[kTextLineBytes];  // name plate, empty for none
  char lines[kTextLinesPerPage][kTextLineBytes];
};

// Pictures and fonts of the story actors, windows and events.
struct StoryImages {
  ImageHandle ghostSheet[32];      // low ghost
  ImageHandle letitiaSheet[32];
  ImageHandle letitiaStance[3];
  ImageHandle fionSheet[32];
  ImageHandle fionStance[5];
  ImageHandle fionDeath[6];
  ImageHandle butlerPortrait[2];
  ImageHandle talkBar;
  ImageHandle talkFrame;
  ImageHandle shadow;
  ImageHandle background;
  ImageHandle emoteIcons[24];
  FontHandle talkFont;             // size 20, the message windows
  FontHandle eventFonts[3];        // sizes 20, 25, 30
};

}  // namespace vsp
