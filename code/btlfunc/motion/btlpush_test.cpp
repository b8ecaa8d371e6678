#include "code/btlfunc/motion/btlpush.h"

#include <gtest/gtest.h>

#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/camera/btlcamera.h"

namespace {

TEST(PushSplit, SharesFollowThePushValues)
{
    const struct { int32_t d, wa, wb, a, b; } cases[] = {
        {100, 0, 0, 100, 0},      // under a pixel: the first object takes all
        {257, 0, 0, 129, 128},
        {1000, 200, 100, 379, 621},  // the heavier moves less
        {1000, 100, 200, 621, 379},
        {1000, 50, 50, 500, 500},
        {7, 255, 0, 0, 7},           // factors 255 and 0: the light one takes it all
    };
    for (const auto& c : cases) {
        const PUSH_SHARES s = ComputePushShares(c.d, c.wa, c.wb);
        EXPECT_EQ(s.a, c.a) << c.d << " " << c.wa << "/" << c.wb;
        EXPECT_EQ(s.b, c.b) << c.d << " " << c.wa << "/" << c.wb;
    }
}

TEST(PushRects, TouchingEdgesDoNotOverlap)
{
    const WORLD_RECT a{0, -100, 1000, 0};
    EXPECT_EQ(GetRectOverlapX(a, {1000, -100, 2000, 0}), 0);
    EXPECT_EQ(GetRectOverlapX(a, {999, -100, 2000, 0}), 1);
    EXPECT_EQ(GetRectOverlapX(a, {200, -100, 300, 0}), 300);  // the smaller way out
    EXPECT_EQ(GetRectOverlapX(a, {500, 0, 600, 10}), 0);       // only touching vertically
}

class PushTest : public ::testing::Test {
protected:
    battletest::SyntheticBattle b;
    void SetUp() override
    {
        GetBattleCamera().Reset();
        PositionBuffers().Reset();
    }
};

// Each push box is 20 pixels wide (2560 units), centred on the fighter.
TEST_F(PushTest, OverlappingFightersMoveApartEvenly)
{
    b.P(0).posX = -1000;
    b.P(1).posX = 1000;
    ResolvePushBoxes();
    EXPECT_EQ(b.P(0).posX, -1280);
    EXPECT_EQ(b.P(1).posX, 1280);
}

TEST_F(PushTest, OneSideNeverPushesItselfButAnEnemyEffectDoes)
{
    b.P(0).posX = -1000;
    b.P(1).posX = 1000;
    b.P(1).side = 0;
    ResolvePushBoxes();
    EXPECT_EQ(b.P(0).posX, -1000);
    PL_EFFECT* e = battletest::SpawnEffect(b.world, b.P(0), b.data.get(), 4, true);
    ASSERT_NE(e, nullptr);
    e->side = 1;
    e->posX = 500;  // overlaps fighter 0 only
    b.P(1).posX = 30000;
    ResolvePushBoxes();
    EXPECT_LT(b.P(0).posX, -1000);
}

// Twenty effects of one side standing together and one effect of the other side: the pass moves
// something exactly when the enemy's box overlaps one of theirs, wherever it stands along the crowd.
TEST_F(PushTest, ACrowdOfOneSideIsPushedOnlyWhereAnEnemyBoxOverlapsIt)
{
    b.P(0).posX = -60000;
    b.P(1).posX = 60000;
    std::vector<PL_EFFECT*> crowd;
    for (int i = 0; i < 20; ++i) crowd.push_back(battletest::SpawnEffect(b.world, b.P(0), b.data.get(), 4, true));
    PL_EFFECT* enemy = battletest::SpawnEffect(b.world, b.P(1), b.data.get(), 4, true);
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(crowd.back(), nullptr);
    // The crowd's boxes span -11280 .. -6820.
    const struct { int32_t enemyX; bool pushes; } cases[] = {
        {-40000, false},  // clear, left of the crowd
        {-12400, true},   // over the leftmost only
        {-9000, true},    // in the middle
        {-5600, true},    // over the rightmost only
        {0, false},       // clear, right of the crowd
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 20; ++i) crowd[size_t(i)]->posX = -10000 + 100 * i;
        enemy->posX = c.enemyX;
        ResolvePushBoxes();
        bool moved = enemy->posX != c.enemyX;
        for (int i = 0; i < 20; ++i) moved = moved || crowd[size_t(i)]->posX != -10000 + 100 * i;
        EXPECT_EQ(moved, c.pushes) << c.enemyX;
    }
}

TEST_F(PushTest, AFighterPushedPastTheStageLimitPullsItsOpponentAlong)
{
    const int32_t L = 163840;
    b.P(0).posX = -L + 100;
    b.P(1).posX = -L + 600;
    ResolvePushBoxes();
    EXPECT_EQ(b.P(0).posX, -L);
    EXPECT_EQ(b.P(1).posX, -L + 2560);
}

TEST_F(PushTest, HeavierPushValueMovesLess)
{
    b.P(0).posX = -1000;
    b.P(1).posX = 1000;
    b.P(0).overrides.pushValue = {200, 0, 0, 5};
    b.P(1).overrides.pushValue = {100, 0, 0, 5};
    // Overlap 560: factors 255 and 155, q = 1, r = 150, s = trunc(255/410 x 150) = 93.
    ResolvePushBoxes();
    EXPECT_EQ(b.P(0).posX, -1000 - (155 + 57));
    EXPECT_EQ(b.P(1).posX, 1000 + (255 + 93));
}

TEST_F(PushTest, PositionBuffersRankByXAndKeepTheOldOrderOnTies)
{
    b.P(0).posX = 5000;
    b.P(1).posX = -5000;
    UpdatePositionBuffers(false);
    EXPECT_EQ(PositionBuffers().rank[0][0], 1);
    EXPECT_EQ(PositionBuffers().rank[0][1], 0);
    EXPECT_EQ(PositionBuffers().rank[0][2], kNotRanked);
    b.P(0).posX = b.P(1).posX = 0;
    UpdatePositionBuffers(false);
    EXPECT_EQ(PositionBuffers().rank[0][1], 0);
    UpdatePositionBuffers(true);
    EXPECT_EQ(PositionBuffers().rank[1][1], 0);
    // Equal x: the higher-ranked fighter moves right.
    b.P(0).posX = b.P(1).posX = 0;
    SplitPushOverlap(b.P(0), b.P(1), 2560);
    EXPECT_EQ(b.P(0).posX, 1280);
    EXPECT_EQ(b.P(1).posX, -1280);
}

TEST_F(PushTest, AHeldFighterIsRankedAtItsHoldersX)
{
    b.P(0).posX = -5000;
    b.P(1).posX = 9000;
    b.P(1).held = 1;
    b.P(0).lastCaught = b.P(1).id;
    PositionBuffers().rank[0][0] = 1;
    PositionBuffers().rank[0][1] = 0;
    UpdatePositionBuffers(true);
    // Same key as its holder: the previous ranks decide.
    EXPECT_EQ(PositionBuffers().rank[0][1], 0);
    EXPECT_EQ(PositionBuffers().rank[0][0], 1);
    EXPECT_FALSE(IsPushSolid(b.P(1)));
}

TEST(PositionBufferRecord, RoundTripsAndRejectsOutOfRangeRanks)
{
    BTL_POSITION_BUFFERS p;
    p.rank[0][3] = 1;
    p.rank[1][4] = 0;
    bytes::ByteWriter out;
    p.SaveState(out);
    ASSERT_EQ(out.size(), 96u);
    EXPECT_EQ(out.data()[12 + 3], 1);  // slot 3 of buffer 0, big-endian
    BTL_POSITION_BUFFERS q;
    bytes::ByteReader in(out.data());
    ASSERT_TRUE(q.LoadState(in));
    EXPECT_EQ(q.rank, p.rank);
    std::vector<uint8_t> bad = out.data();
    bad[3] = 13;
    bytes::ByteReader badIn(bad);
    EXPECT_FALSE(q.LoadState(badIn));
    EXPECT_EQ(q.rank, p.rank);
}

} // namespace
