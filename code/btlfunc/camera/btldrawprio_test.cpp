/*
 * Checks how priorities are assigned to fighters and effects, how effects follow a parent, and how
 * SortDrawOrder turns priorities into ranks. Each test builds its own synthetic battle, sets
 * priorities by hand and compares the results with worked values or, in the last test, with a
 * plain pairwise count. The sorting tests must build and compact the object list after spawning,
 * because the sort walks that list.
 */
#include "code/btlfunc/camera/btldrawprio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"

namespace {

using namespace battletest;

// Slot 3 asks for the near band from 128: slots 0 and 1 stand at 131, at or above it, so each
// drops by 7 to 124.
TEST(DrawPriority, FightersMoveBetweenTheNearAndFarBands)
{
    SyntheticBattle b;
    SetupFighter(b.world, 2, b.data.get(), 0, 0);
    SetupFighter(b.world, 3, b.data.get(), 1, 0);
    SetupFighter(b.world, 5, b.data.get(), 1, 0);
    b.P(0).drawPriority = 131;
    b.P(1).drawPriority = 131;
    b.P(2).drawPriority = 104;
    b.P(3).drawPriority = 128;
    b.P(5).drawPriority = 131;
    SetPrio(b.P(3), kCharaPrioNear, 0);
    EXPECT_EQ(b.P(0).drawPriority, 124);
    EXPECT_EQ(b.P(1).drawPriority, 124);
    EXPECT_EQ(b.P(2).drawPriority, 104);  // below the asker: unchanged
    EXPECT_EQ(b.P(3).drawPriority, 131);
    EXPECT_EQ(b.P(5).drawPriority, 131);  // slot 5 is never shifted
    b.P(2).drawPriority = 104;
    // From 100, slot 0 pushes back the other three band slots. Slot 2 would fall from 104 to 97
    // and is held at 101.
    b.P(0).drawPriority = 100;
    SetPrio(b.P(0), kCharaPrioNear, 0);
    EXPECT_EQ(b.P(2).drawPriority, 101);  // not below 101
    SetPrio(b.P(1), kCharaPrioFar, 0);
    EXPECT_EQ(b.P(1).drawPriority, 98);
    EXPECT_EQ(b.P(1).priorityKind, kCharaPrioFar);
}

// Kinds 3-12 count down from 149 and kinds 13-22 count up from 70. Kinds 0 and 29 lie outside
// 1-28, so the effect keeps the 100 it was spawned with. Kind 3 with plus -200 gives 146 - 200 =
// -54, which is raised to 0.
TEST(DrawPriority, EffectKindsTakeTheirValues)
{
    struct Case { int kind; int plus; int16_t expected; };
    const Case cases[] = {
        {1, 0, 147}, {2, 0, 82}, {3, 0, 146}, {12, 0, 137}, {13, 0, 83}, {22, 0, 92},
        {23, 0, 129}, {24, 0, 127}, {25, 0, 15}, {26, 0, 148}, {27, 0, 460}, {28, 0, 74},
        {0, 0, 100}, {29, 0, 100}, {3, -200, 0}, {1, 10, 157},
    };
    SyntheticBattle b;
    for (const Case& c : cases) {
        PL_EFFECT* e = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
        ASSERT_NE(e, nullptr);
        SetPrio(*e, c.kind, c.plus);
        EXPECT_EQ(e->drawPriority, c.expected) << "kind " << c.kind << " plus " << c.plus;
    }
}

TEST(DrawPriority, FollowersTrackTheirParent)
{
    SyntheticBattle b;
    PL_EFFECT* above = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    PL_EFFECT* below = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    SetPrio(*above, kCharaPrioAboveParent, 0);
    SetPrio(*below, kCharaPrioBelowParent, 0);
    // The parent moves after SetPrio has already given both effects a value, so only the two
    // FollowParentPrio calls can bring them to 99 and 97.
    b.P(0).drawPriority = 98;
    FollowParentPrio(*above);
    FollowParentPrio(*below);
    EXPECT_EQ(above->drawPriority, 99);
    EXPECT_EQ(below->drawPriority, 97);
}

// Five objects are few enough for the direct ranking. Priorities -5 and 2500 show the clamping to
// the first and last bucket.
TEST(DrawPriority, SortGivesDenseRanksWithLaterEntriesFirstInABucket)
{
    SyntheticBattle b;
    PL_EFFECT* e1 = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    PL_EFFECT* e2 = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    PL_EFFECT* e3 = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    b.P(0).drawPriority = 128;
    b.P(1).drawPriority = 128;
    e1->drawPriority = -5;     // bucket 0
    e2->drawPriority = 0;      // bucket 0, later entry: lower rank
    e3->drawPriority = 2500;   // bucket 1999
    b.world.charaList.Build();
    b.world.charaList.Compact();
    SortDrawOrder();
    EXPECT_EQ(e2->sortOrder, 0);
    EXPECT_EQ(e1->sortOrder, 1);
    EXPECT_EQ(b.P(1).sortOrder, 2);
    EXPECT_EQ(b.P(0).sortOrder, 3);
    EXPECT_EQ(e3->sortOrder, 4);
}

// A plain fight is ranked directly, a crowded one through the buckets: around the point where one
// gives way to the other, every valid list entry gets the same dense rank (lower buckets first,
// later entries first within a bucket).
TEST(DrawPriority, SortRanksAgreeForFewAndManyObjects)
{
    // The two fighters are listed as well, so 30 effects make 32 objects, the last size ranked
    // directly, and 31 make the first that goes through the buckets.
    for (int effects : {0, 20, 29, 30, 31, 32, 33, 40}) {
        SyntheticBattle b;
        for (int i = 0; i < effects; ++i) {
            PL_EFFECT* e = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
            ASSERT_NE(e, nullptr);
            e->drawPriority = int16_t((i * 7) % 5 - 1);  // -1 shares bucket 0 with 0
        }
        b.P(0).drawPriority = 3;
        b.world.charaList.Build();
        b.world.charaList.Compact();
        SortDrawOrder();
        std::vector<std::pair<int, CHARA_DATA*>> listed;
        for (int i = 0; i < b.world.charaList.count; ++i) {
            if (CHARA_DATA* o = b.world.charaList.Valid(i)) listed.emplace_back(std::max<int>(o->drawPriority, 0), o);
        }
        // The expected rank is counted pair by pair, without buckets.
        for (size_t a = 0; a < listed.size(); ++a) {
            int32_t rank = 0;
            for (size_t c = 0; c < listed.size(); ++c) {
                if (listed[c].first < listed[a].first || (listed[c].first == listed[a].first && c > a)) ++rank;
            }
            EXPECT_EQ(listed[a].second->sortOrder, rank) << effects << " effects, entry " << a;
        }
    }
}

} // namespace
