// A character's skill command list as its fighter holds it: the entries read from the command
// table, each with its commands, stance mask, flags, condition and move-request template. The skill
// check (btlskillcheck.h) walks it; a move request by command number reads it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/input/cmdmatch.h"

// Entry flags ("flags" of the command table).
constexpr uint32_t kSkillFlagRoundStart = 0x1;
constexpr uint32_t kSkillFlagAddCommand = 0x2;
constexpr uint32_t kSkillFlagLastDelay = 0x4;
constexpr uint32_t kSkillFlagAirSkill = 0x8;
constexpr uint32_t kSkillFlagCpuSkill = 0x80;
constexpr uint32_t kSkillFlagPartnerCommand = 0x100;
constexpr uint32_t kSkillFlagFailedKo = 0x200;
constexpr uint32_t kSkillFlagStickHoldEx = 0x400;
constexpr uint32_t kSkillFlagButtonHoldEx = 0x800;

struct SKILL_COMMAND_ENTRY {
    int32_t number = 0;
    std::string name;
    int32_t mirrorKind = 0;   // "commandcheckmuki"
    uint32_t posStatus = 7;   // stance mask: 1 stand, 2 air, 4 crouch
    uint32_t flags = 0;
    std::vector<CMD_PATTERN> commands;  // one per command text; empty: no command
    // The entry's condition function, called with the fighter on the battle status stack; an
    // empty one is absent.
    std::function<bool(CHARA_DATA&)> condition;
    // The entry's keep-alive condition (1 when absent).
    std::function<int(CHARA_DATA&)> aliveCondition;
    CMvRequest request;       // the move-request template
    int32_t coolDown = 0;     // frames the entry is skipped
};

// A character's skill command list with its own status stack (the fighter it checks for).
class CBtlSkillCommandList : public CBtlStatusStack {
public:
    std::vector<SKILL_COMMAND_ENTRY> entries;
    // The root-table slot the list was read from (its command table script keeps that name), the
    // special-use word the entries' conditions set, and whether a table was read.
    std::string name;
    int32_t spUseWord = 0;
    uint8_t loaded = 0;
    int32_t remaining = 0;
    uint8_t delayByte = 0;
    int32_t delayCount = 0;

    // Index of the first entry with that number, else the entry count.
    [[nodiscard]] int FindIndex(int32_t number) const;
    // Adds an entry whose commands are compiled from the texts.
    SKILL_COMMAND_ENTRY& Add(int32_t number, std::initializer_list<const char*> commands, uint32_t posStatus = 7,
                             uint32_t flags = 0);
};
