/*
 * Runs the connect flow frame by frame against a simulated session world, with the sign-in answer,
 * the pads and the dialog table all scripted. A test starts the flow, lets the fixture's loop
 * drive it until it reports finished, then compares the flow's state, its outcome and the dialog
 * numbers seen on the way. The flow, the dialogs and the local profile are global state, so the
 * fixture resets them before and after each test. Calls that touch the network run as the
 * fixture's one user.
 */
#include "code/scene_sub/onlineconnectflow.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "code/scene_sub/bootonline.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/onlineconnectflow_testfixture.h"
#include "code/scene_sub/scenedlgbase.h"
#include "network/profile/cloudstorage.h"
#include "network/transport/netframe.h"
#include "network/profile/networkprofile.h"
#include "network/transport/packetlayer.h"
#include "network/transport/waitcounter.h"
#include "platform/storefront/logindialog.h"
#include "platform/storefront/networkhub.h"
#include "platform/sessions/sessionusers_test.h"
#include "network/testing/networkteardown.h"

namespace {

// The pad reader is a plain function and cannot capture the fixture, so its answer is held here.
// While true, every read reports confirm, and a run needs nobody at the pad.
bool g_connectFlowConfirm = true;
void ConnectFlowScriptedPads(CSceneDlgInput& input)
{
    input.confirm = g_connectFlowConfirm ? 1 : 0;
}

struct ConnectFlowTest : ::testing::Test {
    void SetUp() override
    {
        SetSceneDlgInputReader(ConnectFlowScriptedPads);
        g_connectFlowConfirm = true;
        const std::string table = OnlineFlowDialogTable();
        ParseNetworkDialogTable(table.c_str(), table.size());
        ResetNetworkDialogState();
        ResetOnlineConnectFlow();
        // The flow gets a pointer to the fixture's own dialog, so TearDown has to take it back
        // before the fixture is destroyed.
        SetOnlineSignInDialog(&signIn);
        GetLocalProfile().Clear();
    }
    void TearDown() override
    {
        // The network comes down first, as the same user that brought it up and while the dialog
        // and the flow state still exist.
        user.As([] { TearDownOnlineNetwork(); });
        SetOnlineSignInDialog(nullptr);
        ResetOnlineConnectFlow();
        ResetNetworkDialogState();
        ClearNetworkDialogTable();
        SetSceneDlgInputReader(nullptr);
        GetLocalProfile().Clear();
    }
    // Runs the flow a frame at a time as a screen does, noting every dialog number it opened.
    int32_t Run(const std::function<void()>& perFrame = {})
    {
        // Returns the frame on which the flow finished, 0 to 2999, or -1 when it was still running
        // after 3000 frames; callers therefore assert a result of at least 0.
        return user.As([&] {
            for (int frame = 0; frame < 3000; ++frame) {
                world.Frame();
                PerFrameNetworkUpdate();
                // The hook runs before the flow's update, so it sees the state the previous frame
                // left, and what it changes is in place for this frame's update.
                if (perFrame) perFrame();
                const bool running = UpdateOnlineConnectFlow();
                DrawOnlineConnectFlow();
                // Numbers are collected because a dialog may have closed by the time the run ends;
                // 0 means that none is open.
                if (const int32_t n = GetNetworkCommonDialog().messageNumber; n != 0) shown.insert(n);
                if (!running) return frame;
                // The pause gives work on other threads real time to finish; without it the 3000
                // frames could run out first.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return -1;
        });
    }
    void Start(int32_t fetchVariables)
    {
        user.As([&] {
            StartOnlineConnectFlow(200, fetchVariables);
            StartOnlineSignIn();
        });
    }

    // The world must stay declared before the user, whose initializer calls into it.
    SessionTestWorld world;
    SessionTestUser& user = world.Add("player");
    ScriptedSignIn signIn;
    std::set<int32_t> shown;
};

}  // namespace

TEST_F(ConnectFlowTest, SignInAnswers)
{
    // The first two numbers script the dialog and the other four are expected. For example, answer
    // -999 must end in state 6 with outcome 3, dialog 88 and sign-in result -9992. A dialog of 0
    // means no particular number is required.
    struct Case {
        const char* name;
        int32_t startResult, answer;
        int32_t state, outcome, dialog, result;
    };
    const Case cases[] = {
        {"declined", 0, 2, 5, 1, 0, 1},
        {"no answer", 0, 0, 6, 3, 3, -9998},
        {"not allowed", 0, -999, 6, 3, 88, -9992},
        {"services failed", 0, -1000, 6, 3, 1, -10000},
        {"unexpected", 0, -5, 6, 3, 2, -9999},
        {"cannot start", -1, 0, 6, 3, 2, -9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        // A new value restarts the update count at 0, so each case waits for the third update
        // again. The object keeps its address, and the pointer given in SetUp stays valid.
        signIn = ScriptedSignIn{};
        signIn.startResult = c.startResult;
        signIn.answer = c.answer;
        Start(1);
        ASSERT_GE(Run(), 0);
        EXPECT_EQ(GetOnlineConnectFlow().state, c.state);
        EXPECT_EQ(GetOnlineConnectFlowOutcome(), c.outcome);
        EXPECT_EQ(GetOnlineConnectFlow().signIn.result, c.result);
        // The sign-in notice is required only when the dialog could start.
        if (c.startResult == 0) EXPECT_TRUE(shown.count(87));
        if (c.dialog != 0) EXPECT_TRUE(shown.count(c.dialog)) << c.dialog;
        // Notice 9 belongs to the connecting step, which a failed or declined sign-in must not
        // reach.
        EXPECT_FALSE(shown.count(9));
        // Nothing was connected, so nothing has to be torn down.
        EXPECT_FALSE(IsNetworkReceiveThreadRunning());
    }
}

TEST_F(ConnectFlowTest, ConnectsWithoutCloudDataThenLosesTheConnection)
{
    Start(0);
    ASSERT_GE(Run(), 0);
    EXPECT_EQ(GetOnlineConnectFlowOutcome(), 0);
    EXPECT_TRUE(shown.count(87));
    EXPECT_TRUE(shown.count(9));
    EXPECT_EQ(GetNetworkCommonDialog().messageNumber, 0);  // the notice closed itself
    EXPECT_TRUE(IsSessionLayerReady());
    EXPECT_TRUE(IsNetworkReceiveThreadRunning());
    EXPECT_TRUE(IsNetworkIdleThreadRunning());
    user.As([] { EXPECT_TRUE(GetNetwork().IsOnline()); });

    // The server goes away: a screen shows the disconnect notice.
    shown.clear();
    user.As([] { StartOnlineDisconnectNotice(); });
    int noticeFrames = 0;
    ASSERT_GE(Run([&] {
                  // Counts the frames on which notice 7 is up; it has to stay for at least 60 even
                  // though the pads confirm all the time.
                  if (GetNetworkCommonDialog().messageNumber == 7) ++noticeFrames;
              }),
              0);
    EXPECT_GE(noticeFrames, 60);
    EXPECT_EQ(GetOnlineConnectFlowOutcome(), 2);
    EXPECT_FALSE(IsNetworkReceiveThreadRunning());
    EXPECT_FALSE(IsNetworkIdleThreadRunning());
    EXPECT_EQ(GetNetworkCommonDialog().messageNumber, 0);
}

TEST_F(ConnectFlowTest, UnfinishedMatchMarkerCountsADisconnectBeforeTheDownload)
{
    user.As([] {
        SetCloudStorageStartUser(1);
        // Prepares the cloud as an interrupted match leaves it: counters 4 and 9 are uploaded
        // first, then the marker is set. Each request is polled to its end and its slot released
        // before the next one.
        GetLocalProfile().disconnectCount = 4;
        GetLocalProfile().matchCount = 9;
        ASSERT_TRUE(UploadSessionCounters());
        while (PollCloudStorageRequest(0)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ReleaseCloudSlot(0);
        ASSERT_TRUE(MarkCloudReset());
        while (PollCloudStorageRequest(0)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ReleaseCloudSlot(0);
        // With the local counters wiped, the values checked later can only have come from the
        // cloud.
        GetLocalProfile().Clear();
    });
    Start(1);
    bool sawUpload = false;
    // Check state 4 is the upload and may be gone by the end of the run, so it is noted as it
    // passes.
    ASSERT_GE(Run([&] { sawUpload |= GetOnlineConnectFlow().check.state == 4; }), 0);
    EXPECT_TRUE(sawUpload);
    EXPECT_EQ(GetOnlineConnectFlowOutcome(), 0);
    // The marker adds one disconnect and one match: 4 becomes 5, and 9 becomes 10.
    EXPECT_EQ(GetLocalProfile().disconnectCount, 5);
    EXPECT_EQ(GetLocalProfile().matchCount, 10);
    // The counters went up with the marker cleared.
    user.As([] {
        ASSERT_TRUE(RequestCloudVariables());
        while (PollCloudStorageRequest(0)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Cloud variable 0 is the marker; at 0 the next connect does not count the same match
        // again.
        EXPECT_EQ(GetCloudVariable(0), 0);
        int64_t counters[2] = {};
        GetCloudCounters(counters);
        EXPECT_EQ(counters[0], 5);
        EXPECT_EQ(counters[1], 10);
        ReleaseCloudSlot(0);
    });
    // Starting over without the marker only takes the counters.
    Start(1);
    ASSERT_GE(Run(), 0);
    EXPECT_EQ(GetOnlineConnectFlowOutcome(), 0);
    EXPECT_EQ(GetLocalProfile().matchCount, 10);
}

TEST_F(ConnectFlowTest, IdleFlowDoesNothing)
{
    user.As([] {
        EXPECT_FALSE(UpdateOnlineConnectFlow());
        EXPECT_EQ(GetOnlineConnectFlow().state, 0);
        // A flow that never started reads as 3, so it cannot be mistaken for the connected
        // outcome, 0.
        EXPECT_EQ(GetOnlineConnectFlowOutcome(), 3);
    });
}

TEST_F(ConnectFlowTest, ServersGoneDuringTheStatusCheck)
{
    Start(1);
    ASSERT_GE(Run([&] {
                  if (GetOnlineConnectFlow().state == 2 && GetOnlineConnectFlow().check.state == 1) {
                      world.hub.SetServerConnected(false);
                      // Delivers the lost connection at once, so the flow meets it in this very
                      // frame, while the status check is still in state 1.
                      SteamAPI_RunCallbacks();
                  }
              }),
              0);
    EXPECT_EQ(GetOnlineConnectFlow().check.code, -995);
    EXPECT_EQ(GetOnlineConnectFlow().state, 6);
    EXPECT_EQ(GetOnlineConnectFlowOutcome(), 3);
    EXPECT_TRUE(shown.count(10));
    EXPECT_FALSE(IsSessionLayerReady());
}

TEST_F(ConnectFlowTest, CloudOffEndsConnectedWithoutCloudData)
{
    world.hub.SetCloudEnabled(false);
    Start(1);
    ASSERT_GE(Run(), 0);
    // The variables request failed (dialog 12, -985) and the download was still tried; it failed
    // too, so the flow ends connected without cloud data.
    EXPECT_EQ(GetOnlineConnectFlow().check.code, -981);
    // The check keeps its error code although the flow counts as connected, so the code alone does
    // not tell whether connecting failed.
    EXPECT_EQ(GetOnlineConnectFlow().state, 4);
    EXPECT_EQ(GetOnlineConnectFlowOutcome(), 0);
    EXPECT_TRUE(shown.count(12));
    EXPECT_EQ(GetLocalProfile().matchCount, 0);
}

// The boot screen's developer switch runs the same flow and then shows the signed-in name for a
// while; without the switch it does nothing.
TEST_F(ConnectFlowTest, BootSwitchSignsInAndShowsTheName)
{
    // The boot step keeps its progress in a global and ends in state 3, so it must be reset before
    // each pass.
    GetBootOnlineSignIn() = BootOnlineSignIn{};
    unsetenv("ZV_CONNECT_AT_BOOT");
    EXPECT_FALSE(StepBootOnlineSignIn());
    EXPECT_EQ(GetBootOnlineSignIn().state, 3);

    GetBootOnlineSignIn() = BootOnlineSignIn{};
    setenv("ZV_CONNECT_AT_BOOT", "1", 1);
    int32_t frames = 0;
    user.As([&] {
        for (; frames < 4000; ++frames) {
            world.Frame();
            PerFrameNetworkUpdate();
            const bool waiting = StepBootOnlineSignIn();
            DrawBootOnlineSignIn();
            if (const int32_t n = GetNetworkCommonDialog().messageNumber; n != 0) shown.insert(n);
            if (!waiting) break;
            // Real time is spent only in state 1; the name is shown for a number of frames, which
            // can run at full speed.
            if (GetBootOnlineSignIn().state == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    unsetenv("ZV_CONNECT_AT_BOOT");
    // Reaching 4000 would mean the loop ran out instead of the boot step finishing.
    EXPECT_LT(frames, 4000);
    const BootOnlineSignIn& s = GetBootOnlineSignIn();
    EXPECT_EQ(s.state, 3);
    EXPECT_EQ(s.outcome, 0);
    EXPECT_TRUE(shown.count(87)) << "the sign-in notice";
    EXPECT_EQ(BootOnlineSignInText(), "Signed in as player");
    EXPECT_GE(frames, kBootSignInResultFrames);
    user.As([] { EXPECT_TRUE(GetNetwork().IsOnline()); });
    GetBootOnlineSignIn() = BootOnlineSignIn{};
}
