// The records of the round flow (btlroundflow.h) the battle holds: the flow's state, the training
// options it reads and the bookings of decided rounds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// How a round ended.
constexpr int32_t kWinTypeNone = 0;
constexpr int32_t kWinTypeNormalKo = 1;
constexpr int32_t kWinTypeTimeup = 2;
constexpr int32_t kWinTypeDoubleKo = 3;
constexpr int32_t kWinTypeMissionEnd = 4;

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
