/*
 * Runs the ping tests, the signaling events and the round-trip estimates between simulated users
 * of one test world. Work inside As runs as that user, and packets pass through the world's hub,
 * whose clock moves only when a test advances it, so delays are exact and repeatable. The cases
 * share one pattern: start something as one user, run frames or pumps, then compare the recorded
 * statuses, events or estimates.
 */
#include "platform/sessions/signaling.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/sessions/sessionusers_test.h"

TEST(PingEstimate, MillisecondsToMicroseconds)
{
    // 28 ms is subtracted with a floor of 1: 1, 28 and 29 ms all give 1000, 30 ms is the first to
    // rise (2 x 1000), and 100 ms gives 72 x 1000. Zero and negative input skip the floor and give
    // 0.
    const std::pair<int32_t, uint32_t> cases[] = {
        {29, 1000}, {30, 2000}, {1, 1000}, {28, 1000}, {0, 0}, {-1, 0}, {100, 72000},
    };
    for (auto [ms, us] : cases) EXPECT_EQ(PingEstimateMicroseconds(ms), us) << ms;
}

namespace {

struct PingWorld : ::testing::Test {
    PingWorld() : a(world.Add("a")), b(world.Add("b"))
    {
        // Both users measure with the hub's clock instead of the host timer, so a delay depends on
        // the latency and the frame steps and not on how fast the test runs.
        for (auto* u : {&a, &b}) u->As([this] { SetSignalingClock([this] { return uint32_t(world.hub.NowMs()); }); });
    }
    // One frame of both users: callbacks and the signaling pump, then the hub's clock moves on.
    void Frame(uint32_t ms = 10)
    {
        world.Frame();
        for (auto* u : {&a, &b}) u->As([] { PumpSignaling(); });
        world.hub.AdvanceMs(ms);
    }
    // Must stay declared before a and b: members are initialised in this order, and both
    // references come from world.Add.
    SessionTestWorld world;
    SessionTestUser& a;
    SessionTestUser& b;
};

}  // namespace

TEST_F(PingWorld, TwoStagePingMeasuresHalfTheSecondRoundTrip)
{
    world.hub.SetLatencyMs(30);
    std::vector<int32_t> statuses;
    PingTestResult got;
    a.As([&] {
        ASSERT_EQ(StartPingTest(11, 22, b.Id(), this, [&](int32_t status, const PingTestResult* r) {
                      statuses.push_back(status);
                      if (r) got = *r;
                  }),
                  0);
        EXPECT_EQ(StartPingTest(0, 0, b.Id(), this, nullptr), -1);  // one test per peer
    });
    // Two request and reply pairs make four legs of 30 to 40 ms, about 160 ms at most. The cap of
    // 40 frames (400 ms) leaves room and still ends the loop if no status comes.
    for (int i = 0; i < 40 && statuses.empty(); ++i) Frame();
    ASSERT_EQ(statuses, std::vector<int32_t>{0});
    EXPECT_EQ(got.callerWords[0], 11u);
    EXPECT_EQ(got.callerWords[1], 22u);
    // Each leg takes 30 ms plus up to one 10 ms frame before it is read.
    EXPECT_GE(got.delayUs, 30000);
    EXPECT_LE(got.delayUs, 45000);
    a.As([] { EXPECT_EQ(PingTestCount(), 0u); });
}

TEST_F(PingWorld, SilentPeerFailsAfter600PumpsAndShortRepliesFail)
{
    std::vector<int32_t> statuses;
    a.As([&] {
        // A user who never pumps never replies.
        SessionTestUser& silent = world.Add("silent");
        ASSERT_EQ(StartPingTest(0, 0, silent.Id(), this, [&](int32_t s, const PingTestResult*) { statuses.push_back(s); }), 0);
        // The limit counts pumps, not milliseconds: the hub's clock stands still here, 600 pumps
        // leave the test alive and the 601st fails it.
        for (int i = 0; i < 600; ++i) PumpPingTests();
        EXPECT_TRUE(statuses.empty());
        PumpPingTests();
        EXPECT_EQ(statuses, std::vector<int32_t>{-1});

        // A 31-byte reply on channel 21 fails the test of its sender.
        statuses.clear();
        ASSERT_EQ(StartPingTest(0, 0, b.Id(), this, [&](int32_t s, const PingTestResult*) { statuses.push_back(s); }), 0);
    });
    // b sends the bad reply by hand; its own pump never runs here, so no regular reply can arrive
    // first.
    b.As([&] {
        const uint8_t shortReply[31] = {};
        GetStorefrontClient()->SendP2PPacket(a.Id(), shortReply, 31, host::store::kReliable, kPingReplyChannel);
    });
    a.As([&] { PumpPingTests(); });
    EXPECT_EQ(statuses, std::vector<int32_t>{-1});
}

namespace {

// Keeps the events in call order. E2 and E4 are not overridden, so a lost or dead peer leaves no
// entry here.
struct RecordingSink : CSessionSignalingManagerCallbackFuncs {
    std::vector<std::string> events;
    void OnSignalingEvent() override { events.push_back("E1"); }
    void OnConnectionRequested(uint64_t, uint64_t, uint64_t) override { events.push_back("E3"); }
    void OnConnectionEstablished(uint64_t, uint64_t, uint64_t) override { events.push_back("E5"); }
    void OnConnectionActivated(uint64_t, uint64_t, uint64_t) override { events.push_back("E6"); }
};

}  // namespace

TEST_F(PingWorld, SignalingPacketsNeedTheSignalingFlag)
{
    CSessionSignalingManager manager;
    RecordingSink sink;
    a.As([&] { ASSERT_EQ(RegisterSignalingManager(&manager, &sink), 0); });
    b.As([&] { ASSERT_TRUE(SendSignalingRequest(a.Id())); });
    Frame();
    EXPECT_TRUE(sink.events.empty());  // the flag is clear: nothing is read
    a.As([] { GetSteamSessionManager().EnableSignaling(); });
    // The request was sent only once, so these events also show that it stayed queued while the
    // flag was clear.
    Frame();
    EXPECT_EQ(sink.events, (std::vector<std::string>{"E3", "E1", "E6", "E5"}));
    a.As([&] {
        EXPECT_EQ(UnregisterSignalingManager(&manager), 0);
        // The first call ended the registration, so a repeated one reports -1.
        EXPECT_EQ(UnregisterSignalingManager(&manager), -1);
    });
}

TEST_F(PingWorld, EstimatesComeFromTheLobbyPingLocations)
{
    world.hub.SetLatencyMs(20);  // the stand-in estimates twice the latency: 40 ms -> 12 ms
    uint64_t lobby = 0;
    a.As([&] {
        SteamSessionManager& m = GetSteamSessionManager();
        m.CreateLobby(4);
    });
    Frame();
    a.As([&] {
        lobby = GetSteamSessionManager().EnteredLobby();
        EXPECT_EQ(PublishOwnPingLocation(lobby, true), 0);
        CSteamLobby(lobby).SetOwnerId(a.Id());
    });
    b.As([&] {
        // Before the search: nothing is known of a.
        EXPECT_EQ(EstimatePingToPeer(a.Id()), 0u);
        // The search alone gives b what it needs: after one frame it can estimate the ping to a
        // before joining the lobby.
        GetSteamSessionManager().RequestLobbyList();
    });
    Frame();
    b.As([&] { EXPECT_EQ(EstimatePingToPeer(a.Id()), 12000u); });
    b.As([&] {
        GetSteamSessionManager().JoinLobby(lobby);
    });
    Frame();
    a.As([&] { EXPECT_EQ(EstimatePingToPeer(b.Id()), 0u); });  // b published nothing yet
    b.As([&] {
        // With false the location goes out as b's member data only. That is enough for a, which
        // gets its estimate below with no frame in between: (40 - 28) x 1000 = 12000.
        EXPECT_EQ(PublishOwnPingLocation(lobby, false), 0);
        EXPECT_EQ(EstimatePingToPeer(a.Id()), 12000u);
    });
    a.As([&] { EXPECT_EQ(EstimatePingToPeer(b.Id()), 12000u); });
}
