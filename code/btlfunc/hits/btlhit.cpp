/*
 * Turns the boxes of an object's current frame into world rectangles and decides from them which
 * fighters an attack reaches. In both detection passes a target must get past side, invincibility,
 * filter and posture checks as well as a box or point contact; the survivor is copied into the
 * target's PENDING_HITS in the battle world. DetectHits handles ordinary attacks and leaves those
 * with kCatchType to DetectCatchHits, which settles on one target. The passes share hitsLeft, the
 * scratch lists and the catch mark, so a catch registered earlier changes what a later DetectHits
 * accepts. Saving, box queries and damage scoring build on the same battle state.
 */
#include "code/btlfunc/hits/btlhit.h"

#include <algorithm>

#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/hits/btlhitrecord.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/motion/btlmove.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/motion/btlpush.h"
#include "code/btlfunc/objects/btlroutine.h"

namespace {

// The battle parameter percentage of a boosted swing gain: no boost.
constexpr int32_t kSwingBoostPercent = 100;

const CJudraAttack* AttackData(const CHARA_DATA& o)
{
    return o.currentFrame ? o.currentFrame->attack : nullptr;
}

// The boxes of one kind: 0 attack boxes, 1 the push box, 2 the hurt boxes, 3 and up one extra box.
int BuildBoxRects(const CHARA_DATA& o, int kind, std::vector<ATTACK_RECT>& out)
{
    // The clear comes before the frame test so that a reused list never keeps the boxes of the
    // previous object; FindTouchingObject relies on this for each candidate.
    out.clear();
    if (!o.currentFrame) return 0;
    auto add = [&](const CJudraBox* b) {
        // Null slots are skipped. The box flag travels along as the attribute that
        // FindBodyBoxOverlap compares.
        if (b) out.push_back({BoxToWorldRect(o, b->x1, b->y1, b->x2, b->y2), b->flag});
    };
    const auto& body = o.currentFrame->bodySlots;
    if (kind == 0) {
        for (const CJudraBox* b : o.currentFrame->attackSlots) add(b);
    } else if (kind == 1) {
        if (!body.empty()) add(body[0]);
    } else if (kind == 2) {
        // Hurt boxes sit in slots 1 to 8. With 5 slots the loop covers 1 to 4, with 12 it stops
        // after 8, and an empty list gives no pass at all.
        const size_t last = body.size() < 10 ? body.size() : 9;
        for (size_t i = 1; i < last; ++i) add(body[i]);
    } else if (size_t(kind) + 6 < body.size()) {
        // Kind 3 reads slot 9, kind 4 slot 10, and so on; a slot beyond the list yields no box.
        add(body[size_t(kind) + 6]);
    }
    return int(out.size());
}

// Writes out only on success. Edges that merely meet do not count: an attack box ending at x 5120
// misses a hurt box starting at 5120.
bool Intersect(const WORLD_RECT& a, const WORLD_RECT& b, WORLD_RECT& out)
{
    if (GetRectOverlapX(a, b) == 0) return false;
    out = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return true;
}

// The frame's invincibility kind byte (1 stand, 2 crouch, 3 strike, 4 throw, 5 both); 0 without one.
int FrameInvincibilityKind(const CHARA_DATA& o)
{
    return o.currentFrame && o.currentFrame->state ? o.currentFrame->state->asys : 0;
}

// Follows the object's link and is true only when the linked object still resolves and is itself
// held.
bool IsHoldingSomething(const CHARA_DATA& o)
{
    const CHARA_DATA* linked = ResolveObject(o.linked);
    return linked && linked->held;
}

bool StopsAttacking(const CHARA_DATA& a)
{
    if (a.hitsLeft == 0) return true;
    // Hit stop silences an attack unless both conditions hold: super armour is active and the
    // hitThrough override is set.
    if (a.hitStop != 0 && !(chara::IsSuperArmourActive(a) && a.overrides.hitThrough)) return true;
    if (IsStopFlaggedFighter(a)) return true;
    return chara::IsAbsent(a);
}

// An active override adds its bits to the attack's own flags and cannot remove any. The no-data
// value counts as no flags only when it stands alone after that merge.
uint32_t EffectiveGuardFlags(const CHARA_DATA& attacker, const CJudraAttack& data)
{
    uint32_t g = AttackGuardFlags(data);
    if (attacker.overrides.atkGuardFlags.Active()) g |= attacker.overrides.atkGuardFlags.value;
    return g == kGuardFlagNoData ? 0 : g;
}

} // namespace

bool PENDING_HITS::Append(const PENDING_HIT& hit)
{
    // The test for a negative count matters because the cast to size_t below would turn it into a
    // huge index.
    if (count < 0 || count >= kPendingHitCapacity) return false;
    hits[size_t(count++)] = hit;
    return true;
}

// The order and widths written here are the format; LoadPendingHits reads the same sequence, so
// both must change together.
void SavePendingHits(bytes::ByteWriter& out, const PENDING_HITS& p)
{
    out.u32be(uint32_t(p.count));
    out.u32be(p.filteredHit);
    out.u8(p.catchRegistered);
    for (int i = 0; i < p.count && i < kPendingHitCapacity; ++i) {
        const PENDING_HIT& h = p.hits[size_t(i)];
        out.u32be(h.attacker);
        for (int32_t v : {h.overlap.left, h.overlap.top, h.overlap.right, h.overlap.bottom}) out.i32be(v);
        uint8_t block[kJudraAttackBlockSize];
        SaveJudraAttack(h.attack, block);
        out.bytes(block, sizeof block);
    }
}

bool LoadPendingHits(bytes::ByteReader& in, PENDING_HITS& p)
{
    // Everything is read into a local copy, so p keeps its old contents on every failing path.
    PENDING_HITS loaded;
    const uint32_t count = in.u32be();
    // The count indexes the fixed array below, so it is checked first. The unsigned comparison
    // also refuses a negative count, which was saved as a value near 4 billion.
    if (!in.ok() || count > uint32_t(kPendingHitCapacity)) return false;
    loaded.count = int32_t(count);
    loaded.filteredHit = in.u32be();
    loaded.catchRegistered = in.u8();
    for (uint32_t i = 0; i < count; ++i) {
        PENDING_HIT& h = loaded.hits[i];
        h.attacker = in.u32be();
        // Braced initialisation evaluates from left to right, which guarantees the order left,
        // top, right, bottom; ordinary call arguments would not.
        h.overlap = {in.i32be(), in.i32be(), in.i32be(), in.i32be()};
        if (!in.has(kJudraAttackBlockSize)) return false;
        LoadJudraAttack(h.attack, in.span(kJudraAttackBlockSize).data());
        if (h.attacker > ObjectId(kObjectCount)) return false;
    }
    if (!in.ok()) return false;
    p = loaded;
    return true;
}

// Fighter ids start at 1, so id 1 maps to entry 0. The result points into the live battle and may
// be modified even though the object is const.
PENDING_HITS* PendingHitsOf(const CHARA_DATA& o)
{
    if (!o.IsFighter() || o.id == 0 || o.id > ObjectId(kFighterSlots)) return nullptr;
    return &Battle().pendingHits[size_t(o.id - 1)];
}

int PendingHitCount(const CHARA_DATA& o)
{
    const PENDING_HITS* p = PendingHitsOf(o);
    return p ? p->count : 0;
}

int BuildAttackRects(const CHARA_DATA& o, std::vector<ATTACK_RECT>& out) { return BuildBoxRects(o, 0, out); }

// Tests slotCount body slots from firstSlot: 0 and 1 for the push box, 1 and 8 for the hurt boxes.
// The first overlapping pair in slot order ends the search, and out describes that pair alone.
bool FindBodyBoxOverlap(const std::vector<ATTACK_RECT>& rects, const CHARA_DATA& target, int firstSlot, int slotCount,
                        WORLD_RECT& out)
{
    if (!target.currentFrame) return false;
    const auto& body = target.currentFrame->bodySlots;
    for (int n = 0; n < slotCount && size_t(firstSlot + n) < body.size(); ++n) {
        const CJudraBox* b = body[size_t(firstSlot + n)];
        if (!b) continue;
        const WORLD_RECT box = BoxToWorldRect(target, b->x1, b->y1, b->x2, b->y2);
        for (const ATTACK_RECT& a : rects) {
            // Boxes sharing a flag bit ignore each other: 2 against 2 never meets, while 2 against
            // 1 can.
            if ((a.attribute & b->flag) == 0 && Intersect(a.rect, box, out)) return true;
        }
    }
    return false;
}

// Tests the target's world position rather than its boxes. The comparisons are strict, so a point
// on the border is outside.
bool IsPointInAttackRects(const std::vector<ATTACK_RECT>& rects, const CHARA_DATA& target)
{
    const int32_t x = chara::WorldX(target), y = chara::WorldY(target);
    return std::any_of(rects.begin(), rects.end(), [x, y](const ATTACK_RECT& a) {
        return a.rect.left < x && x < a.rect.right && a.rect.top < y && y < a.rect.bottom;
    });
}

// A nonzero result means the hit is filtered out. Bit 30 of the attacker's value inverts its mask
// and is itself left out of the result. With a target value of 0x5, an attacker value of 0x4 gives
// 0x4, while 0x40000004 gives 0x1. Without an active override on both sides the result is 0.
uint32_t GetHitFilter(const CHARA_DATA& attacker, const CHARA_DATA& target)
{
    if (!target.overrides.hitFilter2.Active()) return 0;
    uint32_t a = attacker.overrides.hitFilter1.Active() ? attacker.overrides.hitFilter1.value : 0;
    if (a & 0x40000000u) a = ~a;
    return target.overrides.hitFilter2.value & a & 0xBFFFFFFFu;
}

int GetMutekiState1(const CHARA_DATA& o)
{
    const int kind = FrameInvincibilityKind(o);
    if (!o.currentFrame || kind == 3 || kind == 5 || o.invincibility[2] != 0) return 10;
    return o.invincibility[0] != 0 ? 1 : 0;
}

int GetMutekiState2(const CHARA_DATA& o)
{
    const int kind = FrameInvincibilityKind(o);
    if (kind == 4 || kind == 5 || o.invincibility[3] != 0) return 10;
    return o.invincibility[1] != 0 ? 1 : 0;
}

// Returns 0 for a refusal, 1 for a hit and 255 for a contact the hit filter turns away. Callers
// must not treat 255 as a hit: DetectHits only notes its filter bits.
int CanHitTarget(const CHARA_DATA& attacker, const CJudraAttack& data, const CHARA_DATA& target)
{
    if (attacker.side == target.side && !(AttackFlags(data) & kAtkFlagTeamHit)) return 0;
    if (IsHoldingSomething(target) || target.wallCount >= 3) return 0;
    // A fighter that has registered a catch is no target while the mark stands, so the order in
    // which attackers are processed affects the outcome.
    if (const PENDING_HITS* p = PendingHitsOf(target); p && p->catchRegistered) return 0;
    if (GetMutekiState1(target) > 0 || chara::IsAbsent(target) || (target.existFlags & kExistFlagNoKuraiJudra)) return 0;
    // Here an active override replaces the frame's attribute, unlike the guard flags, where it is
    // added.
    const uint32_t atk = attacker.overrides.atkAttribute.Active()
                             ? attacker.overrides.atkAttribute.value
                             : (attacker.currentFrame && attacker.currentFrame->state ? attacker.currentFrame->state->asat : 0);
    const uint32_t def = target.overrides.defAttribute.Active()
                             ? target.overrides.defAttribute.value
                             : (target.currentFrame && target.currentFrame->state ? target.currentFrame->state->asde : 0);
    if (atk & def) return 0;
    return GetHitFilter(attacker, target) ? 255 : 1;
}

// The target's knockback is looked at first, because two flags can settle the answer there and
// skip every posture and guard test below.
bool IsHitAllowedByState(const CHARA_DATA& attacker, const CHARA_DATA& target)
{
    const CJudraAttack* data = AttackData(attacker);
    const uint32_t g = data ? EffectiveGuardFlags(attacker, *data) : 0;
    const int p = chara::PositionStatus(target);
    const int f = FrameInvincibilityKind(target);
    const bool knocked = chara::IsInKnockBack(target);
    const bool down = knocked && target.knockState.words[kBoundWordDown] != 0;
    if (knocked) {
        if (g & kGuardFlagXRemoveBound) return true;
        // With this flag an unguarded, knocked target is hit, unless the Plus flag is also set and
        // the target is down.
        if ((g & kGuardFlagXRemoveDamage) && target.guardFlag == 0)
            return !((g & kGuardFlagXRemoveDamagePlus) && down);
    }
    if ((g & kGuardFlagStand) && f == 1) return false;
    if ((g & kGuardFlagCrouch) && f == 2) return false;
    // Position status 0 is standing, 1 airborne and 2 crouching; each X flag refuses its posture.
    if ((g & kGuardFlagXStand) && p == 0) return false;
    if ((g & kGuardFlagXAir) && p == 1) return false;
    if ((g & kGuardFlagXCrouch) && p == 2) return false;
    // A held target is exempt from both flags. For others, XExceptGuard demands knockback and
    // XBound forbids it, so an attack carrying both refuses every unheld target that gets this
    // far.
    if (!target.held && (((g & kGuardFlagXExceptGuard) && !knocked) || ((g & kGuardFlagXBound) && knocked))) return false;
    if ((g & kGuardFlagXGuard) && target.guardFlag) return false;
    if ((g & kGuardFlagXDown) && down) return false;
    return true;
}

void DetectHits(CHARA_DATA& attacker, std::span<CHARA_DATA* const> fighters)
{
    if (StopsAttacking(attacker) || (attacker.existFlags & kExistFlagNoAttackJudra)) return;
    // The list is borrowed from the battle's scratch pool; a nested borrow receives a separate
    // list, and each is returned cleared at the end of its scope.
    CHitScratchList<ATTACK_RECT> rects(Battle().hitScratch.rects);
    if (BuildAttackRects(attacker, *rects) == 0) return;
    const CJudraAttack* data = AttackData(attacker);
    if (!data) return;
    // Swing gain: an attack flagged for it feeds its owner's gauge while its swing counter lasts.
    if ((AttackFlags(*data) & kAtkFlagSwingPlus) && attacker.hitCountCopy > 0) {
        // This runs before the catch test and the target loop, so catch attacks and swings that
        // touch nobody gain too. The product is formed in 64 bits and the division truncates: a
        // gain of 55 at rate 50 becomes 27.
        int64_t gain = attack::SwingGain(*data);
        if (const CHARA_DEFINITION* def = attacker.GetCharaDef()) gain = gain * def->swingGainRate / 100;
        // The boost is read from the owner if it resolves, otherwise from the attacker itself.
        const CHARA_DATA* owner = attacker.owner ? ResolveObject(attacker.owner) : nullptr;
        if ((owner ? *owner : attacker).swingBoost != 0) gain = gain * kSwingBoostPercent / 100;
        AddSpGauge(attacker, int32_t(gain), true);
        --attacker.hitCountCopy;
    }
    if (AttackCatchByte(*data) & kCatchType) return;
    bool registered = false;
    for (CHARA_DATA* r : fighters) {
        if (!r || r == &attacker) continue;
        const int k = CanHitTarget(attacker, *data, *r);
        WORLD_RECT overlap;
        // The box test comes last, and overlap holds a value only once it has succeeded.
        if ((k != 1 && k != 255) || !IsHitAllowedByState(attacker, *r) || !FindBodyBoxOverlap(*rects, *r, 1, 8, overlap))
            continue;
        PENDING_HITS* pending = PendingHitsOf(*r);
        if (!pending) continue;
        if (k == 255) {
            // A filtered contact spends no hit; a later one in the same frame overwrites these
            // bits.
            pending->filteredHit = GetHitFilter(attacker, *r);
            continue;
        }
        // A ninth hit is not stored, but the attack has still spent a hit.
        pending->Append({attacker.id, *data, overlap});
        registered = true;
    }
    if (registered) {
        // Outside the loop on purpose: touching three fighters at once costs one hit, not three.
        chara::DecrementHitsLeft(attacker);
        attacker.attackHitCounter = int16_t(attacker.attackHitCounter + 1);
    }
}

// Takes the first candidate that passes every test and then returns, so one call catches at most
// one fighter.
void DetectCatchHits(CHARA_DATA& attacker, std::span<CHARA_DATA* const> fighters)
{
    if (StopsAttacking(attacker)) return;
    const CJudraAttack* data = AttackData(attacker);
    if (!data || !(AttackCatchByte(*data) & kCatchType)) return;
    CHitScratchList<ATTACK_RECT> rects(Battle().hitScratch.rects);
    if (BuildAttackRects(attacker, *rects) == 0) return;
    const uint8_t c = AttackCatchByte(*data);
    const bool pushBox = (c & kCatchAtPushBox) != 0;
    const bool point = (c & kCatchAtPoint) != 0;
    // Neither place bit means hurt boxes, the point bit alone means no boxes, and both bits accept
    // either the point or the push box.
    const bool boxes = pushBox || !point;
    const uint32_t existBit = pushBox ? kExistFlagNoKasanariJudra : (point ? 0 : kExistFlagNoKuraiJudra);
    // Selects the invincibility that counts: strike if the catch byte says so or any of the four
    // low guard bits is set, otherwise throw.
    const bool strike = (c & kCatchCountsAsStrike) || (EffectiveGuardFlags(attacker, *data) & 0x0F);

    CHitScratchList<CHARA_DATA*> candidates(Battle().hitScratch.objects);
    CHARA_DATA* last = ResolveObject(attacker.lastDamaged);
    // The fighter damaged last goes first and so wins when several are in reach; the loop below
    // skips it to avoid a duplicate.
    if (last && last->IsFighter() && last->IsActive()) candidates->push_back(last);
    for (CHARA_DATA* r : fighters) {
        if (r && r != &attacker && r != last) candidates->push_back(r);
    }
    for (CHARA_DATA* r : *candidates) {
        if (!r->IsFighter() || IsStandbyPartner(*r)) continue;
        if (r->side == attacker.side && !(AttackFlags(*data) & kAtkFlagTeamHit)) continue;
        if (IsHoldingSomething(*r) || r->wallCount >= 3 || chara::IsAbsent(*r) || r->held) continue;
        const int throwState = GetMutekiState2(*r);
        // A throw state of 10 always refuses. A state of 1 gives way only to the pass bit, and a
        // striking catch is stopped by any strike state.
        if (strike ? GetMutekiState1(*r) >= 1
                   : (throwState >= 2 || (throwState == 1 && !(c & kCatchPassThrowInvincible))))
            continue;
        if (existBit && (r->existFlags & existBit)) continue;
        const int k = GetHitFilter(attacker, *r) ? 255 : 1;
        if (!IsHitAllowedByState(attacker, *r)) continue;
        // Zeroed because a contact through the point alone stores this rectangle without it ever
        // being filled.
        WORLD_RECT overlap{};
        const bool touches = (point && IsPointInAttackRects(*rects, *r)) ||
                             (boxes && FindBodyBoxOverlap(*rects, *r, pushBox ? 0 : 1, pushBox ? 1 : 8, overlap));
        if (!touches) continue;
        PENDING_HITS* pending = PendingHitsOf(*r);
        if (!pending) continue;
        if (k == 255) {
            pending->filteredHit = GetHitFilter(attacker, *r);
        } else {
            pending->Append({attacker.id, *data, overlap});
            chara::DecrementHitsLeft(attacker);
            attacker.attackHitCounter = int16_t(attacker.attackHitCounter + 1);
            // The mark goes on the attacker's own entry, not the target's; an attacker that is no
            // fighter has no entry and gets none.
            if (PENDING_HITS* own = PendingHitsOf(attacker)) own->catchRegistered = 1;
            attacker.invincibility[0] = attacker.invincibility[1] = 4;
        }
        // Reached for a filtered contact too, so a filtered fighter ends the search and shields
        // the candidates after it.
        return;
    }
}

// Sets 1 searches the fighters and 2 adds the other objects after them. Side mode 0 wants the
// opposite side, 1 the same side, and other values accept both. The result is the first match in
// that order, not the nearest.
CHARA_DATA* FindTouchingObject(CHARA_DATA& self, int ownKind, int otherKind, int sideMode, int sets, int condition)
{
    CBattleWorld& w = Battle();
    CHitScratchList<ATTACK_RECT> own(w.hitScratch.rects);
    if (BuildBoxRects(self, ownKind, *own) == 0) return nullptr;
    CHitScratchList<CHARA_DATA*> candidates(w.hitScratch.objects);
    for (int slot = 0; slot < kFighterSlots && sets >= 1; ++slot) {
        if (w.Player(slot).inUse) candidates->push_back(&w.Player(slot));
    }
    for (int i = 0; i < w.charaList.count && sets >= 2; ++i) {
        CHARA_DATA* o = w.charaList.Valid(i);
        if (o && !o->IsFighter()) candidates->push_back(o);
    }
    CHitScratchList<ATTACK_RECT> other(w.hitScratch.rects);
    WORLD_RECT overlap;
    for (CHARA_DATA* c : *candidates) {
        if (c == &self || chara::IsAbsent(*c)) continue;
        if ((sideMode == 0 && c->side == self.side) || (sideMode == 1 && c->side != self.side)) continue;
        if (otherKind == 0) {
            const CJudraAttack* data = AttackData(*c);
            // A condition of 10 or more also accepts attacks with no hits left; its last digit
            // picks the kind, so 11 is condition 1 including spent attacks.
            if ((c->hitsLeft == 0 && condition < 10) || !data || (AttackFlags(*data) & kAtkFlagNotBoxQuery)) continue;
            const uint32_t h = EffectiveGuardFlags(*c, *data);
            const bool isCatch = AttackCatchByte(*data) & kCatchType;
            const bool stand = h & kGuardFlagStand, crouch = h & kGuardFlagCrouch;
            bool match = true;
            switch (condition % 10) {
            case 1: match = !isCatch && stand; break;
            case 2: match = !isCatch && crouch; break;
            case 3: case 6: match = isCatch; break;
            case 4: match = isCatch && stand; break;
            case 5: match = isCatch && crouch; break;
            case 7: match = stand; break;
            case 8: match = crouch; break;
            default: break;
            }
            // A catch without any of the four low guard bits is passed over under every condition,
            // even those asking for catches.
            if (!match || (isCatch && !(h & 0x0F))) continue;
        }
        BuildBoxRects(*c, otherKind, *other);
        for (const ATTACK_RECT& a : *other) {
            for (const ATTACK_RECT& b : *own) {
                // Only geometry counts here; the box flags that FindBodyBoxOverlap compares are
                // ignored.
                if (Intersect(a.rect, b.rect, overlap)) return c;
            }
        }
    }
    return nullptr;
}

int32_t AddDamageScore(CHARA_DATA& attacker, int32_t damage)
{
    CBattleWorld& w = Battle();
    const BTL_STATUS& s = w.status;
    if (s.battleMode == 1 || s.battleMode == 2 || (s.battleMode == 0 && s.playKind == 1)) return 0;
    if (w.roundWins.extraRound || w.roundFlow.state != 0 || w.roundFlow.koDelay != 0 || attacker.controlByte != 0) return 0;
    static constexpr struct { int32_t damage, score; } kPoints[] = {
        {0, 0},         {255, 300},     {355, 800},     {855, 3000},    {1555, 8000},
        {2333, 12500},  {4013, 15800},  {5550, 19500},  {33000, 25600}, {-1, 150000},
    };
    // The cap keeps the search below the 33000 row, so the final row with damage -1 is not
    // reached.
    const int64_t d = std::min(damage, 30000);
    int64_t score = 0;
    for (size_t k = 1; k < std::size(kPoints); ++k) {
        if (kPoints[k].damage > d || kPoints[k].damage < 0) {
            const int64_t d0 = kPoints[k - 1].damage, d1 = kPoints[k].damage;
            const int64_t s0 = kPoints[k - 1].score, s1 = kPoints[k].score;
            // The position between two rows is cut to a whole percent. Damage 300 lies 45 percent
            // of the way from 255 to 355, giving 300 + 500 * 45 / 100 = 525. Damage 30000 gives 89
            // percent and a score of 24929.
            const int64_t p = d1 == d0 ? 100 : (d - d0) * 100 / (d1 - d0);
            score = s0 + (s1 - s0) * p / 100;
            break;
        }
    }
    // A scored hit is worth at least 1, even with damage of 0 or less.
    if (score <= 0) score = 1;
    w.AddBonusPoints(attacker.side & 1, score);
    return int32_t(score);
}
