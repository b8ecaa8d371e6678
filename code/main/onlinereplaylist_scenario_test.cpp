// The online replay lists from boot over the in-process storefront: another player's registered
// replay on the first replay list is chosen, asked for, downloaded with the entry's large data,
// described by the replay information dialog and handed over to be watched; the menu leaves to
// play it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "code/main/onlinemenu_scenario_fixture.h"
#include "code/scene/networkmenucs/ranking/rankinglistprocess.h"
#include "code/scene/networkmenucs/ranking/rankingrowstore.h"
#include "code/scene/networkmenucs/replaymatchinfo.h"
#include "platform/cloud/leaderboardrequests.h"
#include "platform/cloud/leaderboards.h"

namespace {

class OnlineReplayListScenario : public OnlineMenuScenarioFixture {
protected:
    // A player "uploader" registers a replay of a 3-byte input on the first replay list's overall
    // board (210): the row's details name the first player, the entry carries the replay blob.
    void SeedReplay()
    {
        CreateSteamLeaderboards();
        SessionTestUser& uploader = world_.Add("uploader");
        std::vector<uint8_t> details(182, 0);
        std::memcpy(details.data() + 4 + 12, "uploader", 8);
        CReplayMatchInfo info;
        info.kind = 100;
        info.players[0].accountId = uploader.Id();
        const uint8_t input[3] = {1, 2, 3};
        std::vector<uint8_t> blob(sizeof input + replaymatch::kBlobOverhead);
        blob.resize(EncodeReplayBlob(info, input, ReplayRecordTime{}, blob));
        ASSERT_EQ(blob.size(), 641u);
        CNpCppWebApiLeaderboardsRecordScore record;
        record.SetBoard(210);
        record.SetScore(1700000000);
        record.SetScoreData(nullptr, 0, details.data(), details.size());
        record.SetAttachedData(blob.size());
        record.AttachedData() = blob;
        record.SetAttachedFlag(1);
        ASSERT_TRUE(uploader.As([&] { return record.Start(1); }));
        for (int t = 0; t < 3000 && record.Poll(); ++t) {
            world_.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(record.Result(), kNpResultSuccess);
    }
};

TEST_F(OnlineReplayListScenario, AListedReplayIsAskedForDownloadedDescribedAndHandedOverToBeWatched)
{
    ASSERT_NO_FATAL_FAILURE(SeedReplay());
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    CLobbyMatchProcess& process = Menu().topMenu.mode.process;
    for (int i = 0; i < 12 && process.RootEntry() != 6; ++i) {
        Press(host::kPadDown);
        for (int f = 0; f < 8; ++f) Step();
    }
    ASSERT_EQ(process.RootEntry(), 6) << "the replay lists entry";
    Press(host::kPadA);
    CNetworkRankingMode& ranking = Menu().ranking;
    ASSERT_TRUE(RunUntil([&] { return Menu().state == 21 && ranking.state == 3; }, 600))
        << "menu " << Menu().state << ", list " << ranking.state;
    EXPECT_EQ(ranking.group, 1);
    EXPECT_EQ(ranking.total, 1);
    const CRankingRowStore& rows = GetRankingRowStore();
    ASSERT_TRUE(RunUntil([&] { return rows.listStatus == 8 && rows.ReplayRow(0) != nullptr; }, 60));
    EXPECT_STREQ(rows.ReplayRow(0)->players[0].name, "uploader");
    EXPECT_EQ(Menu().helpBar.messageId, 37) << "the help of the replay lists";
    // The replay cursor rests on the first row with one mark for the one entry.
    const CNetworkReplayCursor& rowCursor = GetNetworkRankingListProcess().visual.replayCursor;
    EXPECT_TRUE(RunUntil([&] { return rowCursor.state == 2 && rowCursor.markCount == 1; }, 60))
        << "cursor state " << rowCursor.state << ", marks " << rowCursor.markCount;
    // Select shows the rows' other form.
    Press(host::kPadBack);
    Step();
    EXPECT_TRUE(rows.altRows);

    // Confirm on the entry: its replay is asked for at once.
    Press(host::kPadA);
    EXPECT_EQ(ranking.state, 5);
    CReplayBoard& board = ranking.replayBoard;
    EXPECT_EQ(board.state, CReplayBoard::kQuestion);
    EXPECT_EQ(Dialog(), 109);
    ASSERT_TRUE(RunUntil([] { return IsNetworkDialogFullyOpen(); }, 120));
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return board.state == CReplayBoard::kInfoDialog; }, 5000)) << board.state;
    EXPECT_EQ(ranking.boardQuery.length, 641u) << "the whole blob received";
    EXPECT_EQ(board.record.kind, 100);
    ASSERT_TRUE(RunUntil([&] { return board.infoDialog.state == CReplayInfoDialog::kShown; }, 60));
    // The second row, "watch and come back" when saving is offered, else back: down to it, then
    // the first row (watch) again when it is not offered.
    if (board.infoDialog.mode == 0) {
        Press(host::kPadDown);
        EXPECT_EQ(board.infoDialog.row, CReplayInfoDialog::kRowSecond);
    }
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return board.watchRequested != 0; }, 60));
    EXPECT_EQ(board.PlayRecord()[replaymatch::kKindAt], 100);
    EXPECT_EQ(board.PlayRecord()[CReplayBoard::kPlayInputAt + 2], 3);
    // The list closes and the menu leaves to play the replay; a blob this small is no playable
    // replay, so the game ends at the title instead.
    ASSERT_TRUE(RunUntil([&] { return ranking.state == 7; }, 120)) << ranking.state;
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneTitle; }, 3000));
    ranking.Reset();
}

}  // namespace
