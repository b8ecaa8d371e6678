// The rules of the coming battle, filled from the options and the mode when the versus screen
// prepares a match. Kept apart from the battle world's headers, whose status record carries its
// own copy of the two words the round flow reads.
#include "code/btlfunc/info/btlrules.h"
#include "code/scene/matchprep/vsload.h"

void FillRulesForMatch(int32_t& roundsToWin, int32_t& damageLevel, int32_t& timeSetting)
{
    BTL_RULES& rules = GetBtlRules();
    const int32_t voice = rules.systemVoiceId;
    rules.SetFromMode();
    rules.systemVoiceId = voice;
    roundsToWin = rules.roundsToWin;
    damageLevel = rules.damageLevel;
    timeSetting = rules.timeSpeed;
}
