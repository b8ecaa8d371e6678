// Registered replays from boot over the in-process storefront. Another player's replay on the first
// replay list is chosen, asked for, downloaded with the entry's large data, described by the replay
// information dialog and watched through the versus screen; the list and its dialog come back.
// The player's own profile (button 0 at the top menu) asks for the player's own registered replay,
// downloads it from the cloud and describes it; it is saved into the replay collection and the
// dialog shows it again; "watch and come back" plays it and the dialog comes back once more; back
// and cancel close the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "code/main/onlinemenu_scenario_fixture.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/replay/replaycontrol.h"
#include "code/replay/replayfile.h"
#include "code/savedata/replaysavedata.h"
#include "code/scene_sub/savemessagedlg.h"
#include "code/scene/replayviewer/replayrecords.h"
#include "network/profile/cloudstorage.h"
#include "network/profile/networkprofile.h"
#include "platform/cloud/cloudrequests.h"
#include "platform/cloud/saveio.h"
#include "code/scene/networkmenucs/ranking/rankinglistprocess.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene/networkmenucs/ranking/rankingpagedata.h"
#include "code/scene/networkmenucs/replaymatchinfo.h"
#include "platform/cloud/leaderboardrequests.h"
#include "platform/cloud/leaderboards.h"
#include "tools/sample_replayviewer.h"
#include "tools/sample_stage.h"

namespace {

// A registered replay that plays: the sample character against itself on the first stage, thirty
// frames of input, uploaded by `uploader` as a match of `kind`.
std::vector<uint8_t> PlayableReplayBlob(uint64_t uploader, uint8_t kind)
{
    CReplayFile replay;
    replay.header.sides[0].chara = 0;
    replay.header.sides[1].chara = 0;
    replay.header.stage = 0;
    replay.header.music = 1;
    for (int i = 0; i < 30; ++i) replay.RecordInput(0, uint8_t(i % 3));
    const std::vector<uint8_t> input = replay.SerializeToBytes();
    CReplayMatchInfo info;
    info.kind = kind;
    info.players[0].accountId = uploader;
    std::vector<uint8_t> blob(input.size() + replaymatch::kBlobOverhead);
    blob.resize(EncodeReplayBlob(info, input, ReplayRecordTime{}, blob));
    return blob;
}

class OnlineReplayListScenario : public OnlineMenuScenarioFixture {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        OnlineMenuScenarioFixture::AddScenarioSampleData(data);
        AddStageSampleData(data);         // the replay's stage
        AddReplayViewerSampleData(data);  // the replay texts: saving is offered
    }
    void TearDown() override
    {
        // The played replay's source and return are the program's; the next test starts afresh.
        GetReplayViewerGlobals() = ReplayViewerGlobals{};
        BattleReplayControl().Init();
        GetOnlineReturnFlags().pendingView = -1;
        OnlineMenuScenarioFixture::TearDown();
    }

    // A player "uploader" registers a replay on the first replay list's overall board (210): the
    // row's details name the first player, the entry carries the replay blob.
    void SeedReplay()
    {
        CreateSteamLeaderboards();
        SessionTestUser& uploader = world_.Add("uploader");
        std::vector<uint8_t> details(182, 0);
        std::memcpy(details.data() + 4 + 12, "uploader", 8);
        blob_ = PlayableReplayBlob(uploader.Id(), 100);
        ASSERT_GT(blob_.size(), replaymatch::kBlobOverhead);
        CNpCppWebApiLeaderboardsRecordScore record;
        record.SetBoard(210);
        record.SetScore(1700000000);
        record.SetScoreData(nullptr, 0, details.data(), details.size());
        record.SetAttachedData(blob_.size());
        record.AttachedData() = blob_;
        record.SetAttachedFlag(1);
        ASSERT_EQ(world_.Run(uploader, record), kNpResultSuccess);
    }

    // The player's own registered replay in the player's cloud data slot 2.
    void SeedOwnReplay()
    {
        blob_ = PlayableReplayBlob(user_.Id(), 100);
        ASSERT_NO_FATAL_FAILURE(UploadOwnReplayBlob(blob_));
    }

    // The handed-over replay plays through the versus screen to its end; the game comes back to
    // the online menu through the title.
    void WatchTheReplay()
    {
        ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneVersusLoad; })) << "the versus screen";
        ASSERT_TRUE(BattleReplayControl().IsPlaying());
        EXPECT_EQ(GetReplaySource(), 2) << "a replay of the online lists";
        ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneBattle; }));
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneBattle; }, 40000)) << "the replay ends";
        ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneOnlineMenu; })) << "back online";
    }

    std::vector<uint8_t> blob_;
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
    // The list comes from the storefront through the ranking request's worker: bounded by wall time.
    ASSERT_TRUE(RunUntilLoaded([&] { return Menu().state == OnlineMenuState::kReplayList && ranking.state == CNetworkRankingMode::kBrowsing; }))
        << "menu " << Menu().state << ", list " << ranking.state;
    EXPECT_EQ(ranking.group, 1);
    EXPECT_EQ(ranking.total, 1);
    // The list screen opened the replay lists' header animation.
    const CNetworkMenuHeader& header = CNetworkMenuHeader::Get();
    EXPECT_TRUE(GetNetworkRankingListProcess().visual.headerOpened);
    EXPECT_TRUE(header.Shows(NetworkMenuHeaderKind::kReplayBoard)) << int(header.state.kind);
    const CNetworkRankingPageData& rows = GetRankingPageData();
    ASSERT_TRUE(RunUntilLoaded([&] { return rows.listStatus == RankingListStatus::kShown && rows.ReplayRow(0) != nullptr; }));
    EXPECT_STREQ(rows.ReplayRow(0)->players[0].name, "uploader");
    EXPECT_EQ(Menu().helpBar.messageId, 37) << "the help of the replay lists";
    // The replay cursor rests on the first row with one mark for the one entry.
    const CNetworkReplayCursor& rowCursor = GetNetworkRankingListProcess().visual.replayCursor;
    EXPECT_TRUE(RunUntil([&] { return rowCursor.state == SlideCursorState::kShown && rowCursor.markCount == 1; }, 60))
        << "cursor state " << int(rowCursor.state) << ", marks " << rowCursor.markCount;
    // Select shows the rows' other form.
    Press(host::kPadBack);
    Step();
    EXPECT_TRUE(rows.altRows);

    // Confirm on the entry: its replay is asked for at once.
    Press(host::kPadA);
    EXPECT_EQ(ranking.state, CNetworkRankingMode::kEntryOpen);
    CReplayBoard& board = ranking.replayBoard;
    EXPECT_EQ(board.state, CReplayBoard::kQuestion);
    EXPECT_EQ(Dialog(), 109);
    ASSERT_TRUE(RunUntil([] { return IsNetworkDialogFullyOpen(); }, 120));
    Press(host::kPadA);
    ASSERT_TRUE(RunUntilLoaded([&] { return board.state == CReplayBoard::kInfoDialog; })) << board.state;
    EXPECT_EQ(ranking.boardQuery.length, blob_.size()) << "the whole blob received";
    EXPECT_EQ(board.record.kind, 100);
    ASSERT_TRUE(RunUntil([&] { return board.infoDialog.state == CReplayInfoDialog::kShown; }, 60));
    // Saving is offered (mode 0): the second row is "watch and come back".
    ASSERT_EQ(board.infoDialog.mode, 0);
    Press(host::kPadDown);
    EXPECT_EQ(board.infoDialog.row, CReplayInfoDialog::kRowSecond);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return board.watchRequested != 0; }, 60));
    EXPECT_EQ(board.PlayRecord()[replaymatch::kKindAt], 100);
    EXPECT_TRUE(std::equal(blob_.begin() + std::ptrdiff_t(replaymatch::kBlobHeaderSize), blob_.end() - 16,
                           board.PlayRecord() + CReplayBoard::kPlayInputAt))
        << "the input data handed over as downloaded";
    // The list closes and the menu leaves to play the replay.
    ASSERT_TRUE(RunUntil([&] { return ranking.state == CNetworkRankingMode::kReplayToWatch; }, 120)) << ranking.state;
    ASSERT_NO_FATAL_FAILURE(WatchTheReplay());
    // The list opens again behind the board, whose dialog shows the replay once more.
    ASSERT_TRUE(RunUntilLoaded([&] { return Menu().state == OnlineMenuState::kReplayList && board.state == CReplayBoard::kInfoDialog; }))
        << "menu " << Menu().state << ", board " << board.state;
    ASSERT_TRUE(RunUntil([&] { return board.infoDialog.state == CReplayInfoDialog::kShown; }, 120));
    EXPECT_EQ(board.record.kind, 100);
    // Back: the board was opened for this replay alone, so it closes and the list takes input.
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return board.state == CReplayBoard::kClosed && ranking.state == CNetworkRankingMode::kBrowsing; }, 120))
        << "board " << board.state << ", list " << ranking.state;
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return Menu().state == OnlineMenuState::kTopMenu && Menu().topMenu.mode.process.state == LobbyMenuState::kRootMenu; }, 600))
        << "menu " << Menu().state;
    ASSERT_NO_FATAL_FAILURE(LeaveFromTheTopMenu());
    ASSERT_NO_FATAL_FAILURE(ClosesToTheTitle());
}

TEST_F(OnlineReplayListScenario, TheOwnProfileReplayIsDownloadedWatchedAndItsDialogComesBack)
{
    ASSERT_NO_FATAL_FAILURE(SeedOwnReplay());
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    // The profile knows of its registered replay.
    GetLocalProfile().stored.matchFlag = 1;

    CReplayBoard& board = Menu().topMenu.mode.replayBoard;
    Press(host::kPadX);
    ASSERT_TRUE(RunUntil([&] { return board.panel.state == PlayerInfoPanelState::kShowingPages; }, 120))
        << "panel " << int(board.panel.state);
    ASSERT_EQ(board.state, CReplayBoard::kList);
    EXPECT_TRUE(board.replayAvailable);
    // The window and the card's two section headers show their pictures of the menu's set.
    ASSERT_NE(board.panel.window.Anime(), nullptr);
    EXPECT_EQ(board.panel.window.Anime()->priority, CNetworkPlayerInfoPanel::GetPanelLayer()) << "drawn on the base layer";
    for (CNetworkPlayerInfoPicture& parts : board.panel.infoCard.headerParts) EXPECT_TRUE(parts.Loaded());
    // Button 1: the replay item asks (109); yes downloads cloud slot 2 (110), then the dialog.
    Press(host::kPadY);
    ASSERT_EQ(board.state, CReplayBoard::kQuestion);
    EXPECT_EQ(Dialog(), 109);
    ASSERT_TRUE(RunUntil([] { return IsNetworkDialogFullyOpen(); }, 120));
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return board.state == CReplayBoard::kCloudDownload; }, 60)) << board.state;
    EXPECT_EQ(Dialog(), 110);
    ASSERT_TRUE(RunUntilLoaded([&] { return board.state == CReplayBoard::kInfoDialog; }))
        << board.state << " slot " << IsCloudSlotIssued(0) << " result " << GetCloudSlotResult(0) << " present "
        << IsDownloadPresent() << " dialog " << Dialog();
    EXPECT_EQ(board.downloadBuffer.size(), blob_.size());
    EXPECT_EQ(board.record.kind, 100);
    EXPECT_EQ(board.record.sideMarkers[0], 1) << "the player's own side";
    ASSERT_TRUE(RunUntil([&] { return board.infoDialog.state == CReplayInfoDialog::kShown; }, 60));
    ASSERT_EQ(board.infoDialog.mode, 0);

    // Save: the replay goes into the replay collection (its messages answered), then the dialog
    // shows the replay again.
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return board.state == CReplayBoard::kSaving; }, 60)) << board.state;
    CSaveDataReplay& collection = GetSaveDataReplay();
    for (int answers = 0; answers < 10 && board.state == CReplayBoard::kSaving; ++answers) {
        // The notices close themselves; the questions and OK windows are answered.
        RunUntil([&] {
            const CSceneMessageDlg& w = SceneDialogOf(collection.Window());
            return board.state != CReplayBoard::kSaving || (w.state == 2 && w.choices.Count() > 0);
        }, 600);
        if (board.state != CReplayBoard::kSaving) break;
        // The save question rests on "no": up to "yes".
        if (collection.CurrentKind() == 2) Press(host::kPadUp);
        Press(host::kPadA);
    }
    ASSERT_TRUE(RunUntil([&] { return board.state == CReplayBoard::kInfoDialog; }, 600)) << board.state;
    ASSERT_TRUE(RunUntil([&] { return board.infoDialog.state == CReplayInfoDialog::kShown; }, 120));
    EXPECT_EQ(board.infoDialog.row, CReplayInfoDialog::kRowFirst);
    std::vector<uint8_t> saved;
    ReadSaveFile(collection.FilePath().c_str(), saved, kReplayCollectionSize);
    ASSERT_EQ(saved.size(), kReplayCollectionSize);
    EXPECT_EQ(saved[replaymatch::kKindAt], 100) << "the replay's record in the first slot";
    EXPECT_TRUE(std::equal(blob_.begin() + std::ptrdiff_t(replaymatch::kBlobHeaderSize), blob_.end() - 16,
                           saved.begin() + std::ptrdiff_t(replaymatch::kImageSize)))
        << "and its input data after it";

    // "Watch and come back": the menu fades out to black and leaves for the replay.
    Press(host::kPadDown);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return board.watchRequested != 0; }, 60));
    const CLobbyMatchMenuVisual& topMenu = Menu().topMenu.mode.process.visual;
    bool fading = false, black = false;
    ASSERT_TRUE(RunUntil([&] {
        fading = fading || topMenu.state == MenuVisualState::kFadingOut;
        black = black || topMenu.state == MenuVisualState::kFaded;
        return black || GetSceneState().sceneId != kSceneOnlineMenu;
    }, 600));
    EXPECT_TRUE(fading) << "the top menu fades";
    EXPECT_TRUE(black) << "the top menu ends black";
    ASSERT_NO_FATAL_FAILURE(WatchTheReplay());
    // The top menu comes back on its board, which shows the replay's dialog again.
    ASSERT_TRUE(RunUntilLoaded([&] { return Menu().state == OnlineMenuState::kTopMenu && board.state == CReplayBoard::kInfoDialog; }))
        << "menu " << Menu().state << ", board " << board.state;
    ASSERT_TRUE(RunUntil([&] { return board.infoDialog.state == CReplayInfoDialog::kShown; }, 120));
    // Back: the profile again; cancel: the board closes (23) and the top menu takes input.
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(CloseReplayBoardAndLeave(board));
    // The closed board keeps its panel's off-screen page for a return after a replay; the
    // program's end gives it back while the graphics device and its lists still exist, not when
    // the menu's static record goes after them.
    ASSERT_NE(board.panel.activity.target.Texture(), nullptr);
    EndTheProgram();
    EXPECT_EQ(board.panel.activity.target.Texture(), nullptr);
}

}  // namespace
