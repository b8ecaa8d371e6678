#include "code/btlfunc/btlframe.h"

namespace {
uint8_t g_keepScreen = 0;
}

uint8_t& KeepScreenFlag()
{
    return g_keepScreen;
}

void CAppCredit::Update() {}

int64_t GetPlayTimeStopwatchSeconds()
{
    return 0;
}

void ResetPlayTimers() {}
void ReserveTutorialCharacters(int32_t) {}
