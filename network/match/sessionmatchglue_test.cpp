/*
 * Checks what the glue writes into the real session match record, reading it back through the
 * record's own getters. The text table, the side profiles and the match stream are global inputs,
 * which the fixture fills before a test and clears after it.
 */
#include "network/match/sessionmatchglue.h"

#include <gtest/gtest.h>

#include <cstring>

#include "network/match/matchstream.h"
#include "network/profile/networkprofile.h"
#include "network/match/webapitexts.h"
#include "platform/sessions/sessionmatch.h"

namespace {

// Gives each activity and slot row a different text, so a wrong row number shows in the result.
// The limit rows 6 and 7 are left to the test that needs them.
struct GlueFixture : ::testing::Test {
    GlueFixture()
    {
        SetWebApiText(3, "rank-two");
        SetWebApiText(4, "rank-one");
        SetWebApiText(5, "player");
        SetWebApiText(8, "slot-a");
        SetWebApiText(9, "slot-b");
        GetSideProfile(0).accountId = 0x1111;
        GetSideProfile(1).accountId = 0x2222;
        SessionMatchRecord().Init();
    }
    ~GlueFixture() override
    {
        ClearWebApiTexts();
        GetMatchStream().Reset();
        SessionMatchRecord().Init();
        ClearSideProfile(0);
        ClearSideProfile(1);
    }
};

}  // namespace

TEST_F(GlueFixture, LimitsAreTakenOnlyWithinTheirMaximum)
{
    CSessionMatch& record = SessionMatchRecord();
    SetWebApiText(6, "1000");
    SetWebApiText(7, "500");
    InitSessionMatchRecord();
    EXPECT_STREQ(record.Activity(), "rank-two");
    EXPECT_EQ(record.FirstTimeLimit(), 1000u);
    EXPECT_EQ(record.SecondTimeLimit(), 500u);
    EXPECT_EQ(record.PlayerCount(), 2);
    // One second above 31 days (31 * 86400 = 2678400) and above one day.
    SetWebApiText(6, "2678401");
    SetWebApiText(7, "86401");
    InitSessionMatchRecord();
    EXPECT_EQ(record.FirstTimeLimit(), 1000u);
    EXPECT_EQ(record.SecondTimeLimit(), 500u);
    // Exactly the maximum is still accepted.
    SetWebApiText(6, "2678400");
    SetWebApiText(7, "86400");
    InitSessionMatchRecord();
    EXPECT_EQ(record.FirstTimeLimit(), 2678400u);
    EXPECT_EQ(record.SecondTimeLimit(), 86400u);
}

TEST_F(GlueFixture, OnlySideZeroFillsAndReports)
{
    CSessionMatch& record = SessionMatchRecord();
    // Side 1: nothing is created or reported.
    GetMatchStream().SetSides(1, 0);
    // Mode 2 would choose "player" on side 0, so an empty activity shows the early return.
    StartSessionMatchRecord(2, 0);
    EXPECT_EQ(record.PlayerCount(), 0);
    EXPECT_EQ(record.Activity()[0], 0);
    ReportSessionMatchResult(0);
    EXPECT_EQ(record.GetResult(0), 0);

    // Side 0: activity by mode, both players named with their ids and team "0".
    struct Case {
        int32_t mode, subMode;
        const char* activity;
    };
    // Sub-mode 7 shows that mode 2 ignores the sub-mode.
    const Case cases[] = {{1, 2, "rank-two"}, {1, 1, "rank-one"}, {2, 7, "player"}};
    GetMatchStream().SetSides(0, 1);
    for (const Case& c : cases) {
        // Without this reset, the previous row's activity could satisfy the next check.
        record.Init();
        StartSessionMatchRecord(c.mode, c.subMode);
        EXPECT_STREQ(record.Activity(), c.activity) << c.mode << "/" << c.subMode;
    }
    record.Init();
    // No activity row fits this pair, yet both players are still filled in.
    StartSessionMatchRecord(1, 3);
    EXPECT_EQ(record.Activity()[0], 0);
    ASSERT_EQ(record.PlayerCount(), 2);
    EXPECT_STREQ(record.GetPlayer(0)->name, "slot-a");
    EXPECT_STREQ(record.GetPlayer(1)->second, "0");
    EXPECT_EQ(record.GetPlayer(1)->accountId, 0x2222u);

    struct Ranks {
        int32_t winner, first, second;
    };
    // Winner 2 stands for a draw. Each report has to replace the ranks of the one before.
    for (const Ranks& r : {Ranks{0, 1, 2}, Ranks{1, 2, 1}, Ranks{2, 1, 1}}) {
        ReportSessionMatchResult(r.winner);
        EXPECT_EQ(record.GetResult(0), r.first) << r.winner;
        EXPECT_EQ(record.GetResult(1), r.second) << r.winner;
    }
    EXPECT_FALSE(IsSessionMatchRecordBusy());
}
