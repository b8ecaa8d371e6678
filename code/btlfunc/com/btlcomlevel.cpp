// The computer opponent's level and stage count from the mode front end's records.
#include <algorithm>

#include "code/btlfunc/rounds/btllessonmode.h"
#include "code/btlfunc/com/btlcomengine.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/btlrules.h"
#include "code/btlfunc/info/btlplaymode.h"

namespace comengine {

// Supplies the computer opponent's level and stage count, and writes a level into the shared
// battle rules.
int32_t ComLevel() { return GetComLevel(); }

// Outside lessons and special battles, battle mode 0 with a play kind other than 1 or 4 gives the
// side's stage index, at least 0; otherwise -1.
int32_t ComStageCount(int32_t battleMode, int32_t playKind, int32_t localSide)
{
    const bool training = (battleMode == 0 && playKind == 1) || battleMode == 3;
    if (training || IsLessonBattleMode(battleMode) || IsNormalBattleSpecial()) return -1;
    if (battleMode != 0 || playKind == 4) return -1;
    return std::max(0, GetPcInfo(localSide & 1).stageIndex);
}

void SetRulesComLevel(int32_t level) { GetBtlRules().comLevel = level; }

}  // namespace comengine
