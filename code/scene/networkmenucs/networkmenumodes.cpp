/*
 * Opens, steps and resets a ranking mode; the first update after opening clears the state and
 * raises backByte.
 */
#include "code/scene/networkmenucs/networkmenumodes.h"

void CNetworkRankingMode::Open(int32_t listGroup)
{
    group = listGroup;
    state = 1;
    backByte = 0;
}

bool CNetworkRankingMode::Update()
{
    if (state == 0) return false;
    state = 0;
    backByte = 1;
    return false;
}

void CNetworkRankingMode::Reset()
{
    group = 0;
    state = 0;
    backByte = 0;
}
