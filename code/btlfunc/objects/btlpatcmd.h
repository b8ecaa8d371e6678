// The pattern-command interpreter: the small commands of a frame's "IF" records that make a
// pattern react without script code (branch on contact or input, start a skill command, vanish,
// reflect or pull objects, steer, clamp a position). Once per battle frame, in up to three phases.
#pragma once

#include <cstdint>
#include <span>

#include "code/btlfunc/objects/btlobject.h"

// The phase a command type runs in: 255 every phase, else 0 or 1.
uint8_t PatternCommandPhase(int32_t type);
// The per-frame runner (phase 0, 1 or 3); always 0.
int RunFramePatternCommands(CHARA_DATA& o, int phase);
// Whether the runner has work for o in a phase: pattern commands on its frame, or a hit interrupt
// to raise (phase 0 with a contact). Without work the runner is not called, whether the object
// moves now or not.
inline bool HasPatternCommandWork(const CHARA_DATA& o, int phase)
{
    const bool interruptPossible = phase == 0 && o.contactFlags != 0;
    return interruptPossible || (o.currentFrame && o.currentFrame->IfCount() != 0);
}
// The runner, asked twice a frame for every effect: inline, it answers at once without work.
inline int RunPatternCommands(CHARA_DATA& o, int phase)
{
    if (!HasPatternCommandWork(o, phase)) return 0;
    return RunFramePatternCommands(o, phase);
}
// One command; always 1.
int RunPatternCommand(CHARA_DATA& o, const CJudraIfRecord& c);
// The scripts' direct command call: 0 for type 0 or a stopped object, else 1.
int PatternCommandStdCall(CHARA_DATA& o, const CJudraIfRecord& c);
// The skill command entry of the first usable id (none: -1), requested unless start is negative.
int32_t TryCommands(CHARA_DATA& o, std::span<const int32_t> ids, int start);
bool CheckCommandCondition(const CHARA_DATA& root, int kind, int flags);
// A counter code k (1..99): counter k / 10 of the root lowered by k mod 10.
void ApplyCounterCode(CHARA_DATA& o, int32_t code);
// Jump target: below 10000 a frame of the current pattern, else pattern t - 10000 from frame 0.
void JumpToTarget(CHARA_DATA& o, int32_t target);
