// A character's status data: the root table `Battle_Status` of its status script, copied into a
// fixed record with a default for every slot the table leaves out. The script runs in the battle
// VM under the name "Battle_Status" and is removed with its table again after the copy.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CSquirrel;
class PLAYER_DATA;
struct CHARA_DEFINITION;

// The round-state gauge block filled from the sub-table `KXT`.
struct CharaStatusKxt {
    std::array<int32_t, 12> AutoFramePlus{};
    std::array<std::pair<int32_t, int32_t>, 12> BoundTimePlus{};  // {time, val}
    int32_t ShieldFramePlus = 0, JustShieldPlus = 0, PassiveMovePlus = 0, PressureVal_Min = 100,
            PressureVal_Max = 100, MaxKeepTime = 300, BreakTime = 300, OverBreakTime = 300, JustShieldMinus = 0,
            FaildGuardMinus = 0, Liberate_AutoPlusVal = 0, ReduceSuccessPlus = 0, JudgeWin_SpxPlusVal = 100,
            JudgeWin_AttackPlusVal = 100, JudgeEmpyricWin_AttackPlusVal = 100, JudgeBreak_SpxPlusVal = 100,
            EnemyKXTBreak_AttackPlusVal = 0;
};

struct CharaMvActionParam {
    std::array<int32_t, 4> gaugePlus{100, 100, 100, 100};
    int32_t finishType = 0;
};

struct CharaStatusData {
    int32_t StartPosition = 320, StartPosition_Partner = 240, AttackRate = 100, ComboRate = 96, field5 = 0;
    std::array<int32_t, 4> HpDivValue{}, HpDivRatio{};
    int32_t GuardRange = 65536, ScratchDamageVal_Atk = 100, ScratchDamageVal_Def = 100,
            ScratchDamageVal_ExDef = 100, Swing_SpxPlusVal = 100, SeedGaugeCorrectValue_Plus = 100,
            SeedGaugeCorrectValue_Minus = 100, field21 = 100, field22 = 20000, Liberate_Minus = 100,
            OverLiberate_Minus = 90, Liberate_SPXPlusVal = 100, Liberate_AttackPlusVal = 100,
            Liberate_SpMinusVal = 100, Liberate_SpMinusVal_CVO = 100, Liberate_SpMinusVal_DangerCVO = 100,
            HpSourceStopFrame = 0, HpSourceHeal = 0, ComboRate_HitCount = 0, ComboRate_CorrectVal = 100;
    std::string GuardEffName, FailedGuardEffName;
    std::vector<std::pair<int32_t, int32_t>> CP_VecMinus_Ground, CP_VecMinus_Air, CP_VecMinus_AirBound, CP_Time_Val;
    std::array<CharaMvActionParam, 32> MvActionParam{};
    int32_t GaugePlus_DamageMinVal = 0, VS_AtkVal = 20;
    std::array<int32_t, 4> VS_AtkVal_HP{0, 5, 10, 15}, VS_DefVal_HP{0, 5, 10, 15};
    std::array<int32_t, 2> VS_HealVal{1, 2};
    int32_t GuardDam_CorrectLower = 10, GuardDam_CorrectHeal = 10000, GuardDam_StopTime = 60;
    int32_t Surge_DamagePlusCount = 0;
    std::array<int32_t, 10> Surge_DamagePlus{};
    CharaStatusKxt KXT;
    int32_t PowUp_HpSource_StopFrame = 0, PowUpD_HpSource_StopFrame = 0, PowUp_HpSource_Heal = 0,
            PowUpD_HpSource_Heal = 0, PowUp_AttackRate = 104, PowUpD_AttackRate = 107, PowUp_DefenseRate = 93,
            PowUpD_DefenseRate = 90;
};

// Runs the status script text in the battle VM and hands out a record: defaults where the table
// is silent, all defaults when the script fails. Returns 1.
int CharaStatusData_LoadFromBuffer_Sq(CSquirrel* vm, const char* text, int32_t length,
                                      std::unique_ptr<CharaStatusData>& out);
// The same for a file of the data folder; 0 (and `out` untouched) when it cannot be read.
int CharaStatusData_LoadFromFile_Sq(const char* path, CSquirrel* vm, std::unique_ptr<CharaStatusData>& out);

// Copies the status values that the battle reads into a character definition.
void ApplyCharaStatusData(const CharaStatusData& status, CHARA_DEFINITION& def);
// The battle set-up's status step: reads the status file in the battle VM and applies it to the
// player's definition (made with the cleared values when the player has none). 0, with the
// definition untouched, when the file cannot be read.
int LoadPlayerCharaStatus(PLAYER_DATA& player, const char* path);
