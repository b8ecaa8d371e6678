/*
 * Runs a character's status script, copies the table it leaves in the VM's root into a fixed
 * record, and flattens that record into the character definition the battle reads. The buffer
 * loader hands the root table to Fill, then takes both table and script out of the VM, so one load
 * leaves nothing behind for the next. Fill starts from a fresh record, and most of its readers use
 * the field's present value as the fallback, so a slot the table lacks keeps its default. The file
 * loader and the player step wrap this path and return 0 when the file cannot be read.
 */
#include "code/sqfunccpp/charastatus.h"

#include <algorithm>
#include <span>

#include "code/btlfunc/objects/btlobject.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

namespace {

// One name serves as the script's name in the VM and as the root slot its table must be stored in;
// loading, lookup and both removals depend on the two being equal.
constexpr const char* kScriptName = "Battle_Status";

// The field is both fallback and destination: without the slot its present value is written back,
// so ComboRate stays 96.
void CharaStatusInt(const Sqrat::Object& t, const char* key, int32_t& field) { field = SqGetIntSlot(t, key, field); }

// The first elements of an array slot, at most out.size(); anything else changes nothing.
void Ints(const Sqrat::Object& t, const char* key, std::span<int32_t> out)
{
    SQ_ObjectArray array(t.GetSlot(key));
    if (array.GetType() != OT_ARRAY) return;
    // A short array leaves the tail at its defaults: VS_HealVal = [7] copies one element over {1,
    // 2} and gives {7, 2}.
    const int n = std::min(array.GetSize(), int(out.size()));
    Sqrat::Object item;
    // Inside the copied range no default survives; an element that cannot be fetched becomes 0.
    for (int i = 0; i < n; ++i) out[size_t(i)] = array.GetAt(item, i) ? SqObjectToInt(item, 0) : 0;
}

// Makes the four ratios sum to 100 (single-precision factor, the last non-zero value absorbing
// the rounding).
void NormaliseRatios(std::array<int32_t, 4>& v)
{
    // Summed in 64 bits because four large 32-bit values could overflow an int32_t.
    int64_t sum = 0;
    int last = -1;
    for (int i = 0; i < 4; ++i) {
        sum += v[size_t(i)];
        if (v[size_t(i)] != 0) last = i;
    }
    if (sum == 100) return;
    // An absent, empty or all-zero array ends here as {100, 0, 0, 0}, which also keeps the
    // division below away from zero.
    if (sum == 0) {
        v[0] = 100;
        return;
    }
    // For {1, 1, 1, 0} the factor is about 33.33, each share is cut to 33, newSum is 99, and the
    // last non-zero entry takes the missing 1: {33, 33, 34, 0}.
    const float factor = 100.0f / float(sum);
    int64_t newSum = 0;
    for (int32_t& x : v) {
        if (x == 0) continue;
        x = int32_t(float(x) * factor);
        // A small share must not vanish through truncation: {1, 999, 0, 0} scales to 0 and 99, and
        // raising the 0 to 1 gives {1, 99, 0, 0}.
        if (x == 0) x = 1;
        newSum += x;
    }
    // The correction can also be negative. {1, 1, 1, 997} becomes 1, 1, 1, 99 with a sum of 102,
    // so the last entry drops to 97.
    if (newSum != 100 && last >= 0) v[size_t(last)] = int32_t(int64_t(v[size_t(last)]) + (100 - newSum));
}

// Appends to the list without clearing it, so it counts on the fresh record's empty vectors. A
// slot that is no array gives one {0, 0} pair, while an empty array gives no pair at all.
void PairList(const Sqrat::Object& t, const char* key, const char* second, std::vector<std::pair<int32_t, int32_t>>& out)
{
    SQ_ObjectArray array(t.GetSlot(key));
    if (array.GetType() != OT_ARRAY) {
        out.emplace_back(0, 0);
        return;
    }
    Sqrat::Object item;
    for (int i = 0; i < array.GetSize(); ++i) {
        // A missing "num" or second value reads as 0, so { num = 3 } becomes {3, 0}.
        if (array.GetAt(item, i)) out.emplace_back(SqGetIntSlot(item, "num", 0), SqGetIntSlot(item, second, 0));
        else out.emplace_back(0, 0);
    }
}

void SurgeDamage(const Sqrat::Object& t, CharaStatusData& d)
{
    SQ_ObjectArray array(t.GetSlot("Surge_DamagePlus"));
    if (array.GetType() != OT_ARRAY) return;
    const int n = std::min(array.GetSize(), int(d.Surge_DamagePlus.size()));
    Sqrat::Object item;
    for (int i = 0; i < n; ++i) d.Surge_DamagePlus[size_t(i)] = array.GetAt(item, i) ? SqGetIntSlot(item, "val", 0) : 0;
    // The count tells how many leading entries came from the script: 12 elements store 10 and
    // count 10, and a missing array leaves it 0.
    d.Surge_DamagePlusCount = n;
}

// Elements choose their entry by "pos", not by their place in the array. When two share a pos, the
// later one sets finishType again, but replaces gaugePlus only if it has its own gaugeplusval.
void ActionParams(const Sqrat::Object& t, CharaStatusData& d)
{
    SQ_ObjectArray array(t.GetSlot("MvActionParam"));
    if (array.GetType() != OT_ARRAY) return;
    Sqrat::Object item;
    for (int i = 0; i < array.GetSize(); ++i) {
        if (!array.GetAt(item, i)) continue;
        const int32_t pos = SqGetIntSlot(item, "pos", 0);
        // Positions outside the 32 entries are dropped, so pos = 40 changes nothing; an element
        // without "pos" reads as 0 and goes to the first entry.
        if (pos < 0 || pos >= int32_t(d.MvActionParam.size())) continue;
        CharaMvActionParam& entry = d.MvActionParam[size_t(pos)];
        // A listed entry without "finishtype" gets 1, whereas an entry the script never lists
        // keeps the initialiser's 0.
        entry.finishType = SqGetIntSlot(item, "finishtype", 1);
        const Sqrat::Object plus = item.GetSlot("gaugeplusval");
        if (!plus.IsNull()) {
            // Once the slot exists, the default of four 100s no longer applies: [5] gives {5, 0,
            // 0, 0}, and a value that is no array leaves {100, 0, 0, 0}.
            entry.gaugePlus = {100, 0, 0, 0};
            Ints(item, "gaugeplusval", entry.gaugePlus);
        }
    }
}

// Runs only when the script has a KXT table, and its fallbacks differ from the struct's
// initialisers: MaxKeepTime is 300 without KXT but 600 with an empty one.
void Kxt(const Sqrat::Object& t, CharaStatusKxt& k)
{
    // Starting from the initialisers means that array elements the script leaves out stay 0 in
    // AutoFramePlus and {0, 0} in BoundTimePlus.
    k = CharaStatusKxt{};
    // AutoFramePlus: an array fills in order (the first 12 elements), anything else sets all 12.
    const Sqrat::Object autoFrame = t.GetSlot("AutoFramePlus");
    if (autoFrame.GetType() == OT_ARRAY) {
        Ints(t, "AutoFramePlus", k.AutoFramePlus);
    } else {
        // A single number is repeated, so AutoFramePlus = 3 sets all 12 entries to 3; a missing
        // slot sets them to 100.
        k.AutoFramePlus.fill(SqObjectToInt(autoFrame, 100));
    }
    const Sqrat::Object bound = t.GetSlot("BoundTimePlus");
    if (bound.GetType() == OT_ARRAY) {
        SQ_ObjectArray array(bound);
        const int n = std::min(array.GetSize(), int(k.BoundTimePlus.size()));
        Sqrat::Object item;
        for (int j = 0; j < n; ++j) {
            if (array.GetAt(item, j)) k.BoundTimePlus[size_t(j)] = {SqGetIntSlot(item, "time", 0), SqGetIntSlot(item, "val", 0)};
        }
    } else if (bound.GetType() == OT_TABLE) {
        // One table stands for every block: { time = 4, val = 5 } puts {4, 5} in all 12 entries.
        // Any other type leaves them at {0, 0}.
        k.BoundTimePlus.fill({SqGetIntSlot(bound, "time", 0), SqGetIntSlot(bound, "val", 0)});
    }
    // Each row ties a slot name to its field and to the value used without the slot. That value,
    // not the field's initialiser, is what remains when a KXT table omits the slot.
    const struct {
        const char* key;
        int32_t CharaStatusKxt::*field;
        int32_t withoutSlot;
    } slots[] = {
        {"ShieldFramePlus", &CharaStatusKxt::ShieldFramePlus, 1},
        {"JustShieldPlus", &CharaStatusKxt::JustShieldPlus, 10000},
        {"PassiveMovePlus", &CharaStatusKxt::PassiveMovePlus, 5000},
        {"PressureVal_Min", &CharaStatusKxt::PressureVal_Min, 100},
        {"PressureVal_Max", &CharaStatusKxt::PressureVal_Max, 100},
        {"MaxKeepTime", &CharaStatusKxt::MaxKeepTime, 600},
        {"BreakTime", &CharaStatusKxt::BreakTime, 600},
        {"OverBreakTime", &CharaStatusKxt::OverBreakTime, 600},
        {"JustShieldMinus", &CharaStatusKxt::JustShieldMinus, 1},
        {"FaildGuardMinus", &CharaStatusKxt::FaildGuardMinus, 1},
        {"Liberate_AutoPlusVal", &CharaStatusKxt::Liberate_AutoPlusVal, 100},
        {"ReduceSuccessPlus", &CharaStatusKxt::ReduceSuccessPlus, 1000},
        {"JudgeWin_SpxPlusVal", &CharaStatusKxt::JudgeWin_SpxPlusVal, 100},
        {"JudgeWin_AttackPlusVal", &CharaStatusKxt::JudgeWin_AttackPlusVal, 100},
        {"JudgeEmpyricWin_AttackPlusVal", &CharaStatusKxt::JudgeEmpyricWin_AttackPlusVal, 100},
        {"JudgeBreak_SpxPlusVal", &CharaStatusKxt::JudgeBreak_SpxPlusVal, 100},
        {"EnemyKXTBreak_AttackPlusVal", &CharaStatusKxt::EnemyKXTBreak_AttackPlusVal, 100},
    };
    for (const auto& s : slots) k.*(s.field) = SqGetIntSlot(t, s.key, s.withoutSlot);
}

void Fill(const Sqrat::Object& t, CharaStatusData& d)
{
    // The string slots convert other types: GuardEffName = 12 is stored as "12".
    d.GuardEffName = SqGetStdStringSlot(t, "GuardEffName", "");
    d.FailedGuardEffName = SqGetStdStringSlot(t, "FailedGuardEffName", "");
    CharaStatusInt(t, "StartPosition", d.StartPosition);
    CharaStatusInt(t, "StartPosition_Partner", d.StartPosition_Partner);
    CharaStatusInt(t, "AttackRate", d.AttackRate);
    CharaStatusInt(t, "ComboRate", d.ComboRate);
    CharaStatusInt(t, "SeedGaugeCorrectValue_Plus", d.SeedGaugeCorrectValue_Plus);
    CharaStatusInt(t, "SeedGaugeCorrectValue_Minus", d.SeedGaugeCorrectValue_Minus);
    CharaStatusInt(t, "ScratchDamageVal_Atk", d.ScratchDamageVal_Atk);
    CharaStatusInt(t, "ScratchDamageVal_Def", d.ScratchDamageVal_Def);
    CharaStatusInt(t, "ScratchDamageVal_ExDef", d.ScratchDamageVal_ExDef);
    CharaStatusInt(t, "Swing_SpxPlusVal", d.Swing_SpxPlusVal);
    Ints(t, "HpDivValue", d.HpDivValue);
    Ints(t, "HpDivRatio", d.HpDivRatio);
    // Must follow the copy above, since it works on the ratios in place. HpDivValue is left
    // unscaled because its entries are amounts of life that are later summed.
    NormaliseRatios(d.HpDivRatio);
    CharaStatusInt(t, "GuardRange", d.GuardRange);
    CharaStatusInt(t, "Liberate_Minus", d.Liberate_Minus);
    CharaStatusInt(t, "OverLiberate_Minus", d.OverLiberate_Minus);
    CharaStatusInt(t, "Liberate_SPXPlusVal", d.Liberate_SPXPlusVal);
    CharaStatusInt(t, "Liberate_AttackPlusVal", d.Liberate_AttackPlusVal);
    CharaStatusInt(t, "Liberate_SpMinusVal", d.Liberate_SpMinusVal);
    CharaStatusInt(t, "Liberate_SpMinusVal_CVO", d.Liberate_SpMinusVal_CVO);
    CharaStatusInt(t, "Liberate_SpMinusVal_DangerCVO", d.Liberate_SpMinusVal_DangerCVO);
    CharaStatusInt(t, "ComboRate_HitCount", d.ComboRate_HitCount);
    CharaStatusInt(t, "ComboRate_CorrectVal", d.ComboRate_CorrectVal);
    // These four slots fall back on the record's general HpSource values, not on their own fields.
    d.PowUp_HpSource_StopFrame = SqGetIntSlot(t, "PowUp_HpSource_StopFrame", d.HpSourceStopFrame);
    d.PowUpD_HpSource_StopFrame = SqGetIntSlot(t, "PowUpD_HpSource_StopFrame", d.HpSourceStopFrame);
    d.PowUp_HpSource_Heal = SqGetIntSlot(t, "PowUp_HpSource_Heal", d.HpSourceHeal);
    d.PowUpD_HpSource_Heal = SqGetIntSlot(t, "PowUpD_HpSource_Heal", d.HpSourceHeal);
    CharaStatusInt(t, "PowUp_AttackRate", d.PowUp_AttackRate);
    CharaStatusInt(t, "PowUpD_AttackRate", d.PowUpD_AttackRate);
    CharaStatusInt(t, "PowUp_DefenseRate", d.PowUp_DefenseRate);
    CharaStatusInt(t, "PowUpD_DefenseRate", d.PowUpD_DefenseRate);
    PairList(t, "CP_VecMinus_Ground", "minus", d.CP_VecMinus_Ground);
    PairList(t, "CP_VecMinus_Air", "minus", d.CP_VecMinus_Air);
    PairList(t, "CP_VecMinus_AirBound", "minus", d.CP_VecMinus_AirBound);
    PairList(t, "CP_Time_Val", "val", d.CP_Time_Val);
    SurgeDamage(t, d);
    ActionParams(t, d);
    CharaStatusInt(t, "GaugePlus_DamageMinVal", d.GaugePlus_DamageMinVal);
    CharaStatusInt(t, "VS_AtkVal", d.VS_AtkVal);
    Ints(t, "VS_AtkVal_HP", d.VS_AtkVal_HP);
    Ints(t, "VS_DefVal_HP", d.VS_DefVal_HP);
    Ints(t, "VS_HealVal", d.VS_HealVal);
    CharaStatusInt(t, "GuardDam_CorrectLower", d.GuardDam_CorrectLower);
    CharaStatusInt(t, "GuardDam_CorrectHeal", d.GuardDam_CorrectHeal);
    CharaStatusInt(t, "GuardDam_StopTime", d.GuardDam_StopTime);
    const Sqrat::Object kxt = t.GetSlot("KXT");
    // Without a KXT table the block keeps the struct's initialisers, so the fallbacks in Kxt do
    // not come into play.
    if (kxt.GetType() == OT_TABLE) Kxt(kxt, d.KXT);
}

}  // namespace

// The return value says nothing about the script: a null VM or a script that fails still gives 1
// and a record of defaults. Whatever `out` owned before is released.
int CharaStatusData_LoadFromBuffer_Sq(CSquirrel* vm, const char* text, int32_t length,
                                      std::unique_ptr<CharaStatusData>& out)
{
    auto record = std::make_unique<CharaStatusData>();
    if (vm != nullptr && vm->LoadBuffer(text, length, kScriptName)) {
        // Fill is skipped when the script fails, so such a record has HpDivRatio at four zeros and
        // empty pair lists, unlike the record of an empty table.
        Fill(Sqrat::RootTable(vm->GetVM()).GetSlot(kScriptName), *record);
        vm->DeleteRootSlot(kScriptName);
    }
    // Done outside the success branch so that a script that failed to load is cleared from the VM
    // too.
    if (vm != nullptr) vm->RemoveScripts(kScriptName);
    out = std::move(record);
    return 1;
}

int CharaStatusData_LoadFromFile_Sq(const char* path, CSquirrel* vm, std::unique_ptr<CharaStatusData>& out)
{
    // The text handed on belongs to this object, which therefore has to live until the buffer
    // loader returns.
    const std::optional<WholeFile> file = ReadWholeFile(path);
    if (!file) return 0;
    return CharaStatusData_LoadFromBuffer_Sq(vm, file->text(), int32_t(file->size), out);
}

// Copies a chosen part of the record and leaves the definition's other fields alone, so it can run
// on a definition that is already filled.
void ApplyCharaStatusData(const CharaStatusData& status, CHARA_DEFINITION& def)
{
    def.startPosition = status.StartPosition;
    // The fighter's full life: the sum of its life blocks.
    int64_t life = 0;
    for (int32_t part : status.HpDivValue) life += part;
    // The 64-bit sum is held to the range of maxLife: a negative total becomes 0 and one above
    // INT32_MAX stops there instead of wrapping.
    def.maxLife = int32_t(std::clamp<int64_t>(life, 0, INT32_MAX));
    def.startPositionPartner = status.StartPosition_Partner;
    def.vsAtkVal = status.VS_AtkVal;
    def.vsAtkValHp = status.VS_AtkVal_HP;
    def.vsDefValHp = status.VS_DefVal_HP;
    def.guardRange = status.GuardRange;
    // The special gauge's two drain rates per frame in its drain state: the normal one and the one
    // of the over state.
    def.gaugeDrain = {status.Liberate_Minus, status.OverLiberate_Minus};
    def.attackRate = status.AttackRate;
    def.comboRate = status.ComboRate;
    def.liberateAttackPlusVal = status.Liberate_AttackPlusVal;
    def.enemyKxtBreakAttackPlusVal = status.KXT.EnemyKXTBreak_AttackPlusVal;
    def.judgeWinAttackPlusVal = status.KXT.JudgeWin_AttackPlusVal;
    def.judgeEmpyricWinAttackPlusVal = status.KXT.JudgeEmpyricWin_AttackPlusVal;
    def.scratchDamageValAtk = status.ScratchDamageVal_Atk;
    def.scratchDamageValDef = status.ScratchDamageVal_Def;
    // Cleared first so that applying a status twice replaces the pairs instead of appending them
    // again.
    def.cpVecMinusAir.clear();
    for (const auto& [num, minus] : status.CP_VecMinus_Air) def.cpVecMinusAir.push_back({num, minus});
    def.cpVecMinusGround.clear();
    for (const auto& [num, minus] : status.CP_VecMinus_Ground) def.cpVecMinusGround.push_back({num, minus});
    def.guardMarkName = status.GuardEffName;
    // The round-state gauge's parameter words: 12 per-block rates, 12 (time, val) pairs, then the
    // single values in their order.
    const CharaStatusKxt& k = status.KXT;
    // One running index lays the words out: 0 to 11 are AutoFramePlus, pair j of BoundTimePlus
    // sits at 12 + 2j and 13 + 2j, and the 17 single values fill 36 to 52.
    size_t w = 0;
    for (int32_t v : k.AutoFramePlus) def.kxtParams[w++] = v;
    for (const auto& [time, val] : k.BoundTimePlus) {
        def.kxtParams[w++] = time;
        def.kxtParams[w++] = val;
    }
    // The position in this list is the word's address for its readers: MaxKeepTime is sixth, so it
    // lands at 36 + 5 = 41. Inserting or reordering a value shifts those after it.
    for (int32_t v : {k.ShieldFramePlus, k.JustShieldPlus, k.PassiveMovePlus, k.PressureVal_Min, k.PressureVal_Max,
                      k.MaxKeepTime, k.BreakTime, k.OverBreakTime, k.JustShieldMinus, k.FaildGuardMinus,
                      k.Liberate_AutoPlusVal, k.ReduceSuccessPlus, k.JudgeWin_SpxPlusVal, k.JudgeWin_AttackPlusVal,
                      k.JudgeEmpyricWin_AttackPlusVal, k.JudgeBreak_SpxPlusVal, k.EnemyKXTBreak_AttackPlusVal}) {
        def.kxtParams[w++] = v;
    }
    def.kxtParamsSet = 1;
}

int LoadPlayerCharaStatus(PLAYER_DATA& player, const char* path)
{
    std::unique_ptr<CharaStatusData> status;
    if (CharaStatusData_LoadFromFile_Sq(path, GetBattleScriptVM(), status) == 0) return 0;
    // Reached only after the file was read, so a failed read does not leave a player with a newly
    // made definition. An existing one is kept and only overwritten where the status has values.
    if (!player.definition) {
        player.definition = std::make_unique<CHARA_DEFINITION>();
        ResetCharaDefinition(*player.definition);
    }
    ApplyCharaStatusData(*status, *player.definition);
    return 1;
}
