/*
 * Runs CRollbackSessionSetup::Build against an in-process storefront hub and checks both the
 * description it leaves in the group and the peer table of the session it starts. The fixture
 * connects one client and sets the network-battle flag; each test then sets up a rank match or a
 * room before building. Session, room view and match words outlive a single test, so the
 * destructor resets them, and a test that builds more than once closes the session in between.
 */
#include "network/rollback/rollbacksetup.h"

#include <gtest/gtest.h>

#include <string>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "network/match/matchsession.h"
#include "network/rollback/rollbackglue.h"
#include "network/rollback/rollbackpeers.h"
#include "platform/storefront/onlinecontext.h"

namespace {

// A network battle over an in-process storefront; the room view and the match words are put back
// afterwards.
struct RollbackSetupTest : ::testing::Test {
    RollbackSetupTest()
    {
        self.client = hub.Connect("self");
        GetMatchSession().stream.SetNetworkBattle();
    }
    // This body runs before the members are destroyed, so the session is closed while the hub and
    // the online context still exist.
    ~RollbackSetupTest() override
    {
        CloseRollbackSession();
        GetRollbackRoomView() = RollbackRoomView{};
        MatchSession& s = GetMatchSession();
        s.onlineMode = 0;
        s.stream.ClearNetworkBattle();
        s.stream.localSide = -1;
        s.stream.opponent = CConnectSessionMember();
    }
    // A room of `members` members in play order 0..n-1, each with a readable address.
    static void Room(int members, uint16_t local)
    {
        RollbackRoomView& room = GetRollbackRoomView();
        room = RollbackRoomView{};
        room.count = members;
        room.owner = 0;
        room.localMember = local;
        for (int i = 0; i < members; ++i) {
            room.order[size_t(i)] = uint16_t(i);
            // Everyone behind the two players starts with status 3, so a room of 9 offers
            // positions 2 to 8 as seven spectators.
            room.slotStatus[size_t(i)] = i >= 2 ? 3 : 0;
            room.members[size_t(i)] = {true, 0x0100007Fu + uint32_t(i) * 0x01000000u, 7000 + i, 100 + uint64_t(i)};
        }
        GetMatchSession().onlineMode = 2;
    }

    // Members are destroyed in reverse order, so the hub declared first outlives the context
    // holding its client.
    host::store::Hub hub;
    OnlineContext self;
    OnlineContextBinding binding{self};
    CRollbackSessionSetup::Group group;
};

TEST_F(RollbackSetupTest, RankMatchPlaysTheOpponentWithoutSpectators)
{
    MatchSession& s = GetMatchSession();
    s.onlineMode = 1;
    s.stream.localSide = 1;
    // The two halves differ, so swapped words would show: the low word is 7 and the high word 5.
    s.stream.opponent.accountId = 0x0000000500000007ull;
    ASSERT_TRUE(IsLocalRollbackPlayer());
    CRollbackSessionSetup::Build(group);
    const RollbackSessionDesc& d = group[CRollbackSessionSetup::kPlayer].desc;
    EXPECT_EQ(group[CRollbackSessionSetup::kPlayer].built, &d);
    EXPECT_EQ(d.localPlayer, 1);
    EXPECT_EQ(d.localPort, kRollbackLocalPort);
    EXPECT_EQ(d.host.idLow, 7u);
    EXPECT_EQ(d.host.idHigh, 5u);
    EXPECT_EQ(d.spectatorCount, 0);
    ASSERT_NE(GetRollbackSession(), nullptr);
    const RollbackPeerTable& t = GetRollbackPeerTable();
    // Local side 1 makes entry 1 the local player and entry 0 the remote one.
    EXPECT_EQ(t.entries[0].kind, GGPO_PLAYERTYPE_REMOTE);
    EXPECT_EQ(t.entries[1].kind, GGPO_PLAYERTYPE_LOCAL);
    EXPECT_EQ(t.localHandle, t.entries[1].handle);
}

TEST_F(RollbackSetupTest, RoomBuildsPickTheOtherPlayerAndTheWaitingSpectators)
{
    // Position 1: the host is the member at position 0, no spectators.
    Room(5, 1);
    CRollbackSessionSetup::Build(group);
    const RollbackSessionDesc& second = group[CRollbackSessionSetup::kRoom].desc;
    EXPECT_EQ(second.localPlayer, 1);
    EXPECT_EQ(second.host.Id(), 100u);
    EXPECT_STREQ(second.host.address, "127.0.0.1");
    EXPECT_EQ(second.host.port, 7000);
    EXPECT_EQ(second.spectatorCount, 0);

    // Position 0 with seven queued members: all seven watch, with handles from 1000.
    CloseRollbackSession();
    Room(9, 0);
    CRollbackSessionSetup::Build(group);
    const RollbackSessionDesc& first = group[CRollbackSessionSetup::kRoom].desc;
    EXPECT_EQ(first.host.Id(), 101u);
    EXPECT_EQ(first.spectatorCount, 7);
    // Spectator 6 is the member at position 8, hence id 108.
    EXPECT_EQ(first.spectators[6].Id(), 108u);
    EXPECT_EQ(GetRollbackPeerTable().entries[2].handle, 1000);

    // A member that is away is skipped; an unreadable address ends the list.
    CloseRollbackSession();
    Room(9, 0);
    // Position 3 is passed over for its status and position 5 stops the scan, so of positions 2 to
    // 8 just 2 and 4 remain.
    GetRollbackRoomView().slotStatus[3] = 4;
    GetRollbackRoomView().members[5].readable = false;
    CRollbackSessionSetup::Build(group);
    const RollbackSessionDesc& cut = group[CRollbackSessionSetup::kRoom].desc;
    ASSERT_EQ(cut.spectatorCount, 2);
    EXPECT_EQ(cut.spectators[0].Id(), 102u);
    EXPECT_EQ(cut.spectators[1].Id(), 104u);
}

TEST_F(RollbackSetupTest, MembersBeyondThePlayersWatchPlayerOne)
{
    // Member 5 of 7 sits at position 5, beyond the two players, so the watch record is built with
    // the member at position 0 as host.
    Room(7, 5);
    EXPECT_FALSE(IsLocalRollbackPlayer());
    CRollbackSessionSetup::Build(group);
    const RollbackSessionDesc& d = group[CRollbackSessionSetup::kWatch].desc;
    EXPECT_EQ(group[CRollbackSessionSetup::kWatch].built, &d);
    EXPECT_EQ(d.localPlayer, 5);
    EXPECT_EQ(d.host.Id(), 100u);
    ASSERT_NE(GetRollbackSession(), nullptr);
    EXPECT_EQ(GetRollbackPeerTable().entries[0].kind, GGPO_PLAYERTYPE_SPECTATOR);
    // The watch build leaves the player record as the group clear left it.
    EXPECT_EQ(group[CRollbackSessionSetup::kPlayer].built, nullptr);
}

}  // namespace
