#include "code/btlfunc/rounds/btllessonmode.h"

#include "code/btlfunc/world/btlglobals.h"

bool IsLessonBattleMode(int32_t battleMode) { return battleMode == 4 || battleMode == 5; }

bool IsTutorialOrSkillTraining() { return IsLessonBattleMode(Battle().status.battleMode); }
