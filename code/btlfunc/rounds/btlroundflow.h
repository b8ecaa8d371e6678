// The round flow: counts the round timer, detects knock-outs, double knock-outs, time over and
// mission ends, picks the round winner, records the round, decides whether the match is over,
// carries the battle through the finish and winner calls, the result motions and the fade, and
// finally writes the battle-end command for the dispatcher (255 next round, 1 or 2 match over).
// Everything it keeps lives in the battle's ROUND_FLOW_STATE, round timer (BTL_TIMER) and round-win records,
// so a rollback or a training state load restores it exactly.
#pragma once

#include <array>
#include <cstdint>
#include <span>

class CHARA_DATA;

// How a round ended.
constexpr int32_t kWinTypeNone = 0;
constexpr int32_t kWinTypeNormalKo = 1;
constexpr int32_t kWinTypeTimeup = 2;
constexpr int32_t kWinTypeDoubleKo = 3;
constexpr int32_t kWinTypeMissionEnd = 4;

// Round flow states.
constexpr int32_t kFlowFighting = 0;
constexpr int32_t kFlowResultMotions = 2;
constexpr int32_t kFlowFinishWait = 199;
constexpr int32_t kFlowHandOff = 200;
constexpr int32_t kFlowWinnerCall = 201;
constexpr int32_t kFlowScoreTally = 203;
constexpr int32_t kFlowLessonTalk = 204;
constexpr int32_t kFlowLessonMenu = 205;
constexpr int32_t kFlowLessonMenuWait = 206;
constexpr int32_t kFlowLessonClear = 207;
constexpr int32_t kFlowResultWait = 208;
constexpr int32_t kFlowFadeOut = 209;
constexpr int32_t kFlowRankPanel = 210;
constexpr int32_t kFlowRoundOver = 253;
constexpr int32_t kFlowChallengerRestart = 254;
constexpr int32_t kFlowEndDecision = 255;

// The knock-out must hold this many frames before the round is decided.
constexpr int32_t kKoHoldFrames = 6;

struct ROUND_FLOW_STATE {
    static constexpr size_t kStateSize = 176;

    int32_t winType = 0, finishKind = 0, winnerSide = 0, winnerChara = 0, loserChara = 0;
    int32_t marksSide0 = 0, marksSide1 = 0;
    int32_t reserved0 = 0, reserved1 = 0;  // cleared and saved, never otherwise used
    int32_t winnerNotLocal = 0, perfect = 0;
    std::array<int32_t, 2> sideChara{};
    int32_t winnerHpPercent = 0, matchDecided = 0, matchEndKind = 0;
    int32_t state = 0, flowFrames = 0, stateEntered = 0, stateOnce = 0, waitTimer = 0, framesAfterWait = 0,
            endFrames = 0;
    int32_t specialStageFinish = 0, skipRequested = 0, skipDisabled = 0;
    int32_t fadeDone = 0, fadeKind = -1, fadeFrame = 0, fadeLength = 0, fadeColour = 0, fadeAlpha = 0;
    int32_t forcedWinner = -1, forcedRepeat = 0;
    // 255 once the round is decided (a script cannot lift it), else the script's 0 or 1: while it
    // is non-zero no health or gauge changes outside a hit.
    int32_t damageLock = 0, koDelay = 0, endCommand = 0;
    std::array<int32_t, 2> sideIsCpu{};
    int32_t panelStep = 0, panelStepFrames = 0, panelFrames = 0;
    float panelAlpha = 0.0f;
    int32_t panelProgress = 0;

    static constexpr int32_t kDamageLockDecided = 255;

    // Every field 0 except fadeKind and forcedWinner (-1).
    void Reset() { *this = ROUND_FLOW_STATE{}; }
    [[nodiscard]] bool DamageLocked() const { return damageLock != 0; }
    // The script's no-damage switch; the lock of a decided round stays.
    void SetScriptDamageLock(bool on)
    {
        if (damageLock != kDamageLockDecided) damageLock = on ? 1 : 0;
    }
    void Enter(int32_t next, int32_t wait);
};

// The round timer (the HUD owns its display): frames left, the time-over flag, and its setting
// (-1 counts even while battle time stands still; 4 is infinite time).

// Training options the round flow reads: the time option (-2: time over ends the round).
struct TRAINING_ROUND_OPTIONS {
    int32_t timeOption = 0;
};

// What a decided round books outside the battle (finish statistics, battle-information counters,
// saved and online match records): built on the decided frame and queued with that frame. Offline
// the queue is handed over at once; online only once the frame is confirmed, and a rollback to
// before the frame drops it, so a re-simulated decision books once.
struct ROUND_BOOKING {
    uint32_t frame = 0;
    int32_t battleMode = 0, playKind = 0, localSide = 0;
    int32_t winnerSide = -1, winType = 0, finishKind = 0, perfect = 0;
    int32_t matchDecided = 0, matchEndKind = 0;
    std::array<int32_t, 2> sideChara{-1, -1};
    std::array<int32_t, 2> marks{};
};

void RoundFlowFrame(bool runLogic);
int RoundFlowStep();
void ResetRoundFlowState();
int32_t DetermineWinType();
int32_t DecideRoundWinner();
int32_t PickWinnerByHp();
int CountUnsettledFighters();
void SetFighterKeyCheck(bool keepKnockedOut, bool markKnockedOut);
int RequestResultMotions();
int CheckRoundSkip();
int IsRoundSkipDisabled();
int GetMatchOverKind();
int IsMatchWinningRound();
int32_t GetFirstKoFinishType();
// 2 when the root is already knocked out, 0 while health is 0 or more, else 100 when the
// fighter's "KoCheck" answered 100, otherwise 1.
int ForceKnockOut(CHARA_DATA& fighter, bool withEffect);
void StartRoundFade(int32_t frames, uint32_t colour);
void StepRoundFade();
bool IsRoundFadeDone();
int32_t GetRoundFadeFrame();
void StartResultPanel();
void StepResultPanel();
void ResetResultPanel();
// The fade rectangle over the whole screen, then the rank result panel.
void DrawRoundFlowOverlay();

// The decided frame's bookings: queued (nothing in a demo battle), handed to the core's record
// sink once their frame is confirmed, dropped when a rollback goes back before them.
void BookMatchEnd();
void FlushRoundBookings();

size_t SaveRoundFlowState(const ROUND_FLOW_STATE& s, std::span<uint8_t> buffer);
size_t LoadRoundFlowState(ROUND_FLOW_STATE& s, std::span<const uint8_t> buffer);
