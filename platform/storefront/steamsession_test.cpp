/*
 * Exercises the hex text helpers on their own, and lobby data, session events and the game packet
 * gate against an in-process storefront hub. Code passed to a user's As works with that user's
 * client and session manager, so an id another user needs is copied out into a local of the test.
 * Results and events reach the manager when callbacks run, which is why SteamAPI_RunCallbacks
 * stands between an action and the checks of its effect. The last test swaps the transport so that
 * callbacks run inside the request itself.
 */
#include "platform/storefront/steamsession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "platform/storefront/p2pread.h"
#include "platform/sessions/sessionusers_test.h"
#include "platform/storefront/steam.h"

TEST(HexText, EncodesAndRefusesHostileText)
{
    // Three bytes need 2 x 3 + 1 = 7 characters with the terminator, so 8 are enough.
    char text[8];
    const uint8_t ab[] = {'a', 'b', 0xFF};
    BytesToHexText(text, sizeof text, ab, 3);
    EXPECT_STREQ(text, "6162ff");

    // The filler 9 shows how far the decoder writes: four digits make two bytes, so out[2] must
    // keep its 9.
    uint8_t out[4] = {9, 9, 9, 9};
    ASSERT_TRUE(HexTextToBytes(out, sizeof out, "0A0b"));
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0x0B);
    EXPECT_EQ(out[2], 9);

    // Each text breaks a single rule: "zz" and "-1" have an even length and would fit, so only the
    // digit check can refuse them, and the 3000 valid digits would make 1500 bytes for a buffer of
    // 4.
    struct Case {
        const char* why;
        std::string text;
    } hostile[] = {
        {"odd", "abc"},
        {"longer than the destination", std::string(3000, 'a')},
        {"not hexadecimal", "zz"},
        {"sign", "-1"},
    };
    for (const Case& c : hostile) {
        uint8_t buffer[4] = {1, 2, 3, 4};
        EXPECT_FALSE(HexTextToBytes(buffer, sizeof buffer, c.text.c_str())) << c.why;
        EXPECT_EQ(buffer[0], 1) << c.why;  // nothing written
    }
}

TEST(SteamLobby, DataOwnerAndNonLobbyAnswers)
{
    SessionTestWorld world;
    SessionTestUser& a = world.Add("a");
    a.As([&] {
        host::store::Client& client = *GetStorefrontClient();
        uint64_t lobby = 0;
        // The lobby id stays 0 until the callbacks below deliver the call result. The member limit
        // of 4 is what the index check further down relies on.
        client.SetCallResult(client.CreateLobby(2, 4), [&](const host::store::Event& e) { lobby = e.id[0]; });
        SteamAPI_RunCallbacks();
        const CSteamLobby l(lobby);
        ASSERT_TRUE(l.IsLobby());
        ASSERT_TRUE(l.SetDataInt("n", -5));
        EXPECT_EQ(l.GetData("n"), "-5");
        EXPECT_EQ(l.GetDataInt("n"), -5);
        // A missing key reads as empty text and gives 0, while -1 is kept for an id that is no
        // lobby, as checked below.
        EXPECT_EQ(l.GetDataInt("missing"), 0);
        // The owner is written as raw text instead of through SetOwnerId, so the base prefixes are
        // put to the test: "010" must be read as octal 8, not as ten.
        for (auto [text, id] : {std::pair{"0x10", 16ull}, {"010", 8ull}, {"42", 42ull}}) {
            l.SetData(kRoomOwnerIdKey, text);
            EXPECT_EQ(l.GetOwnerId(), id) << text;
        }
        EXPECT_EQ(l.GetMemberCount(), 1);
        EXPECT_EQ(l.GetMemberByIndex(0), a.Id());
        EXPECT_EQ(l.GetMemberByIndex(4), 0u);  // at the member limit

        const CSteamLobby user(a.Id());  // a user id is no lobby
        EXPECT_FALSE(user.IsLobby());
        EXPECT_EQ(user.GetMemberCount(), -1);
        EXPECT_EQ(user.GetDataInt("n"), -1);
        EXPECT_EQ(user.GetOwnerId(), ~0ull);
        EXPECT_FALSE(user.SetData("n", "1"));

        SteamSessionManager& m = GetSteamSessionManager();
        // Gives the manager a current lobby that a refused LeaveLobby must leave in place.
        m.SetCurrentLobby(lobby);
        EXPECT_FALSE(m.LeaveLobby(a.Id()));
        EXPECT_EQ(m.CurrentLobby(), lobby);
    });
}

TEST(SteamSessionManagerEvents, JoinRequestsChatAndPendingJoin)
{
    SessionTestWorld world;
    SessionTestUser& a = world.Add("a");
    SessionTestUser& b = world.Add("b");
    uint64_t lobby = 0;
    a.As([&] {
        SteamSessionManager& m = GetSteamSessionManager();
        uint64_t call = 0;
        ASSERT_TRUE(m.CreateLobby(4, &call));
        EXPECT_TRUE(m.IsBusy());
        SteamAPI_RunCallbacks();
        EXPECT_FALSE(m.IsBusy());
        lobby = m.EnteredLobby();
        EXPECT_EQ(m.CallLobby(call), lobby);
    });
    // An ASSERT inside the lambda returns from the lambda only, so the id is checked again here
    // before b depends on it.
    ASSERT_TRUE(host::store::IsLobbyId(lobby));

    b.As([&] {
        SteamSessionManager& m = GetSteamSessionManager();
        std::vector<int> seen;
        // Both handlers push the number of their event kind, so seen records kinds in order of
        // arrival. The address of seen doubles as the user key by which RemoveListeners finds
        // them.
        m.AddListener(SteamSessionManager::kJoinRequested, [&](void*, const host::store::Event&) { seen.push_back(0); }, &seen);
        m.AddListener(SteamSessionManager::kChatMessage, [&](void*, const host::store::Event&) { seen.push_back(2); }, &seen);

        // An invitation to an id that is no lobby is ignored; a real one becomes the pending join.
        world.hub.SendInvitation(a.Id(), b.Id(), a.Id());
        SteamAPI_RunCallbacks();
        EXPECT_TRUE(seen.empty());
        EXPECT_FALSE(IsLobbyJoinRequested());
        world.hub.SendInvitation(a.Id(), b.Id(), lobby);
        SteamAPI_RunCallbacks();
        EXPECT_EQ(seen, std::vector<int>{0});
        EXPECT_TRUE(IsLobbyJoinRequested());
        // The invitation alone sets the current lobby; b enters it only after JoinLobby further
        // down.
        EXPECT_EQ(m.CurrentLobby(), lobby);
        EXPECT_EQ(std::string(GetPendingLobbyIdText()), std::to_string(lobby));
        EXPECT_TRUE(IsLobbyPending());
        plx::Steam::GetInstance().StartStorefront();
        RequestPendingLobbyJoin(lobby);
        SteamAPI_RunCallbacks();
        // The two states end separately: the pending lobby once its data has arrived, the join
        // request only when ClearLobbyJoinRequest is called.
        EXPECT_FALSE(IsLobbyPending());  // its data arrived
        EXPECT_TRUE(IsLobbyJoinRequested());
        ClearLobbyJoinRequest();
        EXPECT_FALSE(IsLobbyJoinRequested());

        uint64_t call = 0;
        ASSERT_TRUE(m.JoinLobby(lobby, &call));
        SteamAPI_RunCallbacks();
        EXPECT_EQ(m.EnteredLobby(), lobby);
        // b receives its own chat message, and the length 2 leaves out the terminator. The 0 still
        // in seen comes from the earlier invitation.
        GetStorefrontClient()->SendLobbyChatMsg(lobby, "hi", 2);
        SteamAPI_RunCallbacks();
        EXPECT_EQ(seen, (std::vector<int>{0, 2}));
        EXPECT_EQ(m.ChatLength(), 2);
        // The handlers refer to the local seen, so they must be gone before this lambda returns.
        m.RemoveListeners(&seen);
        plx::Steam::GetInstance().StopStorefront();
    });
}

// Game packets (channels 0 and 1) come only from lobby co-members; probes come from anyone.
TEST(SteamSessionManagerEvents, GamePacketsOnlyFromLobbyCoMembers)
{
    SessionTestWorld world;
    SessionTestUser& a = world.Add("a");
    SessionTestUser& member = world.Add("member");
    SessionTestUser& stranger = world.Add("stranger");
    uint64_t lobby = 0;
    a.As([&] {
        SteamSessionManager& m = GetSteamSessionManager();
        m.CreateLobby(4);
        SteamAPI_RunCallbacks();
        lobby = m.EnteredLobby();
    });
    member.As([&] {
        GetStorefrontClient()->JoinLobby(lobby);
        SteamAPI_RunCallbacks();
    });
    const uint8_t payload[4] = {1, 2, 3, 4};
    // The stranger sends first, so without the gate its packet would be the first one read. Two
    // senders on three channels make six packets: two refused, two game packets from the member
    // and two probes.
    for (SessionTestUser* sender : {&stranger, &member}) {
        sender->As([&] {
            for (int channel : {0, 1, 20}) GetStorefrontClient()->SendP2PPacket(a.Id(), payload, 4, host::store::kReliable, channel);
        });
    }
    a.As([&] {
        uint8_t buffer[16];
        uint64_t sender = 0;
        EXPECT_EQ(ReadP2PPacketRaw(buffer, sizeof buffer, &sender), 4u);
        EXPECT_EQ(sender, member.Id());
        EXPECT_EQ(ReadP2PPacketRaw(buffer, sizeof buffer, &sender), 0u);
        uint32_t size = 0;
        // Channel 1 is read straight from the client and still skips the stranger, so the gate
        // does not depend on ReadP2PPacketRaw.
        ASSERT_TRUE(GetStorefrontClient()->ReadP2PPacket(buffer, sizeof buffer, &size, &sender, 1));
        EXPECT_EQ(sender, member.Id());
        int probes = 0;
        while (GetStorefrontClient()->ReadP2PPacket(buffer, sizeof buffer, &size, &sender, 20)) ++probes;
        EXPECT_EQ(probes, 2);
        EXPECT_EQ(GetStorefrontClient()->PacketsRefusedByGate(), 2u);
    });
}

TEST(SteamSessionManagerEvents, CommandLineLobbyIsThePendingJoin)
{
    SessionTestWorld world;
    SessionTestUser& a = world.Add("a");
    a.As([&] {
        // A well-formed lobby id is enough: no lobby is created here and no callbacks run, so the
        // pending state must be set within the call itself.
        const uint64_t lobby = host::store::MakeLobbyId(77);
        JoinLobbyFromCommandLine(lobby);
        EXPECT_TRUE(IsLobbyJoinRequested());
        EXPECT_EQ(GetSteamSessionManager().CurrentLobby(), lobby);
        EXPECT_EQ(PendingLobbyId(), lobby);
        ClearLobbyJoinRequest();
        EXPECT_FALSE(IsLobbyJoinRequested());
    });
}

namespace {

// A transport to the in-process hub that runs its client's callbacks once the hub has answered
// and before the answer reaches the caller, as the game thread may run a frame while a request
// thread still waits for its answer.
class CallbacksBeforeTheAnswer : public host::store::Transport {
public:
    // The client owns its transport and so is built after it; the shared pointer is filled in
    // later and stays null until then.
    CallbacksBeforeTheAnswer(host::store::Hub& hub, uint32_t session, std::shared_ptr<std::atomic<host::store::Client*>> client)
        : hub_(hub), session_(session), client_(std::move(client))
    {
    }
    ~CallbacksBeforeTheAnswer() override { hub_.Logout(session_, false); }
    bool Call(const std::vector<uint8_t>& request, std::vector<uint8_t>* reply) override
    {
        // The hub must handle the request first, since that queues the event which RunCallbacks
        // then delivers on the calling thread, before this call returns. A lock held across the
        // request and taken again in a handler would block here.
        const bool ok = hub_.Handle(session_, request, reply);
        if (host::store::Client* client = client_->load()) client->RunCallbacks();
        return ok;
    }

private:
    host::store::Hub& hub_;
    uint32_t session_;
    std::shared_ptr<std::atomic<host::store::Client*>> client_;
};

}  // namespace

// The service queues a lobby's data update ahead of the answer to its request; an update handled
// before the answer came ends the wait for that lobby's data all the same.
TEST(SteamSessionManagerEvents, LobbyDataUpdateHandledBeforeTheAnswerEndsTheWait)
{
    SessionTestWorld world;
    SessionTestUser& owner = world.Add("owner");
    uint64_t lobby = 0;
    owner.As([&] {
        GetSteamSessionManager().CreateLobby(4);
        SteamAPI_RunCallbacks();
        lobby = GetSteamSessionManager().EnteredLobby();
    });
    ASSERT_TRUE(host::store::IsLobbyId(lobby));

    const host::store::Hub::Credentials reader = world.hub.RegisterUser("reader");
    auto target = std::make_shared<std::atomic<host::store::Client*>>(nullptr);
    // The same shared pointer routes hub events to the client; events that arrive before it is set
    // are dropped.
    const uint32_t session = world.hub.Login(reader.id, reader.secret, [target](const host::store::Event& e) {
        if (host::store::Client* client = target->load()) client->PostEvent(e);
    }, nullptr);
    ASSERT_NE(session, 0u);
    // Declared after the world, so the client and its transport, which logs out of the hub when
    // destroyed, go before the hub does.
    OnlineContext context;
    context.client = std::make_unique<host::store::Client>(std::make_unique<CallbacksBeforeTheAnswer>(world.hub, session, target),
                                                           reader.id, "reader", 1750);
    target->store(context.client.get());
    OnlineContextBinding binding(context);
    SteamSessionManager& m = GetSteamSessionManager();
    // The update is handled inside this call, so the wait must be recorded before the request is
    // sent. Recorded after the answer, it would have no update left to end it.
    ASSERT_TRUE(m.RequestLobbyData(lobby));
    EXPECT_FALSE(m.IsLobbyDataPending(lobby)) << "the update came before the answer";
    // A lobby the service does not know is refused, and nothing stays pending for it.
    EXPECT_FALSE(m.RequestLobbyData(owner.Id()));
    EXPECT_FALSE(m.IsLobbyDataPending(owner.Id()));
}
