// The operations of the other subsystems that the main loop calls, in the
// order a frame uses them. Each subsystem defines its own; the ones still
// being built have empty bodies in pending_<subsystem>.cpp.
#pragma once

#include <cstdint>

namespace vsp {

// ---- Files play cannot go on without (defined beside their loaders) ----
extern const char* const kMapLayerPath;
extern const char* const kRoadLayerPath;
extern const char* const kCharacterLayerPath;
extern const char* const kInitialCharacterPath;

// ---- Front end ----
void LoadFrontEnd();            // title images, hero sheets, font file, menu fonts
void ResetTitleMenu();
int TitleMenu(int pad);         // returns a MenuResult
void DrawTitle();
void DrawLoadingScreen(int step);
void LoadSlotSummaries();       // the slot list's display data
void LoadItemTexts();
void LoadRankingAssets();
void LoadScoreFile();
int GameOverMenu();             // 1 title, 8 slot loaded, 9 checkpoint restored
void DrawGameOverMenu();
int PauseMenu();                // 1 title, 8 slot loaded
void DrawPauseMenu();
int ItemMenu();
void DrawItemMenu();
// Closes the item menu and forgets its list and reading view, so the next
// opening builds the list afresh (the pause key closes it this way too).
void ClearItemMenu();
int GiveUpPrompt();
void DrawGiveUpPrompt();
int RankingInput(int initialMode);  // non-zero when the ranking was left
void OptionsInput(int pad);
void DrawOptions();
int LoadList(int pad);          // 8 when a slot was loaded
int SaveList(int pad);
void DrawSlotList(int mode);    // 7 save list, 8 load list
void StartNewGame();
void DrawRanking();
// Whether the ranking's first picture covers the whole screen (opaque, drawn
// at full opacity), so that nothing drawn before it in a frame shows.
bool RankingCoversScreen();

// ---- Fighters ----
void SetFighterDefaults();
void LoadInitialCharacterTable();
void LoadGrowthTable();
void ResetFighters(int count);
void LoadWeaponImages();
void LoadWeaponTable();
void LoadMeleeTable();
void LoadBulletImages();
void LoadBulletTable();
void LoadEffectImages();
void UpdatePlayer(int player);
void UpdateBullets();
void FighterTimers();
void DeathHandling();
// True while the player's or the companion's death countdown runs.
bool DeathCountdownRunning();

// ---- World ----
void LoadTileImages();          // map tile pictures, backgrounds, stars, map fonts
void LoadObjectImages();
void LoadTrapImages();
void LoadMapLayer();
void LoadRoadLayer();
void LoadCharacterLayer();
void DrawScene();
// The scene leaves out the pictures that opaque pictures drawn later in the
// same frame hide (on by default; off only to compare the two).
void SetSceneOcclusion(bool on);
bool SceneOcclusion();

// ---- Story ----
void LoadStoryActorImages();
void LoadMobTable();
void NameNpcs();
void LoadNpcTalk();
void LoadObjectTalk();
void LoadFionTalk();
void LoadEventAssets();
// Prepares the glyphs of every text the story and the ranking may show
// (after a new story's texts are read, or a slot is loaded).
void PrepareStoryTexts();
void PrepareRankingTexts();
// Renders and keeps the item menu's title, "×" and item lines.
void PrepareItemMenuTexts();
// Prepares the glyphs of the menus and prompts over the play and of the
// save and load lists (when the front end's fonts are made).
void PrepareMenuTexts();
// Prepares the see-through looks of the pictures drawn over the play (the
// message windows, the veils, the item menu's dimmed pictures), at the same
// two moments.
void PrepareStoryPictures();
void UpdateCompanion();
void UpdateMob(int slot);
void UpdateFireRooms();
void UpdateTraps();
void ReleaseSwitches();
void UpdateEvent();
void DrawEvent();
void DrawGuide();

// ---- Called by the player update and the bullets ----
// World (collision, queries, placement, drawing helpers).
void WallStepFighter(int fighter, float dx, float dy);  // top-view wall step
void SolidCellStep(int fighter, int mode);              // side view: 1 vertical, 2 horizontal move
int FallDepth(float x, float y, float z);               // 7 x empty levels below
void TopViewPickups(int fighter);
void SideViewKeyItemPickups(int fighter);
int BulletWallStep(float x, float y, float z, int radius, float dx, float dy);  // 1 on contact
int OnScreen(float viewerX, float viewerY, float targetX, float targetY, float s);
void PlaceFighter(int fighter);
void DropCurrentWeapon(int fighter);
// Story (conversations, gimmicks, the opening's guide, the companion's reach).
bool ContinueTalk(int player, int decide);  // true when it used the press
bool NearPlayer();                          // cancels Fion's speech when false
bool AdvanceFionSpeech();
void TryTalkToLetitia(int decide);
void CheckPlayerCell(int decide, int column, int row, int level);
void UpdateGuide();
// One message window at a time. DropConversations closes an open NPC or
// object text and Fion's remark as walking away does (an item notice opens
// in their place); CloseMessageWindows also closes the item notice (a menu,
// a prompt or a story event opens).
void DropConversations();
void CloseMessageWindows();
// Whether a decide press now would act on something in front of the player
// other than the one she is talking to (a door, a lever, a key item, another
// text): such a press is not the conversation's.
bool PressWantedInFront();

// ---- Called by the world's drawing and pickups, owned by other subsystems ----
// Fighters: the player's picture at the screen point of its position, with the
// view's zoom divisor s; the shots of the view; the weapon and item pickups.
void DrawPlayer(int slot, float sx, float sy, float s);
void DrawBullets(int viewSlot, float sx, float sy, int views, float s);
void GiveWeapon(int kind, int fighter);
void PickUpItem(int slot, int code);
// Story: the companion and the ghosts drawn around the view's origin (the
// screen point of the viewer), the side-view picture of an examinable object
// (code 122 seen along axis 1) in its cell rectangle, and the four message
// windows, each drawn only while it is open.
void DrawCompanion(int viewer, float originX, float originY, float zoom);
void DrawMob(int viewer, int slot, float originX, float originY, float zoom);
void DrawExaminableHighlight(int code, int cellX, int cellY, int level, float x1, float y1, float x2,
                             float y2);
// Story: whether the give-up key would act now (Fion waits at a puzzle that
// can be given up, or a fire room burns), for the key's hint on screen.
bool GiveUpOnOffer();
void DrawNpcWindow();
void DrawObjectWindow();
void DrawFionWindow();
void DrawItemNotice();

// ---- Called by the save slots and the item menu, owned by other subsystems ----
// Story: copies every live block into its checkpoint copy (road code 2).
void SaveCheckpoint();
// Story: at a new story's start, makes the checkpoint copy ready for the
// first checkpoint to copy only what changed since (without changing what a
// save or retry before it sees).
void SeedStoryCheckpoint();
// Story: the bell's effect on the ghosts near the player.
void ScareMobs();

// ---- The people of the house: ghosts, NPCs and conversations (story) ----
// For the gimmicks, the companion and the events.
int FindNpc(int code);                  // NPC slot of a map code (137..140, 141..144 fold), or -1
int DirectionToward(float x1, float y1, float x2, float y2);  // Facing from point 1 toward point 2
bool HasLineOfSight(float x1, float y1, float z1, float x2, float y2);  // true when a wall blocks it
bool HiddenInSideView(float x, float y, float z);  // side view: behind a wall from the player
// The emote icon above an actor's 48-pixel picture whose top-left corner is
// (left, top); `counter` is the actor's own icon counter.
void DrawEmoteIcon(int emote, std::int32_t& counter, float left, float top, float zoom);
void DrawEmote(int slot, float left, float top, float zoom);  // a ghost's icon
// Opens or advances the text of the NPC or talk object at the cell.
void ExamineTalk(int cellX, int code, int cellY, int cellZ);
// Whether the text of the NPC or talk object at the cell is the one open.
bool IsOpenConversation(int cellX, int code, int cellY, int cellZ);
bool LetitiaInFront();                  // her cell is one of the three before the player
void StartFionSpeech();                 // opens Fion's window for the companion's `line`
void CancelFionSpeech();                // closes it when the player is out of his reach
void ResetVisits();                     // the chapter changed: NPC pages start again
// Owned by the companion: clears his block at story start (inside LoadFionTalk).
void ResetCompanion();


// ---- The companion Fion (story) ----
// For the gimmicks, the events and the scene drawing.
void SayLine();  // says his pending remark when the player is near and no window is open
void DrawCompanionEmote(float left, float top, float zoom);
// The give-up results: 0 the iron bars, 1 the lantern gates, 2 the block
// maze, 5 the wall walk.
void AutoSolve(int event);
// Owned by the gimmicks and the traps, called by the companion.
void PressFloorSwitch(int column, int row, int level);  // the turret switch under him
void RotateCross(int column, int row, int level);       // one quarter turn around a turning switch
void ArmSlowCeilings(int on);                           // the lever scene pulls the ghost levers

// ---- The gimmicks and the traps (story) ----
// The player steps on a fire room's entry (0 room A, 1 room B): the room is
// sealed and her scripted walk in begins.
void EnterFireRoom(int room);

}  // namespace vsp
