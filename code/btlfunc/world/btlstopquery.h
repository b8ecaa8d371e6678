// Whether an object moves this frame: the stop list, the time-stop exemption of effects, the
// parent chain's moving state and holding. The character update asks them, and so do the pattern
// commands, effects and status reads that run beside it.
#pragma once

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/world/btlglobals.h"

namespace chara {

// The tests below are asked for every object several times a frame: they are inline.

// An effect that moves through time stops.
inline bool IsStopExempt(const CHARA_DATA& o)
{
    return !o.IsFighter() && (o.objectFlags & (kObjFlagMoveTimeStop | kObjFlagMoveTimeStopAll));
}

// Inactive, or stopped by the stop list of `w` (the running battle) and not exempt. The per-object
// steps hand in the battle they hold; the form without one looks it up.
inline bool IsStoppedNow(const CBattleWorld& w, const CHARA_DATA& o)
{
    if (!IsLive(o)) return true;
    return w.stopList.IsStopped(o.stopKey, 0) && !IsStopExempt(o);
}
inline bool IsStoppedNow(const CHARA_DATA& o) { return IsStoppedNow(Battle(), o); }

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

// CanUpdate for an object just found not stopped, when nothing that ran since could stop it (no
// script, no change of the stop list or of the object's in-use byte, stop key or flags): the walks
// of the character update ask the two in a row, and so skip the second stop test.
inline bool CanUpdateUnstopped(const CHARA_DATA& o)
{
    return IsParentChainMoving(o) && o.held == 0;
}

// Not stopped, its parent chain moving, and not held.
inline bool CanUpdate(const CBattleWorld& w, const CHARA_DATA& o)
{
    return !IsStoppedNow(w, o) && CanUpdateUnstopped(o);
}
inline bool CanUpdate(const CHARA_DATA& o) { return CanUpdate(Battle(), o); }

} // namespace chara
