// The scene framework as the application core drives it: the scene switch run once per frame,
// the scene record and its request operations, the notice dialog step, the key guide, set-up and
// teardown of the shared screen parts.
//
// Every screen is a scene, selected by one id (1..53). A scene change is a plain write of the next
// id and a non-zero entry parameter; the entered scene sees the parameter on its first frame, sets
// itself up and clears it. Screens register the frame function of their id; SceneProc runs it with
// the generic steps around a scene change and the per-frame sound steps every scene needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "code/sceneproc/system/appmovie.h"
#include "code/sceneproc/sound/volumes.h"
#include "code/padinput/padsetting.h"
#include "code/sceneproc/loading/sceneloader.h"
#include "code/sceneproc/framework/scenestate.h"

// A scene change: the next id with an entry parameter of 1.
void ChangeScene(int32_t sceneId);

// Scene ids the switch itself knows.
constexpr int32_t kSceneBattle = 1, kSceneWakeup = 2, kSceneTitle = 3, kSceneMainMenu = 5, kSceneBoot = 10,
                  kSceneWinDemo = 12, kSceneVersusLoad = 15, kSceneChallenger = 16, kSceneOptions = 22,
                  kSceneVersusVariant = 32, kSceneSplash = 34, kSceneQuit = 38, kSceneLanguageReload = 41, kSceneOnlineMenu = 49;
// The entry parameters the switch writes or reads.
constexpr int32_t kEntryQuit = 101, kEntryBootFromCredit = 129, kEntryRunEnded = 10000,
                  kEntryReloadThenBoot = 65537;
// The previous-scene value before the first SceneProc.
constexpr int32_t kNoPreviousScene = 55;

// The words the request operations write for the screens they lead to; the screens read them on
// entry.
struct SceneRequestWords {
    int32_t bootRestart = 0;
    int32_t endingNextScene = 0;
    int32_t winDemoOnline = 0;
    int32_t rankingEntry = 0;
    int32_t gameClearOrigin = 0;
    int32_t gameClearCharacter = 0;
    int32_t replayVsStart = 0;
    int32_t charaSelectJoinEntry = 0;
    int32_t storySelect[3] = {};
    int32_t customizeEntry = 0;
    int32_t onlineStartMode = 0;
    int32_t demoBattle[2] = {};
    // Set by the online layer while a match is played online.
    int32_t onlinePlay = 0;
    // Set when the online menus leave for character select to prepare an online session's
    // battle: the stage and music panel then passes its automatic and random music choices on
    // unresolved. Every other way into play clears it.
    uint8_t bgmDeferred = 0;
};
SceneRequestWords& GetSceneRequestWords();

// The two words a caller writes with its change to the versus screen (scene 15): quick-load (1 = only
// the now-loading animation while the battle loads) and keep-loaded (1 = the battle's characters are
// still loaded, as after a rematch).
struct VsScreenEntryWords {
    int32_t quickLoad = 0;
    int32_t keepLoaded = 0;
};
VsScreenEntryWords& GetVsScreenEntryWords();

// The named forms of the scene-change writes.
struct CSceneControl {
    static SceneState* Get();
    static SceneState* RequestBattle();
    static void RequestBattleScene();
    static void RequestWakeup();
    static void ReturnToTitle(int32_t entry);
    static void RequestDevModeList();
    static void RequestMainMenu();
    static void RequestArcadeMap();
    static void RequestArcadeResult1();
    static void RequestArcadeResult0();
    static void RequestArcadeResult2();
    static void RequestBoot();
    static void RequestBootFromCredit();
    static void RequestEnding(uint8_t gameClear);
    static void RequestWinDemo();
    static void RequestVersusLoad(int32_t quickLoad, int32_t keepLoaded);
    static void RequestChallengerScene();
    static void RequestRankingView(int32_t kind);
    static void RequestGameOver(int32_t ignored);
    static void RequestGameClear(int32_t character, int32_t ignored);
    static void RequestSecretCharUnlock();
    static void RequestArcadeOption();
    static void RequestOptions();
    static void RequestReplayVsMenu();
    static void RequestCharacterSelect();
    static void RequestStoryRouteSelect(int32_t a, bool flag, int32_t c);
    static int32_t RequestDebugMenu(int32_t value);
    static void RequestVersusVariant();
    static void RequestQuit();
    static void RequestTutorial();
    static void RequestLanguageReload(int32_t kind);
    static void RequestSingleBattleSetup();
    static void RequestGallery();
    static void RequestCustomize(int32_t value);
    static void RequestReplayViewer();
    static int32_t RequestSingleMenu(int32_t value);
    static void RequestSingleReturn();
    static void RequestOnlineMenu(int32_t mode);
    static void RequestCreditReset();
};

int32_t GetSceneEntryParam();
void SetSceneEntryParam(int32_t value);
void ClearSceneEntryParam();
// The entry parameter as 4 big-endian bytes (state snapshots): 4, or 0 (nothing done) when the
// buffer is shorter.
std::size_t SaveSceneEntryParam(std::span<uint8_t> out);
std::size_t LoadSceneEntryParam(std::span<const uint8_t> in);

// The frame function of one scene id: update, then queue its drawing. What its result means
// depends on the scene: the battle, title and talk scenes end the program with 0, the online menu
// with -1, the versus variant goes on to the battle with 1; other scenes' results are not read.
// A scene without a frame function only takes its entry.
using SceneFrameFunction = int32_t (*)();
constexpr int32_t kSceneIdCount = 128;
// A function for an id outside 0..127 is refused (false).
bool SetSceneFrameFunction(int32_t sceneId, SceneFrameFunction frame);
void ClearSceneFrameFunctions();

// What the switch needs of the program around it. The wake-up loader's join (on a forced quit in
// the wake-up scene), the whole battle's release (scene 1 left for anything but 12), the write of
// the settings save blocks (the options left), the language reload's loader job and the battle
// script VM's release.
struct SceneProcHooks {
    int32_t (*joinWakeupLoader)() = nullptr;
    void (*releaseBattle)() = nullptr;
    void (*saveSettings)() = nullptr;
    int32_t (*languageReloadJob)() = nullptr;
    // The language reload's entry step (releases, fonts) and its completion after a good reload
    // (the reloaded replace-word lists become the active ones), both on the game thread.
    void (*languageReloadEnter)() = nullptr;
    void (*languageReloadDone)() = nullptr;
    // The battle script VM's release at shut-down.
    void (*releaseBattleScript)() = nullptr;
    // What the scenes release through the switch: character select's screen and the after-battle
    // scene's win demo and end menu at shut-down (while the device and the script VM still exist),
    // and the match slots' data sets (with what draws them) when the battle's characters are
    // released. The scenes register these when they start up.
    void (*releaseCharaSelect)() = nullptr;
    void (*releaseAfterBattle)() = nullptr;
    // The single-player menu's screen (its colour page holds the select screen's pictures).
    void (*releaseSingleMenu)() = nullptr;
    // The end-of-run screens' scripts, voices and pictures (registered with those screens).
    void (*releaseEndScenes)() = nullptr;
    void (*releaseMatchSlots)() = nullptr;
    // Both sides' name entries back to their resting state, taking no part (the arcade credit
    // display owns them).
    void (*resetNameEntries)() = nullptr;
    // The game frame's requests: skip the scene step for the next frames (the battle's slow
    // speeds; 0 ends a hold), and skip this frame's drawing, pacing and present.
    void (*holdSceneSteps)(int32_t frames) = nullptr;
    void (*skipFramePresent)() = nullptr;
};
// Installed with the program's defaults (release the battle, write the six setting blocks, a
// reload with nothing to read).
SceneProcHooks& GetSceneProcHooks();
void ResetSceneProcHooks();

// One frame: a forced quit when keepRunning is 0 (scene 38, which ends the program), the scene
// change detection, the current scene, the shared sound steps and the CPU-versus-CPU countdown.
// Returns 1 while the program is to keep running.
int32_t SceneProc(int32_t keepRunning);
// The change detection alone: releases the battle when scene 1 was left for anything but 12.
// Returns the current scene id.
int32_t DetectSceneChange();
void ResetPreviousScene();
// 1 while the current scene is part of the attract loop and the attract flag is set; the title
// counts while neither side of the credit overlay is active.
[[nodiscard]] int32_t IsAttractScene();

// The automatic CPU-versus-CPU mode: its flag and a frame countdown the switch steps.
struct CpuVsCpuMode {
    int32_t active = 0;
    int32_t countdown = 0;
};
CpuVsCpuMode& GetCpuVsCpuMode();

// The main menu's idle counter: a reminder sound plays when it passes 600.
[[nodiscard]] int32_t GetMainMenuIdleCounter();
constexpr int32_t kMainMenuIdleSe = 280;

// The language reload scene's record.
struct LanguageReloadRecord {
    int32_t thenBoot = 0;
    int32_t frames = 0;
    int32_t state = 0;
    int32_t success = 0;
    int32_t result = 0;
    int32_t joined = 0;
};
LanguageReloadRecord& GetLanguageReloadRecord();

// Writes the six settings save blocks: score ranking, versus win ranking, character results, game
// setting, extended setting and sound setting.
void SaveAllSettingBlocks();

// The pad join check's message step, once per frame before the scene switch.
void UpdateNoticeDialog();

// Key guide: the active input device kind (1 pad, 2 keyboard), the icon style it leads to (0 pad
// icons, 1 the keys of player 1, 2 those of player 2), the second key-guide value and the pad type
// (1 picks the second button sheet while pad icons show).
// A change of the device kind records the change time and chooses the icon style again.
void SetInputDeviceKind(int32_t kind);
// Pad: style 0. Keyboard: style 1 (or the 2 it has); outside the title, main menu, options,
// gallery, customize and replay viewer, style 2 when the player concerned is player 2 (the battle's
// pausing player in a versus match, else the main player's side).
void UpdateKeyGuideIconStyle();
void ResetKeyGuideIconStyle();
int32_t& KeyGuidePhase();
void SetKeyGuidePadType(int32_t padType);
int64_t& KeyGuideLastChange();
void SetKeyGuideSecondValue(int32_t value);
int32_t GetKeyGuidePadType();
// Performance-counter reading and frequency of the key-guide stopwatch (frequency 0: no counter).
int64_t KeyGuideStopwatchNow();
int64_t KeyGuideStopwatchFrequency();

// Frees what every fighter of the battle loaded (its definition, lists and sub-objects; the
// fighter is no longer in use), the match slots' data sets with their palettes and the aura glow
// targets, the cockpit's textures and the training displays. Returns 1.
int32_t ReleaseBattleCharacters();
// Builds the now-loading animation (application initialisation).
void SetupNowLoading();
// What one play leaves in the battle for the next: the sprite texture cache, the effects, both
// sides' battle information, the online object numbers, the match set-up words, and the talk's
// follow-up and talk-done marks. The title runs it on entry and the shut-down with the scenes.
void ReleaseSharedBattleData();
// Shut-down: joins every loader still alive and releases what the scenes left behind, each
// through its owner; safe to run twice.
void ReleaseAllScenes();
// Releases the shared window sheets, the cursor animation and the system strings.
void ReleaseSharedWindowTextures();
void ReleaseSceneResourceObject();

