/*
 * Loads the battle parameters from a script's table and answers the percent and rate lookups built
 * on them. Load resets each list before filling it and gives a whole number missing from the table
 * its fallback, so values of an earlier load do not mix with a new table. The lookups are const
 * and read only the record, so they also work before a load, on the initial values. The lists rely
 * on order: combo times run from high to low, while correction limits and bound times run from low
 * to high, because each walk stops at its first match.
 */
#include "code/btlfunc/world/btlbattleinfo.h"

#include <algorithm>
#include <cstdio>

#include "code/loadcharaset/tablesource.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

constexpr const char* kBattleInfoPath = "./data/BattleInfo.txt";

// Resets a list to its defaults and fills it from an array of tables: at most the list's size,
// an element that is not a table keeps its default entry.
template <class Entry, size_t N, class Read>
int32_t ReadList(const CTableValue& table, const char* key, std::array<Entry, N>& list, Read&& read)
{
    // Filling first keeps entries of an earlier, longer list from surviving a reload; it happens
    // even when the key is missing, which then yields a count of 0.
    list.fill(Entry{});
    const CTableValue* array = table.Find(key);
    if (!array || !array->IsArray()) return 0;
    // Elements past the list's size are dropped: 20 elements in a list of 16 give a count of 16.
    const size_t count = std::min(array->Size(), N);
    for (size_t i = 0; i < count; ++i) {
        const CTableValue& element = array->At(i);
        if (element.IsTable()) read(element, list[i]);
    }
    // The count includes elements that are not tables, so positions in the list match positions in
    // the file.
    return int32_t(count);
}

// The whole-number parameters, each with the value it takes when the table leaves it out.
struct IntParam {
    const char* key;
    int32_t BATTLE_INFO::*field;
    int32_t fallback;
};
// The fallbacks repeat the initial values in the struct. Change both together, or a table that
// lacks a key will give other rules than a file that does not run.
constexpr IntParam kIntParams[] = {
    {"SPX_LimitVal_Attack", &BATTLE_INFO::SPX_LimitVal_Attack, 48},
    {"SPX_GuardPlusVal_Attack", &BATTLE_INFO::SPX_GuardPlusVal_Attack, 85},
    {"SPX_LimitVal_Defence", &BATTLE_INFO::SPX_LimitVal_Defence, 78},
    {"SPX_DamagePlusVal", &BATTLE_INFO::SPX_DamagePlusVal, 30},
    {"SPX_DamagePlusZero", &BATTLE_INFO::SPX_DamagePlusZero, 111},
    {"SPX_GuardPlusVal", &BATTLE_INFO::SPX_GuardPlusVal, 15},
    {"SPX_GuardPlusZero", &BATTLE_INFO::SPX_GuardPlusZero, 89},
    {"DamageVal_Ground", &BATTLE_INFO::DamageVal_Ground, 100},
    {"DamageVal_Air", &BATTLE_INFO::DamageVal_Air, 100},
    {"DamageVal_Crouch", &BATTLE_INFO::DamageVal_Crouch, 100},
    {"DamageVal_Down", &BATTLE_INFO::DamageVal_Down, 100},
    {"KXTJudge_FirstTime", &BATTLE_INFO::KXTJudge_FirstTime, 1200},
    {"KXTJudge_DefaultTime", &BATTLE_INFO::KXTJudge_DefaultTime, 1200},
    {"KXTJudge_Add", &BATTLE_INFO::KXTJudge_Add, 0},
    {"KXTJudge_Limit", &BATTLE_INFO::KXTJudge_Limit, 1200},
};

} // namespace

bool BATTLE_INFO::Load(ITableSource& vm)
{
    // Cleared before the attempt, so after a failed reload this is 0 even though the earlier
    // parameters are still in use.
    loaded = 0;
    if (!vm.LoadFile(kBattleInfoPath, kBattleInfoPath)) {
        LogDataError(__func__, __LINE__, "%s did not run; the battle parameters stay as they were", kBattleInfoPath);
        return false;
    }
    const CTableValue info = vm.GetRootSlot("BattleInfo");
    // A script that runs without setting this table changes no parameter, yet still counts as
    // loaded and returns true.
    if (info.IsTable()) {
        for (const IntParam& param : kIntParams) this->*param.field = info.GetInt(param.key, param.fallback);
        correctionCount = ReadList(info, "SPX_PlusCorrect", SPX_PlusCorrect, [](const CTableValue& e, CORRECTION_ENTRY& c) {
            c.val = e.GetInt("val", 100);
            c.param = e.GetInt("param", 100);
        });
        comboTimeCount = ReadList(info, "SPX_PlusCorrect_ComboTime", SPX_PlusCorrect_ComboTime,
                                  [](const CTableValue& e, COMBO_TIME_ENTRY& c) {
                                      c.time = e.GetInt("time", 0);
                                      c.param = e.GetInt("param", 100);
                                      c.flags = e.GetInt("flags", 0);
                                  });
        SPX_PlusCorrectMessage = info.GetStringOr("SPX_PlusCorrectMessage", "");
        if (SPX_PlusCorrectMessage.size() > kMessageMax) SPX_PlusCorrectMessage.resize(kMessageMax);
        boundTimeCount = ReadList(info, "KXTBoundTimePlus", KXTBoundTimePlus, [](const CTableValue& e, BOUND_TIME_ENTRY& b) {
            b.time = e.GetInt("time", 0);
            b.val = e.GetInt("val", 0);
        });
    }
    vm.RemoveScripts(kBattleInfoPath);
    loaded = 1;
    return true;
}

// Applies the limit percent first and the guard percent second, each step rounding toward zero.
// With the defaults a gain of 100 that is both limited and guarded becomes 48, then 48 * 85 / 100
// = 40. The products are taken in 64 bits so that a large gain cannot overflow before the
// division.
int32_t BATTLE_INFO::AttackerGainCorrect(int32_t gain, bool guarded, bool limited) const
{
    if (guarded && gain == 0) return 0;
    if (limited && gain != 0) gain = int32_t(int64_t(gain) * SPX_LimitVal_Attack / 100);
    if (guarded) gain = int32_t(int64_t(gain) * SPX_GuardPlusVal_Attack / 100);
    return gain;
}

// Returns the first entry whose time lies strictly below t. With times 600, 300, 0, a t of 400
// gives level 1, and so does exactly 600. A t of 0 matches nothing and falls to the last level, as
// a negative t does directly.
int BATTLE_INFO::FindComboTimeLevel(int32_t t) const
{
    if (comboTimeCount <= 0) return 0;
    const int last = comboTimeCount - 1;
    if (t < 0) return last;
    for (int i = 0; i < comboTimeCount; ++i) {
        if (SPX_PlusCorrect_ComboTime[size_t(i)].time < t) return i;
    }
    return last;
}

int32_t BATTLE_INFO::ComboTimePercent(int32_t t) const
{
    if (comboTimeCount <= 0) return 100;
    const int level = FindComboTimeLevel(t);
    const int index = (level >= 0 && level < kListSize) ? level : 0;
    return SPX_PlusCorrect_ComboTime[size_t(index)].param;
}

// Compares a tenth of the correction with each limit. With limits 20, 50, 999, a correction of 300
// becomes 30, passes 20 and stops at 50, the second entry. From 1000 on the walk is skipped and
// the closing entry applies, so a list of one entry yields 100 for any correction.
int32_t BATTLE_INFO::PlusCorrectPercent(int32_t correction) const
{
    if (correctionCount <= 0) return 100;
    const int last = correctionCount - 1;
    int w = last;
    if (correction < 1000) {
        for (int i = 0; i < correctionCount; ++i) {
            if (correction / 10 < SPX_PlusCorrect[size_t(i)].val) {
                w = i;
                break;
            }
        }
    }
    // The last entry closes the list: its param is never used.
    return w == last ? 100 : SPX_PlusCorrect[size_t(w)].param;
}

int32_t BATTLE_INFO::BoundTimeRate(int32_t t, int entries) const
{
    if (t <= 0) return 100;
    int32_t rate = 100;
    const int count = std::clamp(entries, 0, kListSize);
    for (int i = 0; i < count; ++i) {
        const BOUND_TIME_ENTRY& e = KXTBoundTimePlus[size_t(i)];
        // A time of 0 marks the end here, not boundTimeCount: unfilled entries are zero, and so is
        // an element that was not a table, which therefore cuts the walk short.
        if (e.time == 0) break;
        // The rate is taken before the time test, so the first entry with a time above t supplies
        // it, and a t beyond the list keeps the last entry's rate. With times 60, 120, 240, a t of
        // 90 uses the second entry and a t of 120 already the third.
        rate = e.val;
        if (e.time > t) break;
    }
    return rate;
}

int32_t BATTLE_INFO::PosturePercent(bool bound, int positionState) const
{
    if (bound) return DamageVal_Down;
    if (positionState == 1) return DamageVal_Air;
    if (positionState == 2) return DamageVal_Crouch;
    return DamageVal_Ground;
}

std::string BATTLE_INFO::ComboTimeNotice(int level) const
{
    // Checked against the list's size, not comboTimeCount; a level past the loaded entries reads a
    // default entry and shows 1.0.
    const int index = (level >= 0 && level < kListSize) ? level : 0;
    const int32_t param = SPX_PlusCorrect_ComboTime[size_t(index)].param;
    char text[96];
    std::snprintf(text, sizeof text, "%s%d.%d", SPX_PlusCorrectMessage.c_str(), param / 100, (param % 100) / 10);
    return text;
}

BATTLE_INFO& GetBattleInfo()
{
    static BATTLE_INFO info;
    return info;
}
