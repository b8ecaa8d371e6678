#include "code/scene_sub/netwidgets/netmenuheader.h"

#include <gtest/gtest.h>

#include "code/panimanager/pani_frame.h"

namespace {

using HeaderKind = NetworkMenuHeaderKind;
using HeaderStep = NetworkMenuHeaderStep;

constexpr NetworkMenuHeaderState HeaderAt(HeaderKind kind, HeaderStep step) { return {kind, step}; }
constexpr NetworkMenuHeaderState kHeaderIdle{};
constexpr NetworkMenuHeaderState kHeaderHeld{HeaderKind::kHold, HeaderStep::kShown};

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
    static int UpdatesUntilStateLeaves(NetworkMenuHeaderState from, int limit = 200)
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
    EXPECT_EQ(header().state, HeaderAt(HeaderKind::kCasualMatch, HeaderStep::kOpening));
    EXPECT_TRUE(header().active);
    EXPECT_FALSE(IsNetworkMenuHeaderSettled());
    // Four frames of 8 ticks: the background and the title end together.
    const int opening = UpdatesUntilStateLeaves(HeaderAt(HeaderKind::kCasualMatch, HeaderStep::kOpening));
    EXPECT_GE(opening, 32);
    EXPECT_LE(opening, 34);
    EXPECT_EQ(header().state, HeaderAt(HeaderKind::kCasualMatch, HeaderStep::kShown));
    EXPECT_TRUE(IsNetworkMenuHeaderSettled());
    for (int i = 0; i < 50; ++i) header().Update();
    EXPECT_EQ(header().state, HeaderAt(HeaderKind::kCasualMatch, HeaderStep::kShown)) << "shown until asked to close";
    header().RequestClose();
    header().Update();
    EXPECT_EQ(header().state, HeaderAt(HeaderKind::kCasualMatch, HeaderStep::kClosing));
    EXPECT_FALSE(header().closeRequest);
    UpdatesUntilStateLeaves(HeaderAt(HeaderKind::kCasualMatch, HeaderStep::kClosing));
    EXPECT_EQ(header().state, kHeaderIdle);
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
    UpdatesUntilStateLeaves(HeaderAt(HeaderKind::kRankMatch, HeaderStep::kOpening));
    EXPECT_EQ(header().state, HeaderAt(HeaderKind::kRankMatch, HeaderStep::kShown));
    header().Update();
    EXPECT_EQ(header().state, HeaderAt(HeaderKind::kRankMatch, HeaderStep::kClosing));

    // The same kind again changes nothing; another kind replaces it at once.
    header().OpenRankMatch();
    EXPECT_EQ(header().state, HeaderAt(HeaderKind::kRankMatch, HeaderStep::kClosing));
    header().OpenPlayerMatchSearch();
    EXPECT_EQ(header().state, HeaderAt(HeaderKind::kPlayerMatchSearch, HeaderStep::kOpening));
    EXPECT_TRUE(header().IsPlayerMatchSearchShown());

    // Hold: active, nothing until a close request, then idle.
    header().Hold();
    header().Update();
    EXPECT_EQ(header().state, kHeaderHeld);
    header().RequestClose();
    header().Update();
    EXPECT_EQ(header().state, kHeaderIdle);
    EXPECT_FALSE(header().active);
    EXPECT_FALSE(header().closeRequest);
}

// The lobby menu folds the sub-menu band when it hands over to the next screen: a band still
// unfolding folds at once and leaves no close request behind for the header opened next.
TEST_F(NetworkMenuHeaderTest, FoldingTheSubMenuBandLeavesNoRequestForTheNextHeader)
{
    header().OpenSubMenu();
    header().Update();
    ASSERT_EQ(header().state, HeaderAt(HeaderKind::kSubMenu, HeaderStep::kOpening));
    header().RequestClose();
    header().FoldSubMenu();
    EXPECT_EQ(header().state, HeaderAt(HeaderKind::kSubMenu, HeaderStep::kClosing));
    EXPECT_FALSE(header().closeRequest);
    header().OpenCasualMatch();
    UpdatesUntilStateLeaves(HeaderAt(HeaderKind::kCasualMatch, HeaderStep::kOpening));
    ASSERT_EQ(header().state, HeaderAt(HeaderKind::kCasualMatch, HeaderStep::kShown));
    for (int i = 0; i < 50; ++i) header().Update();
    EXPECT_EQ(header().state, HeaderAt(HeaderKind::kCasualMatch, HeaderStep::kShown)) << "the casual header stays shown";

    // Another kind's header is not folded.
    header().FoldSubMenu();
    EXPECT_EQ(header().state, HeaderAt(HeaderKind::kCasualMatch, HeaderStep::kShown));
    EXPECT_FALSE(header().closeRequest);
}

TEST_F(NetworkMenuHeaderTest, RankingWaitsForItsTitleOnly)
{
    header().OpenRanking();
    EXPECT_EQ(header().state, HeaderAt(HeaderKind::kRanking, HeaderStep::kOpening));
    // The title runs three frames of 5 ticks; the background runs longer (1 + 15 ticks).
    const int opening = UpdatesUntilStateLeaves(HeaderAt(HeaderKind::kRanking, HeaderStep::kOpening));
    EXPECT_GE(opening, 15);
    EXPECT_LE(opening, 17);
    EXPECT_EQ(header().state, HeaderAt(HeaderKind::kRanking, HeaderStep::kShown));
    header().RequestClose();
    header().Update();
    EXPECT_EQ(header().state, HeaderAt(HeaderKind::kRanking, HeaderStep::kClosing));
    UpdatesUntilStateLeaves(HeaderAt(HeaderKind::kRanking, HeaderStep::kClosing));
    EXPECT_EQ(header().state, kHeaderIdle);
}

// Each kind unfolds with its own animation set (four frames of 8 ticks for the list kinds, two for
// the sub-menu band, the three 5-tick title frames for the board kinds), stays, and folds back to
// idle. The player-match menu and replay bands never hold the menu back.
TEST_F(NetworkMenuHeaderTest, EveryKindUnfoldsStaysAndFoldsWithItsOwnSets)
{
    const struct {
        void (CNetworkMenuHeader::*open)();
        HeaderKind kind;
        int minOpening, maxOpening;
        bool holdsTheMenu;
    } kKinds[] = {
        {&CNetworkMenuHeader::OpenSubMenu, HeaderKind::kSubMenu, 16, 18, true},
        {&CNetworkMenuHeader::OpenCasualMatch, HeaderKind::kCasualMatch, 32, 34, true},
        {&CNetworkMenuHeader::OpenRankMatch, HeaderKind::kRankMatch, 32, 34, true},
        {&CNetworkMenuHeader::OpenPlayerMatchCreate, HeaderKind::kPlayerMatchCreate, 32, 34, true},
        {&CNetworkMenuHeader::OpenPlayerMatchSearch, HeaderKind::kPlayerMatchSearch, 32, 34, true},
        {&CNetworkMenuHeader::OpenPlayerMatchMenu, HeaderKind::kPlayerMatchMenu, 32, 34, false},
        {&CNetworkMenuHeader::OpenRanking, HeaderKind::kRanking, 15, 17, true},
        {&CNetworkMenuHeader::OpenReplay, HeaderKind::kReplay, 15, 17, false},
        {&CNetworkMenuHeader::OpenReplayBoard, HeaderKind::kReplayBoard, 15, 17, true},
    };
    for (const auto& k : kKinds) {
        header().Reset();
        (header().*k.open)();
        ASSERT_EQ(header().state, HeaderAt(k.kind, HeaderStep::kOpening)) << int(k.kind);
        EXPECT_EQ(IsNetworkMenuHeaderSettled(), !k.holdsTheMenu) << int(k.kind);
        const int opening = UpdatesUntilStateLeaves(HeaderAt(k.kind, HeaderStep::kOpening));
        EXPECT_GE(opening, k.minOpening) << int(k.kind);
        EXPECT_LE(opening, k.maxOpening) << int(k.kind);
        EXPECT_EQ(header().state, HeaderAt(k.kind, HeaderStep::kShown));
        EXPECT_TRUE(IsNetworkMenuHeaderSettled()) << int(k.kind);
        header().RequestClose();
        header().Update();
        ASSERT_EQ(header().state, HeaderAt(k.kind, HeaderStep::kClosing)) << int(k.kind);
        EXPECT_EQ(IsNetworkMenuHeaderSettled(), !k.holdsTheMenu) << int(k.kind);
        EXPECT_GT(UpdatesUntilStateLeaves(HeaderAt(k.kind, HeaderStep::kClosing)), 0) << int(k.kind);
        EXPECT_EQ(header().state, kHeaderIdle) << int(k.kind);
    }
}

TEST(NetworkMenuHeader, DoesNothingBeforeItsSetsAreBuilt)
{
    CNetworkMenuHeader& header = CNetworkMenuHeader::Get();
    header.Release();
    header.Reset();
    header.OpenCasualMatch();
    EXPECT_EQ(header.state, kHeaderIdle);
    EXPECT_FALSE(header.active);
    header.Update();
    header.Draw();
    EXPECT_EQ(header.state, kHeaderIdle);
}
