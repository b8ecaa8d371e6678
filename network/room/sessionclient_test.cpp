// The online menus' session client on one in-process hub: users in online contexts of their own,
// each with its own client records, create, search, list, join and leave game sessions.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "network/match/matchrecords.h"
#include "network/match/matchsession.h"
#include "network/match/sessionsearch.h"
#include "network/room/roomlist.h"
#include "network/room/sessionclientcontext.h"
#include "network/transport/netframe.h"
#include "network/transport/packetlayer.h"
#include "platform/sessions/gamesession.h"
#include "platform/sessions/sessionusers_test.h"
#include "platform/storefront/networkhub.h"
#include "platform/storefront/steamsession.h"

namespace {

// One user of the hub with the client records of its own.
struct ClientUser {
    explicit ClientUser(SessionTestUser& testUser) : user(testUser) {}
    SessionTestUser& user;
    CSessionClientContext client;

    template <typename F>
    auto As(F&& routine)
    {
        return user.As([&] {
            SessionClientBinding binding(client);
            return routine();
        });
    }
};

class SessionClientWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetMatchSession().onlineMode = kSessionPlayerMatch;
        GetMatchSession().direct = 0;
        GetRoomSettingDraft().Reset();
        GetCurrentRoomSettings().Reset();
        GetRankMatchSearchSettings().Reset();
    }
    void TearDown() override
    {
        for (auto& u : users_) {
            u->As([] {
                GetNetwork().Session().GetJoinedRoomManager().Abandon();
                GetNetwork().StopNetworkServices();
            });
        }
        GetMatchSession().onlineMode = 0;
    }

    ClientUser& Add(const char* name)
    {
        users_.push_back(std::make_unique<ClientUser>(world_.Add(name)));
        ClientUser& u = *users_.back();
        u.As([] {
            CNetwork& hub = GetNetwork();
            // The services bind one hub of the process; the other users' session layers are set
            // up the way the start does it.
            if (hub.StartNetworkServices() != 0) {
                CSessionManager& session = hub.Session();
                session.SetUserContext(1);
                session.SetSignalingObserver();
                GetSignalingP2PPingManager().Bind(&session.GetSignalingManager(), &session.GetJoinedRoomManager());
            }
            hub.RegisterOwnUser();
            // As the start of the network layer does: signaling events reach the session manager.
            hub.Session().RegisterSignaling();
        });
        u.As([this] { SetSignalingClock([this] { return uint32_t(world_.hub.NowMs()); }); });
        return u;
    }

    // Frames of every user until the routine, run as the user, answers false (at most ~10 s).
    template <typename F>
    bool RunUntilDone(ClientUser& u, F&& busy)
    {
        for (int i = 0; i < 5000; ++i) {
            world_.Frame();
            if (!u.As([&] { return busy(); })) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // One frame of every user: storefront callbacks and the network frame.
    void NetworkFrame()
    {
        world_.Frame();
        for (auto& u : users_) u->As([] { PerFrameNetworkUpdate(); });
        world_.hub.AdvanceMs(10);
        ++networkFrames_;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    int32_t networkFrames_ = 0;
    SessionTestWorld world_;
    std::vector<std::unique_ptr<ClientUser>> users_;
};

TEST_F(SessionClientWorld, CreateJoinAndLeaveResults)
{
    ClientUser& a = Add("a");
    ClientUser& b = Add("b");

    // A kind that is neither match kind fails at once and starts nothing.
    a.As([] {
        GetMatchSession().onlineMode = 0;
        CCreateSessionRequest& create = SessionClient().create;
        create.Start();
        EXPECT_EQ(create.state, CCreateSessionRequest::kFailed);
        EXPECT_EQ(create.result, -1000);
        EXPECT_EQ(create.detail, 0);
        EXPECT_FALSE(create.Update());
        EXPECT_EQ(GetNetwork().Session().GetJoinedRoomManager().State(), 0);
        GetMatchSession().onlineMode = kSessionPlayerMatch;
    });

    // A leave with nothing joined is done at once.
    a.As([] {
        CLeaveGameSessionRequest& leave = SessionClient().leaveGame;
        leave.Start();
        EXPECT_EQ(leave.state, CLeaveGameSessionRequest::kDone);
        EXPECT_EQ(leave.result, 0);
        leave.state = 2;  // a leave record that is not idle ignores a start
        leave.Start();
        EXPECT_EQ(leave.state, 2);
        leave.Clear();
    });

    // A successful create shows state 2 for exactly one Update before 3.
    a.As([] { SessionClient().create.Start(); });
    int32_t seenCreated = 0;
    ASSERT_TRUE(RunUntilDone(a, [&] {
        const bool busy = SessionClient().create.Update();
        seenCreated += SessionClient().create.state == CCreateSessionRequest::kCreated ? 1 : 0;
        return busy;
    }));
    EXPECT_EQ(seenCreated, 1);
    const std::string room = a.As([] {
        EXPECT_EQ(SessionClient().create.state, CCreateSessionRequest::kDone);
        EXPECT_EQ(SessionClient().create.result, 0);
        return std::string(GetNetwork().Session().GetJoinedRoomManager().SessionId());
    });
    ASSERT_FALSE(room.empty());

    // A second create while the session is held reaches state 1 and fails with -998 / -996.
    a.As([] {
        CCreateSessionRequest& create = SessionClient().create;
        create.Start();
        EXPECT_EQ(create.state, CCreateSessionRequest::kCreating);
        EXPECT_FALSE(create.Update());
        EXPECT_EQ(create.result, -998);
        EXPECT_EQ(create.detail, -996);
    });

    // A direct join of the room by b; then a join by the owner, already joined, gives -995 / -996.
    b.As([&] { GetNetwork().Session().SetTargetSessionId(room.c_str()); SessionClient().join.Start(2); });
    ASSERT_TRUE(RunUntilDone(b, [] { return SessionClient().join.Update(); }));
    b.As([] {
        EXPECT_EQ(SessionClient().join.state, CJoinSessionRequest::kJoined);
        EXPECT_EQ(SessionClient().join.result, 0);
    });
    a.As([&] {
        GetNetwork().Session().SetTargetSessionId(room.c_str());
        CJoinSessionRequest& join = SessionClient().join;
        join.Start(2);
        EXPECT_EQ(join.state, CJoinSessionRequest::kJoiningGameSession);
        EXPECT_FALSE(join.Update());
        EXPECT_EQ(join.result, -995);
        EXPECT_EQ(join.detail, -996);
    });

    // Both leave; the records come back to idle once the leave has run.
    for (ClientUser* u : {&b, &a}) {
        u->As([] { EndOnlineSession(); });
        ASSERT_TRUE(RunUntilDone(*u, [] { return IsOnlineSessionBusy(); }));
        u->As([] {
            EXPECT_EQ(SessionClient().leaveGame.state, 0);
            EXPECT_EQ(SessionClient().leaveGame.result, 0);
            EXPECT_FALSE(GetNetwork().Session().HasJoinedSession());
        });
    }
}

// The receive thread checks a packet's sender against the session member list under the network
// mutex. The game thread writes that list in three places: the lobby's join and leave events of
// the storefront callbacks, the start of a create or join (which empties it) and the joined-room
// poll (which fills it from the session's read). All three keep to the network mutex; a
// ThreadSanitizer build reports the check as a race otherwise.
TEST_F(SessionClientWorld, TheReceiveThreadsMemberCheckMeetsEveryWriterOfTheMemberList)
{
    ClientUser& a = Add("a");
    ClientUser& b = Add("b");
    const uint64_t aId = a.user.Id(), bId = b.user.Id();
    std::atomic<bool> stop{false};
    std::atomic<int> aSeesB{0}, bSeesA{0};
    std::thread receiver([&] {
        const auto check = [](ClientUser& user, uint64_t other, std::atomic<int>& seen) {
            user.As([&] {
                std::lock_guard lock(NetworkMutex());
                if (MatchMembers().FindSessionMemberIndex(other) >= 0) ++seen;
            });
        };
        while (!stop.load()) {
            check(a, bId, aSeesB);
            check(b, aId, bSeesA);
        }
    });
    // Frames as the game runs them: each user's storefront callbacks, then the request's step.
    const auto runUntilDone = [&](ClientUser& u, const std::function<bool()>& busy) {
        for (int i = 0; i < 5000; ++i) {
            for (auto& each : users_) each->As([] { RunStorefrontCallbacks(); });
            if (!u.As(busy)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    };

    a.As([] { SessionClient().create.Start(); });
    EXPECT_TRUE(runUntilDone(a, [] { return SessionClient().create.Update(); }));
    const std::string room = a.As([] { return std::string(GetNetwork().Session().GetJoinedRoomManager().SessionId()); });
    ASSERT_FALSE(room.empty());
    b.As([&] {
        GetNetwork().Session().SetTargetSessionId(room.c_str());
        SessionClient().join.Start(2);
    });
    EXPECT_TRUE(runUntilDone(b, [] { return SessionClient().join.Update(); }));
    // The owner hears of the joiner through the lobby's join event.
    EXPECT_TRUE(runUntilDone(a, [&] { return MatchMembers().FindSessionMemberIndex(bId) < 0; }));
    EXPECT_TRUE(runUntilDone(a, [&] { return aSeesB.load() == 0 || bSeesA.load() == 0; }))
        << "the receive thread finds each user in the other's list";
    // The joiner leaves: its slot in the owner's list is cleared by the leave event.
    b.As([] { EndOnlineSession(); });
    EXPECT_TRUE(runUntilDone(b, [] { return IsOnlineSessionBusy(); }));
    EXPECT_TRUE(runUntilDone(a, [&] { return MatchMembers().FindSessionMemberIndex(bId) >= 0; }));
    stop = true;
    receiver.join();
}

TEST_F(SessionClientWorld, JoinThroughThePlayerSessionChecksTheDataVersion)
{
    ClientUser& a = Add("a");
    ClientUser& b = Add("b");
    // a's room carries data version 7; this program's version (no version file) is -1.
    a.As([] {
        GetCurrentRoomSettings().dataVersion = 7;
        GetCurrentRoomSettings().SetRoomName("seven");
        SessionClient().sequence.StartCreate();
    });
    ASSERT_TRUE(RunUntilDone(a, [] { return SessionClient().sequence.Update(); }));
    const std::string room = a.As([] {
        EXPECT_EQ(SessionClient().sequence.state, CSessionSequence::kDone);
        return std::string(GetNetwork().Session().GetJoinedRoomManager().SessionId());
    });
    // b's own settings know nothing of a's room before the join reads them.
    b.As([] { EXPECT_STRNE(GetCurrentRoomSettings().name, "seven"); });

    b.As([&] {
        RequestPendingLobbyJoin(std::stoull(room));
        StartJoinTarget(1);
        EXPECT_TRUE(IsJoinTargetReady());
        EXPECT_EQ(std::string(SessionClient().joinTarget.text), room);
        SessionClient().sequence.StartJoin(1);
    });
    ASSERT_TRUE(RunUntilDone(b, [] { return SessionClient().sequence.Update(); }));
    b.As([] {
        CSessionSequence& sequence = SessionClient().sequence;
        EXPECT_EQ(sequence.state, CSessionSequence::kFailed);
        EXPECT_EQ(sequence.GetFailedStep(), 5);
        EXPECT_EQ(sequence.GetFailureCode(), -989);
        // The read room settings are the room's.
        EXPECT_EQ(GetCurrentRoomSettings().dataVersion, 7);
        EXPECT_STREQ(GetCurrentRoomSettings().name, "seven");
    });
    // The failure left the player session: nothing stays busy.
    ASSERT_TRUE(RunUntilDone(b, [] { return IsOnlineSessionBusy(); }));
    b.As([] { EXPECT_EQ(GetNetwork().Session().PlayerSessions().SessionId()[0], 0); });
}

TEST_F(SessionClientWorld, SequencingEndAndJoinTarget)
{
    ClientUser& a = Add("a");
    a.As([] {
        CSessionSequence& sequence = SessionClient().sequence;
        sequence.state = CSessionSequence::kFailed;
        sequence.failedStep = 4;
        sequence.failureCode = -998;
        OnlineMenuSessionOpenFlag() = 1;
        EndOnlineSession();
        EXPECT_EQ(OnlineMenuSessionOpenFlag(), 0);
        EXPECT_EQ(sequence.state, CSessionSequence::kFailed);
        EXPECT_EQ(sequence.GetFailedStep(), 4);
        EXPECT_EQ(sequence.GetFailureCode(), -998);
        ResetSessionClientRecords();

        // Without an invitation the target is still ready, with the text of lobby 0.
        StartJoinTarget(1);
        EXPECT_EQ(SessionClient().joinTarget.state, CSessionJoinTarget::kReady);
        EXPECT_STREQ(SessionClient().joinTarget.text, "0");

        // The overlay way: waiting (and busy) until the overlay closes.
        StartJoinTarget(0);
        EXPECT_EQ(NowLoadingMessageNumber(), 900);
        EXPECT_TRUE(IsJoinTargetWaiting());
        EXPECT_TRUE(IsOnlineSessionBusy());
        EXPECT_TRUE(UpdateJoinTarget());
        EXPECT_EQ(SessionClient().joinTarget.state, CSessionJoinTarget::kOverlayClosed);
        EXPECT_FALSE(UpdateJoinTarget());
        EXPECT_FALSE(IsOnlineSessionBusy());

        // The prepare steps: two frames each, then done.
        sequence.StartPrepare();
        int frames = 0;
        while (sequence.Update()) ++frames;
        EXPECT_EQ(sequence.state, CSessionSequence::kDone);
        EXPECT_EQ(frames, 5);
    });
}

TEST_F(SessionClientWorld, SearchConditionsPerRankRange)
{
    ClientUser& a = Add("a");
    GetMatchSession().onlineMode = kSessionRankMatch;
    struct Case {
        int32_t lower, upper;
        uint8_t region;
        int32_t exclude;
        int expected;
    } cases[] = {
        {3, 3, 0, 0, 4},  // one condition on attribute 9
        {2, 5, 0, 0, 5},
        {2, 5, 1, 1, 7},
    };
    for (const Case& c : cases) {
        CRankMatchSearchSettings& s = GetRankMatchSearchSettings();
        s.Reset();
        s.ownRank = c.lower;
        s.rankLower = c.lower;
        s.rankUpper = c.upper;
        s.regionFlagUsed = c.region;
        s.regionCode = 0x4A50;
        s.excludeFlag = c.exclude;
        s.excludedAccount.SetFromId(99);
        a.As([&] {
            SessionClient().search.Start();
            auto* request = GetNetwork().Session().SearchJob().GetSearchRequest();
            ASSERT_NE(request, nullptr);
            int used = 0;
            int onNine = 0;
            for (const CNpSessionSearchCondition& condition : request->Conditions()) {
                used += condition.op != 0 ? 1 : 0;
                onNine += condition.number == 9 ? 1 : 0;
            }
            EXPECT_EQ(used, c.expected) << c.lower << "-" << c.upper;
            EXPECT_EQ(onNine, c.lower == c.upper ? 1 : 2);
            EXPECT_EQ(request->MaxResults(), 5);
        });
        RunUntilDone(a, [] { return SessionClient().search.Update(); });
    }
}

TEST_F(SessionClientWorld, SearchPacingAndOwnSessionsOnly)
{
    ClientUser& a = Add("a");
    a.As([] { SessionClient().sequence.StartCreate(); });
    ASSERT_TRUE(RunUntilDone(a, [] { return SessionClient().sequence.Update(); }));

    // Only the own session is found: result 0, found 0.
    a.As([] { RequestGameSessionSearch(1); });
    ASSERT_TRUE(RunUntilDone(a, [] { return UpdateGameSessionSearch(); }));
    a.As([] {
        CSessionSearchClient& search = SessionClient().search;
        EXPECT_EQ(search.state, CSessionSearchClient::kFinished);
        EXPECT_EQ(search.result, 0);
        EXPECT_EQ(search.found, 0);
        EXPECT_EQ(search.countdown, 300);

        // The next request waits for the interval that the network frame counts down.
        RequestGameSessionSearch(2);
        EXPECT_EQ(search.state, CSessionSearchClient::kWaitingInterval);
        RequestGameSessionSearch(3);  // a request while one waits only marks a fresh search
        EXPECT_EQ(search.state, CSessionSearchClient::kSearchAgain);
        search.state = CSessionSearchClient::kWaitingInterval;
        for (int frame = 0; frame < 299; ++frame) {
            search.CountDownInterval();
            EXPECT_TRUE(search.Update());
            ASSERT_EQ(search.state, CSessionSearchClient::kWaitingInterval) << frame;
        }
        search.CountDownInterval();
        search.Update();
        EXPECT_EQ(search.state, CSessionSearchClient::kSearching);
    });
    ASSERT_TRUE(RunUntilDone(a, [] { return UpdateGameSessionSearch(); }));
}

TEST(RoomListGrade, ProbeValuesAgainstLimits)
{
    struct Case {
        int32_t value, limit, grade;
    } cases[] = {
        {31980, 1, 1}, {32000, 1, 2}, {32000, 2, 1}, {263260, 5, 2}, {263240, 5, 1}, {166000, 4, 2}, {165980, 4, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(GradeProbeValue(c.value, c.limit), c.grade) << c.value << " " << c.limit;
}

TEST(RoomListGrade, WithoutSessionsTheListTimesOut)
{
    CSessionClientContext client;
    SessionClientBinding binding(client);
    CNetworkRoomList list;
    list.Start(CNetworkRoomList::kPlayerMatchRooms);
    EXPECT_EQ(list.Probe().state, CRoomOwnerProbe::kNoSessions);
    for (int frame = 0; frame < 599; ++frame) list.Update();
    EXPECT_EQ(list.ListState(), CNetworkRoomList::kListFilling);
    list.Update();
    EXPECT_EQ(list.ListState(), CNetworkRoomList::kListTimedOut);
    RoomListDisplayEntry order[32];
    EXPECT_EQ(list.GetDisplayOrder(order), 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.RateConnection(0, 0), CNetworkRoomList::kNotApplicable);
    EXPECT_EQ(list.GetRowProbeResult(0), 3);
}

// The connection watch belongs to each user's session client: one user's lost room latches that
// user's watch only.
TEST_F(SessionClientWorld, EachUserWatchesItsOwnRoom)
{
    ClientUser& a = Add("a");
    ClientUser& b = Add("b");
    for (ClientUser* user : {&a, &b}) {
        user->As([] {
            GetNetwork().Session().GetJoinedRoomManager().SetStatusWord(1, 0);
            StartConnectionWatch();
        });
    }
    a.As([] { GetNetwork().Session().GetJoinedRoomManager().SetStatusWord(-2, 7); });
    EXPECT_EQ(a.As([] { return PollConnectionWatch(); }), kWatchRoomLost);
    EXPECT_EQ(b.As([] { return PollConnectionWatch(); }), 0);
    EXPECT_EQ(b.As([] { return GetConnectionWatch().latchedError; }), 0);
    EXPECT_EQ(a.client.connectionWatch.errorDetail, 7);
    EXPECT_EQ(b.client.connectionWatch.enabled, 1);
}

TEST_F(SessionClientWorld, AttributeUpdateOwnerOnlyAndEmptyBlocks)
{
    ClientUser& a = Add("a");
    ClientUser& b = Add("b");
    a.As([] { SessionClient().sequence.StartCreate(); });
    ASSERT_TRUE(RunUntilDone(a, [] { return SessionClient().sequence.Update(); }));
    const std::string room = a.As([] { return std::string(GetNetwork().Session().GetJoinedRoomManager().SessionId()); });
    b.As([&] {
        GetNetwork().Session().SetTargetSessionId(room.c_str());
        SessionClient().sequence.StartJoin(2);
    });
    ASSERT_TRUE(RunUntilDone(b, [] { return SessionClient().sequence.Update(); }));

    // A member that joined cannot publish the session.
    b.As([] {
        UpdateSessionSearchAttributes(true, GetRoomSettingDraft(), GetCurrentRoomSettings());
        EXPECT_EQ(SessionClient().attributes.state, CSessionAttributeUpdate::kFailed);
        EXPECT_EQ(SessionClient().attributes.result, -1000);
    });
    // The owner publishes; the rule change and the room's new name (its properties) reach the
    // lobby data, and the room, not closed, still takes members.
    const auto lobbyProperties = [&room] {
        uint64_t lobby = 0;
        ParseSessionLobbyId(room.c_str(), &lobby);
        return CSteamLobby(lobby).GetData(kPropertiesKey);
    };
    const std::string createdProperties = a.As(lobbyProperties);
    GetRoomSettingDraft().ruleB = 3;
    const auto savedDraft = GetRoomSettingDraft();
    std::memset(GetRoomSettingDraft().name, 0, sizeof GetRoomSettingDraft().name);
    std::memcpy(GetRoomSettingDraft().name, "Renamed", 7);
    a.As([] { UpdateSessionSearchAttributes(true, GetRoomSettingDraft(), GetCurrentRoomSettings()); });
    ASSERT_TRUE(RunUntilDone(a, [] { return SessionClient().attributes.Update(); }));
    const std::string renamedProperties = a.As(lobbyProperties);
    EXPECT_NE(renamedProperties, createdProperties);
    EXPECT_EQ(renamedProperties.size(), 2u * (7 + 2)) << "the flag byte, the name and its terminator";
    std::memcpy(GetRoomSettingDraft().name, savedDraft.name, sizeof savedDraft.name);
    a.As([] {
        const CSessionAttributeUpdate& update = SessionClient().attributes;
        EXPECT_EQ(update.state, CSessionAttributeUpdate::kDone);
        EXPECT_EQ(update.DoneMask(), 7u);

        // A second update, not full, after one data request failed: only that one runs again.
        CSessionAttributeUpdate& again = SessionClient().attributes;
        again.sub[1] = CSessionAttributeUpdate::kSubFailed;
        UpdateSessionSearchAttributes(false, GetRoomSettingDraft(), GetCurrentRoomSettings());
        EXPECT_EQ(again.sub[0], CSessionAttributeUpdate::kSubDone);
        EXPECT_EQ(again.sub[1], CSessionAttributeUpdate::kSubRunning);
        EXPECT_EQ(again.sub[2], CSessionAttributeUpdate::kSubDone);
    });
    ASSERT_TRUE(RunUntilDone(a, [] { return SessionClient().attributes.Update(); }));
    a.As([] { EXPECT_EQ(SessionClient().attributes.state, CSessionAttributeUpdate::kDone); });
}

// A found session's rules as its owner published them.
int32_t PublishedRule(int32_t position, int rule)
{
    const CNpSessionDataBlock* ruleBlock = GetFoundSessionData(position, 0);
    const CNpSessionDataBlock* nameBlock = GetFoundSessionData(position, 1);
    CPlayerMatchRoomSettings settings;
    if (ruleBlock == nullptr || nameBlock == nullptr ||
        !settings.ReadBlocks(ruleBlock->data, ruleBlock->length, nameBlock->data, nameBlock->length)) {
        return -1;
    }
    return settings.rules[rule];
}

// Three users: a makes a player-match room, b finds and lists it, c joins it through a's
// invitation; a changes a rule that b's next search sees; everyone leaves.
TEST_F(SessionClientWorld, PlayerMatchRoomFoundListedJoinedAndLeft)
{
    world_.hub.SetLatencyMs(20);
    ClientUser& a = Add("a");
    ClientUser& b = Add("b");
    ClientUser& c = Add("c");
    GetRoomSettingDraft().maxMembers = 4;
    GetRoomSettingDraft().search.rankValue = 5;  // b's own rank lies within the room's 0 to 9
    a.As([] {
        GetCurrentRoomSettings().rules[12] = 1;
        SessionClient().sequence.StartCreate();
        OnlineMenuSessionOpenFlag() = 1;
    });
    ASSERT_TRUE(RunUntilDone(a, [] { return SessionClient().sequence.Update(); }));
    const std::string room = a.As([] {
        EXPECT_EQ(SessionClient().sequence.state, CSessionSequence::kDone);
        return std::string(GetNetwork().Session().GetJoinedRoomManager().SessionId());
    });

    // b finds the room and lists it once a's connection is measured.
    b.As([] { RequestGameSessionSearch(1); });
    ASSERT_TRUE(RunUntilDone(b, [] { return UpdateGameSessionSearch(); }));
    const int32_t resultsTaken = networkFrames_;
    CNetworkRoomList list;
    b.As([&] {
        EXPECT_EQ(GetSessionSearchFoundFlag(), 1);
        EXPECT_EQ(std::string(GetNetwork().Session().GetTargetSessionId()), room);
        ASSERT_EQ(GetFoundSessionCount(), 1);
        EXPECT_EQ(GetFoundSessionMaxMembers(0), 4);
        EXPECT_FALSE(IsFoundSessionFull(0));
        EXPECT_EQ(PublishedRule(0, 12), 1);
        list.Start(CNetworkRoomList::kPlayerMatchRooms);
    });
    RoomListDisplayEntry order[32] = {};
    int32_t listed = 0;
    for (int frame = 0; frame < 3000 && listed == 0; ++frame) {
        NetworkFrame();
        b.As([&] {
            list.Update();
            listed = list.GetDisplayOrder(order);
            if (listed == 1 && order[0].unavailable) listed = 0;
        });
    }
    ASSERT_EQ(listed, 1) << "probe state " << list.Probe().state << " row " << list.RowState(0);
    b.As([&] {
        EXPECT_EQ(order[0].row, 0);
        EXPECT_EQ(list.RowState(0), CNetworkRoomList::kRowPassed);
        EXPECT_EQ(list.GetRowProbeResult(0), 1);
        EXPECT_EQ(list.ListState(), CNetworkRoomList::kListReady);
    });

    // c accepts a's invitation: the join goes through the player session to the game session.
    c.As([&] {
        RequestPendingLobbyJoin(std::stoull(room));
        StartJoinTarget(1);
        SessionClient().sequence.StartJoin(1);
    });
    ASSERT_TRUE(RunUntilDone(c, [] { return SessionClient().sequence.Update(); }));
    c.As([&] {
        EXPECT_EQ(SessionClient().sequence.state, CSessionSequence::kDone) << SessionClient().sequence.GetFailureCode();
        EXPECT_EQ(std::string(GetNetwork().Session().PlayerSessions().SessionId()), room);
        EXPECT_EQ(std::string(GetNetwork().Session().GetJoinedRoomManager().SessionId()), room);
    });

    // a changes a rule and republishes; b's next search, 300 frames on, sees it.
    a.As([] {
        GetCurrentRoomSettings().rules[12] = 2;
        UpdateSessionSearchAttributes(true, GetRoomSettingDraft(), GetCurrentRoomSettings());
    });
    ASSERT_TRUE(RunUntilDone(a, [] { return SessionClient().attributes.Update(); }));
    a.As([] { EXPECT_EQ(SessionClient().attributes.state, CSessionAttributeUpdate::kDone); });
    b.As([] {
        RequestGameSessionSearch(2);
        EXPECT_EQ(SessionClient().search.state, CSessionSearchClient::kWaitingInterval);
    });
    // The next search starts no sooner than 300 network frames after the last results were taken.
    while (b.As([] { return SessionClient().search.state == CSessionSearchClient::kWaitingInterval; }) &&
           networkFrames_ - resultsTaken < 400) {
        NetworkFrame();
        b.As([] { UpdateGameSessionSearch(); });
    }
    EXPECT_EQ(networkFrames_ - resultsTaken, 300);
    ASSERT_TRUE(RunUntilDone(b, [] { return UpdateGameSessionSearch(); }));
    b.As([] { EXPECT_EQ(PublishedRule(0, 12), 2); });

    // Everyone leaves; nothing of any session stays busy.
    for (ClientUser* u : {&c, &b, &a}) {
        u->As([] { EndOnlineSession(); });
        ASSERT_TRUE(RunUntilDone(*u, [] { return IsOnlineSessionBusy(); }));
        u->As([] {
            EXPECT_EQ(OnlineMenuSessionOpenFlag(), 0);
            EXPECT_FALSE(GetNetwork().Session().HasJoinedSession());
            EXPECT_EQ(GetNetwork().Session().PlayerSessions().SessionId()[0], 0);
        });
    }
}

}  // namespace
