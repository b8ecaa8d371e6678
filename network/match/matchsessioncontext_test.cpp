// Two match-session contexts in one process, each with its own user on one storefront hub and its
// own receive thread: what one sends through the packet layer reaches the other's channels and
// transfer, and neither context's state leaks into the other's.
#include "network/match/matchsessioncontext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "network/match/matchnotice.h"
#include "network/match/matchrecords.h"
#include "network/match/networkversion.h"
#include "network/match/onlineflags.h"
#include "network/match/onlinematching.h"
#include "network/match/selectcursor.h"
#include "network/profile/networkprofile.h"
#include "network/rollback/objnum.h"
#include "network/rollback/rollbackglue.h"
#include "network/room/roombattle.h"
#include "network/room/sessionclientcontext.h"
#include "network/room/sessionsequence.h"
#include "network/transport/waitcounter.h"
#include "network/testing/peerhooks.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/storefront/threadholder.h"

namespace {

// One peer: its storefront user and its match-session context, bound together on the calling
// thread for the length of one call.
struct ContextPeer {
    OnlineContext online;
    std::unique_ptr<CMatchSessionContext> match = std::make_unique<CMatchSessionContext>();
    OnlyPeerHooks hooks;

    template <class Step>
    void Run(Step step)
    {
        OnlineContextBinding onlineBinding(online);
        MatchSessionContextBinding matchBinding(*match);
        step();
    }
    [[nodiscard]] uint64_t Id() const { return online.client->GetSteamID(); }
    [[nodiscard]] PacketPeer AsPeer() const { return {Id(), Id()}; }
};

struct TwoContexts : ::testing::Test {
    TwoContexts()
    {
        a.online.client = hub.Connect("a");
        b.online.client = hub.Connect("b");
        Start(a, b);
        Start(b, a);
    }
    ~TwoContexts() override
    {
        for (ContextPeer* peer : {&a, &b}) {
            peer->Run([] {
                StopNetworkReceiveThread();
                SetPacketLayerHooks(nullptr);
            });
        }
    }
    // The peer's channels and hooks face the other peer, and its receive thread runs.
    static void Start(ContextPeer& self, const ContextPeer& other)
    {
        self.hooks.peer = other.Id();
        self.Run([&] {
            SetPacketLayerHooks(&self.hooks);
            GetMatchChannel().ResetWithPeer(other.AsPeer());
            ASSERT_EQ(StartMatchTransport(), 0);
        });
    }
    // The next match-channel message of a peer, waiting up to two seconds for it.
    static std::string ReceiveOnMatchChannel(ContextPeer& peer)
    {
        uint8_t buffer[128] = {};
        int32_t length = -1;
        for (int i = 0; i < 400 && length < 0; ++i) {
            peer.Run([&] { length = GetMatchChannel().Receive(buffer, sizeof buffer); });
            if (length < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return length < 0 ? std::string("(nothing)") : std::string(reinterpret_cast<char*>(buffer), size_t(length));
    }
    static bool SendOnMatchChannel(ContextPeer& peer, const std::string& text)
    {
        bool sent = false;
        peer.Run([&] { sent = GetMatchChannel().Send(reinterpret_cast<const uint8_t*>(text.data()), uint16_t(text.size())); });
        return sent;
    }

    host::store::Hub hub;
    ContextPeer a, b;
};

TEST_F(TwoContexts, MatchChannelMessagesCrossEachWayAndAreAcknowledged)
{
    ASSERT_TRUE(SendOnMatchChannel(a, "from a 1"));
    ASSERT_TRUE(SendOnMatchChannel(a, "from a 2"));
    ASSERT_TRUE(SendOnMatchChannel(b, "from b"));
    EXPECT_EQ(ReceiveOnMatchChannel(b), "from a 1");
    EXPECT_EQ(ReceiveOnMatchChannel(b), "from a 2");
    EXPECT_EQ(ReceiveOnMatchChannel(a), "from b");

    // Each side's acknowledgements reach the sender's own channel and nothing waits any more.
    int32_t waitingA = -1, waitingB = -1;
    for (int i = 0; i < 400 && (waitingA != 0 || waitingB != 0); ++i) {
        a.Run([&] { waitingA = GetMatchChannel().UnacknowledgedCount(); });
        b.Run([&] { waitingB = GetMatchChannel().UnacknowledgedCount(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(waitingA, 0);
    EXPECT_EQ(waitingB, 0);
    // The contexts keep apart what the program once shared: each has its own channel and peer.
    EXPECT_NE(&a.match->channels.match, &b.match->channels.match);
    EXPECT_EQ(a.match->channels.match.Peer().storeId, b.Id());
    EXPECT_EQ(b.match->channels.match.Peer().storeId, a.Id());
}

TEST_F(TwoContexts, ABlockCrossesEachWayWithBothTransfersSteppedInTurn)
{
    std::vector<uint8_t> fromA(30720), fromB(30720), intoA(30720), intoB(30720);
    for (size_t i = 0; i < fromA.size(); ++i) {
        fromA[i] = uint8_t(i * 31 + 7);
        fromB[i] = uint8_t(i * 17 + 3);
    }
    const auto setUp = [](ContextPeer& self, const ContextPeer& other, std::vector<uint8_t>& out, std::vector<uint8_t>& in) {
        self.Run([&] {
            ResetBlockTransfer();
            SetBlockPeer(other.AsPeer(), 0);
            SetupBlockSend(out.data(), uint32_t(out.size()));
            SetupBlockReceive(in.data(), uint32_t(in.size()));
            StartBlockReceive();
            StartBlockSend();
        });
    };
    setUp(a, b, fromA, intoA);
    setUp(b, a, fromB, intoB);

    BlockTransferStatus statusA, statusB;
    const auto done = [](const BlockTransferStatus& s) {
        return s.sendState == BlockTransferState::kDone && s.receiveState == BlockTransferState::kDone;
    };
    for (int frame = 0; frame < 4000 && !(done(statusA) && done(statusB)); ++frame) {
        a.Run([&] {
            StepBlockSend();
            statusA = GetBlockTransferStatus();
        });
        b.Run([&] {
            StepBlockSend();
            statusB = GetBlockTransferStatus();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(done(statusA));
    EXPECT_TRUE(done(statusB));
    EXPECT_EQ(intoB, fromA);
    EXPECT_EQ(intoA, fromB);
    // The program's own context took no part (this thread reaches it by name: the peers are bound
    // on theirs).
    MatchSessionContextBinding program(ThreadBoundContext<CMatchSessionContext>::Program());
    EXPECT_EQ(GetBlockTransferStatus().sendState, BlockTransferState::kIdle);
    EXPECT_EQ(GetBlockTransferStatus().receiveState, BlockTransferState::kIdle);
}

// Two whole match sessions, one per context, each its peer's only other session member with a
// measured ping: A waits for the request, B sends it; once linked, A's quit reaches B.
TEST(TwoMatchSessions, APlayerMatchLinksBothSidesInOneProcess)
{
    host::store::Hub hub;
    ContextPeer a, b;
    a.online.client = hub.Connect("a");
    b.online.client = hub.Connect("b");
    const auto setUp = [](ContextPeer& self, const ContextPeer& other, int32_t role) {
        self.Run([&] {
            ConstructMatchSession();
            CConnectSessionMemberList& members = MatchMembers();
            members.Clear();
            members.SetLocalMember(CSessionAccountEntry{self.Id(), 1, 0}, CNpOnlineId());
            members.AddMember(CSessionAccountEntry{self.Id(), 1, 0}, CNpOnlineId());
            members.AddMember(CSessionAccountEntry{other.Id(), 1, 0}, CNpOnlineId());
            CConnectSessionMember& peer = members.members[members.FindSessionMemberIndex(other.Id())];
            peer.peerInfo.peerState = 1;
            peer.peerInfo.lineSpec.hasPing = 1;
            peer.peerInfo.lineSpec.ping = 10000;
            MatchSession& session = GetMatchSession();
            session.onlineMode = 2;
            session.summaryExchange = 0;
            StartMatchConnect(role, other.Id());
            // The session layer takes game packets only from lobby co-members; these two users
            // share no lobby, so its gate stands aside.
            self.online.client->SetPacketGate(nullptr);
            ASSERT_EQ(StartMatchTransport(), 0);
        });
    };
    setUp(a, b, 0);
    setUp(b, a, 1);

    for (int frame = 0; frame < 600; ++frame) {
        a.Run([] { UpdateMatchSession(); });
        b.Run([] { UpdateMatchSession(); });
        if (a.match->session.state == kMatchRunning && b.match->session.state == kMatchRunning) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Linked, A quits on the match channel and B's running session hears it.
    a.Run([] { SendMatchCode(kMsgMatchQuit); });
    for (int frame = 0; frame < 600 && !b.match->session.opponentQuit; ++frame) {
        a.Run([] { UpdateMatchSession(); });
        b.Run([] { UpdateMatchSession(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (ContextPeer* peer : {&a, &b}) {
        peer->Run([] {
            StopNetworkReceiveThread();
            DestroyMatchSession();
        });
    }

    const MatchSession& sessionA = a.match->session;
    const MatchSession& sessionB = b.match->session;
    EXPECT_EQ(sessionA.state, kMatchRunning);
    EXPECT_EQ(sessionB.state, kMatchRunning);
    EXPECT_TRUE(sessionA.stream.IsLinkUp());
    EXPECT_TRUE(sessionB.stream.IsLinkUp());
    EXPECT_EQ(sessionA.stream.opponent.accountId, b.Id());
    EXPECT_EQ(sessionB.stream.opponent.accountId, a.Id());
    // The requester (the room's first player) plays side 0, the waiting side 1.
    EXPECT_EQ(sessionA.stream.localSide, 1);
    EXPECT_EQ(sessionA.stream.remoteSide, 0);
    EXPECT_EQ(sessionB.stream.localSide, 0);
    EXPECT_EQ(sessionB.stream.remoteSide, 1);
    EXPECT_EQ(sessionB.opponentQuit, 1);
    EXPECT_EQ(sessionA.opponentQuit, 0);
    // The program's own session took no part.
    MatchSessionContextBinding program(ThreadBoundContext<CMatchSessionContext>::Program());
    EXPECT_EQ(GetMatchSession().state, kMatchIdle);
}

// One peer's match session context and session client, bound together for one call.
struct MatchAndRoomPeer {
    std::unique_ptr<CMatchSessionContext> match = std::make_unique<CMatchSessionContext>();
    CSessionClientContext room;
    template <class Step>
    auto Run(Step step)
    {
        MatchSessionContextBinding matchBinding(*match);
        SessionClientBinding roomBinding(room);
        return step();
    }
};

// What one peer's match and room keep of their own: each record is changed while the first peer's
// contexts are bound, and the second peer's, bound in turn, still holds its record as made.
TEST(TwoMatchSessions, EachPeersMatchAndRoomRecordsAreItsOwn)
{
    struct Record {
        const char* name;
        void (*change)();
        bool (*asMade)();
    };
    static const uint8_t kCursor[kSelectCursorMessageLength] = {kMsgMatchSelectCursor, 0, 1, 5, 2, 1};
    const Record records[] = {
        {"local member", [] { SetLocalMemberRecord(1500, 3, 1, "first", 4, {}, 4); },
         [] { return GetLocalMemberRecord().rating != 1500; }},
        {"avoid flagged players", [] { SetAvoidingFlaggedPlayers(true); }, [] { return !IsAvoidingFlaggedPlayers(); }},
        {"training wait battle", [] { GetTrainingWaitBattleData().flag = 1; }, [] { return GetTrainingWaitBattleData().flag == 0; }},
        {"wanted player match", [] { GetWantPlayerMatch().member.accountId = 77; },
         [] { return GetWantPlayerMatch().member.accountId != 77; }},
        {"online match words", [] { GetOnlineMatchState().lobbyJoin = 1; }, [] { return GetOnlineMatchState().lobbyJoin == 0; }},
        {"battle settings", [] {
             GetNetworkBattleSettings().kind = 3;
             ApplyNetworkBattleSettings();
         },
         [] { return GetNetworkBattleSettings().kind == 0 && GetNetworkBattleSettingsApplied() == 0; }},
        {"matching", [] { ResumeMatching(); }, [] { return GetNetworkMatching().resumes == 0; }},
        {"match notice", [] { GetMatchNotice().state = MatchNotice::kSearching; }, [] { return GetMatchNotice().state == MatchNotice::kOff; }},
        {"select cursor", [] { ReadSelectCursorMessage(kCursor, kSelectCursorMessageLength); },
         [] { return GetSelPeerCursor(1).chara == -1; }},
        {"series tally", [] { RecordSeriesWinner(0); }, [] { return GetSeriesTally().games == 0; }},
        {"object numbers", [] {
             ObjNumManager().Take(1, 10, 20);
             NextObjectId();
         },
         [] { return ObjNumManager().InUse().empty() && NextObjectId() == 1; }},
        {"rollback buffers", [] { RollbackGlueSession().buffers.Give(RollbackGlueSession().buffers.Take()); },
         [] { return RollbackBuffersMade() == 0; }},
        {"room settings", [] { GetCurrentRoomSettings().SetRoomName("first"); }, [] { return GetCurrentRoomSettings().name[0] == 0; }},
        {"room menu words", [] { GetNetworkMenuState().roomMenuMark = 1; }, [] { return GetNetworkMenuState().roomMenuMark == 0; }},
        {"room battle watch", [] { GetRoomBattleWatch().endSync = 2; }, [] { return GetRoomBattleWatch().endSync == 0; }},
        {"return words", [] { GetOnlineReturnFlags().roomReturn = 1; }, [] { return GetOnlineReturnFlags().roomReturn == 0; }},
        {"session open", [] { OnlineMenuSessionOpenFlag() = 1; }, [] { return OnlineMenuSessionOpenFlag() == 0; }},
        {"loading text", [] { SetNowLoadingMessage(900); }, [] { return NowLoadingMessageNumber() == 0; }},
        {"player profiles", [] {
             GetLocalProfile().matchCount = 3;
             GetSideProfile(1).stored.rank = 9;
         },
         [] { return ReadProfile(0).matchCount == 0 && ReadProfile(2).stored.rank == 0; }},
    };
    MatchAndRoomPeer first, second;
    for (const Record& record : records) {
        first.Run(record.change);
        EXPECT_FALSE(first.Run(record.asMade)) << record.name << ": the change did not take";
        EXPECT_TRUE(second.Run(record.asMade)) << record.name << ": the second peer met the first's";
    }
}

// The storefront's threads that load and save the profiles work on the match of the thread that
// started them: a request worker's load and a flow worker's count land in the starter's profiles,
// never in another peer's or the program's.
TEST(TwoMatchSessions, StorefrontThreadsWorkOnTheProfilesOfTheMatchThatStartedThem)
{
    MatchAndRoomPeer first, second;
    first.Run([] {
        StartOnlineThread([] { GetLocalProfile().matchCount = 11; }).join();
        CThreadHolder flow;
        flow.detached = 0;
        flow.Start([] { GetSideProfile(0).stored.rank = 5; });
        flow.End();
    });
    EXPECT_EQ(first.Run([] { return ReadProfile(0).matchCount; }), 11);
    EXPECT_EQ(first.Run([] { return ReadProfile(1).stored.rank; }), 5);
    EXPECT_EQ(second.Run([] { return ReadProfile(0).matchCount; }), 0);
    EXPECT_EQ(second.Run([] { return ReadProfile(1).stored.rank; }), 0);
    MatchSessionContextBinding program(ThreadBoundContext<CMatchSessionContext>::Program());
    EXPECT_NE(ReadProfile(0).matchCount, 11);
}

// A copy of the profiles kept on a thread that works for several matches in turn (the online
// battle's snapshot image) knows them by their hand-out stamp: two matches' profiles never show
// the same one, and reading them hands out nothing.
TEST(TwoMatchSessions, TwoMatchesProfilesNeverShowTheSameHandOutStamp)
{
    MatchAndRoomPeer first, second;
    const auto handOut = [] {
        (void)GetLocalProfile();
        return ProfilesHandOutSerial();
    };
    const uint64_t firstStamp = first.Run(handOut);
    const uint64_t secondStamp = second.Run(handOut);
    EXPECT_NE(firstStamp, secondStamp);
    EXPECT_EQ(first.Run([] {
        (void)ReadProfile(0);
        return ProfilesHandOutSerial();
    }),
              firstStamp);
}

}  // namespace
