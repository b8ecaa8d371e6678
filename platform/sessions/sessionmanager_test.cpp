/*
 * Tests the session manager with simulated users that share one hub inside the process. The first
 * test takes three players through a whole session: create, search, ping, join, message and leave.
 * Work moves on when SessionWorld::Frames runs a frame for every player and then advances the
 * hub's clock by 10 ms, so a step starts an operation, runs frames until its condition holds and
 * then checks the outcome. The second test runs no frames and calls the manager's event methods
 * directly.
 */
#include "platform/sessions/sessionmanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sessions/sessionusers_test.h"
#include "platform/storefront/steamsession.h"

namespace {

// One user's session manager, wired as the network object wires it, and its frame.
struct Player {
    explicit Player(SessionTestUser& u) : user(u)
    {
        user.As([&] {
            manager = std::make_unique<CSessionManager>();
            CNpAccountId account = SetAccountIdRecord(user.Id(), ParsePlatformName("STEAM"));
            CNpOnlineId name;
            name.Set(GetStorefrontClient()->GetPersonaName().c_str());
            manager->SetLocalUser(0, account, name);
            manager->SetUserContext(1);
            manager->SetSignalingObserver();
            manager->RegisterSignaling();
            GetSignalingP2PPingManager().Bind(&manager->GetSignalingManager(), &manager->GetJoinedRoomManager());
        });
    }
    ~Player()
    {
        user.As([&] {
            // Bind gave the ping manager pointers into this manager, so it is cleared while they
            // are still valid.
            GetSignalingP2PPingManager().ClearAll();
            manager.reset();
        });
    }
    void Frame()
    {
        // Incoming callbacks and messages are handled before the managers act on them. The room's
        // Poll is called here because Update runs just its background step.
        user.As([&] {
            SteamAPI_RunCallbacks();
            GetSteamSessionManager().PollMessages();
            PumpSignaling();
            GetSignalingP2PPingManager().Tick();
            manager->Update();
            manager->GetJoinedRoomManager().Poll();
        });
    }
    SessionTestUser& user;
    std::unique_ptr<CSessionManager> manager;
};

struct SessionWorld {
    SessionWorld()
    {
        world.hub.SetLatencyMs(40);
        for (const char* name : {"alice", "bob", "carol"}) players.push_back(std::make_unique<Player>(world.Add(name)));
        // Signaling takes its time from the hub's clock, so its delays follow the simulated
        // latency and not the machine's speed.
        for (auto& u : world.users) u->As([this] { SetSignalingClock([this] { return uint32_t(world.hub.NowMs()); }); });
    }
    // Each player's destructor uses its user, which the world owns, so the players go first.
    ~SessionWorld() { players.clear(); }
    // Runs at most n frames and stops early once done holds, so 500 frames are at most 5000 ms of
    // hub time. Running out is not a failure here; the caller must check the state afterwards.
    void Frames(int n, const std::function<bool()>& done = {})
    {
        for (int i = 0; i < n; ++i) {
            for (auto& p : players) p->Frame();
            world.hub.AdvanceMs(10);
            if (done && done()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    SessionTestWorld world;
    std::vector<std::unique_ptr<Player>> players;
};

}  // namespace

TEST(SessionManagerScenario, ThreeUsersCreateSearchJoinPingMessageAndLeave)
{
    SessionWorld w;
    Player& a = *w.players[0];
    Player& b = *w.players[1];
    Player& c = *w.players[2];

    // Alice creates: the joined-room manager walks from 1 to 5.
    CGameSessionJoinedRoomManager& roomA = a.manager->GetJoinedRoomManager();
    ASSERT_TRUE(a.user.As([&] { return roomA.PrepareCreate(); }));
    roomA.GetCreateRequest()->SetLocalUser(1);
    roomA.GetCreateRequest()->SetPlatform();
    roomA.GetCreateRequest()->SetMaxPlayers(3);
    roomA.GetCreateRequest()->SetRoomType("RANK_MATCH");
    roomA.GetCreateRequest()->Attributes().AllocateInts();
    roomA.GetCreateRequest()->Attributes().SetInt(0, 41);
    ASSERT_TRUE(a.user.As([&] { return a.manager->StartCreate(); }));
    // The list starts with the state right after StartCreate and then takes changes once a frame,
    // so a state that came and went within one frame would be missing and fail the comparison.
    std::vector<int32_t> states{roomA.State()};
    w.Frames(500, [&] {
        if (states.back() != roomA.State()) states.push_back(roomA.State());
        return roomA.State() == CGameSessionJoinedRoomManager::kInSession;
    });
    EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(a.manager->GetMaxMemberCount(), 3);
    EXPECT_EQ(a.manager->Members().count, 1);
    EXPECT_EQ(a.manager->Members().local.accountId, a.user.Id());

    // Bob's search job finds alice's session and reads it; the ping manager measures alice.
    CSessionSearchJob& job = b.manager->SearchJob();
    job.PrepareSearch();
    job.GetSearchRequest()->AllocateConditions();
    job.GetSearchRequest()->SetIntCondition(0, 1, 0, 41);
    job.GetSearchRequest()->SetSearchIndex("rank");
    job.SetReadParameters(50, 64);
    ASSERT_TRUE(b.user.As([&] { return job.StartSearch(); }));
    // PollSearch stays true while the search runs, so the frames stop when it turns false.
    w.Frames(500, [&] { return !b.user.As([&] { return job.PollSearch(); }); });
    ASSERT_EQ(job.Result(), 1);
    const CNpGameSessionRecord* found = b.user.As([&] { return b.manager->FirstForeignFoundSession(); });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->representative->id, a.user.Id());
    EXPECT_EQ(std::string(found->sessionId), std::string(roomA.SessionId()));
    // The ping manager takes a 16-byte address with the account id in its first 8 bytes, the
    // layout OnConnectionRequested builds.
    uint8_t address[16] = {};
    const uint64_t owner = found->representative->id;
    std::memcpy(address, &owner, 8);
    b.user.As([&] { GetSignalingP2PPingManager().StartMeasurement(address); });
    w.Frames(300, [&] { return b.user.As([] { return GetSignalingP2PPingManager().IsMeasurementSettled(); }); });
    b.user.As([&] {
        CSignalingP2PPingManager& m = GetSignalingP2PPingManager();
        EXPECT_EQ(m.measurementError, 0);
        int32_t delay = 0, quality = 0;
        m.GetMeasurement(&delay, &quality);
        EXPECT_EQ(delay, (80 - 28) * 1000);  // the stand-in estimates twice the 40 ms latency
        EXPECT_EQ(quality, 100);
    });

    // Bob and carol join.
    for (Player* p : {&b, &c}) {
        CGameSessionJoinedRoomManager& room = p->manager->GetJoinedRoomManager();
        ASSERT_TRUE(p->user.As([&] { return room.PrepareJoin(); }));
        room.GetJoinRequest()->SetLocalUser(1);
        room.GetJoinRequest()->SetSessionId(roomA.SessionId());
        ASSERT_TRUE(p->user.As([&] { return p->manager->StartJoin(); }));
        w.Frames(500, [&] { return room.State() == CGameSessionJoinedRoomManager::kInSession; });
        ASSERT_EQ(room.State(), CGameSessionJoinedRoomManager::kInSession);
    }
    // Let the hellos and their replies travel, and the first pings settle.
    w.Frames(60);
    // Every player's list holds all three, itself included; the key and peer state are checked
    // just for the others.
    for (Player* p : {&a, &b, &c}) {
        CConnectSessionMemberList& list = p->manager->Members();
        EXPECT_EQ(list.count, 3) << p->user.Id();
        EXPECT_EQ(list.ownerAccountId, a.user.Id());
        EXPECT_EQ(p->manager->GetMaxMemberCount(), 3);
        for (Player* other : {&a, &b, &c}) {
            const int index = list.FindSessionMemberIndex(other->user.Id());
            ASSERT_GE(index, 0);
            if (other == p) continue;
            // Signaling reported the member reachable: it has its key, state 1 and a ping.
            EXPECT_EQ(list.members[index].signalingKey, other->user.Id());
            EXPECT_EQ(list.members[index].peerInfo.peerState, 1);
        }
        p->user.As([&] {
            list.pingAll = 1;
            list.UpdatePings();
        });
        for (const CConnectSessionMember& m : list.members) {
            // Empty slots have account id 0, and the player itself is no ping target, so neither
            // is checked for a ping.
            if (m.accountId == 0 || m.accountId == p->user.Id()) continue;
            EXPECT_EQ(m.peerInfo.lineSpec.hasPing, 1);
            EXPECT_GE(m.peerInfo.lineSpec.ping, 1000);
        }
    }

    // Alice's session message to bob arrives as the 24-byte chat and fails bob's session.
    const CJoinedSessionAccountList accounts = roomA.Accounts();
    const int bobIndex = accounts.FindAccount(SetAccountIdRecord(b.user.Id(), 0), nullptr);
    ASSERT_GE(bobIndex, 0);
    a.user.As([&] { roomA.SendSessionMessage(accounts.entries[bobIndex].account, accounts.entries[bobIndex].joinTime, 1); });
    w.Frames(100, [&] { return b.manager->GetJoinedRoomManager().GetStatus() == -2; });
    EXPECT_EQ(b.manager->GetJoinedRoomManager().GetStatus(), -2);
    EXPECT_EQ(b.manager->GetJoinedRoomManager().Error(), -984);
    EXPECT_NE(c.manager->GetJoinedRoomManager().GetStatus(), -2);
    EXPECT_EQ(c.manager->GetJoinedRoomManager().Error(), 0);

    // Carol leaves: alice drops her.
    ASSERT_TRUE(c.user.As([&] { return c.manager->StartLeave(); }));
    w.Frames(200, [&] { return c.manager->GetJoinedRoomManager().State() == CGameSessionJoinedRoomManager::kLeft; });
    EXPECT_EQ(c.manager->GetJoinedRoomManager().State(), CGameSessionJoinedRoomManager::kLeft);
    // Five more frames are 50 ms, longer than the 40 ms latency, so the news of carol's leaving
    // can reach alice.
    w.Frames(5);
    EXPECT_EQ(a.manager->Members().count, 2);
    EXPECT_LT(a.manager->Members().FindSessionMemberIndex(c.user.Id()), 0);

    // A session message text for the joined session is recorded once.
    EXPECT_TRUE(a.manager->HandleSessionMessage(roomA.SessionId(), "000:7"));
    int32_t value = 0;
    // The size returned is 4, the bytes of the int32_t value; 0 would mean nothing was recorded.
    EXPECT_EQ(a.manager->GetSessionMessageValue(&value), 4u);
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(a.manager->HandleSessionMessage("123", "000:8"));
}

TEST(SessionManagerEvents, MemberListEdgeCases)
{
    SessionTestWorld world;
    SessionTestUser& u = world.Add("u");
    u.As([&] {
        CSessionManager m;
        CNpAccountId local = SetAccountIdRecord(u.Id(), 4);
        m.SetLocalUser(0, local, CNpOnlineId());
        CNpOnlineId name;
        // The local account fills the local member and a slot; the same id on another platform
        // only a slot.
        m.OnMemberJoined({local, 0}, name);
        EXPECT_EQ(m.Members().local.accountId, u.Id());
        EXPECT_EQ(m.Members().count, 1);
        // Cleared so that the next call shows whether it fills the local member again.
        m.Members().local.Clear();
        m.OnMemberJoined({SetAccountIdRecord(u.Id(), 3), 0}, name);
        EXPECT_EQ(m.Members().local.accountId, 0u);
        m.ClearMembers();
        // 64 members fill the list; the 65th leaves the count alone and sets the status word to
        // -3.
        for (uint64_t i = 1; i <= 64; ++i) m.OnMemberJoined({SetAccountIdRecord(i, 4), 0}, name);
        EXPECT_EQ(m.Members().count, 64);
        m.OnMemberJoined({SetAccountIdRecord(65, 4), 0}, name);
        EXPECT_EQ(m.Members().count, 64);
        EXPECT_EQ(m.GetJoinedRoomManager().StatusWord(), -3);
        m.OnMemberLeft({SetAccountIdRecord(999, 4), 0});
        EXPECT_EQ(m.Members().count, 64);

        // No signaling session: every event goes to the observer, even for peer 32.
        struct Observer : CSessionManagerSignalingP2PCallbackFuncs {
            int events = 0;
            void OnSignalingNotice(uint64_t, uint64_t) override { ++events; }
            void OnConnectionRequested(uint64_t, uint64_t, const uint8_t (&)[16]) override { ++events; }
            void OnConnectionDead(uint64_t, uint64_t) override { ++events; }
            void OnConnectionEstablished(uint64_t, uint64_t) override { ++events; }
            void OnConnectionActivated(uint64_t, uint64_t, uint64_t) override { ++events; }
        } observer;
        m.SetSignalingObserver(&observer);
        // The id 32 equals kNoSession, the value held while no session is connected.
        // IsJoinedSessionEvent rejects that value first, so the equal ids do not count as a match
        // and the observer gets the event.
        m.OnConnectionEstablished(1, 32, 32);
        m.OnConnectionActivated(1, 32, 5);
        m.OnConnectionDead(1, 32, 5);
        EXPECT_EQ(observer.events, 3);

        // StartCreate empties the member list first.
        m.OnMaxMembersRead(4);
        m.StartCreate();
        EXPECT_EQ(m.Members().count, 0);
        EXPECT_EQ(m.GetMaxMemberCount(), 0);
    });
}
