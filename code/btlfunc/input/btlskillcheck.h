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
#include "code/btlfunc/input/btlskilllist.h"
#include "code/btlfunc/objects/btlpatterncalls.h"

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
bool CancelTypeAllows(int type, int contact);
// The cancel types of the current frame or of the running status override.
int CurrentCancelType1(const CHARA_DATA& o);
int CurrentCancelType2(const CHARA_DATA& o);

// 0, or 1 stand guard / 2 crouch guard when an enemy attack comes near an idle fighter.
int CheckProximityGuard(CHARA_DATA& o);
