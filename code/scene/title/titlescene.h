// The title (scene 3): the hub every way back to the menus passes through. Its entry tears down
// what the previous game left and rearms the attract loop; a loader thread then loads the title
// script ("./grpdat/Title/title.txt", root table "Scene_TitleFunc") and the navigator's title call,
// the title waits for confirm or start on any of four pads and, after a 16-frame fade, leaves
// through TitleLeaveDispatch. Left alone for more than 1,800 frames it starts the attract
// demonstration. A non-zero title entry mode passes straight through to the main menu.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/dxtools/system/threadobject.h"

class CSoundEffect_Element;

// Title results: what TitleLeaveDispatch does once the leaving fade is complete.
enum TitleResult : int32_t {
    kTitleNone = 0,
    kTitleDevModeList = 1,
    kTitleMainMenu = 2,
    kTitleLocalVersus = 3,
    kTitleAttractDemo = 4,
    kTitleOnlineView = 5,
    kTitleSingleMenu = 6,
    kTitleSinglePlay = 7,
    kTitleTraining = 8,
    kTitleQuit = 9,
};

// Voice states of the title call: not yet played, playing, finished (start the music), music started.
constexpr int32_t kTitleVoiceIdle = 0, kTitleVoicePlaying = 1, kTitleVoiceDone = 255, kTitleMusicStarted = 256;
constexpr int32_t kTitleIdleLimit = 1800;
constexpr int32_t kTitleFadeFrames = 16;
constexpr int32_t kTitleCallFrame = 30;

struct TitleScene {
    int32_t state = 0;  // 0 idle, 1 start, 2 loading, 3 waiting for input, 4 fading out and leaving
    int32_t frameCount = 0;
    std::atomic<int32_t> loaderDone{0};
    int32_t scriptRunning = 0;
    int32_t finalized = 1;
    int32_t result = 0;
    int32_t idleCount = 0;
    int32_t fadeCount = 0;
    int32_t voiceState = 0;
    std::unique_ptr<CSoundEffect_Element> titleVoice;
    CSqScriptHandle script;
    CThreadObject loader;
};
TitleScene& GetTitleScene();

// The frame function of scene 3: entry, state step, drawing, interruption and leave checks.
// Returns 1, or 0 when the title was finalized with result 9 (the scene switch then ends the
// program).
int32_t TitleSceneFrame();
void TitleSceneUpdate();
void TitleSceneRender();
// State 3: the pads, the title call and music, the idle count. Returns 1.
int32_t TitleWaitStart();
// Stores the result (with playSound, "normal_se" 168 first); a non-zero result starts the
// leaving fade.
void SetTitleResult(int32_t result, int32_t playSound);
// Stops the music unless the title entry mode is 10; once per visit joins the loader, deletes the
// title call, calls "Finalize" and unloads the script.
void TitleSceneFinalize();
// Writes the next scene for the result (online returns and pending menu requests first). Returns 1.
int32_t TitleLeaveDispatch();
// The loader thread's body: system voice, script load and "Initialize", the title call. Returns 1.
uint32_t TitleLoaderThread(void* record);
void LoadTitleCallVoice(TitleScene& title);

[[nodiscard]] int32_t GetTitleResult();
[[nodiscard]] bool IsTitleFinalized();
[[nodiscard]] bool IsTitleScriptRunning();
// Waits for a previous loader, starts a new one: state 2, or 3 when it cannot be started.
void RestartTitleLoader();
void ResetTitleScene();

// The key-guide line of the title for a language number (start and confirm lead on, select closes).
const char* TitleKeyGuideLine(int32_t language);

// The music volume rule of the menus: the music setting at the current fade level, silent while
// the attract flag is set and the attract-sound option is off; then the voice and effect volumes.
void ApplyMenuMusicVolume();
// Training from a menu: the side (0, or 1 for any other value) plays, both credit lines show the
// status, the attract loop ends, play type 3 with the menus' rules, character select.
void EnterTrainingSelect(int32_t side);
