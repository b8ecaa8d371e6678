/*
 * Turns the battle mode and play kind into a table index, which selects a talk flag and file
 * prefix, and answers route questions from the local side's battle information. It keeps no state
 * of its own: the current-mode and route queries read the shared records on each call, so their
 * answers follow a change of mode, side or stage index at once.
 */
#include "code/scene/gamemode/modequeries.h"

#include <algorithm>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/sceneproc/modes/gamemode.h"

namespace {

struct ModeTalkEntry {
    int32_t flag;
    const char* prefix;
};
// The position is the index from GetModeTableIndex, so the two must stay in step; that function
// gives 3 for no combination.
constexpr ModeTalkEntry kModeTalk[8] = {{1, ""}, {0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, "cs_st_"}, {1, "br_"}, {0, ""}};

}  // namespace

int32_t GetModeTableIndex(int32_t battleMode, int32_t playKind)
{
    if (battleMode >= 1 && battleMode <= 5) return 0;
    if (battleMode != 0) return -1;
    const BTL_STATUS& status = GetBtlStatus();
    switch (playKind) {
    case 0:
        // Tested before the special arcade, so the boss rush wins when both flags are 1.
        if (status.bossRush == 1) return 6;
        if (status.specialArcade == 1) return 7;
        return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 4;
    case 5: return 5;
    case -1: return 0;
    default: return -1;
    }
}

int32_t GetCurrentModeTableIndex()
{
    return GetModeTableIndex(GetBtlStatus().battleMode, GetBtlStatus().playKind);
}

int32_t GetModeTalkInfo(int32_t index, const char** prefix)
{
    const bool inside = index >= 0 && index < 8;
    // The prefix is set even for an index outside the table, so the caller never keeps an old
    // pointer.
    if (prefix != nullptr) *prefix = inside ? kModeTalk[index].prefix : "";
    return inside ? kModeTalk[index].flag : 0;
}

const char* GetSpecialVariantPrefix()
{
    return "br_";
}

bool IsStoryPlay()
{
    return GetBtlStatus().battleMode == 0 && GetBtlStatus().playKind == 5;
}

int32_t GetStartModeValue()
{
    return GetGameModeWords().extraB;
}

namespace {
const BATTLE_PC_INFO& LocalPcInfo()
{
    return GetPcInfo(GetBtlStatus().localSide);
}
}  // namespace

int32_t GetRouteStageNumber()
{
    return LocalPcInfo().stageIndex + 1;
}

int32_t GetCurrentRouteEnemy()
{
    const BATTLE_PC_INFO& info = LocalPcInfo();
    const int32_t stage = info.stageIndex;
    // Without a route, or past its end, there is no entry to read.
    if (info.route.loaded == 0 || stage < 0 || stage >= info.route.count || stage >= kStageTableMax) return -1;
    return info.route.entries[stage].enemy;
}

bool IsEnemyInRouteSoFar(int32_t chara)
{
    const BATTLE_PC_INFO& info = LocalPcInfo();
    if (info.route.loaded == 0) return false;
    // The end is exclusive and leaves out the current stage: at stage index 2 of a three-entry
    // route only entries 0 and 1 are compared. A negative index gives an empty loop.
    const int32_t end = std::min({info.stageIndex, info.route.count, kStageTableMax});
    for (int32_t stage = 0; stage < end; ++stage) {
        if (info.route.entries[stage].enemy == chara) return true;
    }
    return false;
}
