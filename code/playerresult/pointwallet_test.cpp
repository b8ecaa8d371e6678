// The point wallet of the system record and its fixed awards.
#include "code/playerresult/pointwallet.h"

#include <gtest/gtest.h>

#include "code/playerresult/playerresult.h"

namespace {

// Every test starts from a known balance. Start writes the record word directly because
// SetPointWallet would set the changed flag, and it clears the flag and the pending points, which
// are globals that outlive a test.
class PointWallet : public ::testing::Test {
protected:
    void SetUp() override { Start(0); }
    static void Start(uint32_t balance)
    {
        GetLocalPlayerResult().SetWord(record_block::kWallet, balance);
        RecordChangedFlag() = 0;
        PendingPoints() = 0;
    }
};

TEST_F(PointWallet, AddingCapsAndNeverWraps)
{
    struct Case {
        uint32_t start;
        int32_t amount;
        uint32_t after;
        int32_t returned;
        int32_t pending;
    };
    // The second and third rows take more than the wallet holds, by 20 and by 1, and must stop at
    // 0. The last row shows that adding 0 still sets the changed flag.
    const Case cases[] = {
        {999'999'990, 50, 999'999'999, 50, 50},
        {30, -50, 0, 0, 0},
        {999'999'999, -1'000'000'000, 0, 0, 0},
        {100, 0, 100, 0, 0},
    };
    for (const Case& c : cases) {
        Start(c.start);
        EXPECT_EQ(AddWalletPoints(c.amount), c.returned) << c.start << " " << c.amount;
        EXPECT_EQ(GetPointWallet(), c.after);
        EXPECT_EQ(PendingPoints(), c.pending);
        EXPECT_EQ(RecordChangedFlag(), 1) << "every wallet call marks a change";
    }
    // The last case left a balance of 100, which fits in the lowest byte of the word.
    EXPECT_EQ(GetLocalPlayerResult().block[396], 100) << "the wallet is block offset 396";
}

TEST_F(PointWallet, FixedAwards)
{
    struct Case {
        const char* what;
        int32_t (*award)(int32_t);
        int32_t argument;
        int32_t paid;
    };
    // Kind 6 is one past the six-entry table, so it pays 0; a count of -1 takes the fixed 10,000.
    const Case cases[] = {
        {"event 0", AwardEventPoints, 0, 150},       {"event 6", AwardEventPoints, 6, 0},
        {"event2 2", AwardEventPoints2, 2, 150},     {"X5 of 0", AwardScorePointsX5, 0, 0},
        {"X5 of -1", AwardScorePointsX5, -1, 10000}, {"X2 of 20", AwardScorePointsX2, 20, 40},
    };
    for (const Case& c : cases) {
        Start(0);
        EXPECT_EQ(c.award(c.argument), c.paid) << c.what;
        EXPECT_EQ(GetPointWallet(), uint32_t(c.paid)) << c.what;
        EXPECT_EQ(RecordChangedFlag(), c.paid > 0 ? 1 : 0) << c.what << ": an award of 0 changes nothing";
    }
    // The times sit on both sides of the limits: 3599 is still below 3600 and pays 550, while 3600
    // falls to 500.
    const std::pair<uint32_t, int32_t> times[] = {{2999, 600}, {3599, 550}, {3600, 500}, {5399, 400}, {5400, 350}};
    for (const auto& [frames, paid] : times) EXPECT_EQ(AwardClearTimePoints(frames), paid) << frames;
    EXPECT_EQ(AwardScorePoints(25'999'999), 350);
    EXPECT_EQ(AwardScorePoints(30'000'000), 600);
    // The wallet has room for only 999 more points, yet the award returns its full capped amount.
    Start(999'999'000);
    EXPECT_EQ(AwardScorePointsX5(2'000'000'000), 999'999'999) << "a huge count pays the cap, no overflow";
    EXPECT_EQ(GetPointWallet(), 999'999'999u);
    Start(0);
    // A positive count pays 300, flagA 100 and flagD 50, together 450.
    RESULT_BONUS_RECORD result;
    result.count = 1;
    result.flagA = result.flagD = true;
    EXPECT_EQ(AwardResultBonus(result), 450);
    EXPECT_EQ(PendingPoints(), 450);
}

}  // namespace
