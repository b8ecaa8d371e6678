// What a fighter's skill check remembers between frames: the skill it started last with the
// cancel state it was started from, the record before it, and the frames since the last start.
// The player's state image holds these as its first skill-check record (the frames count at the
// previous record, then the last and the previous record as ten words each); the running
// frames-since-skill counter is the leading word of the second record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/bytestream.h"

class CBtlSkillCommandList;

struct LAST_SKILL_RECORD {
    int32_t skill = -1;
    int32_t partnerIndex = 0;
    uint8_t moveable = 0;                // 255 when the fighter was move-able, else 0
    std::array<uint8_t, 5> cancels{};    // CheckCancel for the kinds 1, 2, 4, 8, 6
    int32_t cancelType1 = 0, cancelType2 = 0;
    bool operator==(const LAST_SKILL_RECORD&) const = default;
};

struct PLAYER_SKILL_STATE {
    LAST_SKILL_RECORD last;
    LAST_SKILL_RECORD previous;
    int32_t framesAtPrevious = 0;  // the frames-since-skill count when `previous` was taken
    int32_t framesSinceSkill = 0;  // counted every fighter frame, restarted when a skill starts
    // The character's skill command list (filled from its command table); not part of the image.
    std::shared_ptr<CBtlSkillCommandList> commands;

    void Reset()
    {
        last = previous = LAST_SKILL_RECORD{};
        framesAtPrevious = 0;
        framesSinceSkill = 0;
    }
};

// Starts the list's counters again: no entry held back, no special use noted.
void RestartSkillCommands(CBtlSkillCommandList& list);
