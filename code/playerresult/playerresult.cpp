#include "code/playerresult/playerresult.h"

namespace {
CardServiceState g_card;
}

void CPlayerResult::Setup() {}
void ReleaseProfileTables() {}

CardServiceState& GetCardServiceState()
{
    return g_card;
}

void UpdateCardServiceState()
{
    g_card.state = (g_card.flagA != 0 || g_card.flagB != 0) ? 1 : 0;
    for (int32_t& counter : g_card.frameCounters) {
        ++counter;
    }
}
