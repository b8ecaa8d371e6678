// The continue screen after a lost single-player battle: its look and countdown live in the script
// "./grpdat/Continue/continue.txt" (table "SceneContinueFunc") in the battle script VM. The host
// side feeds the script the side's remaining time from the credit overlay, plays the countdown
// voices and the character's start, continue and time-out voices, and decides when the screen has
// ended. The after-battle scene calls these operations; scene 13 runs the screen on its own.
#pragma once

#include <cstdint>
#include <memory>

#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

constexpr int32_t kSceneContinue = 13;
constexpr int32_t kContinueBgm = 82;
// "normal_se" sounds: the screen's opening sound; count n plays 260 - n (n = 0..9).
constexpr int32_t kContinueOpenSe = 160, kContinueCountSeBase = 260;

class CScene_Continue {
public:
    // Done states.
    static constexpr int32_t kCounting = 0, kContinued = 1, kTimedOut = 10;

    CScene_Continue() = default;
    virtual ~CScene_Continue() { script.Unload(); }

    CSqScriptHandle script;
    int32_t lastCount = -1;
    int32_t loaded = 0;
    int32_t doneState = 0;
    std::unique_ptr<CSoundEffect_Element> startVoice;
    std::unique_ptr<CSoundEffect_Element> continueVoice;
    std::unique_ptr<CSoundEffect_Element> timeOutVoice;
    // The character whose voices are loaded; negative: none.
    int32_t character = 0;
};
CScene_Continue& GetContinueScene();

// Loads the script and the character's voices; 0 (the loaded flag as it was) when the script
// cannot be loaded.
int32_t ContinueScene_Setup();
// Starts the screen for a side (counting), the continue music and sound, and the side's notice.
int32_t ContinueScene_Initialize(int32_t side);
// One frame; non-zero when the screen has ended.
int32_t ContinueScene_Update(int32_t side);
int32_t ContinueScene_Finalize();
// The player chose to continue: 0 when nothing is loaded or it was chosen already.
int32_t ContinueScene_SetDoContinue();
int32_t ContinueScene_Render();
void ContinueScene_SetCount(int32_t count);
void ContinueScene_SetCharacter(int32_t character);
[[nodiscard]] int32_t ContinueScene_GetDoneState();
void ContinueScene_ResetCount();
int32_t ContinueScene_GetCountEnd();
int32_t ContinueScene_IsCountStart();
int32_t ContinueScene_InitDecisionWind();
int32_t ContinueScene_GetConDecisionCnt();
// The decision window's count after a continue (the fade runs over counts 1 to 32): the script's
// "GetConDecisionCnt". When that call does not run, the script's "InitDecisionWind" is called and
// the count is 0, so the caller waits for the window; without a loaded script the window counts
// as done (32).
int32_t ContinueScene_DecisionCount();
int32_t ContinueScene_SetCountEnd();
// Stops and frees the continue voice (the title and versus screens call it too).
void ReleaseContinueVoice();

// Scene 13: the continue screen for the local side, then the game over. Returns 1.
int32_t ContinueSceneProc();
