#include "code/btlfunc/hits/btlhit.h"
#include "code/btlfunc/hits/btlhitapply.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/objects/btlobjaction.h"
#include "code/btlfunc/objects/btlpattern.h"

namespace {

using namespace battletest;

// A test that runs while another holds a scratch list (a script query inside a clash test) gets a
// list of its own; both come back cleared, keeping their storage for the next frame.
TEST(HitScratch, NestedBorrowsGetSeparateListsThatComeBackClearedWithTheirStorage)
{
    HIT_SCRATCH scratch;
    {
        CHitScratchList<ATTACK_RECT> outer(scratch.rects);
        outer->resize(40);
        {
            CHitScratchList<ATTACK_RECT> inner(scratch.rects);
            EXPECT_TRUE(inner->empty());
            inner->resize(3);
        }
        EXPECT_EQ(outer->size(), 40u);
        CHitScratchList<ATTACK_RECT> again(scratch.rects);
        EXPECT_TRUE(again->empty());
        EXPECT_GE(again->capacity(), 3u);
    }
    ASSERT_EQ(scratch.rects.size(), 2u);
    for (const auto& list : scratch.rects) EXPECT_TRUE(list.empty());
    CHitScratchList<ATTACK_RECT> next(scratch.rects);
    EXPECT_GE(next->capacity(), 40u);
}

// Fighter 0 attacks with pattern 1 (an attack box from 0 to 40 pixels ahead, 60 to 40 up); the
// others stand at the given x in pattern 0 (hurt box 12 pixels either side, 90 up).
struct HitBattle {
    CJudraDataPtr data;
    SyntheticBattle b;
    CJudraAttack* attack = nullptr;

    explicit HitBattle(std::vector<int32_t> targets, uint32_t guardFlags = 0, uint8_t catchByte = 0)
    {
        FrameDef stand{3, 2};
        stand.moveable = 1;
        FrameDef hit{5, 1};
        hit.hits = 1;
        hit.attackBox = true;
        data = MakeData({{0, {stand}}, {1, {hit, FrameDef{1, 3}}}});
        CJudraFrame& f = *data->patterns[1]->frames[0];
        attack = &f.own->attacks.emplace_back();
        attack->atgd = guardFlags;
        attack->atng = catchByte;
        f.attack = attack;
        for (size_t i = 0; i < targets.size() + 1; ++i) {
            const int slot = int(i);
            SetupFighter(b.world, slot, data.get(), slot == 0 ? 0 : 1, slot == 0 ? 0 : targets[i - 1]);
        }
        chara::ChangePattern(b.P(0), 1, 0);
        b.world.charaList.Build();
    }
    std::vector<CHARA_DATA*> Fighters()
    {
        std::vector<CHARA_DATA*> f;
        for (int slot = 0; slot < kFighterSlots; ++slot) {
            if (b.P(slot).inUse) f.push_back(&b.P(slot));
        }
        return f;
    }
};

TEST(HitDetection, TouchingAttacksBecomePendingHits)
{
    struct Case {
        const char* what;
        std::vector<int32_t> targets;
        std::vector<int> pending;  // per target
        int hitsLeft;
    };
    const Case cases[] = {
        {"one target", {3000}, {1}, 0},
        {"three targets cost one hit", {3000, 4000, 5000}, {1, 1, 1}, 0},
        {"an edge contact misses", {6656}, {0}, 1},
        {"just inside", {6655}, {1}, 0},
        {"out of reach", {20000}, {0}, 1},
    };
    for (const Case& c : cases) {
        HitBattle h(c.targets);
        auto fighters = h.Fighters();
        DetectHits(h.b.P(0), fighters);
        for (size_t i = 0; i < c.targets.size(); ++i) EXPECT_EQ(PendingHitCount(h.b.P(int(i) + 1)), c.pending[i]) << c.what;
        EXPECT_EQ(h.b.P(0).hitsLeft, c.hitsLeft) << c.what;
    }
}

// A fighter whose stop flag is set (the arcade-training clock ran out) hits nothing and keeps
// its hit.
TEST(HitDetection, AStopFlaggedFighterHitsNothing)
{
    HitBattle h({3000});
    h.b.P(0).stopFlag = 1;
    auto fighters = h.Fighters();
    DetectHits(h.b.P(0), fighters);
    EXPECT_EQ(PendingHitCount(h.b.P(1)), 0);
    EXPECT_EQ(h.b.P(0).hitsLeft, 1);
}

TEST(HitDetection, NinthHitIsDroppedButSpent)
{
    HitBattle h({3000});
    PENDING_HITS* p = PendingHitsOf(h.b.P(1));
    ASSERT_NE(p, nullptr);
    p->count = kPendingHitCapacity;
    auto fighters = h.Fighters();
    DetectHits(h.b.P(0), fighters);
    EXPECT_EQ(p->count, kPendingHitCapacity);
    EXPECT_EQ(h.b.P(0).hitsLeft, 0);
    EXPECT_EQ(h.b.P(0).attackHitCounter, 1);
}

TEST(HitDetection, AttributesFiltersAndPostures)
{
    struct Case {
        const char* what;
        uint32_t guardFlags;
        void (*prepare)(HitBattle&);
        int pending;
        uint32_t filtered;
    };
    const Case cases[] = {
        {"attribute bytes share a bit", 0,
         [](HitBattle& h) { const_cast<CJudraBox*>(h.data->patterns[0]->frames[0]->bodySlots[1])->flag = 2;
                            const_cast<CJudraBox*>(h.data->patterns[1]->frames[0]->attackSlots[0])->flag = 2; }, 0, 0},
        {"hit filter", 0,
         [](HitBattle& h) {
             h.b.P(1).overrides.hitFilter2 = {0x5, 0, 0, 10};
             h.b.P(0).overrides.hitFilter1 = {0x4, 0, 0, 10};
         }, 0, 0x4},
        {"crouching target and XCrouch", kGuardFlagXCrouch, [](HitBattle& h) { h.b.P(1).overrides.posStatus = {2, 0, 0, 5}; }, 0, 0},
        {"standing target and XCrouch", kGuardFlagXCrouch, [](HitBattle&) {}, 1, 0},
        {"airborne target and XAir", kGuardFlagXAir, [](HitBattle& h) { h.b.P(1).overrides.posStatus = {1, 0, 0, 5}; }, 0, 0},
        {"same side", 0, [](HitBattle& h) { h.b.P(1).side = 0; }, 0, 0},
        {"strike invincible", 0, [](HitBattle& h) { h.b.P(1).invincibility[0] = 1; }, 0, 0},
        {"long strike timer", 0, [](HitBattle& h) { h.b.P(1).invincibility[2] = 1; }, 0, 0},
        {"strike-invincible frame", 0, [](HitBattle& h) { h.data->patterns[0]->frames[0]->own->states.front().asys = 3; }, 0, 0},
        {"throw-invincible frame", 0, [](HitBattle& h) { h.data->patterns[0]->frames[0]->own->states.front().asys = 4; }, 1, 0},
    };
    for (const Case& c : cases) {
        HitBattle h({3000}, c.guardFlags);
        c.prepare(h);
        auto fighters = h.Fighters();
        DetectHits(h.b.P(0), fighters);
        EXPECT_EQ(PendingHitCount(h.b.P(1)), c.pending) << c.what;
        EXPECT_EQ(PendingHitsOf(h.b.P(1))->filteredHit, c.filtered) << c.what;
    }
}

TEST(HitDetection, CatchAttacksRegisterOnlyThroughTheCatchPass)
{
    HitBattle h({3000}, 0, kCatchType);
    auto fighters = h.Fighters();
    DetectHits(h.b.P(0), fighters);
    EXPECT_EQ(PendingHitCount(h.b.P(1)), 0);
    DetectCatchHits(h.b.P(0), fighters);
    EXPECT_EQ(PendingHitCount(h.b.P(1)), 1);
    EXPECT_EQ(PendingHitsOf(h.b.P(0))->catchRegistered, 1);
    EXPECT_EQ(h.b.P(0).invincibility[0], 4);
    EXPECT_EQ(h.b.P(0).invincibility[1], 4);
    // A fighter that registered a catch is no target for the rest of the frame.
    EXPECT_EQ(CanHitTarget(h.b.P(1), *h.attack, h.b.P(0)), 0);
    // The resolution of the next frame consumes the hits and the catch mark.
    ResolveHits();
    EXPECT_EQ(PendingHitCount(h.b.P(1)), 0);
    EXPECT_EQ(PendingHitsOf(h.b.P(0))->catchRegistered, 0);
}

// A catch sees the throw invincibility: a short timer only without the pass bit, a long timer or
// a throw-invincible frame always; a strike timer does not stop a catch that is no strike.
TEST(HitDetection, CatchesSeeTheThrowInvincibility)
{
    struct Case {
        const char* what;
        uint8_t catchByte;
        void (*prepare)(HitBattle&);
        int pending;
    };
    const Case cases[] = {
        {"short throw timer", kCatchType, [](HitBattle& h) { h.b.P(1).invincibility[1] = 1; }, 0},
        {"short throw timer passed", kCatchType | kCatchPassThrowInvincible, [](HitBattle& h) { h.b.P(1).invincibility[1] = 4; }, 1},
        {"long throw timer", kCatchType | kCatchPassThrowInvincible, [](HitBattle& h) { h.b.P(1).invincibility[3] = 1; }, 0},
        {"throw-invincible frame", kCatchType | kCatchPassThrowInvincible,
         [](HitBattle& h) { h.data->patterns[0]->frames[0]->own->states.front().asys = 5; }, 0},
        {"strike timer", kCatchType, [](HitBattle& h) { h.b.P(1).invincibility[2] = 1; }, 1},
        {"strike timer against a striking catch", kCatchType | kCatchCountsAsStrike,
         [](HitBattle& h) { h.b.P(1).invincibility[2] = 1; }, 0},
    };
    for (const Case& c : cases) {
        HitBattle h({3000}, 0, c.catchByte);
        c.prepare(h);
        auto fighters = h.Fighters();
        DetectCatchHits(h.b.P(0), fighters);
        EXPECT_EQ(PendingHitCount(h.b.P(1)), c.pending) << c.what;
    }
}

TEST(HitDetection, PendingHitsTravelWithTheBattle)
{
    HitBattle h({3000});
    auto fighters = h.Fighters();
    h.attack->atsn = 77;
    DetectHits(h.b.P(0), fighters);
    const std::vector<uint8_t> image = h.b.world.SaveState();
    ResolveHits();
    ASSERT_TRUE(h.b.world.LoadState(image));
    ASSERT_EQ(PendingHitCount(h.b.P(1)), 1);
    const PENDING_HIT& hit = PendingHitsOf(h.b.P(1))->hits[0];
    EXPECT_EQ(hit.attacker, h.b.P(0).id);
    EXPECT_EQ(hit.attack.atsn, 77);
    EXPECT_EQ(hit.overlap.left, 3000 - 12 * 128);

    // A count above 8 in an image is refused.
    bytes::ByteWriter out;
    PENDING_HITS bad;
    bad.count = 9;
    out.u32be(9);
    out.u32be(0);
    out.u8(0);
    bytes::ByteReader in(out.data());
    EXPECT_FALSE(LoadPendingHits(in, bad));
}

TEST(HitDetection, BoxQueriesFindTheTouchingObject)
{
    HitBattle h({3000, 30000});
    // Fighter 1's hurt boxes against the other side's attack boxes (condition 0: any attack).
    EXPECT_EQ(FindTouchingObject(h.b.P(1), 2, 0, 0, 1, 0), &h.b.P(0));
    // Guardable standing only (condition 1): this attack has no stand guard flag.
    EXPECT_EQ(FindTouchingObject(h.b.P(1), 2, 0, 0, 1, 1), nullptr);
    // Far away nothing touches; hurt boxes touch hurt boxes of the other side only in side mode 0.
    EXPECT_EQ(FindTouchingObject(h.b.P(2), 2, 0, 0, 1, 0), nullptr);
    EXPECT_EQ(FindTouchingObject(h.b.P(1), 2, 2, 0, 1, 0), &h.b.P(0));
    EXPECT_EQ(FindTouchingObject(h.b.P(1), 2, 2, 1, 1, 0), nullptr);
    EXPECT_EQ(FindTouchingObject(h.b.P(0), 0, 2, 0, 1, 0), &h.b.P(1));
}

// Object action 14 heals the fighter its extra box touches, and nothing once the round is decided.
TEST(HitDetection, TouchingHealStopsOnceTheRoundIsDecided)
{
    HitBattle h({3000});
    CJudraFrame& f = *h.data->patterns[1]->frames[0];
    f.bodySlots.resize(10, nullptr);
    f.bodySlots[9] = &f.own->boxes.emplace_back(CJudraBox{0, -90, 40, 0, 0});
    PLAYER_DATA& healed = h.b.P(1);
    CJudraEffect heal{6, 14, {}};
    heal.params[1] = 500;
    healed.health = 4000;
    ExecObjectAction(h.b.P(0), heal);
    EXPECT_EQ(healed.health, 4500);
    h.b.world.roundFlow.damageLock = ROUND_FLOW_STATE::kDamageLockDecided;
    ExecObjectAction(h.b.P(0), heal);
    EXPECT_EQ(healed.health, 4500);
}

TEST(HitDetection, DamageScoresInterpolateTheTable)
{
    SyntheticBattle b;
    const struct { int32_t damage, score; } cases[] = {
        {0, 1}, {255, 300}, {300, 525}, {855, 3000}, {30000, 24929}, {90000, 24929},
    };
    int64_t total = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(AddDamageScore(b.P(0), c.damage), c.score) << c.damage;
        total += c.score;
    }
    EXPECT_EQ(b.world.bonusPoints[0], total);
    EXPECT_EQ(b.world.bonusPoints[1], 0);
    b.P(0).controlByte = 1;
    EXPECT_EQ(AddDamageScore(b.P(0), 500), 0) << "a computer attacker";
    b.P(0).controlByte = 0;
    b.world.status.battleMode = 1;
    EXPECT_EQ(AddDamageScore(b.P(0), 500), 0) << "versus";
    b.world.status.battleMode = 0;
    b.world.roundFlow.koDelay = 3;
    EXPECT_EQ(AddDamageScore(b.P(0), 500), 0) << "a KO is pending";
    b.world.bonusPoints[0] = 999999990;
    b.world.roundFlow.koDelay = 0;
    AddDamageScore(b.P(0), 855);
    EXPECT_EQ(b.world.bonusPoints[0], 999999999);
}

} // namespace
