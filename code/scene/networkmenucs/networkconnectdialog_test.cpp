// The disconnect watch: what each connection problem shows, in which order the checks win, what a
// finished connect flow leads to, and a whole watch over a real connect flow that loses its server.
#include "code/scene/networkmenucs/networkconnectdialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/replay/replaycontrol.h"
#include "code/scene/replayviewer/replayrecords.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/onlineconnectflow.h"
#include "code/scene_sub/onlineconnectflow_testfixture.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/sceneproc/battle/battleonline.h"
#include "network/profile/networkprofile.h"
#include "network/transport/netframe.h"
#include "network/transport/packetlayer.h"
#include "network/transport/waitcounter.h"
#include "platform/sessions/sessionusers_test.h"
#include "platform/storefront/logindialog.h"
#include "platform/storefront/networkhub.h"
#include "network/testing/networkteardown.h"

namespace {

bool g_confirm = false;
void ScriptedPads(CSceneDlgInput& input) { input.confirm = g_confirm ? 1 : 0; }

class DisconnectWatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string table = OnlineFlowDialogTable();
        ParseNetworkDialogTable(table.c_str(), table.size());
        SetSceneDlgInputReader(ScriptedPads);
        g_confirm = false;
        ResetNetworkDialogState();
        ResetOnlineConnectFlow();
        ResetOnlineDisconnectWatch();
        GetNetworkLayerStatus() = NetworkLayerStatus{};
        SetOnlineSignInDialog(&signIn);
        GetLocalProfile().Clear();
    }
    void TearDown() override
    {
        user.As([] { TearDownOnlineNetwork(); });
        SetOnlineSignInDialog(nullptr);
        ResetOnlineDisconnectWatch();
        ResetOnlineConnectFlow();
        ResetNetworkDialogState();
        ClearNetworkDialogTable();
        GetNetworkLayerStatus() = NetworkLayerStatus{};
        SetSceneDlgInputReader(nullptr);
        GetLocalProfile().Clear();
    }
    // A watch that is watching over a connect flow past its sign-in.
    CNetworkConnectDialog& Watching()
    {
        CNetworkConnectDialog& watch = GetOnlineDisconnectWatch();
        watch.Reset();
        watch.layer = CNetworkConnectDialog::kWatchLayer;
        watch.running = 1;
        watch.finished = 0;
        watch.state = ConnectWatchState::kWatching;
        GetOnlineConnectFlow().state = 4;
        GetNetworkLayerStatus() = NetworkLayerStatus{};
        ResetNetworkDialogState();
        return watch;
    }
    // Frames of the watch as a screen runs it, with the dialog numbers it showed.
    bool Run(const std::function<bool()>& until, int32_t limit = 3000)
    {
        return user.As([&] {
            for (int frame = 0; frame < limit; ++frame) {
                world.Frame();
                PerFrameNetworkUpdate();
                UpdateOnlineDisconnectWatch();
                GetOnlineDisconnectWatch().Draw();
                if (const int32_t n = GetNetworkCommonDialog().messageNumber; n != 0) shown.insert(n);
                if (until()) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return false;
        });
    }

    SessionTestWorld world;
    SessionTestUser& user = world.Add("watcher");
    ScriptedSignIn signIn;
    std::set<int32_t> shown;
};

TEST_F(DisconnectWatch, AFinishedConnectFlowLeadsByItsOutcome)
{
    const int32_t expected[] = {CNetworkConnectDialog::kConnected,
                                CNetworkConnectDialog::kNoticeDisconnected,
                                88,
                                CNetworkConnectDialog::kNoticeDisconnected,
                                66,
                                CNetworkConnectDialog::kNoticeDisconnected,
                                CNetworkConnectDialog::kNoticeDisconnected,
                                88};
    for (int32_t outcome = 0; outcome < 8; ++outcome) {
        EXPECT_EQ(CNetworkConnectDialog::StepForOutcome(ConnectFlowOutcome(outcome)), expected[outcome]) << outcome;
    }
}

TEST_F(DisconnectWatch, TheErrorWinsOverTheLinkAndTheLinkOverTheStorefrontStatus)
{
    struct Case {
        const char* name;
        uint8_t error;
        uint32_t link, storefront;
        int32_t flowState;  // 1: still signing in
        int32_t dialog;     // 0: none, the watch keeps watching
    };
    const Case cases[] = {
        {"error", 1, 2, 2, 4, 68},
        {"link", 0, 2, 2, 4, 67},
        {"storefront", 0, 0, 2, 4, 66},
        {"storefront while signing in", 0, 0, 2, 1, 0},
        {"link bit 0 only", 0, 1, 1, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNetworkConnectDialog& watch = Watching();
        GetOnlineConnectFlow().state = c.flowState;
        NetworkLayerStatus& status = GetNetworkLayerStatus();
        status.storefrontErrors[0] = c.error;
        status.secondStatus = c.link;
        status.storefrontStatus = c.storefront;
        UpdateOnlineDisconnectWatch();
        if (c.dialog == 0) {
            EXPECT_EQ(watch.state, ConnectWatchState::kWatching);
            EXPECT_EQ(GetNetworkCommonDialog().messageNumber, 0);
            continue;
        }
        EXPECT_EQ(watch.state, ConnectWatchState::kProblemDialog);
        EXPECT_EQ(GetNetworkCommonDialog().messageNumber, c.dialog);
        EXPECT_EQ(GetNetworkCommonDialog().priority, 520);
        EXPECT_EQ(watch.disconnected, 1);
        EXPECT_EQ(watch.connected, 0);
    }
}

TEST_F(DisconnectWatch, LeavingStartsTheNoticeAtOnceAndAQuietFlowShowsNoNotice)
{
    user.As([&] {
        // Watching: the leave byte starts the notice (dialog 7 at the flow's layer).
        CNetworkConnectDialog& watch = Watching();
        GetOnlineConnectFlow().notice.priority = 520;
        watch.leaveRequest = 1;
        UpdateOnlineDisconnectWatch();
        EXPECT_EQ(watch.state, ConnectWatchState::kDisconnectNotice);
        EXPECT_EQ(GetNetworkCommonDialog().messageNumber, 7);
        EXPECT_EQ(GetOnlineConnectFlow().state, 11);
        EXPECT_EQ(watch.disconnected, 0) << "leaving is no connection problem";

        // A dialog on screen, the flow quiet: leaving starts the notice with the dialog left open,
        // and the network layer is stopped all the same.
        Watching();
        GetNetworkLayerStatus().secondStatus = 2;
        UpdateOnlineDisconnectWatch();
        ASSERT_EQ(watch.state, ConnectWatchState::kProblemDialog);
        GetOnlineConnectFlow().quiet = 1;
        watch.leaveRequest = 1;
        UpdateOnlineDisconnectWatch();
        EXPECT_EQ(watch.state, ConnectWatchState::kDisconnectNotice);
        EXPECT_EQ(GetNetworkCommonDialog().messageNumber, 67);
        EXPECT_EQ(GetOnlineConnectFlow().state, 11) << "the disconnect notice runs";
        GetOnlineConnectFlow().quiet = 0;
    });
}

// The whole watch: it signs in and connects, watches, and when the server goes away shows dialog
// 66 at layer 520; once the player has dismissed it the notice (7) runs, the network layer stops
// and the watch ends disconnected.
TEST_F(DisconnectWatch, AServerLostWhileWatchingShowsItsDialogThenTheNoticeAndStopsTheNetwork)
{
    user.As([] { StartOnlineDisconnectWatch(0); });
    CNetworkConnectDialog& watch = GetOnlineDisconnectWatch();
    EXPECT_EQ(watch.state, ConnectWatchState::kConnecting);
    EXPECT_EQ(watch.layer, 520);
    ASSERT_TRUE(Run([&] { return watch.state == ConnectWatchState::kWatching; }));
    EXPECT_EQ(watch.connected, 1);
    EXPECT_TRUE(shown.count(87)) << "the sign-in notice";
    EXPECT_TRUE(IsNetworkIdleThreadRunning());
    EXPECT_FALSE(Run([] { return false; }, 30));
    EXPECT_EQ(watch.state, ConnectWatchState::kWatching) << "a good connection is watched quietly";
    EXPECT_EQ(GetOnlineDisconnectWatchResult(), 0);

    // The server status watch saw the server, then loses it.
    user.As([] {
        ApplyServerConnectionState(true);
        ApplyServerConnectionState(false);
    });
    ASSERT_TRUE(Run([&] { return watch.state == ConnectWatchState::kProblemDialog; }, 5));
    EXPECT_EQ(GetNetworkCommonDialog().messageNumber, 66);
    EXPECT_EQ(GetNetworkCommonDialog().priority, 520);
    ASSERT_TRUE(Run([&] { return IsNetworkDialogFullyOpen(); }, 100));
    g_confirm = true;
    ASSERT_TRUE(Run([&] { return watch.state == ConnectWatchState::kDisconnectNotice; }, 200));
    g_confirm = false;
    ASSERT_TRUE(Run([&] { return watch.state == ConnectWatchState::kFinished; }));
    EXPECT_TRUE(shown.count(7)) << "the disconnect notice";
    EXPECT_EQ(watch.finished, 1);
    EXPECT_EQ(watch.running, 0);
    EXPECT_EQ(GetOnlineDisconnectWatchResult(), 2);
    EXPECT_FALSE(IsNetworkIdleThreadRunning());
    EXPECT_FALSE(IsNetworkReceiveThreadRunning());
}

}  // namespace

namespace {

// The battle's online step runs the watch only while a replay chosen in the replay viewer plays.
TEST_F(DisconnectWatch, TheBattleStepsTheWatchDuringAViewerReplayOnly)
{
    InstallOnlineDisconnectWatchHook();
    CBattleOnlineLink link;
    CNetworkConnectDialog& watch = GetOnlineDisconnectWatch();
    struct Case {
        int32_t source;
        int32_t mode;
        bool steps;
    };
    for (const Case c : {Case{1, CReplayControl::kModePlayback, true}, Case{0, CReplayControl::kModePlayback, true},
                         Case{2, CReplayControl::kModePlayback, false}, Case{1, CReplayControl::kModeOff, false}}) {
        watch.Reset();
        watch.state = ConnectWatchState::kConnected;  // connected: the next step starts watching
        GetReplayViewerGlobals().source = c.source;
        BattleReplayControl().mode = c.mode;
        link.OnlineMenusStep();
        EXPECT_EQ(watch.state, c.steps ? ConnectWatchState::kWatching : ConnectWatchState::kConnected) << c.source << " " << c.mode;
    }
    BattleReplayControl().Init();
    GetReplayViewerGlobals().source = 0;
    SetBattleDisconnectWatch(nullptr);
}

}  // namespace
