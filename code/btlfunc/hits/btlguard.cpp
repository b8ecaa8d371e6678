/*
 * Decides whether an object may guard, in which stance, and whether an enemy attack is near, and
 * works out the versus part of a hit's damage. CanGuard weighs hard stops, the move-able state and
 * a guard already held; GetGuardStance then reads the stick and GetComGuardStance the attack's
 * flags, both giving 0 for no guard. IsEnemyAttackNear walks the list that GUARD_THREAT_LIST
 * gathers during an open pass, or else the whole character list, with the same filters.
 * CalcVersusPart stands apart and works from definitions, health and the roots' overrides.
 */
#include "code/btlfunc/hits/btlguard.h"

#include <algorithm>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/hits/btlattackflags.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/world/btlfightstate.h"
#include "code/btlfunc/objects/btlside.h"

namespace {

constexpr uint32_t kStatusFlagGuardRev = 0x80000000u;  // "_StatusFlag1_GuardRev"
constexpr uint32_t kAsFlagGuardStand = 0x10;
constexpr uint32_t kAsFlagGuardAir = 0x20;
constexpr uint32_t kAsFlagGuardCrouch = 0x40;
constexpr uint32_t kMoveCodeSwitchWish = 0x1000000;

bool Has(uint32_t m, int direction) { return (m >> direction) & 1u; }

bool IsComputer(const CHARA_DATA& o) { return o.controlByte != 0; }

// The world x span of a box.
void BoxSpan(const CHARA_DATA& o, const CJudraBox& b, int32_t& l, int32_t& r)
{
    const WORLD_RECT rect = BoxToWorldRect(o, b.x1, b.y1, b.x2, b.y2);
    l = rect.left;
    r = rect.right;
}

// The virtual-guard box slot an object's running override names, or 0 for none.
size_t VirtualGuardSlot(const CHARA_DATA& q)
{
    // A value of 1 names body slot 9, which leaves 0 free to mean none. The slot may still be
    // missing on the frame; IsThreatNear checks that.
    const auto& v = q.overrides.virtualGuard;
    return v.Active() && v.value != 0 ? size_t(v.value) + 8 : 0;
}

// Whether an object's frame has attack boxes and an attack that allows a guard, and the object
// may still hit with it. The frame's data, shared by every object on the frame, is read first.
bool HasGuardableAttack(const CHARA_DATA& q)
{
    // The frame must be set. IsGuardThreat tests it before asking, and IsThreatNear relies on that
    // same test having passed.
    const CJudraFrame& frame = *q.currentFrame;
    const CJudraAttack* data = frame.attack;
    return data && !frame.attackSlots.empty() && !(AttackGuardFlags(*data) & kGuardFlagXExceptGuard) && q.hitsLeft != 0;
}

// Whether an object can be an attack a guard-range test finds near: the frame and the virtual
// guard, which rule out most effects, are read before the rest of the record. Inline: the gathering
// asks it of every listed object.
inline bool IsGuardThreat(const CHARA_DATA& q)
{
    if (!q.currentFrame) return false;
    if (VirtualGuardSlot(q) == 0 && !HasGuardableAttack(q)) return false;
    return !chara::IsAbsent(q);
}

// Whether a guard threat's virtual-guard box holds x, or one of its attack boxes meets the guard
// range [from, to].
bool IsThreatNear(const CHARA_DATA& q, int64_t x, int64_t from, int64_t to)
{
    const auto& body = q.currentFrame->bodySlots;
    // A slot past the end or an empty one counts as no virtual guard, and the attack boxes decide.
    // The virtual box must hold the guarding object's own x; the guard range plays no part in it.
    if (const size_t slot = VirtualGuardSlot(q); slot != 0 && slot < body.size() && body[slot]) {
        int32_t l = 0, r = 0;
        BoxSpan(q, *body[slot], l, r);
        if (l <= x && x <= r) return true;
    }
    if (!HasGuardableAttack(q)) return false;
    for (const CJudraBox* b : q.currentFrame->attackSlots) {
        if (!b) continue;
        int32_t l = 0, r = 0;
        BoxSpan(q, *b, l, r);
        // Both ends count: for a range of 1000 to 66536, a box from 66536 to 70000 only touches it
        // and is still near. The last two tests catch a box lying wholly inside the range, which
        // holds neither end of it.
        if ((l <= from && from <= r) || (l <= to && to <= r) || (from <= l && l <= to) || (from <= r && r <= to))
            return true;
    }
    return false;
}

} // namespace

const std::vector<const CHARA_DATA*>* GUARD_THREAT_LIST::Current()
{
    // Null tells the caller to walk the character list itself, while an empty list means there is
    // no threat.
    if (state_ == State::Off) return nullptr;
    if (state_ == State::ToGather) {
        // The vector is reused, so a gather rewrites what earlier callers were given. Its pointers
        // are borrowed from the character list and must not be kept past the next Stale.
        objects_.clear();
        CBattleWorld& w = Battle();
        for (int i = 0; i < w.charaList.count; ++i) {
            const CHARA_DATA* q = w.charaList.Valid(i, w);
            if (q && IsGuardThreat(*q)) objects_.push_back(q);
        }
        state_ = State::Gathered;
    }
    return &objects_;
}

GUARD_TRAINING_SETTINGS& GuardTrainingSettings()
{
    // One instance for the whole process, not part of a battle, so a value stays into the next
    // battle until something overwrites it.
    static GUARD_TRAINING_SETTINGS settings;
    return settings;
}

bool IsGuardOpen(const CHARA_DATA& o, bool moveable)
{
    const auto& as = o.overrides.asFlags;
    bool reversed = false;
    // A running override decides alone: when its guard-reverse bit is clear, the frame's flag is
    // not consulted.
    if (as.Active()) {
        reversed = (as.value & kAsFlagGuardRev) != 0;
    } else if (o.currentFrame && o.currentFrame->state) {
        reversed = (o.currentFrame->state->asf1 & kStatusFlagGuardRev) != 0;
    }
    // A move-able object is open unless reversed, and one that is not move-able is open only when
    // reversed.
    return moveable != reversed;
}

namespace chara {

int GetGuardStatusBits(const CHARA_DATA& o)
{
    if (!o.currentFrame) return 0;
    const uint32_t frame = o.currentFrame->state ? o.currentFrame->state->asf0 : 0;
    const auto& as = o.overrides.asFlags;
    if (!as.Active()) return int(frame & 0x700);
    // With an override running the frame has no say in the result: each of the three bits ends up
    // set or cleared by the override, so a value with none of these flags gives 0.
    int bits = (as.value & kAsFlagGuardStand) ? kGuardStatusStand : int(frame & 0x600);
    bits = (as.value & kAsFlagGuardAir) ? (bits | kGuardStatusCrouch) : (bits & ~kGuardStatusCrouch);
    bits = (as.value & kAsFlagGuardCrouch) ? (bits | kGuardStatusAir) : (bits & ~kGuardStatusAir);
    return bits;
}

bool CanGuard(const CHARA_DATA& o)
{
    // These stops outrank all that follows, even a guard already held or the guard-reverse flag.
    if (o.held || o.boundCorrection != 0 || o.comboCorrection != 0 || !o.currentFrame) return false;
    const GUARD_TRAINING_SETTINGS& t = GuardTrainingSettings();
    if (IsTrainingBattle() && IsComputer(o) && t.guardSetting == 3 && t.secondGuardWord == 0) return false;
    if (IsGuardOpen(o, IsMoveAble(o))) return true;
    // Reached only when the guard is not open. A status bit then refuses the guard; without one,
    // guardFlag or a shield still allows it.
    if (GetGuardStatusBits(o) != 0) return false;
    return o.guardFlag != 0 || o.shieldKind != 0;
}

int GetGuardStance(const CHARA_DATA& o, bool forced, const CHARA_DATA* attacker)
{
    // One bit per stick direction, so the rules below can add directions to the real one. The mask
    // with 31 keeps the shift inside the word.
    uint32_t m = 1u << (CHARA_INPUT::Direction(o.input.current) & 31);
    const int p = chara::PositionStatus(o);
    bool back = true, front = false;
    if (attacker) {
        front = o.facing == attacker->facing && !o.held;
        // Against an effect, frames 0 to 7 after a turn open the front as well, so a stick held as
        // back before the turn still guards.
        bool y = attacker->IsEffect() && o.framesSinceTurn < 8;
        // Compared by equality, so one value brings only its own rules and values do not combine.
        // 0x20 and 0x40 act as if direction 4 or 1 were held too.
        const uint8_t g = attacker->guardPlus;
        if (g == 1) front = true;
        if (g == 2) back = false;
        if (g == 8) forced = false;
        if (g == 4 || g == 0x10) y = false;
        if (g == 0x10) front = false;
        if (g == 0x20) m |= 1u << 4;
        if (g == 0x40) m |= 1u << 1;
        front = front || y;
    }
    if (p == 1) {
        // In the air a forced guard or a shield needs no stick, and directions 7 and 9 count as
        // back and forward, which the ground rules do not accept.
        if (forced || o.shieldKind) return 3;
        if (back && (Has(m, 1) || Has(m, 4) || Has(m, 7))) return 3;
        if (front && (Has(m, 3) || Has(m, 6) || Has(m, 9))) return 3;
        return 0;
    }
    // Runs after the guardPlus rules, so on the ground differing facings open the front even where
    // 0x10 had shut it.
    if (o.facing != o.enemyFacing) front = true;
    if (o.shieldKind == 2) return p == 0 ? 1 : p == 2 ? 2 : 0;
    const bool f = forced || o.shieldKind != 0;
    // Crouching comes first because f alone is enough for standing: forced with direction 2 gives
    // 2, forced with direction 5 gives 1.
    if ((back && Has(m, 1)) || (front && Has(m, 3)) || (f && (Has(m, 2) || Has(m, 3)))) return 2;
    if ((back && Has(m, 4)) || (front && Has(m, 6)) || f) return 1;
    return 0;
}

int GetComGuardStance(const CHARA_DATA& o, uint32_t guardFlags, uint32_t extraFlags)
{
    const GUARD_TRAINING_SETTINGS& t = GuardTrainingSettings();
    uint32_t air = 2, stand = 1, crouch = 4;
    bool n = o.shieldKind != 2;
    const uint32_t f = guardFlags | extraFlags;
    // Each mask gains a second bit that can allow its stance: flags of 0x10 allow standing here
    // and nothing otherwise. A ShX flag empties its mask, which refuses that stance whatever else
    // is set.
    if (t.autoGuardActive) {
        air = 0x22;
        stand = (f & kGuardFlagShXStand) ? 0 : 0x11;
        crouch = (f & kGuardFlagShXCrouch) ? 0 : 0x44;
        if (t.secondGuardWord == 2) n = false;
    }
    const bool wish = o.guardFlag == 0 && (uint32_t(o.moveWord) & kMoveCodeSwitchWish);
    const int dir = int(CHARA_INPUT::Direction(o.input.current));
    const bool down = dir >= 1 && dir <= 3;
    switch (chara::PositionStatus(o)) {
    case 1: return (f & air) ? 3 : 0;
    case 0:
        if (!n) return (f & stand) ? 1 : 0;
        // Standing is preferred unless the stick is down with the wish set: flags 5 then give 2,
        // while flags 1 fall through to the last return and still give 1.
        if ((f & stand) && !(down && wish)) return 1;
        if (f & crouch) return 2;
        return (f & stand) ? 1 : 0;
    case 2:
        if (!n) return (f & crouch) ? 2 : 0;
        // The mirror case: a wish with the stick not down prefers standing, so flags 5 with
        // direction 5 give 1.
        if ((f & crouch) && (down || !wish)) return 2;
        if (f & stand) return 1;
        return (f & crouch) ? 2 : 0;
    default: return 0;
    }
}

bool IsEnemyAttackNear(const CHARA_DATA& o)
{
    const CHARA_DEFINITION* def = o.GetCharaDef();
    const int64_t g = def && def->guardRange != 0 ? def->guardRange : kDefaultGuardRange;
    const int64_t x = WorldX(o);
    // The range reaches forward only: x 1000 with the default range covers 1000 to 66536 for
    // facing 0 and -64536 to 1000 otherwise. The wide type keeps the sum from overflowing.
    const int64_t from = o.facing == 0 ? x : x - g;
    const int64_t to = o.facing == 0 ? x + g : x;
    const auto isNear = [&](const CHARA_DATA& q) {
        return &q != &o && q.side != o.side && IsThreatNear(q, x, from, to);
    };
    if (const std::vector<const CHARA_DATA*>* threats = Battle().hitScratch.guardThreats.Current()) {
        // Side and self are tested here and not at the gathering, because one list serves the
        // tests of every object in the pass.
        return std::any_of(threats->begin(), threats->end(), [&](const CHARA_DATA* q) { return isNear(*q); });
    }
    CBattleWorld& w = Battle();
    for (int i = 0; i < w.charaList.count; ++i) {
        const CHARA_DATA* q = w.charaList.Valid(i);
        if (q && IsGuardThreat(*q) && isNear(*q)) return true;
    }
    return false;
}

} // namespace chara

namespace {

// A running versus override: mode 0 replaces, mode 1 scales in percent; a value of 0 changes
// nothing.
int64_t ApplyVersusOverride(int64_t c, const TIMED_OVERRIDE<uint32_t>& o)
{
    if (!o.Active() || o.value == 0) return c;
    // Stored unsigned but read as signed, so a negative value keeps its sign through the scaling.
    const int64_t v = int32_t(o.value);
    return o.extra == 1 ? c * v / 100 : v;
}

// The health quarter index of a character: 0 to 3 by health against a quarter of its maximum.
size_t HealthQuarter(const CHARA_DATA& o, const CHARA_DEFINITION& def)
{
    const HEALTH_GAUGE g = HealthGaugeOf(def);
    int64_t sum = 0;
    for (int32_t part : g.parts) sum += part;
    const int64_t q = std::max<int64_t>(sum, 0) / 4;
    // A maximum below 4 gives a quarter of 0, which the division below could not take.
    if (q == 0) return 0;
    // Full health divides to 4 and is clamped: with a maximum of 4000, health from 3000 up is
    // index 3 and below 1000 is index 0.
    return size_t(std::clamp<int64_t>(o.health / q, 0, 3));
}

const CHARA_DATA& RootOf(const CHARA_DATA& o)
{
    const CHARA_DATA* owner = ResolveObject(o.owner);
    return owner ? *owner : o;
}

} // namespace

int32_t CalcVersusPart(const CHARA_DATA& attacker, const CHARA_DATA& target, int32_t damage, int32_t attackValue)
{
    const CHARA_DEFINITION* ad = attacker.GetCharaDef();
    const CHARA_DEFINITION* td = target.GetCharaDef();
    if (!ad || !td) return 0;
    const CHARA_DATA& a = RootOf(attacker);
    const CHARA_DATA& t = RootOf(target);
    // A positive value from the attack beats the definition's. The overrides then chain: 20 scaled
    // by 50 is 10, and a second override in replacing mode discards that 10.
    int64_t c = attackValue > 0 ? attackValue : ad->vsAtkVal;
    c = ApplyVersusOverride(c, a.overrides.vsValue);
    c = ApplyVersusOverride(c, a.overrides.vsAtkValue);
    int64_t e = int64_t(damage) * c / 100;
    // A share takes its percentage of what is still left, so shares up to 100 cannot push the
    // result past the damage: 1000 at 50 is 500, a share of 10 makes 550, and another 10 makes
    // 595. Health and table come from the attacker itself, the overrides from its root.
    if (const int64_t share = ad->vsAtkValHp[HealthQuarter(attacker, *ad)]; share != 0) e += (damage - e) * share / 100;
    // The target's share answers to the target root's versus attack override (the defence one is
    // never read).
    const int64_t share = ApplyVersusOverride(td->vsDefValHp[HealthQuarter(target, *td)], t.overrides.vsAtkValue);
    if (share != 0) e += (damage - e) * share / 100;
    return int32_t(std::clamp<int64_t>(e, 0, INT32_MAX));
}

int32_t CounterSettingToValue(int32_t setting)
{
    // The second value when the drawn bit is 0.
    switch (setting) {
    case 1: return 2;
    case 2: return 1;
    // Takes exactly one number from the battle's generator, as setting 4 does; the other settings
    // leave the generator untouched.
    case 3: return (Battle().random.Next() & 1) ? 0 : 2;
    case 4: return (Battle().random.Next() & 1) ? 0 : 1;
    default: return 0;
    }
}
