#include "code/btlfunc/effects/btleffectpasses.h"

#include <array>
#include <span>

#include "code/btlfunc/effects/btleffectcmd.h"
#include "code/btlfunc/hits/btlclash.h"
#include "code/btlfunc/hits/btlhit.h"
#include "code/btlfunc/objects/btlpatcmd.h"
#include "code/btlfunc/world/btlfightstate.h"
#include "code/btlfunc/world/btlglobals.h"

namespace {

// Whether the effect moves now (active, and exempt from or free of a full stop). Asked for every
// effect in three walks a frame: the effect's own in-use test, not a call through the object, and
// inline in those walks.
inline bool EffectMovesNow(const CBattleWorld& w, const PL_EFFECT& o)
{
    if (!o.IsActive()) return false;
    if (o.objectFlags & (kObjFlagMoveTimeStop | kObjFlagMoveTimeStopAll)) return true;
    return !w.stopList.IsStopped(kFullStopId, 0);
}

} // namespace

void RunEffectCollisionPass()
{
    CBattleWorld& w = Battle();
    w.effectList.Compact();
    CHitScratchList<CHARA_DATA*> listed(w.hitScratch.objects);
    // The hit and catch tests register hits on fighters alone (only a fighter holds a pending-hit
    // list; every other object they pass over unchanged), so their targets are the listed fighters
    // as the pass starts, in list order, not every listed object.
    for (int16_t i : w.charaList.FighterEntries()) {
        CHARA_DATA* o = w.charaList.Valid(i, w);
        if (o && o->IsFighter()) listed->push_back(o);
    }
    for (int i = 0; i < w.effectList.count; ++i) {
        PL_EFFECT* e = w.effectList.At(i, w);
        if (!e || !EffectMovesNow(w, *e)) continue;
        RunPatternCommands(*e, 1);
        // An effect with no catch request running catches nothing (the catch test stops there at once).
        if (e->hitStop == 0 && e->overrides.catchRequest.frames > 0) CheckAttackCatch(e->overrides.catchRequest, *e);
        // An effect with no hits left cannot clash (the clash test stops there at once).
        if (e->hitsLeft != 0) CheckSousai(*e);
    }
    const std::span<CHARA_DATA* const> copy(listed->data(), listed->size());
    for (int i = 0; i < w.effectList.count; ++i) {
        PL_EFFECT* e = w.effectList.At(i, w);
        // An effect with no hits left neither hits nor catches (both tests stop there at once).
        if (!e || e->hitsLeft == 0 || !EffectMovesNow(w, *e)) continue;
        DetectHits(*e, copy);
        CHARA_DATA* root = ResolveObject(e->root);
        if (root && PendingHitCount(*root) == 0) DetectCatchHits(*e, copy);
    }
}

void RunEffectPatternCommands()
{
    CBattleWorld& w = Battle();
    for (int i = 0; i < w.effectList.count; ++i) {
        PL_EFFECT* e = w.effectList.At(i, w);
        // The effect's own work test comes first: most effects have no pattern commands, and are
        // passed without the moves-now test.
        if (e && HasPatternCommandWork(*e, 0) && EffectMovesNow(w, *e)) RunFramePatternCommands(*e, 0);
    }
}

namespace {

// The objects whose command lists are running, innermost last. A command that starts a frame of an
// object already running its list (its own, or one that holds it) does not run that list again:
// otherwise two frames that place each other would recurse without end.
std::array<ObjectId, 16> g_running{};
int g_runningDepth = 0;

void RunFrameCommandList(CHARA_DATA& o)
{
    if (!IsLive(o) || o.changeKind == 0 || o.held || IsBattleFrozen(Battle().g)) return;
    if (g_runningDepth >= int(g_running.size())) return;
    for (int i = 0; i < g_runningDepth; ++i) {
        if (g_running[size_t(i)] == o.id) return;
    }
    g_running[size_t(g_runningDepth++)] = o.id;
    ClearCommandSoundLatch();
    for (int i = 0; o.currentFrame && i < o.currentFrame->EffectCount(); ++i) {
        if (const CJudraEffect* c = o.currentFrame->effectSlots[size_t(i)]) ExecEffectCommand(o, *c);
    }
    o.changeKind = 0;
    --g_runningDepth;
}

} // namespace

void RunEffectFrameCommands()
{
    CBattleWorld& w = Battle();
    for (int i = 0; i < w.effectList.count; ++i) {
        // Most effects ran their frame's list when the frame started (that clears the change kind,
        // and the list then stops at once).
        if (PL_EFFECT* e = w.effectList.At(i, w); e && e->changeKind != 0) RunFrameCommandList(*e);
    }
}

void RunObjectFrameCommands(CHARA_DATA& o)
{
    RunFrameCommandList(o);
}
