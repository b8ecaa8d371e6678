#include "network/match/matchstream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "platform/storefront/onlinecontext.h"

namespace {

using MatchStreamBytes = std::vector<uint8_t>;

// A (the local user, bound to the test thread) streams with B; C is a stranger.
struct StreamFixture : ::testing::Test {
    StreamFixture()
    {
        a.client = hub.Connect("a");
        b.client = hub.Connect("b");
        c.client = hub.Connect("c");
        CConnectSessionMember member;
        member.Fill(CSessionAccountEntry{B(), 1, 0}, CNpOnlineId());
        stream.BindPeer(member, 6);
        stream.Reset();
        stream.SetLinkUp();
    }
    ~StreamFixture() override { SetPerformanceCounterSource(0, nullptr); }
    uint64_t A() { return a.client->GetSteamID(); }
    uint64_t B() { return b.client->GetSteamID(); }
    uint64_t C() { return c.client->GetSteamID(); }

    static MatchStreamBytes Item(uint32_t sequence, uint8_t kind, const MatchStreamBytes& payload)
    {
        MatchStreamBytes item{uint8_t(sequence >> 24), uint8_t(sequence >> 16), uint8_t(sequence >> 8), uint8_t(sequence), kind,
                   uint8_t(payload.size() >> 8), uint8_t(payload.size())};
        item.insert(item.end(), payload.begin(), payload.end());
        return item;
    }
    // n records whose first word is first, first + 1, ...
    static MatchStreamBytes Records(uint8_t n, uint32_t first)
    {
        MatchStreamBytes payload{n};
        for (uint8_t r = 0; r < n; ++r) {
            const uint32_t w = first + r;
            const uint8_t record[13] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), 0, 0, 0, 2, 0, 0, 0, 3, 9};
            payload.insert(payload.end(), record, record + 13);
        }
        return payload;
    }
    void Deliver(uint64_t sender, uint8_t type, uint64_t account, const MatchStreamBytes& body)
    {
        ReceivedPacket p;
        p.sender = sender;
        p.data[0] = type;
        PutBigEndian64(p.data + 1, account);
        std::memcpy(p.data + 9, body.data(), body.size());
        p.length = uint32_t(9 + body.size());
        p.position = 1;
        std::lock_guard lock(NetworkMutex());
        stream.HandlePacket(p);
    }
    // A data packet of the given items from B.
    void Data(uint8_t type, const std::vector<MatchStreamBytes>& items, uint8_t id = 0)
    {
        MatchStreamBytes body{id, uint8_t(items.size())};
        for (const MatchStreamBytes& item : items) body.insert(body.end(), item.begin(), item.end());
        Deliver(B(), type, B(), body);
    }
    std::vector<MatchStreamBytes> Drain(host::store::Client& client)
    {
        std::vector<MatchStreamBytes> packets;
        uint32_t size = 0;
        while (client.IsP2PPacketAvailable(&size, 0)) {
            MatchStreamBytes data(size);
            uint64_t from = 0;
            client.ReadP2PPacket(data.data(), size, &size, &from, 0);
            packets.push_back(data);
        }
        return packets;
    }
    // The polled sequences among B's packets (type 4).
    std::vector<uint32_t> Polls()
    {
        std::vector<uint32_t> sequences;
        for (const MatchStreamBytes& p : Drain(*b.client)) {
            if (p[0] != kPacketMatchStreamFrame || p.size() != 15) continue;
            sequences.push_back(uint32_t(p[11]) << 24 | uint32_t(p[12]) << 16 | uint32_t(p[13]) << 8 | p[14]);
        }
        return sequences;
    }

    host::store::Hub hub;
    OnlineContext a, b, c;
    OnlineContextBinding binding{a};
    MatchStream stream;
};

}  // namespace

TEST_F(StreamFixture, BindSidesAndInputWords)
{
    EXPECT_EQ(stream.inputDelay, 4);
    stream.BindPeer(stream.opponent, 2);
    EXPECT_EQ(stream.inputDelay, 0);
    stream.localSeed = 11;
    stream.peerSeed = 22;
    stream.SetSides(1, 0);
    EXPECT_EQ(stream.matchSeed, 22u);
    stream.SetSides(0, 1);
    EXPECT_EQ(stream.matchSeed, 11u);
    stream.SetInputButtons(1, 7);
    stream.SetInputButtons(2, 9);
    EXPECT_EQ(stream.GetInputButtons(1), 7);
    EXPECT_EQ(stream.GetInputButtons(2), 0);
    stream.AdvanceStreamId();
    stream.Reset();
    EXPECT_EQ(stream.streamId, 0);
    EXPECT_EQ(stream.localSide, -1);
    EXPECT_EQ(stream.inputDelay, 0);  // kept across the reset
    EXPECT_EQ(stream.opponent.accountId, B());
}

TEST_F(StreamFixture, PollsAreAnsweredWithTheirSequenceOnly)
{
    // An empty send slot: a nothing-yet answer of 15 bytes carrying the four sequence bytes.
    Deliver(B(), kPacketMatchStreamFrame, B(), {0, 1, 0, 0, 0, 5, 0xEE, 0xEE});
    auto sent = Drain(*b.client);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 15u);
    EXPECT_EQ(sent[0][0], kPacketMatchTimerReset);
    EXPECT_EQ(GetBigEndian64(sent[0].data() + 1), A());
    EXPECT_EQ(MatchStreamBytes(sent[0].begin() + 9, sent[0].end()), (MatchStreamBytes{0, 1, 0, 0, 0, 5}));
    // Outside the send window, from a stranger, or declaring another account: no answer.
    Deliver(B(), kPacketMatchStreamFrame, B(), {0, 1, 0, 0, 0, 100});
    Deliver(C(), kPacketMatchStreamFrame, B(), {0, 1, 0, 0, 0, 5});
    Deliver(B(), kPacketMatchStreamFrame, C(), {0, 1, 0, 0, 0, 5});
    EXPECT_TRUE(Drain(*b.client).empty());
    EXPECT_TRUE(Drain(*c.client).empty());
}

TEST_F(StreamFixture, GapsArePolledAndItemsDeliveredInOrder)
{
    stream.SetSides(0, 1);
    // Base + 3 while 0, 1 and 2 are missing: three polls at once, nothing delivered.
    Data(kPacketMatchStreamData, {Item(3, 0, Records(1, 300))});
    EXPECT_EQ(Polls(), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(stream.Queue(1).count, 0);
    EXPECT_TRUE(stream.IsResendArmed());
    // 1 and 2 arrive (1 twice: the first copy wins); 0 still missing is polled again.
    Data(kPacketMatchStreamDataWindowed, {Item(1, 0, Records(1, 100)), Item(1, 0, Records(1, 999)), Item(2, 5, {1, 2})});
    EXPECT_EQ(Polls(), (std::vector<uint32_t>{0, 0, 0}));
    // 0 arrives: 0 to 3 are delivered in one pass (kind 5 is stored and skipped).
    Data(kPacketMatchStreamDataWindowed, {Item(0, 3, Records(2, 1))});
    EXPECT_EQ(stream.ReceiveBase(), 4u);
    const MatchStream::ItemQueue& q = stream.Queue(1);
    ASSERT_EQ(q.count, 4);
    EXPECT_EQ(q.entries[0].words[0], 1u);
    EXPECT_EQ(q.entries[1].words[0], 2u);
    EXPECT_EQ(q.entries[2].words[0], 100u);
    EXPECT_EQ(q.entries[3].words[0], 300u);
    EXPECT_EQ(q.entries[3].words[1], 2u);
    EXPECT_EQ(q.entries[3].words[2], 3u);
    EXPECT_EQ(q.entries[3].flag, 9);
    // Nothing waits at the new base: the one-frame timer is armed for it.
    EXPECT_TRUE(stream.IsResendArmed());
    EXPECT_EQ(stream.Queue(0).count, 0);

    // A type 3 packet ends at its first item behind the window; a type 2 item behind is stored
    // but never delivered.
    Data(kPacketMatchStreamDataWindowed, {Item(2, 0, Records(1, 7)), Item(4, 0, Records(1, 8))});
    EXPECT_FALSE(stream.ReceiveSlotFilled(0));
    Data(kPacketMatchStreamData, {Item(2, 0, Records(1, 7))});
    EXPECT_TRUE(stream.ReceiveSlotFilled(-2));
    EXPECT_EQ(stream.Queue(1).count, 4);
    // Another stream id (an earlier battle): ignored.
    Drain(*b.client);
    Data(kPacketMatchStreamData, {Item(4, 0, Records(1, 8))}, 1);
    EXPECT_EQ(stream.ReceiveBase(), 4u);
    EXPECT_TRUE(Drain(*b.client).empty());
}

TEST_F(StreamFixture, HostileItemsAndFullQueuesAreBounded)
{
    stream.SetSides(1, 0);
    // An item larger than its 256-byte slot is not stored; an item running past its packet
    // ends the packet; records claimed beyond the item are refused.
    Data(kPacketMatchStreamData, {Item(0, 0, MatchStreamBytes(250, 0))});
    EXPECT_FALSE(stream.ReceiveSlotFilled(0));
    MatchStreamBytes truncated = Item(0, 0, Records(1, 1));
    truncated.resize(truncated.size() - 3);
    Data(kPacketMatchStreamData, {truncated});
    EXPECT_FALSE(stream.ReceiveSlotFilled(0));
    MatchStreamBytes lying = Records(1, 1);
    lying[0] = 5;
    const uint64_t droppedBefore = stream.DroppedRecords();
    Data(kPacketMatchStreamData, {Item(0, 0, lying)});
    EXPECT_EQ(stream.ReceiveBase(), 1u);
    EXPECT_EQ(stream.Queue(0).count, 0);
    EXPECT_EQ(stream.DroppedRecords(), droppedBefore + 1);
    // The 26-entry queue fills and drops the rest: 19 + 19 records give 26 kept, 12 dropped.
    Data(kPacketMatchStreamData, {Item(1, 0, Records(19, 0)), Item(2, 0, Records(19, 100))});
    EXPECT_EQ(stream.Queue(0).count, MatchStream::kQueueEntries);
    EXPECT_EQ(stream.Queue(0).entries[25].words[0], 106u);
    EXPECT_EQ(stream.DroppedRecords(), droppedBefore + 1 + 12);
    // Nothing while the link is down.
    stream.Reset();
    Data(kPacketMatchStreamData, {Item(0, 0, Records(1, 1))});
    EXPECT_FALSE(stream.ReceiveSlotFilled(0));
}

TEST_F(StreamFixture, NothingYetAsksAgainTwentyFramesLater)
{
    int64_t now = 1000;
    SetPerformanceCounterSource(1000000, [&] { return now; });
    stream.SetNetworkBattle();
    // A gap arms the one-frame timer: the poll goes out on the first frame after 1/60 s.
    Data(kPacketMatchStreamData, {Item(1, 0, Records(1, 1))});
    EXPECT_EQ(Polls(), (std::vector<uint32_t>{0}));
    now += 16000;
    stream.StepStreamResend();
    EXPECT_TRUE(Polls().empty());
    now += 1000;
    stream.StepStreamResend();
    EXPECT_EQ(Polls(), (std::vector<uint32_t>{0}));
    EXPECT_FALSE(stream.IsResendArmed());
    // The nothing-yet answer: the next poll 20 frames (1/3 s) later, once.
    Deliver(B(), kPacketMatchTimerReset, B(), {0, 1, 0, 0, 0, 0});
    EXPECT_TRUE(stream.IsResendArmed());
    now += 333000;
    stream.StepStreamResend();
    EXPECT_TRUE(Polls().empty());
    now += 1000;
    stream.StepStreamResend();
    EXPECT_EQ(Polls(), (std::vector<uint32_t>{0}));
    now += 400000;
    stream.StepStreamResend();
    EXPECT_TRUE(Polls().empty());
}
