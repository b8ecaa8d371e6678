// What battle scripts ask of the HUD, kept until the HUD shows it: each side's speech balloon, the
// announcements posted to each side (counter, punish and break notices, system-window texts) and
// the cockpit's view and priority words. The HUD reads and clears these; the records are display
// state and do not travel with the battle image.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "code/btlfunc/btlobject.h"

// A speech balloon: its anchor object (0 none), position, text (absent when hasText is 0), time,
// mode (0 a fighter's line, 3 a battle line), delay and font size.
class CBtlTalk {
public:
    void Reset();
    void SetAnchor(ObjectId object) { anchor = object; }
    void SetPosition(int32_t px, int32_t py)
    {
        x = px;
        y = py;
    }
    void SetText(const std::string* value, int32_t frames);

    ObjectId anchor = 0;
    int32_t x = 0, y = 0;
    uint8_t hasText = 0;
    std::string text;
    int32_t time = 0, mode = 0, delay = 0, fontSize = 0;
};

struct BTL_SIDE_NOTICES {
    int32_t counterNotices = 0, punishNotices = 0, breakNotices = 0;
    std::vector<std::string> postedTexts;
};

struct BTL_HUD_REQUESTS {
    std::array<CBtlTalk, 2> balloons;
    std::array<BTL_SIDE_NOTICES, 2> notices;
    // The cockpit: whether one is on screen, its view word (0 shown, 1 hidden, 2 partly), its
    // upper-priority flag and draw priority.
    int32_t cockpitPresent = 1;
    int32_t cockpitView = 0, cockpitUpper = 0, cockpitPriority = 320;

    void Reset() { *this = BTL_HUD_REQUESTS{}; }
};
BTL_HUD_REQUESTS& BattleHudRequests();
