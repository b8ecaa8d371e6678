// Three users over one hub: alice creates a rank-match session, bob and carol search for it, read
// it and join; every member says hello on the signaling channel, pings the others and ends up with
// a ping; bob reads the player session; carol leaves and her game packets are no longer taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/sessions/gamesession.h"
#include "platform/storefront/p2pread.h"
#include "platform/sessions/playersession.h"
#include "platform/sessions/sessionmember.h"
#include "platform/sessions/sessionusers_test.h"
#include "platform/sessions/signaling.h"
#include "platform/storefront/steamsession.h"

namespace {

struct Hellos : CSessionSignalingManagerCallbackFuncs {
    std::vector<uint64_t> contacted;
    void OnConnectionRequested(uint64_t, uint64_t, uint64_t peer) override { contacted.push_back(peer); }
};

}  // namespace

TEST(SessionScenario, RankMatchSessionOverLobbies)
{
    SessionTestWorld world;
    world.hub.SetLatencyMs(40);
    SessionTestUser& alice = world.Add("alice");
    SessionTestUser& bob = world.Add("bob");
    SessionTestUser& carol = world.Add("carol");
    SessionTestUser* all[] = {&alice, &bob, &carol};
    for (SessionTestUser* u : all) {
        u->As([&] { SetSignalingClock([&world] { return uint32_t(world.hub.NowMs()); }); });
    }

    // Alice creates: three players, custom data 1 = her match card.
    const uint8_t card[] = {0xC0, 0xDE, 0x01};
    CNpCppWebApiSessionManagerCreateGameSession create;
    create.SetLocalUser(1);
    create.SetPlatform();
    create.SetMaxPlayers(3);
    create.SetMaxSpectators(0);
    create.SetRoomType("RANK_MATCH");
    create.SetCustomData(0, card, sizeof card);
    create.Attributes().AllocateInts();
    create.Attributes().SetInt(0, 41);
    create.Attributes().SetInt(2, 5);
    ASSERT_EQ(world.Run(alice, create), kNpResultSuccess);
    const std::string sessionId = create.CreatedSessionId();

    // Bob and carol search with conditions, read the session and join.
    for (SessionTestUser* joiner : {&bob, &carol}) {
        CNpCppWebApiSessionManagerPostGameSessionsSearch search;
        search.AllocateConditions();
        search.SetIntCondition(0, 1, 0, 41);
        search.SetIntCondition(1, 5, 2, 3);  // own rank at least 3
        search.SetSearchIndex("rank");
        ASSERT_EQ(world.Run(*joiner, search), kNpResultSuccess);
        ASSERT_EQ(search.ResultCount(), 1);
        EXPECT_EQ(std::string(search.ResultId(0)), sessionId);

        std::unique_ptr<CNpCppWebApiSessionManagerGetGameSessions> get;
        joiner->As([&] { get = std::make_unique<CNpCppWebApiSessionManagerGetGameSessions>(); });
        get->SetSessionCount(1);
        get->SetSessionId(0, search.ResultId(0));
        get->SetFieldMask(0xB7, 3);
        ASSERT_EQ(world.Run(*joiner, *get), kNpResultSuccess);
        const CNpGameSessionRecord* record = get->Record(0);
        EXPECT_EQ(record->representativeName->Text(), "alice");
        EXPECT_EQ(*record->maxPlayers, 3);
        EXPECT_GE(record->memberCount, 1);
        EXPECT_EQ(record->custom[0]->data[0], 0xC0);
        EXPECT_EQ(record->custom[0]->data[2], 0x01);

        CNpCppWebApiSessionManagerJoinGameSessionAsPlayer join;
        join.SetLocalUser(1);
        join.SetSessionId(search.ResultId(0));
        ASSERT_EQ(world.Run(*joiner, join), kNpResultSuccess);
    }
    uint64_t lobby = 0;
    ASSERT_TRUE(ParseSessionLobbyId(sessionId.c_str(), &lobby));
    for (SessionTestUser* u : all) {
        EXPECT_EQ(u->As([] { return GetSteamSessionManager().EnteredLobby(); }), lobby);
    }

    // Every member registers its signaling, says hello to the others on channel 10 and keeps a
    // member list of the others with a ping each.
    Hellos hellos[3];
    CSessionSignalingManager managers[3];
    std::unique_ptr<CConnectSessionMemberList> lists[3];
    for (int i = 0; i < 3; ++i) {
        all[i]->As([&] {
            RegisterSignalingManager(&managers[i], &hellos[i]);
            GetSteamSessionManager().EnableSignaling();
            lists[i] = std::make_unique<CConnectSessionMemberList>();
            lists[i]->pingAll = 1;
            for (SessionTestUser* other : all) {
                if (other == all[i]) continue;
                CNpOnlineId name;
                lists[i]->AddMember({other->Id(), 4, 0}, name);
                lists[i]->SetMemberSignalingKey(other->Id());
                SendSignalingRequest(other->Id());
            }
        });
    }
    auto frame = [&] {
        world.Frame();
        for (SessionTestUser* u : all) u->As([] { PumpSignaling(); });
        world.hub.AdvanceMs(10);
    };
    for (int f = 0; f < 20; ++f) frame();
    for (int i = 0; i < 3; ++i) {
        // Two hellos came in and two replies to its own hellos: each of the others twice.
        std::vector<uint64_t> peers = hellos[i].contacted;
        std::sort(peers.begin(), peers.end());
        EXPECT_EQ(peers.size(), 4u) << i;
        EXPECT_EQ(std::unique(peers.begin(), peers.end()) - peers.begin(), 2) << i;
        // Reachable members are pinged: the first ping stands on the lobby estimate.
        all[i]->As([&] {
            for (SessionTestUser* other : all) {
                if (other != all[i]) EXPECT_EQ(lists[i]->SetMemberPeerStateByKey(other->Id(), 1), 0);
            }
        });
    }
    for (int f = 0; f < 30; ++f) frame();
    for (int i = 0; i < 3; ++i) {
        all[i]->As([&] { lists[i]->UpdatePings(); });
        for (const CConnectSessionMember& m : lists[i]->members) {
            if (m.accountId == 0) continue;
            EXPECT_EQ(m.peerInfo.lineSpec.hasPing, 1);
            EXPECT_GE(m.peerInfo.lineSpec.ping, 1000) << i;  // at least 1 ms
            EXPECT_GE(m.MeasuredDelay(), 40000) << i;         // the two-stage test measured the latency
        }
    }

    // Bob reads the player session: 00 06 and the custom data.
    CNpCppWebApiSessionManagerGetPlayerSession player;
    player.SetSessionId(sessionId.c_str());
    player.RequestCustomData();
    player.AllocateResponse();
    ASSERT_EQ(world.Run(bob, player), kNpResultSuccess);
    const uint8_t expected[] = {0x00, 0x06, 0xC0, 0xDE, 0x01, 0x00};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), player.Response()));

    // Carol leaves: her game packets to alice are no longer taken.
    CNpCppWebApiSessionManagerLeaveGameSession leave;
    leave.SetSessionId(sessionId.c_str());
    ASSERT_EQ(world.Run(carol, leave), kNpResultSuccess);
    world.hub.SetLatencyMs(0);
    const uint8_t game[8] = {1};
    for (SessionTestUser* sender : {&carol, &bob}) {
        sender->As([&] { GetStorefrontClient()->SendP2PPacket(alice.Id(), game, sizeof game, host::store::kReliable, 0); });
    }
    frame();
    alice.As([&] {
        uint8_t buffer[16];
        uint64_t from = 0;
        EXPECT_EQ(ReadP2PPacketRaw(buffer, sizeof buffer, &from), 8u);
        EXPECT_EQ(from, bob.Id());
        EXPECT_EQ(ReadP2PPacketRaw(buffer, sizeof buffer, &from), 0u);
    });
    for (int i = 0; i < 3; ++i) all[i]->As([&] { lists[i].reset(); UnregisterSignalingManager(&managers[i]); });
}
