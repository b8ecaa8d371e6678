/*
 * Drives the network hub against a simulated storefront world and checks the result codes it gives
 * back. GetNetwork picks the hub by the calling thread's online context, so calls to it go through
 * As for the wanted user. The usual path is to start the services, prepare and start a request,
 * poll until it ends and read the code. Tests that start the hub also stop it, because a second
 * hub is refused while one is started.
 */
#include "platform/storefront/networkhub.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/storefront_client.h"
#include "platform/storefront/accountcache.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/sessions/sessionusers_test.h"

namespace {

// A request with no work, there just to occupy a holder. The worker is stopped in this destructor,
// while the overrides still exist; in the base destructor a virtual call would no longer reach
// them.
struct Dummy : CNpCppWebApiBase {
    ~Dummy() override { StopWorker(); }
    bool Prepare() override { return true; }
    void ReleaseResponse() override {}
    int Execute() override { return 0; }
};

// Polls the game session as the user, alternating with world frames. It ends at success, at
// failure, or after 2500 turns of at least 2 ms (about 5 seconds), and reports nothing, so the
// caller must check the state afterwards.
void Settle(SessionTestWorld& world, SessionTestUser& user, CGameSessionJoinedRoomManager& room)
{
    for (int i = 0; i < 2500; ++i) {
        user.As([&] { GetNetwork().UpdateGameSession(); });
        if (room.State() == CGameSessionJoinedRoomManager::kInSession || room.State() == CGameSessionJoinedRoomManager::kFailed) break;
        world.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

TEST(NetworkHub, StatusMonitorSeesTheServerDisconnect)
{
    host::store::HubOptions options;
    options.country = "us";
    SessionTestWorld world{host::store::Hub(options)};
    SessionTestUser& a = world.Add("a");
    a.As([&] {
        CNetwork& hub = GetNetwork();
        ASSERT_EQ(hub.StartNetworkServices(), 0);
        EXPECT_TRUE(hub.ServersConnected());
        EXPECT_TRUE(hub.IsNetworkReachable());
        hub.EnableStatusMonitor();
        hub.UpdateNetwork();
        EXPECT_EQ(hub.Flags(), kNetworkOnline);

        world.hub.SetServerConnected(false);
        SteamAPI_RunCallbacks();
        EXPECT_FALSE(hub.IsNetworkReachable());  // servers gone and the connection lost
        hub.UpdateNetwork();
        EXPECT_EQ(hub.Flags(), kNetworkConnectionLost);
        world.hub.SetServerConnected(true);
        SteamAPI_RunCallbacks();
        hub.UpdateNetwork();
        // The lost bit survives the reconnect: the word goes 1, 2, then 2 | 1 = 3, so a past drop
        // stays visible until the flags are cleared.
        EXPECT_EQ(hub.Flags(), kNetworkConnectionLost | kNetworkOnline);

        hub.UpdateCountryCode();
        // The lower-case "us" must come back in capitals: 'U' is 0x55 and 'S' is 0x53, so the low
        // 24 bits hold 0x535553.
        EXPECT_EQ(hub.CountryCode() & 0xFFFF, uint32_t('U' << 8 | 'S'));
        EXPECT_EQ((hub.CountryCode() >> 16) & 0xFF, uint32_t('S'));

        // A second hub cannot bind the session layer while this one is started.
        CNetwork other;
        EXPECT_EQ(other.StartNetworkServices(), kHubOtherOwner);
        hub.StopNetworkServices();
        EXPECT_FALSE(hub.IsStarted());
    });
}

TEST(NetworkHub, HolderCodes)
{
    SessionTestWorld world;
    SessionTestUser& a = world.Add("a");
    CNetwork* hub = nullptr;
    a.As([&] {
        hub = &GetNetwork();
        ASSERT_EQ(hub->StartNetworkServices(), 0);
        hub->RegisterOwnUser();
        EXPECT_EQ(hub->OwnAccountId(), a.Id());

        // A property request without a joined session: -974.
        EXPECT_FALSE(hub->PrepareSlotRequest(1));
        EXPECT_FALSE(hub->StartSlotRequest(1));
        // Read after both refusals: the start must leave -974 here, not replace it with the code
        // for an empty slot, -977.
        EXPECT_EQ(hub->SlotResult(1), kHubNoJoinedSession);

        // An occupied leaderboard slot: -1000.
        EXPECT_EQ(hub->CreateLeaderboardRequest(2, 2, [] { return new Dummy; }), 0);
        // The slot number decides, not the kind: kind 3 is refused because kind 2 still sits in
        // slot 2.
        EXPECT_EQ(hub->CreateLeaderboardRequest(2, 3, [] { return new Dummy; }), kHubOccupied);
        EXPECT_EQ(hub->CreateCloudRequest(4, [] { return new Dummy; }), 0);
        EXPECT_EQ(hub->CreateCloudRequest(6, [] { return new Dummy; }), kHubOccupied);

        ASSERT_TRUE(hub->PrepareGameSession(1));
        auto* create = hub->Session().GetJoinedRoomManager().GetCreateRequest();
        create->SetLocalUser(1);
        create->SetPlatform();
        create->SetMaxPlayers(2);
        create->SetRoomType("RANK_MATCH");
        ASSERT_TRUE(hub->StartGameSession());
    });
    CGameSessionJoinedRoomManager& room = hub->Session().GetJoinedRoomManager();
    Settle(world, a, room);
    a.As([&] {
        ASSERT_EQ(hub->GetGameSessionState(), 1);
        // Create while joined: -996, the holder failed, and the prepare reports that it acted.
        EXPECT_TRUE(hub->PrepareGameSession(1));
        EXPECT_EQ(hub->GetGameSessionResult(), kHubAlreadyJoined);
        EXPECT_EQ(hub->GetGameSessionState(), -3);

        // The owner's property request starts once the session is joined.
        ASSERT_TRUE(hub->PrepareSlotRequest(1));
        auto* property = static_cast<CNpCppWebApiSessionManagerSetGameSessionProperties*>(room.GetSlotRequest(1));
        EXPECT_FALSE(hub->StartSlotRequest(1));  // no property kind: the request refuses to start
        EXPECT_EQ(hub->SlotResult(1), kHubSlotNotStarted);
        // The refused start left the request in its slot, so the same object is completed and
        // started again without a new prepare.
        property->SetPropertyKind(0);
        EXPECT_TRUE(hub->StartSlotRequest(1));
        for (int i = 0; i < 500 && hub->PollJoinedRoomSlot(1); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_TRUE(hub->JoinedRoomSlotSucceeded(1));
        EXPECT_FALSE(hub->AnyJoinedRoomRequestPending());
        EXPECT_EQ(hub->InvitationSessionId(0), nullptr);

        // A session message for the joined session gives its number.
        EXPECT_EQ(hub->HandleSessionMessage(room.SessionId(), "000:12"), 12);
        EXPECT_EQ(hub->HandleSessionMessage(room.SessionId(), "001:12"), -1);
        EXPECT_EQ(hub->HandleSessionMessage("1", "000:12"), -1);
        hub->StopNetworkServices();
    });
}

TEST(NetworkHub, PolledRequestEndsFineFailedOrOutOfTime)
{
    CNetworkPolledRequest record;
    // A worker that ends well: state 2; started again once completed, it runs nothing.
    record.Start(1, nullptr, [] { return 0; });
    // Still 1 even if the worker has already returned, since the state moves on in Poll and not on
    // the worker.
    EXPECT_EQ(record.State(), 1);
    while (record.Poll()) std::this_thread::yield();
    EXPECT_EQ(record.State(), 2);
    bool ranAgain = false;
    record.Start(1, nullptr, [&] { return ranAgain = true, 0; });
    EXPECT_EQ(record.State(), 2);
    EXPECT_FALSE(ranAgain);

    // A negative result: state 3 with it.
    record.Reset();
    // The reset also drops the completed mark; without it this start would go straight to state 2.
    record.Start(1, nullptr, [] { return -7; });
    while (record.Poll()) std::this_thread::yield();
    EXPECT_EQ(record.State(), 3);
    EXPECT_EQ(record.Result(), -7);

    // A worker still running when the countdown is spent: -994, and the record still ends.
    std::atomic<bool> release{false};
    record.Reset();
    record.Start(1, nullptr, [&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    });
    // 18000 - 2 = 17998 polls pass with no result; the next one, number 17999, sets -994 yet still
    // returns true because the worker is running.
    for (int i = 0; i < CNetworkPolledRequest::kCountdown - 2; ++i) ASSERT_TRUE(record.Poll());
    EXPECT_EQ(record.Result(), 0);
    ASSERT_TRUE(record.Poll());
    EXPECT_EQ(record.Result(), kHubNoSessionParameter);
    // Running out of time does not stop the worker, so it must be released or the loop below would
    // not end. Its own 0 does not replace the -994.
    release = true;
    while (record.Poll()) std::this_thread::yield();
    EXPECT_EQ(record.State(), 3);
    EXPECT_EQ(record.Result(), kHubNoSessionParameter);
}

TEST(NetworkHub, PolledRequestCodesAndUserProfileBinding)
{
    SessionTestWorld world;
    SessionTestUser& a = world.Add("a");
    a.As([&] {
        CNetwork& hub = GetNetwork();
        ASSERT_EQ(hub.StartNetworkServices(7), 0);
        hub.StartPolledRequest([] { return -3; });
        while (hub.PollPolledRequest()) std::this_thread::yield();
        // The hub folds the worker's negative value into one code: -3 comes out as -975.
        EXPECT_EQ(hub.PolledRequestResult(), kHubEndedNegative);

        uint8_t flag = 1;
        hub.BindUserProfile(&flag);
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(hub.UserProfileParameter(), 7u);
        // The lookup's results now reach the hub, which registers the user in the cache.
        CUserProfileLookupEntry entry;
        entry.accountId = 0x1234;
        std::strcpy(entry.name, "bob");
        hub.UserProfile().Convert({entry});
        int index = -1;
        EXPECT_TRUE(GetAccountCache().Find(0x1234, &index));
        hub.StopNetworkServices();
        EXPECT_EQ(hub.PolledRequest().State(), 0);
        EXPECT_EQ(hub.UserProfileParameter(), 0u);
    });
}

// The round-trip refresh measures the reachable members of a ping round. Without the storefront's
// networking the estimate is unavailable: the member table's result word becomes -1000 and the
// refreshes stop until it is cleared.
TEST(NetworkHub, RoundTripRefreshMarksAMeasurementThatFails)
{
    SessionTestWorld world;
    SessionTestUser& a = world.Add("a");
    SessionTestUser& b = world.Add("b");
    a.As([&] {
        CNetwork& hub = GetNetwork();
        ASSERT_EQ(hub.StartNetworkServices(), 0);
        CConnectSessionMemberList& members = hub.Session().Members();
        CNpOnlineId name;
        name.Set("b");
        ASSERT_TRUE(members.AddMember(CSessionAccountEntry{b.Id(), 4, 0}, name));
        ASSERT_EQ(members.SetMemberSignalingKey(b.Id()), 0);
        ASSERT_EQ(members.SetMemberPeerStateByKey(b.Id(), 1), 0);
        members.pingAll = 1;
        // An error of 0 would also result if no member had been measured, so the changed sequence
        // number is the real proof.
        const uint32_t sequence = members.members[0].peerInfo.lineSpec.pingSequence;
        EXPECT_TRUE(hub.RefreshMemberRoundTrips());
        EXPECT_EQ(members.error, 0);
        EXPECT_NE(members.members[0].peerInfo.lineSpec.pingSequence, sequence) << "the member was measured";

        // Taking the client out of the context makes the estimate unavailable; the local pointer
        // keeps it alive until it is put back before the stop.
        std::unique_ptr<host::store::Client> client = std::move(GetOnlineContext().client);
        // The refresh that fails still returns true; the next one returns false because the word
        // is already set.
        EXPECT_TRUE(hub.RefreshMemberRoundTrips());
        EXPECT_EQ(members.error, kHubPeerInfoUnavailable);
        EXPECT_FALSE(hub.RefreshMemberRoundTrips());
        GetOnlineContext().client = std::move(client);
        hub.StopNetworkServices();
    });
}
