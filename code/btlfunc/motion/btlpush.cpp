#include "code/btlfunc/motion/btlpush.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>
#include <vector>

#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/motion/btlmove.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/camera/btlcamerafighters.h"

namespace {


// The object's push box (its frame's first body box) as a world rectangle, written where the
// caller keeps it; false when the object has no frame or the frame no push box.
bool PushRect(const CHARA_DATA& o, WORLD_RECT& out)
{
    const CJudraFrame* f = o.currentFrame;
    if (!f || f->bodySlots.empty() || !f->bodySlots[0]) return false;
    const CJudraBox& b = *f->bodySlots[0];
    out = BoxToWorldRect(o, b.x1, b.y1, b.x2, b.y2);
    return true;
}

// The push box of a push candidate, which has one.
WORLD_RECT CandidatePushRect(const CHARA_DATA& o)
{
    WORLD_RECT r;
    PushRect(o, r);
    return r;
}

int32_t PushValue(const CHARA_DATA& o)
{
    return o.overrides.pushValue.Active() ? o.overrides.pushValue.value : 0;
}

int SlotOf(const CHARA_DATA& o)
{
    CBattleWorld& w = Battle();
    for (int s = 0; s < kFighterSlots; ++s) {
        if (&w.Player(s) == &o) return s;
    }
    return -1;
}

struct RankElement {
    int slot = 0;
    int32_t key = 0;
    CHARA_DATA* object = nullptr;
};

// The holder of o among the fighters of the list, when o is held.
CHARA_DATA* FighterHolding(const CHARA_DATA& o)
{
    if (!o.held) return nullptr;
    CBattleWorld& w = Battle();
    for (int16_t i : w.charaList.FighterEntries()) {
        CHARA_DATA* f = w.charaList.Valid(i);
        if (f && f->IsFighter() && f != &o && f->lastCaught == o.id) return f;
    }
    return nullptr;
}

bool Holds(const CHARA_DATA& holder, const CHARA_DATA& held)
{
    return held.held && holder.lastCaught == held.id;
}

bool IsComboingTarget(const CHARA_DATA& f, const CHARA_DATA& e)
{
    PLAYER_DATA* p = f.GetRootPlayer();
    bool result = chara::IsInKnockBack(e) && !chara::IsMoveAble(f) && f.lastDamaged == e.id;
    if (result && f.IsFighter() && p && (p->playerFlags & 4)) {
        const CHARA_DATA* last = ResolveObject(f.lastDamaged);
        result = !IsStandbyPartner(e) || (last && last->side != e.side);
    }
    // The facing-change mark (the word after the position-buffer flag) vetoes once and is spent.
    if (p) {
        if (p->positionBufferWord != 0) result = false;
        p->positionBufferWord = 0;
    }
    return result;
}

bool PositionFlagSet(const CHARA_DATA& o)
{
    const PLAYER_DATA* p = o.GetRootPlayer();
    return p && p->positionBufferFlag != 0;
}

bool Joins(const RankElement& first, const RankElement& e, bool attackerRule)
{
    if (e.key == first.key) return true;
    if (Holds(*first.object, *e.object) || Holds(*e.object, *first.object)) return true;
    if (!attackerRule) return false;
    if (IsComboingTarget(*first.object, *e.object) && PositionFlagSet(*first.object)) return true;
    return IsComboingTarget(*e.object, *first.object) && PositionFlagSet(*e.object);
}

template <class Row>
void KeepGroupedOrder(Row& row, bool attackerRule)
{
    const auto& rank0 = PositionBuffers().rank[0];
    // Each pass can only move elements toward their previous order, so the walk ends; the bound
    // keeps a pathological row from looping.
    for (size_t pass = 0; pass < row.size() * row.size() + 1; ++pass) {
        bool swapped = false;
        size_t start = 0;
        for (size_t i = 1; i <= row.size(); ++i) {
            if (i < row.size() && Joins(row[start], row[i], attackerRule)) continue;
            // Close the group [start, i): bubble into ascending previous ranks.
            for (size_t a = start; a + 1 < i; ++a) {
                for (size_t b = start; b + 1 < i - (a - start); ++b) {
                    if (rank0[size_t(row[b].slot)] > rank0[size_t(row[b + 1].slot)]) {
                        std::swap(row[b], row[b + 1]);
                        swapped = true;
                    }
                }
            }
            start = i;
        }
        if (!swapped) return;
    }
}

// Which way a moves when both stand at the same x: true to the right.
bool MovesRightAtSameX(const CHARA_DATA& a, const CHARA_DATA& b)
{
    if (a.IsFighter() && b.IsFighter()) return PositionBufferRank(a, 0) > PositionBufferRank(b, 0);
    if (a.facing != b.facing) return a.facing == 1 && b.facing == 0;
    if (a.requestedFacing != b.requestedFacing) return a.requestedFacing == 1 && b.requestedFacing == 0;
    const int32_t ay = chara::WorldY(a), by = chara::WorldY(b);
    switch (GetStageEdgeSide(a)) {
    case 0: return a.facing == 0 ? ay < by : ay >= by;
    case 1: return ay >= by;
    default: return ay < by;
    }
}

void ShiftBack(CHARA_DATA& self, CHARA_DATA& r, const CHARA_DATA& measured)
{
    if (!measured.IsFighter()) return;
    const int32_t e = GetStageOverrun(measured);
    if (e == 0) return;
    self.posX -= e;
    r.posX -= e;
}

} // namespace

void BTL_POSITION_BUFFERS::Reset()
{
    for (auto& b : rank) b.fill(kNotRanked);
}

void BTL_POSITION_BUFFERS::SaveState(bytes::ByteWriter& out) const
{
    for (const auto& b : rank) {
        for (int32_t v : b) out.i32be(v);
    }
}

bool BTL_POSITION_BUFFERS::LoadState(bytes::ByteReader& in)
{
    BTL_POSITION_BUFFERS loaded;
    for (auto& b : loaded.rank) {
        for (int32_t& v : b) {
            v = in.i32be();
            if (v < 0 || v > kNotRanked) in.fail();
        }
    }
    if (!in.ok()) return false;
    *this = loaded;
    return true;
}

BTL_POSITION_BUFFERS& PositionBuffers()
{
    return Battle().positionBuffers;
}

int32_t PositionBufferRank(const CHARA_DATA& o, int buffer)
{
    const int slot = SlotOf(o);
    return slot < 0 ? kNotRanked : PositionBuffers().rank[size_t(buffer & 1)][size_t(slot)];
}

namespace {

// The pass only moves positions: which entries can push (listed, valid, with a frame, solid, with
// a push box) stays as it was at the start, so it is found once.
using PushCandidates = PUSH_CANDIDATES;

// Once a frame over every listed object: flattened, so each object's tests and push box are made in
// place rather than called. The x span each side's boxes cover together is widened in the same
// walk, so the spans test below reads no candidate again.
__attribute__((flatten)) void FindPushCandidates(PushCandidates& c)
{
    CBattleWorld& w = Battle();
    c.count = 0;
    c.sideSpans.clear();
    // Where each side's span sits in sideSpans (-1: none yet). The list's objects come with their
    // sides mixed (each fighter's effects in turn): a side's span is found by its number.
    std::array<int16_t, 256> spanOfSide;
    spanOfSide.fill(-1);
    for (int i = 0; i < w.charaList.count; ++i) {
        CHARA_DATA* o = w.charaList.Valid(i, w);
        WORLD_RECT r;
        if (!o || !IsPushSolid(*o) || !PushRect(*o, r)) continue;
        c.objects[size_t(c.count)] = o;
        c.rects[size_t(c.count)] = r;
        ++c.count;
        int16_t& span = spanOfSide[o->side];
        if (span < 0) {
            span = int16_t(c.sideSpans.size());
            c.sideSpans.push_back({o->side, r.left, r.right});
            continue;
        }
        PushCandidates::SIDE_SPAN& s = c.sideSpans[size_t(span)];
        s.left = std::min(s.left, r.left);
        s.right = std::max(s.right, r.right);
    }
}

// Whether the x spans that two sides' boxes cover together meet. When no two sides' spans meet, no
// box of one side can overlap a box of another, and the sweep below (which sorts every candidate)
// is not needed: the usual case of each side's objects gathered around its own fighter.
bool SideSpansMeet(const PushCandidates& c)
{
    for (size_t a = 0; a < c.sideSpans.size(); ++a) {
        for (size_t b = a + 1; b < c.sideSpans.size(); ++b) {
            if (c.sideSpans[a].left < c.sideSpans[b].right && c.sideSpans[a].right > c.sideSpans[b].left) return true;
        }
    }
    return false;
}

// Whether any two candidates of different sides overlap where they stand. Until the first push
// nothing moves, so without such a pair the whole pass leaves every position as it is. The sweep
// takes the candidates by left edge and keeps, per side, those whose box is still open at that
// edge; each candidate is compared only with the open boxes of the other sides, so a crowd of one
// side's objects standing together costs no pairwise comparisons.
bool AnyPushOverlap(PushCandidates& c)
{
    if (!SideSpansMeet(c)) return false;
    std::iota(c.byLeft.begin(), c.byLeft.begin() + c.count, int16_t(0));
    std::sort(c.byLeft.begin(), c.byLeft.begin() + c.count,
              [&](int16_t a, int16_t b) { return c.rects[size_t(a)].left < c.rects[size_t(b)].left; });
    for (auto& open : c.openBySide) open.second.clear();
    for (int i = 0; i < c.count; ++i) {
        const size_t b = size_t(c.byLeft[size_t(i)]);
        const WORLD_RECT& rb = c.rects[b];
        const uint8_t side = c.objects[b]->side;
        std::vector<int16_t>* own = nullptr;
        for (auto& [openSide, open] : c.openBySide) {
            if (openSide == side) {
                own = &open;
                continue;
            }
            // A box that ends at or before this left edge overlaps nothing that comes later.
            std::erase_if(open, [&](int16_t a) { return c.rects[size_t(a)].right <= rb.left; });
            for (int16_t a : open) {
                if (GetRectOverlapX(c.rects[size_t(a)], rb) != 0) return true;
            }
        }
        if (!own) own = &c.openBySide.emplace_back(side, std::vector<int16_t>{}).second;
        own->push_back(int16_t(b));
    }
    return false;
}

void PushApartAmong(CHARA_DATA& self, const PushCandidates& c)
{
    WORLD_RECT a = CandidatePushRect(self);
    for (int i = 0; i < c.count; ++i) {
        CHARA_DATA& r = *c.objects[size_t(i)];
        if (&r == &self || r.side == self.side) continue;
        const int32_t d = GetRectOverlapX(a, CandidatePushRect(r));
        if (d == 0) continue;
        SplitPushOverlap(self, r, d);
        if (self.GetKind() == 1) {
            ShiftBack(self, r, self);
            ShiftBack(self, r, r);
        }
        FollowParentMove(self);
        FollowParentMove(r);
        a = CandidatePushRect(self);
    }
}

} // namespace

void ResolvePushBoxes()
{
    UpdatePositionBuffers(false);
    PushCandidates& candidates = *Battle().pushScratch;
    FindPushCandidates(candidates);
    if (!AnyPushOverlap(candidates)) return;
    for (int i = 0; i < candidates.count; ++i) PushApartAmong(*candidates.objects[size_t(i)], candidates);
}

namespace {

// A row of at most one element per fighter slot: the ranking allocates nothing in a frame.
struct RankRow {
    std::array<RankElement, kFighterSlots> items{};
    size_t count = 0;

    void Add(const RankElement& e)
    {
        if (count < items.size()) items[count++] = e;
    }
    RankElement* begin() { return items.data(); }
    RankElement* end() { return items.data() + count; }
    size_t size() const { return count; }
    RankElement& operator[](size_t i) { return items[i]; }
};

} // namespace

void UpdatePositionBuffers(bool roundStart)
{
    CBattleWorld& w = Battle();
    RankRow listed;
    for (int16_t i : w.charaList.FighterEntries()) {
        CHARA_DATA* o = w.charaList.Valid(i);
        if (!o || !o->IsFighter() || !o->currentFrame) continue;
        const int slot = SlotOf(*o);
        if (slot < 0) continue;
        const CHARA_DATA* holder = FighterHolding(*o);
        listed.Add({slot, chara::WorldX(holder ? *holder : *o), o});
    }
    // Previous ranks first, then the unranked in list order.
    const auto& rank0 = PositionBuffers().rank[0];
    RankRow row;
    std::array<bool, kFighterSlots> taken{};
    for (int32_t n = 0; n < kNotRanked; ++n) {
        for (size_t i = 0; i < listed.size(); ++i) {
            if (!taken[i] && rank0[size_t(listed[i].slot)] == n) {
                row.Add(listed[i]);
                taken[i] = true;
                break;
            }
        }
    }
    for (size_t i = 0; i < listed.size(); ++i) {
        if (!taken[i]) row.Add(listed[i]);
    }
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < row.size(); ++i) {
            if (row[i].key > row[i + 1].key) {
                std::swap(row[i], row[i + 1]);
                swapped = true;
            }
        }
    }
    RankRow row1 = row, row0 = row;
    if (!roundStart) {
        KeepGroupedOrder(row0, true);
        KeepGroupedOrder(row1, false);
    }
    PositionBuffers().Reset();
    for (size_t j = 0; j < row0.size(); ++j) PositionBuffers().rank[0][size_t(row0[j].slot)] = int32_t(j);
    for (size_t j = 0; j < row1.size(); ++j) PositionBuffers().rank[1][size_t(row1[j].slot)] = int32_t(j);
    for (const RankElement& e : row0) {
        if (PLAYER_DATA* p = e.object->GetRootPlayer()) p->positionBufferFlag = 1;
    }
}

bool IsPushSolid(const CHARA_DATA& o)
{
    if (chara::IsAbsent(o) || o.held || (o.existFlags & kExistFlagNoKasanariJudra)) return false;
    if (o.IsFighter() && chara::RunningStepHasFlag(o, kStepEraseKasanari)) return false;
    return true;
}

bool CanPushAgainst(const CHARA_DATA& a, const CHARA_DATA& b)
{
    return &a != &b && a.side != b.side && IsPushSolid(b);
}

int32_t GetRectOverlapX(const WORLD_RECT& a, const WORLD_RECT& b)
{
    if (!(a.top < b.bottom && a.bottom > b.top && a.left < b.right && a.right > b.left)) return 0;
    return std::min(a.right - b.left, b.right - a.left);
}

PUSH_SHARES ComputePushShares(int32_t d, int32_t wa, int32_t wb)
{
    PUSH_SHARES s;
    if (wa == 0 && wb == 0) {
        if (d < 128) {
            s.a = d;
        } else {
            s.b = d >> 1;
            s.a = d - (d >> 1);
        }
        return s;
    }
    int32_t fa = 255, fb = 255;
    if (wa > wb) fb = 255 - (wa - wb);
    else if (wa < wb) fa = 255 - (wb - wa);
    const int32_t t = fa + fb;
    const int32_t q = d / t, r = d % t;
    s.a = q * fb;
    s.b = q * fa;
    if (fa < fb) {
        const int32_t part = int32_t(float(fb) / float(t) * float(r));
        s.a += part;
        s.b += r - part;
    } else {
        const int32_t part = int32_t(float(fa) / float(t) * float(r));
        s.b += part;
        s.a += r - part;
    }
    return s;
}

void SplitPushOverlap(CHARA_DATA& a, CHARA_DATA& b, int32_t overlap)
{
    const PUSH_SHARES s = ComputePushShares(overlap, PushValue(a), PushValue(b));
    const int32_t xa = chara::WorldX(a), xb = chara::WorldX(b);
    const bool aRight = xa != xb ? xa > xb : MovesRightAtSameX(a, b);
    a.posX += aRight ? s.a : -s.a;
    b.posX += aRight ? -s.b : s.b;
}
