// The skill command check: once per frame a fighter that may act walks its skill command list,
// matches each entry's command against its input history and asks the entry's condition; the first
// entry that passes becomes the move request. Also the move-able and cancel tests and the
// proximity-guard test that starts the virtual guard moves.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/input/btlskillstate.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/input/cmdmatch.h"
#include "code/btlfunc/input/btlskillquery.h"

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

// 1 while an entry's condition is asked for a skill chosen by its number (the computer's choice or
// a direct skill) instead of by command input, else 0.
int IsDirectCommandCheck();
const SKILL_SUCCESS& LastSkillSuccess();

// A player's command input records as the command checks' scripts read them: 21 words each, the
// first ten the record's first half (skill, partner index, move-able byte, the five cancel results,
// the two cancel types), the next ten its second half in the same order, word 20 its leading word.
// Record 0 is the skill-check state (last and previous skill, the frames count at the previous
// one), record 1 the second skill-check record led by the running frames-since-skill counter.
constexpr int kCommandInputRecords = 2;
using COMMAND_INPUT_WORDS = std::array<int32_t, 21>;
// The record of that index; all words 0 for an index outside 0..kCommandInputRecords - 1.
COMMAND_INPUT_WORDS CommandInputRecord(const PLAYER_DATA& p, int index);

struct SKILL_CHECK_CONTEXT {
    CHARA_DATA* fighter = nullptr;
    PLAYER_DATA* player = nullptr;
    CBtlSkillCommandList* list = nullptr;
    uint32_t stanceMask = 0;
    int32_t delayCode = 255;
    int32_t extendedWindow = 0;
};
SKILL_CHECK_CONTEXT MakeSkillCheckContext(CHARA_DATA& fighter);

int CheckSkillCommands(PLAYER_DATA& p, int directSkill);
int FindDirectSkill(CHARA_DATA& fighter, int skillNumber);
bool SkillEntryPasses(const SKILL_CHECK_CONTEXT& ctx, const SKILL_COMMAND_ENTRY& entry);
// The index of the entry's first command that matches the player's history with first-step
// window `window`, or -1 (also for a fighter without player or with its command input locked).
int SkillCommandEntryCheck(CHARA_DATA& fighter, const SKILL_COMMAND_ENTRY& entry, int window);

// 0/1: whether a command of this character is matched mirrored against the screen-relative
// history (kind 0 facing with the ground rule, 1 facing, 2 facing toward the enemy).
int GetCommandMirror(const CHARA_DATA& o, int kind);

int CheckCancel(const CHARA_DATA& o, int kinds);
// CheckCancel for the kinds 1, 2, 4, 8 and 6, in that order (the move-change and last-skill
// snapshots).
std::array<uint8_t, 5> CancelResults(const CHARA_DATA& o);
bool CancelTypeAllows(int type, int contact);
// The cancel types of the current frame or of the running status override.
int CurrentCancelType1(const CHARA_DATA& o);
int CurrentCancelType2(const CHARA_DATA& o);

// What the proximity guard asks of the guard code (hit records, guard stance). The default is the
// least form: no enemy attack is ever near.
// Whether the object may guard now: move-able, inverted by the guard-reverse flag.
bool IsGuardOpen(const CHARA_DATA& o, bool moveable);
// 0, or 1 stand guard / 2 crouch guard when an enemy attack comes near an idle fighter.
int CheckProximityGuard(CHARA_DATA& o);

// The skill check of one fighter as the character update runs it: the direct choice of the
// training dummy, computer or lesson (ReadInputForSkillCheck), then CheckSkillCommands. True when a
// move was started.
bool RunFighterSkillCheck(CHARA_DATA& fighter);
