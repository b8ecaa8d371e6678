#include "code/btlfunc/motion/btlmove.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/world/btlmath.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/motion/btlpush.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlside.h"
#include "librariesandsdks/dxtools/formats/int32wrap.h"

namespace {

// Parent links come from saved state too: a walk down the children stops at this depth, so a
// corrupt image with a cycle cannot recurse without end.
constexpr int kMaxLinkDepth = 64;

bool IsStandbyFighter(const CHARA_DATA& o) { return IsStandbyPartner(o); }

// Inline: the two decay vectors of every object are stepped every frame.
inline void StepDecay(int32_t& value, int32_t& step)
{
    if (value == 0) {
        step = 0;
        return;
    }
    const int32_t next = AddWrap32(value, step);
    if (next == 0 || (next < 0) != (value < 0)) {
        value = step = 0;
    } else {
        value = next;
    }
}

inline void StepDecayMotion(BTLVECTOR& d)
{
    StepDecay(d.vx, d.ax);
    StepDecay(d.vy, d.ay);
    d.curX = d.vx;
    d.curY = d.vy;
}

int32_t SineAt(int32_t amplitude, int32_t phase, int32_t halfPeriod)
{
    const double s = btlmath::Sin(double(phase) * btlmath::kPi / double(halfPeriod));
    return int32_t(std::lround(double(amplitude) * s));
}

int32_t WaveDelta(const WAVE_RECORD& w)
{
    return (w.mode == 1 && w.period != 0 && w.amplitude != 0) ? w.delta * 128 : 0;
}

void FollowParentMoveAt(CHARA_DATA& o, int depth)
{
    // Most objects have no children: nothing to place, and no world position to work out.
    if (depth > kMaxLinkDepth || o.children.empty()) return;
    const int32_t wx = chara::WorldX(o), wy = chara::WorldY(o);
    for (ObjectId id : o.children) {
        CHARA_DATA* c = ResolveObject(id);
        if (!c || c == &o || !(c->objectFlags & kObjFlagParentMove)) continue;
        c->baseX = wx;
        c->baseY = wy;
        FollowParentMoveAt(*c, depth + 1);
    }
}

void LinkedFollows(CHARA_DATA& o)
{
    if (!o.linkActive) return;
    if (CHARA_DATA* l = ResolveObject(o.linked)) {
        l->baseX = chara::WorldX(o);
        l->baseY = chara::WorldY(o);
    }
}

void PropagateFacingAt(CHARA_DATA& parent, int depth)
{
    if (depth > kMaxLinkDepth) return;
    for (ObjectId id : parent.children) {
        CHARA_DATA* c = ResolveObject(id);
        if (!c || c == &parent || !(c->objectFlags & kObjFlagParentMuki)) continue;
        const uint8_t facing = uint8_t((parent.facing ? 1 : 0) ^ ((c->objectFlags & kObjFlagMukiInvert) ? 1 : 0));
        if (facing == c->facing) continue;
        c->facing = facing;
        if ((c->objectFlags & kObjFlagMukiXPosMove) && (c->objectFlags & kObjFlagParentMove)) {
            c->posX = -c->posX;
            FollowParentMove(*c);
        }
        PropagateFacingAt(*c, depth + 1);
    }
}

} // namespace

namespace chara {

void StartWave(WAVE_RECORD& w, uint8_t mode, int32_t amplitude, int32_t period, float start)
{
    if (mode == 0) return;
    w.mode = mode;
    w.amplitude = amplitude;
    w.period = period;
    w.phase = int32_t(float(period) * start);
    if (mode != 0 && period != 0 && amplitude != 0) {
        w.phase = w.phase - 1 < 0 ? period - 1 : w.phase - 1;
        StepWave(w);
    }
}

void StepWave(WAVE_RECORD& w)
{
    if (w.mode != 1 || w.period == 0 || w.amplitude == 0) return;
    int32_t next = w.phase + 1;
    if (next >= w.period) next = 0;
    // A period of 1 has no half period; it is read as 1 so the wave stays still instead of
    // dividing by zero.
    const int32_t half = std::max(1, w.period / 2);
    w.delta = SineAt(w.amplitude, next, half) - SineAt(w.amplitude, w.phase, half);
    w.phase = next;
}

void ApplyFrameMotion(CHARA_DATA& o, const FRAME_MOTION& m, int16_t vxLimit, const FRAME_SINE* sine)
{
    const int32_t s = o.facing == 0 ? 1 : -1;
    const int xMode = m.mode >> 4, yMode = m.mode & 0xF;
    if (xMode == 1) {
        o.ownMotion.vx = o.ownMotion.ax = o.ownMotion.curX = 0;
        o.sineX = {};
        o.vxLimit = 0;
        o.decayMotion[0].vx = o.decayMotion[0].ax = o.decayMotion[0].curX = 0;
    }
    if (yMode == 1) {
        o.ownMotion.vy = o.ownMotion.ay = o.ownMotion.curY = 0;
        o.sineY = {};
        o.decayMotion[0].vy = o.decayMotion[0].ay = o.decayMotion[0].curY = 0;
    }
    if (xMode != 0) {
        o.ownMotion.vx = AddWrap32(o.ownMotion.vx, s * m.vx);
        o.ownMotion.ax = AddWrap32(o.ownMotion.ax, s * m.ax);
        o.vxLimit = int16_t(s * vxLimit);
    }
    if (yMode != 0) {
        o.ownMotion.vy = AddWrap32(o.ownMotion.vy, m.vy);
        o.ownMotion.ay = AddWrap32(o.ownMotion.ay, m.ay);
    }
    if (sine) {
        StartWave(o.sineX, uint8_t(sine->mode >> 4), s * sine->amplitudeX, sine->periodX, sine->startX);
        StartWave(o.sineY, uint8_t(sine->mode >> 4), sine->amplitudeY, sine->periodY, sine->startY);
    }
}

// Every object moves through here every frame: flattened, so the small motion steps it makes (waves,
// decay, links) are made in place rather than called.
__attribute__((flatten)) void MoveStep(CHARA_DATA& o)
{
    const int32_t vx = AddWrap32(o.ownMotion.vx, WaveDelta(o.sineX));
    const int32_t vy = AddWrap32(o.ownMotion.vy, WaveDelta(o.sineY));
    int32_t dx = AddWrap32(AddWrap32(o.decayMotion[0].vx, o.knockMotion.vx), AddWrap32(vx, o.decayMotion[2].vx));
    int32_t dy = AddWrap32(AddWrap32(vy, o.decayMotion[2].vy), AddWrap32(o.knockMotion.vy, o.decayMotion[0].vy));
    o.lastKnockVx = o.knockMotion.vx;

    const bool noGround = o.IsEffect() && (o.objectFlags & kObjFlagNoGround);
    if (!o.held && !noGround && int64_t(o.posY) + dy > 0) {
        // Only the part of the step before touching the ground moves the object sideways.
        if (dy != 0) dx = int32_t(float(-o.posY) / float(dy) * float(dx));
        o.posX = AddWrap32(o.posX, dx);
        o.posY = 0;
        o.landed = o.landingPending = 1;
        dx = dy = 0;
    }
    o.pendingDx = AddWrap32(o.pendingDx, dx);
    o.pendingDy = AddWrap32(o.pendingDy, dy);
    LinkedFollows(o);
    FollowParentMove(o);

    BTLVECTOR& m = o.ownMotion;
    m.vx = AddWrap32(m.vx, m.ax);
    m.vy = AddWrap32(m.vy, m.ay);
    m.curX = m.vx;
    m.curY = m.vy;
    BTLVECTOR& k = o.knockMotion;
    k.vx = AddWrap32(k.vx, k.ax);
    k.vy = AddWrap32(k.vy, k.ay);
    k.curX = k.vx;
    k.curY = k.vy;
    StepDecayMotion(o.decayMotion[0]);
    StepDecayMotion(o.decayMotion[2]);
    StepWave(o.sineX);
    StepWave(o.sineY);

    // The velocity limit is the speed at which the acceleration stops acting.
    const int32_t limit = o.vxLimit;
    if (limit != 0) {
        bool clamp;
        if (m.ax < 0) clamp = m.vx < limit;
        else if (m.ax > 0) clamp = m.vx > limit;
        else clamp = (m.vx < limit && o.facing == 1) || (m.vx > limit && o.facing == 0);
        if (clamp) m.vx = (limit == 1 || limit == -1) ? 0 : limit;
    }
}

namespace {

// The world x range of the fighters that count for the greatest fighter distance: listed, of the
// fighter class, not on standby, not held, on camera.
struct FIGHTER_EXTENT {
    bool any = false;
    int32_t least = 0, greatest = 0;
    // Whether the fighters stand further apart than the greatest distance: kept with the extent,
    // which every object of a run of effects reads.
    bool tooWide = false;
};

FIGHTER_EXTENT FindFighterExtent()
{
    CBattleWorld& w = Battle();
    FIGHTER_EXTENT e;
    for (int16_t i : w.charaList.FighterEntries()) {
        const CHARA_DATA* f = w.charaList.Valid(i, w);
        if (!f || !f->IsFighter() || IsStandbyFighter(*f) || f->held || (f->existFlags & kExistFlagNoCamera)) continue;
        const int32_t x = WorldX(*f);
        e.least = e.any ? std::min(e.least, x) : x;
        e.greatest = e.any ? std::max(e.greatest, x) : x;
        e.any = true;
    }
    e.tooWide = e.any && int64_t(e.greatest) - e.least > kMaxFighterDistance;
    return e;
}

// An effect with no link and no children: moving it moves nothing else, and the wall and screen
// rules leave it alone, so the fighters' extent is the same before and after it.
bool MovesOnlyItself(const CHARA_DATA& o)
{
    return o.objectClass >= kObjClassEffectMin && KindOf(o) != 1 && !o.linkActive && o.children.empty();
}

// The object's own part of a displacement: its pending step, then the greatest fighter distance
// by the fighters' extent as it stands after that step.
void KeepWithinFighterDistance(CHARA_DATA& o, const FIGHTER_EXTENT& extent)
{
    if (extent.tooWide) {
        if (WorldX(o) == extent.least) o.posX = extent.greatest - kMaxFighterDistance;
        if (WorldX(o) == extent.greatest) o.posX = extent.least + kMaxFighterDistance;
    }
    o.pendingDx = o.pendingDy = 0;
}

void StepByPending(CHARA_DATA& o)
{
    o.posX = AddWrap32(o.posX, o.pendingDx);
    o.posY = AddWrap32(o.posY, o.pendingDy);
}

// The first sweep's displacement of an object that moves only itself (MovesOnlyItself): it has
// no link or children to carry along, and the wall and screen rules leave it alone, so its own
// part is the whole of it.
void DisplaceOnlyItself(CHARA_DATA& o, const FIGHTER_EXTENT& extent)
{
    StepByPending(o);
    KeepWithinFighterDistance(o, extent);
}

} // namespace

bool ApplyPendingDisplacement(CHARA_DATA& o, bool secondSweep)
{
    if (secondSweep && o.pendingDx == 0 && o.pendingDy == 0) return false;
    StepByPending(o);
    KeepWithinFighterDistance(o, FindFighterExtent());
    LinkedFollows(o);
    FollowParentMove(o);
    if (secondSweep) return false;
    CheckWallBound(o);
    ClampToScreen(o, false);
    return true;
}

void CheckWallBound(CHARA_DATA& o)
{
    if (o.objectClass >= kObjClassEffectMin || !IsInKnockBack(o) || o.held || (o.existFlags & kExistFlagNoWall) ||
        o.hitStop != 0 || o.landed)
        return;
    const BTLVECTORSTEP* step = RunningStep(o);
    if (!step || !(step->flags & kStepBoundWall)) return;

    CBtlCamera& cam = GetBattleCamera();
    int32_t left, right;
    if (step->flags & kStepBoundWallStageSide) {
        right = cam.StageLimit();
        left = -right;
    } else {
        std::tie(left, right) = cam.GetViewXRange();
    }
    const int32_t x = WorldX(o), v = o.knockMotion.vx;
    int side = 0;
    if (v <= 0 && x <= left) side = 1;
    if (v >= 0 && x >= right) side = -1;
    if (side == 0) return;

    if (!RequestMove(o, "Mv_Bound", 0)) return;
    // Without the battle's standard script table there is no wall-bound rule to ask.
    if (!Battle().Scripts().HasRootTable("Battle_Std")) return;
    int32_t vector = GetWallboundVector(uint32_t(o.knockState.words[kBoundWordStatus]));
    if (vector == -1) vector = Battle().Scripts().CallRootEvent("Battle_Std", "GetWallBoundVector", -1);
    if (vector == -1) return;
    const uint32_t firstStepFlags = StartWallBound(o, vector, side == -1);
    if (!(firstStepFlags & kStepNoBoundMutekiPlus)) ++o.wallCount;
    // A wall hit shakes the screen vertically for 16 frames.
    cam.SetQuake(16, 0, 0);
    SetHitStop(o, 10, false);
    o.hitStopDelay = 1;
    o.posX = AddWrap32(o.posX, side == 1 ? 64 : -64);
    FollowParentMove(o);
}

void ClampToScreen(CHARA_DATA& o, bool accumulate)
{
    if (KindOf(o) != 1 || IsStandbyFighter(o) || o.held || (o.existFlags & kExistFlagNoWall)) return;
    const auto [left, right] = GetBattleCamera().GetGoalXRange();
    bool clamped = false;
    if (o.posX < left) {
        if (accumulate) o.pendingDx = AddWrap32(o.pendingDx, o.posX - left);
        o.posX = left;
        clamped = true;
    }
    if (o.posX > right) {
        if (accumulate) o.pendingDx = AddWrap32(o.pendingDx, o.posX - right);
        o.posX = right;
        clamped = true;
    }
    if (!clamped) return;

    int32_t h = o.lastKnockVx;
    const BTLVECTORSTEP* step = RunningStep(o);
    CHARA_DATA* a = ResolveObject(o.lastHit);
    if (h != 0 && IsInKnockBack(o) && step && o.knockState.words[kBoundWordFramesInStep] < step->vector_returntime && a &&
        a->IsActive()) {
        if (a->IsEffect()) a = (a->objectFlags & kObjFlagToParentStop) ? ResolveObject(a->owner) : nullptr;
        if (a && a->IsFighter()) {
            const int32_t ax = WorldX(*a);
            if (ax > left && ax < right) {
                const int32_t p = ax - h;
                if (p > right) h = right - p;
                else if (p < left) h = left - p;
                if (h != 0) a->pendingDx = AddWrap32(a->pendingDx, int32_t(int64_t(h) * step->vector_returnvalue / -100));
            }
        }
    }
    FollowParentMove(o);
}

bool TurnToEnemy(CHARA_DATA& o)
{
    return TurnToward(o, FindNearestEnemy(o, 0, 0));
}

uint8_t FacingAtSameX(const CHARA_DATA& o, const CHARA_DATA& e)
{
    const int32_t mine = PositionBufferRank(o, 0), theirs = PositionBufferRank(e, 0);
    return mine < theirs ? 0 : mine > theirs ? 1 : o.facing;
}

} // namespace chara

// Twice a frame over every listed object: flattened, so each object's displacement and its wall and
// screen tests are made in place rather than called.
__attribute__((flatten)) void ApplyPendingMoves(bool onlyNew)
{
    CBattleWorld& w = Battle();
    std::array<ObjectId, kCharaListCapacity> moved;
    size_t count = 0;
    chara::FIGHTER_EXTENT extent;
    bool extentKnown = false;
    for (int i = 0; i < w.charaList.count; ++i) {
        CHARA_LIST_ENTRY& e = w.charaList.entries[size_t(i)];
        // The sweep of new objects reads the entry's mark before resolving it: most are not new.
        if (onlyNew && !(e.flags & kCharaListAdded)) continue;
        CHARA_DATA* o = w.charaList.Valid(i, w);
        if (!o) continue;
        if (onlyNew) e.flags &= uint8_t(~kCharaListAdded);
        // The fighters' extent is found once for a run of objects that move only themselves (it
        // cannot change over such a run) and again after any other object's move.
        if (chara::MovesOnlyItself(*o)) {
            if (!extentKnown) extent = chara::FindFighterExtent();
            extentKnown = true;
            chara::DisplaceOnlyItself(*o, extent);
        } else {
            chara::ApplyPendingDisplacement(*o, false);
            extentKnown = false;
        }
        if (count < moved.size()) moved[count++] = o->id;
    }
    if (onlyNew) return;
    // The second sweep moves only the objects that another's move left a displacement; most have none.
    for (size_t i = 0; i < count; ++i) {
        CHARA_DATA* o = w.Object(moved[i]);
        if (o && (o->pendingDx != 0 || o->pendingDy != 0)) chara::ApplyPendingDisplacement(*o, true);
    }
}

void FollowParentMove(CHARA_DATA& o)
{
    // Asked after every move of every object; most have no children, and the walk is not entered.
    if (!o.children.empty()) FollowParentMoveAt(o, 0);
}

void PropagateFacingToChildren(CHARA_DATA& parent)
{
    PropagateFacingAt(parent, 0);
}

void SetOwnedEffectsFacing(CHARA_DATA& owner)
{
    CBattleWorld& w = Battle();
    for (int i = 0; i < kEffectPoolSize; ++i) {
        if (!w.EffectInUse(i)) continue;
        PL_EFFECT& e = w.Effect(i);
        if (e.owner != owner.id || !(e.objectFlags & kObjFlagParentMuki)) continue;
        const uint8_t facing = owner.facing == 255 ? uint8_t(e.facing ? 0 : 1) : owner.facing;
        const bool changed = facing != e.facing;
        e.facing = e.requestedFacing = facing;
        if (!changed) continue;
        e.input.MirrorDirections();
        e.rawInput.MirrorDirections();
        e.framesSinceTurn = 0;
        if (e.objectFlags & kObjFlagMukiXPosMove) e.posX = int32_t(2 * int64_t(owner.posX) - e.posX);
    }
}

// ---- round start and frame motion ----

void StartRoundView()
{
    GetBattleCamera().Reset();
    UpdatePositionBuffers(true);
}

void chara::ApplyFrameMotion(CHARA_DATA& o)
{
    const CJudraFrame* f = o.currentFrame;
    if (!f || !f->state || !f->state->move) return;
    const CJudraState& st = *f->state;
    const CJudraMove& mv = *st.move;
    // Pair A holds the velocities, pair B the accelerations; the extra record is the sine record.
    const FRAME_MOTION motion{mv.flags, mv.pairA[0], mv.pairA[1], mv.pairB[0], mv.pairB[1]};
    std::optional<FRAME_SINE> sine;
    if (st.extra) {
        const CJudraStateExtra& e = *st.extra;
        sine = FRAME_SINE{e.value, e.words[0], e.words[1], e.words[2], e.words[3], e.floats[0], e.floats[1]};
    }
    ApplyFrameMotion(o, motion, st.asmx, sine ? &*sine : nullptr);
}
