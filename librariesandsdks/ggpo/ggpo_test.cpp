/*
 * Tests the rollback session from its wire format up to whole matches. The lower tests check
 * packet bytes, the bit stream of input changes, frame-wait advice and the prediction limit on
 * their own. The session tests run peers on an in-process hub whose clock the test advances, so
 * time-outs and latency do not depend on real time. A tick polls the sessions, may play a frame
 * through PlayFrame and then advances the hub; games are compared by their checksums or states.
 * Some tests silence one peer and send packets in its place, using the magic and sequence number
 * of a packet they have read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "librariesandsdks/ggpo/p2p.h"
#include "librariesandsdks/ggpo/sync.h"
#include "librariesandsdks/ggpo/testgame.h"
#include "librariesandsdks/ggpo/timesync.h"
#include "librariesandsdks/ggpo/udp_msg.h"
#include "librariesandsdks/ggpo/udp_proto.h"

namespace {

std::vector<uint8_t> Wire(const UdpMsg& msg)
{
    uint8_t bytes[UdpMsg::kMaxWireBytes];
    size_t size = 0;
    // EXPECT is used because gtest's ASSERT macros return without a value, which a function with a
    // result cannot do.
    EXPECT_TRUE(WriteUdpMsg(msg, bytes, sizeof bytes, &size));
    return std::vector<uint8_t>(bytes, bytes + size);
}

}  // namespace

TEST(KitWire, MessagesAsTheyLieOnTheWire)
{
    UdpMsg request(UdpMsg::SyncRequest);
    request.hdr.magic = 0x1234;
    request.hdr.sequence_number = 0x0102;
    request.sync_request.random_request = 0xA1B2C3D4;
    request.sync_request.remote_magic = 0x5678;
    request.sync_request.remote_endpoint = 9;
    // Fields are big-endian and unpadded: magic 2 bytes, sequence 2, type 1, then the random
    // number 4, remote magic 2 and endpoint 1, 12 bytes in all.
    EXPECT_EQ(Wire(request), (std::vector<uint8_t>{0x12, 0x34, 0x01, 0x02, 1, 0xA1, 0xB2, 0xC3, 0xD4, 0x56, 0x78, 9}));

    UdpMsg reply(UdpMsg::SyncReply);
    reply.sync_reply.random_reply = 7;
    EXPECT_EQ(Wire(reply), (std::vector<uint8_t>{0, 0, 0, 0, 2, 0, 0, 0, 7}));

    UdpMsg input(UdpMsg::Input);
    input.input.peer_connect_status[0] = {true, 5};
    input.input.start_frame = 3;
    input.input.disconnect_requested = true;
    input.input.ack_frame = -1;
    input.input.input_size = 16;
    const auto empty = Wire(input);
    // 5 header bytes, four peer states of 8 bytes, then 4 + 4 + 4 + 2 + 1 for the fields behind
    // them give 52; an input without bits adds nothing.
    ASSERT_EQ(empty.size(), 52u);
    const std::vector<uint8_t> head = {0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 5};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), empty.begin()));
    // Start frame, the disconnect request word, the acknowledged frame, 0 bits, input size 16.
    const std::vector<uint8_t> tail = {0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 16};
    // 5 + 4 x 8 = 37 is where the start frame begins. The disconnect request is written as a word
    // of ones, unlike the flag in a peer state, which is written as 1.
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), empty.begin() + 37));

    UdpMsg back;
    const char* why = nullptr;
    ASSERT_TRUE(ReadUdpMsg(empty.data(), empty.size(), &back, &why));
    EXPECT_TRUE(back.input.peer_connect_status[0].disconnected);
    EXPECT_EQ(back.input.peer_connect_status[0].last_frame, 5);
    EXPECT_EQ(back.input.ack_frame, -1);
    EXPECT_TRUE(back.input.disconnect_requested);
}

TEST(KitWire, TwoInputsAsABitStream)
{
    GameInput base;
    base.Init(-1, nullptr, 16);
    GameInput first = base;
    first.Set(0);
    GameInput second = first;
    second.Set(9);
    uint8_t bits[8] = {};
    // A changed bit costs 18 bits (a 1, its new value, a 16-bit index) and the closing 0 makes 19.
    // The second input is coded against the first, so just bit 9 is written for it.
    int offset = AppendInputBits(base, first, 16, bits, 0);
    EXPECT_EQ(offset, 19);
    offset = AppendInputBits(first, second, 16, bits, offset);
    EXPECT_EQ(offset, 38);
    // Bit 0 on (1, 1, index 0), end; bit 9 on (1, 1, index 9 = 1001 from its low bit), end.
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + 5), (std::vector<uint8_t>{0x03, 0x00, 0x38, 0x01, 0x00}));
    // An unchanged input is a single 0 bit.
    EXPECT_EQ(AppendInputBits(second, second, 16, bits, offset), 39);
}

TEST(KitWire, MalformedPacketsAreRefused)
{
    UdpMsg input(UdpMsg::Input);
    input.input.num_bits = 9;
    input.input.input_size = 16;
    const auto good = Wire(input);
    // 9 bits need 2 bytes after the 52 fixed ones, so cut(53) loses one of them.
    ASSERT_EQ(good.size(), 54u);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Both helpers work on a copy of the valid packet, so a refusal can be traced to the one thing
    // changed.
    auto with = [&](size_t at, uint8_t value) {
        auto b = good;
        b[at] = value;
        return b;
    };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
    auto longer = good;
    longer.push_back(0);
    // The sync cases miss the right length by one byte: a request is 12 bytes and a reply 9. Byte
    // 49 (37 + 4 + 4 + 4) is the high byte of the bit count, so the last case claims 0xFF09 bits
    // with 2 bytes behind them.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"short header", {0, 0, 0, 0}},
        {"unknown type 0", {0, 0, 0, 0, 0}},
        {"unknown type 8", {0, 0, 0, 0, 8}},
        {"sync request short", {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {"sync reply long", {0, 0, 0, 0, 2, 0, 0, 0, 0, 0}},
        {"keep-alive with a body", {0, 0, 0, 0, 6, 1}},
        {"input cut in its fixed part", cut(40)},
        {"input missing bit bytes", cut(53)},
        {"input with a byte too many", longer},
        {"bit count beyond the bytes", with(49, 0xFF)},
    };
    for (const Case& c : cases) {
        UdpMsg msg;
        const char* why = nullptr;
        EXPECT_FALSE(ReadUdpMsg(c.bytes.data(), c.bytes.size(), &msg, &why)) << c.name;
    }
}

TEST(KitTimeSync, RecommendationsAndTheSpreader)
{
    struct Case {
        int local[2];
        int remote[2];
        int expected;
    };
    // Averages 1.5 and 4.9 recommend 3; 1.5 and 4.4 give 0; far ahead is capped at 9.
    const Case cases[] = {{{1, 2}, {5, 5}, 3}, {{1, 2}, {4, 5}, 0}, {{0, 0}, {20, 20}, 9}, {{5, 5}, {1, 1}, 0}};
    // The gap between the averages decides: 4.9 - 1.5 = 3.4 gives 3, while 4.4 - 1.5 = 2.9 gives
    // no wait. In the last case the local average is the larger one and the answer is 0.
    for (const Case& c : cases) {
        TimeSync sync;
        for (int f = 0; f < 40; ++f) {
            GameInput input;
            input.frame = f;
            // 1.5 = half 1 and half 2; 4.9 = 36 fives and 4 fours; 4.4 = 16 fives and 24 fours.
            int remote = c.remote[0];
            // The remote pair is not alternated like the local one: its first value is fed for
            // each frame unless one of these two conditions picks the mix that averages 4.9 or
            // 4.4.
            if (c.remote[0] == 5 && c.remote[1] == 5 && c.expected == 3) remote = f < 36 ? 5 : 4;
            if (c.remote[0] == 4) remote = f < 16 ? 5 : 4;
            sync.AdvanceFrame(input, f % 2 ? c.local[1] : c.local[0], remote);
        }
        EXPECT_EQ(sync.RecommendFrameDelay(), c.expected);
    }

    // Asks Take once a frame and gives the indices answered yes, so 80 refusals between two of
    // them show as a distance of 81.
    auto run = [](WaitFrameSpreader& s, int frames) {
        std::vector<int> waits;
        for (int i = 0; i < frames; ++i) {
            if (s.Take()) waits.push_back(i);
        }
        return waits;
    };
    WaitFrameSpreader three;
    three.Spread(3);
    // Yes at once, then after 80 frames answered no, twice; then the follow-up window of 1 after 120.
    EXPECT_EQ(run(three, 600), (std::vector<int>{0, 81, 162, 283}));
    WaitFrameSpreader two;
    two.Spread(2);
    // Two waits get no immediate yes: the first comes after 120 refusals and the next 121 frames
    // later.
    EXPECT_EQ(run(two, 600), (std::vector<int>{120, 241}));
    WaitFrameSpreader eight;
    eight.Spread(8);
    eight.Spread(4);
    // The second Spread arrives before a Take and is merged with the first: (8 + 4) / 2 = 6.
    // Amount times interval is 240 here, as with 3 and 80 or 2 and 120 above.
    EXPECT_EQ(eight.spreadAmount, 6u);
    EXPECT_EQ(eight.interval, 40u);
}

TEST(KitSync, TheSixteenthPredictionFrameIsRefused)
{
    KitTestGame game;
    GGPOSession* none = nullptr;
    GGPOSessionCallbacks callbacks = game.Callbacks(&none);
    ConnectStatus status[4];
    Sync sync(status);
    Sync::Config config;
    config.callbacks = &callbacks;
    config.input_size = KitTestGame::kInputSize;
    sync.Init(config);
    // No remote input reaches this Sync, so its frames stay unconfirmed and 15 of them use up the
    // prediction window. The local input goes in before the frame is advanced, as in a real game
    // loop.
    for (int frame = 0; frame < 15; ++frame) {
        GameInput input;
        input.Init(-1, nullptr, KitTestGame::kInputSize);
        ASSERT_TRUE(sync.AddLocalInput(0, input)) << frame;
        sync.IncrementFrame();
    }
    GameInput input;
    input.Init(-1, nullptr, KitTestGame::kInputSize);
    EXPECT_FALSE(sync.AddLocalInput(0, input));
}

namespace {

// A user of the hub running one session of the test game.
struct KitPeer {
    // Declared before session and so destroyed after it: the session's transport holds this client
    // as a raw pointer.
    std::unique_ptr<host::store::Client> client;
    KitTestGame game;
    std::unique_ptr<GGPOSession> session;
    // The game's callbacks are given the address of this pointer, so a KitPeer must stay where it
    // is in memory, and raw is filled once the session exists.
    GGPOSession* raw = nullptr;
    GGPOSessionCallbacks callbacks;
    std::vector<GGPOEvent> events;
    bool running = false;

    KitPeer(host::store::Hub& hub, const char* name) : client(hub.Connect(name)) { callbacks = game.Callbacks(&raw); }
    SessionTransport Transport(host::store::Hub& hub, uint32_t seed)
    {
        SessionTransport t;
        t.client = client.get();
        // Sessions read the hub's clock, so their time-outs move with AdvanceMs.
        t.clock = [&hub] { return hub.NowMs(); };
        t.endpoint = EndpointOptions();
        t.seed = seed;
        return t;
    }
    void Watch()
    {
        // The handler is put into callbacks before a session is built from them, so that it is in
        // place for the first events. It captures this, which is another reason not to move the
        // peer.
        callbacks.on_event = [this](GGPOEvent* e) {
            events.push_back(*e);
            if (e->code == GGPO_EVENTCODE_RUNNING) running = true;
            return true;
        };
    }
    // A player of -1 accepts the event for whichever player; otherwise the event's handle must
    // match too, which is how a lost spectator is told from a lost opponent.
    bool Saw(GGPOEventCode code, int player = -1) const
    {
        for (const auto& e : events) {
            if (e.code == code && (player < 0 || e.player == player)) return true;
        }
        return false;
    }
};

GGPOPlayer Player(GGPOPlayerType type, int number, uint64_t id)
{
    GGPOPlayer p;
    p.type = type;
    p.player_num = number;
    p.steam_id = id;
    return p;
}

// Two players of one match: each adds itself as local and the other as remote.
void StartMatch(host::store::Hub& hub, KitPeer& a, KitPeer& b)
{
    for (int i = 0; i < 2; ++i) {
        KitPeer& self = i == 0 ? a : b;
        KitPeer& other = i == 0 ? b : a;
        self.Watch();
        self.session = std::make_unique<Peer2PeerBackend>(&self.callbacks, "test", 0, 2, KitTestGame::kInputSize,
                                                          self.Transport(hub, uint32_t(i + 1)));
        self.raw = self.session.get();
        GGPOPlayer local = Player(GGPO_PLAYERTYPE_LOCAL, i + 1, self.client->GetSteamID());
        // 2 - i is the other number: a is player 1 and sees b as 2, b is player 2 and sees a as 1.
        GGPOPlayer remote = Player(GGPO_PLAYERTYPE_REMOTE, 2 - i, other.client->GetSteamID());
        GGPOPlayerHandle handle = 0;
        // A failed ASSERT leaves just this helper and not the calling test, which then goes on
        // with a half-built match.
        ASSERT_EQ(self.session->AddPlayer(&local, &handle), GGPO_OK);
        EXPECT_EQ(handle, i + 1);
        ASSERT_EQ(self.session->AddPlayer(&remote, &handle), GGPO_OK);
    }
}

}  // namespace

namespace {

void PlayFrame(KitPeer& peer, int number, std::mt19937& random, int lastFrame = 1 << 30)
{
    if (!peer.running || peer.game.state.frame >= lastFrame) return;
    // Two random bytes start the input and the rest is zero. They are drawn before the session can
    // refuse the frame, so a refused try also moves the generator on.
    uint8_t input[KitTestGame::kInputSize] = {uint8_t(random()), uint8_t(random())};
    // The order matters: hand in the local input, fetch both players' inputs, step the game, then
    // tell the session. A refusal, such as a full prediction window, skips the frame and the
    // caller tries again on its next tick.
    if (peer.session->AddLocalInput(number, input, sizeof input) != GGPO_OK) return;
    uint8_t inputs[KitTestGame::kInputSize * 2];
    int flags = 0;
    if (peer.session->SyncInput(inputs, sizeof inputs, &flags) != GGPO_OK) return;
    peer.game.Step(inputs);
    peer.session->IncrementFrame();
}

}  // namespace

TEST(KitSession, PlayersAndSpectatorsAreCheckedAndASilentSpectatorIsDropped)
{
    host::store::Hub hub;
    KitPeer a(hub, "a");
    KitPeer b(hub, "b");
    StartMatch(hub, a, b);
    GGPOPlayer third = Player(GGPO_PLAYERTYPE_REMOTE, 3, 1);
    GGPOPlayerHandle handle = 0;
    // The session was created for two players, so number 3 is out of range.
    EXPECT_EQ(a.session->AddPlayer(&third, &handle), GGPO_ERRORCODE_PLAYER_OUT_OF_RANGE);

    // A spectator whose client never answers: the players still start once its time-out passes.
    auto silent = hub.Connect("silent");
    a.session->SetSpectatorSyncTimeout(3000);
    GGPOPlayer spectator = Player(GGPO_PLAYERTYPE_SPECTATOR, 0, silent->GetSteamID());
    ASSERT_EQ(a.session->AddPlayer(&spectator, &handle), GGPO_OK);
    uint64_t runningAt = 0;
    // 400 ticks of 16 ms are 6.4 seconds, well past the 3-second spectator time-out.
    for (int tick = 0; tick < 400 && !a.running; ++tick) {
        a.session->DoPoll(0);
        b.session->DoPoll(0);
        hub.AdvanceMs(16);
        if (a.running) runningAt = hub.NowMs();
    }
    EXPECT_TRUE(b.running);
    ASSERT_TRUE(a.running);
    EXPECT_GE(runningAt, 3000u);
    EXPECT_TRUE(a.Saw(GGPO_EVENTCODE_DISCONNECTED_FROM_PEER, GGPO_SPECTATOR_HANDLE_BASE));

    // Once running, a spectator is refused with 11; and 32 spectators are the most.
    EXPECT_EQ(a.session->AddPlayer(&spectator, &handle), GGPO_ERRORCODE_INVALID_REQUEST);
    // c and d are not polled, so their sessions have not started and still accept spectators,
    // unlike a's above.
    KitPeer c(hub, "c");
    KitPeer d(hub, "d");
    StartMatch(hub, c, d);
    for (int i = 0; i < 32; ++i) {
        GGPOPlayer s = Player(GGPO_PLAYERTYPE_SPECTATOR, 0, uint64_t(1000 + i));
        ASSERT_EQ(c.session->AddPlayer(&s, &handle), GGPO_OK);
    }
    GGPOPlayer extra = Player(GGPO_PLAYERTYPE_SPECTATOR, 0, 99);
    EXPECT_EQ(c.session->AddPlayer(&extra, &handle), GGPO_ERRORCODE_TOO_MANY_SPECTATORS);
    EXPECT_EQ(c.session->SetFrameDelay(5, 1), GGPO_ERRORCODE_INVALID_PLAYER_HANDLE);
}

TEST(KitSession, SpectatorSessionRefusesWhatItCannotDo)
{
    host::store::Hub hub;
    KitPeer s(hub, "s");
    s.Watch();
    SpectatorBackend spectator(&s.callbacks, "test", 0, 2, KitTestGame::kInputSize, "127.0.0.1", 0, 12345,
                               s.Transport(hub, 9));
    EXPECT_EQ(spectator.SetFrameDelay(1, 2), GGPO_ERRORCODE_UNSUPPORTED);
    GGPOPlayer p = Player(GGPO_PLAYERTYPE_LOCAL, 1, 1);
    EXPECT_EQ(spectator.AddPlayer(&p, nullptr), GGPO_ERRORCODE_UNSUPPORTED);
    uint8_t inputs[32];
    // The spectator was not polled and has heard from no host, so there are no inputs to hand out.
    EXPECT_EQ(spectator.SyncInput(inputs, sizeof inputs, nullptr), GGPO_ERRORCODE_NOT_SYNCHRONIZED);
}

TEST(KitScenario, TwoPlayersAndASpectatorOverALossyNetworkAgree)
{
    host::store::Hub hub;
    KitPeer a(hub, "a");
    KitPeer b(hub, "b");
    KitPeer watcher(hub, "watcher");
    StartMatch(hub, a, b);
    GGPOPlayer spectator = Player(GGPO_PLAYERTYPE_SPECTATOR, 0, watcher.client->GetSteamID());
    GGPOPlayerHandle handle = 0;
    ASSERT_EQ(a.session->AddPlayer(&spectator, &handle), GGPO_OK);
    watcher.Watch();
    watcher.session = std::make_unique<SpectatorBackend>(&watcher.callbacks, "test", 0, 2, KitTestGame::kInputSize,
                                                         "", 0, a.client->GetSteamID(), watcher.Transport(hub, 7));
    watcher.raw = watcher.session.get();
    hub.SetLatencyMs(60);
    hub.SetJitterMs(20);
    hub.SetLossPercent(5);
    hub.SetReorder(true);

    // The players run 60 frames past the compared range, because their newest frames may still
    // rest on predicted inputs and the spectator needs the inputs up to frame 3000 to be sent on.
    constexpr int kFrames = 3000;
    std::mt19937 random(42);
    for (int tick = 0; tick < 20000; ++tick) {
        a.session->DoPoll(0);
        b.session->DoPoll(0);
        watcher.session->DoPoll(0);
        PlayFrame(a, 1, random, kFrames + 60);
        PlayFrame(b, 2, random, kFrames + 60);
        uint8_t inputs[KitTestGame::kInputSize * 2];
        int flags = 0;
        // The spectator takes as many frames in one tick as have arrived, so it can catch up after
        // a delay on the network.
        while (watcher.running && watcher.game.state.frame < kFrames &&
               watcher.session->SyncInput(inputs, sizeof inputs, &flags) == GGPO_OK) {
            watcher.game.Step(inputs);
            watcher.session->IncrementFrame();
        }
        hub.AdvanceMs(16);
        if (a.game.state.frame >= kFrames + 60 && b.game.state.frame >= kFrames + 60 &&
            watcher.game.state.frame >= kFrames) {
            break;
        }
    }
    ASSERT_GE(a.game.state.frame, kFrames + 60);
    ASSERT_GE(b.game.state.frame, kFrames + 60);
    ASSERT_GE(watcher.game.state.frame, kFrames);
    // The side that runs ahead predicts and re-simulates; the other mostly finds inputs waiting.
    EXPECT_GT(a.game.resimulations + b.game.resimulations, 100);
    for (int frame = 1; frame <= kFrames; ++frame) {
        ASSERT_EQ(a.game.checksums[size_t(frame)], b.game.checksums[size_t(frame)]) << "frame " << frame;
        ASSERT_EQ(a.game.checksums[size_t(frame)], watcher.game.checksums[size_t(frame)]) << "frame " << frame;
    }
}


TEST(KitSession, HostileInputMessagesFromThePeerAreDropped)
{
    host::store::Hub hub;
    KitPeer a(hub, "a");
    KitPeer b(hub, "b");
    StartMatch(hub, a, b);
    hub.SetLatencyMs(20);
    std::mt19937 random(5);
    for (int tick = 0; tick < 200; ++tick) {
        a.session->DoPoll(0);
        b.session->DoPoll(0);
        PlayFrame(a, 1, random);
        PlayFrame(b, 2, random);
        hub.AdvanceMs(16);
    }
    ASSERT_GT(a.game.state.frame, 100);
    // Learn the peer's magic and sequence from one of its packets on the way to a.
    hub.AdvanceMs(100);
    uint8_t packet[4096];
    uint32_t size = 0;
    uint64_t sender = 0;
    // The 100 ms above outlast the 20 ms latency, so a packet sent before is waiting. Reading it
    // here takes it away from a's session, which has to cope as with a lost one.
    ASSERT_TRUE(a.client->ReadP2PPacket(packet, sizeof packet, &size, &sender, 1));
    UdpMsg seen;
    ASSERT_TRUE(ReadUdpMsg(packet, size, &seen, nullptr));
    uint16_t sequence = uint16_t(seen.hdr.sequence_number + 1);
    // Builds packets that pass as b's, with its magic and rising sequence numbers. The braced list
    // of cases is evaluated from left to right, so the numbers rise in the order of sending.
    auto input = [&](uint16_t bits, uint8_t inputSize, uint32_t startFrame, std::vector<uint8_t> stream) {
        UdpMsg msg(UdpMsg::Input);
        msg.hdr.magic = seen.hdr.magic;
        msg.hdr.sequence_number = sequence++;
        msg.input.num_bits = bits;
        msg.input.input_size = inputSize;
        msg.input.start_frame = startFrame;
        msg.input.ack_frame = -1;
        std::copy(stream.begin(), stream.end(), msg.input.bits);
        return Wire(msg);
    };
    const uint32_t next = uint32_t(seen.input.start_frame);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // A change of bit 200 (1, value 1, index 200 least significant bit first): beyond 16 bytes.
    const std::vector<uint8_t> index200 = {0x03, 0x20, 0x03, 0x00};
    // In index200 two 1 bits come first; 200 = 128 + 64 + 8 then sets index bits 3, 6 and 7, which
    // are stream bits 5, 8 and 9. A 16-byte input ends at bit 127. The 5-bit stream holds a change
    // mark, a value and just 3 of the 16 index bits.
    const std::vector<Case> cases = {
        {"bit index beyond the input", input(20, 16, next, index200)},
        {"input size not the session's", input(1, 8, next, {0})},
        {"frames far ahead", input(1, 16, next + 500, {0})},
        {"stream ends inside a change", input(5, 16, next, {0x1F})},
        {"wrong magic", [&] {
             auto b2 = input(1, 16, next, {0});
             b2[0] ^= 0xFF;
             return b2;
         }()},
        {"garbage", {0xDE, 0xAD, 0xBE, 0xEF, 0x03, 1, 2}},
    };
    const uint32_t before = static_cast<Peer2PeerBackend*>(a.session.get())->RejectedMessages();
    for (const Case& c : cases) {
        // The packets are sent reliably, since the number of rejected messages is compared exactly
        // below.
        ASSERT_TRUE(b.client->SendP2PPacket(a.client->GetSteamID(), c.bytes.data(), uint32_t(c.bytes.size()),
                                            host::store::kReliable, 1))
            << c.name;
    }
    // A stranger's packets are ignored whatever they hold.
    auto stranger = hub.Connect("stranger");
    stranger->SendP2PPacket(a.client->GetSteamID(), cases[0].bytes.data(), uint32_t(cases[0].bytes.size()),
                            host::store::kReliable, 1);
    for (int tick = 0; tick < 300; ++tick) {
        a.session->DoPoll(0);
        b.session->DoPoll(0);
        PlayFrame(a, 1, random);
        PlayFrame(b, 2, random);
        hub.AdvanceMs(16);
    }
    // Seven cases give seven rejections, so the stranger's packet is not counted among them.
    EXPECT_EQ(static_cast<Peer2PeerBackend*>(a.session.get())->RejectedMessages() - before, cases.size());
    // The newest 20 frames are left out because they may still rest on predicted inputs.
    const int common = std::min(a.game.state.frame, b.game.state.frame) - 20;
    ASSERT_GT(common, 300);
    for (int frame = 1; frame <= common; ++frame) {
        ASSERT_EQ(a.game.checksums[size_t(frame)], b.game.checksums[size_t(frame)]) << frame;
    }
}

TEST(KitSyncTest, AnInjectedDivergenceIsReportedWithItsFrame)
{
    for (const bool diverge : {false, true}) {
        KitTestGame game;
        int stepsOfFrame999 = 0;
        if (diverge) {
            // The first pass through frame 999 is left alone and the second, a re-simulation, gets
            // the disturbance. The frame is tested first, so the counter moves for that frame
            // alone.
            game.disturb = [&](int32_t frame) { return frame == 999 && ++stepsOfFrame999 == 2 ? 1 : 0; };
        }
        GGPOSession* raw = nullptr;
        GGPOSessionCallbacks callbacks = game.Callbacks(&raw);
        SyncTestBackend session(&callbacks, "test", 8, 2, KitTestGame::kInputSize);
        raw = &session;
        session.DoPoll(0);
        std::mt19937 random(3);
        RunSyncTestFrames(session, game, random, 1200);
        if (diverge) {
            // A state is numbered by the frames already stepped: stepping frame 999 gives state
            // 1000, where the two checksums differ.
            EXPECT_EQ(session.FirstMismatch().frame, 1000);
            EXPECT_NE(session.FirstMismatch().expected, session.FirstMismatch().actual);
        } else {
            EXPECT_EQ(session.FirstMismatch().frame, -1);
            // More than 100 loads show that the run did roll back, so the missing mismatch means
            // something.
            EXPECT_GT(game.loads, 100);
        }
    }
}

namespace {

// Reads every kit packet waiting for the peer; answers the last one.
UdpMsg DrainKitPackets(host::store::Client& client)
{
    UdpMsg last;
    uint8_t packet[Udp::kMaxPacketBytes];
    uint32_t size = 0;
    uint64_t sender = 0;
    // The packets are taken from the client, so the peer's own session does not see them.
    // Unreadable ones are skipped; if none is read the result is a blank message, whose magic of 0
    // the callers test for.
    while (client.IsP2PPacketAvailable(&size, Udp::kChannel)) {
        if (!client.ReadP2PPacket(packet, sizeof packet, &size, &sender, Udp::kChannel)) break;
        UdpMsg msg;
        if (ReadUdpMsg(packet, size, &msg, nullptr)) last = msg;
    }
    return last;
}

}  // namespace

TEST(KitSession, AMessageOfMorePendingFramesThanTheEventQueueHoldsLosesNone)
{
    host::store::Hub hub;
    KitPeer a(hub, "a");
    KitPeer b(hub, "b");
    KitPeer watcher(hub, "watcher");
    StartMatch(hub, a, b);
    GGPOPlayer spectator = Player(GGPO_PLAYERTYPE_SPECTATOR, 0, watcher.client->GetSteamID());
    GGPOPlayerHandle handle = 0;
    ASSERT_EQ(a.session->AddPlayer(&spectator, &handle), GGPO_OK);
    watcher.Watch();
    watcher.session = std::make_unique<SpectatorBackend>(&watcher.callbacks, "test", 0, 2, KitTestGame::kInputSize,
                                                         "", 0, a.client->GetSteamID(), watcher.Transport(hub, 7));
    for (int tick = 0; tick < 400 && !(a.running && watcher.running); ++tick) {
        a.session->DoPoll(0);
        b.session->DoPoll(0);
        watcher.session->DoPoll(0);
        hub.AdvanceMs(16);
    }
    ASSERT_TRUE(watcher.running);

    // The host's keep-alive shows its magic and sequence; from here the host stays silent and the
    // test speaks for it.
    hub.AdvanceMs(250);
    a.session->DoPoll(0);
    const UdpMsg seen = DrainKitPackets(*watcher.client);
    ASSERT_NE(seen.hdr.magic, 0);
    constexpr int kPending = UdpProtocol::kPendingOutputSize - 1;
    // A host sends the inputs of both players as one block, hence twice the input size.
    constexpr int kBytes = KitTestGame::kInputSize * 2;
    UdpMsg msg(UdpMsg::Input);
    msg.hdr.magic = seen.hdr.magic;
    msg.input.input_size = kBytes;
    msg.input.start_frame = 0;
    msg.input.ack_frame = -1;
    GameInput previous;
    // The first frame of the stream is coded against a zero input, so that a receiver that has no
    // frame yet can decode it.
    previous.Init(-1, nullptr, kBytes);
    int offset = 0;
    for (int frame = 0; frame < kPending; ++frame) {
        GameInput current;
        // The first byte names the frame, which stays unique for 127 frames, and the second is
        // derived from it: frame 100 gives 700 mod 256 = 188. Frame 0 is zero throughout, equals
        // the start and takes a single 0 bit.
        const uint8_t bytes[kBytes] = {uint8_t(frame), uint8_t(frame * 7)};
        current.Init(frame, bytes, kBytes);
        offset = AppendInputBits(previous, current, kBytes, msg.input.bits, offset);
        previous = current;
    }
    msg.input.num_bits = uint16_t(offset);

    // The same message again and again, as a host resends what is not acknowledged.
    std::vector<int> played;
    uint16_t sequence = uint16_t(seen.hdr.sequence_number + 1);
    // The message starts at frame 0 on each resend, so the receiver has to pass over frames it
    // already holds. Playing what has arrived between resends makes room for the rest.
    for (int resend = 0; resend < 6 && played.size() < size_t(kPending); ++resend) {
        msg.hdr.sequence_number = sequence++;
        const std::vector<uint8_t> bytes = Wire(msg);
        ASSERT_TRUE(a.client->SendP2PPacket(watcher.client->GetSteamID(), bytes.data(), uint32_t(bytes.size()),
                                            host::store::kUnreliable, Udp::kChannel));
        watcher.session->DoPoll(0);
        uint8_t inputs[kBytes];
        while (watcher.session->SyncInput(inputs, sizeof inputs, nullptr) == GGPO_OK) {
            EXPECT_EQ(inputs[1], uint8_t(inputs[0] * 7));
            played.push_back(inputs[0]);
        }
    }
    ASSERT_EQ(played.size(), size_t(kPending));
    for (int frame = 0; frame < kPending; ++frame) EXPECT_EQ(played[size_t(frame)], frame);
}

// The same on a player's endpoint: the peer's message brings 127 frames, more than the event
// queue holds. The player takes what fits, acknowledges only that, and the resent message brings
// the rest: the player plays every frame with the peer's input as sent, once and in order, and
// ends where a run with those inputs ends (a frame acknowledged and dropped would stall it at
// the prediction window).
TEST(KitSession, APlayerTakesAMessageOfMorePendingFramesThanItsEventQueueHolds)
{
    host::store::Hub hub;
    KitPeer a(hub, "a");
    KitPeer b(hub, "b");
    StartMatch(hub, a, b);
    for (int tick = 0; tick < 400 && !(a.running && b.running); ++tick) {
        a.session->DoPoll(0);
        b.session->DoPoll(0);
        hub.AdvanceMs(16);
    }
    ASSERT_TRUE(b.running);

    // a runs until it has sent b a message, then stays silent; the test speaks for it with its
    // magic and next sequence.
    UdpMsg seen;
    for (int tick = 0; tick < 100 && seen.hdr.magic == 0; ++tick) {
        hub.AdvanceMs(16);
        a.session->DoPoll(0);
        seen = DrainKitPackets(*b.client);
    }
    ASSERT_NE(seen.hdr.magic, 0);
    constexpr int kPending = UdpProtocol::kPendingOutputSize - 1;
    constexpr int kBytes = KitTestGame::kInputSize;
    UdpMsg msg(UdpMsg::Input);
    msg.hdr.magic = seen.hdr.magic;
    msg.input.input_size = kBytes;
    msg.input.start_frame = 0;
    msg.input.ack_frame = -1;
    GameInput previous;
    previous.Init(-1, nullptr, kBytes);
    int offset = 0;
    KitTestGame expected;
    for (int frame = 0; frame < kPending; ++frame) {
        uint8_t inputs[kBytes * 2] = {uint8_t(frame), uint8_t(frame * 7)};
        GameInput current;
        // Init copies just the first kBytes, which is player 1's half of the array. The reference
        // game takes the whole array, with zeros for player 2 that match the local input given to
        // b below.
        current.Init(frame, inputs, kBytes);
        offset = AppendInputBits(previous, current, kBytes, msg.input.bits, offset);
        previous = current;
        expected.Step(inputs);
    }
    msg.input.num_bits = uint16_t(offset);

    uint16_t sequence = uint16_t(seen.hdr.sequence_number + 1);
    uint8_t local[kBytes] = {};
    for (int resend = 0; resend < 6 && b.game.state.frame < kPending; ++resend) {
        msg.hdr.sequence_number = sequence++;
        const std::vector<uint8_t> bytes = Wire(msg);
        ASSERT_TRUE(a.client->SendP2PPacket(b.client->GetSteamID(), bytes.data(), uint32_t(bytes.size()),
                                            host::store::kUnreliable, Udp::kChannel));
        b.session->DoPoll(0);
        // AddLocalInput refuses once b has predicted as far as it may, which ends the round until
        // a resend brings more of the peer's frames.
        while (b.game.state.frame < kPending && b.session->AddLocalInput(2, local, sizeof local) == GGPO_OK) {
            uint8_t inputs[kBytes * 2];
            ASSERT_EQ(b.session->SyncInput(inputs, sizeof inputs, nullptr), GGPO_OK);
            b.game.Step(inputs);
            b.session->IncrementFrame();
        }
    }
    // One more poll lets the session work in inputs it has received, as the last frames may have
    // been played on predictions.
    b.session->DoPoll(0);
    ASSERT_EQ(b.game.state.frame, kPending) << "the player stalls short of the peer's frames";
    EXPECT_EQ(b.game.state.hash, expected.state.hash) << "a frame of the peer was lost, repeated or reordered";
    EXPECT_EQ(b.game.state.position[0], expected.state.position[0]);
}

// A spectator whose game stops taking frames while it still answers: the host keeps at most 127
// unacknowledged inputs for it. Past that the host gives the spectator up (event 1004 for its
// handle) rather than leave an input out, which would shift every later frame of the stream: each
// frame the spectator plays, before and after its stall, is the players' frame.
TEST(KitSession, AStalledSpectatorIsDroppedRatherThanSentAStreamWithAGap)
{
    host::store::Hub hub;
    KitPeer a(hub, "a");
    KitPeer b(hub, "b");
    KitPeer watcher(hub, "watcher");
    StartMatch(hub, a, b);
    GGPOPlayer spectator = Player(GGPO_PLAYERTYPE_SPECTATOR, 0, watcher.client->GetSteamID());
    GGPOPlayerHandle handle = 0;
    ASSERT_EQ(a.session->AddPlayer(&spectator, &handle), GGPO_OK);
    watcher.Watch();
    watcher.session = std::make_unique<SpectatorBackend>(&watcher.callbacks, "test", 0, 2, KitTestGame::kInputSize,
                                                         "", 0, a.client->GetSteamID(), watcher.Transport(hub, 7));
    watcher.raw = watcher.session.get();
    std::mt19937 random(5);
    for (int tick = 0; tick < 1200; ++tick) {
        a.session->DoPoll(0);
        b.session->DoPoll(0);
        // The spectator is polled even while stalled, so it keeps answering: it is dropped for its
        // backlog and not for silence.
        watcher.session->DoPoll(0);
        PlayFrame(a, 1, random);
        PlayFrame(b, 2, random);
        // The spectator plays its first 100 frames, then stalls for 400 ticks, then goes on.
        const bool stalled = watcher.game.state.frame >= 100 && tick < 600;
        uint8_t inputs[KitTestGame::kInputSize * 2];
        int flags = 0;
        while (watcher.running && !stalled && watcher.session->SyncInput(inputs, sizeof inputs, &flags) == GGPO_OK) {
            watcher.game.Step(inputs);
            watcher.session->IncrementFrame();
        }
        hub.AdvanceMs(16);
    }
    ASSERT_GE(watcher.game.state.frame, 100);
    EXPECT_TRUE(a.Saw(GGPO_EVENTCODE_DISCONNECTED_FROM_PEER, GGPO_SPECTATOR_HANDLE_BASE));
    // 2 is b's handle in a's session.
    EXPECT_FALSE(a.Saw(GGPO_EVENTCODE_DISCONNECTED_FROM_PEER, 2)) << "the players play on";
    EXPECT_GT(a.game.state.frame, 1000);
    for (int frame = 1; frame <= watcher.game.state.frame; ++frame) {
        ASSERT_EQ(watcher.game.checksums[size_t(frame)], a.game.checksums[size_t(frame)]) << "frame " << frame;
    }
}

TEST(KitTransport, MessagesUpToTheLimitCrossTheStorefrontAndLargerAreRefused)
{
    host::store::Hub hub;
    auto a = hub.Connect("a");
    auto b = hub.Connect("b");
    Poll poll([&hub] { return hub.NowMs(); });
    struct Sink : Udp::Callbacks {
        // Init takes a receiver, but the packets are read straight from b's client, so this one
        // has nothing to do.
        void OnMsg(const PeerAddress&, UdpMsg*, int) override {}
    } sink;
    Udp udp;
    udp.Init(a.get(), &poll, &sink);
    PeerAddress to;
    to.steam_id = b->GetSteamID();
    struct Case {
        size_t size;
        bool sent;
    };
    // The limit itself must pass and one byte more must be refused.
    const Case cases[] = {{1610, true}, {Udp::kMaxPacketBytes, true}, {Udp::kMaxPacketBytes + 1, false}};
    for (const Case& c : cases) {
        // The fill byte is the low byte of the size, 74 for 1610, and is checked again at the end
        // of the received packet.
        std::vector<uint8_t> packet(c.size, uint8_t(c.size));
        EXPECT_EQ(udp.SendTo(packet.data(), packet.size(), to), c.sent) << c.size;
        // Eight spare bytes let a packet over the limit show its real size instead of failing for
        // lack of room.
        std::vector<uint8_t> read(Udp::kMaxPacketBytes + 8);
        uint32_t size = 0;
        uint64_t sender = 0;
        EXPECT_EQ(b->ReadP2PPacket(read.data(), uint32_t(read.size()), &size, &sender, Udp::kChannel), c.sent) << c.size;
        if (c.sent) {
            EXPECT_EQ(size, c.size);
            EXPECT_EQ(read[c.size - 1], uint8_t(c.size));
        }
    }
}

// The end of a match: the side whose end frame is confirmed first stops adding inputs and only
// keeps polling (its after-match screens); the other side must still confirm that frame from what
// was already sent, whatever the network did to it: latency, reordering, loss, either side's frame
// delay, and the stopping side not polled for a while now and then.
TEST(KitScenario, ASideThatStopsAtItsConfirmedEndLeavesThePeerAbleToConfirmIt)
{
    struct Case {
        const char* what;
        uint32_t latency, jitter, loss;
        bool reorder;
        int delayA, delayB;
        // Counted in ticks: after stallEvery polled ticks b goes stallTicks without a poll. 37 and
        // 25 give a period of 62 with ticks 37 to 61 stalled; two zeros mean no stalls.
        int stallEvery, stallTicks;
    };
    const Case cases[] = {
        {"clean", 0, 0, 0, false, 0, 0, 0, 0},
        {"latency", 60, 0, 0, false, 0, 0, 0, 0},
        {"jitter and reordering", 40, 40, 0, true, 0, 0, 0, 0},
        {"loss", 30, 10, 20, true, 0, 0, 0, 0},
        {"frame delays", 30, 10, 10, true, 2, 4, 0, 0},
        {"stalls", 30, 10, 10, true, 0, 2, 37, 25},
        {"heavy loss with stalls", 50, 30, 40, true, 4, 0, 23, 40},
    };
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            host::store::Hub hub;
            KitPeer a(hub, "a");
            KitPeer b(hub, "b");
            StartMatch(hub, a, b);
            a.session->SetFrameDelay(1, c.delayA);
            b.session->SetFrameDelay(2, c.delayB);
            // The sessions synchronise on an undisturbed network; the conditions of the case are
            // set once both run.
            for (int tick = 0; tick < 400 && !(a.running && b.running); ++tick) {
                a.session->DoPoll(0);
                b.session->DoPoll(0);
                hub.AdvanceMs(16);
            }
            ASSERT_TRUE(a.running && b.running) << c.what;
            hub.SetLatencyMs(c.latency);
            hub.SetJitterMs(c.jitter);
            hub.SetLossPercent(c.loss);
            hub.SetReorder(c.reorder);
            std::mt19937 random(seed);
            // Seeds 1 to 8 end at frames 317 to 436, so the end falls at different points of the
            // stall and loss patterns.
            const int endFrame = 300 + int(seed * 17);
            bool bStopped = false;
            for (int tick = 0; tick < 40000; ++tick) {
                // Testing stallEvery first also keeps the remainder from dividing by 0 in the
                // cases without stalls.
                const bool stalled = c.stallEvery && (tick % (c.stallEvery + c.stallTicks)) >= c.stallEvery;
                a.session->DoPoll(0);
                if (!stalled) b.session->DoPoll(0);
                PlayFrame(a, 1, random);
                if (!bStopped && !stalled) {
                    PlayFrame(b, 2, random);
                    // The confirmed frame decides and not b's own frame, which may be ahead on
                    // predictions. From here on b is polled but adds no more inputs.
                    bStopped = b.session->LastConfirmedFrame() >= endFrame;
                }
                hub.AdvanceMs(16);
                if (bStopped && a.session->LastConfirmedFrame() >= endFrame) break;
            }
            ASSERT_TRUE(bStopped) << c.what << ", seed " << seed;
            // b adds no inputs after its stop, so a can reach the end frame just from inputs b had
            // added before, including those resent while b is polled.
            EXPECT_GE(a.session->LastConfirmedFrame(), endFrame) << c.what << ", seed " << seed;
            // The longest pause of b is 40 ticks, 640 ms, and must not count as a lost connection.
            EXPECT_FALSE(a.Saw(GGPO_EVENTCODE_DISCONNECTED_FROM_PEER)) << c.what << ", seed " << seed;
        }
    }
}
