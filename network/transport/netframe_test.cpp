/*
 * Checks with GoogleTest how the network layer turns server state, the joined room and match
 * trouble into problem numbers, and how its watch, lobby join, session reset and request worker
 * behave from frame to frame. The status words, match stream and online mode are shared by the
 * whole program, so the fixture wipes them before and after each test. Tests of plain status words
 * write them directly. Tests that need a room or servers run inside a SessionTestWorld user, where
 * services are reset first and the layer is shut down last. Several tests depend on the exact
 * number and order of polls.
 */
#include "network/transport/netframe.h"

#include <gtest/gtest.h>

#include <memory>

#include "network/match/matchstream.h"
#include "network/match/onlineflags.h"
#include "network/transport/requestworker.h"
#include "network/rollback/rollbackglue.h"
#include "platform/sessions/joinedroom.h"
#include "platform/storefront/networkhub.h"
#include "platform/sessions/sessionusers_test.h"

namespace {

// Clean runs on both sides of a test, so a test neither inherits words from an earlier one nor
// leaves its own behind, even when an ASSERT ends it early.
struct NetFrameTest : ::testing::Test {
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean()
    {
        GetNetworkLayerStatus() = NetworkLayerStatus{};
        ClearConnectionWatch();
        GetOnlineMatchState() = OnlineMatchState{};
        GetMatchStream().ClearNetworkBattle();
        // -1 means that no local side is known, and IsMatchConnectedWithKnownSide accepts only 0
        // or 1.
        GetMatchStream().localSide = -1;
        LobbyJoinRequestPendingWord() = false;
        OnlineModeWord() = 0;
        StopRequestWorker();
    }
};

}  // namespace

TEST_F(NetFrameTest, JoinedRoomClassificationAndProblemKinds)
{
    // One joined room with the watch's error and detail, then the problem kind in its plain and
    // its room-keeping form.
    struct Case {
        JoinedRoomView room;
        int32_t error, detail, kind, kindKeepingRoom;
    };
    // The rows show which value decides. An idle room gives no error with second value 1 or 7,
    // -996 with 0, and -997 with 8, where the detail 41 comes along. For kGone the fourth value 9
    // becomes the detail only when the third is 1. For kLost that detail picks the kind: 1 gives
    // 17 and 2 gives 6. The room-keeping form turns 5, 6 and 17 into 0 but still reports 7.
    const Case cases[] = {
        {{JoinedRoomStatus::kInSession, 0}, 0, 0, 0, 0},
        {{JoinedRoomStatus::kLeft, 0}, 0, 0, 0, 0},
        {{JoinedRoomStatus::kBusy, 0}, 0, 0, 0, 0},
        {{JoinedRoomStatus::kIdle, 1}, 0, 0, 0, 0},
        {{JoinedRoomStatus::kIdle, 7}, 0, 0, 0, 0},
        {{JoinedRoomStatus::kIdle, 0}, -996, 0, 0, 0},
        {{JoinedRoomStatus::kIdle, 8, 0, 0, 41}, -997, 41, 7, 7},
        {{JoinedRoomStatus(0), 0}, -996, 0, 0, 0},
        {{JoinedRoomStatus(5), 0}, -996, 0, 0, 0},
        {{JoinedRoomStatus::kGone, 0, 1, 9}, -999, 9, 5, 0},
        {{JoinedRoomStatus::kGone, 0, 0, 9}, -999, 0, 5, 0},
        {{JoinedRoomStatus::kLost, 0, 1, 1}, -998, 1, 17, 0},
        {{JoinedRoomStatus::kLost, 0, 1, 2}, -998, 2, 6, 0},
        {{JoinedRoomStatus::kEnded, 0, 0, 0, 0, 33}, -997, 33, 7, 7},
        {{JoinedRoomStatus(-7), 0}, -996, 0, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << int32_t(c.room.status) << " kind " << c.room.requestKind);
        const WatchVerdict verdict = ClassifyJoinedRoom(c.room);
        EXPECT_EQ(verdict.error, c.error);
        EXPECT_EQ(verdict.detail, c.detail);
        EXPECT_EQ(GetNetworkProblemKind(c.room), c.kind);
        EXPECT_EQ(GetNetworkProblemKindKeepingRoom(c.room), c.kindKeepingRoom);
    }

    // The status words come first, in the order 3, 1, 2, whatever the room says.
    const JoinedRoomView failed{JoinedRoomStatus::kGone, 0};
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    // Each word is set while the earlier ones stay set, so a changed answer proves precedence: 2
    // first, then 1 above it, then 3 above both. The value 2 is bit 1, the loss bit of either
    // status word.
    status.secondStatus = 2;
    EXPECT_EQ(GetNetworkProblemKind(failed), 2);
    status.storefrontStatus = 2;
    EXPECT_EQ(GetNetworkProblemKind(failed), 1);
    status.storefrontErrors[1] = 1;
    EXPECT_EQ(GetNetworkProblemKind(failed), 3);
    EXPECT_EQ(GetNetworkProblemKindShort(), 3);
    status = NetworkLayerStatus{};
    EXPECT_EQ(GetNetworkProblemKindShort(), 0);
}

// The first answer only records state 1, because bit 0 was never set and so nothing can be lost.
// Connecting gives 1, and repeating the same answer returns early. The loss then swaps bit 0 for
// bit 1, giving 2.
TEST_F(NetFrameTest, ServerStateMovesToLostOnlyAfterConnected)
{
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    ApplyServerConnectionState(false);
    EXPECT_EQ(status.storefrontStatus, 0u);
    EXPECT_EQ(status.previousServerState, 1);
    ApplyServerConnectionState(true);
    EXPECT_EQ(status.storefrontStatus, 1u);
    ApplyServerConnectionState(true);
    EXPECT_EQ(status.storefrontStatus, 1u);
    ApplyServerConnectionState(false);
    EXPECT_EQ(status.storefrontStatus, 2u);
    EXPECT_TRUE(IsStorefrontConnectionLost());
    ApplyServerConnectionState(true);
    // Reconnecting adds bit 0 but leaves the loss bit, 2 | 1 = 3, so a loss stays visible until
    // the status is reset.
    EXPECT_EQ(status.storefrontStatus, 3u);
}

// IsLobbyJoinRequestPending is a query with a side effect: when the join may not be acted on, it
// also drops the request. That is why GetLobbyJoinRequest is false right after it, and the join
// status goes from 0 (waiting) to 3 (none).
TEST_F(NetFrameTest, LobbyJoinIsDroppedDuringAConnectedMatchOrARankMatch)
{
    LobbyJoinRequestPendingWord() = true;
    EXPECT_EQ(GetLobbyJoinStatus(), 0);
    EXPECT_TRUE(IsLobbyJoinRequestPending());

    // Connected, but the local side is not known yet: the join keeps waiting.
    GetMatchStream().SetNetworkBattle();
    EXPECT_TRUE(IsLobbyJoinRequestPending());
    GetMatchStream().localSide = 1;
    EXPECT_FALSE(IsLobbyJoinRequestPending());
    EXPECT_FALSE(GetLobbyJoinRequest());
    EXPECT_EQ(GetLobbyJoinStatus(), 3);

    // The match is taken down and the dropped request set again, so that the rank match mode alone
    // causes the second drop.
    GetOnlineMatchState() = OnlineMatchState{};
    GetMatchStream().ClearNetworkBattle();
    LobbyJoinRequestPendingWord() = true;
    OnlineModeWord() = 1;
    EXPECT_FALSE(IsLobbyJoinRequestPending());
    EXPECT_FALSE(GetLobbyJoinRequest());
}

TEST_F(NetFrameTest, PeerProblemNeedsABattleOfAConnectedMatch)
{
    // No match is set yet, so the battle scene alone does not raise the flag. The later call with
    // false shows that the match alone does not either.
    MarkMatchPeerProblem(true);
    EXPECT_EQ(GetNetworkProblemFlag(), 0);
    GetMatchStream().SetNetworkBattle();
    GetMatchStream().localSide = 0;
    MarkMatchPeerProblem(false);
    EXPECT_EQ(GetNetworkProblemFlag(), 0);
    MarkMatchPeerProblem(true);
    EXPECT_EQ(GetNetworkProblemFlag(), 1);
    // A raised peer flag is reported under the same number as a storefront error, 3.
    EXPECT_EQ(GetNetworkProblemKindShort(), 3);
    // The end code and the watch are set here so that the one session reset below has all three
    // things to clear.
    GetNetworkLayerStatus().battleEndCode = 11;
    StartConnectionWatch();
    ResetNetworkSession();
    EXPECT_EQ(GetNetworkProblemFlag(), 0);
    EXPECT_FALSE(IsBattleEndCodeSet());
    EXPECT_EQ(GetConnectionWatch().enabled, 0);
}

// The reset of the online session closes a rollback session that is still open (a battle left,
// or the program ending in the middle of one): nothing of it is left for the next session or for
// the program's exit.
TEST_F(NetFrameTest, ResettingTheSessionClosesTheRollbackSession)
{
    // The destructor writes through closed without a null test, so the pointer must be set before
    // the session can be destroyed, and the bool must outlive it. The other overrides only satisfy
    // the interface.
    struct Session : GGPOSession {
        bool* closed = nullptr;
        ~Session() override { *closed = true; }
        GGPOErrorCode DoPoll(int) override { return GGPO_OK; }
        GGPOErrorCode AddPlayer(GGPOPlayer*, GGPOPlayerHandle*) override { return GGPO_OK; }
        GGPOErrorCode AddLocalInput(GGPOPlayerHandle, void*, int) override { return GGPO_OK; }
        GGPOErrorCode SyncInput(void*, int, int*) override { return GGPO_OK; }
        GGPOErrorCode IncrementFrame() override { return GGPO_OK; }
    };
    bool closed = false;
    auto session = std::make_unique<Session>();
    session->closed = &closed;
    // Ownership moves to the rollback layer here, so from now on only that layer can end the
    // session.
    AdoptRollbackSession(std::move(session));
    ResetNetworkSession();
    EXPECT_TRUE(closed);
    EXPECT_EQ(GetRollbackSession(), nullptr);
    ResetNetworkSession();  // nothing open: nothing happens
    EXPECT_EQ(GetRollbackSession(), nullptr);
}

// A battle whose peer vanished leaves its match link up; the end of the online session takes it
// down, so the menus that wait for the network layer to stop go on.
TEST_F(NetFrameTest, ResettingTheSessionEndsTheMatchLink)
{
    GetMatchStream().SetLinkUp();
    GetMatchStream().SetNetworkBattle();
    ResetNetworkSession();
    EXPECT_FALSE(GetMatchStream().IsLinkUp());
    EXPECT_EQ(GetMatchStream().networkBattle, 0);
}

TEST_F(NetFrameTest, WatchChecksMembersEveryFourthFrameAndKeepsItsFirstError)
{
    SessionTestWorld world;
    SessionTestUser& a = world.Add("a");
    // The watch record belongs to the current user's context, so all polls must run inside As. A
    // failing ASSERT leaves only this lambda.
    a.As([&] {
        CNetwork& hub = GetNetwork();
        ASSERT_EQ(ResetOnlineServices(), 0);
        CGameSessionJoinedRoomManager& room = hub.Session().GetJoinedRoomManager();
        CConnectSessionMemberList& members = hub.Session().Members();

        // Off: nothing is reported.
        room.SetStatusWord(-1, 0);
        EXPECT_EQ(PollConnectionWatch(), 0);

        room.SetStatusWord(1, 0);
        StartConnectionWatch();
        // The member error is present from the first poll but is read only on the fourth, so
        // frames 1 to 3 still answer 0.
        members.error = -5;
        for (int frame = 1; frame <= 3; ++frame) EXPECT_EQ(PollConnectionWatch(), 0) << frame;
        EXPECT_EQ(PollConnectionWatch(), kWatchMemberError);
        EXPECT_EQ(GetConnectionWatch().errorDetail, -5);
        // Latched: the layer's recovery does not change it, and a second start keeps it.
        members.error = 0;
        // StartConnectionWatch returns at once while the watch is enabled. Only
        // RestartConnectionWatch wipes the latched error and the frame count.
        StartConnectionWatch();
        for (int frame = 0; frame < 8; ++frame) EXPECT_EQ(PollConnectionWatch(), kWatchMemberError);

        // The room is classified on every frame.
        RestartConnectionWatch();
        EXPECT_EQ(PollConnectionWatch(), 0);
        room.SetStatusWord(-2, 7);
        EXPECT_EQ(PollConnectionWatch(), kWatchRoomLost);
        EXPECT_EQ(GetConnectionWatch().errorDetail, 7);
        // The lost room was seen on the second poll after the restart, without waiting for the
        // fourth frame as a member error does.
        EXPECT_EQ(GetConnectionWatch().frameCounter, 2);

        // Stopping only clears enabled; the rest of the record is wiped by ClearConnectionWatch.
        StopConnectionWatch();
        EXPECT_EQ(PollConnectionWatch(), 0);
        ClearConnectionWatch();
        EXPECT_EQ(GetConnectionWatch().latchedError, 0);
        room.SetStatusWord(4, 0);
        ShutdownNetworkLayer();
    });
}

TEST_F(NetFrameTest, FrameUpdateSeesTheServersGo)
{
    SessionTestWorld world;
    SessionTestUser& a = world.Add("a");
    a.As([&] {
        CNetwork& hub = GetNetwork();
        ASSERT_EQ(hub.StartNetworkServices(), 0);
        ASSERT_EQ(ResetOnlineServices(), 0);
        PerFrameNetworkUpdate();
        EXPECT_EQ(GetNetworkLayerStatus().storefrontStatus, 1u);
        EXPECT_EQ(GetNetworkProblemKind(), 0);

        world.hub.SetServerConnected(false);
        // The changed server state arrives through Steam's callbacks, so they must run before the
        // frame update that is expected to see it.
        SteamAPI_RunCallbacks();
        PerFrameNetworkUpdate();
        EXPECT_TRUE(IsStorefrontConnectionLost());
        EXPECT_EQ(GetNetworkProblemKind(), 1);

        ShutdownNetworkLayer();
        EXPECT_EQ(GetNetworkLayerStatus().serverWatch, 0);

        // The next sign-in of the same program starts without the old loss, whether the servers
        // are still away or back; only a loss in the new session counts.
        ASSERT_EQ(ResetOnlineServices(), 0);
        SteamAPI_RunCallbacks();
        PerFrameNetworkUpdate();
        EXPECT_FALSE(IsStorefrontConnectionLost());
        EXPECT_EQ(GetNetworkProblemKind(), 0);
        world.hub.SetServerConnected(true);
        SteamAPI_RunCallbacks();
        PerFrameNetworkUpdate();
        // Exactly 1 means connected with no loss bit carried over; a leftover loss would give 3.
        EXPECT_EQ(GetNetworkLayerStatus().storefrontStatus, 1u);
        world.hub.SetServerConnected(false);
        SteamAPI_RunCallbacks();
        PerFrameNetworkUpdate();
        EXPECT_EQ(GetNetworkProblemKind(), 1);

        ShutdownNetworkLayer();
        hub.StopNetworkServices();
    });
}

// Records must leave the front one at a time and in order. Record 2, for example, holds 2, 20 and
// 200.
TEST_F(NetFrameTest, RequestWorkerTakesTheOldestRecordAndRestartsForTheRest)
{
    // An empty queue never starts a worker.
    for (int frame = 0; frame < 3; ++frame) StepRequestWorker();
    EXPECT_EQ(GetRequestWorkerState(), RequestWorkerState::kIdle);

    for (uint32_t i = 1; i <= 3; ++i) ASSERT_TRUE(QueueRequest({{i, i * 10, i * 100}}));
    StepRequestWorker();  // no worker yet: one starts
    EXPECT_EQ(GetRequestWorkerState(), RequestWorkerState::kStarted);
    uint32_t expectedFront = 1;
    // The frame limit makes a stuck worker fail the checks below instead of hanging the test.
    for (int frame = 0; frame < 2000 && GetRequestQueueCount() != 0; ++frame) {
        StepRequestWorker();
        const uint32_t count = GetRequestQueueCount();
        // A new front means that a record was finished. The empty queue is left out, which is why
        // expectedFront ends at 3 and not 4.
        if (count != 0 && GetQueuedRequest(0).words[0] != expectedFront) {
            ++expectedFront;
            EXPECT_EQ(GetQueuedRequest(0).words[0], expectedFront);
            EXPECT_EQ(GetQueuedRequest(0).words[2], expectedFront * 100);
            // The freed last place is cleared.
            EXPECT_EQ(GetQueuedRequest(int(count)).words[0], 0u);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(GetRequestQueueCount(), 0u);
    EXPECT_EQ(expectedFront, 3u);
    // The queue can be empty before the worker is back to idle, so stepping goes on until the
    // state says so.
    for (int frame = 0; frame < 2000 && GetRequestWorkerState() != RequestWorkerState::kIdle; ++frame) {
        StepRequestWorker();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(GetRequestWorkerState(), RequestWorkerState::kIdle);

    // No step runs while the queue is filled, so nothing drains it and the next request must be
    // refused.
    for (int i = 0; i < kRequestQueueCapacity; ++i) ASSERT_TRUE(QueueRequest({}));
    EXPECT_FALSE(QueueRequest({}));
    ClearRequestQueue();
    EXPECT_EQ(GetRequestQueueCount(), 0u);
}
