// The damage pass: every piece of damage dealt to a character is computed here, in one fixed
// order (damage level, survival bonus, attack rate, reverse correction, combo scaling, guaranteed
// minimum, liberate and break rates). The caller fills a value record and applies the result.
#pragma once

#include <array>
#include <cstdint>

#include "code/btlfunc/btlobject.h"

// Battle-wide settings and per-side states the pass reads. The rules, the survival record and the
// break gauges keep their values here until their own records carry them.
struct DAMAGE_CONDITIONS {
    int32_t damageLevel = 2;  // the rules' damage level, 0..4 (others are clamped)
    int32_t battleMode = 0;
    int32_t playKind = 0;     // 4: survival
    int32_t localSide = 0;
    uint32_t survivalWins = 0;
    int32_t survivalCourse = 0;
    // Each side's break gauge: state word (0 normal, 10 judged), state-10 counter, judgement
    // result, state-10 judgement result.
    struct BreakGauge {
        int32_t state = 0;
        int32_t state10Counter = 0;
        int32_t judgement = 0;
        int32_t state10Judgement = 0;
    };
    std::array<BreakGauge, 2> breakGauge{};
    // Each side's minimum-correction percent (0: none) and sunder mode word.
    std::array<int32_t, 2> minimumCorrection{};
    std::array<int32_t, 2> sunderMode{};
};
DAMAGE_CONDITIONS& DamageConditions();

constexpr uint32_t kValueModeGuard = 2;
constexpr uint32_t kValueModeGuardBreak = 4;

struct BATTLE_VALUE_RECORD {
    CHARA_DATA* target = nullptr;
    CHARA_DATA* attacker = nullptr;
    int32_t countWord = 0;
    int32_t damage = 0;
    int32_t minimumPercent = 0;
    int32_t startCorrection = 0;
    int32_t preScaling = 0;
    int32_t result = 0;
    int32_t scaledDamage = 0;
    int32_t adjustment = 0;
    int32_t extra = 0;
    int32_t minimumApplied = 0;
    int32_t minimumAmount = 0;
    uint32_t modeFlags = 0;
    // The target's press window as the pass found it: result 1 (window open, value = window),
    // 0 (cooling down, value = cool-down) or -1 (neither, value 0).
    int32_t pressResult = 0;
    int32_t pressValue = 0;

    // Fills the out fields and returns the final damage.
    int32_t CalcDamage();
};

void ClearBattleValueRecord(BATTLE_VALUE_RECORD& rec);
