// The battle's loading behind the versus screen: what is decided about the coming battle when the
// screen is entered (stage, opponent, music), and the load protocol the screen steps once per
// frame: three loader threads one after the other, the HUD set-up between the first two, and a
// 30-frame fade to black over the captured frame that hides the last steps.
//
// Load states: 0 start, 1 screen resources loading, 2 presentation while the battle loads, 3 end
// of loading begins, 4 fading to black, 5 end-of-load work, 6 loaded, 7 keep-loaded start, 8
// rematch reset. A visit runs 0-1-2-3-4-5-6, or 7-3-4-5-8-6 when the battle is kept loaded.
#pragma once

#include <cstdint>

#include "code/scene/matchprep/matchprep.h"
#include "code/sceneproc/loading/sceneloader.h"

// The fighters the loaders load: entries 0 and 1 are the two sides, 2 and 3 the second members of
// tag characters. The same record the two loading passes read.
using MATCH_CHARA_LIST = MATCH_SETUP;

struct VS_SCREEN_CONTROL {
    int32_t quickLoad = 0;   // no presentation: only the now-loading animation while the battle loads
    int32_t keepLoaded = 0;  // the battle's characters are loaded already (a rematch)
    int32_t demoMark = 0;    // the attract demonstration: both sides are the computer's
    int32_t loadState = 0;
    int32_t stateFrames = 0;
    int32_t timeOut = 0;
    int32_t abort = 0;
    int32_t interrupt = 0;
    int32_t updateCounter = 0, renderCounter = 0;
    int32_t fadeMode = 0, fadeCounter = 0, fadeLength = 30;
    int32_t endDelay = 0;
    int32_t savedFrameSleep = 0;
    // A loader that could not start or ended without success: the screen leaves for the title.
    int32_t loadFailed = 0;
    // The battle music stored at entry for the end of loading.
    int32_t battleBgm = -1;
    // The HUD was set up in this visit (a repeated state-1 step does not do it twice).
    int32_t hudPrepared = 0;
};
VS_SCREEN_CONTROL& GetVsScreenControl();

// What the three loader threads run; tests put fakes in. Each answers 1 on success.
struct VS_LOAD_JOBS {
    int32_t (*resource)() = nullptr;
    int32_t (*load)() = nullptr;
    int32_t (*endResource)() = nullptr;
};
VS_LOAD_JOBS& GetVsLoadJobs();
// The real jobs back.
void ResetVsLoadJobs();

class CVSSResourceThread : public CSceneResourceThread {
public:
    ~CVSSResourceThread() override { Join(); }

protected:
    int Run() override;
};
// While the battle loader runs, the file layer searches its roots only when the launcher's switch
// said so; they are back on when it ends.
class BattleLoadSearchRoots {
public:
    BattleLoadSearchRoots();
    ~BattleLoadSearchRoots();
    BattleLoadSearchRoots(const BattleLoadSearchRoots&) = delete;
    BattleLoadSearchRoots& operator=(const BattleLoadSearchRoots&) = delete;
};

class CVSSLoadThread : public CSceneResourceThread {
public:
    ~CVSSLoadThread() override { Join(); }

protected:
    int Run() override;
};
class CVSSEndResourceThread : public CSceneResourceThread {
public:
    ~CVSSEndResourceThread() override { Join(); }

protected:
    int Run() override;
};
CVSSLoadThread& GetVsLoadThread();
// Raises the loaders' abort request first, then waits for all three.
void JoinVsLoaders();

// The sides' player plates of an online match: the resource job loads each side's card parts as
// its plate's layers once; the presentation draws them; the teardown releases them.
struct PLAYER_PLATE;
PLAYER_PLATE& GetVsSidePlate(int32_t side);
void LoadVsPlayerPlates();
void ReleaseVsPlayerPlates();

// One load step: the start steps (0, 1, 7), else the end steps (3, 4, 5, 8). 1 while one of them
// is in charge or the state is 6; 0 in state 2 (the presentation runs).
int VsLoadStep();
int VsLoadStepStart();
int VsLoadStepEnd();
void SetVsLoadState(int32_t state);
// The end of loading in an online rank match: both members' loaded signals, the rollback
// connection wait, then the start exchange (member 1 announces 178, member 0 answers 179 once both
// marks are set). 1 once the battle may start (at once offline and in a player match), else 0.
// Reset when the screen is entered.
int32_t VsOnlineStartAnswer();
void ResetVsOnlineStart();

// The ready handshake of an online battle: a rank match runs the match handshake with its peer,
// a player match the room's. Started on entering the screen (nothing to pass offline); each frame
// phase 1 is announced once this side's battle has loaded and phase 2 once the presentation has
// ended. The battle starts only when the handshake is done; it has no time-out (the match's
// connection watches end a wait whose peer is gone).
void StartVsReadyHandshake();
void StepVsReadyHandshake();
[[nodiscard]] bool IsVsReadyHandshakeDone();

// The fighters from the selection table; in the attract demonstration both sides are the
// computer's and the teams alternate.
void BuildMatchCharaList(MATCH_CHARA_LIST& list);

// The previous battle's resources go before a new load: characters, sound lists, the stage's
// loaded marks when the stage changes.
void ReleaseBeforeVsLoad();
// A stage other than the loaded one releases the loaded stage (model, graphics, loaded marks); the
// same stage keeps its resources.
void ReleaseStageIfChanged(int32_t stage);
// The cockpit for the battle mode and the per-slot sound lists committed with their context.
void PrepareBattleHud();
// The match preparation of the screen's entry (without keep-loaded): rules, stage (0 is a random
// stage, then the substitution), opponent and music by battle mode.
void PrepareVsMatch();

// The battle rules for the mode (options, mode and play kind): the words the battle reads.
void FillRulesForMatch(int32_t& roundsToWin, int32_t& damageLevel, int32_t& timeSetting);
// The rules into the coming battle: rounds to win, damage level and the round time.
void ApplyRulesToBattle();

// Opponent, stage and music of a single-player battle; answers the current music.
int32_t SetupArcadeMatch();
