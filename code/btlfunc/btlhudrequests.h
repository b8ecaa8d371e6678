// What battle scripts ask of the HUD, kept until the HUD shows it: the announcements posted to each side (counter, punish and break notices, system-window texts) and
// the cockpit's view and priority words. The HUD reads and clears these; the records are display
// state and do not travel with the battle image.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "code/btlfunc/btlobject.h"

struct BTL_SIDE_NOTICES {
    int32_t counterNotices = 0, punishNotices = 0, breakNotices = 0;
    std::vector<std::string> postedTexts;
};

struct BTL_HUD_REQUESTS {
    std::array<BTL_SIDE_NOTICES, 2> notices;
    // The cockpit: whether one is on screen, its view word (0 shown, 1 hidden, 2 partly), its
    // upper-priority flag and draw priority.
    int32_t cockpitPresent = 1;
    int32_t cockpitView = 0, cockpitUpper = 0, cockpitPriority = 320;

    void Reset() { *this = BTL_HUD_REQUESTS{}; }
};
BTL_HUD_REQUESTS& BattleHudRequests();
