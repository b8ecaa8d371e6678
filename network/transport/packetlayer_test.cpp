#include "network/transport/packetlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "network/transport/blocktransfer.h"
#include "network/transport/messagecatalogue.h"
#include "network/transport/reliablechannel.h"
#include "network/rollback/rollbackrelay.h"
#include "network/transport/rttprobe.h"
#include "network/transport/waitcounter.h"
#include "platform/storefront/onlinecontext.h"

namespace {

// The session layer as these tests see it: B is a member, C is not.
struct Members : PacketLayerHooks {
    uint64_t member = 0;
    uint8_t pingFlag = 1;
    bool battlePeer = false;
    std::vector<uint8_t> roomPackets;
    int refreshes = 0;
    bool IsMember(uint64_t id) override { return id == member; }
    uint8_t MatchPingAnswerFlag(uint64_t, const ReceivedPacket&) override { return pingFlag; }
    void OnRoomPacket(ReceivedPacket& p) override { roomPackets.push_back(p.Type()); }
    bool IsBattleMatchPeer(uint64_t id) override { return battlePeer && id == member; }
    void RefreshRoomMember(uint64_t) override { ++refreshes; }
};

// A (the local user, bound to the test thread), B (a member) and C (a stranger) on one hub.
struct PacketFixture : ::testing::Test {
    PacketFixture()
    {
        a.client = hub.Connect("a");
        b.client = hub.Connect("b");
        c.client = hub.Connect("c");
        hooks.member = B();
        SetPacketLayerHooks(&hooks);
        ResetChannels();
        ResetRttProbeRing();
    }
    static void ResetChannels()
    {
        CReliableChannel::InitAllRings();
        GetMatchChannel().Reset();
        GetAuxSendChannel().Reset();
        GetAuxReceiveChannel().Reset();
        for (int row = 0; row < kMemberChannels; ++row) GetMemberChannel(row).Reset();
    }
    ~PacketFixture() override
    {
        SetPacketLayerHooks(nullptr);
        ResetChannels();
        ResetBlockTransfer();
        ClearRelayStore();
        ResetRelayTable();
        SetPerformanceCounterSource(0, nullptr);
    }
    uint64_t A() { return a.client->GetSteamID(); }
    uint64_t B() { return b.client->GetSteamID(); }
    uint64_t C() { return c.client->GetSteamID(); }
    PacketPeer PeerB() { return {B(), B()}; }

    // A packet as the receive thread would have read it.
    static ReceivedPacket From(uint64_t sender, const PacketBuffer& buffer)
    {
        ReceivedPacket p;
        p.sender = sender;
        std::memcpy(p.data, buffer.data, buffer.length);
        p.length = buffer.length;
        p.position = 1;  // the type byte taken
        return p;
    }
    void Deliver(uint64_t sender, const PacketBuffer& buffer)
    {
        ReceivedPacket p = From(sender, buffer);
        std::lock_guard lock(NetworkMutex());
        DispatchPacket(p);
    }
    // Every channel-0 packet waiting for a user.
    static std::vector<std::vector<uint8_t>> Drain(host::store::Client& client)
    {
        std::vector<std::vector<uint8_t>> packets;
        uint32_t size = 0;
        while (client.IsP2PPacketAvailable(&size, 0)) {
            std::vector<uint8_t> data(size);
            uint64_t from = 0;
            client.ReadP2PPacket(data.data(), size, &size, &from, 0);
            packets.push_back(data);
        }
        return packets;
    }
    // A reliable frame from `account` (declared) of the kind and sequence.
    static PacketBuffer Frame(uint8_t type, uint64_t account, uint16_t kind, uint32_t sequence,
                              std::vector<uint8_t> payload = {})
    {
        PacketBuffer f;
        f.PutU8(type);
        f.PutU64(account);
        f.PutU16(kind);
        f.PutU32(sequence);
        f.Put(payload.data(), payload.size());
        return f;
    }

    host::store::Hub hub;
    OnlineContext a, b, c;
    OnlineContextBinding binding{a};
    Members hooks;
};

uint32_t Be32At(const std::vector<uint8_t>& p, size_t at)
{
    return uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3];
}

TEST_F(PacketFixture, ReceiveWindowAcknowledgesStoresAndDrops)
{
    CReliableChannel& ch = GetMemberChannel(0);
    ch.ResetWithPeer(PeerB());
    const struct {
        int64_t offset;
        bool acked;
        bool stored;
    } cases[] = {{63, true, true}, {64, false, false}, {-65, false, false}, {-1, true, false}};
    for (const auto& k : cases) {
        Deliver(B(), Frame(255, B(), 1, uint32_t(k.offset), {uint8_t(k.offset)}));
        const auto sent = Drain(*b.client);
        ASSERT_EQ(sent.size(), k.acked ? 1u : 0u) << k.offset;
        if (k.acked) {
            EXPECT_EQ(sent[0].size(), 15u);
            EXPECT_EQ(sent[0][0], 254);
            EXPECT_EQ(Be32At(sent[0], 11), uint32_t(k.offset));
        }
    }
    // Nothing at sequence 0 yet: the message stored at 63 waits.
    uint8_t out[512];
    EXPECT_EQ(ch.Receive(out, sizeof out), -1);

    // 0 and 2 arrive: 0 comes out, then nothing until 1, then 1 and 2; a duplicate of 2 is
    // acknowledged again and the first copy wins.
    Deliver(B(), Frame(255, B(), 1, 0, {10}));
    Deliver(B(), Frame(255, B(), 1, 2, {12}));
    Deliver(B(), Frame(255, B(), 1, 2, {99}));
    EXPECT_EQ(Drain(*b.client).size(), 3u);
    ASSERT_EQ(ch.Receive(out, sizeof out), 1);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(ch.ready.load(), 0);
    EXPECT_EQ(ch.Receive(out, sizeof out), -1);
    Deliver(B(), Frame(255, B(), 1, 1, {11}));
    EXPECT_EQ(ch.ready.load(), 1);
    ASSERT_EQ(ch.Receive(out, sizeof out), 1);
    EXPECT_EQ(out[0], 11);
    ASSERT_EQ(ch.Receive(out, sizeof out), 1);
    EXPECT_EQ(out[0], 12);

    // A local message takes the next free slot and comes out in slot order.
    const uint8_t local[2] = {7, 7};
    EXPECT_TRUE(ch.QueueLocal(local, 2));
    EXPECT_EQ(ch.Receive(out, sizeof out), 2);
}

TEST_F(PacketFixture, SendRefusesTheSixtyThirdAndResendsEverySixFrames)
{
    CReliableChannel& ch = GetMemberChannel(1);
    ch.ResetWithPeer(PeerB());
    const uint8_t payload[4] = {1, 2, 3, 4};
    ASSERT_TRUE(ch.Send(payload, 4));
    const auto first = Drain(*b.client);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].size(), 19u);
    EXPECT_EQ(first[0][0], 255);
    std::vector<int> resentOn;
    for (int frame = 1; frame <= 18; ++frame) {
        ch.Resend();
        if (!Drain(*b.client).empty()) resentOn.push_back(frame);
    }
    EXPECT_EQ(resentOn, (std::vector<int>{6, 12, 18}));
    EXPECT_EQ(ch.OldestResendCount(), 3);

    for (int i = 1; i < CReliableChannel::kMaxUnacknowledged; ++i) ASSERT_TRUE(ch.Send(payload, 4)) << i;
    Drain(*b.client);
    EXPECT_FALSE(ch.Send(payload, 4));
    EXPECT_TRUE(Drain(*b.client).empty());

    // An acknowledgement frees one place; one for a sequence not waiting is still this channel's
    // and is not offered to the next row.
    GetMemberChannel(2).ResetWithPeer(PeerB());
    Deliver(B(), Frame(254, B(), 1, 0));
    EXPECT_EQ(ch.UnacknowledgedCount(), 61);
    const uint64_t dropped = DroppedPacketCount();
    Deliver(B(), Frame(254, B(), 1, 500));
    EXPECT_EQ(DroppedPacketCount(), dropped);
    EXPECT_TRUE(ch.Send(payload, 4));

    // A payload larger than the slot allows is refused.
    std::vector<uint8_t> big(498);
    EXPECT_FALSE(GetMemberChannel(3).Send(big.data(), uint16_t(big.size())));
}

TEST_F(PacketFixture, ForeignFramesAreDroppedUnanswered)
{
    GetMemberChannel(0).ResetWithPeer(PeerB());
    GetMatchChannel().ResetWithPeer(PeerB());
    const uint64_t before = DroppedPacketCount();
    // C claims to be B; B sends on a kind nobody uses; a frame shorter than its header; a payload
    // larger than any slot.
    Deliver(C(), Frame(255, B(), 1, 0, {1}));
    Deliver(B(), Frame(255, B(), 3, 0, {1}));
    PacketBuffer shortFrame;
    shortFrame.PutU8(255);
    shortFrame.PutU64(B());
    Deliver(B(), shortFrame);
    Deliver(B(), Frame(255, B(), 1, 0, std::vector<uint8_t>(600, 1)));
    // Member-only packets from a stranger: a match ping, a probe, a relay request, an echo.
    PacketBuffer ping;
    ping.PutU8(6);
    ping.PutU64(C());
    Deliver(C(), ping);
    PacketBuffer probe;
    probe.PutU8(144);
    probe.PutU8(0);
    probe.PutU32(1);
    Deliver(C(), probe);
    EXPECT_EQ(DroppedPacketCount(), before + 6);
    EXPECT_TRUE(Drain(*c.client).empty());
    EXPECT_TRUE(Drain(*b.client).empty());
    uint8_t out[512];
    EXPECT_EQ(GetMemberChannel(0).Receive(out, sizeof out), -1);

    // A member's echo comes back with its three values; one cut short is dropped unanswered.
    PacketBuffer echo;
    echo.PutU8(128);
    echo.PutU64(1);
    echo.PutU8(2);
    echo.PutU64(3);
    Deliver(B(), echo);
    const auto echoes = Drain(*b.client);
    ASSERT_EQ(echoes.size(), 1u);
    ASSERT_EQ(echoes[0].size(), 18u);
    EXPECT_EQ(echoes[0][0], 129);
    EXPECT_EQ(echoes[0][8], 1);
    EXPECT_EQ(echoes[0][9], 2);
    EXPECT_EQ(echoes[0][17], 3);
    PacketBuffer shortEcho;
    shortEcho.PutU8(128);
    shortEcho.PutU64(1);
    shortEcho.PutU8(2);
    Deliver(B(), shortEcho);
    EXPECT_TRUE(Drain(*b.client).empty());
}

TEST_F(PacketFixture, MatchPingsAndProbesAreAnsweredOnlyAsLaidDown)
{
    for (const size_t after : {7u, 8u, 9u}) {
        PacketBuffer ping;
        ping.PutU8(6);
        std::vector<uint8_t> body(after, 0);
        ping.Put(body.data(), body.size());
        Deliver(B(), ping);
        const auto answers = Drain(*b.client);
        ASSERT_EQ(answers.size(), after == 8 ? 1u : 0u) << after;
        if (after == 8) {
            EXPECT_EQ(answers[0].size(), 10u);
            EXPECT_EQ(answers[0][0], 7);
            EXPECT_EQ(answers[0][9], 1);
        }
    }

    PacketBuffer probe;
    probe.PutU8(144);
    probe.PutU8(0);
    probe.PutU32(0x01020304);
    Deliver(B(), probe);
    auto answers = Drain(*b.client);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (std::vector<uint8_t>{145, 0, 1, 2, 3, 4}));
    SuspendRttProbes();
    Deliver(B(), probe);
    EXPECT_TRUE(Drain(*b.client).empty());
}

TEST_F(PacketFixture, SequencesWrapWithoutAGap)
{
    CReliableChannel& ch = GetMemberChannel(4);
    ch.ResetWithPeer(PeerB());
    ch.StartSequencesAt(0xFFFFFFFEu);
    for (uint32_t s : {0xFFFFFFFEu, 0xFFFFFFFFu, 0u, 1u}) Deliver(B(), Frame(255, B(), 1, s, {uint8_t(s)}));
    uint8_t out[512];
    for (uint8_t expected : {0xFE, 0xFF, 0x00, 0x01}) {
        ASSERT_EQ(ch.Receive(out, sizeof out), 1);
        EXPECT_EQ(out[0], expected);
    }
}

TEST_F(PacketFixture, CatalogueFromHandWrittenBytes)
{
    EXPECT_EQ(FixedMessageSize(3), 134u);
    EXPECT_EQ(FixedMessageSize(11), 146u);
    EXPECT_EQ(FixedMessageSize(12), 166u);
    EXPECT_EQ(FixedMessageSize(143), 88u);
    EXPECT_EQ(FixedMessageSize(10), 11u);
    // Every fixed-size code reads its own zero-filled bytes and writes them back unchanged.
    for (const MessageSpec& spec : MessageCatalogue()) {
        const size_t size = FixedMessageSize(spec.code);
        if (size == 0 || spec.matchChannel) continue;
        std::vector<uint8_t> bytes(size, 0);
        bytes[0] = uint8_t(spec.code >> 8);
        bytes[1] = uint8_t(spec.code);
        const auto m = DecodeAppMessage(bytes.data(), bytes.size());
        ASSERT_TRUE(m) << spec.code;
        EXPECT_EQ(EncodeAppMessage(*m), bytes) << spec.code;
        EXPECT_FALSE(DecodeAppMessage(bytes.data(), bytes.size() - 1)) << spec.code;
        bytes.push_back(0);
        EXPECT_FALSE(DecodeAppMessage(bytes.data(), bytes.size())) << spec.code;
    }
    const uint8_t phase[] = {0x00, 0x01, 0x00, 0x03, 0x00, 0x01};
    const auto m = DecodeAppMessage(phase, sizeof phase);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->values[0].number, 3u);
    EXPECT_EQ(m->values[1].number, 1u);

    // Variable parts: 114 with 3 settings bytes; 8 with two rows; 9 of kind 0 and 1.
    const uint8_t settings[] = {0x00, 0x72, 0, 0, 0, 0, 0, 9, 0, 0, 0, 3, 0xA, 0xB, 0xC};
    const auto s = DecodeAppMessage(settings, sizeof settings);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->values[1].number, 9u);
    EXPECT_EQ(s->values[2].bytes, (std::vector<uint8_t>{0xA, 0xB, 0xC}));
    std::vector<uint8_t> lying(settings, settings + sizeof settings);
    lying[11] = 4;  // announces more than it carries
    EXPECT_FALSE(DecodeAppMessage(lying.data(), lying.size()));
    std::vector<uint8_t> stats(2 + 96, 0);
    stats[1] = 8;
    EXPECT_TRUE(DecodeAppMessage(stats.data(), stats.size()));
    stats.push_back(0);
    EXPECT_FALSE(DecodeAppMessage(stats.data(), stats.size()));
    const uint8_t select0[] = {0, 9, 0, 1, 2, 3, 1};
    const uint8_t select1[] = {0, 9, 1, 4, 5, 1};
    EXPECT_TRUE(DecodeAppMessage(select0, sizeof select0));
    EXPECT_TRUE(DecodeAppMessage(select1, sizeof select1));
    // A profile message carries 36 bytes and an 80-byte entry record.
    std::vector<uint8_t> join = {0, 140, 0, 36};
    join.resize(4 + 36 + 80);
    EXPECT_TRUE(DecodeAppMessage(join.data(), join.size()));
    join[3] = 200;
    EXPECT_FALSE(DecodeAppMessage(join.data(), join.size()));
    // The match channel's ready messages.
    const uint8_t ready[] = {0xB0, 0};
    const auto r = DecodeAppMessage(ready, 2, true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 176);
    EXPECT_EQ(*EncodeAppMessage(AppMessage{177, {}}), (std::vector<uint8_t>{0xB1, 0}));
    const uint8_t unknown[] = {0, 102};
    EXPECT_FALSE(DecodeAppMessage(unknown, 2));
}

TEST(WaitCounter, TwentyAtSixtyCarriesItsRoundingForward)
{
    int64_t now = 1000;
    SetPerformanceCounterSource(10000000, [&] { return now; });
    CNetworkWaitCounter counter;
    ASSERT_TRUE(counter.Start(20, 60));
    EXPECT_EQ(counter.Period(), 3333320);
    EXPECT_NEAR(counter.Correction(), 13.333f, 0.001f);
    int64_t at = 1000;
    for (int64_t interval : {3333320, 3333333, 3333333, 3333334}) {
        now = at + interval - 1;
        EXPECT_FALSE(counter.Tick()) << interval;
        now = at + interval;
        EXPECT_TRUE(counter.Tick()) << interval;
        at = now;
    }
    // A pause of three periods fires once.
    now += 3 * 3333333;
    EXPECT_TRUE(counter.Tick());
    EXPECT_FALSE(counter.Tick());
    EXPECT_FALSE(CNetworkWaitCounter().Start(1, 0));
    SetPerformanceCounterSource(0, nullptr);

    // The idle thread runs until its stop flag is set and is joined once it ended.
    StartNetworkIdleThread();
    EXPECT_TRUE(IsNetworkIdleThreadRunning());
    EXPECT_TRUE(JoinNetworkIdleThread());
    StopNetworkIdleThread();
    for (int i = 0; i < 100 && JoinNetworkIdleThread(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(IsNetworkIdleThreadRunning());

    ClearSeriesTally();
    for (int winner : {0, 0, 1, -1, 1}) RecordSeriesWinner(winner);
    const SeriesTally& t = GetSeriesTally();
    EXPECT_EQ(t.games, 5);
    EXPECT_EQ(t.bestStreak[0], 2);
    EXPECT_EQ(t.bestStreak[1], 1);
    EXPECT_EQ(t.streak, 1);
    EXPECT_EQ(t.wins[1], 2);
}

TEST_F(PacketFixture, ProbeStatisticsLeaveTheNewestThirtyOut)
{
    int64_t now = 0;
    SetPerformanceCounterSource(1000000, [&] { return now; });
    for (int i = 0; i < 20; ++i) StartRttProbe();
    ComputeRttStatistics();
    RttProbeStatistics s = GetRttStatistics();
    EXPECT_EQ(s.mean, -1);
    EXPECT_EQ(s.quality, -1);
    EXPECT_EQ(s.lossPercent, 0);

    // 60 probes 10 ms apart; every fifth is lost, the others come back after 2 ms or 4 ms, some
    // out of order.
    ResetRttProbeRing();
    for (int i = 0; i < 60; ++i) {
        now = i * 10000;
        const uint32_t key = StartRttProbe();
        if (i % 5 == 0) continue;
        now += i % 2 ? 2000 : 4000;
        OnRttProbeAnswer(key);
    }
    ComputeRttStatistics();
    s = GetRttStatistics();
    EXPECT_EQ(s.lossPercent, 20);  // probes 0-29: six lost of thirty
    EXPECT_GT(s.mean, 2000);
    EXPECT_LT(s.mean, 4000);
    EXPECT_GT(s.jitter, 0);
    EXPECT_LE(s.jitter, 2000);
    EXPECT_EQ(s.quality, s.mean);

    // A round trip of 1.2 s counts as 999,999 microseconds; an answer for a probe long gone only
    // counts.
    ResetRttProbeRing();
    now = 0;
    const uint32_t first = StartRttProbe();
    now = 1200000;
    OnRttProbeAnswer(first);
    for (int i = 0; i < 31; ++i) StartRttProbe();
    ComputeRttStatistics();
    EXPECT_EQ(GetRttStatistics().mean, 999999);
    EXPECT_EQ(GetRttStatistics().jitter, 999999);
    OnRttProbeAnswer(100000);
    EXPECT_EQ(RttAnswerCount(), 2u);
    EXPECT_EQ(RttNoAnswerCount(), 0u);
    for (int i = 0; i < 400; ++i) UpdateRttStatistics(false);
    EXPECT_EQ(RttNoAnswerCount(), 300u);
}

TEST_F(PacketFixture, BlockReceiverAnswersAsLaidDown)
{
    // A 253 from B to a receiving record; the answer it sent back (empty: none).
    auto offer = [&](CBlockTransfer& to, uint16_t serial, uint16_t flag, uint32_t offset, uint32_t total, uint16_t n) {
        PacketBuffer pk;
        pk.PutU8(253);
        pk.PutU64(B());
        pk.PutU16(0);
        pk.PutU16(serial);
        pk.PutU16(flag);
        if (flag == 1) {
            pk.PutU32(offset);
            if (offset == 0) pk.PutU32(total);
            pk.PutU16(n);
            std::vector<uint8_t> bytes(n, uint8_t(offset / 1024 + 1));
            pk.Put(bytes.data(), n);
        }
        ReceivedPacket p = From(B(), pk);
        to.HandlePacket(p);
        const auto answers = Drain(*b.client);
        return answers.empty() ? std::vector<uint8_t>() : answers.back();
    };
    auto code = [](const std::vector<uint8_t>& a) { return a.size() >= 17 ? int(a[15] << 8 | a[16]) : -1; };
    auto value = [](const std::vector<uint8_t>& a) { return a.size() == 21 ? Be32At(a, 17) : 0u; };

    CBlockTransfer receiver;
    receiver.SetPeer(PeerB(), 0);
    std::vector<uint8_t> into(2048);
    receiver.SetupReceive(into.data(), uint32_t(into.size()));
    EXPECT_EQ(code(offer(receiver, 0, 0, 0, 0, 0)), 1);  // not started: not ready
    receiver.StartReceive();
    EXPECT_EQ(code(offer(receiver, 1, 0, 0, 0, 0)), 1);  // the next block: not ready
    EXPECT_TRUE(offer(receiver, 5, 0, 0, 0, 0).empty());  // another serial: no answer
    EXPECT_EQ(value(offer(receiver, 0, 1, 0, 1500, 1024)), 1024u);
    EXPECT_TRUE(offer(receiver, 0, 1, 0, 1500, 1024).empty());  // the same piece again: dropped
    EXPECT_EQ(value(offer(receiver, 0, 0, 0, 0, 0)), 1024u);    // a query: the count held
    EXPECT_EQ(value(offer(receiver, 0, 1, 1024, 0, 476)), 0xFFFFFFFFu);
    EXPECT_EQ(receiver.Status().receiveState, BlockTransferState::kDone);
    EXPECT_EQ(into[1499], 2);

    // A total larger than the buffer fails the block at its first piece.
    CBlockTransfer small;
    small.SetPeer(PeerB(), 0);
    small.SetupReceive(into.data(), 100);
    small.StartReceive();
    EXPECT_EQ(code(offer(small, 0, 1, 0, 30720, 50)), 2);
    EXPECT_EQ(small.Status().receiveState, BlockTransferState::kFailed);
}

TEST_F(PacketFixture, RelayStoreWindowDuplicatesAndPeers)
{
    auto request = [&](uint32_t number, uint32_t message, uint32_t length) {
        PacketBuffer pk;
        pk.PutU8(160);
        pk.PutU8(0);
        pk.PutU32(number);
        pk.PutU32(message);
        pk.PutU32(0x77);
        pk.PutU32(length);
        pk.PutU32(0);
        std::vector<uint8_t> payload(200, 5);
        pk.Put(payload.data(), payload.size());
        Deliver(B(), pk);
        return Drain(*b.client).size();
    };
    EXPECT_EQ(request(20, 1, 10), 1u);
    EXPECT_EQ(request(21, 1, 10), 0u);
    EXPECT_EQ(request(3, 9, 10), 1u);
    EXPECT_EQ(request(3, 9, 10), 1u);
    EXPECT_EQ(RelayStoredMessageCount(B(), 3), 1u);
    EXPECT_EQ(request(4, 1, 201), 1u);
    EXPECT_EQ(RelayStoredMessageCount(B(), 4), 0u);
    // The store tells the sending side how far it got and what the peer acknowledged.
    const RelayPeerWords words = GetRelayPeerWords(B());
    EXPECT_TRUE(words.found);
    EXPECT_EQ(words.acknowledged, 0u);
    EXPECT_EQ(words.second, 0x77u);

    // At most 64 messages per request; at most eight sending peers.
    const uint8_t payload[4] = {};
    for (uint32_t m = 0; m < 64; ++m) ASSERT_TRUE(StoreRelayRequest(B(), 5, payload, 4, 0, m));
    EXPECT_FALSE(StoreRelayRequest(B(), 5, payload, 4, 0, 64));
    for (uint64_t id = 1; id <= 7; ++id) EXPECT_TRUE(StoreRelayRequest(id, 0, payload, 4, 0, 0));
    EXPECT_FALSE(StoreRelayRequest(99, 0, payload, 4, 0, 0));
    EXPECT_FALSE(HasRelayStorePeer(99));

    // The sending side: a ninth peer is not made; a stopped peer ignores acknowledgements.
    for (uint64_t id = 1; id <= 7; ++id) EXPECT_TRUE(FindOrCreateRelayPeer(id));
    EXPECT_FALSE(FindOrCreateRelayPeer(99));
    StopRelayPeerById(1);
    AcknowledgeRelayAnswer(1, 0, 0);
    EXPECT_TRUE(GetRelayPeerWords(1).stopped);
}

TEST_F(PacketFixture, LivenessRefreshesAndTheIdleReceiveThread)
{
    // A keep-alive goes to the room and is not counted again by the generic refresh; any other
    // packet refreshes the sender's row.
    PacketBuffer keepAlive;
    keepAlive.PutU8(80);
    keepAlive.PutU8(0);
    keepAlive.PutU64(B());
    Deliver(B(), keepAlive);
    EXPECT_EQ(hooks.roomPackets, (std::vector<uint8_t>{80}));
    EXPECT_EQ(hooks.refreshes, 0);
    Deliver(B(), Frame(254, B(), 1, 0));
    EXPECT_EQ(hooks.refreshes, 1);

    // During a battle any packet of the match peer counts as its answer.
    for (int i = 0; i < 5; ++i) UpdateRttStatistics(false);
    SuspendRttProbes();
    ASSERT_EQ(RttNoAnswerCount(), 5u);
    Deliver(B(), keepAlive);
    EXPECT_EQ(RttNoAnswerCount(), 5u);
    hooks.battlePeer = true;
    Deliver(B(), keepAlive);
    EXPECT_EQ(RttNoAnswerCount(), 0u);

    // With nothing to read the receive thread sleeps after every tenth empty poll, and stops when
    // asked.
    const uint64_t sleeps = EmptyPollSleepCount();
    ASSERT_EQ(StartMatchTransport(), 0);
    for (int i = 0; i < 200 && EmptyPollSleepCount() < sleeps + 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(EmptyPollSleepCount(), sleeps + 3);
    StopNetworkReceiveThread();
    EXPECT_FALSE(IsNetworkReceiveThreadRunning());
}

}  // namespace
