#include "code/scene_sub/netwidgets/netmenuheader.h"

#include <gtest/gtest.h>

#include "code/panimanager/pani_frame.h"

namespace {

class NetworkMenuHeaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        header().Reset();
        header().Build(&data);
    }
    void TearDown() override
    {
        header().Release();
        header().Reset();
    }
    static CNetworkMenuHeader& header() { return CNetworkMenuHeader::Get(); }
    // Updates until the state changes (at most `limit` frames); the frames it took.
    static int UpdatesUntilStateLeaves(int32_t from, int limit = 200)
    {
        for (int n = 1; n <= limit; ++n) {
            header().Update();
            if (header().state != from) return n;
        }
        return -1;
    }

    CPaniData data;
};

}  // namespace

TEST_F(NetworkMenuHeaderTest, CasualHeaderUnfoldsStaysAndFoldsOnRequest)
{
    header().OpenCasualMatch();
    EXPECT_EQ(header().state, 4);
    EXPECT_TRUE(header().active);
    EXPECT_FALSE(IsNetworkMenuHeaderSettled());
    // Four frames of 8 ticks: the background and the title end together.
    const int opening = UpdatesUntilStateLeaves(4);
    EXPECT_GE(opening, 32);
    EXPECT_LE(opening, 34);
    EXPECT_EQ(header().state, 5);
    EXPECT_TRUE(IsNetworkMenuHeaderSettled());
    for (int i = 0; i < 50; ++i) header().Update();
    EXPECT_EQ(header().state, 5) << "shown until asked to close";
    header().RequestClose();
    header().Update();
    EXPECT_EQ(header().state, 6);
    EXPECT_FALSE(header().closeRequest);
    UpdatesUntilStateLeaves(6);
    EXPECT_EQ(header().state, 0);
    EXPECT_FALSE(header().active);
}

TEST_F(NetworkMenuHeaderTest, CloseRequestsAndOpensOfTheSameOrAnotherKind)
{
    // Not active: the request is dropped.
    header().RequestClose();
    EXPECT_FALSE(header().closeRequest);

    // A request while opening is kept and taken once shown.
    header().OpenRankMatch();
    header().Update();
    header().RequestClose();
    UpdatesUntilStateLeaves(7);
    EXPECT_EQ(header().state, 8);
    header().Update();
    EXPECT_EQ(header().state, 9);

    // The same kind again changes nothing; another kind replaces it at once.
    header().OpenRankMatch();
    EXPECT_EQ(header().state, 9);
    header().OpenPlayerMatchSearch();
    EXPECT_EQ(header().state, 13);
    EXPECT_TRUE(header().IsPlayerMatchSearchShown());

    // Hold: active, nothing until a close request, then idle.
    header().Hold();
    header().Update();
    EXPECT_EQ(header().state, 28);
    header().RequestClose();
    header().Update();
    EXPECT_EQ(header().state, 0);
    EXPECT_FALSE(header().active);
    EXPECT_FALSE(header().closeRequest);
}

// The lobby menu folds the sub-menu band when it hands over to the next screen: a band still
// unfolding folds at once and leaves no close request behind for the header opened next.
TEST_F(NetworkMenuHeaderTest, FoldingTheSubMenuBandLeavesNoRequestForTheNextHeader)
{
    header().OpenSubMenu();
    header().Update();
    ASSERT_EQ(header().state, 1);
    header().RequestClose();
    header().FoldSubMenu();
    EXPECT_EQ(header().state, 3);
    EXPECT_FALSE(header().closeRequest);
    header().OpenCasualMatch();
    UpdatesUntilStateLeaves(4);
    ASSERT_EQ(header().state, 5);
    for (int i = 0; i < 50; ++i) header().Update();
    EXPECT_EQ(header().state, 5) << "the casual header stays shown";

    // Another kind's header is not folded.
    header().FoldSubMenu();
    EXPECT_EQ(header().state, 5);
    EXPECT_FALSE(header().closeRequest);
}

TEST_F(NetworkMenuHeaderTest, RankingWaitsForItsTitleOnly)
{
    header().OpenRanking();
    EXPECT_EQ(header().state, 19);
    // The title runs three frames of 5 ticks; the background runs longer (1 + 15 ticks).
    const int opening = UpdatesUntilStateLeaves(19);
    EXPECT_GE(opening, 15);
    EXPECT_LE(opening, 17);
    EXPECT_EQ(header().state, 20);
    header().RequestClose();
    header().Update();
    EXPECT_EQ(header().state, 21);
    UpdatesUntilStateLeaves(21);
    EXPECT_EQ(header().state, 0);
}

TEST(NetworkMenuHeader, DoesNothingBeforeItsSetsAreBuilt)
{
    CNetworkMenuHeader& header = CNetworkMenuHeader::Get();
    header.Release();
    header.Reset();
    header.OpenCasualMatch();
    EXPECT_EQ(header.state, 0);
    EXPECT_FALSE(header.active);
    header.Update();
    header.Draw();
    EXPECT_EQ(header.state, 0);
}
