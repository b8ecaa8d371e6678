/*
 * Tells the two lesson battle modes from all others by their number.
 */
#include "code/btlfunc/rounds/btllessonmode.h"

#include "code/btlfunc/info/btlstatus.h"

bool IsLessonBattleMode(int32_t battleMode) { return battleMode == 4 || battleMode == 5; }

bool IsTutorialOrSkillTraining() { return IsLessonBattleMode(GetBtlStatus().battleMode); }
