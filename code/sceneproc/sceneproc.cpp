/*
 * Keeps a table of frame functions indexed by scene id and runs the current scene's entry once per
 * frame, followed by the sound step. It also holds the key-guide state, where a change of input
 * device records the time and picks the icon style again from the scene and play mode. An atomic
 * flag tells loader threads that shut-down has begun.
 */
#include "code/sceneproc/sceneproc.h"


#include <atomic>
#include <cstdio>

#include "code/scene/frontend.h"
#include "host/clock.h"

namespace {
SceneState g_sceneState;
int32_t g_keyGuideKind = 0;
int32_t g_keyGuidePhase = 0;
int64_t g_keyGuideLastChange = 0;
int32_t g_keyGuideSecond = 0;
int32_t g_keyGuidePadType = 0;
int32_t g_pauseMenuPlayer = 0;
SceneFrameFunction g_sceneFrames[kSceneIdCount] = {};
}  // namespace

// Registering an id again replaces its function; null removes it.
bool SetSceneFrameFunction(int32_t sceneId, SceneFrameFunction frame)
{
    if (sceneId < 0 || sceneId >= kSceneIdCount) {
        return false;
    }
    g_sceneFrames[sceneId] = frame;
    return true;
}

void ClearSceneFrameFunctions()
{
    for (SceneFrameFunction& frame : g_sceneFrames) {
        frame = nullptr;
    }
}

SceneState& GetSceneState()
{
    return g_sceneState;
}

// Only records the request: a frame function that calls this still runs to its end, and the new
// scene starts with the next SceneProc call. The id is not checked here.
void ChangeScene(int32_t sceneId)
{
    g_sceneState.sceneId = sceneId;
    g_sceneState.entryParameter = 1;
}

int32_t SceneProc(int32_t keepRunning)
{
    // Returns before the frame function and the sound step, so neither runs on the quitting call.
    if (keepRunning == 0) {
        return 0;
    }
    const int32_t id = g_sceneState.sceneId;
    // An id outside the table is treated like a scene without a function.
    const SceneFrameFunction frame = (id >= 0 && id < kSceneIdCount) ? g_sceneFrames[id] : nullptr;
    int32_t result = 1;
    if (frame == nullptr) {
        g_sceneState.entryParameter = 0;
    } else {
        result = frame();
    }
    StepSoundFrame();
    return result;
}

void SetInputDeviceKind(int32_t kind)
{
    // An unchanged kind must not restart the stopwatch.
    if (kind == g_keyGuideKind) {
        return;
    }
    g_keyGuideKind = kind;
    g_keyGuideLastChange = KeyGuideStopwatchNow();
    UpdateKeyGuideIconStyle();
}

int32_t GetKeyGuideDeviceKind()
{
    return g_keyGuideKind;
}

void UpdateKeyGuideIconStyle()
{
    if (g_keyGuideKind == 1) {
        g_keyGuidePhase = 0;
        return;
    }
    if (g_keyGuideKind != 2) {
        return;
    }
    // Only 0 is raised to 1, so a style of 2 persists through later keyboard updates until the pad
    // or a reset sets it to 0. For example, from 0 with playType 1 and pause-menu player 1, the
    // style goes to 1 and then 2; in scene 3 it stops at 1.
    if (g_keyGuidePhase == 0) {
        g_keyGuidePhase = 1;
    }
    // The menus outside a match show player 1's keys; in a match, the keys of the player concerned.
    switch (g_sceneState.sceneId) {
    case 3: case 5: case 22: case 44: case 45: case 46:
        return;
    default:
        break;
    }
    const PlayModeState& play = GetPlayModeState();
    if (play.playType == 1) {
        if (g_pauseMenuPlayer == 1) {
            g_keyGuidePhase = 2;
        }
    } else if (play.playerSide == 1) {
        g_keyGuidePhase = 2;
    }
}

int32_t& PauseMenuPlayer()
{
    return g_pauseMenuPlayer;
}

void ResetKeyGuideIconStyle()
{
    g_keyGuidePhase = 0;
}

int32_t& KeyGuidePhase()
{
    return g_keyGuidePhase;
}

int64_t& KeyGuideLastChange()
{
    return g_keyGuideLastChange;
}

void SetKeyGuideSecondValue(int32_t value)
{
    g_keyGuideSecond = value;
}

int32_t GetKeyGuidePadType()
{
    return g_keyGuidePadType;
}

void SetKeyGuidePadType(int32_t padType)
{
    g_keyGuidePadType = padType;
}

int64_t KeyGuideStopwatchNow()
{
    return host::QueryPerformanceCounter();
}

int64_t KeyGuideStopwatchFrequency()
{
    return host::QueryPerformanceFrequency();
}

void ReleaseBattleCharacters() {}
void SetupNowLoading() {}
void ReleaseAllScenes() {}
void ReleaseSceneResourceObject() {}

namespace {
// Written by the main thread at shut-down, read by a loader thread that may still run.
std::atomic<bool> g_sceneTeardown{false};
}  // namespace

void CSceneResourceThread::JoinTracked()
{
    // The flag is private to this file and is not cleared again, so it holds until the program
    // ends.
    g_sceneTeardown = true;
}

bool IsSceneTeardownBegun()
{
    return g_sceneTeardown;
}
