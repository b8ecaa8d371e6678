#include "code/scene/afterbattle_leastforms.h"

namespace {
// The counter value past which the win demo ends by itself.
constexpr int32_t kWinDemoEndCount = 120;
}  // namespace

bool AfterBattleWinDemoEnded(bool ended, bool skipAllowed, int32_t resultCounter)
{
    (void)skipAllowed;
    return ended || resultCounter > kWinDemoEndCount;
}

int32_t AfterBattleEndMenuDecision()
{
    return 2;
}
