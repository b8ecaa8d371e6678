// The player information panel driven by a scripted controller on pad 0: its situation messages
// and lines, opening, turning pages, the replay request, the error view and closing.
#include "code/scene/networkmenucs/ranking/playerinfopanel.h"

#include <gtest/gtest.h>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/networkmenucs/ranking/menupadtestfixture.h"
#include "code/scene/networkmenucs/ranking/rankingpagedata.h"
#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene/networkmenucs/resources/chara/avatarresource.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "network/profile/networkprofile.h"

namespace {

// Stands in for the key-guide table: row n reads as "<n>", so an expected line shows which rows it
// was built from. Each row keeps its own static string, so the pointers to several rows stay valid
// together while one line is assembled; rows outside 0 to 99 give null.
const char* KeyGuideRow(int32_t row)
{
    static std::string texts[100];
    if (row < 0 || row >= 100) return nullptr;
    texts[row] = "<" + std::to_string(row) + ">";
    return texts[row].c_str();
}

TEST(PlayerInfoPanelLines, SituationMessagesAndTheTwoLines)
{
    // Kind 1 counts up from 41 and kind 2 from 46, the two flags choosing the offset; kind 7
    // stands for the other kinds, which take 44.
    EXPECT_EQ(CNetworkPlayerInfoPanel::SituationMessage(true, 1, false), 42);
    EXPECT_EQ(CNetworkPlayerInfoPanel::SituationMessage(false, 2, true), 48);
    EXPECT_EQ(CNetworkPlayerInfoPanel::SituationMessage(false, 1, false), 41);
    EXPECT_EQ(CNetworkPlayerInfoPanel::SituationMessage(true, 2, true), 49);
    EXPECT_EQ(CNetworkPlayerInfoPanel::SituationMessage(true, 7, true), 44);

    SetNetworkKeyGuideRowReader(&KeyGuideRow);
    CNetworkPlayerInfoPanel panel;
    // The value counts from zero but is printed from one: 1 picks row 57 + 1 = 58 and prints as 2,
    // then come row 63, the total 6 and row 64.
    panel.SetLines(45, 1, 6, "");
    EXPECT_EQ(panel.firstLine.text, GetHelpMessageText(45)) << "no blank without a prefix";
    EXPECT_EQ(panel.secondLine.text, "<58>2<63>6<64>");
    panel.SetLines(45, 0, 6, "Rival");
    EXPECT_EQ(panel.firstLine.text, std::string("Rival ") + GetHelpMessageText(45));
    // The reader is set globally, so it is taken out again before other tests run.
    SetNetworkKeyGuideRowReader(nullptr);
    EXPECT_EQ(CNetworkPlayerInfoPanel::CaptionText(""), "") << "an empty caption draws no prefix";
}

class PlayerInfoPanelTest : public OnlineMenuFourCharaTest {
protected:
    // The profile published by OpenOn lives in the shared ranking page data, not in the fixture,
    // so it is reset here or the next test would start with it.
    void TearDown() override
    {
        OnlineMenuFourCharaTest::TearDown();
        GetRankingPageData().ResetProfile();
    }
    void UpdateScreen() override { panel.Update(); }
    bool RunUntil(PlayerInfoPanelState state)
    {
        // The base class name is needed: this overload hides the one that takes a condition. The
        // result tells whether the state was reached, so callers assert it before they go on.
        return OnlineMenuPadTest::RunUntil([&] { return panel.state == state; });
    }
    // Character c's matches and wins against o, with the totals of its row.
    void Played(int c, int o, uint32_t played, uint32_t won)
    {
        // The counts are added, so repeated calls for one character build up its row and its total
        // together. Only c's row changes; matches seen from o's side need a call of their own.
        CharaVersusRow& row = profile.stored.versusStats[c];
        row.played[o] += played;
        row.won[o] += won;
        row.played[kProfileTotalIndex] += played;
        row.won[kProfileTotalIndex] += won;
    }
    // Publishes the profile as the shown one and opens the panel on it.
    void OpenOn(int32_t downloadState)
    {
        // The summary must be in the ranking page data before Open, which takes the shown profile
        // from there and not from an argument. The panel is opened with kind 2, which decides the
        // error view's close keys and the activity labels.
        CNetworkProfileSummary shown;
        shown.BuildFrom(profile, downloadState);
        GetRankingPageData().CopyProfileIn(shown);
        panel.Open(2, &profile.matchLog);
    }
    // Turns right only, relying on the wrap after the last page. There is no step limit, so the
    // panel must already show its pages and the page must lie in 0 to 5.
    void ToPage(int32_t page)
    {
        while (panel.page != page) Press(host::kPadRight);
    }

    // Declared before the panel, so it is destroyed after it: Open receives a pointer to this
    // profile's match log.
    CNetworkPlayerProfile profile;
    CNetworkPlayerInfoPanel panel;
};

TEST_F(PlayerInfoPanelTest, OpensOnTheProfileTurnsPagesAndClosesWithCancel)
{
    std::snprintf(profile.stored.storedName, sizeof profile.stored.storedName, "%s", "Shown");
    OpenOn(kProfileReady);
    EXPECT_EQ(panel.state, PlayerInfoPanelState::kOpening);
    ASSERT_TRUE(RunUntil(PlayerInfoPanelState::kShowingPages));
    EXPECT_EQ(panel.name, "Shown");
    Press(host::kPadLeft);
    EXPECT_EQ(panel.page, 5) << "left from the card wraps to the battle activity";
    // Two presses from page 5: the first wraps to the card, page 0, the second reaches page 1.
    Press(host::kPadRight);
    Press(host::kPadRight);
    EXPECT_EQ(panel.page, 1);
    EXPECT_EQ(panel.secondLine.text, std::string(GetKeyGuideRowText(58)) + "2" + GetKeyGuideRowText(63) + "6" +
                                         GetKeyGuideRowText(64))
        << "page 2 of 6";
    // Button 1 asks the owner for the replay and keeps the panel open.
    Press(host::kPadY);
    EXPECT_TRUE(panel.profileRequest);
    EXPECT_EQ(panel.state, PlayerInfoPanelState::kShowingPages);
    Press(host::kPadB);
    EXPECT_EQ(panel.state, PlayerInfoPanelState::kClosing);
    ASSERT_TRUE(RunUntil(PlayerInfoPanelState::kFinished));
    EXPECT_TRUE(panel.finished);
    EXPECT_EQ(panel.finishedResult, 1);
}

// The card's own parts are read by the card loader into a card of its own: the pages wait for it
// and then show the pictures it read; a panel reset meanwhile leaves the loader's card alone.
TEST_F(PlayerInfoPanelTest, ThePagesWaitForTheCardLoaderAndTakeItsCard)
{
    // Starts with an empty cache; parts left by another test could fill the card at once, and
    // there would be no hand-over to wait for.
    ResetNetworkPlayerBoardCache();
    struct StopsTheLoader {
        // A destructor does the clean-up because a failed ASSERT returns from the test early. Each
        // round steps the cache and joins its thread, so the release can advance; four rounds
        // bound the wait.
        ~StopsTheLoader()
        {
            StopNetworkPlayerBoardLoader();
            for (int step = 0; step < 4 && !IsNetworkPlayerBoardCacheReleased(); ++step) {
                StepNetworkPlayerBoardCache();
                GetNetworkPlayerBoardCache().thread.Join();
            }
        }
    } stops;
    OpenOn(kProfileReady);
    ASSERT_TRUE(RunUntil(PlayerInfoPanelState::kLoadingCard));
    ASSERT_NE(panel.cardHandOver, nullptr) << "no shared table holds the card's parts";
    // These frames run the panel without stepping the board cache, so the loader makes no progress
    // and the panel has to stay where it is.
    for (int frame = 0; frame < 5; ++frame) Step();
    EXPECT_EQ(panel.state, PlayerInfoPanelState::kLoadingCard) << "waits while the loader has the card";
    StepNetworkPlayerBoardCache();
    // Joining makes the read complete before the checks, whatever the thread's timing. The panel's
    // card is still untouched then, as the panel takes the pictures only in its own next update.
    GetNetworkPlayerBoardCache().thread.Join();
    EXPECT_EQ(panel.infoCard.card.ownFrame, 0) << "the loader fills its own card";
    Step();
    EXPECT_EQ(panel.state, PlayerInfoPanelState::kShowingPages);
    EXPECT_EQ(panel.infoCard.card.ownFrame, 1) << "the pictures the loader read";
    EXPECT_EQ(panel.cardHandOver, nullptr);

    // Opened again and reset while the loader reads: the loader's card stays its own.
    OpenOn(kProfileReady);
    ASSERT_TRUE(RunUntil(PlayerInfoPanelState::kLoadingCard));
    // A weak pointer watches the hand-over without owning it, so it expires only when both the
    // panel and the loader have let go.
    std::weak_ptr<CNetworkPlayerBoardHandOver> loading = panel.cardHandOver;
    StepNetworkPlayerBoardCache();
    // The reset drops the panel's share while the loader may still be reading, so the loader's own
    // share has to keep the card alive until the join.
    panel.ResetState();
    EXPECT_EQ(panel.infoCard.card.ownFrame, 0);
    GetNetworkPlayerBoardCache().thread.Join();
    EXPECT_TRUE(loading.expired()) << "freed by the loader once done";
    EXPECT_EQ(panel.infoCard.card.ownFrame, 0);
}

TEST_F(PlayerInfoPanelTest, AFailedDownloadShowsTheErrorViewUntilItsCloseKey)
{
    OpenOn(kProfileRefused);
    ASSERT_TRUE(RunUntil(PlayerInfoPanelState::kDownloadRefused));
    EXPECT_EQ(panel.firstLine.messageId, 45) << "the error view's key guide";
    // Opening kind 2 closes with button 0 or cancel, not with confirm.
    Press(host::kPadA);
    EXPECT_EQ(panel.state, PlayerInfoPanelState::kDownloadRefused);
    Press(host::kPadX);
    EXPECT_EQ(panel.state, PlayerInfoPanelState::kClosing);
    ASSERT_TRUE(RunUntil(PlayerInfoPanelState::kFinished));
    EXPECT_EQ(panel.finishedResult, 1);
}

TEST_F(PlayerInfoPanelTest, WithoutAPlayedCharacterTheStatisticsHoldOnlyTheTotalAndDoNotSort)
{
    OpenOn(kProfileReady);
    ASSERT_TRUE(RunUntil(PlayerInfoPanelState::kShowingPages));
    EXPECT_EQ(panel.statsList.count, 0);
    // The total is held apart from the entries, so it is there even with a count of 0.
    EXPECT_EQ(panel.statsList.total.character, kProfileTotalIndex);
    ToPage(CNetworkPlayerInfoPanel::kStatsPage);
    Press(host::kPadStart);
    EXPECT_EQ(panel.statsSortKey, 0) << "a sort key cycles only with two entries or more";
    EXPECT_EQ(panel.GetSortCaption(), "");
    EXPECT_EQ(panel.recordList.count, 0);
    EXPECT_EQ(panel.countList.count, 0);
}

TEST_F(PlayerInfoPanelTest, StatisticsSortByTheChosenKeyAndTheMatchupFollowsTheRowCursor)
{
    // a: 10 matches (4 won) against d, 2 (2 won) against a; d: 3 matches (3 won) against a.
    Played(0, 3, 10, 4);
    Played(0, 0, 2, 2);
    Played(3, 0, 3, 3);
    // Points and matches rank the two in opposite order: d leads with 80 points over 50, a with 10
    // + 2 = 12 matches over 3. The first entry therefore changes only if the key press really
    // sorts again.
    profile.stored.versusStats[0].rating = 50;
    profile.stored.versusStats[3].rating = 80;
    OpenOn(kProfileReady);
    ASSERT_TRUE(RunUntil(PlayerInfoPanelState::kShowingPages));
    ASSERT_EQ(panel.statsList.count, 2);
    EXPECT_EQ(panel.statsList.entries[0].character, 3) << "key 0: the larger points first";
    ToPage(CNetworkPlayerInfoPanel::kStatsPage);
    Press(host::kPadStart);
    EXPECT_EQ(panel.statsSortKey, 1);
    EXPECT_EQ(panel.statsList.entries[0].character, 0) << "key 1: the more matches first";

    // Page 2: the characters with records in display order (d, a); d first, then a with RB.
    ToPage(CNetworkPlayerInfoPanel::kMatchupPage);
    ASSERT_EQ(panel.recordList.count, 2);
    EXPECT_EQ(panel.recordList.entries[0].character, 3);
    ASSERT_EQ(panel.countList.count, 1);
    EXPECT_EQ(panel.countList.entries[0].countA, 3u);
    Press(host::kPadStart);
    EXPECT_EQ(panel.matchupSortKey, 0) << "one count entry does not cycle";
    // Moving the row cursor from d to a rebuilds the count list for a, which has two opponents, so
    // the sort key can cycle from here on.
    Press(host::kPadRightShoulder);
    EXPECT_EQ(panel.matchupRow, 1);
    ASSERT_EQ(panel.countList.count, 2);
    EXPECT_EQ(panel.countList.entries[0].character, 3) << "key 0: the more matches against first";
    Press(host::kPadStart);
    Press(host::kPadStart);
    EXPECT_EQ(panel.matchupSortKey, 2);
    EXPECT_EQ(panel.countList.entries[0].character, 0) << "key 2: the better rate first (100% over 40%)";
    Press(host::kPadLeftShoulder);
    EXPECT_EQ(panel.matchupRow, 0);
}

TEST_F(PlayerInfoPanelTest, ShownCountersAreClamped)
{
    // The same number goes into the cell and the total, so both pass 999999 and each clamp is
    // checked by itself.
    Played(0, 3, 1234567, 5);
    profile.stored.rankPoints = -5;
    OpenOn(kProfileReady);
    ASSERT_TRUE(RunUntil(PlayerInfoPanelState::kShowingPages));
    EXPECT_EQ(panel.summary.blocks[0].totalPlayed, 999999u);
    EXPECT_EQ(panel.summary.blocks[0].played[3], 999999u);
    EXPECT_EQ(panel.summary.points, 0);
    EXPECT_EQ(panel.statsList.total.values[0], 0u);
}

TEST_F(PlayerInfoPanelTest, OpenedFromTheReplayBoardTheMarksRowTakesItsAlternateLabel)
{
    BattleActivityTable& table = GetNetworkMenuResourceData().battleActivity;
    // The table is shared resource data, so a copy is kept and put back at the end. The checks
    // between are EXPECTs, which do not leave the test, so the restore is reached even when one
    // fails.
    const BattleActivityTable saved = table;
    SetBattleActivityEntry(table, 2, "Last 10", "", "Last 10 (ranked)");
    OpenOn(kProfileReady);  // opening kind 2, as the replay board opens it
    EXPECT_STREQ(panel.activity.RowLabel(2), "Last 10 (ranked)");
    panel.Close();
    // Published by hand because OpenOn always opens with kind 2, and this opening needs kind 1.
    CNetworkProfileSummary shown;
    shown.BuildFrom(profile, kProfileReady);
    GetRankingPageData().CopyProfileIn(shown);
    panel.Open(1, &profile.matchLog);
    EXPECT_STREQ(panel.activity.RowLabel(2), "Last 10") << "other owners keep the first label";
    table = saved;
}

TEST_F(PlayerInfoPanelTest, TheActivityPageScrollsWithinItsEndsAndJumps)
{
    OpenOn(kProfileReady);
    ASSERT_TRUE(RunUntil(PlayerInfoPanelState::kShowingPages));
    ToPage(CNetworkPlayerInfoPanel::kActivityPage);
    EXPECT_EQ(panel.activity.scroll, CNetworkBattleActivityPanel::kTop);
    // Set directly instead of through Press so that down stays held over two steps: 2 x 8 = 16 px.
    fake->controllers[0] = host::ControllerState{.buttons = host::kPadDown};
    Step();
    Step();
    fake->controllers[0] = host::ControllerState{};
    Step();
    EXPECT_EQ(panel.activity.scroll, CNetworkBattleActivityPanel::kTop - 16) << "8 px a frame while held";
    fake->controllers[0] = host::ControllerState{.rightTrigger = 200};
    Step();
    fake->controllers[0] = host::ControllerState{};
    Step();
    EXPECT_EQ(panel.activity.scroll, CNetworkBattleActivityPanel::kBottom) << "button 6 jumps to the bottom";
    Press(host::kPadRightShoulder);
    EXPECT_EQ(panel.activity.scroll, CNetworkBattleActivityPanel::kTop) << "button 4 jumps to the top";
    // Button 4 pressed at the top still hides button 6 of the same frame.
    fake->controllers[0] = host::ControllerState{.buttons = host::kPadRightShoulder, .rightTrigger = 200};
    Step();
    fake->controllers[0] = host::ControllerState{};
    Step();
    // The page already stood at the top, so button 4 moved nothing; had button 6 been taken as
    // well, the scroll would be kBottom.
    EXPECT_EQ(panel.activity.scroll, CNetworkBattleActivityPanel::kTop) << "button 6 is not looked at";
}

}  // namespace
