#include "code/playerresult/playerresult.h"

#include <algorithm>

namespace {
CardServiceState g_card;
CPlayerResult g_sideRecords[2];
int32_t g_playerResultCount = 0;
}  // namespace

void CPlayerResult::Setup() {}

void CPlayerResult::Reset()
{
    block.fill(0);
}

void CPlayerResult::InitSideHeader(int32_t side)
{
    kind = 0;
    ownerIndex = side;
    inUse = 0;
    guest = 1;
    setupCount = 0;
    lastRatingChange = 0;
    ratingChangeAux = 0;
}

CPlayerResult& GetSidePlayerResult(int32_t side)
{
    return g_sideRecords[side == 1 ? 1 : 0];
}

int32_t& PlayerResultCount()
{
    return g_playerResultCount;
}

void ResetSidePlayerRecords()
{
    g_playerResultCount = std::max(g_playerResultCount, 1);
    for (int32_t side = 0; side < 2; ++side) {
        g_sideRecords[side].InitSideHeader(side);
        g_sideRecords[side].Reset();
    }
}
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
