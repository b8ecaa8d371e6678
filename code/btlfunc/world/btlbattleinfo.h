// The battle parameters of "./data/BattleInfo.txt": how much special gauge attacker and defender
// gain and how that gain shrinks in long combos, the damage percent by posture, and the timing of
// the KXT gauge's judgements. One record for the whole program (GetBattleInfo), read at game-data
// start-up and on a reload.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class ITableSource;

struct BATTLE_INFO {
    static constexpr int kListSize = 16;
    static constexpr size_t kMessageMax = 63;

    struct BOUND_TIME_ENTRY {
        int32_t time = 0, val = 0, spare = 0;
    };
    struct CORRECTION_ENTRY {
        int32_t val = 100, param = 100, spare = 0;
    };
    struct COMBO_TIME_ENTRY {
        int32_t time = 0, param = 100, flags = 0;
    };

    // Every value starts at its file default, so a missing or broken file still leaves sound
    // rules (a bound fighter takes full damage, the gauge limits apply).
    int32_t loaded = 0;
    int32_t SPX_LimitVal_Defence = 78;
    int32_t SPX_DamagePlusVal = 30;
    int32_t SPX_DamagePlusZero = 111;
    int32_t SPX_GuardPlusVal = 15;
    int32_t SPX_GuardPlusZero = 89;
    int32_t SPX_LimitVal_Attack = 48;
    int32_t SPX_GuardPlusVal_Attack = 85;
    int32_t DamageVal_Ground = 100;
    int32_t DamageVal_Air = 100;
    int32_t DamageVal_Crouch = 100;
    int32_t DamageVal_Down = 100;
    int32_t KXTJudge_FirstTime = 1200;
    int32_t KXTJudge_DefaultTime = 1200;
    int32_t KXTJudge_Add = 0;
    int32_t KXTJudge_Limit = 1200;
    int32_t boundTimeCount = 0;
    std::array<BOUND_TIME_ENTRY, kListSize> KXTBoundTimePlus{};
    int32_t correctionCount = 0;
    std::array<CORRECTION_ENTRY, kListSize> SPX_PlusCorrect{};
    int32_t comboTimeCount = 0;
    std::array<COMBO_TIME_ENTRY, kListSize> SPX_PlusCorrect_ComboTime{};
    std::string SPX_PlusCorrectMessage;  // at most 63 bytes; a longer text is cut

    // Runs "./data/BattleInfo.txt" in `vm` and reads the root table "BattleInfo". False when the
    // file does not run; every value then stays as it was.
    bool Load(ITableSource& vm);

    int32_t AttackerGainCorrect(int32_t gain, bool guarded, bool limited) const;
    int FindComboTimeLevel(int32_t comboTime) const;
    int32_t ComboTimePercent(int32_t comboTime) const;
    int32_t PlusCorrectPercent(int32_t correction) const;
    // The KXT gauge's rate for a combo time, walking the first `entries` bound-time entries (at
    // most the whole list).
    int32_t BoundTimeRate(int32_t comboTime, int entries = kListSize) const;
    // Damage percent of a fighter by its posture: the bound percent while it is in its bound
    // state, else by position state (0 stand, 1 air, 2 crouch; other values count as standing).
    int32_t PosturePercent(bool bound, int positionState) const;
    // The combo-time notice text for a level ("%s%d.%d" of message, param / 100, param % 100 / 10).
    std::string ComboTimeNotice(int level) const;
};

BATTLE_INFO& GetBattleInfo();
