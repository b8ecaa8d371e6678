/*
 * Runs the conditional records attached to the frames of an object's pattern.
 * RunFramePatternCommands walks the current frame's records for one phase and hands each to
 * RunPatternCommand, which picks a helper by record type; the meaning of each parameter depends on
 * that type. Conditions mostly read the object's contactFlags and hitsLeft, the side's input or a
 * touching object, and results are pattern changes, new velocities or positions, lowered counters
 * or requested moves. TryCommands links the records to the skill command list.
 */
#include "code/btlfunc/objects/btlpatcmd.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "code/btlfunc/effects/btlboundeff.h"
#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/hits/btlhit.h"
#include "code/btlfunc/hits/btlhitapply.h"
#include "code/btlfunc/motion/btlmove.h"
#include "code/btlfunc/objects/btlobjaction.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlscriptevent.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/input/btlskillcheck.h"
#include "code/btlfunc/world/btlstopquery.h"
#include "code/btlfunc/camera/btlcamerafighters.h"

namespace {

// These are bits of contactFlags. The lowest four, of which kContactSousai is one, are what the
// contact masks below select from.
constexpr uint32_t kContactOnGround = 0x10;
constexpr uint32_t kContactInAir = 0x20;
constexpr uint32_t kContactSousai = 0x4;
constexpr uint32_t kContactFinishedKnockBack = 0x100;
constexpr uint32_t kContactThisFrame = 0x2000;

// Filter 0 accepts any contact, 1 wants one on the ground and 2 one in the air. An unknown filter
// number rejects the record.
bool PositionFilterPasses(uint32_t flags, int32_t filter)
{
    switch (filter) {
    case 0: return true;
    case 1: return (flags & kContactOnGround) != 0;
    case 2: return (flags & kContactInAir) != 0;
    default: return false;
    }
}

// Turns the condition number of a type 3 record into the contact bits that satisfy it, one of them
// being enough. Number 3 gives 15, any of the low four bits; 4 and unlisted numbers give 0, which
// nothing satisfies.
uint32_t ContactMask3(int32_t c)
{
    switch (c) {
    case 0: return 2;
    case 1: return 3;
    case 2: return 14;
    case 3: return 15;
    case 5: return 1;
    case 6: return 12;
    case 7: return 13;
    default: return 0;
    }
}

// The same numbering for type 38, but without bit 8: number 2 gives 6 here and 14 above.
uint32_t ContactMask38(int32_t c)
{
    switch (c) {
    case 0: return 2;
    case 1: return 3;
    case 2: return 6;
    case 3: return 7;
    case 5: return 1;
    case 6: return 4;
    case 7: return 5;
    default: return 0;
    }
}

// The combo record of the object's side: hit count and second counter, 0 while it does not run.
std::pair<int32_t, int32_t> SideComboCounts(const CHARA_DATA& o)
{
    // The mask keeps the index at 0 or 1 whatever the side field holds.
    const COMBO_SUMMARY& s = ComboManager().records[size_t(o.side & 1)].summary;
    if (!s.active) return {0, 0};
    return {s.hits, s.hitRecords};
}

bool MovesNow(const CHARA_DATA& o)
{
    return !Battle().stopList.IsStopped(o.stopKey, 0) || chara::IsStopExempt(o);
}

// Stored directions are relative to the facing, so both inputs are mirrored with the turn. The
// early return matters: mirroring without a change of facing would swap the held directions. The
// requested facing is set too, so that no older request turns the object back.
void TurnFacing(CHARA_DATA& o, uint8_t facing)
{
    if (facing == o.facing) return;
    o.facing = o.requestedFacing = facing;
    o.input.MirrorDirections();
    o.rawInput.MirrorDirections();
    o.framesSinceTurn = 0;
}

// Puts an object marked as landed exactly on height 0 and takes the mark away.
void ClearLanding(CHARA_DATA& o)
{
    if (o.landed == 1) {
        o.posY = 0;
        o.landed = 0;
    }
}

bool PatternCommandIsComputer(const CHARA_DATA& o)
{
    return o.controlByte == 1;
}

// Tests direction params[0] and buttons params[1] against the input of the side's active player,
// which need not be o. Of the flags in params[3], 1 negates both tests, 2 reads held instead of
// newly pressed buttons, 4 accepts any one button, 8 and 16 refuse during knock-back with or
// without guard, and 32 requires a contact. The target is written before most tests, so it counts
// only when the result is true.
bool InputCondition(CHARA_DATA& o, const CJudraIfRecord& c, int32_t& target)
{
    const int32_t a = c.params[0], b = c.params[1], g = c.params[3];
    if (chara::IsInKnockBack(o) && o.knockMotion.IsMoving()) return false;
    // With params[4] set the target is relative to the current pattern: 3 in pattern 200 gives
    // 203.
    target = c.params[2] + (c.params[4] != 0 ? o.player.pattern : 0);
    CHARA_DATA* s = GetSideActivePlayer(&RootOrSelf(o));
    if (!s) return false;
    uint32_t d = 0, e = 0;
    if (!s->inputLock) {
        d = CHARA_INPUT::Direction(s->input.current);
        e = CHARA_INPUT::Buttons((g & 2) ? s->input.current : s->input.pressed);
    }
    if (chara::IsInKnockBack(*s) && (((g & 8) && s->guardFlag) || ((g & 16) && !s->guardFlag))) return false;
    if ((g & 32) && o.contactFlags == 0) return false;
    bool dirMatch;
    // Directions are numbered as on a numeric keypad. Code 10 takes either pure side direction, 11
    // adds the three upward ones, 12 is upward only, 13 downward only and 255 skips the test.
    switch (a) {
    case 10: dirMatch = d == 4 || d == 6; break;
    case 11: dirMatch = d == 4 || d == 6 || d == 7 || d == 8 || d == 9; break;
    case 12: dirMatch = d >= 7 && d <= 9; break;
    case 13: dirMatch = d >= 1 && d <= 3; break;
    case 255: dirMatch = true; break;
    default: dirMatch = int32_t(d) == a; break;
    }
    // Fails when the match equals the negation flag: a match with the flag set, or a miss without
    // it.
    if (a != 255 && dirMatch == ((g & 1) != 0)) return false;
    if (b == 255) return true;
    const uint32_t x = e & 0xff;
    const uint32_t mask = uint32_t(b);
    if (g & 1) {
        if (g & 4) return (x & mask) == 0;
        return (x & mask) != mask;
    }
    if (e == 0 && b != 0) return false;
    // A mask with a single bit passes even if other buttons are down, so mask 0x10 accepts 0x30. A
    // mask of several bits without flag 4 needs exactly those buttons: mask 0x30 rejects 0x70.
    const bool anyBit = (g & 4) || (mask != 0 && (mask & (mask - 1)) == 0);
    if (anyBit) return (x & mask) != 0;
    return x == mask;
}

// Type 14: touched by an attack.
void TouchedByAttack(CHARA_DATA& o, const CJudraIfRecord& c)
{
    const int32_t* p = c.params;
    if (chara::IsInKnockBack(o)) return;
    // Parameters 1 and 2 pack several numbers into decimal digits. With p[2] = 21005 the third
    // argument is 5 and the last is 2 + 1 * 10 = 12; p[1] of 10000 or more passes 1 instead of 2
    // as the fifth.
    CHARA_DATA* q = FindTouchingObject(o, 3, p[2] % 1000, p[1] % 1000, p[1] >= 10000 ? 1 : 2,
                                       p[2] / 10000 + ((p[2] % 10000) / 1000) * 10);
    if ((p[4] & 1) || !q) return;
    // A non-zero thousands digit in p[1] leaves the other object alone when it stands at a stage
    // edge.
    if ((p[1] % 10000) / 1000 != 0 && GetStageEdgeSide(*q) != 0) return;
    if (p[2] % 10000 == 0) chara::DecrementHitsLeft(*q);
    ++q->attackHitCounter;
    if (p[3] != 0) {
        chara::SetHitStop(o, p[3], false);
        chara::SetHitStop(*q, p[3], false);
    }
    if (!(p[4] & 6) || q->posX == o.posX) return;
    uint8_t facing;
    // Facing 1 looks towards smaller x. Bit 4 therefore turns o away from the other object and bit
    // 2 towards it, and bit 4 wins if both are set.
    if (p[4] & 4) facing = q->posX > o.posX ? 1 : 0;
    else facing = q->posX > o.posX ? 0 : 1;
    TurnFacing(o, facing);
}

// Applies the effects of a touch: p3 of 0 uses up one of the other object's hits, and a non-zero
// p4 stops both objects for that long. A null q means nothing was touched.
void TouchingObject(CHARA_DATA& o, int32_t kind, int32_t p3, int32_t p4, CHARA_DATA* q)
{
    (void)kind;
    if (!q) return;
    if (p3 == 0) chara::DecrementHitsLeft(*q);
    ++q->attackHitCounter;
    if (p4 != 0) {
        chara::SetHitStop(o, p4, false);
        chara::SetHitStop(*q, p4, false);
    }
}

void Reflect(CHARA_DATA& o, const CJudraIfRecord& c)
{
    const int32_t* p = c.params;
    if (chara::IsInKnockBack(o)) return;
    CHARA_DATA& rootOrSelf = RootOrSelf(o);
    if (p[7] == 0) {
        CHARA_DATA* q = FindTouchingObject(o, 3, 6, 0, 2, 0);
        if (!q) return;
        q->side = o.side;
        TurnFacing(*q, q->facing ? 0 : 1);
        q->owner = q->root = rootOrSelf.id;
        const int32_t v = q->ownMotion.vx;
        // The scale is in 256ths, with 0 meaning unchanged speed: p[0] = 384 turns 1000 into
        // -1500. The product is formed in 64 bits so that a large speed does not overflow.
        q->ownMotion.vx = -(p[0] != 0 ? int32_t((int64_t(v) * p[0]) >> 8) : v);
        ++q->attackHitCounter;
        q->ownMotion.ax = -q->ownMotion.ax;
        return;
    }
    // The other mode acts only once o has used up its hits on a contact with the kContactSousai
    // bit, and then works on the object hit last.
    if (o.hitsLeft != 0 || o.contactFlags == 0 || !(o.contactFlags & kContactSousai)) return;
    CHARA_DATA* a = ResolveObject(o.lastHit);
    if (!a) return;
    o.side = a->side;
    chara::SetFacing(o, a->facing, true);
    a->owner = a->root = rootOrSelf.id;
    if (p[2] != 0) ApplyCounterCode(o, p[3] % 100);
}

void StickSteering(CHARA_DATA& o, const CJudraIfRecord& c)
{
    const int32_t* p = c.params;
    int32_t d = int32_t(CHARA_INPUT::Direction(o.input.current));
    // The stored direction is relative to the facing, while velocity is in world terms, so left
    // and right are swapped back first.
    if (o.facing == 1) {
        switch (d) {
        case 4: d = 6; break;
        case 6: d = 4; break;
        case 7: d = 9; break;
        case 9: d = 7; break;
        default: break;
        }
    }
    int32_t& vx = o.ownMotion.vx;
    int32_t& vy = o.ownMotion.vy;
    // Mode 10 steers with the pure side directions only, adding or subtracting both components.
    // Mode 11 moves x by side and adds to y for the upward directions. Any other value names the
    // one direction that adds p[1] and p[2].
    if (p[0] == 10) {
        if (d == 6) vx += p[1], vy += p[2];
        else if (d == 4) vx -= p[1], vy -= p[2];
    } else if (p[0] == 11) {
        switch (d) {
        case 4: vx -= p[1]; break;
        case 6: vx += p[1]; break;
        case 7: vx -= p[1]; vy += p[2]; break;
        case 8: vy += p[2]; break;
        case 9: vx += p[1]; vy += p[2]; break;
        default: break;
        }
    } else if (d == p[0]) {
        vx += p[1];
        vy += p[2];
    }
    // The limit applies only towards the held side: with p[3] = 500, holding 6 cuts a vx of 700 to
    // 500 but leaves -900 alone.
    if (p[3] != 0) {
        if (d == 6 || d == 9) vx = std::min(vx, p[3]);
        if (d == 4 || d == 7) vx = std::max(vx, -p[3]);
    }
}

void ClampX(CHARA_DATA& o, const CJudraIfRecord& c)
{
    // The value -30000 stands for a limit taken from pattern variable 0.
    const int32_t L = c.params[1] == -30000 ? o.GetPatternVariable(0) : c.params[1];
    // Positions have 128 units to a step, and the limit counts steps from 320 left of the origin.
    // With L = 100 and posX = -30000, P is -235 + 320 = 85, so a lower limit sets posX to (100 -
    // 320) * 128 = -28160.
    const int32_t P = (o.posX >> 7) + 320;
    if (c.params[2] == 0 ? P <= L : L <= P) o.posX = (L - 320) * 128;
}

// Velocity (vx, vy) respecting the steering flags: bit 1 keeps x, bit 2 keeps y; with bit 3 a kept
// axis is cleared instead.
void SetSteerVelocity(CHARA_DATA& o, int32_t h, int32_t vx, int32_t vy)
{
    BTLVECTOR& m = o.ownMotion;
    if (!(h & 2)) {
        m.vx = vx;
        m.ax = 0;
    } else if (h & 8) {
        m.vx = m.curX = m.ax = 0;
    }
    if (!(h & 4)) {
        m.vy = vy;
        m.ay = 0;
    } else if (h & 8) {
        m.vy = m.curY = m.ay = 0;
    }
}

// Sets the velocity that takes o towards a target. Mode 2 aims at the root; other modes try the
// linked object, then the last one hit if it is an active player, then the first active enemy
// fighter. Without a target nothing changes.
void SteerToTarget(CHARA_DATA& o, const CJudraIfRecord& c)
{
    const int32_t* p = c.params;
    const int32_t h = p[4], mode = p[7];
    CHARA_DATA* target = nullptr;
    if (mode == 2) {
        target = &RootOrSelf(o);
    } else {
        target = ResolveObject(o.linked);
        if (!target) {
            CHARA_DATA* last = ResolveObject(o.lastHit);
            if (last && IsSideActivePlayer(*last)) target = last;
        }
        if (!target) target = FirstActiveEnemyFighter(o);
    }
    if (!target) return;
    if (mode == 0) {
        const int32_t dx = target->posX - o.posX;
        const int32_t dy = target->posY - o.posY - 4096;
        // The factor turns degrees into radians. Both distances are shifted alike, so their ratio
        // and hence the angle stay nearly the same.
        const float a = AngleOf(dx >> 2, dy >> 2) * 0.017453292f;
        SetSteerVelocity(o, h, int32_t(float(p[1]) * std::cos(a)), int32_t(float(p[1]) * std::sin(a)));
        return;
    }
    // The x offset is mirrored with the target's facing, so one value names the same place
    // relative to the target on both sides.
    const int32_t destX = target->posX + (target->facing == 1 ? -p[0] : p[0]) * 128;
    const int32_t destY = target->posY + p[1] * 128;
    const int32_t e = destX - o.posX, f = destY - o.posY;
    if (e == 0 && f == 0) {
        o.ownMotion = BTLVECTOR{};
        return;
    }
    if (p[2] != 0) {
        const float a = AngleOf(e >> 3, f >> 3) * 0.017453292f;
        const int32_t sx = int32_t(float(p[2]) * std::cos(a)), sy = int32_t(float(p[2]) * std::sin(a));
        // An axis counts as reached when one step at speed p[2] covers the distance left. Once
        // both are, the velocity becomes exactly that distance: with 600 left and a step of 1000
        // it is 600, so the object does not overshoot.
        const bool overX = e == 0 || std::abs(sx) >= std::abs(e);
        const bool overY = f == 0 || std::abs(sy) >= std::abs(f);
        if (overX && overY) {
            SetSteerVelocity(o, h, e, f);
            return;
        }
    }
    // Covers a fixed fraction of the distance per step, so the approach slows down: 1280 left with
    // p[3] = 4 gives 320. The check also keeps 0 from being a divisor.
    if (p[3] != 0) SetSteerVelocity(o, h, e / p[3], f / p[3]);
    if (h & 1) {
        const uint8_t before = o.facing;
        if (target->posX < o.posX) TurnFacing(o, 1);
        else if (target->posX > o.posX) TurnFacing(o, 0);
        // Owned effects are turned only if the facing really changed.
        if (before != o.facing) SetOwnedEffectsFacing(o);
    }
}

// A running override decides alone; the offStage field counts only without one.
bool IsPresent(const CHARA_DATA& q)
{
    if (q.overrides.alive.Active()) return q.overrides.alive.value != 0;
    return q.offStage != 1;
}

void PullOrPush(CHARA_DATA& o, const CJudraIfRecord& c)
{
    const int32_t* p = c.params;
    CBattleWorld& w = Battle();
    auto pull = [&](CHARA_DATA& q) {
        // Objects of an effect class are left out even though the effect pool is searched below,
        // so only pool objects of a lower class are moved from there.
        if (&q == &o || q.side == o.side || !IsPresent(q) || q.objectClass >= kObjClassEffectMin) return;
        // A positive p[0] draws the other object towards o, a negative one pushes it away.
        int32_t d = q.posX < o.posX ? p[0] : -p[0];
        if (p[1] != 0) {
            const int32_t n = std::abs(q.posX - o.posX) >> 7;
            // Beyond p[1] steps there is no force. With p[2] set it fades with distance: p[0] =
            // 256 and p[1] = 100 at distance 25 give 0.75 * 256 = 192.
            if (n >= p[1]) d = 0;
            else if (p[2] != 0) d = int32_t((1.0f - float(n) / float(p[1])) * float(d));
        }
        const bool wasLeft = q.posX < o.posX;
        q.posX += d;
        // A pull that would carry the object across o ends on o's position, so it does not swing
        // from side to side.
        if (p[0] > 0 && wasLeft != (q.posX < o.posX) && q.posX != o.posX) q.posX = o.posX;
    };
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        if (w.Player(slot).IsActive()) pull(w.Player(slot));
    }
    for (int i = 0; i < kEffectPoolSize; ++i) {
        if (w.EffectInUse(i)) pull(w.Effect(i));
    }
}

void KeepOnScreen(CHARA_DATA& o, const CJudraIfRecord& c)
{
    const int32_t* p = c.params;
    const CBtlCamera& cam = Battle().camera;
    const int32_t x = o.posX, y = o.posY;
    const int32_t vx = o.ownMotion.vx, vy = o.ownMotion.vy;
    // A zero velocity on the clamped axis keeps the object on its line: no proportional shift.
    auto along = [](int32_t over, int32_t v, int32_t other) -> int32_t {
        if (v == 0) return 0;
        // Moves the other axis back along the path: 100 past the edge with vx 50 and vy 20 is two
        // steps, so y shifts by -40.
        return int32_t(double(over) / double(v) * double(-other));
    };
    int32_t dx = 0, dy = 0;
    int32_t e;
    // A negative parameter switches its edge off. The first crossed edge in this order is the only
    // one corrected in a call, so the x edges take precedence over the y edges.
    if (p[2] >= 0 && x < (e = cam.GetViewEdge(0))) {
        dx = e - x;
        dy = along(x - e, vx, vy);
    } else if (p[3] >= 0 && x > (e = cam.GetViewEdge(1))) {
        dx = e - x;
        dy = along(x - e, vx, vy);
    } else if (p[0] >= 0 && y < (e = cam.GetViewEdge(2))) {
        dy = e - y;
        dx = along(y - e, vy, vx);
    } else if (p[1] >= 0 && y > (e = cam.GetViewEdge(3))) {
        dy = e - y;
        dx = along(y - e, vy, vx);
    } else {
        return;
    }
    o.posX += dx;
    o.posY += dy;
}

void VanishOffScreen(CHARA_DATA& o, const CJudraIfRecord& c)
{
    const int32_t* p = c.params;
    const CBtlCamera& cam = Battle().camera;
    bool v = false;
    // The margin of 12800 is 100 steps of 128 units past the view. Several conditions may hold at
    // once; VanishByCommand ignores the repeats, and the counter code below is applied once per
    // call.
    if ((p[0] & 1) && (o.posX > cam.GetViewEdge(1) + 12800 || o.posX < cam.GetViewEdge(0) - 12800)) {
        VanishByCommand(o);
        v = true;
    }
    if ((p[0] & 2) && (o.posY < cam.GetViewEdge(2) - 12800 || o.posY > cam.GetViewEdge(3) + 12800)) {
        VanishByCommand(o);
        v = true;
    }
    if (p[1] != 0 && o.landed == 1) {
        VanishByCommand(o);
        v = true;
    }
    if (v && p[3] < 100) ApplyCounterCode(o, p[3]);
}

void BranchOnContact(CHARA_DATA& o, const CJudraIfRecord& c)
{
    const int32_t* p = c.params;
    const uint32_t F = o.contactFlags;
    // Both contact records wait until the object has no hits left, so a contact with hits
    // remaining does not trigger them yet.
    if (o.hitsLeft != 0 || F == 0) return;
    const auto [hits, second] = SideComboCounts(o);
    if (p[5] != 0 && hits < p[5]) return;
    if (p[6] != 0 && second < p[6]) return;
    // Adding 100 to the condition number excludes contacts that finished a knock-back: 103 accepts
    // the same bits as 3 but not such a contact.
    if ((F & kContactFinishedKnockBack) && p[1] >= 100) return;
    if ((F & 0x80) || !(F & ContactMask3(p[1] % 100)) || !PositionFilterPasses(F, p[2])) return;
    JumpToTarget(o, p[0]);
    ClearLanding(o);
    if (p[3] != 0) ApplyCounterCode(o, p[3] % 100);
}

void SetVariableOnContact(CHARA_DATA& o, const CJudraIfRecord& c)
{
    const int32_t* p = c.params;
    const uint32_t F = o.contactFlags;
    if (o.hitsLeft != 0 || F == 0) return;
    if ((F & kContactFinishedKnockBack) && p[1] >= 100) return;
    const uint32_t mask = ContactMask38(p[1] % 100);
    if (!mask || !(F & mask) || !PositionFilterPasses(F, p[2])) return;
    CHARA_DATA* owner = ResolveObject(o.owner);
    // A tens digit in p[4] selects the object itself, otherwise its owner if there is one. The
    // last digit is the operation, 0 to set and 1 to add, so 11 adds p[0] to the object's own
    // variable.
    CHARA_DATA& t = (p[4] / 10 != 0 || !owner) ? o : *owner;
    // Variable numbers come from data: one outside 0..19 changes nothing.
    switch (p[4] % 10) {
    case 0: t.SetPatternVariable(p[3], p[0]); break;
    case 1: t.SetPatternVariable(p[3], t.GetPatternVariable(p[3]) + p[0]); break;
    default: break;
    }
}

} // namespace

// Tells in which phase a record type runs; 255 means in whatever phase is being run.
uint8_t PatternCommandPhase(int32_t type)
{
    switch (type) {
    case 14:
    case 51: return 255;
    case 15:
    case 19:
    case 20: return 1;
    default: return 0;
    }
}

void ApplyCounterCode(CHARA_DATA& o, int32_t code)
{
    // Codes come from data: 0, negative codes and codes naming a counter past the tenth do nothing.
    if (code <= 0 || code > 99) return;
    // The tens of the code name the counter and the last digit the amount, so 32 lowers counter 3
    // of the root by 2.
    RootOrSelf(o).LowerObjectCounter(uint32_t(code));
}

// One number covers two kinds of jump: 25 is passed as the third argument with -1 as the second,
// while 10025 becomes pattern 25 with 0 as the third.
void JumpToTarget(CHARA_DATA& o, int32_t t)
{
    if (t < 10000) chara::ChangePattern(o, -1, t);
    else chara::ChangePattern(o, t - 10000, 0);
}

bool CheckCommandCondition(const CHARA_DATA& root, int kind, int flags)
{
    if (chara::IsInKnockBack(root)) return false;
    const PLAYER_DATA* active = GetSideActivePlayer(&root);
    if (active && active->inputLock) return false;
    const uint32_t F = root.contactFlags;
    // Kind 1 needs any of the low four contact bits, 2 needs bit 2, and 3 needs bit 1 or 4. Other
    // kinds ask for no contact at all.
    switch (kind) {
    case 1: if (!(F & 15)) return false; break;
    case 2: if (!(F & 2)) return false; break;
    case 3: if (!(F & 5)) return false; break;
    default: break;
    }
    if ((flags & 1) && !(F & kContactOnGround)) return false;
    if ((flags & 2) && !(F & kContactInAir)) return false;
    return true;
}

// Finds the first of up to eight ids whose skill command may be used now and returns its number,
// or -1 if there is none. The move is requested only when start is 0 or more, so a negative start
// makes this a mere test.
int32_t TryCommands(CHARA_DATA& o, std::span<const int32_t> ids, int start)
{
    CBattleWorld& w = Battle();
    PLAYER_DATA* p = ResolvePlayer(o.playerLink);
    PLAYER_DATA* active = GetSideActivePlayer(&o);
    if (!p || !active || !ResolvePlayer(active->playerLink)) return -1;
    const CBtlSkillCommandList* list = p->skillState.commands.get();
    if (!list) return -1;
    std::array<int32_t, 8> order{};
    const size_t n = std::min<size_t>(ids.size(), order.size());
    for (size_t i = 0; i < n; ++i) order[i] = ids[i];
    if (PatternCommandIsComputer(o)) {
        // The computer tries its ids in a random order: each id goes to the slot reached by the
        // step after the (draw mod n + 1)-th still-empty slot counted cyclically from slot 0; that
        // slot may already hold an id, which is then overwritten.
        std::array<int32_t, 8> result;
        result.fill(-1);
        for (size_t i = 0; i < n; ++i) {
            const int32_t s = w.random.Next() % int32_t(n);
            size_t slot = 0;
            int32_t counted = 0;
            // At least one slot is still empty while ids remain, so the count is always reached.
            for (size_t guard = 0; guard < n * (size_t(s) + 2) && counted <= s; ++guard) {
                if (result[slot] == -1) ++counted;
                // With four ids and a first draw of 1, slots 0 and 1 are counted and the walk
                // steps on, so the id lands in slot 2.
                slot = (slot + 1) % n;
            }
            result[slot] = ids[i];
        }
        order = result;
    }
    const SKILL_COMMAND_ENTRY* chosen = nullptr;
    for (size_t i = 0; i < n && !chosen; ++i) {
        // Skips unused parameters, which are 0, and slots that the shuffle left at -1.
        if (order[i] == 0 || order[i] == -1) continue;
        const int index = list->FindIndex(order[i]);
        if (index >= int(list->entries.size())) continue;
        const SKILL_COMMAND_ENTRY& entry = list->entries[size_t(index)];
        // The computer enters no command, so the first listed id in its shuffled order is taken
        // without the entry check.
        if (PatternCommandIsComputer(o) || SkillCommandEntryCheck(o, entry, 0) >= 0) chosen = &entry;
    }
    if (!chosen) return -1;
    if (start >= 0) chara::RequestMove(o, chosen->request.name.c_str(), 0);
    return chosen->number;
}

// Carries out one record whatever its phase and returns 1 even for a type it does not know.
// Command records (11, 31 and 35) act on the root, most others on o itself.
int RunPatternCommand(CHARA_DATA& o, const CJudraIfRecord& c)
{
    CBattleWorld& w = Battle();
    const int32_t* p = c.params;
    CHARA_DATA& root = RootOrSelf(o);
    switch (c.type) {
    case 2: VanishOffScreen(o, c); break;
    case 3: BranchOnContact(o, c); break;
    case 5: {
        PLAYER_DATA* rp = o.GetRootPlayer();
        if (rp && rp->roundWords[1] != 0) BoundEffStart(o, 0);  // the knock-out word
        break;
    }
    case 6: {
        int32_t t = 0;
        // Types 6 and 7 share the condition and differ in the target: here it goes in as the third
        // argument of ChangePattern, in type 7 as the second.
        if (InputCondition(o, c, t)) chara::ChangePattern(o, -1, t);
        break;
    }
    case 7: {
        int32_t t = 0;
        if (!InputCondition(o, c, t)) break;
        if (p[7] == 0) chara::ChangePattern(o, t, -1);
        else chara::ApplyPatternStart(o);
        break;
    }
    case 8: {
        const int32_t r = w.random.Next();
        // The chance is in 512ths, so p[1] = 128 accepts a quarter of the remainders. The number
        // is drawn before this test, so the generator advances even when the record is certain to
        // apply.
        if (!(r % 512 < p[1] || p[1] >= 512)) break;
        if (p[2] == 0) {
            chara::ChangePattern(o, -1, p[0]);
        } else {
            // Adds 0 to p[3] - 1 to the target. The second number is drawn only for a positive
            // range, which also keeps 0 out of the modulo.
            const int32_t extra = p[3] > 0 ? w.random.Next() % p[3] : 0;
            chara::ChangePattern(o, p[0] + extra, -1);
        }
        break;
    }
    case 11:
        if (CheckCommandCondition(root, p[1], p[3])) {
            const int32_t id[1] = {p[0]};
            TryCommands(root, id, p[2]);
        }
        break;
    case 14: TouchedByAttack(o, c); break;
    case 15: {
        if (chara::IsInKnockBack(o)) break;
        CHARA_DATA* q = FindTouchingObject(o, 3, p[2] % 1000, p[1], 1, p[2] / 10000);
        // The hit and the stop are applied only if the catch succeeded. The 0 passed below means
        // that the caught object always loses a hit.
        if (q && TryCatchObject(o, *q)) {
            q->groundRecoveryAllowed = 0;
            TouchingObject(o, p[1], 0, p[3], q);
        }
        break;
    }
    case 17:
        if (o.contactFlags != 0 && o.attackHitCounter >= p[1]) {
            ClearLanding(o);
            if (p[2] > 0 && p[2] < 100) ApplyCounterCode(o, p[2]);
        }
        break;
    case 19: Reflect(o, c); break;
    case 20:
        if (!chara::IsInKnockBack(o)) TouchingObject(o, p[1], p[2], p[3], FindTouchingObject(o, p[1], p[2], 0, 1, 0));
        break;
    case 26: StickSteering(o, c); break;
    case 29: ClampX(o, c); break;
    case 31: {
        if (!o.playerLink) break;
        const int32_t id[1] = {p[0]};
        // The start of -1 only asks whether a command matches. On a match a variable is set
        // instead of starting a move, and the input history is reset.
        if (TryCommands(root, id, -1) < 0) break;
        o.SetPatternVariable(p[1], p[2]);
        if (PLAYER_DATA* pl = ResolvePlayer(o.playerLink)) ResetInputHistory(pl->history);
        break;
    }
    case 34: SteerToTarget(o, c); break;
    case 35:
        // One parameter holds both settings: 0x102 means kind 2 with flag 1, a contact on the
        // ground. The ids that follow are tried in order of preference.
        if (CheckCommandCondition(root, p[0] & 0xff, (p[0] >> 8) & 0xff)) {
            const int32_t ids[4] = {p[1], p[2], p[3], p[4]};
            TryCommands(root, ids, 0);
        }
        break;
    case 38: SetVariableOnContact(o, c); break;
    case 56: PullOrPush(o, c); break;
    case 70: KeepOnScreen(o, c); break;
    default: break;
    }
    return 1;
}

// Runs one phase of the current frame's records and returns 0 in every case. Nothing happens while
// the game is paused, held by the network or skipping a slow-motion frame, or while the object is
// stopped.
int RunFramePatternCommands(CHARA_DATA& o, int phase)
{
    const bool interruptPossible = phase == 0 && o.contactFlags != 0;
    CBattleWorld& w = Battle();
    if (w.g.NetworkStop || w.g.PauseFlag || w.g.SlowMotionSkip || !MovesNow(o)) return 0;
    if (interruptPossible) {
        // At least one hit must have been used up. The script event and its move request come
        // before the records, so the loop below already sees the frame that the request led to.
        if (o.hitsLeft == 0 || o.hitsLeft < o.attackHits) {
            if (IsLive(o) && !o.scriptSuppressed) {
                chara::RunMoveEvent(o, "HitInterrupt");
                chara::ApplyMoveRequest(o, true);
            }
            // Cleared even if the script did not run, so that the mark does not last into a later
            // call.
            o.contactFlags &= ~kContactThisFrame;
        }
    }
    // The frame is read again on each pass because a record can change the pattern. The walk then
    // goes on at the next index of the new frame, and ends if there is none.
    for (int i = 0; o.currentFrame && i < o.currentFrame->IfCount(); ++i) {
        const CJudraIfRecord* c = o.currentFrame->ifSlots[size_t(i)];
        if (!c) continue;
        const uint8_t ph = PatternCommandPhase(c->type);
        if (ph == 255 || ph == phase) RunPatternCommand(o, *c);
    }
    return 0;
}

// Runs a single record outside the frame walk, without looking at its phase or the pause flags. It
// returns 0 for an empty record or a stopped object, otherwise 1.
int PatternCommandStdCall(CHARA_DATA& o, const CJudraIfRecord& c)
{
    if (c.type == 0) return 0;
    if (!MovesNow(o)) return 0;
    RunPatternCommand(o, c);
    return 1;
}
