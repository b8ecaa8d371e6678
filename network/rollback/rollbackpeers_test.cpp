/*
 * Feeds session events into the peer table and checks the entries, the disconnect answers drawn
 * from them, and the packet hooks of the match session. The fixture works on the program's shared
 * table, stream and session objects, so it sets them up by hand and puts them back after each
 * test. Tests either send events through the callback or write entry states directly, then ask the
 * query functions.
 */
#include "network/rollback/rollbackpeers.h"

#include <gtest/gtest.h>

#include "network/match/matchsession.h"
#include "network/transport/netframe.h"
#include "network/transport/packetlayer.h"
#include "network/rollback/rollbackrelay.h"

namespace {

// A global because the scene query is a plain function pointer, whose lambda cannot capture.
bool g_inBattleScene = true;

// Holds the setup shared by the table tests. Everything it touches is global and outlives the
// fixture, so whatever a test changes must also be undone in the destructor.
struct PeerFixture : ::testing::Test {
    PeerFixture()
    {
        t.Clear();
        // Entering players does not raise the count, and with a count of 0 the synchronisation,
        // running and interruption events would find no entry.
        t.count = 2;
        SetBattleSceneQuery([] { return g_inBattleScene; });
        g_inBattleScene = true;
        GetMatchStream().SetNetworkBattle();
    }
    ~PeerFixture() override
    {
        t.Clear();
        ResetRelayTable();
        SetBattleSceneQuery(nullptr);
        GetMatchStream().ClearNetworkBattle();
        GetMatchSession().onlineMode = 0;
        GetMatchSession().resultState = kResultIdle;
        // One test raises the problem flag here, and it would otherwise colour the disconnect
        // reason of later tests.
        GetNetworkLayerStatus() = NetworkLayerStatus{};
    }
    // A player session: local player 0 (handle 1), remote player (handle 2), spectator 1000.
    void PlayerSession()
    {
        // Handles are one higher than positions, so code that mixed up the two would change the
        // wrong entry.
        t.Enter(0, GGPO_PLAYERTYPE_LOCAL, 1, 100, 7000);
        t.localHandle = 1;
        t.Enter(1, GGPO_PLAYERTYPE_REMOTE, 2, 0, 7001);
        t.Enter(2, GGPO_PLAYERTYPE_SPECTATOR, 1000, 0, 7002);
    }
    static void Event(GGPOEventCode code, int32_t player, int32_t count = 0, int32_t total = 0)
    {
        GGPOEvent e;
        e.code = code;
        e.player = player;
        e.count = count;
        e.total = total;
        // Sent with every event, though the callback reads it for an interruption only.
        e.disconnect_timeout = 8000;
        EXPECT_TRUE(OnRollbackEvent(e));
    }
    // Members are initialised before the constructor body runs, so the reference is ready for the
    // Clear there.
    RollbackPeerTable& t = GetRollbackPeerTable();
};

// The steps build on each other: each event finds the entry as the previous one left it, so their
// order matters.
TEST_F(PeerFixture, EventsMoveTheEntriesOfTheirPlayer)
{
    PlayerSession();
    EXPECT_EQ(t.entries[1].portNetworkOrder, 0x591B);  // 7001 in network byte order
    Event(GGPO_EVENTCODE_CONNECTED_TO_PEER, 2);
    EXPECT_EQ(t.entries[1].state, kPeerConnected);
    Event(GGPO_EVENTCODE_SYNCHRONIZING_WITH_PEER, 2, 3, 5);
    EXPECT_EQ(t.entries[1].progress, 60);
    Event(GGPO_EVENTCODE_SYNCHRONIZING_WITH_PEER, 2, 1, 0);  // a zero total changes nothing
    EXPECT_EQ(t.entries[1].progress, 60);
    // If the entry were found, 1 of 2 would make its progress 50.
    Event(GGPO_EVENTCODE_SYNCHRONIZING_WITH_PEER, 1000, 1, 2);  // beyond the peer count
    EXPECT_EQ(t.entries[2].progress, 0);
    Event(GGPO_EVENTCODE_SYNCHRONIZED_WITH_PEER, 2);
    EXPECT_EQ(t.entries[1].progress, 100);
    // No entry has handle 0, which shows that this event goes by the count and not by its player.
    Event(GGPO_EVENTCODE_RUNNING, 0);
    EXPECT_EQ(t.entries[0].state, kPeerRunning);
    EXPECT_EQ(t.entries[1].state, kPeerRunning);
    EXPECT_EQ(t.entries[2].state, kPeerStateNone) << "spectators are not counted";
    Event(GGPO_EVENTCODE_CONNECTION_INTERRUPTED, 2);
    EXPECT_EQ(t.entries[1].state, kPeerInterrupted);
    EXPECT_EQ(t.entries[1].disconnectTimeout, 8000);
    Event(GGPO_EVENTCODE_CONNECTION_RESUMED, 2);
    EXPECT_EQ(t.entries[1].state, kPeerRunning);
    // Set by hand because entering the player leaves the identity at zero. The first word is the
    // low half, so the relay peer's id is 5.
    t.entries[2].identity = {5, 0};
    Event(GGPO_EVENTCODE_DISCONNECTED_FROM_PEER, 1000);
    EXPECT_EQ(t.entries[2].state, kPeerDisconnected);
    EXPECT_TRUE(GetRelayPeerWords(5).stopped) << "the spectator's relay peer is stopped";
}

// Changes one condition at a time on the same table, so each answer can be put down to the mode,
// the scene, the network battle or a peer's state.
TEST_F(PeerFixture, DisconnectStateByMatchKindAndScene)
{
    PlayerSession();
    MatchSession& s = GetMatchSession();
    s.onlineMode = 2;
    EXPECT_EQ(GetRollbackDisconnectState(), 0);
    t.entries[2].state = kPeerDisconnected;  // a spectator leaving is no lost peer
    EXPECT_EQ(GetRollbackDisconnectState(), 0);
    t.entries[1].state = kPeerDisconnected;
    EXPECT_EQ(GetRollbackDisconnectState(), 2);
    s.onlineMode = 1;
    EXPECT_EQ(GetRollbackDisconnectState(), 1);
    // The remote player is still marked disconnected; a mode other than 1 and 2 gives 0
    // regardless.
    s.onlineMode = 3;
    EXPECT_EQ(GetRollbackDisconnectState(), 0);
    s.onlineMode = 1;
    g_inBattleScene = false;
    EXPECT_EQ(GetRollbackDisconnectState(), 0) << "outside the battle scene";
    g_inBattleScene = true;
    GetMatchStream().ClearNetworkBattle();
    EXPECT_EQ(GetRollbackDisconnectState(), 0) << "without a network battle";

    // A spectator session: the local entry is a spectator that lost the host.
    GetMatchStream().SetNetworkBattle();
    s.onlineMode = 2;
    t.Clear();
    // Clear also set the count to 0.
    t.count = 2;
    t.localHandle = 0;
    // The local side's own entry is the spectator. The search for a lost player passes over it,
    // and its state is judged by the separate look at the local handle.
    t.Enter(0, GGPO_PLAYERTYPE_SPECTATOR, 0, 100, 0);
    EXPECT_EQ(GetRollbackDisconnectState(), 0);
    t.entries[0].state = kPeerDisconnected;
    EXPECT_EQ(GetRollbackDisconnectState(), 2);
}

TEST_F(PeerFixture, DisconnectReasonOfARankMatchBattle)
{
    PlayerSession();
    MatchSession& s = GetMatchSession();
    s.onlineMode = 2;
    t.entries[1].state = kPeerDisconnected;
    EXPECT_EQ(GetMatchDisconnectReason(), 0) << "only rank matches are classified";
    s.onlineMode = 1;
    EXPECT_EQ(GetMatchDisconnectReason(), 18);
    // The opponent is back, so the reason that follows can come from the network problem flag
    // alone.
    t.entries[1].state = kPeerRunning;
    GetNetworkLayerStatus().problemFlag = 1;
    EXPECT_EQ(GetMatchDisconnectReason(), GetNetworkProblemKindShort());
    // Guards the comparison above, which would also hold if both sides were 0.
    EXPECT_NE(GetMatchDisconnectReason(), 0);
    GetNetworkLayerStatus().problemFlag = 0;
    s.resultState = kResultGoodbyeDone;  // results stored: the session's own watch no longer counts
    EXPECT_EQ(GetMatchDisconnectReason(), 0);
}

// The cast asks which kind of hooks object is installed at the moment. There is still one after
// destruction, but of another type, so the cast gives null.
TEST(MatchSessionLifetime, ConstructionInstallsThePacketHooksUntilDestruction)
{
    ConstructMatchSession();
    EXPECT_NE(dynamic_cast<MatchSessionPacketHooks*>(&GetPacketLayerHooks()), nullptr);
    DestroyMatchSession();
    EXPECT_EQ(dynamic_cast<MatchSessionPacketHooks*>(&GetPacketLayerHooks()), nullptr);
}

}  // namespace
