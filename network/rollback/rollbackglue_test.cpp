/*
 * Drives the rollback glue through a toy game and checks that replayed frames match, that waits
 * behave, and that the snapshot checksum keeps its values. The global game state is reached
 * through plain hook functions, which the fixture installs before a test and removes afterwards.
 * In a sync test each step reads input, runs a frame and saves it, and a rollback loads a saved
 * frame and runs forward again. The connection wait is tested against a fake session whose
 * synchronising flag the test flips by hand. The checksum tests need no session: they compare
 * fixed byte patterns with stored sums and with the sum taken in one go.
 */
#include "network/rollback/rollbackglue.h"
#include "network/rollback/synctest_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "librariesandsdks/ggpo/p2p.h"
#include "network/match/matchsession.h"
#include "network/rollback/rollbackpeers.h"
#include "network/transport/rttprobe.h"

namespace {

// A small deterministic game: each frame mixes both sides' input words into its state.
struct Game {
    uint32_t frames = 0;
    uint32_t mix = 1;
    uint8_t localInput = 0;
    // Counts loads and, like runs, is left out of the snapshot, so a rollback does not wind it
    // back.
    int32_t loads = 0;
    int32_t runs = 0;
    bool corruptNextRun = false;
};
Game g;

int32_t RunFrame()
{
    ++g.runs;
    const MatchStream& s = GetMatchStream();
    ++g.frames;
    // The multiplier is odd, so two different values of mix stay different after the
    // multiplication. A frame that went wrong therefore still shows in later frames that get the
    // same input.
    g.mix = g.mix * 2654435761u + uint32_t(s.inputWords[0]) * 31u + uint32_t(s.inputWords[2]);
    if (g.corruptNextRun) {
        g.mix ^= 0x55;  // a nondeterministic frame
        // Cleared in the run that used it, and not part of the snapshot, so the other run of the
        // same frame comes out without the flip.
        g.corruptNextRun = false;
    }
    return 0;
}
size_t Save(std::span<uint8_t> out, CRollbackChecksum&)
{
    // Nothing is written unless both words fit, so a short buffer yields 0 bytes and not half a
    // state.
    if (out.size() < 8) return 0;
    std::memcpy(out.data(), &g.frames, 4);
    std::memcpy(out.data() + 4, &g.mix, 4);
    return 8;
}
bool Load(std::span<const uint8_t> in)
{
    // Checked before anything changes: a short snapshot leaves the game as it was and does not
    // count as a load.
    if (in.size() < 8) return false;
    ++g.loads;
    std::memcpy(&g.frames, in.data(), 4);
    std::memcpy(&g.mix, in.data() + 4, 4);
    return true;
}
void Input(uint8_t out[16])
{
    // Byte 3 is the last byte of the first four-byte word, byte 11 the last of the third. RunFrame
    // reads the same two words back as inputWords[0] and inputWords[2].
    out[3] = g.localInput;  // word 0, the direction
    out[11] = uint8_t(g.localInput * 3);  // word 2, the buttons
}

struct RollbackGlueTest : ::testing::Test {
    RollbackGlueTest()
    {
        // The game is global, so counters and state left by an earlier test must go before the
        // hooks can touch them.
        g = Game{};
        ROLLBACK_BATTLE_HOOKS hooks;
        hooks.runLogicFrame = RunFrame;
        hooks.saveSnapshot = Save;
        hooks.loadSnapshot = Load;
        hooks.buildLocalInput = Input;
        SetRollbackBattleHooks(hooks);
    }
    ~RollbackGlueTest() override
    {
        // The session is closed while the hooks it worked with are still installed; they are
        // replaced by empty ones afterwards.
        CloseRollbackSession();
        SetRollbackBattleHooks({});
    }
    // A sync-test session that rolls back `distance` frames every `distance` frames.
    SyncTestBackend* StartSyncTest(int distance) { return AdoptSyncTestSession(distance, 2); }
    GGPOSessionCallbacks callbacks;
};

TEST_F(RollbackGlueTest, RollingBackOneToEightFramesReplaysIdentically)
{
    for (int distance = 1; distance <= 8; ++distance) {
        // The counters start again for each distance, otherwise the loads of distance 1 would
        // satisfy the check for the other seven.
        g = Game{};
        SyncTestBackend* session = StartSyncTest(distance);
        for (int frame = 0; frame < 300; ++frame) {
            // Runs 0, 7, 4, 1, 8 and so on through all ten digits before repeating. Neighbouring
            // frames get different input, so a replay that used the input of the wrong frame would
            // change mix.
            g.localInput = uint8_t(frame * 7 % 10);
            PollRollbackSession(true);
            // A waiting step would not advance the game, and the count of 300 below relies on
            // every step having played its frame.
            ASSERT_NE(RollbackFrameStep(), kRollbackWait);
        }
        EXPECT_EQ(session->FirstMismatch().frame, -1) << "distance " << distance;
        // Without this the test could pass with no rollback having taken place.
        EXPECT_GT(g.loads, 0);
        // The frame count is part of the snapshot, so loading winds it back and replaying brings
        // it up again. It ends at 300 however many extra runs the replays took.
        EXPECT_EQ(g.frames, 300u);
        // With 300 frames played, one new buffer per saved frame would go far beyond 40.
        EXPECT_LE(RollbackBuffersMade(), 40u) << "saved frames reuse their buffers";
        CloseRollbackSession();
    }
}

TEST_F(RollbackGlueTest, ChecksumCatchesANondeterministicFrame)
{
    SyncTestBackend* session = StartSyncTest(4);
    for (int frame = 0; frame < 40; ++frame) {
        PollRollbackSession(true);
        // After frame 20 there are 19 more steps, several times the distance of 4, so the damaged
        // frame is sure to be rolled over and compared.
        if (frame == 20) g.corruptNextRun = true;
        RollbackFrameStep();
    }
    // Asks only that some mismatch was recorded, not at which frame it was noticed.
    EXPECT_GE(session->FirstMismatch().frame, 0) << "a real checksum tells the runs apart";
}

TEST_F(RollbackGlueTest, StoppedSimulationWaitsAndLoadsNothing)
{
    StartSyncTest(2);
    PollRollbackSession(true);
    // One step is fewer than the distance of 2, so no rollback has happened yet and the load count
    // is still 0 when the simulation stops.
    RollbackFrameStep();
    const int32_t runs = g.runs;
    StopRollbackSimulation();
    // Six steps are three times the distance, enough for a rollback to show up if the stop did not
    // hold it back.
    for (int i = 0; i < 6; ++i) {
        PollRollbackSession(true);
        EXPECT_EQ(RollbackFrameStep(), kRollbackWait);
    }
    EXPECT_EQ(g.runs, runs) << "no battle frame runs, also not in re-simulation";
    EXPECT_EQ(g.loads, 0);
    EXPECT_FALSE(GetRollbackGlueState().waitIndicatorShown);
}

TEST_F(RollbackGlueTest, WithoutASessionEveryStepWaits)
{
    int shown = 0;
    static int* counter = nullptr;
    // The lambda captures nothing and reaches the local count through this static pointer. It is
    // assigned apart from its declaration because a static is initialised once, and a repeated run
    // of the test has a new local.
    counter = &shown;
    ROLLBACK_BATTLE_HOOKS hooks;
    hooks.runLogicFrame = RunFrame;
    hooks.showWaitIndicator = [] { ++*counter; };
    SetRollbackBattleHooks(hooks);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(RollbackFrameStep(), kRollbackWait);
    EXPECT_EQ(shown, 1) << "the indicator is set up on the first waiting frame only";
    EXPECT_EQ(g.runs, 0);
}

TEST_F(RollbackGlueTest, ConfirmedLogicFrameFollowsTheKitFromTheTakeOver)
{
    EXPECT_EQ(RollbackConfirmedLogicFrame(), UINT32_MAX) << "no session: everything is final";
    ROLLBACK_BATTLE_HOOKS hooks;
    hooks.runLogicFrame = RunFrame;
    hooks.saveSnapshot = Save;
    hooks.loadSnapshot = Load;
    // Answers 500 every time, so the rise to 510 below has to come from the frames the session
    // confirmed: 500 at the take-over plus ten steps.
    hooks.logicFrame = [] { return uint32_t(500); };
    SetRollbackBattleHooks(hooks);
    StartSyncTest(4);
    EXPECT_EQ(RollbackConfirmedLogicFrame(), 500u) << "nothing confirmed yet";
    for (int i = 0; i < 10; ++i) {
        PollRollbackSession(true);
        RollbackFrameStep();
    }
    EXPECT_EQ(RollbackConfirmedLogicFrame(), 510u);
    CloseRollbackSession();
    // Closing brings back the answer given without a session; the base of 500 does not linger.
    EXPECT_EQ(RollbackConfirmedLogicFrame(), UINT32_MAX);
}

TEST_F(RollbackGlueTest, PlayersEnterThePeerTableSpectatorsWithTheirOwnHandles)
{
    callbacks = MakeRollbackCallbacks();
    AdoptRollbackSession(nullptr);  // a session that could not be created
    std::array<GGPOPlayer, 3> players{};
    players[0].type = GGPO_PLAYERTYPE_REMOTE;
    players[0].port = 7001;
    players[1].type = GGPO_PLAYERTYPE_LOCAL;
    players[2].type = GGPO_PLAYERTYPE_SPECTATOR;
    AddRollbackPlayers(players, 1, 2);
    const RollbackPeerTable& t = GetRollbackPeerTable();
    // Three players went in, but the spectator fills entry 2 without raising the count.
    EXPECT_EQ(t.count, 2);
    EXPECT_EQ(t.entries[0].kind, GGPO_PLAYERTYPE_REMOTE);
    EXPECT_EQ(t.entries[0].progress, 0);
    // A local player has nobody to synchronise with and starts at 100 per cent, while the remote
    // one starts at 0.
    EXPECT_EQ(t.entries[1].progress, 100);
    EXPECT_EQ(t.entries[2].handle, 1000) << "the first spectator gets 1000 without a session handle";
    // The local player is in the list, yet with no session to hand out handles there is none to
    // record.
    EXPECT_EQ(t.localHandle, -1);
}

// A session still synchronising with its peer.
struct SynchronisingSession : GGPOSession {
    bool synchronising = true;
    GGPOErrorCode DoPoll(int) override { return GGPO_OK; }
    GGPOErrorCode AddPlayer(GGPOPlayer*, GGPOPlayerHandle*) override { return GGPO_OK; }
    // Input is refused whatever the flag says; only IsSynchronizing follows it.
    GGPOErrorCode AddLocalInput(GGPOPlayerHandle, void*, int) override { return GGPO_ERRORCODE_NOT_SYNCHRONIZED; }
    GGPOErrorCode SyncInput(void*, int, int*) override { return GGPO_ERRORCODE_NOT_SYNCHRONIZED; }
    GGPOErrorCode IncrementFrame() override { return GGPO_OK; }
    bool IsSynchronizing() const override { return synchronising; }
};
// Does not own the session: the glue does after the move, so the pointer is good only until that
// session is closed or replaced.
SynchronisingSession* g_synchronising = nullptr;
int g_started = 0;

// Walks the wait through its states: 0 after a reset, 2 while waiting, 3 once connected, 4 when
// timed out. The playing wait is run twice, once to each ending, and the watching wait ends by
// losing its session.
TEST_F(RollbackGlueTest, ConnectionWaitEndsWhenSynchronisedOrTimesOutWhilePlaying)
{
    ROLLBACK_BATTLE_HOOKS hooks;
    hooks.startSession = [](bool) {
        ++g_started;
        auto s = std::make_unique<SynchronisingSession>();
        // Taken before the move, which leaves s empty.
        g_synchronising = s.get();
        AdoptRollbackSession(std::move(s));
    };
    SetRollbackBattleHooks(hooks);
    g_started = 0;
    // Shared glue state that a timeout sets, so it has to be false for the check after the timeout
    // to mean anything.
    GetRollbackGlueState().connectionFailed = false;

    ROLLBACK_CONNECTION_WAIT& play = GetRollbackConnectionWait(false);
    play.Reset();
    play.Begin();
    EXPECT_EQ(play.state, 0) << "begins only once prepared";
    ResetRttProbeRing();
    play.Prepare();
    play.Begin();
    EXPECT_EQ(g_started, 1);
    EXPECT_TRUE(RttProbesSuspended()) << "no link probes while the battle runs";
    ResetRttProbeRing();
    EXPECT_TRUE(play.Update());
    g_synchronising->synchronising = false;
    EXPECT_FALSE(play.Update()) << "connected";
    EXPECT_EQ(play.state, 3);

    play.Reset();
    play.Prepare();
    // Begin starts a new session whose flag is true again, so this run waits although the first
    // one ended connected.
    play.Begin();
    // Stops one update short of the limit. The next call is the one that reaches it, moving the
    // state from 2 to 4 while still returning true.
    for (int i = 0; i < ROLLBACK_CONNECTION_WAIT::kPlayingLimit - 1; ++i) ASSERT_TRUE(play.Update());
    EXPECT_EQ(play.state, 2);
    EXPECT_TRUE(play.Update());
    EXPECT_EQ(play.state, 4);
    EXPECT_TRUE(GetRollbackGlueState().connectionFailed);
    // The return value alone cannot tell waiting from failure; that takes the state or
    // connectionFailed.
    EXPECT_TRUE(play.Update()) << "a timed-out wait still answers waiting";

    ROLLBACK_CONNECTION_WAIT& watch = GetRollbackConnectionWait(true);
    watch.Reset();
    watch.Prepare();
    watch.Begin();
    for (int i = 0; i < 2000; ++i) ASSERT_TRUE(watch.Update()) << "watching has no frame limit";
    // The session is still synchronising here, so it is the closing that ends the wait and not a
    // connection.
    CloseRollbackSession();
    EXPECT_FALSE(watch.Update()) << "without a session the wait is over";
    // Both waits are shared objects handed out by reference, so they are put back for whichever
    // test comes next.
    play.Reset();
    watch.Reset();
    GetRollbackGlueState().connectionFailed = false;
}

// Both sides of a match compare these sums frame by frame, so the value of the sum for given bytes
// must not move: lengths around the 32-byte stride and its 8-byte tail words.
TEST(RollbackChecksumValue, KnownBytesGiveKnownSums)
{
    std::vector<uint8_t> bytes(1000);
    // The i >> 3 term keeps blocks from repeating: i * 37 alone returns to its start after 256
    // bytes, whereas here byte 256 is 32 and byte 0 is 0.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + (i >> 3));
    // Besides the lengths next to a stride edge, 100 is three strides and 4 bytes, and 1000 is 31
    // strides and exactly one 8-byte word.
    const std::pair<size_t, uint32_t> cases[] = {
        {0, 0xDDB57971u},
        {1, 0x8383548Bu},
        {7, 0x14ADBFF2u},
        {8, 0x4C0E3678u},
        {31, 0xFEA187C2u},
        {32, 0x8021288Bu},
        {33, 0x964B2496u},
        {63, 0x86D49424u},
        {64, 0x9B61BE96u},
        {100, 0x6D09AD2Au},
        {1000, 0x7A245B33u},
    };
    for (const auto& [length, sum] : cases) {
        EXPECT_EQ(uint32_t(RollbackChecksum(std::span(bytes).first(length))), sum) << length << " bytes";
    }
}

// A saved frame is summed while it is written: the writer hands over how far it got, in any
// steps, on or off the 32-byte stride, the same point twice or an earlier one; the sum finished at
// the end is the sum of the whole.
TEST(RollbackChecksumValue, ASumTakenWhileWritingIsTheSumOfTheWhole)
{
    std::vector<uint8_t> bytes(1000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + (i >> 3));
    // The list for length 100 goes back from 40 to 20 and stops at 99, leaving one byte to Finish.
    // The empty list leaves Finish the whole 1000 bytes.
    const struct {
        size_t length;
        std::vector<size_t> handedOver;
    } cases[] = {
        {0, {0, 0}},
        {31, {5, 31}},
        {33, {32, 32, 33}},
        {100, {1, 40, 20, 64, 99}},
        {1000, {7, 33, 500, 333, 999, 1000}},
        {1000, {}},
    };
    for (const auto& c : cases) {
        CRollbackChecksum sum(bytes.data());
        // A point behind the one already reached must not make bytes count twice.
        for (size_t at : c.handedOver) sum.Through(bytes.data() + at);
        EXPECT_EQ(sum.Finish(bytes.data() + c.length), RollbackChecksum(std::span(bytes).first(c.length)))
            << c.length << " bytes";
    }
}

// A block copied into the frame (a kept image) is summed as it is copied: wherever it starts
// against the 32-byte stride, however far the sum had got and whatever its length, the frame holds
// the bytes a plain copy leaves and the sum finished at the end is the sum of the whole.
TEST(RollbackChecksumValue, ABlockCopiedInIsSummedAsTheWholeIs)
{
    std::vector<uint8_t> block(700);
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 53 + (i >> 2));
    // With 5 bytes before it, a block of 20 stays inside the first stride, one of 27 ends exactly
    // on its edge at 32, and one of 28 passes it by a byte.
    const struct {
        size_t before;      // bytes written before the block
        size_t handedOver;  // how far the sum was handed the frame before the copy
        size_t length;      // the block's length
        size_t after;       // bytes written after it
    } cases[] = {
        {0, 0, 0, 0},      {0, 0, 1, 0},    {0, 0, 32, 0},    {0, 0, 700, 0},  {5, 0, 20, 3},
        {5, 5, 27, 0},     {5, 0, 28, 9},   {40, 32, 64, 0},  {33, 0, 95, 40}, {64, 64, 100, 31},
        {100, 99, 700, 1},
    };
    for (const auto& c : cases) {
        const size_t total = c.before + c.length + c.after;
        std::vector<uint8_t> expected(total);
        // The filler follows another pattern than the block, so a block put down at the wrong
        // place shows up in the comparison.
        for (size_t i = 0; i < total; ++i) expected[i] = uint8_t(i * 29 + 7);
        std::copy_n(block.begin(), c.length, expected.begin() + std::ptrdiff_t(c.before));

        std::vector<uint8_t> frame(total, 0);
        // These bytes must be in place before the sum is handed the frame. Where handedOver is
        // less than before, the copy still has to sum the gap between them.
        std::copy_n(expected.begin(), c.before, frame.begin());
        CRollbackChecksum sum(frame.data());
        sum.Through(frame.data() + c.handedOver);
        sum.CopyThrough(frame.data() + c.before, block.data(), c.length);
        // Written only after the copy, so a sum that had run past the end of the block would have
        // taken zeros in place of these bytes.
        std::copy_n(expected.begin() + std::ptrdiff_t(c.before + c.length), c.after,
                    frame.begin() + std::ptrdiff_t(c.before + c.length));

        EXPECT_EQ(frame, expected) << c.before << "+" << c.length;
        EXPECT_EQ(sum.Finish(frame.data() + total), RollbackChecksum(expected)) << c.before << "+" << c.length;
    }
}

}  // namespace
