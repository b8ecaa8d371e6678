#include "code/scene/networkmenucs/networkmenumodes.h"

void CPlayerMatchMode::Open(int32_t matchKind)
{
    kind = matchKind;
    running = 1;
    result = 1;
    subResult = 0;
}

bool CPlayerMatchMode::Update()
{
    if (running == 0) return false;
    running = 0;
    result = 2;
    return false;
}

void CPlayerMatchMode::Reset()
{
    kind = 0;
    result = 0;
    subResult = 0;
    running = 0;
}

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
