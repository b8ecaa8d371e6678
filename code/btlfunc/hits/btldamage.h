// The damage pass: every piece of damage dealt to a character is computed here, in one fixed
// order (damage level, survival bonus, attack rate, reverse correction, combo scaling, guaranteed
// minimum, liberate and break rates). The caller fills a value record and applies the result.
#pragma once

#include <array>
#include <cstdint>

#include "code/btlfunc/objects/btlobject.h"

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
