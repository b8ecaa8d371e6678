#include "code/btlfunc/info/btlpcinfo.h"

namespace {
BATTLE_PC_INFO g_pcInfo[2];
}  // namespace

void BATTLE_PC_INFO::SetSide(int32_t newSide)
{
    side = newSide;
    acTraining.ownerSide = newSide;
    tagWord = -1;
    tagWord2 = 0;
}

BATTLE_PC_INFO& GetPcInfo(int32_t side)
{
    return g_pcInfo[side == 1 ? 1 : 0];
}

void InitPcInfoSides()
{
    g_pcInfo[0].SetSide(0);
    g_pcInfo[1].SetSide(1);
}
