// The replay board over the in-process storefront: a replay attached to another player's
// leaderboard entry is asked for, downloaded, decoded and described, then handed over for playback;
// refused starts, blobs the decoder refuses, downloads over the buffer, other versions and a close
// during the download each end as the board says.
#include "code/scene/networkmenucs/resources/cards/replayboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "code/scene/networkmenucs/ranking/menupadtestfixture.h"
#include "code/scene/networkmenucs/inroom/roomsettingchange.h"
#include "code/scene/networkmenucs/ranking/rankingboards.h"
#include "network/match/matchrecords.h"
#include "network/match/netmatchwords.h"
#include "network/profile/networkprofile.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/scenedlgbase.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "network/profile/leaderboardtable.h"
#include "platform/cloud/leaderboardrequests.h"
#include "platform/cloud/leaderboards.h"
#include "platform/sessions/sessionusers_test.h"

namespace {

constexpr int32_t kBoard = 210;

// A registered replay blob of `inputBytes` bytes of input data, its version as given.
std::vector<uint8_t> ReplayBlob(size_t inputBytes, uint32_t version = 5)
{
    CReplayMatchInfo info;
    info.version = version;
    info.kind = 100;
    info.players[0].accountId = 77;
    std::vector<uint8_t> input(inputBytes);
    for (size_t i = 0; i < input.size(); ++i) input[i] = uint8_t(i * 3 + 1);
    std::vector<uint8_t> blob(inputBytes + replaymatch::kBlobOverhead);
    blob.resize(EncodeReplayBlob(info, input, ReplayRecordTime{}, blob));
    return blob;
}

class ReplayBoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateSteamLeaderboards();
        uploader_ = &world_.Add("uploader");
        viewer_ = &world_.Add("viewer");
        viewer_->As([] {
            StartLeaderboardLayer();
            SetLeaderboardStartUser(1);
        });
        ResetNetworkDialogState();
    }
    void TearDown() override
    {
        viewer_->As([&] {
            board_.Reset();
            AbortAllLeaderboardRequests();
        });
        CloseNetworkDialog();
        ResetNetworkDialogState();
        DestroySteamLeaderboards();
    }

    // The uploader's entry on the board with the attached bytes; the entry as the list reads it.
    CNpMemberParam Entry(const std::vector<uint8_t>& attached)
    {
        CNpCppWebApiLeaderboardsRecordScore record;
        record.SetBoard(kBoard);
        record.SetScore(100);
        const uint8_t details[4] = {0, 0, 0, 1};
        record.SetScoreData(nullptr, 0, details, sizeof details);
        record.SetAttachedData(attached.size());
        record.AttachedData() = attached;
        record.SetAttachedFlag(1);
        EXPECT_EQ(world_.Run(*uploader_, record), kNpResultSuccess);
        CNpCppWebApiLeaderboardsGetRanking read;
        read.SetBoard(kBoard);
        read.SetFirstRank(0);
        read.SetRowCount(1);
        EXPECT_EQ(world_.Run(*viewer_, read), kNpResultSuccess);
        return read.GetRow(0);
    }

    void OpenOn(const CNpMemberParam& entry)
    {
        query_.Reset();
        query_.SetFromEntry(entry, 0, 0);
        query_.word = kBoard;
        query_.name = entry.objectId;
        viewer_->As([&] {
            board_.OpenForUser(entry.account.id, 2, kReplayFromLargeData, &query_, true, false, true);
        });
    }

    // Frames of the board until the condition holds (false after about five seconds).
    template <typename F>
    bool RunUntil(F&& done)
    {
        for (int i = 0; i < 2500; ++i) {
            if (done()) return true;
            world_.Frame();
            viewer_->As([&] { board_.Update(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // The player answers the open message: 2 its confirming choice, 1 the other.
    static void Answer(int32_t answer)
    {
        CSceneMessageDlg* window = GetNetworkCommonDialog().wrapper.window.get();
        ASSERT_NE(window, nullptr);
        window->state = 0;
        window->result = answer;
    }
    static int32_t Message() { return GetNetworkCommonDialog().messageNumber; }

    SessionTestWorld world_;
    SessionTestUser* uploader_ = nullptr;
    SessionTestUser* viewer_ = nullptr;
    CReplayBoard board_;
    CNetworkLeaderboardQuery query_;
};

TEST_F(ReplayBoardTest, AnAttachedReplayIsAskedForDownloadedDescribedAndHandedOver)
{
    const CNpMemberParam entry = Entry(ReplayBlob(3));
    ASSERT_FALSE(entry.objectId.empty());
    OpenOn(entry);
    ASSERT_EQ(board_.state, CReplayBoard::kQuestion);
    EXPECT_EQ(Message(), 109);
    EXPECT_TRUE(board_.closeAfterAction);
    // Drawn with skip only a replay save dialog would show; drawn in full, the question has the
    // focus over the panel.
    CDrawList* list = GetDefaultDrawList();
    if (list->heads == nullptr) InitDrawList(list, 2000, 256);
    ResetDrawList(list);
    board_.Draw(600, true);
    EXPECT_EQ(list->nextFree, 0) << "skipped";
    EXPECT_TRUE(board_.panel.focus);
    board_.Draw(600);
    EXPECT_GT(list->nextFree, 0);
    EXPECT_FALSE(board_.panel.focus) << "the download question is in front";
    ResetDrawList(list);
    Answer(2);
    ASSERT_TRUE(RunUntil([&] { return board_.state != CReplayBoard::kQuestion; }));
    EXPECT_EQ(board_.state, CReplayBoard::kLargeDownload);
    EXPECT_EQ(Message(), 110);
    ASSERT_TRUE(RunUntil([&] { return board_.state == CReplayBoard::kInfoDialog; })) << board_.state;
    EXPECT_EQ(query_.length, 641u) << "the blob of a 3-byte replay";
    EXPECT_EQ(board_.record.kind, 100);
    EXPECT_EQ(board_.inputLength, 3u);

    // Watch and come back: the play buffer holds the record's image and the input data.
    ASSERT_TRUE(RunUntil([&] { return board_.infoDialog.state == CReplayInfoDialog::kShown; }));
    board_.infoDialog.pendingSecond = true;
    board_.infoDialog.helpBar.Close();
    board_.infoDialog.state = CReplayInfoDialog::kClosing;
    ASSERT_TRUE(RunUntil([&] { return board_.state == CReplayBoard::kHandedOver; }));
    EXPECT_EQ(board_.watchRequested, 1);
    EXPECT_EQ(board_.PlayRecord()[replaymatch::kKindAt], 100);
    EXPECT_EQ(board_.PlayRecord()[CReplayBoard::kPlayInputAt], 1);
    EXPECT_EQ(board_.PlayRecord()[CReplayBoard::kPlayInputAt + 2], 7);
    // After playback the dialog opens again on the kept record, and the room's rounds and time
    // take the place of the replay's.
    CPlayerMatchRoomSettings& room = GetCurrentRoomSettings();
    const CPlayerMatchRoomSettings kept = room;
    const NetMatchWords keptWords = GetNetMatchWords();
    room.rules[kRoomRoundsRule - 1] = 3;
    room.rules[kRoomTimeRule - 1] = 1;
    GetNetMatchWords().roomRounds = 1;
    GetNetMatchWords().roomTime = 4;
    board_.ReturnFromPlayback();
    EXPECT_EQ(board_.state, CReplayBoard::kInfoDialog);
    EXPECT_EQ(board_.infoDialog.state, CReplayInfoDialog::kOpening);
    EXPECT_EQ(board_.watchRequested, 0);
    EXPECT_EQ(GetNetMatchWords().roomRounds, 3);
    EXPECT_EQ(GetNetMatchWords().roomTime, 1);
    room = kept;
    GetNetMatchWords() = keptWords;
}

TEST_F(ReplayBoardTest, RefusedDownloadsShowTheFailureAndDecodeNothing)
{
    const struct {
        const char* what;
        std::vector<uint8_t> attached;
    } cases[] = {
        {"a blob shorter than its header", std::vector<uint8_t>(621, 1)},
        {"more than the 31,368-byte buffer", std::vector<uint8_t>(CNetworkLeaderboardQuery::kDataCapacity + 1, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CNpMemberParam entry = Entry(c.attached);
        OpenOn(entry);
        Answer(2);
        ASSERT_TRUE(RunUntil([&] { return board_.state == CReplayBoard::kFailure; })) << board_.state;
        EXPECT_EQ(Message(), 112);
        EXPECT_FALSE(board_.recordKept);
        Answer(1);
        ASSERT_TRUE(RunUntil([&] { return board_.state == CReplayBoard::kClosed; }));
        EXPECT_EQ(board_.active, 0);
    }
}

TEST_F(ReplayBoardTest, AnotherVersionAsksFirstAndOpensWhenConfirmed)
{
    const CNpMemberParam entry = Entry(ReplayBlob(10, 4));
    OpenOn(entry);
    Answer(2);
    ASSERT_TRUE(RunUntil([&] { return board_.state == CReplayBoard::kOtherVersion; })) << board_.state;
    EXPECT_EQ(Message(), 113);
    Answer(2);
    ASSERT_TRUE(RunUntil([&] { return board_.state == CReplayBoard::kInfoDialog; }));
    EXPECT_EQ(board_.record.version, 4u);
}

TEST_F(ReplayBoardTest, ACloseDuringTheDownloadShowsNoFailureAndCloses)
{
    // An object id that names no content: the request starts and then fails.
    CNpMemberParam entry = Entry(ReplayBlob(3));
    entry.objectId = "987654321";
    OpenOn(entry);
    Answer(2);
    ASSERT_TRUE(RunUntil([&] { return board_.state == CReplayBoard::kLargeDownload; }));
    board_.RequestClose();
    ASSERT_TRUE(RunUntil([&] { return board_.state != CReplayBoard::kLargeDownload; }));
    EXPECT_EQ(board_.state, CReplayBoard::kFailure);
    EXPECT_FALSE(IsNetworkDialogActive()) << "no failure message while closing";
    ASSERT_TRUE(RunUntil([&] { return board_.state == CReplayBoard::kClosed; }));
}

TEST_F(ReplayBoardTest, AskingAtOnceWithoutAReplayStaysIdleAndANumberlessObjectIdIsRefused)
{
    CNpMemberParam entry = Entry(ReplayBlob(3));
    viewer_->As([&] { board_.OpenForUser(entry.account.id, 0, kReplayFromLargeData, nullptr, false, false, true); });
    EXPECT_EQ(board_.state, 0);
    // An object id that is no number refuses the request: the failure, nothing started.
    entry.objectId = "12ab";
    OpenOn(entry);
    Answer(2);
    ASSERT_TRUE(RunUntil([&] { return board_.state != CReplayBoard::kQuestion; }));
    EXPECT_EQ(board_.state, CReplayBoard::kFailure);
    EXPECT_EQ(Message(), 112);

}

// The own profile driven by a scripted controller on pad 0: the panel's activity page and start
// open the conditions window; the conditions taken narrow the statistics.
class OwnProfileBoardTest : public OnlineMenuPadTest {
protected:
    void SetUp() override
    {
        OnlineMenuPadTest::SetUp();
        GetLocalProfile().Clear();
    }
    void TearDown() override
    {
        OnlineMenuPadTest::TearDown();
        GetLocalProfile().Clear();
    }
    void UpdateScreen() override { board.Update(); }

    CReplayBoard board;
};

TEST_F(OwnProfileBoardTest, TheConditionsTakenOnTheActivityPageNarrowTheStatistics)
{
    // Twelve matches, the newest last: field 20 numbers them, field 10 holds result 0 for the
    // even ones and 1 for the odd ones.
    for (uint16_t match = 1; match <= 12; ++match) {
        PushLocal(20, match);
        PushLocal(10, match % 2 == 0 ? 0 : 1);
    }
    EXPECT_FALSE(board.Open()) << "no registered replay";
    ASSERT_TRUE(RunUntil([&] { return board.panel.state == PlayerInfoPanelState::kShowingPages; }));
    board.panel.focus = false;
    board.Draw(600);
    EXPECT_TRUE(board.panel.focus) << "the profile is the board's screen";
    ResetDrawList(GetDefaultDrawList());
    // Start on another page does nothing.
    Press(host::kPadStart);
    EXPECT_EQ(board.state, CReplayBoard::kList);
    Press(host::kPadLeft);
    ASSERT_EQ(board.panel.page, CNetworkPlayerInfoPanel::kActivityPage);
    Press(host::kPadStart);
    ASSERT_EQ(board.state, CReplayBoard::kFilter);
    ASSERT_TRUE(RunUntil([&] { return board.filterWindow.state == SearchConditionWindowState::kInput; }));
    Press(host::kPadRight);  // the last 10
    for (int i = 0; i < 3; ++i) Press(host::kPadDown);
    Press(host::kPadRight);  // result 0
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([&] { return board.state == CReplayBoard::kList; }));
    EXPECT_TRUE(board.filterApplied);
    EXPECT_EQ(board.filter.matchCount, 1);
    EXPECT_EQ(board.filter.results, 1);
    const MatchLogLine& numbers = board.statistics.Line(20);
    EXPECT_EQ(numbers.values[0], 12);
    EXPECT_EQ(numbers.values[1], 10);
    EXPECT_EQ(numbers.values[5], 2);
    EXPECT_EQ(numbers.values[6], 0) << "six matches pass";
    // Cancel in the window keeps the filter.
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([&] { return board.filterWindow.state == SearchConditionWindowState::kInput; }));
    Press(host::kPadLeft);
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return board.state == CReplayBoard::kList; }));
    EXPECT_EQ(board.filter.matchCount, 1);
    // Cancel closes the panel and then the board.
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return board.state == CReplayBoard::kClosed; }));
}

}  // namespace
