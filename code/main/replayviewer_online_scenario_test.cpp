// An online replay in the replay viewer, reached from boot as a player reaches it, over the
// in-process storefront hub: confirming the online record asks whether to connect; yes starts the
// disconnect watch, which signs in (87) and connects, and the record's information opens. Leaving
// the viewer then lets the online services go through the watch's disconnect notice (7) before
// the title.
#include <gtest/gtest.h>

#include "code/main/onlinemenu_scenario_fixture.h"
#include "code/savedata/replaysavedata.h"
#include "code/scene/networkmenucs/networkconnectdialog.h"
#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene/replayviewer/replayrecord_fixture.h"
#include "code/scene/replayviewer/replayviewer.h"
#include "code/scene_sub/savemessagedlg.h"
#include "platform/cloud/saveio.h"
#include "tools/sample_replayviewer.h"
#include "tools/sample_stage.h"

namespace {

namespace rr = replayrecord;

class ReplayViewerWatchScenario : public OnlineMenuScenarioFixture {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        OnlineMenuScenarioFixture::AddScenarioSampleData(data);
        AddStageSampleData(data);
        AddReplayViewerSampleData(data);
        AddMatchOverlaySampleData(data);
    }
    void SetUp() override
    {
        OnlineMenuScenarioFixture::SetUp();
        GetReplayViewerGlobals() = ReplayViewerGlobals{};
        ResetOnlineDisconnectWatch();
    }
    void TearDown() override
    {
        ReleaseReplayViewerList();
        GetReplayViewerGlobals() = ReplayViewerGlobals{};
        ResetOnlineDisconnectWatch();
        OnlineMenuScenarioFixture::TearDown();
    }
    static CReplayViewerList& List() { return *GetReplayViewerGlobals().list; }
    bool ListState(int32_t state) const
    {
        return GetSceneState().sceneId == kSceneReplayViewerId && GetReplayViewerGlobals().list != nullptr &&
               List().state == state;
    }
    void AnswerCollectionFlow()
    {
        // Its notices close themselves; an OK window, where there is one, is answered.
        CSaveDataReplay& collection = GetSaveDataReplay();
        const auto waitsForOk = [&] {
            const CSceneMessageDlg& w = SceneDialogOf(collection.Window());
            return w.state == 2 && w.choices.Count() > 0;
        };
        ASSERT_TRUE(RunUntil([&] { return collection.State() != 1 || waitsForOk(); }, 200));
        if (collection.State() == 1) Press(host::kPadA);
        ASSERT_TRUE(RunUntil([&] { return collection.State() != 1; }, 200));
    }
    void WaitForDialog(const CSceneMessageDlg& dialog) { ASSERT_TRUE(RunUntil([&] { return dialog.state == 2; }, 60)); }
    void WaitForDialog(const CReplayInfoDialog& dialog)
    {
        ASSERT_TRUE(RunUntil([&] { return dialog.state == CReplayInfoDialog::kShown; }, 60));
    }
};

TEST_F(ReplayViewerWatchScenario, AnOnlineReplayConnectsThroughTheWatchAndLeavingEndsItWithTheNotice)
{
    // One record of a rank match in the collection the end menu's replay saving keeps.
    std::vector<uint8_t> image(kReplayCollectionSize, 0);
    const std::vector<uint8_t> record = HandReplayRecord{.kind = 100, .chara1 = 0, .chara2 = 0}.Bytes();
    std::copy(record.begin(), record.end(), image.begin());
    WriteSaveFile(image.size(), GetSaveDataReplay().FilePath().c_str(), image.data());

    ASSERT_NO_FATAL_FAILURE(EnterMainMenuFromBoot());
    ASSERT_NO_FATAL_FAILURE(EnterReplayViewerFromMainMenu());
    ASSERT_NO_FATAL_FAILURE(AnswerCollectionFlow());
    ASSERT_TRUE(RunUntil([&] { return ListState(3); }, 5000));
    const CNetworkConnectDialog& watch = GetOnlineDisconnectWatch();
    EXPECT_EQ(watch.state, ConnectWatchState::kIdle) << "no online services before the player agrees";

    // The online record asks first; "no" (the cursor's start) goes back to the list.
    Press(host::kPadA);
    ASSERT_EQ(List().state, 11);
    WaitForDialog(List().dialog);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return ListState(3); }, 60));
    EXPECT_EQ(watch.state, ConnectWatchState::kIdle);

    // Yes: the watch signs in and connects; the record's information opens in the online context.
    Press(host::kPadA);
    WaitForDialog(List().dialog);
    Press(host::kPadUp);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return ListState(12); }, 60));
    EXPECT_EQ(watch.layer, CNetworkConnectDialog::kWatchLayer);
    ASSERT_TRUE(RunUntil([&] { return ListState(4); }, 3000)) << "watch state " << watch.state;
    EXPECT_EQ(watch.connected, 1);
    EXPECT_EQ(GetReplayViewerGlobals().onlineContext, 1);
    EXPECT_TRUE(RunUntil([&] { return watch.state == ConnectWatchState::kWatching; }, 60)) << "connected, the watch watches";

    // Back to the list: the record opens its information at once now; a rank match's record is
    // described in the online form (mode 2).
    WaitForDialog(List().infoDialog);
    EXPECT_EQ(List().infoDialog.mode, 2);
    // Both players' cards stand in their places: each side's own card once loaded, else the
    // side's fallback card. The cards load on the board loader's thread, which marks each done
    // whatever its files held: the check waits for that mark, then a frame places them.
    ASSERT_TRUE(RunUntilLoaded([] { return IsNetworkPlayerBoardLoaded(275) && IsNetworkPlayerBoardLoaded(276); }));
    Step();
    const CNetworkPlayerBoardCache& cards = GetNetworkPlayerBoardCache();
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t slot = IsNetworkPlayerBoardLoaded(275 + side) ? 275 + side : 277 + side;
        EXPECT_EQ(cards.cards[size_t(slot)].x, side == 0 ? 103 : 665) << "side " << side << " slot " << slot;
        EXPECT_EQ(cards.cards[size_t(slot)].y, List().infoDialog.PlayersTop() + 32);
    }
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return ListState(3); }, 60));
    Press(host::kPadA);
    EXPECT_EQ(List().state, 4) << "connected: no question";
    WaitForDialog(List().infoDialog);
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return ListState(3); }, 60));

    // Leaving takes the online leave: the notice runs and the watch finishes before the title.
    Press(host::kPadB);
    WaitForDialog(List().dialog);
    Press(host::kPadUp);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return ListState(13); }, 60));
    ASSERT_TRUE(RunUntil([] { return Dialog() == 7; }, 300)) << "the disconnect notice";
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneTitle; }, 3000)) << "watch state " << watch.state;
    EXPECT_EQ(watch.state, ConnectWatchState::kFinished);
    EXPECT_EQ(watch.disconnected, 0) << "leaving is no connection problem";
    EXPECT_EQ(GetReplayViewerGlobals().onlineContext, 0);
}

}  // namespace
