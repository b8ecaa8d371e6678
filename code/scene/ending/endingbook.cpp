/*
 * Books a cleared run in the system save data, which holds the counters, records and hidden
 * unlocks used here. BookArcadeRunClear counts the clear first, then marks the clear record if the
 * start value is -1, then refreshes the hidden characters and achievements. The achievement step
 * comes last because it reads the records just written.
 */
#include "code/scene/ending/endingbook.h"

#include <algorithm>
#include <array>
#include <climits>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/playerresult/playerunlocks.h"
#include "code/savedata/systemsavedata.h"

namespace {

constexpr int32_t kCharaSlots = 28;

// Ids outside 1..27 fail here, so the getter gives 0 and the setter writes nothing.
bool IsCountedChara(int32_t chara)
{
    return chara >= 1 && chara < kCharaSlots;
}

// Achievements 1, 2 and 3 when 1, 3 and 6 characters have a clear on their record.
void UnlockClearAchievements()
{
    const CBtlCharaTable& table = GetBtlCharaTable();
    int32_t cleared = 0;
    for (const int32_t chara : table.BuildDisplayOrder()) {
        if (chara < 0 || table.GetValid(uint32_t(chara)) == nullptr) continue;
        const uint32_t first = GetSystemSaveData().Word(CSystemSaveData::kUnlockPairs + size_t(chara) * 8);
        if (chara >= kCharaSlots || first == 0) continue;
        ++cleared;
        if (cleared == 1) UnlockAchievement(1);
        // The count restarts at zero on each call, so these exact matches are met again on the way
        // up: four cleared characters pass both 1 and 3.
        if (cleared == 3) UnlockAchievement(2);
        if (cleared == 6) {
            UnlockAchievement(3);
            break;
        }
    }
}

}  // namespace

uint32_t GetCharaClearCount(int32_t chara)
{
    return IsCountedChara(chara) ? GetSystemSaveData().GetG2(uint32_t(chara)) : 0;
}

uint32_t GetTotalClearCount()
{
    uint64_t total = 0;
    // At the cap, 27 counters add up to 2699999973, which still fits 32 bits; the clamp matters
    // for larger stored words.
    for (int32_t chara = 1; chara < kCharaSlots; ++chara) total += GetCharaClearCount(chara);
    return uint32_t(std::min<uint64_t>(total, UINT32_MAX));
}

void ResetCharaClearCounts()
{
    for (int32_t chara = 1; chara < kCharaSlots; ++chara) SetCharaClearCount(chara, 0);
}

void SetCharaClearCount(int32_t chara, uint32_t count)
{
    if (IsCountedChara(chara)) GetSystemSaveData().SetWord(CSystemSaveData::kG2 + size_t(chara) * 4, std::min(count, kArcadeClearCap));
}

void BookArcadeRunClear(int32_t chara, int32_t startValue)
{
    CSystemSaveData& save = GetSystemSaveData();
    if (IsCountedChara(chara)) save.CountG2(uint32_t(chara));
    if (startValue == -1) {
        save.CountUnlockCondition(chara);
        save.RaiseLevel(chara, 99);
    }
    save.UpdateHiddenCharaUnlocks();
    UnlockClearAchievements();
}
