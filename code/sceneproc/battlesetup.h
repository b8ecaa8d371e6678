// The round set-up rules the scenes apply to the battle before its first frame: the training
// dummy's code, the round time, survival hit points carried between stages, the start-percentage
// normalisation, the shake offset of a character, and which battle objects are drawn.
#pragma once

#include <array>
#include <cstdint>

#include "code/btlfunc/btllessonmode.h"

// Scales four percentages so that they sum to 100: a sum of 100 is kept, a sum of 0 gives
// {100, 0, 0, 0}; otherwise every non-zero entry is scaled (at least 1) and the last non-zero entry
// takes the rounding difference.
void NormalizePercentages(std::array<int32_t, 4>& values);

// The training dummy's code for the training menu's dummy kind; 0 outside training (battle mode 0
// with play kind 1, or battle mode 3). A code of 200 starts the round with no special gauge.
int32_t TrainingDummyCodeFor(int32_t battleMode, int32_t playKind, int32_t dummyKind);
constexpr int32_t kDummyCodeNoSpecialStart = 200;

// The battle's training dummy code from the training menu's dummy choice: stored as the battle's
// dummy code with its valid word set. Returns the code in training; outside it the code is 0 and
// the answer is 1, or 0 in the lessons (battle modes 4 and 5).
int32_t GetTrainingDummyCode();

// The round time index: 4 (no limit) in training and the lessons, else the rules' time setting
// (-1 when negative, at most 4).
int32_t RoundTimeIndex(int32_t battleMode, int32_t playKind, int32_t timeSetting);
// The round timer for an index: 0-3 give {45, 80, 99, 120} seconds x 60 - 1 frames, 4 gives -1
// (no limit), -1 leaves `current`.
int32_t RoundTimerFrames(int32_t index, int32_t current);

// Survival: the opponent's hit points at the start of a stage for the local side's stage count
// (below 20 kept, 20-39 half the maximum, 40 on the full maximum; never below 0).
int32_t SurvivalOpponentHp(uint32_t stageCount, int32_t hp, int32_t maxHp);
// The local fighter's hit points carried into a later stage: min(carried, maximum), not below 0.
int32_t SurvivalCarriedHp(int32_t carriedHp, int32_t maxHp);
// Survival (battle mode 0, play kind 4) at the start of a round: on the first stage the local
// side's record takes its fighter's hit points and recoverable part; on a later stage the fighter
// gets them back. The opponent's hit points follow the local side's stage count. Other modes:
// nothing.
void ApplySurvivalHp();

// 0 unless the shake byte is odd; then the byte clamped to 4..20, negative unless facing is 1.
int32_t GetCharaShakeOffset(uint8_t shake, uint8_t facing);

// What decides whether a battle object is drawn this frame.
struct OBJECT_DRAW_TEST {
    bool firstTextEmpty = true, secondTextEmpty = true;
    uint32_t flags = 0;
    bool effect = false;
    int32_t side = 0;
    float cutInDimLevel = 0.0f;
    bool cutInFocusActive = false;
    int32_t focusedSide = -1;
    int32_t focusKind = 0;
    uint32_t rootStateFlags = 0;  // a character's root character's state flags
};
constexpr uint32_t kObjectHidden = 0x20000000u;
constexpr uint32_t kObjectHiddenWhileDimmed = 0x200000u;
constexpr uint32_t kObjectFocusedSideOnly = 0x100000u;
constexpr uint32_t kObjectHiddenForFocusKind1 = 0x40000000u;
bool IsObjectDrawn(const OBJECT_DRAW_TEST& object);

// Adds a battle slow motion that belongs to no object: `frames` at rate 4000 (in 1/10000), clearing
// nothing; a value of 0 adds none.
void AddUnownedSlowMotion(uint16_t frames);
