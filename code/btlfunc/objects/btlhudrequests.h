// What battle scripts ask of the HUD, kept until the HUD shows it: the announcements posted to
// each side (counter, punish and break notices, system-window texts). The HUD reads and clears
// these; the records are display state and do not travel with the battle image.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "code/btlfunc/objects/btlobject.h"

struct BTL_SIDE_NOTICES {
    int32_t counterNotices = 0, punishNotices = 0, breakNotices = 0;
    std::vector<std::string> postedTexts;
};

struct BTL_HUD_REQUESTS {
    std::array<BTL_SIDE_NOTICES, 2> notices;

    void Reset() { *this = BTL_HUD_REQUESTS{}; }
};
BTL_HUD_REQUESTS& BattleHudRequests();
