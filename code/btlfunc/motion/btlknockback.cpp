/*
 * Carries an object through its knock-back, one vector step after another, from the hit to a
 * recovery or the end of the vector. A hit, a wall or a forced release fills knockRequest;
 * AdvanceBoundState sees its request flag and asks for a bound move, and StartKnockBack later sets
 * pattern, motion and recovery time from knockState, which must hold the request by then. On later
 * frames AdvanceBoundState counts the step down, and a timeout or a landing leads to
 * NextVectorStep. The recovery checks read the same running record, and EndKnockBackState clears
 * what belonged to the combo.
 */
#include "code/btlfunc/motion/btlknockback.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "code/btlfunc/effects/btleffect.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlobjecttree.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/input/cmdmatch.h"
#include "code/btlfunc/com/btlcomreflexes.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

// Both records are flat arrays of words, addressed in this code by the kBoundWord constants; the
// reference form allows chained assignment to two words.
int32_t& W(BOUND_RECORD& r, int word) { return r.words[size_t(word)]; }
int32_t W(const BOUND_RECORD& r, int word) { return r.words[size_t(word)]; }

PLAYER_DATA* OwningPlayer(const CHARA_DATA& o) { return o.GetRootPlayer(); }

// Only a fighter can be on standby: for another object the result is false even if its root player
// has bit 4 set. Both recovery checks refuse a standby fighter.
bool KnockbackIsStandby(const CHARA_DATA& o)
{
    const PLAYER_DATA* p = OwningPlayer(o);
    return o.IsFighter() && p && (p->playerFlags & 4);
}

bool HasKoFinish(const CHARA_DATA& o)
{
    PLAYER_DATA* p = OwningPlayer(o);
    return p && KoFinishKind(*p) != 0;
}

// The root whose special gauge keeps the combo words: the owner when set, else the object.
CHARA_DATA& GaugeRoot(CHARA_DATA& o)
{
    CHARA_DATA* owner = ResolveObject(o.owner);
    return owner ? *owner : o;
}

// A pattern number in the table wins, and 0 means the name has to be looked up. The result may be
// no usable pattern, so callers that must keep an earlier reaction store it only when it is above
// 0.
int32_t StepReaction(CHARA_DATA& o, const BTLVECTORSTEP& s, bool guard)
{
    const int32_t number = guard ? s.guardPatternNumber : s.hitPatternNumber;
    if (number != 0) return number;
    return chara::FindPatternByName(o, guard ? s.guardPatternName : s.hitPatternName);
}

bool KnockbackIsComputer(const CHARA_DATA& o) { return o.controlByte == 1; }

} // namespace

// True while the step after the current one lies inside the table: with three steps, step 1 gives
// 3 > 2 and step 2 gives 3 > 3, which is false. The sum is made in 64 bits so that the largest
// step number cannot overflow. A missing status is judged like an empty table.
bool HasNextVectorStep(const BOUND_RECORD& record)
{
    const int32_t step = W(record, kBoundWordStep);
    const BTLVECTORSTATUS* status = GetVectorStatus(uint32_t(W(record, kBoundWordStatus)));
    if (!status) return int64_t(step) + 1 < 0;
    return int64_t(status->tbl.size()) > int64_t(step) + 1;
}

const BTLVECTORSTEP* FindStep(uint32_t status, uint32_t step) { return GetVectorStep(status, step); }

namespace {

// The value of a {threshold, value} table for `key`: 0 when the key is 0 or the table is empty;
// else the value of the first pair but the last whose threshold is at most the key, else the
// last pair's value (its threshold is not compared).
int32_t LookupReduction(const std::vector<std::array<int32_t, 2>>& table, int32_t key)
{
    if (key == 0 || table.empty()) return 0;
    // The first fit wins, so thresholds have to run from high to low. With {50, 3}, {20, 2}, {0,
    // 1} a key of 30 fails 50, meets 20 and gives 2; a key of 10 fails both and takes the last
    // value, 1.
    for (size_t i = 0; i + 1 < table.size(); ++i) {
        if (table[i][0] <= key) return table[i][1];
    }
    return table.back()[1];
}

} // namespace

// Shortens a time by the table value but never below half: 20 less 15 would be 5 and becomes 10.
// Times under 1 pass unchanged, since zero and negative values are not durations to shorten, and
// so does a time whose object has no player or definition.
int32_t ScaleRecoveryTime(int32_t kind, const CHARA_DATA& o, int32_t time, int32_t percent)
{
    if (time < 1) return time;
    const PLAYER_DATA* p = o.GetRootPlayer();
    const CHARA_DEFINITION* def = p ? p->GetCharaDef() : nullptr;
    if (!def) return time;
    // A ground knock-back shortens by the character's ground table, an air one by its air table.
    int32_t reduction = 0;
    if (kind == 1) reduction = LookupReduction(def->cpVecMinusGround, percent);
    else if (kind == 2) reduction = LookupReduction(def->cpVecMinusAir, percent);
    return std::max(time - reduction, time / 2);
}

// Uses the air table whatever the knock-back kind; StartKnockBack calls it to shorten the air
// recovery time by combo points.
int32_t LookupComboPointReduction(const CHARA_DEFINITION* definition, int32_t key)
{
    return definition ? LookupReduction(definition->cpVecMinusAir, key) : 0;
}

// Replaces any waiting request with this vector step. It starts no move itself: the request flag
// makes AdvanceBoundState do so on its next call. A missing step still gives a valid request, of
// ground kind 1 and with time 0.
void HIT_VECTOR_REQUEST::Apply(CHARA_DATA& o) const
{
    const BTLVECTORSTEP* s = FindStep(uint32_t(vector), uint32_t(step));
    BOUND_RECORD& req = o.knockRequest;
    req = BOUND_RECORD{};
    const int32_t kind = (s && s->vector_type != 0) ? 2 : 1;
    int32_t t = s ? s->vector_time : 0;
    // Flag 0x10000 keeps the table's time; otherwise comboCorrection is the key into the reduction
    // table.
    if (s && !(flags & 0x10000)) t = ScaleRecoveryTime(kind, o, t, o.comboCorrection);
    W(req, kBoundWordRequestFlag) = 1;
    W(req, kBoundWordStatus) = vector;
    W(req, kBoundWordStep) = step;
    W(req, kBoundWordFramesLeft) = W(req, kBoundWordStepTime) = t;
    W(req, kBoundWordVectorState) = kind;
    W(req, kBoundWordDown) = (s && (s->flags & kStepDown)) ? 1 : 0;
    W(req, kBoundWordWallSide) = facing;
    // Only these bits are read again in StartKnockBack; 0x10, 0x20, 0x40 and 0x4000 act in
    // ReleaseAndApply and are dropped here.
    W(req, kBoundWordRequestFlags) = int32_t((flags & 3) | (flags & 0x10000) | (flags & 0x8000));
    if (s) {
        // The record was just cleared, so without a positive reaction the word stays 0.
        const int32_t reaction = StepReaction(o, *s, false);
        if (reaction > 0) W(req, kBoundWordReaction) = reaction;
    }
    o.invincibility.fill(0);
    o.landed = o.landingPending = 0;
}

// Ends a hold and puts the held object's recovery state back to its defaults. It does not queue
// the vector, so a caller that wants the knock-back also calls Apply, as ForceRecoveryVector does.
// The holder may be null; then only the held side is reset.
int HIT_VECTOR_REQUEST::ReleaseAndApply(CHARA_DATA* holder, CHARA_DATA& held) const
{
    if (holder) {
        // The link is cleared on the holder's owner as well as on the holder itself, so neither
        // still names the released object.
        CHARA_DATA* owner = ResolveObject(holder->owner);
        (owner ? *owner : *holder).linked = 0;
        holder->linked = 0;
        holder->linkActive = 0;
    }
    // The defaults come first because the flags and the time below override some of them:
    // surgeByte, for one, is cleared here and set again by 0x4000.
    held.airRecoveryTime = -1;
    held.held = 0;
    held.recoveryScaling = held.airRecoveryAllowed = held.groundRecoveryAllowed = held.wallRecoveryAllowed = 1;
    held.recoverByte = 0;
    held.hitStop = 0;
    held.overrides.hitThrough = 0;
    held.vectorFrames[0] = 0;
    held.surgeByte = 0;
    held.contactFlags = held.lastContactFlags = 0;
    if (holder && holder->IsFighter()) {
        if (PLAYER_DATA* p = OwningPlayer(*holder)) {
            p->perCombo.fill(0);
            p->lastHitIndex = -1;
        }
    }
    held.angle.fill(0);
    if (flags & 0x20) held.wallRecoveryAllowed = 0;
    if (flags & 0x10) held.groundRecoveryAllowed = 0;
    if (flags & 0x40) held.wallCount = 10;
    if (flags & 0x4000) held.surgeByte = 1;
    // A negative time keeps the defaults, so the vector's own recovery time will count. Zero
    // forbids air recovery, and a positive time is stored within 16 bits, so 40000 becomes 32767.
    // Flag 0x10000 switches scaling off only together with a time of 0 or more.
    if (time >= 0) {
        if (flags & 0x10000) held.recoveryScaling = 0;
        if (time == 0) held.airRecoveryAllowed = 0;
        else held.airRecoveryTime = int16_t(std::clamp(time, int32_t(INT16_MIN), int32_t(INT16_MAX)));
    }
    return 1;
}

namespace chara {

// Null both outside a knock-back and when the running status or step has no table entry, so
// callers need one test.
const BTLVECTORSTEP* RunningStep(const CHARA_DATA& o)
{
    if (!IsInKnockBack(o)) return nullptr;
    return FindStep(uint32_t(W(o.knockState, kBoundWordStatus)), uint32_t(W(o.knockState, kBoundWordStep)));
}

bool RunningStepHasFlag(const CHARA_DATA& o, uint32_t mask)
{
    if (!IsInKnockBack(o)) return false;
    return HasVectorStepFlag(uint32_t(W(o.knockState, kBoundWordStatus)), uint32_t(W(o.knockState, kBoundWordStep)), mask);
}

// Picks the move from knockRequest, which must be complete before the call. Guard comes first,
// then a negative reaction as a capture, then the status number: status 12 asks for Mv_Bound_0012
// and falls back to Mv_Bound if the scripts have no such move.
void StartBoundMove(CHARA_DATA& o)
{
    const BOUND_RECORD& r = o.knockRequest;
    char name[32];
    if (W(r, kBoundWordGuard)) {
        std::snprintf(name, sizeof name, "Mv_Guard");
    } else if (W(r, kBoundWordReaction) < 0) {
        std::snprintf(name, sizeof name, "Mv_Bound_Capture");
    } else {
        std::snprintf(name, sizeof name, "Mv_Bound_%04d", W(r, kBoundWordStatus));
        if (!Battle().Scripts().HasMove(o, name)) std::snprintf(name, sizeof name, "Mv_Bound");
    }
    RequestMove(o, name, kBoundMovePriority);
}

// Queues the step after the running one and asks for its move; false means the vector has no
// further step. Called when a step's time runs out and on landing.
bool NextVectorStep(CHARA_DATA& o)
{
    BOUND_RECORD& run = o.knockState;
    const BTLVECTORSTEP* current = FindStep(uint32_t(W(run, kBoundWordStatus)), uint32_t(W(run, kBoundWordStep)));
    const bool nextNoDown = current && (current->flags & kStepNextNoDown);
    if (!HasNextVectorStep(run)) {
        // With no step left the object counts as down, unless the last step's flag forbids it.
        if (!nextNoDown) W(run, kBoundWordDown) = 1;
        return false;
    }
    BOUND_RECORD& req = o.knockRequest;
    // Copying the running record carries over the guard word, wall side, request flags and the
    // frames spent in the whole vector; only the words of the single step are set anew below.
    req = run;
    W(req, kBoundWordStep) += 1;
    const BTLVECTORSTEP* s = FindStep(uint32_t(W(req, kBoundWordStatus)), uint32_t(W(req, kBoundWordStep)));
    const int32_t kind = (s && s->vector_type != 0) ? 2 : 1;
    int32_t t = s ? s->vector_time : 0;
    // Here scaling depends on a flag of the step, whereas Apply scales unless the request forbids
    // it.
    if (s && (s->flags & kStepUseComboPoint)) t = ScaleRecoveryTime(kind, o, t, o.comboCorrection);
    W(req, kBoundWordFramesLeft) = t;
    W(req, kBoundWordStepTime) = t;
    W(req, kBoundWordFramesInStep) = 0;
    W(req, kBoundWordDown) = (s && (s->flags & kStepDown)) ? 1 : 0;
    W(req, kBoundWordVectorState) = kind;
    if (s) {
        const int32_t reaction = StepReaction(o, *s, W(req, kBoundWordGuard) != 0);
        // Without a pattern of its own the step keeps the reaction copied from the step before.
        if (reaction > 0) W(req, kBoundWordReaction) = reaction;
    }
    StartBoundMove(o);
    const bool stepNextNoDown = s && (s->flags & kStepNextNoDown);
    // req already holds the new step number, so this asks whether the new step is the last: with
    // three steps, moving from 1 to 2 sets the down word.
    if (!stepNextNoDown && !HasNextVectorStep(req)) W(run, kBoundWordDown) = 1;
    return true;
}

// The per-frame driver. It takes a waiting request first, even during hit stop, and then counts
// the running step.
void AdvanceBoundState(CHARA_DATA& o)
{
    BOUND_RECORD& run = o.knockState;
    if (W(o.knockRequest, kBoundWordRequestFlag)) {
        // An object neither in knock-back nor held is at the start of a new combo, so the gauge's
        // combo word restarts. flagA keeps that to once until EndKnockBackState clears it.
        if (!IsInKnockBack(o) && !o.held) {
            SP_GAUGE& g = GaugeRoot(o).gauge;
            if (!g.flagA) {
                g.flagA = 1;
                g.wordA = 0;
            }
        }
        o.overrides.flagWord |= 0x80000000u;
        if (PLAYER_DATA* p = o.GetRootPlayer()) {
            p->perCombo.fill(0);
            p->lastHitIndex = -1;
        }
        StartBoundMove(o);
        ::EraseChildren(o, 1, 0);
        // vectorFrames[0] is the clock that CanAirRecover compares with the recovery time.
        // StartKnockBack clears vectorRestart for steps that must let the clock run on.
        if (o.vectorRestart) o.vectorFrames[0] = 0;
    }
    // Hit stop freezes the counters below together, so a step loses no time to it.
    if (W(run, kBoundWordVectorState) == 0 || o.hitStop != 0) return;
    W(run, kBoundWordFramesInStep) += 1;
    W(run, kBoundWordFramesInVector) += 1;
    for (int16_t& f : o.vectorFrames) f = int16_t(f + 1);
    // A step whose time is 0 or less has no timed end and lasts until something else, such as a
    // landing, moves it on.
    if (W(run, kBoundWordFramesLeft) <= 0) return;
    // A held object keeps its remaining time while the other counters run. Otherwise a step with 3
    // frames left goes 2, 1, 0 and changes on the third call.
    if (!o.held) W(run, kBoundWordFramesLeft) -= 1;
    if (W(run, kBoundWordFramesLeft) > 0) return;
    if (!NextVectorStep(o)) {
        // The vector is used up, so the running move is asked to finish.
        o.currentMove.words[kMoveFinalizeWord] = kFinalizeRequested;
        o.currentMove.words[kMoveFinalizeWord + 1] = 0;
    }
}

bool AdvanceVectorOnLanding(CHARA_DATA& o)
{
    if (!IsInKnockBack(o)) return false;
    // Motion stops before the next step is sought, so a vector that ends here does not slide on.
    o.knockMotion.vx = o.knockMotion.ax = o.knockMotion.vy = o.knockMotion.ay = 0;
    // With no step left the state becomes the ground kind, which also shuts out
    // CheckGroundRecover, as that needs state 2.
    if (!NextVectorStep(o)) W(o.knockState, kBoundWordVectorState) = 1;
    // A count of 1 or more frees the object from the height test in CanAirRecover.
    if (!RunningStepHasFlag(o, kStepNoBoundMutekiPlus)) o.wallCount = uint8_t(o.wallCount + 1);
    return true;
}

// Queues step 0 of a wall vector with the table's time unscaled, and leaves the start of the move
// to AdvanceBoundState. Returns the step's flags, or 0 when the step is missing; the request is
// queued in both cases.
uint32_t StartWallBound(CHARA_DATA& o, int32_t vector, bool rightWall)
{
    BOUND_RECORD& req = o.knockRequest;
    req = BOUND_RECORD{};
    const BTLVECTORSTEP* s = FindStep(uint32_t(vector), 0);
    W(req, kBoundWordStatus) = vector;
    W(req, kBoundWordStep) = 0;
    W(req, kBoundWordVectorState) = (s && s->vector_type != 0) ? 2 : 1;
    if (s) {
        const int32_t reaction = StepReaction(o, *s, false);
        if (reaction > 0) W(req, kBoundWordReaction) = reaction;
        W(req, kBoundWordFramesLeft) = W(req, kBoundWordStepTime) = s->vector_time;
    }
    W(req, kBoundWordWallSide) = rightWall ? 1 : 0;
    W(req, kBoundWordRequestFlag) = 1;
    return s ? s->flags : 0;
}

// Frees a fighter from a hold by force and sends it off with one fixed vector, without needing a
// holder.
void ForceRecoveryVector(CHARA_DATA& o)
{
    // The fixed recovery request: status 12, step 0, toward the side the fighter faces.
    static bool logged = false;
    const BTLVECTORSTEP* s = FindStep(kStuckReleaseStatus, 0);
    if (!s && !logged) {
        LogDataError(__func__, __LINE__, "vector status %u step 0 is missing; held fighters are released without it",
                     kStuckReleaseStatus);
        logged = true;
    }
    HIT_VECTOR_REQUEST request;
    request.vector = int32_t(kStuckReleaseStatus);
    // Facing 0 gives side 1, for which StartKnockBack reverses the horizontal motion.
    request.facing = o.facing == 0 ? 1 : 0;
    request.ReleaseAndApply(nullptr, o);
    request.Apply(o);
    BOUND_RECORD& req = o.knockRequest;
    W(req, kBoundWordReaction) = s ? (s->hitPatternNumber != 0 ? s->hitPatternNumber : FindPatternByName(o, s->hitPatternName)) : 0;
    W(req, kBoundWordGuard) = 0;
    W(req, kBoundWordRequestFlag) = 1;
    // The base offset is folded into the position before it is cleared, so the object does not
    // jump. Up is negative, so the last line lifts a position below 0 to the ground: -100 plus 300
    // gives 200, which becomes 0.
    o.posX = AddWrap32(o.posX, o.baseX);
    o.posY = AddWrap32(o.posY, o.baseY);
    o.baseX = o.baseY = 0;
    o.posY = std::min(o.posY, 0);
}

// Finds holds that nobody is carrying out any more. A suspect call adds 10 and a normal one takes
// 1 away, so brief doubt fades while lasting doubt passes the limit and forces a release.
void StepStuckRelease(CHARA_DATA& o)
{
    if (!o.IsFighter()) return;
    CBattleWorld& w = Battle();
    bool suspect = false;
    if (o.held) {
        bool effectHolder = false, busyFighter = false;
        for (int i = 0; i < w.charaList.count; ++i) {
            CHARA_DATA* p = w.charaList.Valid(i);
            if (!p || p->linked != o.id) continue;
            if (p->IsEffect()) effectHolder = true;
            else if (p->IsFighter() && !IsMoveAble(*p)) busyFighter = true;
        }
        // A hold is believed while some object linked to this fighter is an effect, or a fighter
        // still busy in a move.
        suspect = !effectHolder && !busyFighter;
    }
    CHARA_DATA* r = ResolveObject(o.linked);
    if (r) {
        // The reverse view: this fighter links to something that is no fighter, or to one that is
        // free to move. For a sound link r becomes null, so that the release below leaves the
        // target alone.
        if (!r->IsFighter() || (!r->held && IsMoveAble(*r))) suspect = true;
        else r = nullptr;
    }
    if (suspect) {
        o.stuckCounter += 10;
        if (o.stuckCounter > kStuckReleaseLimit) {
            ForceRecoveryVector(o);
            if (r) {
                o.linked = 0;
                ForceRecoveryVector(*r);
            }
            o.stuckCounter = 0;
        }
    } else if (o.stuckCounter > 0) {
        --o.stuckCounter;
    }
}

// Puts the running step into effect: pattern, motion, effect and, for the air kind, the time after
// which recovery is allowed. It reads knockState, not the request.
void StartKnockBack(CHARA_DATA& o)
{
    PLAYER_DATA* p = OwningPlayer(o);
    BOUND_RECORD& run = o.knockState;
    const uint32_t s = uint32_t(W(run, kBoundWordStatus));
    const uint32_t i = uint32_t(W(run, kBoundWordStep));
    ChangePattern(o, W(run, kBoundWordReaction), 0);
    // v is a copy of the table row, so the reversals below do not touch the shared data.
    BTLVECTOR v = GetVectorStepRow(s, i);
    const int32_t flags = W(run, kBoundWordRequestFlags);
    if (W(run, kBoundWordWallSide) == 1) {
        v.vx = -v.vx;
        v.ax = -v.ax;
    }
    // Bit 1 removes horizontal motion, and bit 2 reverses it on top of the wall side: 500 with
    // side 1 and bit 2 goes to -500 and back to 500.
    if (flags & 1) v.vx = v.ax = v.curX = 0;
    if (flags & 2) {
        v.vx = -v.vx;
        v.ax = -v.ax;
    }
    if (const BTLVECTORSTATUS* status = GetVectorStatus(s); p && status && status->hitflag_set >= 0) {
        // The remainder keeps the shift inside 32 bits: 35 sets bit 3. A negative number sets
        // none.
        HitFlagMask(*p) |= 1u << (status->hitflag_set % 32);
    }
    o.knockMotion = v;
    o.vxLimit = 0;
    const BTLVECTORSTEP* step = FindStep(s, i);
    if (const std::string* effect = GetVectorStepOutEffect(s, i); effect && !effect->empty()) {
        const int32_t pattern = FindPatternByName(Battle().CommonEffectPlayer(), *effect);
        if (pattern >= 0) SpawnCommonEffect(o, CJudraEffect{8, pattern, {0, 0, 64, 4096}});
    }
    int32_t t = step ? step->ukemitime : 0;
    // A ground step leaves the air recovery fields as they are.
    if (W(run, kBoundWordVectorState) != 2) {
        o.guardCompanion = 0;
        return;
    }
    // -1 forbids air recovery. Lower values keep the present time and clock, and those under -1000
    // add the excess: -1005 turns a time of 20 into 25.
    if (t == -1) {
        o.airRecoveryAllowed = 0;
    } else if (t < -1) {
        if (t < -1000 && o.airRecoveryTime > 0) o.airRecoveryTime = int16_t(o.airRecoveryTime - t - 1000);
        o.vectorRestart = 0;
    } else {
        // A time already set on the object, by a release or an earlier step, goes before the
        // table's.
        if (o.airRecoveryTime > 0) t = o.airRecoveryTime;
        if (!(flags & 0x10000) && o.recoveryScaling) {
            // Combo points shorten the time down to a floor: 20 less 15 gives 5, raised to half,
            // 10. With 0x8000 on an object not held the floor is 4, and 5 stands.
            int32_t floor = std::max(4, t / 2);
            if (!o.held && (flags & 0x8000)) floor = 4;
            if (p && t > 0) t -= LookupComboPointReduction(p->GetCharaDef(), ComboPoint(o));
            t = std::max(t, floor);
        }
        o.airRecoveryTime = int16_t(std::clamp(t, int32_t(INT16_MIN), int32_t(INT16_MAX)));
        o.vectorRestart = 1;
    }
    // The minimum skips negative times, which mean no recovery. The ban at the end comes last so
    // that no time set above survives it.
    if (o.airRecoveryTime >= 0 && o.airRecoveryTime < o.minAirRecoveryTime) o.airRecoveryTime = o.minAirRecoveryTime;
    o.guardCompanion = 0;
    if (!o.airRecoveryAllowed) o.airRecoveryTime = -1;
}

// Returns 0 for no, 1 when recovery is due but moveState is 0, and 2 when it can start. With peek
// the recovery marks stay untouched, so a caller can ask without side effects.
int CanAirRecover(CHARA_DATA& o, bool peek)
{
    if (!o.airRecoveryAllowed || KnockbackIsStandby(o) || o.guardFlag != 0 || HasKoFinish(o)) return 0;
    // The clock has to reach the time: with a time of 10, frame 9 is refused and frame 10
    // accepted.
    if (o.airRecoveryTime < 0 || o.vectorFrames[0] < o.airRecoveryTime) return 0;
    if (o.PositionState() != 1) return 0;
    // Without a bounce counted the object must be higher than 2048 units: -2048 is refused, -2049
    // passes.
    if (o.wallCount < 1 && WorldY(o) >= -2048) return 0;
    if (!peek) RecoveryMarks(o) |= 3;
    return o.moveState != 0 ? 2 : 1;
}

// Turns the input into a recovery direction: 0 neutral, 1 or 2 for the sides, 3 for up or down,
// and -1 when no recovery press is in force.
int ChooseRecoveryDirection(CHARA_DATA& o, int32_t& direction, int32_t& kind)
{
    const int32_t k = int32_t(CHARA_INPUT::Direction(o.input.current));
    const CBtlComDat_Reader* com = KnockbackIsComputer(o) ? ComReaderOf(o) : nullptr;
    const int32_t comChoice = com ? com->airRecoveryChoice : 0;
    if (RecoveryInputCounter(o) == 0) {
        bool recognised = false;
        if (KnockbackIsComputer(o)) {
            // A nonzero choice implies that com is not null, so the timer can be read.
            recognised = comChoice != 0 && com->airRecoveryTimer == 1;
        } else if (PLAYER_DATA* p = OwningPlayer(o); p && !p->inputLock) {
            for (const CMD_PATTERN& pattern : BuiltinCommandPatterns().air_recovery) {
                if (MatchCommandOnHistory(p->history, pattern)) {
                    recognised = true;
                    break;
                }
            }
        }
        if (!recognised) {
            direction = -1;
            kind = k;
            return -1;
        }
        // One press stays in force for four calls of CheckAirRecover, which counts this down
        // before it asks: 4, 3, 2, 1. The stick is read anew on each of them, so the direction may
        // still change after the press.
        RecoveryInputCounter(o) = 4;
    }
    int32_t b = k;
    if (KnockbackIsComputer(o)) {
        static constexpr int32_t kByKind[] = {0, 0, 4, 6};
        b = (comChoice >= 1 && comChoice <= 3) ? kByKind[comChoice] : 0;
    }
    // The sides are relative to the enemy, so the same stick side gives 1 or 2 depending on the
    // facing.
    const bool facingEnemy = o.facing == o.enemyFacing;
    int32_t d = 0;
    switch (b) {
    case 1: case 4: case 7: d = facingEnemy ? 2 : 1; break;
    case 2: case 8: d = 3; break;
    case 3: case 6: case 9: d = facingEnemy ? 1 : 2; break;
    default: d = 0; break;
    }
    direction = d;
    kind = b;
    return d;
}

// Tries to start an air recovery, once per call.
bool CheckAirRecover(CHARA_DATA& o)
{
    if (!IsInKnockBack(o) || o.held) return false;
    if (RecoveryInputCounter(o) != 0) --RecoveryInputCounter(o);
    int32_t direction = -1, kind = 0;
    // Input is read before the permission test, so a press made slightly too early is kept in the
    // counter and can still succeed.
    ChooseRecoveryDirection(o, direction, kind);
    if (!CanAirRecover(o, false)) return false;
    if (CBtlComDat_Reader* com = KnockbackIsComputer(o) ? ComReaderOf(o) : nullptr) RollAirRecoveryTiming(*com);
    if (o.moveState == 0 || RecoveryInputCounter(o) == 0) return false;
    if (!RequestMove(o, "Mv_Recover", 0)) return false;
    // Direction and stick are handed over only once the move has been accepted.
    o.SetComInput({direction, kind});
    return true;
}

// Tries to start a ground recovery; it needs the air kind of vector and a running step that allows
// it.
bool CheckGroundRecover(CHARA_DATA& o)
{
    const int32_t state = W(o.knockState, kBoundWordVectorState);
    if (state == 0 || o.hitStop != 0 || HasKoFinish(o) || state != 2) return false;
    const BTLVECTORSTEP* e = RunningStep(o);
    if (!e) return false;
    // -255 in the table allows recovery even where the object's own permission is off, while other
    // negative numbers forbid it.
    if (!o.groundRecoveryAllowed && e->ground_ukemi_num != -255) return false;
    if (e->ground_ukemi_num < 0 && e->ground_ukemi_num != -255) return false;
    // The marks are set as soon as the step allows recovery, before standby and input are looked
    // at.
    RecoveryMarks(o) |= 3;
    if (KnockbackIsStandby(o)) return false;
    int32_t kind = 0;
    if (KnockbackIsComputer(o)) {
        const CBtlComDat_Reader* com = ComReaderOf(o);
        const int32_t word = com ? com->groundRecoveryChoice : 0;
        if (word == 0) return false;
        kind = word == 2 ? 4 : word == 3 ? 6 : 0;
    } else {
        // A press still counting from the air check serves here too, without a new match.
        if (RecoveryInputCounter(o) == 0) {
            // A locked command input (after the round's decision) recognises no recovery, as in the air.
            PLAYER_DATA* p = OwningPlayer(o);
            bool matched = false;
            for (const CMD_PATTERN& pattern : BuiltinCommandPatterns().ground_recovery) {
                if (p && !p->inputLock && MatchCommandOnHistory(p->history, pattern)) {
                    matched = true;
                    break;
                }
            }
            if (!matched) return false;
        }
        kind = int32_t(CHARA_INPUT::Direction(o.input.current));
    }
    if (!RequestMove(o, "Mv_GroundRecover", 10)) return false;
    o.SetComInput({e->ground_ukemi_num, kind});
    return true;
}

// Clears the state that lasted for the combo. A held object keeps it, because its combo is still
// going on.
void EndKnockBackState(CHARA_DATA& o)
{
    if (o.held) return;
    o.boundCorrection = 0;
    RecoveryMarks(o) = 0;
    PLAYER_DATA* p = OwningPlayer(o);
    if (p) p->usedPatterns.Clear();
    o.hitProcessByte = 0;
    o.boundFlag = 0;
    UpdateLowLifeMark(o, false);
    o.wallCount = 0;
    o.vectorFrames[1] = 0;
    o.hitMarkByte = 0;
    // A burst lock lasts as long as the combo that set it.
    o.surgeByte = 0;
    SP_GAUGE& g = GaugeRoot(o).gauge;
    // With flagA down, the next request on a free object opens a new combo in AdvanceBoundState.
    g.flagA = 0;
    g.wordA = 0;
    g.wordB = 0;
    if (p) p->armourSuppress = 0;
    // The combo's hit-stun word on the object ends with the knock-back.
    o.comboCorrection = 0;
}

} // namespace chara
