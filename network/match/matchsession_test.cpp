/*
 * Plays one side of a one-to-one match against hand-written packets and checks how the session
 * answers, times out, links, confirms, runs and closes. The match fixture binds player A to the
 * test thread, puts A and B in the member list, hands B's packets to the session's hooks and reads
 * what A sent from B's client, while calls to UpdateMatchSession stand for game frames. The room
 * fixture instead catches outgoing room messages in a list. The last two tests use no fixture and
 * check the saved words and the colour clash. Much of the state is reached through global
 * accessors, so set-up and clean-up have to reset it.
 */
#include "network/match/matchsession.h"
#include "network/match/selectcursor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "network/transport/blocktransfer.h"
#include "network/match/matchrecords.h"
#include "network/match/matchseries.h"
#include "network/match/peerhandshake.h"
#include "network/profile/networkprofile.h"
#include "network/match/onlineflags.h"
#include "network/room/networkroom.h"
#include "network/room/roombattle.h"
#include "network/transport/reliablechannel.h"
#include "platform/storefront/networkhub.h"
#include "platform/storefront/onlinecontext.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads four bytes from p, starting at index at, as a big-endian number: {0, 0, 1, 0} gives 256.
// The range is not checked, so the caller must know that at + 3 lies inside p.
uint32_t MatchSessionBe32(const Bytes& p, size_t at)
{
    // The bytes are widened to uint32_t before the shift; as plain int, a first byte of 128 or
    // more would be shifted into the sign bit.
    return uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3];
}

// A (the local user, bound to the test thread) plays B, who is a member of A's session; C is
// a stranger. B's side is played by hand-written packets.
struct MatchFixture : ::testing::Test {
    // The binding to A is a member and so already stands when this body runs, which means the
    // accessors used here work under A's context. The channel and session are reset before the
    // member list is filled, so a test starts idle with a known session.
    MatchFixture()
    {
        // The clients have to be connected before the member list is built, because A() and B()
        // read their ids through these pointers.
        a.client = hub.Connect("a");
        b.client = hub.Connect("b");
        c.client = hub.Connect("c");
        CReliableChannel::InitAllRings();
        GetMatchChannel().Reset();
        ShutdownMatchSession();
        CConnectSessionMemberList& members = MatchMembers();
        members.Clear();
        // The session's members: A itself and B.
        members.SetLocalMember(CSessionAccountEntry{A(), 1, 0}, CNpOnlineId());
        // A is entered as a member as well as the local member. C is left out on purpose, which
        // makes it the stranger in the tests.
        members.AddMember(CSessionAccountEntry{A(), 1, 0}, CNpOnlineId());
        members.AddMember(CSessionAccountEntry{B(), 1, 0}, CNpOnlineId());
    }
    ~MatchFixture() override
    {
        // The hooks object is a member of this fixture, so the packet layer must let go of it
        // before it is destroyed. The rest of the body still runs with A's context bound.
        SetPacketLayerHooks(nullptr);
        ShutdownMatchSession();
        GetMatchChannel().Reset();
        ResetBlockTransfer();
        MatchMembers().Clear();
    }
    uint64_t A() { return a.client->GetSteamID(); }
    uint64_t B() { return b.client->GetSteamID(); }
    uint64_t C() { return c.client->GetSteamID(); }
    // Looks B up anew on each call, so the reference fits the list as it stands. The index is used
    // unchecked: B must be in the list, so don't call this after B has been removed.
    CConnectSessionMember& MemberB() { return MatchMembers().members[MatchMembers().FindSessionMemberIndex(B())]; }
    // Writes a measured ping straight into B's member record, in microseconds, so no probe has to
    // travel. The peer state and the ping flag are set along with the value, since a reachable B
    // without a ping does not get a link.
    void GiveBPing(int32_t ping)
    {
        MemberB().peerInfo.peerState = 1;
        MemberB().peerInfo.lineSpec.hasPing = 1;
        MemberB().peerInfo.lineSpec.ping = ping;
    }

    // Hands a packet directly to the match hooks, past the dispatcher. The sender is given apart
    // from the account written in the bytes, so a test can let C claim to be B. The bytes must fit
    // the packet's data buffer.
    void Deliver(uint64_t sender, const Bytes& bytes)
    {
        ReceivedPacket p;
        p.sender = sender;
        std::memcpy(p.data, bytes.data(), bytes.size());
        p.length = uint32_t(bytes.size());
        // The handlers expect the read position after the type byte, which the dispatcher would
        // otherwise have consumed.
        p.position = 1;
        // The receive handlers are to be called with the network mutex held, so the lock spans the
        // call.
        std::lock_guard lock(NetworkMutex());
        hooks.OnMatchPacket(p);
    }
    // Builds the nine bytes the connect and ping packets share: the type, then the account id with
    // its highest byte first (shift 56 down to 0).
    static Bytes Header(uint8_t type, uint64_t account)
    {
        Bytes out{type};
        for (int i = 7; i >= 0; --i) out.push_back(uint8_t(account >> (8 * i)));
        return out;
    }
    // A player match request is 11 bytes: the nine-byte header and a big-endian serial. The
    // default serial 7 comes back in byte 11 of the answer.
    Bytes PlayerRequest(uint64_t account, uint16_t serial = 7)
    {
        Bytes out = Header(kPacketMatchConnectRequest, account);
        out.insert(out.end(), {uint8_t(serial >> 8), uint8_t(serial)});
        return out;
    }
    // A reply is 14 bytes, with the result in byte 9. The tests use 0 for refused, 1 for accepted
    // and 2 for not available yet; the remaining bytes stay zero.
    Bytes Reply(uint64_t account, uint8_t result)
    {
        Bytes out = Header(kPacketMatchConnectReply, account);
        out.insert(out.end(), {result, 0, 0, 0, 0});
        return out;
    }
    // Takes the packets waiting for this client out of its queue and returns them in order. Since
    // reading removes them, tests also call it just to discard earlier traffic before counting.
    std::vector<Bytes> Drain(host::store::Client& client)
    {
        std::vector<Bytes> packets;
        uint32_t size = 0;
        while (client.IsP2PPacketAvailable(&size, 0)) {
            Bytes data(size);
            uint64_t from = 0;
            client.ReadP2PPacket(data.data(), size, &size, &from, 0);
            packets.push_back(data);
        }
        return packets;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) UpdateMatchSession();
    }
    // A player match with B, linked and running (B's request answered, its packets drained).
    void StartRunningPlayerMatch()
    {
        MatchSession& s = GetMatchSession();
        s.onlineMode = 2;
        // With the summary exchange on, the session would stop in the exchange state after linking
        // and wait for B's profile; switching it off lets it go straight to running.
        s.summaryExchange = 0;
        GiveBPing(10000);
        // Role 0 is the side that waits for a request, so B's packet below is what brings the link
        // up.
        StartMatchConnect(0, B());
        UpdateMatchSession();  // the readiness test finds B's member slot
        Deliver(B(), PlayerRequest(B()));
        Drain(*b.client);
    }

    // The hub is declared before the contexts and the binding after them. Members are destroyed in
    // reverse order, so the binding goes first and the hub outlives the clients connected to it.
    host::store::Hub hub;
    OnlineContext a, b, c;
    OnlineContextBinding binding{a};
    MatchSessionPacketHooks hooks;
};

}  // namespace

TEST_F(MatchFixture, WaitingSideAnswersTwoUntilThePingThenLinks)
{
    MatchSession& s = GetMatchSession();
    s.onlineMode = 2;
    s.summaryExchange = 0;
    // The room's serial is given before the connect starts; it comes back further down as the
    // match seed.
    ResetMatchWithRoomSeed(4242);
    StartMatchConnect(0, B());
    ASSERT_EQ(s.state, kMatchWaitRequest);
    UpdateMatchSession();

    // Reachable but no ping yet: answered 2, nothing changes.
    MemberB().peerInfo.peerState = 1;
    Deliver(B(), PlayerRequest(B()));
    auto sent = Drain(*b.client);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 14u);
    // The reply carries the account of the side that answers, A, and not that of the requester.
    EXPECT_EQ(GetBigEndian64(sent[0].data() + 1), A());
    EXPECT_EQ(sent[0][9], 2);
    EXPECT_EQ(sent[0][11], 7);
    EXPECT_EQ(s.state, kMatchWaitRequest);

    // Another account, a stranger declaring B, or a wrong length: no link.
    GiveBPing(40000);
    // B has its ping by now, so a missing ping can't be what stops these three packets. C asking
    // in its own name is refused with 0, while a false account or a wrong length gets no answer at
    // B.
    Deliver(C(), PlayerRequest(C()));
    EXPECT_EQ(Drain(*c.client)[0][9], 0);
    Deliver(C(), PlayerRequest(B()));
    Bytes longer = PlayerRequest(B());
    // One extra byte makes the request 12 bytes long instead of the 11 a player match expects.
    longer.push_back(0);
    Deliver(B(), longer);
    EXPECT_TRUE(Drain(*b.client).empty());
    EXPECT_FALSE(s.stream.IsLinkUp());

    // With the ping: answered 1, the link is up and the waiting (second) player plays side 1.
    Deliver(B(), PlayerRequest(B()));
    sent = Drain(*b.client);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][9], 1);
    EXPECT_TRUE(s.stream.IsLinkUp());
    EXPECT_EQ(s.state, kMatchRunning);
    EXPECT_EQ(s.stream.localSide, 1);
    EXPECT_EQ(s.stream.remoteSide, 0);
    EXPECT_EQ(s.stream.matchSeed, 4242u);
    EXPECT_EQ(s.stream.inputDelay, 2);  // 40,000 us: class 4, value 4
    // A repeated request from the linked opponent is answered 1 again.
    Deliver(B(), PlayerRequest(B()));
    EXPECT_EQ(Drain(*b.client)[0][9], 1);
}

// B stays silent and has no ping. The wait lasts through 600 frames and the next one turns it into
// error -991, so the limit is checked on both of its sides.
TEST_F(MatchFixture, SilentOpponentEndsInErrorAfter601Frames)
{
    MatchSession& s = GetMatchSession();
    s.onlineMode = 2;
    StartMatchConnect(0, B());
    Frames(600);
    EXPECT_EQ(s.state, kMatchWaitRequest);
    UpdateMatchSession();
    EXPECT_EQ(s.state, kMatchError);
    EXPECT_EQ(s.errorCode, -991);
    EXPECT_EQ(s.errorDetail, 0);
}

TEST_F(MatchFixture, RequesterSendsEvery31FramesAndLinksOnTheReply)
{
    MatchSession& s = GetMatchSession();
    s.onlineMode = 2;
    s.summaryExchange = 0;
    // Role 1 makes A the requester: it first waits until B's record shows a ping and then sends.
    StartMatchConnect(1, B());
    UpdateMatchSession();  // B not reachable: still waiting
    EXPECT_EQ(s.subState, kStepAwaitingOpponent);
    GiveBPing(10000);
    // The frame that finds B reachable also sends the first request, so there is one packet to
    // read at once.
    UpdateMatchSession();
    EXPECT_EQ(s.subState, kStepRequesting);
    auto sent = Drain(*b.client);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 11u);
    // After a request, 30 frames pass in silence and the 31st sends the next one.
    Frames(30);
    EXPECT_TRUE(Drain(*b.client).empty());
    UpdateMatchSession();
    EXPECT_EQ(Drain(*b.client).size(), 1u);

    // A reply from a stranger declaring B, or "not available", changes nothing; 1 links.
    Deliver(C(), Reply(B(), 1));
    // Result 2 leaves the requester sending, in contrast to result 0, which ends the attempt in
    // the next test.
    Deliver(B(), Reply(B(), 2));
    EXPECT_EQ(s.state, kMatchSendRequest);
    Deliver(B(), Reply(B(), 1));
    EXPECT_EQ(s.state, kMatchRunning);
    // The requester is the room's first player: side 0.
    EXPECT_EQ(s.stream.localSide, 0);
    EXPECT_EQ(s.stream.remoteSide, 1);
}

// A reply of 0 is final for a player match request: the session fails at once with the no-opponent
// kind and does not try again.
TEST_F(MatchFixture, RefusedPlayerRequestFailsWithNoOpponent)
{
    MatchSession& s = GetMatchSession();
    s.onlineMode = 2;
    GiveBPing(10000);
    StartMatchConnect(1, B());
    UpdateMatchSession();
    Deliver(B(), Reply(B(), 0));
    EXPECT_EQ(s.state, kMatchFailed);
    EXPECT_EQ(s.failureKind, kMatchFailNoOpponent);
}

// Without the owner flag, the wait in a rank match looks for a member to ask. As soon as B has a
// ping it is chosen, and the unanswered requests run out in a timeout failure.
TEST_F(MatchFixture, RankRequesterSendsElevenRequestsThenTimesOut)
{
    MatchSession& s = GetMatchSession();
    s.onlineMode = 1;
    s.matchKind = 1;
    StartMatchWait();
    EXPECT_EQ(s.waitLength, 600);
    UpdateMatchSession();  // B has no ping yet: nothing this frame
    EXPECT_EQ(s.state, kMatchSearching);
    GiveBPing(10000);
    UpdateMatchSession();
    EXPECT_EQ(s.state, kMatchChosen);
    // The chosen member's data has been copied into the stream's opponent record before the first
    // request goes out.
    EXPECT_EQ(s.stream.opponent.accountId, B());
    int requests = 0;
    // The 720 frames are a ceiling that lets the test end even if the failure does not come;
    // normally the state check leaves the loop earlier.
    for (int frame = 0; frame < 60 * 12 && s.state != kMatchFailed; ++frame) {
        UpdateMatchSession();
        for (const Bytes& p : Drain(*b.client)) {
            // A rank request is 103 bytes: nine of header, two of serial and a body of
            // kMatchRequestBytes.
            EXPECT_EQ(p.size(), 103u);
            ++requests;
        }
    }
    EXPECT_EQ(requests, 11);
    EXPECT_EQ(s.state, kMatchFailed);
    EXPECT_EQ(s.failureKind, kMatchFailTimeout);
}

TEST_F(MatchFixture, ConnectRequestAnswersByMatchState)
{
    MatchSession& s = GetMatchSession();
    s.onlineMode = 1;
    GiveBPing(10000);
    // B's 103-byte rank request, written in B's own context.
    Bytes request = Header(kPacketMatchConnectRequest, B());
    request.insert(request.end(), {0, 9});
    {
        // The request body is written from the data of the bound context, so B is bound while it
        // is made. The block ends the binding before the packet is delivered, because A's session
        // has to receive it.
        OnlineContextBinding asB(b);
        std::array<uint8_t, kMatchRequestBytes> body{};
        bytes::SpanWriter writer(body);
        WriteMatchRequest(writer);
        request.insert(request.end(), body.begin(), body.end());
    }
    struct Case {
        int32_t state;
        uint8_t answer;
    };
    // Idle: no answer. Chosen, requested, failed, error: refused.
    Deliver(B(), request);
    EXPECT_TRUE(Drain(*b.client).empty());
    // The states are set by hand, which tests the answer to a request without playing a match up
    // to each one. The queue is drained per case, so the single packet belongs to that state.
    for (const Case& c : {Case{kMatchChosen, 0}, Case{kMatchRequested, 0}, Case{kMatchFailed, 0}, Case{kMatchError, 0}}) {
        s.state = c.state;
        Deliver(B(), request);
        auto sent = Drain(*b.client);
        ASSERT_EQ(sent.size(), 1u) << c.state;
        EXPECT_EQ(sent[0][9], c.answer) << c.state;
    }
    // The owner's wait accepts it: the link comes up and the set-up exchange begins.
    s.owner = 1;
    // The owner flag is set before the wait starts because it decides the kind of wait. The call
    // also takes the session out of the error state the loop left behind.
    StartMatchWait();
    Deliver(B(), request);
    auto sent = Drain(*b.client);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][9], 1);
    // The answer repeats the request's serial, here 9, so the requester can tell which request it
    // belongs to.
    EXPECT_EQ(sent[0][11], 9);
    EXPECT_TRUE(s.stream.IsLinkUp());
    EXPECT_EQ(s.state, kMatchSetup);
    EXPECT_EQ(s.subState, kStepSetupDelay);
    EXPECT_EQ(s.stream.opponent.accountId, B());
}

// The owner's search waits a random number of frames and then asks the menus how to go on. Each
// case starts a new wait, lets it run out, writes an answer as the menus would and checks where
// the session goes.
TEST_F(MatchFixture, OwnerWaitAnswers)
{
    MatchSession& s = GetMatchSession();
    s.onlineMode = 1;
    struct Case {
        int32_t answer;
        int32_t state;
        int32_t detail;  // failure kind or error code
    };
    // 999, 1003 and 1002 keep searching, 1000 fails with the menu-answer kind, and 1004 and 1005
    // become errors. 2000 stands for an unlisted answer, which ends in the same error as 1005.
    const Case cases[] = {{999, kMatchSearching, 0},      {1003, kMatchSearching, 0}, {1002, kMatchSearching, 0},
                          {1000, kMatchFailed, 1},        {1004, kMatchError, -997},  {1005, kMatchError, -996},
                          {2000, kMatchError, -996}};
    for (const Case& c : cases) {
        s.owner = 1;
        StartMatchWait();
        // The length is one of four random values, all multiples of 180 (two to five times), so
        // the test reads it instead of assuming a number.
        EXPECT_TRUE(s.waitLength == 360 || s.waitLength == 540 || s.waitLength == 720 || s.waitLength == 900);
        Frames(s.waitLength);
        ASSERT_EQ(s.subState, kStepAwaitingAnswer);
        // The value 1 shows that the question is open; the answer is written into the same field.
        EXPECT_EQ(s.waitAnswer, 1);
        s.waitAnswer = c.answer;
        UpdateMatchSession();
        EXPECT_EQ(s.state, c.state) << c.answer;
        if (c.state == kMatchFailed) {
            EXPECT_EQ(s.failureKind, c.detail);
        }
        if (c.state == kMatchError) {
            EXPECT_EQ(s.errorCode, c.detail);
        }
        // 1002 asks for more time: a second, timed wait of 300 frames begins.
        if (c.answer == 1002) {
            EXPECT_EQ(s.waitLength, 300);
            EXPECT_EQ(s.subState, kStepTimedWait);
        }
    }
}

// Six messages from B are queued at once and then worked off one per frame, so the effects have to
// appear in the order they were queued.
TEST_F(MatchFixture, RunningSessionActsOnOneMessageAFrame)
{
    MatchSession& s = GetMatchSession();
    StartRunningPlayerMatch();
    ASSERT_EQ(s.state, kMatchRunning);
    CReliableChannel& channel = GetMatchChannel();
    // Byte 1 is zero in these messages and arguments start at byte 2. Values are four big-endian
    // bytes, so the last message carries 0, 0, 1, 0, which is 256.
    const Bytes messages[] = {{kMsgMatchValueA, 0, 0, 0, 0, 42}, {kMsgMatchSignal, 0, 2}, {kMsgMatchQuit, 0},
                              {kMsgMatchSync1, 0}, {kMsgMatchLeaving, 0}, {kMsgMatchValueB, 0, 0, 0, 1, 0}};
    // QueueLocal puts a message where received ones wait, as if B had sent it, without going
    // through the transport.
    for (const Bytes& m : messages) ASSERT_TRUE(channel.QueueLocal(m.data(), uint16_t(m.size())));
    UpdateMatchSession();
    EXPECT_EQ(s.valueA, 42);
    EXPECT_EQ(s.stream.signalFlags[s.stream.remoteSide][1], 0);  // one message per frame
    // The value is acknowledged on the match channel (a reliable frame to B).
    auto sent = Drain(*b.client);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], kPacketReliableData);
    // The acknowledgement is two bytes long, the code and a zero, so it forms the last two bytes
    // of the reliable frame.
    EXPECT_EQ(sent[0].back(), 0);
    EXPECT_EQ(sent[0][sent[0].size() - 2], kMsgMatchValueAAck);
    // One message was used up above, so five frames take the other five, down to value B.
    Frames(5);
    EXPECT_EQ(s.stream.signalFlags[s.stream.remoteSide][1], 1);
    EXPECT_EQ(s.opponentQuit, 1);
    // B plays side 0 in this set-up, yet its sync message marks slot 1: the slot does not follow
    // the sender's side number.
    EXPECT_EQ(s.startBarrier[1], 1);
    EXPECT_EQ(s.valueB, 256);
}

// A player match's select cursors: the peer's cursor messages write that side's record (one a
// frame, bad ones change nothing), and a local side's cursor goes to the peer on the match channel.
TEST_F(MatchFixture, SelectCursorsTravelOnTheMatchChannel)
{
    StartRunningPlayerMatch();
    ASSERT_EQ(GetMatchSession().state, kMatchRunning);
    // The cursor records are global, so they are cleared before and after the test.
    ClearSelPeerCursors();
    CReliableChannel& channel = GetMatchChannel();
    const Bytes messages[] = {
        {kMsgMatchSelectCursor, 0, 1, 3, 5, 0},   // side 1 on character 3, colour 5
        {kMsgMatchSelectCursor, 0, 2, 4, 4, 1},   // no such side
        {kMsgMatchSelectCursor, 0, 1, 7},         // short
        {kMsgMatchSelectCursor, 0, 1, 4, 60, 1},  // decided on 4, colour out of range
        {kMsgMatchSelectCursor, 0, 0, 255, 0, 0}, // side 0 on no character
    };
    for (const Bytes& m : messages) ASSERT_TRUE(channel.QueueLocal(m.data(), uint16_t(m.size())));
    UpdateMatchSession();
    EXPECT_EQ(GetSelPeerCursor(1).chara, 3);
    EXPECT_EQ(GetSelPeerCursor(1).colour, 5);
    EXPECT_EQ(GetSelPeerCursor(1).decided, 0);
    // Two frames pass because a rejected message still uses up its frame: one for the bad side,
    // one for the short message.
    UpdateMatchSession();
    UpdateMatchSession();
    EXPECT_EQ(GetSelPeerCursor(1).chara, 3) << "a bad side and a short message change nothing";
    EXPECT_EQ(GetSelPeerCursor(0).chara, -1);
    UpdateMatchSession();
    EXPECT_EQ(GetSelPeerCursor(1).chara, 4);
    // The bad colour does not reject the whole message. Character 4 and the decision are taken,
    // and colour 60 is replaced by 0.
    EXPECT_EQ(GetSelPeerCursor(1).colour, 0);
    EXPECT_EQ(GetSelPeerCursor(1).decided, 1);
    UpdateMatchSession();
    EXPECT_EQ(GetSelPeerCursor(0).chara, -1);

    SendSelectCursor(0, 2, 46, 1);
    const auto sent = Drain(*b.client);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], kPacketReliableData);
    // The payload is the last six bytes of the frame: code, zero, side, character, colour and the
    // decided flag.
    EXPECT_EQ(Bytes(sent[0].end() - 6, sent[0].end()), (Bytes{kMsgMatchSelectCursor, 0, 0, 2, 46, 1}));
    // No character, -1, travels as the byte 255, which the receiving side turns back into -1.
    // Colour 47 goes out as 0 here, while 46 above was sent as it is.
    EXPECT_EQ(EncodeSelectCursor(1, -1, 47, 0), (Bytes{kMsgMatchSelectCursor, 0, 1, 255, 0, 0}));
    ClearSelPeerCursors();
}

namespace {

// Turns words into the byte form of a channel row, highest byte first: {1, 1, 0} becomes 12 bytes.
Bytes Row(std::initializer_list<uint32_t> words)
{
    Bytes out;
    for (uint32_t w : words) out.insert(out.end(), {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)});
    return out;
}

// The confirmation rows among the packets: {kind, argument} of each reliable frame of 12 bytes.
std::vector<std::pair<int32_t, int32_t>> Rows(const std::vector<Bytes>& packets)
{
    std::vector<std::pair<int32_t, int32_t>> rows;
    for (const Bytes& p : packets) {
        // A reliable frame has 15 bytes before its payload and a confirmation row has 12, so 27
        // bytes mark one. The 64-byte set-up row and other traffic are passed over.
        if (p[0] != kPacketReliableData || p.size() != 15 + 12) continue;
        // The words are read as signed, so the refusal 0xFFFFFFFF shows up as -1.
        rows.emplace_back(int32_t(MatchSessionBe32(p, 15)), int32_t(MatchSessionBe32(p, 19)));
    }
    return rows;
}

}  // namespace

// Walks a rank match from the owner's wait through the set-up exchange and the confirmation to the
// final timeout. B's part is queued row by row, and the steps depend on each other, so their order
// can't be changed.
TEST_F(MatchFixture, RankSetupDecidesSidesAndRunsTheConfirmation)
{
    MatchSession& s = GetMatchSession();
    s.onlineMode = 1;
    s.matchKind = 1;
    s.owner = 1;
    GiveBPing(10000);
    StartMatchWait();
    Bytes request = Header(kPacketMatchConnectRequest, B());
    request.insert(request.end(), {0, 1});
    {
        OnlineContextBinding asB(b);
        std::array<uint8_t, kMatchRequestBytes> body{};
        bytes::SpanWriter writer(body);
        WriteMatchRequest(writer);
        request.insert(request.end(), body.begin(), body.end());
    }
    Deliver(B(), request);
    ASSERT_EQ(s.state, kMatchSetup);
    Drain(*b.client);

    // Ten frames of delay, then the 64-byte set-up row and the profile block go out.
    Frames(10);
    // The tenth frame is still silent; the rows go out on the eleventh.
    EXPECT_TRUE(Drain(*b.client).empty());
    UpdateMatchSession();
    bool setupRow = false;
    for (const Bytes& p : Drain(*b.client)) setupRow |= p[0] == kPacketReliableData && p.size() == 15 + 64;
    EXPECT_TRUE(setupRow);
    // The profile block is under way each way (the network frame sends its pieces).
    EXPECT_EQ(GetBlockTransfer().Status().sendState, BlockTransferState::kRunning);
    EXPECT_EQ(GetBlockTransfer().Status().receiveState, BlockTransferState::kRunning);
    EXPECT_EQ(s.subState, kStepSetupExchange);
    EXPECT_GT(s.localSummaryLength, 0);

    // B's row with the same seed: the greater account id takes side 1; the match seed is side 0's.
    const uint32_t seed = s.stream.localSeed;
    // B's row repeats A's own seed. The match seed comes from whichever player has side 0, and
    // that depends on the account ids, so equal seeds make the expected value the same either way.
    // The rest of the 64 bytes is zero.
    Bytes row = Row({seed});
    row.resize(64, 0);
    CReliableChannel& channel = GetMatchChannel();
    ASSERT_TRUE(channel.QueueLocal(row.data(), uint16_t(row.size())));
    UpdateMatchSession();
    ASSERT_EQ(s.subState, kStepConfirmation);
    // The ids come from the hub, so the expected side is worked out from them with the same rule
    // and not written down as a number.
    const int32_t localSide = A() >= B() ? 1 : 0;
    EXPECT_EQ(s.stream.localSide, localSide);
    EXPECT_EQ(s.stream.remoteSide, 1 - localSide);
    EXPECT_EQ(s.stream.matchSeed, seed);
    EXPECT_EQ(s.setupReceived, 1);

    // Accept: the report goes out; B answers it, then reports its own acceptance.
    s.decision = 2;
    UpdateMatchSession();
    // The row {0, 1} is a report with the argument accept. Step 1 then means that this report is
    // waiting for its answer.
    EXPECT_EQ(Rows(Drain(*b.client)), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
    EXPECT_EQ(s.confirmationStep, 1);
    // Both rows are queued together but one is handled per frame. After the first frame A counts
    // as accepted, and B's own report is dealt with in the second. The last word, 0, announces no
    // further words.
    for (const Bytes& r : {Row({1, 1, 0}), Row({0, 1, 0})}) ASSERT_TRUE(channel.QueueLocal(r.data(), uint16_t(r.size())));
    UpdateMatchSession();
    EXPECT_EQ(s.localStatus, 2);
    EXPECT_EQ(s.confirmationStep, 0);
    UpdateMatchSession();
    // B's report answered 1, and the owner with both accepted sends the start.
    EXPECT_EQ(Rows(Drain(*b.client)), (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 0}}));
    EXPECT_EQ(s.confirmationStep, 2);
    // A late withdrawal is answered -1.
    const Bytes withdraw = Row({0, 0, 0});
    ASSERT_TRUE(channel.QueueLocal(withdraw.data(), uint16_t(withdraw.size())));
    // Step 2 means the start is already on its way, so B's withdrawal comes too late and is
    // refused; the match goes on.
    UpdateMatchSession();
    EXPECT_EQ(Rows(Drain(*b.client)), (std::vector<std::pair<int32_t, int32_t>>{{1, -1}}));
    // The start is acknowledged: sub-state 10, which times out without the profile blocks.
    const Bytes ack = Row({3, 0, 0});
    ASSERT_TRUE(channel.QueueLocal(ack.data(), uint16_t(ack.size())));
    UpdateMatchSession();
    EXPECT_EQ(s.subState, kStepFinishing);
    // B's profile block doesn't arrive, so the finishing step can't complete and fails on the
    // timeout within these 601 frames.
    Frames(601);
    EXPECT_EQ(s.state, kMatchFailed);
    EXPECT_EQ(s.failureKind, kMatchFailTimeout);
}

// The session is put directly into the confirmation step with both sides still deciding, so no
// link is needed. The second half tests the row reader alone, on a channel bound to B by hand.
TEST_F(MatchFixture, DeclineFailsAndRowsAreBounded)
{
    MatchSession& s = GetMatchSession();
    s.onlineMode = 1;
    s.state = kMatchSetup;
    s.subState = kStepConfirmation;
    s.localStatus = s.peerStatus = 1;
    s.decision = 3;
    // Decision 3 is the decline, and a single frame is enough to turn it into the failure.
    UpdateMatchSession();
    EXPECT_EQ(s.state, kMatchFailed);
    EXPECT_EQ(s.failureKind, kMatchFailDeclined);

    // A row announcing more words than it carries is dropped.
    GetMatchChannel().ResetWithPeer(PacketPeer{B(), B()});
    // The third word gives the number of words that follow. This row promises five and ends there,
    // so its length doesn't match.
    const Bytes lying = Row({1, 1, 5});
    ASSERT_TRUE(GetMatchChannel().QueueLocal(lying.data(), uint16_t(lying.size())));
    int32_t kind = -1, argument = -1;
    EXPECT_FALSE(ReceiveMatchRow(&kind, &argument));
    // One word is announced and one, 77, is present, so the row is valid. Its kind and argument
    // being returned by the next call also shows that the bad row was removed and doesn't block
    // the queue.
    const Bytes fine = Row({1, 1, 1, 77});
    ASSERT_TRUE(GetMatchChannel().QueueLocal(fine.data(), uint16_t(fine.size())));
    EXPECT_TRUE(ReceiveMatchRow(&kind, &argument));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(argument, 1);
}

// Here the summary exchange stays on, so the accepted link leads to the exchange state and not to
// running. With no block from B, the countdown of 1,200 frames runs out and the following frame
// sets the error.
TEST_F(MatchFixture, PlayerMatchExchangesSummariesBeforeRunning)
{
    MatchSession& s = GetMatchSession();
    s.onlineMode = 2;
    GiveBPing(10000);
    StartMatchConnect(0, B());
    UpdateMatchSession();
    Deliver(B(), PlayerRequest(B()));
    ASSERT_EQ(s.state, kMatchExchange);
    EXPECT_EQ(s.stepCounter, 1200);
    EXPECT_EQ(GetBlockTransfer().Status().sendState, BlockTransferState::kRunning);
    // In a player match the local summary is exactly the profile's header image.
    EXPECT_EQ(s.localSummaryLength, int32_t(CNetworkPlayerProfile::kHeaderImageBytes));
    // Nothing comes back: error -991 after 1,200 frames.
    Frames(1200);
    EXPECT_EQ(s.state, kMatchExchange);
    UpdateMatchSession();
    EXPECT_EQ(s.state, kMatchError);
    EXPECT_EQ(s.errorCode, -991);
}

// Sets states by hand and takes B out of the session, to show that the same loss gives a different
// failure before and after the link.
TEST_F(MatchFixture, RankMatchWatchesItsSession)
{
    MatchSession& s = GetMatchSession();
    s.onlineMode = 1;
    // The set-up exchange with B gone from the session: failure 4.
    s.state = kMatchSetup;
    s.subState = kStepSetupExchange;
    s.stepCounter = 600;
    // The entry is kept in a variable because it is needed again below to put B back.
    CSessionAccountEntry leaving{B(), 1, 0};
    MatchMembers().RemoveMember(leaving);
    UpdateMatchSession();
    EXPECT_EQ(s.state, kMatchFailed);
    EXPECT_EQ(s.failureKind, kMatchFailSessionEndedInSetup);
    // After the link: failure 5.
    s.state = kMatchExchange;
    // With the link up and the state past the set-up, B is still missing, and the failure becomes
    // the later kind.
    s.stream.SetLinkUp();
    UpdateMatchSession();
    EXPECT_EQ(s.failureKind, kMatchFailSessionEnded);
    // Searching with a lobby join pending: cancelled.
    MatchMembers().AddMember(leaving, CNpOnlineId());
    // B is back in the list, so a missing member can't cause the next failure; the pending lobby
    // join has to.
    StartMatchWait();
    LobbyJoinRequestPendingWord() = true;
    UpdateMatchSession();
    // The word is global, so it is cleared right after the frame that reads it and doesn't reach
    // later tests.
    LobbyJoinRequestPendingWord() = false;
    EXPECT_EQ(s.state, kMatchFailed);
    EXPECT_EQ(s.failureKind, kMatchFailCancelled);
}

// With an input delay of 0 the goodbye is as short as in this test: three end pings, then the link
// is closed although B has not answered. Since the start marker was not stored, the result goes
// from goodbye done straight to finished.
TEST_F(MatchFixture, GoodbyeClosesTheLinkAndNoMarkerMeansNoUploads)
{
    MatchSession& s = GetMatchSession();
    s.onlineMode = 2;
    s.summaryExchange = 0;
    GiveBPing(10000);  // value 2: input delay 0
    StartMatchConnect(0, B());
    UpdateMatchSession();
    Deliver(B(), PlayerRequest(B()));
    Drain(*b.client);
    ASSERT_EQ(s.state, kMatchRunning);

    // Delay 0: three end pings on consecutive frames, then the link ends without an answer.
    StartMatchClosing();
    // Starting the closing sends the first ping itself, so two frames bring the count to three.
    UpdateMatchSession();
    UpdateMatchSession();
    int pings = 0;
    // An end ping is nine bytes: the type and the sender's account. The size check keeps other
    // packets out of the count.
    for (const Bytes& p : Drain(*b.client)) pings += p[0] == kPacketMatchPing && p.size() == 9;
    EXPECT_EQ(pings, 3);
    EXPECT_EQ(s.resultState, 1);
    UpdateMatchSession();
    EXPECT_EQ(s.resultState, 2);
    // The channel is no longer bound to B once the goodbye is done.
    EXPECT_FALSE(GetMatchChannel().ready);
    UpdateMatchSession();
    EXPECT_EQ(s.resultState, 8);  // the start marker was never stored
    EXPECT_TRUE(IsMatchResultDone());
}

// Closes a running connection in one call: no end pings, and the result step is run inside it, so
// no game frame is needed to reach the finished state.
TEST_F(MatchFixture, FinishingARoomBattlesConnectionClosesWithoutGoodbyeAndStepsTheResult)
{
    MatchSession& s = GetMatchSession();
    s.onlineMode = 2;
    s.summaryExchange = 0;
    GiveBPing(10000);
    StartMatchConnect(0, B());
    UpdateMatchSession();
    Deliver(B(), PlayerRequest(B()));
    Drain(*b.client);
    ASSERT_EQ(s.state, kMatchRunning);
    s.stream.SetNetworkBattle();
    // The closing flag and word are given values other than zero so that the checks below can see
    // them being cleared.
    s.stream.closing = 1;
    s.stream.closingWord = 7;

    FinishRoomMatchConnection();
    EXPECT_FALSE(GetMatchChannel().ready);
    EXPECT_EQ(s.stream.closing, 0);
    EXPECT_EQ(s.stream.closingWord, 0);
    EXPECT_EQ(s.stream.networkBattle, 0);
    for (const Bytes& p : Drain(*b.client)) EXPECT_NE(p[0], kPacketMatchPing) << "no goodbye";
    EXPECT_EQ(s.resultState, 8) << "the result step ran: no start marker, nothing to upload";
    EXPECT_TRUE(IsMatchResultDone());
}

// Covers both halves of the goodbye: how A answers B's end ping, and how B's answer ends A's own.
// No frame runs after the closing starts, so the change of the result state can come from the
// packets alone.
TEST_F(MatchFixture, EndPingsFromBothSidesCloseTheLink)
{
    MatchSession& s = GetMatchSession();
    s.onlineMode = 2;
    s.summaryExchange = 0;
    GiveBPing(100000);  // value 8: input delay 6
    StartMatchConnect(0, B());
    UpdateMatchSession();
    Deliver(B(), PlayerRequest(B()));
    Drain(*b.client);
    // These packets go through the real dispatcher, which reaches the session through the
    // installed hooks. The fixture's destructor takes them out again.
    SetPacketLayerHooks(&hooks);
    // Unlike Deliver, this leaves the read position at its default, since the dispatcher has to
    // read the type byte itself.
    const auto dispatch = [&](uint64_t sender, const Bytes& bytes) {
        ReceivedPacket p;
        p.sender = sender;
        std::memcpy(p.data, bytes.data(), bytes.size());
        p.length = uint32_t(bytes.size());
        std::lock_guard lock(NetworkMutex());
        DispatchPacket(p);
    };
    // While closing, B's end ping is answered 0 and not noted.
    s.stream.closing = 1;
    dispatch(B(), Header(kPacketMatchPing, B()));
    auto sent = Drain(*b.client);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], kPacketMatchPingReply);
    // A ping reply is the nine-byte header followed by the answer flag in byte 9.
    EXPECT_EQ(sent[0].size(), 10u);
    EXPECT_EQ(sent[0][9], 0);
    EXPECT_EQ(s.stream.peerEnded, 0);

    StartMatchClosing();  // clears the closing flag, sends our end ping
    Drain(*b.client);
    dispatch(B(), Header(kPacketMatchPing, B()));
    EXPECT_EQ(Drain(*b.client)[0][9], 1);
    EXPECT_EQ(s.stream.peerEnded, 1);
    EXPECT_EQ(s.resultState, 1);
    // B's answer from a stranger changes nothing; B's own with flag 1 ends the goodbye.
    Bytes answer = Header(kPacketMatchPingReply, B());
    answer.push_back(1);
    // The packet names B but comes from C, so it must not end the goodbye. The same bytes sent by
    // B do.
    dispatch(C(), answer);
    EXPECT_EQ(s.resultState, 1);
    dispatch(B(), answer);
    EXPECT_EQ(s.resultState, 2);
}

TEST_F(MatchFixture, OwnerQueriesAndOpponentPing)
{
    MatchSession& s = GetMatchSession();
    CMatchMemberRecord& record = GetLocalMemberRecord();
    // The member record outlives the test, so both entries are saved here and put back after the
    // queries.
    const CMatchEntryBlock savedLocal = record.localEntry, savedPeer = record.peerEntry;
    record.localEntry.stageIndex = 3;
    record.peerEntry.stageIndex = 7;
    record.localEntry.bgmIndex = 4;
    record.peerEntry.bgmIndex = 8;
    s.stream.SetSides(1, 0);
    s.owner = 1;
    EXPECT_EQ(GetOwnerSide(), 1);
    EXPECT_EQ(GetOwnerStageIndex(), 3);
    EXPECT_EQ(GetOwnerBgmIndex(), 4);
    // The same values are asked for again from the other side: without the owner flag the peer's
    // side and entry answer, so 1, 3, 4 become 0, 7, 8.
    s.owner = 0;
    EXPECT_EQ(GetOwnerSide(), 0);
    EXPECT_EQ(GetOwnerStageIndex(), 7);
    EXPECT_EQ(GetOwnerBgmIndex(), 8);
    record.localEntry = savedLocal;
    record.peerEntry = savedPeer;

    // The chosen member's newer ping reaches the stream's copy.
    s.onlineMode = 1;
    GiveBPing(10000);
    StartMatchWait();
    UpdateMatchSession();
    ASSERT_EQ(s.state, kMatchChosen);
    // The stream took a copy of B's data when B was chosen. A change in the member list, here a
    // new ping with its sequence number, reaches that copy through the refresh call.
    MemberB().peerInfo.lineSpec.ping = 55000;
    MemberB().peerInfo.lineSpec.pingSequence = 9;
    RefreshOpponentPing();
    EXPECT_EQ(s.stream.opponent.peerInfo.lineSpec.ping, 55000);
    EXPECT_EQ(s.stream.opponent.peerInfo.lineSpec.pingSequence, 9u);
}

namespace {

// A player match with B running, the match channel bound.
void ConnectToB(MatchFixture& f)
{
    // Takes the waiting role as the fixture's own helper does and relies on the fixture having
    // filled the member list. Running is not checked here; callers that need it assert the state
    // themselves.
    MatchSession& s = GetMatchSession();
    s.onlineMode = 2;
    s.summaryExchange = 0;
    f.GiveBPing(10000);
    StartMatchConnect(0, f.B());
    UpdateMatchSession();
    f.Deliver(f.B(), f.PlayerRequest(f.B()));
    // The accepting reply is thrown away, so the tests count just what is sent afterwards.
    f.Drain(*f.b.client);
}

// The match-channel payloads among the packets (reliable frames; the payload follows 15 bytes).
std::vector<Bytes> Payloads(const std::vector<Bytes>& packets)
{
    std::vector<Bytes> out;
    for (const Bytes& p : packets) {
        // Frames of 15 bytes or fewer carry no payload and are skipped, as are other packet types.
        if (p[0] == kPacketReliableData && p.size() > 15) out.emplace_back(p.begin() + 15, p.end());
    }
    return out;
}

}  // namespace

// The quit opens once a side has two wins, and it needs the button held for 45 frames without a
// break. The link is made as a player match and then switched to rank mode, which avoids playing
// the confirmation.
TEST_F(MatchFixture, SeriesQuitNeedsTwoWinsAndFortyFiveHeldFrames)
{
    ConnectToB(*this);
    MatchSession& s = GetMatchSession();
    ASSERT_EQ(s.state, kMatchRunning);
    s.onlineMode = 1;
    s.stream.SetNetworkBattle();
    s.seriesWins[0] = s.seriesWins[1] = 1;
    EXPECT_FALSE(IsSeriesQuitOpen());
    for (int i = 0; i < 60; ++i) UpdateSeriesQuitWatch(true);
    EXPECT_EQ(s.quitHeldFrames, 0) << "with (1, 1) the start button does nothing";

    AddSeriesWin(5);  // any positive side is side 1
    EXPECT_EQ(s.seriesWins[1], 2);
    ASSERT_TRUE(IsSeriesQuitOpen());
    // 44 held frames, a release and 44 more make 88 in total but no run of 45, so nothing may be
    // sent. The next held frame completes the run.
    for (int i = 0; i < 44; ++i) UpdateSeriesQuitWatch(true);
    UpdateSeriesQuitWatch(false);  // released at the 44th frame: the count starts again
    for (int i = 0; i < 44; ++i) UpdateSeriesQuitWatch(true);
    EXPECT_EQ(s.quitRequested, 0);
    EXPECT_TRUE(Payloads(Drain(*b.client)).empty());
    UpdateSeriesQuitWatch(true);
    EXPECT_EQ(s.quitRequested, 1);
    const auto sent = Payloads(Drain(*b.client));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{kMsgMatchQuit, 0}));
    // Holding on for longer doesn't repeat the message, because the request flag is already set.
    for (int i = 0; i < 60; ++i) UpdateSeriesQuitWatch(true);
    EXPECT_TRUE(Payloads(Drain(*b.client)).empty()) << "the quit is asked for once";

    // The wins and the battle flag belong to the session record, so they are taken back at the
    // end.
    s.seriesWins[0] = s.seriesWins[1] = 0;
    s.stream.ClearNetworkBattle();
}

// A signal call returns true once both sides have announced the same kind. It sends its own notice
// on the first call and can then be repeated each frame while waiting.
TEST_F(MatchFixture, SignalsAreTwoSidedBarriersThatResetEachOther)
{
    ConnectToB(*this);
    MatchSession& s = GetMatchSession();
    ASSERT_GE(s.stream.localSide, 0);
    const int32_t remote = s.stream.remoteSide;
    EXPECT_FALSE(SendMatchSignalOnce(1));
    EXPECT_FALSE(SendMatchSignalOnce(1));
    auto sent = Payloads(Drain(*b.client));
    ASSERT_EQ(sent.size(), 1u) << "announced once";
    EXPECT_EQ(sent[0], (Bytes{kMsgMatchSignal, 0, 1}));
    // Sets the peer's flag directly instead of queuing a message. Kind 1 uses index 0, kind 2
    // index 1.
    s.stream.signalFlags[remote][0] = 1;  // the opponent's code 1 with kind 1
    EXPECT_TRUE(SendMatchSignalOnce(1));
    EXPECT_TRUE(Payloads(Drain(*b.client)).empty());
    // Going on to kind 2 wipes the flags of kind 1, so the same barrier can be used again later
    // without passing on old flags.
    EXPECT_FALSE(SendMatchSignalOnce(2));
    EXPECT_EQ(s.stream.signalFlags[0][0], 0);
    EXPECT_EQ(s.stream.signalFlags[1][0], 0) << "kind 2 clears both kind-1 flags";
}

// The handshake has two phases. In each, the local side sends its notice when it is ready and goes
// on when the peer's has come, in whichever order the two happen.
TEST_F(MatchFixture, MatchHandshakeAnnouncesEachPhaseAndWaitsForTheOther)
{
    ConnectToB(*this);
    CMemberHandshake& h = GetMatchHandshake();
    h.Reset();
    EXPECT_FALSE(h.Step()) << "idle";
    // B's phase-1 notice arrives before the local side has loaded: it is kept.
    const Bytes ready1{kMsgMatchReady1, 0};
    ASSERT_TRUE(GetMatchChannel().QueueLocal(ready1.data(), 2));
    // The session's frame reads the notice and stores it in the handshake although that is still
    // idle. Starting must keep it, since B won't send it twice.
    UpdateMatchSession();
    StartMatchHandshake();
    EXPECT_EQ(h.answer1, 1);
    EXPECT_TRUE(h.Step());
    EXPECT_EQ(h.state, 1);
    // Marks the local side as ready for phase 1. The first notice goes out, and as B's is already
    // there, two steps are enough to get to state 3.
    h.start1 = 1;
    h.Step();
    h.Step();
    EXPECT_EQ(h.state, 3);
    h.start2 = 1;
    h.Step();
    // State 4 waits for B's second notice. The step after its arrival finishes the handshake in
    // state 5.
    EXPECT_EQ(h.state, 4);
    const auto sent = Payloads(Drain(*b.client));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (Bytes{0xB0, 0x00}));
    EXPECT_EQ(sent[1], (Bytes{0xB1, 0x00}));
    const Bytes ready2{kMsgMatchReady2, 0};
    ASSERT_TRUE(GetMatchChannel().QueueLocal(ready2.data(), 2));
    UpdateMatchSession();
    h.Step();
    EXPECT_EQ(h.done, 1);
    EXPECT_EQ(h.state, 5);
    h.Reset();
}

namespace {

// What the room handshake sends, as pairs of target row and bytes. The callback captures nothing,
// so the list has to live outside the fixture and is emptied for each test.
std::vector<std::pair<int32_t, Bytes>> g_roomSent;

struct RoomFixture : ::testing::Test {
    RoomFixture()
    {
        g_roomSent.clear();
        ResetRoomHandshake();
        GetRoomHandshakeView() = ROOM_HANDSHAKE_VIEW{};
        // Stands in for the room's transport. The bytes are copied during the call, so the pointer
        // needn't stay valid after it.
        GetRoomHandshakeView().sendToRow = [](int32_t row, const uint8_t* data, uint32_t length) {
            g_roomSent.emplace_back(row, Bytes(data, data + length));
        };
    }
    ~RoomFixture() override
    {
        // The view is put back to its empty form, which removes the callback as well.
        ResetRoomHandshake();
        GetRoomHandshakeView() = ROOM_HANDSHAKE_VIEW{};
    }
    // Members 0..n-1 in rows 0..n-1, in play order.
    static void Room(int32_t members, int32_t local)
    {
        // The local member's position decides its part: in the tests below the first two play and
        // a third watches.
        ROOM_HANDSHAKE_VIEW& v = GetRoomHandshakeView();
        for (int32_t i = 0; i < members; ++i) {
            v.playOrder[i] = i;
            v.rowInUse[i] = 1;
        }
        v.playOrderCount = members;
        v.localMember = local;
    }
};

}  // namespace

TEST_F(RoomFixture, PlayersNotifyEveryOtherMemberAndSpectatorsOnlyWatch)
{
    Room(2, 1);
    StartRoomHandshake();
    SetRoomPhase1Ready();
    // The step after the local side is ready sends the notice to row 0 but not to the local row 1.
    StepRoomHandshake();
    ASSERT_EQ(g_roomSent.size(), 1u) << "only the other player's row";
    EXPECT_EQ(g_roomSent[0].first, 0);
    // Two big-endian 16-bit words: the code, 147 for phase 1 and 148 for phase 2, then the
    // sender's position in the play order, here 1.
    EXPECT_EQ(g_roomSent[0].second, (Bytes{0, 147, 0, 1}));
    OnRoomReadyMessage(1, 7);  // a player takes the other's notice whatever position it carries
    StepRoomHandshake();
    SetRoomPhase2Ready();
    StepRoomHandshake();
    OnRoomReadyMessage(2, 0);
    StepRoomHandshake();
    EXPECT_TRUE(IsRoomHandshakeDone());
    ASSERT_EQ(g_roomSent.size(), 2u);
    EXPECT_EQ(g_roomSent[1].second, (Bytes{0, 148, 0, 1}));

    // A player missing from the play order announces 0xFFFF.
    ResetRoomHandshake();
    g_roomSent.clear();
    // Overwrites member 1's place in the order with 9. The local member is then not found, and its
    // position is sent as 0xFFFF.
    GetRoomHandshakeView().playOrder[1] = 9;
    StartRoomHandshake();
    SetRoomPhase1Ready();
    StepRoomHandshake();
    ASSERT_FALSE(g_roomSent.empty());
    EXPECT_EQ(g_roomSent[0].second, (Bytes{0, 147, 0xFF, 0xFF}));
}

TEST_F(RoomFixture, SpectatorThatSawEverythingEarlyPassesOnTheFirstTwoSteps)
{
    Room(3, 2);
    ASSERT_TRUE(IsLocalRoomSpectator());
    OnRoomReadyMessage(1, 0xFFFF);  // ignored
    // A spectator has to see both players, positions 0 and 1, in both phases. The four notices
    // arrive before the start and must be kept.
    OnRoomReadyMessage(1, 0);
    OnRoomReadyMessage(1, 1);
    OnRoomReadyMessage(2, 0);
    OnRoomReadyMessage(2, 1);
    StartRoomHandshake();
    SetRoomPhase1Ready();
    // Each step passes at most one phase, so even with everything seen the first step isn't
    // enough.
    StepRoomHandshake();
    EXPECT_FALSE(IsRoomHandshakeDone());
    StepRoomHandshake();
    EXPECT_TRUE(IsRoomHandshakeDone());
    EXPECT_TRUE(g_roomSent.empty()) << "a spectator never sends";

    // The room reset clears what the watch saw: the next start waits for both players again.
    OnRoomReadyMessage(1, 0);
    OnRoomReadyMessage(1, 1);
    ResetNetworkRoom();
    StartRoomHandshake();
    StepRoomHandshake();
    StepRoomHandshake();
    EXPECT_FALSE(IsRoomHandshakeDone());
    // State 1 shows the watch still held in the first phase after two steps.
    EXPECT_EQ(GetRoomHandshakeWatch().state, 1);
}

// The five words are the two win counts, then the match, local and peer seeds, each as four
// big-endian bytes, 20 in all.
TEST(NetMatchWords, SaveAndLoadTheFiveWords)
{
    MatchSession& s = GetMatchSession();
    s.seriesWins[0] = 2;
    // A negative count checks that the sign survives: -1 is stored as four 0xFF bytes and has to
    // be read back as -1.
    s.seriesWins[1] = -1;
    s.stream.matchSeed = 0x01020304;
    s.stream.localSeed = 5;
    s.stream.peerSeed = 0xFFFFFFFE;
    std::array<uint8_t, 20> image{};
    ASSERT_EQ(SaveNetMatchWords(image), 20u);
    EXPECT_EQ(image, (std::array<uint8_t, 20>{0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 0, 0, 0, 5, 0xFF, 0xFF,
                                             0xFF, 0xFE}));
    // The fields are zeroed so that the values found after loading must have come from the image.
    s.seriesWins[0] = s.seriesWins[1] = 0;
    s.stream.matchSeed = s.stream.localSeed = s.stream.peerSeed = 0;
    // One byte too few: the loader returns 0 and must not take over the words that would still
    // fit.
    EXPECT_EQ(LoadNetMatchWords(std::span(image).first(19)), 0u);
    EXPECT_EQ(s.seriesWins[0], 0) << "a short record changes nothing";
    ASSERT_EQ(LoadNetMatchWords(image), 20u);
    EXPECT_EQ(s.seriesWins[0], 2);
    EXPECT_EQ(s.seriesWins[1], -1);
    EXPECT_EQ(s.stream.peerSeed, 0xFFFFFFFEu);
    // There is no fixture to clean up here, so the test clears the session's fields itself.
    s.seriesWins[0] = s.seriesWins[1] = 0;
    s.stream.matchSeed = s.stream.localSeed = s.stream.peerSeed = 0;
}

// The colour clash rule of the select records: the side that decides after the other confirmed gives
// way (colour 1 against 0, else 0); a side that has not decided, or a different character or colour,
// keeps its colour; each confirmed flag follows its decided flag.
TEST(SelectCursorColourClash, TheLaterSideGivesWay)
{
    // The results are bit masks, 1 for side 0 and 2 for side 1. A bit in settled marks a side that
    // has decided while the other is confirmed; a bit in changed marks a side whose colour was
    // replaced.
    struct Case {
        const char* what;
        CSelPeerCursor side0, side1;
        int32_t colour0, colour1;
        uint8_t settled, changed;
    };
    const auto rec = [](int32_t chara, int32_t colour, int32_t decided, int32_t confirmed) {
        CSelPeerCursor r;
        r.chara = chara;
        r.colour = colour;
        r.decided = decided;
        r.confirmed = confirmed;
        return r;
    };
    // Side 0 is handled first. When it decides second, it meets the confirmed colour 0, takes
    // colour 1 and is confirmed; side 1 then finds a confirmed side with another colour. Both bits
    // are in settled, 3, and changed is 1. If both decide in one frame, side 0 finds nobody
    // confirmed and passes, so side 1 gives way.
    const Case cases[] = {
        {"same character and colour 0", rec(5, 0, 1, 1), rec(5, 0, 1, 0), 0, 1, 2, 2},
        {"same character and colour 3", rec(5, 3, 1, 1), rec(5, 3, 1, 0), 3, 0, 2, 2},
        {"side 0 decides second", rec(5, 0, 1, 0), rec(5, 0, 1, 1), 1, 0, 3, 1},
        {"both decide on one frame: side 1 gives way", rec(5, 0, 1, 0), rec(5, 0, 1, 0), 0, 1, 2, 2},
        {"different colours", rec(5, 3, 1, 1), rec(5, 4, 1, 0), 3, 4, 2, 0},
        {"different characters", rec(5, 3, 1, 1), rec(6, 3, 1, 0), 3, 3, 2, 0},
        {"the other has not decided", rec(5, 0, 1, 0), rec(5, 0, 0, 0), 0, 0, 0, 0},
        {"both settled earlier stay settled", rec(5, 0, 1, 1), rec(5, 1, 1, 1), 0, 1, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both records are replaced, so nothing carries over from the case before.
        SelPeerCursors() = {c.side0, c.side1};
        const PeerColourClashResult result = ResolvePeerColourClash();
        EXPECT_EQ(GetSelPeerCursor(0).colour, c.colour0);
        EXPECT_EQ(GetSelPeerCursor(1).colour, c.colour1);
        EXPECT_EQ(result.settled, c.settled);
        EXPECT_EQ(result.changed, c.changed);
        // The flag is compared with the decided value from the table, as it was before the call.
        EXPECT_EQ(GetSelPeerCursor(0).confirmed, c.side0.decided);
        EXPECT_EQ(GetSelPeerCursor(1).confirmed, c.side1.decided);
    }
    // A side that backs out is no longer confirmed, so its next decision is tested again.
    SelPeerCursors() = {rec(5, 0, 0, 1), rec(5, 0, 1, 1)};
    // Side 0 was confirmed but has taken its decision back, so this call drops its confirmation.
    // Deciding again makes it the later side, and it gets colour 1.
    ResolvePeerColourClash();
    EXPECT_EQ(GetSelPeerCursor(0).confirmed, 0);
    GetSelPeerCursor(0).decided = 1;
    EXPECT_EQ(ResolvePeerColourClash().changed, 1);
    EXPECT_EQ(GetSelPeerCursor(0).colour, 1);
    ClearSelPeerCursors();
}
