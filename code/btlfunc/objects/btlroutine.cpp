/*
 * Routines the battle code applies to one object: hit results, hit stop, attack serials, facing,
 * life and armour checks, chord input, draw transforms, script calls and move offers. They work
 * mainly on the fields of the object passed in, and some pass the result on to its owner, parent
 * or the side's active player. Related objects are held as ids and looked up at each use, so a
 * lookup may give null. Moves are offered through pendingMove, where priority decides; entrance
 * and result moves are then applied at once, while a command move stays pending.
 */
#include "code/btlfunc/objects/btlroutine.h"

#include <algorithm>
#include <optional>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/btlmath.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlscriptevent.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/input/btlskilllist.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/input/cmdmatch.h"
#include "base/bytestream.h"

namespace chara {

namespace {

bool SameSideNotKnockedBack(const CHARA_DATA& o, const CHARA_DATA& q)
{
    return q.side == o.side && !IsInKnockBack(q);
}

// Whether q's current move started o or one of o's ancestors (at most 9 parent links).
bool MoveOwnsEffect(const CHARA_DATA& o, const CHARA_DATA& q)
{
    const CHARA_DATA* a = &o;
    // Checks o and up to nine ancestors. Each carries the id of the move that started it, so an
    // effect left over from an earlier move of q does not match. Reaching q itself ends the walk
    // with false.
    for (int links = 0; a && links <= 9; ++links) {
        if (a == &q) return false;
        if (q.moveUniqueId == a->parentMoveUniqueId) return true;
        a = ResolveObject(a->parent);
    }
    return false;
}

} // namespace

void RecordHitResult(CHARA_DATA& o, CHARA_DATA* other, int positionState, uint32_t flags)
{
    if (IsInKnockBack(o)) return;
    o.contactKind = 0;
    // Bit 0x800 is dropped and 0x2000 marks that a result exists. From cleared flags, a hit with
    // flags 0x2 on a standing, move-able opponent gives 0x2002, then 0x2012, then 0x3012.
    o.contactFlags = (o.contactFlags & ~0x800u) | flags | 0x2000u;
    const ObjectId otherId = other ? other->id : 0;
    if (flags & 0x2) o.lastHit = otherId;
    if (positionState == 0 || positionState == 2) o.contactFlags |= 0x10;
    else if (positionState == 1) o.contactFlags |= 0x20;
    if (other) {
        if (IsMoveAble(*other)) o.contactFlags |= 0x1000;
        if (IsInKnockBack(*other) && other->knockState.words[kBoundWordDown] != 0) o.contactFlags |= 0x100;
    }

    if (o.IsEffect()) {
        CHARA_DATA* q = ResolveObject(o.owner);
        // Without a living owner the effect reports to itself. MoveOwnsEffect then returns false
        // at its first step, so the flags are not merged a second time.
        if (!q) q = &o;
        if (SameSideNotKnockedBack(o, *q)) {
            q->lastContactFlags = o.contactFlags;
            if ((o.objectFlags & kObjFlagToParentHitStatus) && MoveOwnsEffect(o, *q)) q->contactFlags |= o.contactFlags;
        }
        // Outside the side and knock-back test, so the owner learns whom the effect hit even while
        // it is knocked back itself.
        if (flags & 0x2) q->lastHit = otherId;
    } else if (o.IsFighter()) {
        const PLAYER_DATA* p = o.GetRootPlayer();
        if (!p || !(p->playerFlags & 4) || !o.overrides.partner.Active() || !(o.overrides.partner.value & 1)) return;
        CHARA_DATA* q = GetSideActivePlayer(&o);
        if (!q) return;
        if (SameSideNotKnockedBack(o, *q)) {
            q->lastContactFlags = o.contactFlags;
            q->contactFlags |= o.contactFlags;
        }
        if (flags & 0x2) q->lastHit = otherId;
    }
}

namespace {

void ApplyHitStopCounter(CHARA_DATA& o, int32_t v, bool onlyIncrease)
{
    if (!onlyIncrease || o.hitStop < v) o.hitStop = int16_t(v);
}

} // namespace

// Sets the counter within 0 to 32767; with onlyIncrease a shorter stop does not cut a longer one,
// so 5 leaves a running 8. An effect flagged for it hands the stop to a parent on its own side and
// keeps none. An object that ends without a stop also loses its delay and hit-through, which
// belong to the stop.
void SetHitStop(CHARA_DATA& o, int32_t frames, bool onlyIncrease)
{
    const int32_t v = std::clamp<int32_t>(frames, 0, INT16_MAX);
    ApplyHitStopCounter(o, v, onlyIncrease);
    CHARA_DATA* parent = ResolveObject(o.parent);
    if (o.IsEffect() && (o.objectFlags & kObjFlagToParentStop) && parent && parent->side == o.side) {
        ApplyHitStopCounter(*parent, v, onlyIncrease);
        o.hitStop = 0;
        o.overrides.hitThrough = 0;
        o.hitStopDelay = 0;
    } else if (o.hitStop == 0) {
        o.overrides.hitThrough = 0;
        o.hitStopDelay = 0;
    }
}

void StartAttack(CHARA_DATA& o, int hits)
{
    o.hitsLeft = o.attackHits = o.hitCountCopy = uint8_t(hits);
    // An attack without hits uses up no serial, and the object keeps the one it had.
    if (hits <= 0) return;
    CBattleWorld& w = Battle();
    // Serial 0 means "no attack" to the hit code: a counter that holds 0 (a fresh battle or an
    // image saved so) hands out 1 instead.
    if (w.nextAttackSerial == 0) w.nextAttackSerial = 1;
    o.attackSerial = w.nextAttackSerial;
    // Counts in unsigned 16 bits: 32767 is followed by 32768, stored as -32768, and 65535 (stored
    // as -1) wraps to 0, which is replaced by 1.
    const uint16_t next = uint16_t(uint16_t(w.nextAttackSerial) + 1u);
    w.nextAttackSerial = int16_t(next == 0 ? 1 : next);
}

void DecrementHitsLeft(CHARA_DATA& o)
{
    if (o.hitsLeft) --o.hitsLeft;
}

bool SetFacing(CHARA_DATA& o, int facing, bool restartTurnCount)
{
    // A negative facing means turn round.
    const uint8_t value = facing < 0 ? uint8_t(o.facing ? 0 : 1) : uint8_t(facing);
    const bool changed = value != o.facing;
    o.facing = o.requestedFacing = value;
    // The inputs are mirrored only on a real turn; mirroring on a repeated call would swap the
    // recorded directions although the facing stayed.
    if (changed) {
        o.input.MirrorDirections();
        o.rawInput.MirrorDirections();
        o.framesSinceTurn = restartTurnCount ? 0 : 200;
    }
    return changed;
}

bool IsSuperArmourActive(const CHARA_DATA& o)
{
    if (!o.IsFighter()) return false;
    if (!o.overrides.superArmour.Active() || o.overrides.superArmour.value == 0) return false;
    const PLAYER_DATA* p = o.GetRootPlayer();
    return !p || !p->armourSuppress;
}

bool UpdateLowLifeMark(CHARA_DATA& o, bool allowClear)
{
    PLAYER_DATA* p = o.GetRootPlayer();
    if (!p) return false;
    const CHARA_DEFINITION* def = p->GetCharaDef();
    if (p->roundWords[1] != 0 || !def) return o.lowLifeMark != 0;
    // 300 per mille is the limit: with 10000 life, 3000 gives 300 and sets the mark, 3010 gives
    // 301 and does not. Without allowClear a mark once set survives recovery.
    const int pm = GetHealthPerMille(HealthGaugeOf(*def), o.health);
    if (pm <= 300) {
        o.lowLifeMark = 1;
        return true;
    }
    if (allowClear) o.lowLifeMark = 0;
    return o.lowLifeMark != 0;
}

bool SetCommandInputLock(CHARA_DATA& o, bool enable, bool globalLock)
{
    const bool wasLocked = globalLock || o.inputLock != 0;
    o.inputLock = enable ? 0 : 1;
    // True when the call changes the lock state. A global lock counts as locked beforehand,
    // although only the object's own lock is written.
    return wasLocked ? enable : !enable;
}

// Steps two chord states. A state goes to 1 when its start chord matches and stays there while
// either of its two hold patterns matches, so letting go of one button does not end the chord.
void StepChordDetectors(PLAYER_DATA& p)
{
    struct Patterns {
        CMD_PATTERN start[2], holdFirst[2], holdSecond[2];
        Patterns()
        {
            Compile(start[0], "2+A+B");
            Compile(holdFirst[0], "@H,A@");
            Compile(holdSecond[0], "@H,B@");
            Compile(start[1], "B+C");
            Compile(holdFirst[1], "@H,B@");
            Compile(holdSecond[1], "@H,C@");
        }
        static void Compile(CMD_PATTERN& p, const char* text) { p.valid = CompileCommand(p, text); }
    };
    static const Patterns patterns;
    const CMD_MATCHER matcher(p.history, 100);
    auto matches = [&](const CMD_PATTERN& pattern, int window1) {
        CMD_MATCH_PARAM param;
        param.first_custom = 1;
        param.window1 = window1;
        CMD_CURSOR cursor = CMD_CURSOR::AtNewest(p.history);
        return matcher.Match(pattern, cursor, param) != 0;
    };
    for (int d = 0; d < 2; ++d) {
        int32_t& state = p.chordStates[size_t(d)];
        if (state == 0) {
            if (matches(patterns.start[d], 2)) state = 1;
        } else {
            state = matches(patterns.holdFirst[d], 0) || matches(patterns.holdSecond[d], 0) ? 1 : 0;
        }
    }
}

// Scales, then rotates the four corners about the origin. The pivot shifts only quad[3]
// beforehand, and the same unscaled offset is taken off again at the end, so scale and rotation
// act on the shifted corner.
void ApplyDrawTransform(const CHARA_DATA& o, std::span<DRAW_POINT, 4> quad)
{
    const float px = float(o.angle[0]), py = float(o.angle[1]);
    const bool pivot = o.angle[0] != 0 || o.angle[1] != 0;
    if (pivot) {
        quad[3].x += px;
        quad[3].y -= py;
    }
    for (DRAW_POINT& p : quad) {
        p.x *= o.scaleX;
        p.y *= o.scaleY;
    }
    if (o.angle[2] != 0) {
        // A full turn is 10000 units: 2500 is a quarter turn and takes (10, 0) to about (0, 10).
        const double radians = double(float(o.angle[2]) / 10000.0f * 6.2831855f);
        const float c = float(btlmath::Cos(radians)), s = float(btlmath::Sin(radians));
        for (DRAW_POINT& p : quad) {
            const float x = p.x * c - p.y * s;
            const float y = p.x * s + p.y * c;
            p.x = x;
            p.y = y;
        }
    }
    if (pivot) {
        quad[3].x -= px;
        quad[3].y += py;
    }
}

void ApplyDrawTransformForDraw(const CHARA_DATA& o, std::span<DRAW_POINT, 4> quad, float drawScaleX,
                               float drawScaleY)
{
    ApplyDrawTransform(o, quad);
    for (DRAW_POINT& p : quad) {
        p.x *= drawScaleX;
        p.y *= drawScaleY;
        // The mirroring comes after the rotation, so the angle is applied before either axis
        // flips. With a draw scale of 2 and facing 1, a transformed point (3, 4) ends at (-6, -8).
        if (o.facing == 1) p.x = -p.x;
        p.y = -p.y;
    }
}

void GetMoveNames(const CHARA_DATA& o, MOVE_NAMES& out)
{
    out = {};
    out.names[0] = o.currentMove.name;
    out.count = 1;
    const PLAYER_DATA* p = o.GetKind() == 1 ? static_cast<const PLAYER_DATA*>(&o) : nullptr;
    if (!p) return;
    const int32_t ring = std::clamp<int32_t>(p->lastSkillCount, 0, int32_t(p->lastSkillNames.size()));
    for (int32_t i = 0; i < ring; ++i) {
        const auto& name = p->lastSkillNames[size_t(i)];
        out.names[size_t(1 + i)].assign(name.data(), bytes::FieldLength(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
    }
    out.count = 1 + ring;
}

void CallScriptWithArg(CHARA_DATA& o, std::string_view function, ScriptArgKind kind, void* argument)
{
    CBtlStatusStack_Auto onStack(o);
    Battle().Scripts().CallMoveFunctionWithArg(o, function, kind, argument);
}

int32_t CallScriptInt(CHARA_DATA& o, std::string_view function)
{
    CBtlStatusStack_Auto onStack(o);
    // A call that yields no value counts as 1.
    return Battle().Scripts().CallMoveFunctionInt(o, function).value_or(1);
}

int32_t CallScriptInt(CHARA_DATA& o, std::string_view function, int32_t argument)
{
    CBtlStatusStack_Auto onStack(o);
    return Battle().Scripts().CallMoveFunctionIntArg(o, function, argument).value_or(1);
}

namespace {

// Offers o's pending request the named move with priority 0; whether it was taken.
bool OfferMove(CHARA_DATA& o, const std::string& name)
{
    CMvRequest request;
    request.name = name;
    request.SetPriority(0);
    return o.pendingMove.AssignIfPriority(request, false) != 0;
}

// The move named by a move-list function when the move list has it.
std::optional<std::string> NamedMove(CHARA_DATA& o, std::string_view function)
{
    IBattleScriptHost& scripts = Battle().Scripts();
    std::optional<std::string> name = scripts.CallMoveFunctionString(o, function);
    if (name && !name->empty() && scripts.HasMove(o, *name)) return name;
    return std::nullopt;
}

} // namespace

bool SetEntranceMove(CHARA_DATA& o)
{
    CBtlStatusStack_Auto onStack(o);
    if (const std::optional<std::string> name = NamedMove(o, "GetEntranceMvName")) {
        OfferMove(o, *name);
    } else {
        OfferMove(o, "Mv_Neutral");
        if (PLAYER_DATA* p = o.GetRootPlayer()) p->roundEndFlags |= 1;
    }
    return ApplyMoveRequest(o, true);
}

bool RequestResultMove(CHARA_DATA& o)
{
    CBtlStatusStack_Auto onStack(o);
    const std::optional<std::string> name = NamedMove(o, "GetResultMvName");
    if (!name) {
        // Unlike the entrance there is no neutral fallback: the bit records that no result move
        // was found, and no move is offered.
        if (PLAYER_DATA* p = o.GetRootPlayer()) p->roundEndFlags |= 2;
        return false;
    }
    OfferMove(o, *name);
    return ApplyMoveRequest(o, true);
}

bool RequestCommandMove(CHARA_DATA& o, int32_t number)
{
    PLAYER_DATA* p = o.GetRootPlayer();
    if (!p || !p->skillState.commands) return false;
    const CBtlSkillCommandList& list = *p->skillState.commands;
    const int i = list.FindIndex(number);
    if (i < 0 || i >= int(list.entries.size())) return false;
    CMvRequest request = list.entries[size_t(i)].request;
    request.kind1 = number;
    // Earlier list entries win: of 10 entries, index 0 gets priority 10 and index 9 gets 1. Even
    // the last one outranks the moves OfferMove requests with priority 0.
    request.SetPriority(int32_t(list.entries.size()) - i);
    return o.pendingMove.AssignIfPriority(request, false) != 0;
}

void ClearMotion(CHARA_DATA& o)
{
    o.ownMotion = {};
    o.knockMotion = {};
    o.decayMotion = {};
    o.sineX = {};
    o.sineY = {};
    o.pendingDx = o.pendingDy = 0;
}

} // namespace chara

HEALTH_GAUGE HealthGaugeOf(const CHARA_DEFINITION& def)
{
    HEALTH_GAUGE g;
    // The whole life goes into the part that GetHealthPerMille counts in its lowest segment, with
    // the full weight of 100, so the result rises evenly with health.
    g.parts[0] = def.maxLife;
    g.weights[3] = 100;
    return g;
}

// Turns health into 0 to 1000 along weighted segments, filled from the bottom. With two segments
// of 1000 life and weight 50 each, health 1500 fills the first for 500 and half the second for
// 250, giving 750.
int GetHealthPerMille(const HEALTH_GAUGE& g, int32_t health)
{
    const int64_t m = int64_t(g.parts[0]) + g.parts[1] + g.parts[2] + g.parts[3] + g.parts[4];
    if (m <= 0) return 0;
    if (health >= m) return 1000;
    if (health == 0) return 0;
    // From empty upward: segment 4 (h4 + h0), then h3, h2, h1.
    const struct { int64_t size; int32_t weight; } segments[4] = {
        {int64_t(g.parts[4]) + g.parts[0], g.weights[3]},
        {g.parts[3], g.weights[2]},
        {g.parts[2], g.weights[1]},
        {g.parts[1], g.weights[0]},
    };
    int64_t below = 0;
    int32_t weightsBelow = 0;
    for (const auto& seg : segments) {
        if (seg.weight == 0) continue;
        if (health <= below + seg.size) {
            if (health == below) return 10 * weightsBelow;
            if (seg.size <= 0) return 10 * weightsBelow;
            // The product is taken in 64 bits, as health times 1000 passes the int32 range above
            // about 2.1 million. The minimum of 1 keeps a small remainder from reading as empty: 1
            // of 10000 gives 1, not 0.
            const int64_t part = int64_t(seg.weight) * ((health - below) * 1000 / seg.size) / 100;
            return int(10 * weightsBelow + std::max<int64_t>(1, part));
        }
        below += seg.size;
        weightsBelow += seg.weight;
    }
    return 0;
}

// Takes pairs of threshold and result and returns the result of the first threshold not below
// value. The last pair is the fallback whatever its threshold, also when the matching result is
// negative. With {10, 1, 20, 2, 99, 3}, 15 gives 2 and 50 gives 3.
int LookupThresholdTable(std::span<const int32_t> pairs, int32_t value)
{
    const size_t n = pairs.size() / 2;
    if (n == 0) return 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (pairs[2 * i] >= value) {
            if (pairs[2 * i + 1] >= 0) return pairs[2 * i + 1];
            break;
        }
    }
    return std::max(0, pairs[2 * (n - 1) + 1]);
}

CHARA_DATA* ChildIterator::Next(int filter)
{
    while (!done_) {
        // visited_ counts living children and slot_ counts places, since the list can have gaps.
        // The walk stops once childCount living children were seen; those the filter passes over
        // count too.
        if (visited_ >= parent_->childCount || slot_ >= parent_->children.size()) {
            done_ = true;
            break;
        }
        CHARA_DATA* c = ResolveObject(parent_->children[slot_++]);
        if (!c) continue;
        ++visited_;
        if (filter >= 0 && c->objectNumber != filter) continue;
        return c;
    }
    return nullptr;
}
