/*
 * Checks the forward-pressure step against worked numbers: how a midpoint move turns into a
 * counter, an amount and a gauge change, when the record restarts or stays put, and how both
 * records survive saving and loading. The gauge tests hand a local record to the update, while the
 * image test uses the battle's own pair.
 */
#include "code/btlfunc/hits/btlpressure.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/hits/btlgaugegain.h"

namespace {

using namespace battletest;

struct PressureBattle : SyntheticBattle {
    PressureBattle()
    {
        // The base battle is built before this body and destroyed after the destructor's, so it
        // exists during both resets.
        KxtGauge(0).Reset();
        KxtGauge(1).Reset();
    }
    ~PressureBattle()
    {
        KxtGauge(0).Reset();
        KxtGauge(1).Reset();
    }
    // A record whose midpoint (0: the fighters stand at -20000 and 20000) moved by `moved` toward +x.
    PRESSURE_RECORD Moved(int32_t moved, int32_t counter)
    {
        PRESSURE_RECORD r;
        // With the midpoint at 0, a centre of -moved gives an x difference of +moved, and centreY
        // at its target leaves no y part.
        r.centreX = -moved;
        r.centreY = PRESSURE_RECORD::kCentreY;
        r.counter = counter;
        return r;
    }
};

TEST(PressureGauge, MidpointMovesCountAdvanceAndRetreat)
{
    struct Case {
        const char* what;
        int slot;  // 0 stands left of its enemy (moving +x advances), 1 right of it
        int32_t moved, counter, stocks;
        bool enemySpecial;
        int32_t wantCounter, wantAmount, wantStocks, wantPartial;
    };
    // A move of 1025 gives 1025 / 10 = 102, then 102 / 4 = 25. With no stocks the gain is 9 * 25 /
    // 2 = 112; with six, 9 / 6 = 1 leaves 25 / 2 = 12. A loss with six scales by 6 * 75 / 100 = 4,
    // so -25 * 4 / 2 = -50. The counter steps before its limits are tested: -44 becomes -45, which
    // is not yet below -45.
    const std::vector<Case> cases = {
        {"1024 resets", 0, 1024, 16, 0, false, 0, 0, 0, 0},
        {"1025 past 15 gains", 0, 1025, 16, 0, false, 17, 25, 0, 9 * 25 / 2},
        {"six stocks halve a gain", 0, 1025, 16, 6, false, 17, 25, 6, 12},
        {"retreat before -45 loses nothing", 1, 1025, -44, 6, false, -45, 0, 6, 0},
        {"retreat past -45 loses", 1, 1025, -45, 6, false, -46, -25, 5, 10000 - 50},
        {"enemy special: no gain", 0, 1025, 16, 0, true, 17, 25, 0, 0},
        {"enemy special: loss halved", 1, 1025, -45, 6, true, -46, -25, 5, 10000 - 25},
    };
    for (const Case& c : cases) {
        PressureBattle b;
        KxtGauge(c.slot).blocks = c.stocks;
        b.P(1 - c.slot).gauge.state = c.enemySpecial ? 1 : 0;
        PRESSURE_RECORD r = b.Moved(c.moved, c.counter);
        EXPECT_EQ(UpdatePressure(r, b.P(c.slot)), 1) << c.what;
        EXPECT_EQ(std::tuple(r.counter, r.amount), std::tuple(c.wantCounter, c.wantAmount)) << c.what;
        EXPECT_EQ(std::tuple(KxtGauge(c.slot).blocks, KxtGauge(c.slot).partial), std::tuple(c.wantStocks, c.wantPartial))
            << c.what;
        // The centre follows a tenth of the move.
        EXPECT_EQ(std::tuple(r.stepX, r.centreX), std::tuple(c.moved / 10, -c.moved + c.moved / 10)) << c.what;
    }
}

TEST(PressureGauge, BreakStateDropsGainsAndStoppedBattleRecentres)
{
    PressureBattle b;
    KxtGauge(0).breakState = 1;
    PRESSURE_RECORD r = b.Moved(2000, 30);
    UpdatePressure(r, b.P(0));
    // The amount is 2000 / 10 / 4 = 50; the break state stops only the gauge change, not the
    // record.
    EXPECT_GT(r.amount, 0);
    EXPECT_EQ(std::tuple(KxtGauge(0).blocks, KxtGauge(0).partial), std::tuple(0, 0));

    // Held still: the record restarts at the fighters' centre.
    b.P(1).posX = 30000;
    // The centre becomes the fighters' average, (-20000 + 30000) / 2 = 5000.
    b.world.g.CharaMoveMode = 1;
    r.counter = 20;
    EXPECT_EQ(UpdatePressure(r, b.P(0)), 0);
    EXPECT_EQ(std::tuple(r.centreX, r.centreY, r.counter, r.amount, r.stepX), std::tuple(5000, -32000, 0, 0, 0));
    // A fighter not in use keeps its record.
    b.world.g.CharaMoveMode = 0;
    b.P(0).inUse = 0;
    EXPECT_EQ(UpdatePressure(r, b.P(0)), 0);
    EXPECT_EQ(r.centreX, 5000);
}

TEST(PressureGauge, RecordsRoundTripAsFortyEightBigEndianBytes)
{
    SyntheticBattle b;
    // Negative words show that the sign survives the trip through unsigned bytes: -32000 is stored
    // as ff ff 83 00.
    PressureRecords()[0] = {1, -32000, 3, 0, -46, -25};
    PressureRecords()[1] = {0x01020304, 7, 8, 9, 10, 11};
    std::vector<uint8_t> image(48);
    EXPECT_EQ(SavePressureRecords(image), 48u);
    // Side 1 starts at byte 24, after side 0's six words.
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 24, image.begin() + 28), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 4, image.begin() + 8), (std::vector<uint8_t>{0xff, 0xff, 0x83, 0x00}));
    ResetPressureRecords();
    EXPECT_EQ(LoadPressureRecords(std::span<const uint8_t>(image.data(), 47)), 0u);  // short: nothing
    EXPECT_EQ(PressureRecords()[1].centreX, 0);
    EXPECT_EQ(LoadPressureRecords(image), 48u);
    EXPECT_EQ(std::tuple(PressureRecords()[0].counter, PressureRecords()[0].amount, PressureRecords()[1].centreX),
              std::tuple(-46, -25, 0x01020304));
    // They travel inside the whole-battle image.
    const std::vector<uint8_t> state = b.world.SaveState();
    // Cleared first, so the value checked below can only come from the loaded state.
    ResetPressureRecords();
    ASSERT_TRUE(b.world.LoadState(state));
    EXPECT_EQ(PressureRecords()[1].centreX, 0x01020304);
}

}  // namespace
