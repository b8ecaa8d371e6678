/*
 * Steps a free-standing window frame by frame, then drives the shared notice through its modes,
 * the error close and a session reset. The second test is one chain in which the state and battle
 * end code left by a step are the input of the next.
 */
#include "network/matchnotice.h"

#include <gtest/gtest.h>

#include "network/netframe.h"

namespace {
struct MatchNoticeTest : ::testing::Test {
    void SetUp() override
    {
        ResetMatchNotice();
        GetNetworkLayerStatus() = NetworkLayerStatus{};
    }
    // The notice and the network status outlive a test, so they are put back to defaults
    // afterwards as well.
    void TearDown() override { SetUp(); }
};
}  // namespace

TEST_F(MatchNoticeTest, WindowSlidesInOverFourFramesAndOutOverThree)
{
    CNetworkMatchNotice window;
    EXPECT_EQ(window.Left(), 1280);
    window.Open("title", "a", "b", 0);
    int frames = 0;
    while (window.Left() != 860) {
        window.Step();
        ++frames;
    }
    EXPECT_EQ(frames, 4);
    // A countdown of 0 is never decremented, so no number of steps hides the window.
    for (int i = 0; i < 1000; ++i) window.Step();
    EXPECT_EQ(window.state, 1);  // no limit: stays
    window.Hide();
    frames = 0;
    while (window.state != 0) {
        window.Step();
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(window.Left(), 1280);

    // A 300-frame notice hides by itself.
    window.Open("title", "a", "b", 300);
    // The four slide-in frames count towards the 300, so step 300 after opening starts the hiding.
    for (int i = 0; i < 299; ++i) window.Step();
    EXPECT_EQ(window.state, 1);
    window.Step();
    EXPECT_EQ(window.state, 2);
}

TEST_F(MatchNoticeTest, ModesErrorsAndTheBattleEndCode)
{
    MatchNotice& notice = GetMatchNotice();
    notice.state = 2;
    SetMatchNoticeWaiting(1, 1);  // searching already counts as mode 1
    EXPECT_EQ(notice.state, 2);
    EXPECT_EQ(notice.textChoice, 1);
    // State 2 counts as mode 1, so asking for mode 0 is a real change and leads to 7.
    SetMatchNoticeWaiting(0, 0);
    EXPECT_EQ(notice.state, 7);
    SetMatchNoticeMode(1);
    EXPECT_EQ(notice.state, 6);

    // A lost connection becomes the battle end code while the notice runs.
    GetNetworkLayerStatus().storefrontStatus = 2;
    StepMatchNotice();
    EXPECT_EQ(GetNetworkLayerStatus().battleEndCode, 1);

    CloseMatchNoticeWithError(23);
    EXPECT_EQ(notice.state, 8);
    EXPECT_EQ(notice.errorNumber, 23);
    EXPECT_EQ(GetNetworkLayerStatus().battleEndCode, 1);  // kept once set
    SetMatchNoticeMode(1);
    SetMatchNoticeWaiting(0, 0);
    EXPECT_EQ(notice.state, 8);

    // With the code unset again, the close supplies its own 12 instead of keeping the earlier 1.
    GetNetworkLayerStatus().battleEndCode = 0;
    CloseMatchNoticeWithError(23);
    EXPECT_EQ(GetNetworkLayerStatus().battleEndCode, 12);
    ResetNetworkSession();
    EXPECT_EQ(notice.state, 0);
}
