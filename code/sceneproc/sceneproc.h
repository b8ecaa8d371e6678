// The scene framework as the application core drives it: the scene switch run once per frame,
// the scene state, the notice dialog step, the key guide, set-up and teardown of the shared
// screen parts. Until the screens exist the scene switch only keeps the program running.
#pragma once

#include <cstdint>

#include "code/sceneproc/appmovie.h"
#include "code/sceneproc/volumes.h"

struct SceneState {
    int32_t sceneId = 0;
    int32_t entryParameter = 0;
    int32_t sceneFlag = 0;
    int32_t attractFlag = 0;  // 1 while the attract demo runs: sound only with the attract-sound switch
};
SceneState& GetSceneState();
// A scene change: the next id with an entry parameter of 1.
void ChangeScene(int32_t sceneId);

// The frame function of one scene id: update, then queue its drawing; returns 1 while the program
// is to keep running. The screens register theirs at application set-up.
using SceneFrameFunction = int32_t (*)();
constexpr int32_t kSceneIdCount = 128;
// A function for an id outside 0..127 is refused (false).
bool SetSceneFrameFunction(int32_t sceneId, SceneFrameFunction frame);
void ClearSceneFrameFunctions();

// Runs the current scene's frame function once; keepRunning 0 forces the quit scene. Returns 1
// while the program is to keep running. A scene without a frame function only takes its entry.
int32_t SceneProc(int32_t keepRunning);

// The pad join check's message step, once per frame before the scene switch.
void UpdateNoticeDialog();

// Key guide: the active input device kind (1 pad, 2 keyboard), the icon style it leads to (0 pad
// icons, 1 the keys of player 1, 2 those of player 2), the second key-guide value and the pad type
// (1 picks the second button sheet while pad icons show).
// A change of the device kind records the change time and chooses the icon style again.
void SetInputDeviceKind(int32_t kind);
int32_t GetKeyGuideDeviceKind();
// Pad: style 0. Keyboard: style 1 (or the 2 it has); outside the title, main menu, options,
// gallery, customize and replay viewer, style 2 when the player concerned is player 2 (the player
// who opened the pause menu in a versus match, else the main player's side).
void UpdateKeyGuideIconStyle();
void ResetKeyGuideIconStyle();
int32_t& KeyGuidePhase();
// The player (0 or 1) who opened the pause menu.
int32_t& PauseMenuPlayer();
void SetKeyGuidePadType(int32_t padType);
int64_t& KeyGuideLastChange();
void SetKeyGuideSecondValue(int32_t value);
int32_t GetKeyGuidePadType();
// Performance-counter reading and frequency of the key-guide stopwatch (frequency 0: no counter).
int64_t KeyGuideStopwatchNow();
int64_t KeyGuideStopwatchFrequency();

void ReleaseBattleCharacters();
void SetupNowLoading();
void ReleaseAllScenes();
// Releases the shared window sheets, the cursor animation and the system strings.
void ReleaseSharedWindowTextures();
void ReleaseSceneResourceObject();

class CSceneResourceThread {
public:
    // Marks scene teardown and waits for the tracked loader thread, when there is one.
    static void JoinTracked();
};
// True once shut-down has begun to tear the scenes down; a loader still running then leaves the
// scene state it would reset alone.
[[nodiscard]] bool IsSceneTeardownBegun();

#include "code/sceneproc/padsetting.h"
