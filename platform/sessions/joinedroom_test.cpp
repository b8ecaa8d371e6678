/*
 * Exercises CGameSessionJoinedRoomManager through whole session lifetimes, with alice as the
 * creator and bob as the joiner. Each has a manager and a recording observer; the managers'
 * session work runs inside As, so it happens as that user, and world.Frame moves events between
 * users. Create has to run before Join, because Join takes the session id from alice's manager.
 * The tests then follow leaving, repeated members reads, the periodic touch, session messages and
 * repeated resets.
 */
#include "platform/sessions/joinedroom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sessions/sessionusers_test.h"
#include "platform/storefront/steamsession.h"

namespace {

// Keeps what the manager reports, in call order, so that a test can compare whole vectors: a
// duplicate or misplaced join or leave then fails just as a missing one does.
struct RecordingObserver : CGameSessionJoinedRoomManagerCallbackFuncs {
    int membersRead = 0;
    int32_t maxMembers = 0;
    uint64_t owner = 0;
    std::vector<uint64_t> joined;
    std::vector<uint64_t> left;
    void OnMembersRead() override { ++membersRead; }
    void OnMaxMembersRead(int32_t n) override { maxMembers = n; }
    void OnOwnerRead(const CNpAccountId& o) override { owner = o.id; }
    void OnMemberJoined(const CJoinedSessionAccountEntry& e, const CNpOnlineId&) override { joined.push_back(e.account.id); }
    void OnMemberLeft(const CJoinedSessionAccountEntry& e) override { left.push_back(e.account.id); }
};

struct JoinedRoomWorld : ::testing::Test {
    JoinedRoomWorld() : a(world.Add("alice")), b(world.Add("bob"))
    {
        a.As([&] { roomA = std::make_unique<CGameSessionJoinedRoomManager>(); });
        b.As([&] { roomB = std::make_unique<CGameSessionJoinedRoomManager>(); });
        // Both managers use local user number 1. What tells alice from bob is the As call around
        // the work, not this number.
        roomA->SetUser(1);
        roomA->SetObserver(&seenA);
        roomB->SetUser(1);
        roomB->SetObserver(&seenB);
    }
    ~JoinedRoomWorld() override
    {
        // Each manager is destroyed as its own user, and before the members below go: the managers
        // hold raw pointers to seenA and seenB, which would otherwise be destroyed first.
        a.As([&] { roomA.reset(); });
        b.As([&] { roomB.reset(); });
    }
    // Polls the manager as its user, with frames, until it settles.
    void Settle(SessionTestUser& user, CGameSessionJoinedRoomManager& room, const std::function<void()>& eachPoll = {})
    {
        for (int i = 0; i < 2500; ++i) {
            const bool busy = user.As([&] { return room.Poll(); });
            if (eachPoll) eachPoll();
            // An idle poll alone does not end the wait, since kPreparing and kEntered are only
            // steps on the way. With 2 ms of sleep a round, 2500 rounds last at least five
            // seconds; after that the loop just stops, so callers check the state themselves.
            if (!busy && room.State() != CGameSessionJoinedRoomManager::kPreparing &&
                room.State() != CGameSessionJoinedRoomManager::kEntered) {
                break;
            }
            world.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One more frame lets events raised by the last poll reach the other user, whose observer
        // the tests often check next.
        world.Frame();
    }
    // The request is fetched after PrepareCreate and filled in before StartCreate. A failed ASSERT
    // leaves only this helper, so the calling test still runs on.
    void Create()
    {
        ASSERT_TRUE(a.As([&] { return roomA->PrepareCreate(); }));
        auto* create = roomA->GetCreateRequest();
        create->SetLocalUser(1);
        create->SetPlatform();
        create->SetMaxPlayers(4);
        create->SetRoomType("PLAYER_MATCH");
        ASSERT_TRUE(a.As([&] { return roomA->StartCreate(); }));
        Settle(a, *roomA);
        ASSERT_EQ(roomA->State(), CGameSessionJoinedRoomManager::kInSession);
    }
    void Join()
    {
        ASSERT_TRUE(b.As([&] { return roomB->PrepareJoin(); }));
        roomB->GetJoinRequest()->SetLocalUser(1);
        roomB->GetJoinRequest()->SetSessionId(roomA->SessionId());
        ASSERT_TRUE(b.As([&] { return roomB->StartJoin(); }));
        Settle(b, *roomB);
        ASSERT_EQ(roomB->State(), CGameSessionJoinedRoomManager::kInSession);
    }
    // Has to be declared before a and b: members are initialised in declaration order, and both
    // references come from world.Add.
    SessionTestWorld world;
    SessionTestUser& a;
    SessionTestUser& b;
    std::unique_ptr<CGameSessionJoinedRoomManager> roomA, roomB;
    RecordingObserver seenA, seenB;
};

}  // namespace

TEST_F(JoinedRoomWorld, CreateJoinMembersAndLeave)
{
    Create();
    EXPECT_TRUE(roomA->IsOwner());
    EXPECT_EQ(seenA.membersRead, 1);
    EXPECT_EQ(seenA.maxMembers, 4);
    EXPECT_EQ(seenA.owner, a.Id());
    // The creator counts as a member too, so alice is reported as joined while she is still alone.
    EXPECT_EQ(seenA.joined, std::vector<uint64_t>{a.Id()});
    EXPECT_EQ(roomA->GetStatus(), 1);

    Join();
    EXPECT_FALSE(roomB->IsOwner());
    EXPECT_EQ(seenB.owner, a.Id());
    EXPECT_EQ(seenB.joined, (std::vector<uint64_t>{a.Id(), b.Id()}));
    // Alice heard bob enter from the lobby event, and said hello on the signaling channel.
    EXPECT_EQ(seenA.joined, (std::vector<uint64_t>{a.Id(), b.Id()}));
    uint32_t size = 0;
    EXPECT_TRUE(b.As([] { return GetStorefrontClient()->IsP2PPacketAvailable(nullptr, 10); }));
    (void)size;

    // Bob leaves: alice's list drops him.
    ASSERT_TRUE(b.As([&] { return roomB->StartLeave(); }));
    EXPECT_EQ(roomB->State(), CGameSessionJoinedRoomManager::kLeaving);
    Settle(b, *roomB);
    EXPECT_EQ(roomB->State(), CGameSessionJoinedRoomManager::kLeft);
    EXPECT_EQ(roomB->SessionId()[0], 0);
    EXPECT_EQ(seenA.left, std::vector<uint64_t>{b.Id()});

    // A manager that never entered a session has nothing to leave: it goes straight to kLeft, with
    // the reason in Error.
    CGameSessionJoinedRoomManager alone;
    alone.SetUser(1);
    alone.StartLeave();
    EXPECT_EQ(alone.State(), CGameSessionJoinedRoomManager::kLeft);
    EXPECT_EQ(alone.Error(), -974);
    // Create while already in a session.
    EXPECT_TRUE(a.As([&] { return roomA->PrepareCreate(); }));
    // PrepareCreate returned true although it was refused, so the return value is not enough; the
    // refusal shows in Error.
    EXPECT_EQ(roomA->Error(), -996);
}

TEST_F(JoinedRoomWorld, LeaveAskedWhileCreatingRunsOnceIdle)
{
    ASSERT_TRUE(a.As([&] { return roomA->PrepareCreate(); }));
    auto* create = roomA->GetCreateRequest();
    create->SetLocalUser(1);
    create->SetPlatform();
    create->SetMaxPlayers(2);
    create->SetRoomType("RANK_MATCH");
    ASSERT_TRUE(a.As([&] { return roomA->StartCreate(); }));
    // The leave is accepted but only noted: LeavePending turns true while the state stays at
    // kPreparing, so the create is not cut short.
    EXPECT_TRUE(a.As([&] { return roomA->StartLeave(); }));
    EXPECT_TRUE(roomA->LeavePending());
    EXPECT_EQ(roomA->State(), CGameSessionJoinedRoomManager::kPreparing);
    Settle(a, *roomA);  // reaches the session
    Settle(a, *roomA);  // the next poll starts the leave, and it ends
    EXPECT_EQ(roomA->State(), CGameSessionJoinedRoomManager::kLeft);
    EXPECT_FALSE(roomA->LeavePending());
    EXPECT_EQ(a.As([] { return GetSteamSessionManager().EnteredLobby(); }), 0u);
}

TEST_F(JoinedRoomWorld, MembersReadRepeatsAtMostThirtyTimes)
{
    ASSERT_TRUE(a.As([&] { return roomA->PrepareCreate(); }));
    auto* create = roomA->GetCreateRequest();
    create->SetLocalUser(1);
    create->SetPlatform();
    create->SetMaxPlayers(2);
    create->SetRoomType("RANK_MATCH");
    ASSERT_TRUE(a.As([&] { return roomA->StartCreate(); }));
    // Someone leaves during every members read.
    Settle(a, *roomA, [&] {
        if (roomA->State() == CGameSessionJoinedRoomManager::kReadingMembers) a.As([&] { roomA->OnMemberLeftLobby(12345); });
    });
    EXPECT_EQ(roomA->State(), CGameSessionJoinedRoomManager::kInSession);
    // Equals kMembersReadRepeats. Without that cap, members leaving during each read would keep
    // the manager in kReadingMembers and it would never reach kInSession.
    EXPECT_EQ(roomA->MembersReadRepeats(), 30);
}

TEST_F(JoinedRoomWorld, TouchStartsOnUpdate10801AndGivesUpAfterFiveFailures)
{
    Create();
    a.As([&] {
        // kTouchInterval is 10800 updates and the touch starts on the one after: 10800 calls start
        // nothing, call 10801 starts the first request.
        for (int i = 0; i < 10800; ++i) roomA->UpdateBackground();
        EXPECT_EQ(roomA->TouchRequestsStarted(), 0);
        roomA->UpdateBackground();
        EXPECT_EQ(roomA->TouchRequestsStarted(), 1);
        // Touch has no service here and ends -1: the fifth failure in a row gives up.
        for (int i = 0; i < 200000 && roomA->TouchError() == 0; ++i) {
            // The pause applies only in state 2, where further updates wait on the request;
            // without it the loop could use up its 200000 rounds before the requests end.
            roomA->UpdateBackground();
            if (roomA->TouchState() == 2) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    EXPECT_EQ(roomA->TouchError(), -970);
    // kTouchFailureLimit is 4, so four failures are tolerated and the fifth stops the touching,
    // leaving the state at 0.
    EXPECT_EQ(roomA->TouchRequestsStarted(), 5);
    EXPECT_EQ(roomA->TouchState(), 0);

    // A joiner never touches.
    Join();
    b.As([&] {
        // Goes past update 10801, where the owner's first touch starts, so a count of zero comes
        // from bob's role and not from stopping too early.
        for (int i = 0; i < 10802; ++i) roomB->UpdateBackground();
    });
    EXPECT_EQ(roomB->TouchRequestsStarted(), 0);
}

TEST_F(JoinedRoomWorld, SessionMessagesAndTheirRecentTargets)
{
    Create();
    Join();
    CNpAccountId bob = SetAccountIdRecord(b.Id(), 4);
    // Accounts returns a copy, so the index found here stays valid for this list even if members
    // change meanwhile.
    const CJoinedSessionAccountList accounts = roomA->Accounts();
    const int index = accounts.FindAccount(bob, nullptr);
    ASSERT_GE(index, 0);
    const uint64_t joinTime = accounts.entries[index].joinTime;
    bob.word = accounts.entries[index].account.word;
    a.As([&] {
        EXPECT_EQ(roomA->SendSessionMessage(bob, joinTime, 1), 0);
        // The repeat to the same target also returns 0 but starts no second request, hence the
        // count of 1 below.
        EXPECT_EQ(roomA->SendSessionMessage(bob, joinTime, 1), 0);
    });
    EXPECT_EQ(roomA->MessageRequestsStarted(), 1);
    EXPECT_TRUE(roomA->HasActiveMessages());

    // The 24-byte chat names bob: his session reads as lost (-2) with -984, sent by the owner.
    for (int i = 0; i < 50 && roomB->GetStatus() != -2; ++i) {
        // Only alice's manager is driven here. Bob's is not polled, so his status has to change
        // through the event that world.Frame delivers.
        a.As([&] { roomA->UpdateBackground(); });
        world.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(roomB->GetStatus(), -2);
    EXPECT_EQ(roomB->Error(), -984);

    // Ring of 30: after 30 new targets the index is back at 0.
    a.As([&] {
        CNpAccountId first = SetAccountIdRecord(1000, 4);
        roomA->SendSessionMessage(first, 0, 0);
        EXPECT_TRUE(roomA->WasRecentTarget(1000));
        // Sends to 1001 up to 1029, which is 29 targets after 1000, and 1000 is then expected to
        // be forgotten. In the same way 2000 is the 29th target after 1001 (1002 to 1029 are 28),
        // so 1001 drops out next.
        for (uint64_t i = 1; i < 30; ++i) roomA->SendSessionMessage(SetAccountIdRecord(1000 + i, 4), 0, 0);
        EXPECT_FALSE(roomA->WasRecentTarget(1000));
        roomA->SendSessionMessage(SetAccountIdRecord(2000, 4), 0, 0);
        EXPECT_TRUE(roomA->WasRecentTarget(2000));
        EXPECT_FALSE(roomA->WasRecentTarget(1001));
    });
}

TEST_F(JoinedRoomWorld, ChatFromANonOwnerOrNamingAnotherUserIsIgnored)
{
    Create();
    Join();
    SessionTestUser& c = world.Add("carol");
    std::unique_ptr<CGameSessionJoinedRoomManager> roomC;
    c.As([&] { roomC = std::make_unique<CGameSessionJoinedRoomManager>(); });
    // No observer is set for carol, so this also runs a join with a null observer.
    roomC->SetUser(1);
    ASSERT_TRUE(c.As([&] { return roomC->PrepareJoin(); }));
    roomC->GetJoinRequest()->SetLocalUser(1);
    roomC->GetJoinRequest()->SetSessionId(roomA->SessionId());
    ASSERT_TRUE(c.As([&] { return roomC->StartJoin(); }));
    Settle(c, *roomC);

    const uint64_t lobby = a.As([] { return GetSteamSessionManager().EnteredLobby(); });
    auto chat = [&](SessionTestUser& from, uint64_t named) {
        // Builds the message by hand: bytes 0 to 7 stay zero, 8 to 15 hold the lobby id and 16 to
        // 23 the id of the named user.
        uint8_t message[24] = {};
        std::memcpy(message + 8, &lobby, 8);
        std::memcpy(message + 16, &named, 8);
        from.As([&] { GetStorefrontClient()->SendLobbyChatMsg(lobby, message, sizeof message); });
        world.Frame();
    };
    chat(c, b.Id());  // carol does not own the session
    chat(a, c.Id());  // names carol, not bob
    EXPECT_NE(roomB->GetStatus(), -2);
    EXPECT_EQ(roomC->GetStatus(), -2) << "the owner's chat named carol";
    // The same layout from the owner, now naming bob, does take effect. This shows that the two
    // earlier chats were ignored for their sender and their named user, not for their form.
    chat(a, b.Id());
    EXPECT_EQ(roomB->GetStatus(), -2);
    // The fixture's destructor resets only alice's and bob's managers, so carol's is destroyed
    // here, as carol.
    c.As([&] { roomC.reset(); });
}

// Reset again (as a later close-and-reset does): lobby events still arrive once.
TEST_F(JoinedRoomWorld, ResetDoesNotRegisterTheLobbyHandlersTwice)
{
    a.As([&] {
        // CloseAndReset already calls Reset, so the next line makes it two resets in a row before
        // the session is created.
        roomA->CloseAndReset();
        roomA->Reset();
    });
    roomA->SetUser(1);
    roomA->SetObserver(&seenA);
    Create();
    Join();
    EXPECT_EQ(seenA.joined, (std::vector<uint64_t>{a.Id(), b.Id()}));
    // One hello per entering member.
    int hellos = 0;
    // AddAccount turns away an account that is already listed, so the joined list alone could hide
    // a handler that ran twice. The hellos are counted as well: bob drains channel 10 and adds one
    // for each packet sent by alice.
    b.As([&] {
        uint8_t packet[32];
        uint32_t size = 0;
        uint64_t from = 0;
        while (GetStorefrontClient()->ReadP2PPacket(packet, sizeof packet, &size, &from, 10)) hellos += from == a.Id();
    });
    EXPECT_EQ(hellos, 1);
}
