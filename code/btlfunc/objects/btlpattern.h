// Pattern playback: each battle object advances its pattern once per battle frame, applies what a
// new frame or pattern brings, follows landing targets, marks the pattern's end for the script and
// runs the script's "FrameUpdate" and "Update" events. ChangePattern is the one entry by which
// patterns and frames are switched.
#pragma once

#include <cstdint>
#include <string>

#include "code/btlfunc/objects/btlobject.h"

// The finalize-state word of the current move: 0 normal, 1 requested, 255 finalized.
constexpr int kMoveFinalizeWord = CMvRequest::kKindWord;
constexpr int32_t kFinalizeRequested = 1;
constexpr int32_t kFinalized = 255;

bool Chara_FrameUpdate(CHARA_DATA& o);
// One step of the object's pattern player and its "FrameUpdate" event; `w` is the running battle.
bool Chara_FrameUpdate_CountPlus(CBattleWorld& w, CHARA_DATA& o, CJudraAnimStep& step, bool& stable);

namespace chara {

void ChangePattern(CHARA_DATA& o, int pattern, int frame);
void ApplyFrameStart(CHARA_DATA& o);
void ApplyPatternStart(CHARA_DATA& o);
bool RunUpdateEvent(CHARA_DATA& o, bool starting);
// The same for a step that holds the running battle (`w` is Battle()).
bool RunUpdateEvent(CBattleWorld& w, CHARA_DATA& o, bool starting);
bool RequestMove(CHARA_DATA& o, const char* name, int priority);
void TickOverrides(CHARA_DATA& o);
void ClearOverrides(CHARA_DATA& o, unsigned mask);
void ResolveFrame(CHARA_DATA& o);
// The same in `pattern`, the record of the player's current pattern (null without one).
void ResolveFrameIn(CHARA_DATA& o, const CJudraPattern* pattern);
void UpdatePosStateFromFrame(CHARA_DATA& o);
void AfterFrameUpdate(CHARA_DATA& o);
// Takes the pending move request as the current move (the move start of the script layer).
bool StartPendingMove(CHARA_DATA& o);
bool IsMoveAble(const CHARA_DATA& o);
// The position status (0 stand, 1 air, 2 crouch): the running override, else the frame's; -1
// without a frame status.
int PositionStatus(const CHARA_DATA& o);
// A pattern of o's pattern table by name; -1 when none.
int32_t FindPatternByName(const CHARA_DATA& o, const std::string& name);
// Whether the current frame has an attack box (inline: asked at every frame start).
inline bool HasAttackFlags(const CHARA_DATA& o)
{
    if (!o.currentFrame) return false;
    for (const CJudraBox* b : o.currentFrame->attackSlots)
        if (b) return true;
    return false;
}
// The loop guard's way out: the debug trace, then the landing's vertical motion cleared, an
// effect erased, or "Mv_Neutral" offered to a fighter.
void RecoverFromLoop(CHARA_DATA& o, const char* message);

// Frame fields the playback reads.
int FrameSpeedOverride(const CJudraFrame& f);
int FramePriorityKind(const CJudraFrame& f);

} // namespace chara

void ResolveAllFighterFrames();
