/*
 * Starts the platform and runs the game one frame at a time through four scenes: loading, title,
 * story start and story. RunFrame fixes the order of each frame: pending file writes finish,
 * window messages and the screen clear run, input is sampled, and then the current scene updates
 * and draws. The caller presents the frame unless Stop is returned. LoopState carries the scene
 * and loading step between frames, while game data lives in the shared game block, and an optional
 * hook is told as each frame enters a phase.
 */
#include "frame/main_loop.h"

#include "frame/data_check.h"
#include "frame/file_io.h"
#include "frame/input.h"
#include "frame/options.h"
#include "frame/sound_bank.h"
#include "frame/stages.h"
#include "frontend/save_slots.h"
#include "platform/platform.h"

#ifndef VSP_ARCHIVE_KEY
#define VSP_ARCHIVE_KEY "VspNight13"
#endif

namespace vsp {

namespace {

constexpr int kWindowIcon = 103;

void (*g_phaseHook)(FramePhase) = nullptr;

// The archive key is a build setting; the loop copies it into its own
// buffer before handing it to the platform.
void UseDataArchive() {
  // At most 10 characters are copied into a zeroed 11-byte buffer, so the key stays terminated
  // whatever the build setting holds.
  char key[11] = {};
  const char* source = VSP_ARCHIVE_KEY;
  for (int i = 0; i < 10 && source[i] != 0; ++i) key[i] = source[i];
  plat::SetArchiveUse(1);
  plat::SetArchiveExtension("dom");
  plat::SetArchiveKey(key);
}

// Loading is spread over ten frames, one step each. Step 9 starts the title music and switches to
// the title, and any other value does nothing.
void RunLoadingStep(LoopState& loop, int step) {
  switch (step) {
    case 0:
      LoadFrontEnd();
      break;
    case 1:
      LoadTileImages();
      ReadOptions();
      break;
    case 2:
      LoadEffectImages();
      break;
    case 3:
      ResetTitleMenu();
      SetFighterDefaults();
      LoadInitialCharacterTable();
      break;
    case 4:
      LoadObjectImages();
      break;
    case 5:
      LoadBulletImages();
      LoadTrapImages();
      break;
    case 6:
      LoadWeaponImages();
      LoadRankingAssets();
      break;
    case 7:
      LoadItemTexts();
      LoadEventAssets();
      break;
    case 8:
      LoadSoundBank();
      LoadSlotSummaries();
      break;
    case 9:
      LoadStoryActorImages();
      LoadScoreFile();
      PlayTitleMusic();
      loop.scene = SceneTitle;
      break;
    default:
      break;
  }
}

// The story is over or left for the menu: back to the title and its music.
void LeaveStory(LoopState& loop) {
  Story().storyMode = 0;
  PlayTitleMusic();
  loop.scene = SceneTitle;
}

}  // namespace

void SetFramePhaseHook(void (*hook)(FramePhase)) { g_phaseHook = hook; }

void EnterFramePhase(FramePhase phase) {
  if (g_phaseHook) g_phaseHook(phase);
}

void InitFrameDefaults() {
  GameState& g = G();
  for (plat::SoundHandle& h : g.sounds) h = -1;
  SetDefaultOptions();
  SetDefaultBindings();
  g.bgmVolume = 100;
  g.seVolume = 100;
}

int StartUp() {
  PrepareFileWrites();
  ClearDamagedFileEnding();
  plat::SetWindowTitle("Vesperine");
  plat::SetWindowResizable(1, 1);
  plat::SetScreenMode(plat::kScreenWidth, plat::kScreenHeight, 32, 60);
  plat::SetWindowed(1);
  plat::SetLogFile(0);
  plat::SetWindowIcon(kWindowIcon);
  if (plat::Init() == -1) return -1;
  if (plat::SetDrawTargetBack() != 0) return -1;
  plat::SetMouseVisible(1);
  plat::SetRunWhenInactive(1);
  UseDataArchive();
  InitFrameDefaults();
  return 0;
}

void RunLoadingScene(LoopState& loop) {
  const int step = loop.loadStep;
  RunLoadingStep(loop, step);
  EnterFramePhase(FramePhase::Draw);
  DrawLoadingScreen(step);
  // The step wraps to 0 after 9, so a later return to the loading scene starts over.
  loop.loadStep = step == 9 ? 0 : step + 1;
}

void RunTitleScene(LoopState& loop) {
  SceneState next = loop.scene;
  // Every pad is asked each frame. When two pads choose in one frame, the later pad's scene wins,
  // while EXIT from any pad sets exitRequested.
  for (int pad = 0; pad < kPadCount; ++pad) {
    switch (TitleMenu(pad)) {
      case MenuNewGame:
        StopAllLoops();
        next = SceneStoryStart;
        break;
      case MenuLoadGame:
        StopAllLoops();
        NameNpcs();
        LoadWeaponTable();
        LoadMeleeTable();
        LoadGrowthTable();
        LoadBulletTable();
        PrepareStoryTexts();
        PrepareStoryPictures();
        PlayStoryMusic();
        next = SceneStory;
        break;
      case MenuExit:
        loop.exitRequested = 1;
        break;
      default:
        break;
    }
  }
  loop.scene = next;
  EnterFramePhase(FramePhase::Draw);
  // The title is drawn only while the scene stays on it, so a frame that leaves the title draws
  // nothing here.
  if (loop.scene == SceneTitle) DrawTitle();
}

// Loads every story table in one frame without drawing; the next frame runs the story scene.
void RunStoryStartScene(LoopState& loop) {
  LoadMapLayer();
  LoadRoadLayer();
  LoadCharacterLayer();
  LoadWeaponTable();
  LoadMeleeTable();
  ResetFighters(1);
  LoadGrowthTable();
  LoadMobTable();
  LoadBulletTable();
  LoadNpcTalk();
  NameNpcs();
  LoadObjectTalk();
  LoadFionTalk();
  PrepareStoryTexts();
  PrepareStoryPictures();
  SeedStoryCheckpoint();
  loop.scene = SceneStory;
}

void RunStoryScene(LoopState& loop) {
  StoryStateBlock& g = Story();
  // Only one of these runs in a frame, in this order of priority: the game-over menu, an event,
  // the ranking, then free play.
  if (g.gameOverMenuOpen) {
    const int result = GameOverMenu();
    // Result 1 leaves for the title, and 8 or 9 restart the story music.
    if (result == 1) {
      LeaveStory(loop);
    } else if (result == 8 || result == 9) {
      PlayStoryMusic();
    }
    EnterFramePhase(FramePhase::Draw);
    DrawGameOverMenu();
    return;
  }
  if (g.cutsceneState > 0) {
    UpdateEvent();
    EnterFramePhase(FramePhase::Draw);
    // The ranking opening as the credits end hides the whole screen: the
    // pictures of the event and the scene under it are only logged.
    const bool covered = g.rankingOpen && SceneOcclusion() && RankingCoversScreen();
    if (covered) plat::SetScreenCovered(1);
    DrawEvent();
    // The scene is drawn under the event only when UpdateEvent ended the event in this frame.
    if (g.cutsceneState == 0) DrawScene();
    if (covered) plat::SetScreenCovered(0);
    if (g.rankingOpen) DrawRanking();
    return;
  }
  if (g.rankingOpen) {
    if (RankingInput(0) != 0) LeaveStory(loop);
    EnterFramePhase(FramePhase::Draw);
    if (g.rankingOpen) DrawRanking();
    return;
  }

  // Free play.
  UpdatePlayer(0);
  bool drawScene = true;
  // The player has already updated; the world below updates only when no menu or prompt is open.
  if (g.pauseMenuOpen) {
    const int result = PauseMenu();
    if (result == 1) {
      LeaveStory(loop);
      // After leaving, the story scene is not drawn in this frame.
      drawScene = false;
    } else if (result == 8) {
      PlayStoryMusic();
    }
  } else if (g.itemMenuOpen) {
    ItemMenu();
  } else if (g.giveUpPromptOpen) {
    GiveUpPrompt();
  } else {
    // "Retry" needs a checkpoint even before Fion reaches his first one.
    EnsureStoryCheckpoint();
    if (!g.prologueActive) UpdateCompanion();
    // Mob slots 0 to 99 update each frame.
    for (int slot = 0; slot < 100; ++slot) UpdateMob(slot);
    UpdateFireRooms();
    UpdateTraps();
    UpdateBullets();
    FighterTimers();
    DeathHandling();
    ReleaseSwitches();
    if (DeathCountdownRunning()) StopAllLoops();
  }
  EnterFramePhase(FramePhase::Draw);
  if (drawScene) {
    DrawScene();
    if (g.prologueActive) DrawGuide();
  }
  if (g.pauseMenuOpen) DrawPauseMenu();
  if (g.itemMenuOpen) DrawItemMenu();
  if (g.giveUpPromptOpen) DrawGiveUpPrompt();
}

// These are the conditions under which RunStoryScene reaches its free-play branch with no menu or
// prompt open. SamplePads uses the result to send Esc to pause rather than back.
bool InFreePlay(const LoopState& loop) {
  const StoryStateBlock& g = Story();
  return loop.scene == SceneStory && !g.gameOverMenuOpen && g.cutsceneState == 0 && !g.rankingOpen &&
         !g.pauseMenuOpen && !g.itemMenuOpen && !g.giveUpPromptOpen;
}

FrameEnd RunFrame(LoopState& loop) {
  EnterFramePhase(FramePhase::Begin);
  // Saves queued by the frame before are on the disk before this one runs,
  // and their results show from here on.
  FinishFileWrites();
  // A non-zero result from message processing, such as a closed window, stops the frame before any
  // input is sampled or anything is drawn.
  if (plat::ProcessMessages() != 0) return FrameEnd::Stop;
  // A window switch made on the platform side in this frame is written to the options file.
  if (plat::TakeWindowModeToggle()) RememberWindowMode(plat::IsWindowed());
  if (plat::ClearScreen() != 0) return FrameEnd::Stop;
  EnterFramePhase(FramePhase::Update);
  SampleKeyboard();
  SamplePads(InFreePlay(loop));
  switch (loop.scene) {
    case SceneLoading:
      RunLoadingScene(loop);
      break;
    case SceneTitle:
      RunTitleScene(loop);
      break;
    case SceneStoryStart:
      RunStoryStartScene(loop);
      break;
    case SceneStory:
      RunStoryScene(loop);
      break;
  }
  // exitRequested is checked after the scene, so the frame that chose EXIT is not presented.
  if (loop.exitRequested == 1) return FrameEnd::Stop;
  return FrameEnd::Present;
}

int RunWindowGame() {
  plat::Settings settings;
  settings.backend = plat::Backend::Window;
  // Unlike the headless session, the window game takes its seed from the clock.
  settings.seedFromClock = true;
  plat::Configure(settings);
  const plat::GameFolders folders = plat::UseGameFolders();
  if (StartUp() != 0) return -1;
  if (!CheckGameData(folders)) {
    plat::Shutdown();
    return 1;
  }
  LoopState loop;
  while (RunFrame(loop) == FrameEnd::Present) plat::Present();
  // Writes queued by the last frame finish before shutdown.
  FinishFileWrites();
  plat::Shutdown();
  return EndingOnDamagedFile() ? 1 : 0;
}

}  // namespace vsp
