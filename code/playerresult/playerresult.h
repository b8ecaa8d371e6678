// The player record and the card-service state as the application core uses them.
#pragma once

#include <cstdint>

class CPlayerResult {
public:
    static void Setup();
};

// Six profile tables and eight cached text buffers, released at exit.
void ReleaseProfileTables();

struct CardServiceState {
    int32_t serviceOn = 0;
    int32_t offlineCounter = 0;
    int32_t minutesToClosing = 0;
    int32_t noticesOn = 0;
    int32_t emulationOff = 1;  // the card-service emulation is off unless switched on
    int32_t flagA = 0;
    int32_t flagB = 0;
    int32_t state = 0;
    int32_t frameCounters[4] = {};
};
CardServiceState& GetCardServiceState();

// Each stepping frame: state = 1 when either flag is set, else 0; the four counters advance.
void UpdateCardServiceState();
