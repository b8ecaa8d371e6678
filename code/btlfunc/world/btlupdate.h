// The character update pass: once per battle frame every battle object gets its start-of-frame
// bookkeeping, its fighter input, its pattern playback and movement, in character-list order,
// with loop guards that keep a script from locking the frame.
#pragma once

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/world/btlglobals.h"

void UpdateBattleCharacters();
void UpdateFighterFrame(CHARA_DATA& fighter, bool stopped);
bool RunSkillCheckAndUpdate(CHARA_DATA& fighter, bool secondPass);
void UpdateCharaData_Func(CHARA_DATA& o);

namespace chara {

bool BeginFrame(CHARA_DATA& o);
bool PreUpdate(CHARA_DATA& o);
// PreUpdate with the enemies an effect turns to already found (null: found for it).
bool PreUpdateAmong(CHARA_DATA& o, const ENEMY_CANDIDATES* enemies);
// An effect: its steps before the data update change only the effect itself.
bool ChangesOnlyItselfBeforeUpdate(const CHARA_DATA& o);
void StepHitStop(CHARA_DATA& o);

// The tests below are asked for every object several times a frame: they are inline.

// An effect that moves through time stops.
inline bool IsStopExempt(const CHARA_DATA& o)
{
    return !o.IsFighter() && (o.objectFlags & (kObjFlagMoveTimeStop | kObjFlagMoveTimeStopAll));
}

// Inactive, or stopped by the stop list and not exempt.
inline bool IsStoppedNow(const CHARA_DATA& o)
{
    if (!IsLive(o)) return true;
    return Battle().stopList.IsStopped(o.stopKey, 0) && !IsStopExempt(o);
}

// Objects carrying "from parent stop" take the moving state of the first ancestor without it.
inline bool IsParentChainMoving(const CHARA_DATA& o)
{
    const CHARA_DATA* cur = &o;
    constexpr uint32_t kFollow = kObjFlagFromParentStop | kObjFlagParentStopAlt;
    // A parent chain is at most as long as the object table; a looped chain ends there.
    for (int n = 0; n < kObjectCount && (cur->objectFlags & kFollow); ++n) {
        const CHARA_DATA* parent = ResolveObject(cur->parent);
        if (!parent) break;
        cur = parent;
    }
    return cur->moveState != 0;
}

// Not stopped, its parent chain moving, and not held.
inline bool CanUpdate(const CHARA_DATA& o)
{
    return !IsStoppedNow(o) && IsParentChainMoving(o) && o.held == 0;
}
void EndOfFrameStep(CHARA_DATA& o);
// The reduction value's decay step for a value v.
int32_t ReductionDecayStep(int32_t v);

} // namespace chara
