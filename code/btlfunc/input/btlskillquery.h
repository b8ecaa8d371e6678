// What the skill scan (btlskillcheck.h) leaves for the scripts it calls, which the battle holds.
#pragma once

#include <cstdint>

#include "code/btlfunc/objects/btlobject.h"

// The partner matched for a "partnercommand" entry, read by the partner scripts.
struct SKILL_PARTNER {
    ObjectId partner = 0;
    int32_t index = 0;
};
// The command that matched last in the current skill scan: its final button word and its index
// among its entry's commands (both 0 before a match).
struct SKILL_SUCCESS {
    int32_t buttons = 0;
    int32_t position = 0;
};
// What the skill scan leaves for the scripts it calls: the partner, the direct-command flag (set
// while a condition is asked for a skill chosen by number) and the last matched command. Each
// battle holds its own.
struct SKILL_CHECK_QUERY {
    SKILL_PARTNER partner;
    bool directCommand = false;
    SKILL_SUCCESS success;
};
