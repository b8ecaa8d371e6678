/*
 * Decides when attacks of opposite sides cancel each other and when a catch box seizes an attack,
 * and applies the results. Both checks filter by flags, test rectangles in world units, then let
 * the character's script accept or refuse. While that script runs, the other party stands in the
 * battle's shared clash query, which is cleared right after the call. The clash check gathers its
 * accepted partners first and applies the impacts afterwards; the catch check stops at its first
 * catch or refusal.
 */
#include "code/btlfunc/hits/btlclash.h"

#include <vector>

#include "code/btlfunc/effects/btleffect.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/hits/btlhit.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlscriptevent.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/world/btlfightstate.h"

namespace {

// Given to both parties. CanClash refuses an object in hit stop unless it is an armoured
// hit-through attacker, so this also keeps the pair from clashing again at once.
constexpr int32_t kClashHitStop = 25;
constexpr uint32_t kResultSousai = 4;

// The guard-flag override of an object while it runs, else 0.
uint32_t GuardOverride(const CHARA_DATA& o)
{
    return o.overrides.atkGuardFlags.Active() ? o.overrides.atkGuardFlags.value : 0;
}

} // namespace

// ---- frame box query ----

void FRAME_BOX_QUERY::Select(int start, int requested, int boxKind)
{
    // Translates a start within one kind into a slot of the frame's list: body slot 0 is the push
    // box, 1 to 8 the hurt boxes, 9 to 24 the extra boxes, while attack boxes have their own list
    // from 0. A start outside the kind falls back to its first box. Hurt start 3 gives first 4 and
    // size 5.
    kind = boxKind;
    int size;
    switch (boxKind) {
    case kBoxKindPush: first = 0; size = 1; start = 0; break;
    case kBoxKindHurt: if (start < 0 || start > 7) start = 0; first = 1 + start; size = 8 - start; break;
    case kBoxKindExtra: if (start < 0 || start > 15) start = 0; first = 9 + start; size = 16 - start; break;
    case kBoxKindAttack: if (start < 0 || start > 7) start = 0; first = start; size = 8 - start; break;
    default: first = 0; size = 0; break;
    }
    // A request of 0 or less, or for more than remains, means all boxes from the start on.
    count = (requested <= 0 || requested > size) ? size : requested;
}

void FRAME_BOX_QUERY::SetFrame(int pattern, int frameNumber)
{
    // Without a table the frame is null and GetBox then answers false for every index, so callers
    // need no check of their own.
    frame = object && object->patternTable ? object->patternTable->Frame(pattern, frameNumber) : nullptr;
}

bool FRAME_BOX_QUERY::GetBox(int i, WORLD_RECT& out, bool mirrored) const
{
    if (!frame || i < 0 || i >= count) return false;
    const int slot = first + i;
    const std::vector<CJudraBox*>& list = kind == kBoxKindAttack ? frame->attackSlots : frame->bodySlots;
    if (slot >= int(list.size()) || !list[size_t(slot)]) return false;
    const CJudraBox& b = *list[size_t(slot)];
    // A box without width or height counts as absent.
    if (b.x1 == b.x2 || b.y1 == b.y2) return false;
    // Mirroring negates the x values and swaps them, so left stays below right: 0 to 40 becomes
    // -40 to 0.
    out = mirrored ? WORLD_RECT{-b.x2, b.y1, -b.x1, b.y2} : WORLD_RECT{b.x1, b.y1, b.x2, b.y2};
    return true;
}

// ---- clash ----

bool FindRectIntersection(const WORLD_RECT& a, const WORLD_RECT& b, WORLD_RECT* out)
{
    const int32_t left = std::max(a.left, b.left), right = std::min(a.right, b.right);
    const int32_t top = std::max(a.top, b.top), bottom = std::min(a.bottom, b.bottom);
    // Rectangles that only share an edge do not intersect; one ending at 3120 and one starting at
    // 3120 give left == right.
    if (left >= right || top >= bottom) return false;
    if (out) *out = {left, top, right, bottom};
    return true;
}

bool CanClash(const CHARA_DATA& o)
{
    if (o.hitsLeft == 0) return false;
    // In hit stop only a super-armoured attacker that may hit through it (as for hit detection).
    if (o.hitStop != 0 && !(chara::IsSuperArmourActive(o) && o.overrides.hitThrough)) return false;
    const uint32_t clashClass = o.overrides.clashClass.Active() ? o.overrides.clashClass.value : 0;
    if (clashClass == 0) return false;
    if (!o.currentFrame || !o.currentFrame->attack) return false;
    const uint32_t guard = AttackGuardFlags(*o.currentFrame->attack) | GuardOverride(o);
    // The no-data test compares the whole combined word, so it refuses only when no other bit is
    // set: 0x40000000 is refused, but with an override of 0x1 the word is 0x40000001 and passes.
    // The except-guard bit refuses in any combination.
    if (guard == kGuardFlagNoData || (guard & kGuardFlagXExceptGuard)) return false;
    // Only a catch type without the strike bit is refused: 0x01 fails, while 0x00, 0x40 and 0x41
    // pass.
    return (AttackCatchByte(*o.currentFrame->attack) & (kCatchType | kCatchCountsAsStrike)) != kCatchType;
}

namespace {

uint32_t ClashClassOf(const CHARA_DATA& o)
{
    return o.overrides.clashClass.Active() ? o.overrides.clashClass.value : 0;
}

bool FirstOverlap(const std::vector<ATTACK_RECT>& mine, const WORLD_RECT& box, WORLD_RECT& out)
{
    // The first of the attacker's rectangles that overlaps wins, so their order decides where the
    // clash point lies.
    for (const ATTACK_RECT& r : mine) {
        if (FindRectIntersection(r.rect, box, &out)) return true;
    }
    return false;
}

uint32_t ClashResultFlags(const CHARA_DATA& other)
{
    return kResultSousai | ((other.IsFighter() && IsStandbyPartner(other)) ? 0x20000u : 0x10000u);
}

// One party of a clash: its hit result against the other (with `recordState`), its hit and freeze,
// and its "AttackImpact" call with a clash impact record carrying `impactState`.
void ClashImpact(CHARA_DATA& o, CHARA_DATA& other, int recordState, int impactState)
{
    chara::RecordHitResult(o, &other, recordState, ClashResultFlags(other));
    chara::DecrementHitsLeft(o);
    ++o.attackHitCounter;
    o.hitStop = kClashHitStop;
    HIT_IMPACT_INFO impact;
    impact.type = int16_t(kResultSousai);
    impact.d_state = int16_t(impactState);
    // The impact record is a local, so the pointer is good only during this call.
    chara::CallScriptWithArg(o, "AttackImpact", ScriptArgKind::HitImpactInfo, &impact);
}

} // namespace

CHARA_DATA* ParamCharaData()
{
    // Set by CheckSousai and CheckAttackCatch just around their script calls, which is when a
    // script can ask for the other party.
    return Battle().clashQuery.paramChara;
}

bool CheckSousai(CHARA_DATA& self)
{
    if (!CanClash(self)) return false;
    CHitScratchList<ATTACK_RECT> mine(Battle().hitScratch.rects);
    if (BuildAttackRects(self, *mine) == 0 || mine->empty()) return false;
    CHitScratchList<CLASH_PARTNER> partners(Battle().hitScratch.clashPartners);
    const FIGHTER_ORDER order = GetFightersByDrawPriority();
    for (int i = 0; i < order.count; ++i) {
        CHARA_DATA* c = order.fighters[size_t(i)];
        if (c == &self || c->side == self.side) continue;
        WORLD_RECT at{};
        bool candidate = false;
        bool decided = false;
        const bool filterActive = self.overrides.hitFilter1.Active();
        if (c->IsFighter() && c->currentFrame && filterActive) {
            const uint32_t window = c->overrides.hitFilter2.Active() ? c->overrides.hitFilter2.value : 0;
            if (self.overrides.hitFilter1.value & window) {
                // A shared filter bit settles the matter here: the attack is tested against the
                // opponent's hurt boxes, slots 1 to 8, and a miss does not fall back to the
                // attack-against-attack test below. The opponent needs no attack of its own for
                // this.
                decided = true;
                for (int slot = 1; slot <= 8 && !candidate && slot < c->currentFrame->BodyBoxCount(); ++slot) {
                    const CJudraBox* b = c->currentFrame->bodySlots[size_t(slot)];
                    if (!b || !IsJudraBoxValid(*b)) continue;
                    candidate = FirstOverlap(*mine, BoxToWorldRect(*c, b->x1, b->y1, b->x2, b->y2), at);
                }
            }
        }
        // CanClash has already refused class 0 on both sides, so equal classes here are real ones.
        if (!decided && CanClash(*c) && ClashClassOf(*c) == ClashClassOf(self)) {
            // Taken from the same scratch source while the attacker's own list is still in use, so
            // the two must be distinct lists.
            CHitScratchList<ATTACK_RECT> theirs(Battle().hitScratch.rects);
            BuildAttackRects(*c, *theirs);
            for (size_t k = 0; k < theirs->size() && k < 8 && !candidate; ++k) candidate = FirstOverlap(*mine, (*theirs)[k].rect, at);
        }
        if (!candidate) continue;
        CLASH_SCRIPT_QUERY& query = Battle().clashQuery;
        query.paramChara = c;
        const int32_t answer = chara::CallScriptInt(self, "CheckSousai");
        query.paramChara = nullptr;
        if (answer == 1) partners->push_back({c, at});
    }
    // Still true: the answer reports a clash-capable attack with rectangles, not that something
    // was met.
    if (partners->empty()) return true;
    CBattleWorld& w = Battle();
    for (const CLASH_PARTNER& p : *partners) {
        // Added in 64 bits, because the sum of two world coordinates could overflow 32. An overlap
        // from -2000 to 2000 gives 0.
        const int32_t x = int32_t((int64_t(p.at.left) + p.at.right) / 2);
        const int32_t y = int32_t((int64_t(p.at.top) + p.at.bottom) / 2);
        // Overwritten for each partner, so after the loop the attacker keeps the point of the last
        // one.
        self.attackHitX = x;
        self.attackHitY = y;
        ClashImpact(*p.c, self, p.c->PositionState(), self.PositionState());
        const int32_t spark = chara::FindPatternByName(w.CommonEffectPlayer(), "Eff_Sousai");
        // Without a pattern of that name the clash still counts and only the spark is left out.
        if (spark >= 0) {
            if (PL_EFFECT* e = SpawnCommonEffectAt(self, spark, x, y)) chara::RequestMove(*e, "Mv_Eff_Sousai", 0);
        }
    }
    // The attacker pays once, against the first partner found, however many there are: with 3 hits
    // left and three partners it keeps 2, while each partner loses one of its own.
    CHARA_DATA& first = *partners->front().c;
    ClashImpact(self, first, first.PositionState(), first.PositionState());
    return true;
}

// ---- attack catch ----

bool GetCatchRect(const CHARA_DATA& catcher, WORLD_RECT* out)
{
    const ATK_CATCH_REQUEST& r = catcher.overrides.catchRequest;
    if (r.frames <= 0 || r.boxIndex < 0) return false;
    FRAME_BOX_QUERY q(catcher);
    // A box index above 15 is out of range for the extra kind and falls back to body slot 9.
    q.Select(r.boxIndex, 1, kBoxKindExtra);
    q.SetFrame(catcher.player.pattern, catcher.player.frame);
    WORLD_RECT b{};
    if (!q.GetBox(0, b, catcher.facing == 1)) return false;
    if (out) {
        // Boxes are in pixels and positions in 1/128 pixel, so an edge at 30 lies 3840 units from
        // the object.
        const int32_t wx = chara::WorldX(catcher), wy = chara::WorldY(catcher);
        *out = {b.left * 128 + wx, b.top * 128 + wy, b.right * 128 + wx, b.bottom * 128 + wy};
    }
    return true;
}

namespace {

bool CatchFilterAccepts(const ATK_CATCH_REQUEST& req, CHARA_DATA& catcher, const CHARA_DATA& c)
{
    if (&c == &catcher || c.side == catcher.side || c.hitsLeft == 0 || !c.currentFrame || !c.currentFrame->attack) {
        return false;
    }
    const CJudraAttack& atk = *c.currentFrame->attack;
    // The record's own flags and the running override are kept apart because some tests below read
    // only the record.
    const uint32_t G = AttackGuardFlags(atk), O = GuardOverride(c), GO = G | O;
    const uint32_t f = req.catchFlags;
    // Flag 0x400 tests the same exclusion bit as 0x100.
    if (((f & 0x100) && (GO & 0x10) && !(GO & 0x80000)) || ((f & 0x200) && (GO & 0x20) && !(GO & 0x100000)) ||
        ((f & 0x400) && (GO & 0x40) && !(GO & 0x80000))) {
        // A match here accepts at once and skips the except-guard, guard-level and position tests
        // below.
        return true;
    }
    if ((G & kGuardFlagXExceptGuard) && (f & 0x10000)) return false;
    // A record without any of the low three bits is judged by its catch byte instead: non-zero
    // needs request flag 0x10, zero needs 0x8. An override cannot change that choice, but once the
    // record has a low bit, the override's bits count towards the match too.
    if (!(G & 7)) {
        if (!(AttackCatchByte(atk) != 0 ? (f & 0x10) : (f & 0x8))) return false;
    } else if (!(GO & f & 7)) {
        return false;
    }
    // With none of the three position bits set, any position will do. Otherwise states 0, 1 and 2
    // need 0x20, 0x40 and 0x80, and a position status of 0 or more takes the place of the real
    // state.
    if (f & 0xE0) {
        const int state = chara::PositionStatus(catcher) < 0 ? catcher.PositionState() : chara::PositionStatus(catcher);
        if ((state == 0 && !(f & 0x20)) || (state == 1 && !(f & 0x40)) || (state == 2 && !(f & 0x80))) return false;
    }
    return true;
}

} // namespace

int CheckAttackCatch(ATK_CATCH_REQUEST& req, CHARA_DATA& catcher)
{
    WORLD_RECT C{};
    // The rectangle comes from the catcher's own stored request while the filter reads the one
    // passed in, so both should be the same request.
    if (!GetCatchRect(catcher, &C)) return 0;
    CBattleWorld& w = Battle();
    for (int i = 0; i < w.charaList.count; ++i) {
        CHARA_DATA* c = w.charaList.Valid(i);
        if (!c || !CatchFilterAccepts(req, catcher, *c)) continue;
        FRAME_BOX_QUERY q(*c);
        q.Select(0, 0, kBoxKindAttack);
        q.SetFrame(c->player.pattern, c->player.frame);
        const int32_t wx = chara::WorldX(*c), wy = chara::WorldY(*c);
        for (int k = 0; k < q.count; ++k) {
            WORLD_RECT b{};
            if (!q.GetBox(k, b, c->facing == 1)) continue;
            const WORLD_RECT B{b.left * 128 + wx, b.top * 128 + wy, b.right * 128 + wx, b.bottom * 128 + wy};
            if (!(C.top < B.bottom && C.right > B.left && C.bottom > B.top && C.left < B.right)) continue;
            // The smaller reach from either side. A catch box from 0 to 30 pixels and an attack
            // from -20 to 20 give min(50, 20) = 20 pixels, passed as 2560 units.
            const int32_t width = std::min(C.right - B.left, B.right - C.left);
            if (width == 0) continue;
            CLASH_SCRIPT_QUERY& query = Battle().clashQuery;
            query.paramChara = c;
            // The script decides on the overlap: how deep the catch box reaches into the target.
            const bool accepted = chara::CallScriptInt(catcher, "CheckAttackCatch", width) == 1;
            query.paramChara = nullptr;
            // The first refusal ends the check for this frame.
            if (!accepted) return 0;
            const int s = catcher.PositionState();
            chara::RecordHitResult(catcher, c, s, 0x800F);
            catcher.lastCaught = catcher.lastHit = c->id;
            if (catcher.IsFighter() && !(req.successFlags & 0x10000)) catcher.invincibility[0] = catcher.invincibility[1] = 2;
            catcher.caughtPattern = c->player.pattern;
            catcher.caughtFrame = c->player.frame;
            const uint32_t sf = req.successFlags;
            // Flag 0x4 leaves the catcher's hits alone, 0x1 takes one, and with neither all three
            // counts are cleared. 0x4 wins when both are set.
            if (!(sf & 0x4)) {
                if (sf & 0x1) {
                    chara::DecrementHitsLeft(catcher);
                } else {
                    catcher.hitsLeft = catcher.attackHits = catcher.hitCountCopy = 0;  // the swing-gain count too
                }
            }
            if (sf & 0x2) chara::DecrementHitsLeft(*c);
            if (sf & 0x8) chara::RecordHitResult(*c, &catcher, s, 0x400F);
            return 1;
        }
    }
    return 0;
}
