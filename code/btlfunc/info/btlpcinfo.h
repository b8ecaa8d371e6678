// The per-side record of one player's play. Two records exist, one per side; the side numbers
// and the remembered character of the character selection are set when a play is prepared.
#pragma once

#include <cstdint>

#include "code/loadcharaset/stagetable.h"

// The arcade-training clock a side's record holds.
struct MATCH_WAIT_PANEL {
    int32_t ownerSide = 0;
    int32_t remainingFrames = 0;
    int32_t maximumFrames = 0;
};

struct BATTLE_PC_INFO {
    int32_t side = 0;
    int32_t tagWord = -1;   // remembered character of the character selection; -1 none
    int32_t tagWord2 = 0;
    MATCH_WAIT_PANEL acTraining;
    // The single-player route: the number of the current stage (0 the first) and the stage list,
    // whose loaded flag says that a route is there and whose count is the route's length.
    int32_t stageIndex = 0;
    STAGE_TABLE route;
    // Matches won in the play, and the survival course (0, 1 or 2) that picks the survival level
    // curve.
    int32_t winCount = 0;
    int32_t survivalCourse = 0;

    // The side number (also the clock's owner); the remembered character forgotten.
    void SetSide(int32_t newSide);
};

// Side 0 or 1; any other number gives side 0's record.
BATTLE_PC_INFO& GetPcInfo(int32_t side);
// Record 0 becomes side 0 and record 1 side 1 (SetSide).
void InitPcInfoSides();
