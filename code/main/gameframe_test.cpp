/*
 * Checks the layout, composition and key-guide arithmetic against tables of worked cases, then
 * drives GameFrame to see what held, waiting and unpaced frames leave out. The frame tests watch
 * shared state: save.frames goes up with each system step, and the composed count and the pacer
 * show whether the end of the frame ran. Much of that state outlives a test and the fixture resets
 * only the frame control, so counts are compared with values taken beforehand, and tests that
 * change the scene, the network flag or the spreader put them back themselves.
 */
#include "code/main/gameframe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

#include "code/main/framepace.h"
#include "code/main/gamethread.h"
#include "code/savedata/savedata.h"
#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "librariesandsdks/ggpo/timesync.h"
#include "network/match/matchsession.h"
#include "network/transport/waitcounter.h"
#include "platform/storefront/onlinecontext.h"

namespace {

TEST(ScreenLayout, LetterboxesToTheModesAspect)
{
    struct Case {
        int32_t width, height, mode;
        ScreenLayout expected;
    };
    // The expected sizes follow from the mode's aspect. For 1280x1024 in mode 5, 5 * 9 / (4 * 16)
    // = 0.703125 of 1024 lines is exactly 720, and the 304 spare lines give y = 152.
    const Case cases[] = {
        {1280, 720, 3, {0, 0, 1280, 720, false}},
        {1920, 1080, 3, {0, 0, 1920, 1080, false}},
        {1280, 720, 1, {0, 0, 1280, 720, false}},
        {1280, 720, 2, {0, 90, 1280, 540, true}},      // 4:3: bars top and bottom
        {1280, 1024, 5, {0, 152, 1280, 720, true}},    // 5:4
        {1920, 1200, 4, {0, 60, 1920, 1080, true}},    // 16:10
        {2560, 1080, 7, {305, 0, 1950, 1080, true}},   // 21:9: bars left and right
        {1280, 720, 6, {0, 22, 1280, 675, true}},      // 15:9 is narrower than 16:9
    };
    for (const Case& c : cases) {
        const ScreenLayout layout = ComputeScreenLayout(c.width, c.height, c.mode);
        EXPECT_EQ(layout.x, c.expected.x) << c.width << "x" << c.height << " mode " << c.mode;
        EXPECT_EQ(layout.y, c.expected.y) << c.width << "x" << c.height << " mode " << c.mode;
        EXPECT_EQ(layout.width, c.expected.width) << c.width << "x" << c.height << " mode " << c.mode;
        EXPECT_EQ(layout.height, c.expected.height) << c.width << "x" << c.height << " mode " << c.mode;
        EXPECT_EQ(layout.bars, c.expected.bars) << c.width << "x" << c.height << " mode " << c.mode;
    }
}

TEST(ScreenLayout, CompositionRequestFlags)
{
    struct Case {
        bool hold;
        int32_t width, height, aspect, filter;
        int32_t dstY, dstHeight;
        uint8_t scaled, shrink;
    };
    // 1920x1080 is scaled without shrink, while the 4:3 row has both because 540 lines are fewer
    // than 720. The held row passes an aspect and a filter that would raise flags, to show that
    // the hold outranks them.
    const Case cases[] = {
        {false, 1280, 720, 0, 0, 0, 720, 0, 0},
        {false, 1280, 720, 0, 1, 0, 720, 1, 0},   // the filter option forces scaling
        {false, 1920, 1080, 0, 0, 0, 1080, 1, 0},
        {false, 1280, 720, 1, 0, 90, 540, 1, 1},  // 4:3 letterbox
        {false, 1280, 720, 9, 0, 0, 720, 0, 0},   // unknown setting: 16:9
        {true, 1024, 600, 1, 1, 0, 600, 0, 0},    // held: the whole back buffer, no flags
    };
    for (const Case& c : cases) {
        const ScreenCompositionRequest request = BuildCompositionRequest(c.hold, c.width, c.height, c.aspect, c.filter);
        SCOPED_TRACE(testing::Message() << c.hold << " " << c.width << "x" << c.height << " aspect " << c.aspect);
        EXPECT_EQ(request.dstY, c.dstY);
        EXPECT_EQ(request.dstHeight, c.dstHeight);
        EXPECT_EQ(request.scaled, c.scaled);
        EXPECT_EQ(request.shrink, c.shrink);
        // The source stays 1280x720 whatever the back buffer measures, except in a held frame.
        EXPECT_EQ(request.srcWidth, c.hold ? c.width : 1280);
        EXPECT_EQ(request.srcHeight, c.hold ? c.height : 720);
    }
}

TEST(KeyGuide, PhaseCycles)
{
    struct Case {
        int32_t phase;
        bool secondKeyboard;
        int32_t scene, padType, expected;
    };
    // Some rows start from a phase their own cycle never produces, such as 2 with the second
    // keyboard off, or 1 with pad type 1 in scene 10. Such a phase can remain after a setting or
    // scene change and has to find its way back into the cycle.
    const Case cases[] = {
        {0, false, 3, 0, 1}, {1, false, 3, 0, 0}, {2, false, 3, 1, 1},   // alternates 1 and 0
        {0, true, 3, 0, 1},  {1, true, 44, 0, 2}, {2, true, 46, 0, 0},   // all three in those scenes
        {0, true, 10, 0, 1}, {1, true, 10, 0, 0},                         // pad type 0: 0 and 1
        {0, true, 10, 1, 2}, {2, true, 10, 1, 0}, {1, true, 10, 1, 2},   // other pad type: 0 and 2
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextKeyGuidePhase(c.phase, c.secondKeyboard, c.scene, c.padType), c.expected)
            << c.phase << " " << c.secondKeyboard << " scene " << c.scene << " pad " << c.padType;
    }
}

// Resets on both sides of a test, so a countdown left by one cannot hold the frames of the next.
// The tests rely on a frameCounter of 0 and a keepRunning of 1 afterwards.
class GameFrameSteps : public ::testing::Test {
protected:
    void SetUp() override { ResetFrameControl(); }
    void TearDown() override { ResetFrameControl(); }
};

TEST_F(GameFrameSteps, StepCountdownHoldsTheSystemStepAndPacingModeTwoSkipsPacing)
{
    FrameControl& frame = GetFrameControl();
    SaveLayerCountdown& save = GetSaveLayerCountdown();
    const int32_t stepsBefore = save.frames;
    const int32_t composedBefore = GetComposedFrameCount();

    frame.stepCountdown = 3;
    // Taken before the loop: if PaceFrame were reached in a mode 2 frame, these pacer values would
    // be expected to move.
    const float accumulatorBefore = GetFramePacer().GetSecondAccumulator();
    const int32_t pacedBefore = GetFramePacer().GetCurrentSecondFrameCount();
    for (int i = 0; i < 3; ++i) {
        // Set again in each round because GameFrame puts it back to 0 at its end.
        frame.pacingMode = 2;
        EXPECT_EQ(GameFrame(), 1);
        EXPECT_EQ(frame.pacingMode, 0);  // reset at the end of every frame
    }
    EXPECT_EQ(frame.stepCountdown, 0);
    EXPECT_EQ(save.frames, stepsBefore);              // the system step did not run
    EXPECT_EQ(GetComposedFrameCount(), composedBefore);  // nor the drawing
    EXPECT_EQ(frame.frameCounter, 3);
    // Pacing mode 2 frames are not paced.
    EXPECT_EQ(GetFramePacer().GetSecondAccumulator(), accumulatorBefore);
    EXPECT_EQ(GetFramePacer().GetCurrentSecondFrameCount(), pacedBefore);

    // Countdown and pacing mode are both 0 by now, so one system step and one composed picture
    // come back together.
    EXPECT_EQ(GameFrame(), 1);
    EXPECT_EQ(save.frames, stepsBefore + 1);
    EXPECT_EQ(GetComposedFrameCount(), composedBefore + 1);
    EXPECT_EQ(frame.frameCounter, 4);
}

TEST_F(GameFrameSteps, MatchSessionStepsEveryFrameAlsoInWaitFrames)
{
    MatchSession& s = GetMatchSession();
    s.state = kMatchWaitRequest;
    s.connectCountdown = 1;
    // Holds only the first of the two frames. Had that frame skipped the match session, the second
    // would be the first update and would still find the state waiting.
    GetFrameControl().stepCountdown = 1;  // a held frame still steps the network
    GameFrame();
    EXPECT_EQ(s.state, kMatchWaitRequest);
    GameFrame();
    EXPECT_EQ(s.state, kMatchError) << "a silent opponent ends the wait once the countdown runs out";
    EXPECT_EQ(s.errorCode, -991);
    ShutdownMatchSession();
}

TEST_F(GameFrameSteps, ABattleOfANetworkMatchTakesTheRecommendedWaitFrames)
{
    SaveLayerCountdown& save = GetSaveLayerCountdown();
    SceneState& scene = GetSceneState();
    const int32_t sceneBefore = scene.sceneId;
    MatchStream& stream = GetMatchStream();
    WaitFrameSpreader& spreader = GetWaitFrameSpreader();

    // Outside the battle scene a recommendation is not taken: the frame steps.
    spreader.Reset();
    spreader.Spread(3);
    stream.SetNetworkBattle();
    // With scene 1 already active, the first half would run in the battle scene and prove nothing
    // about the others.
    ASSERT_NE(sceneBefore, 1);
    int32_t stepsBefore = save.frames;
    GameFrame();
    EXPECT_EQ(save.frames, stepsBefore + 1);
    // All three waits are left, since the scene check turns the frame away before the spreader is
    // asked.
    EXPECT_EQ(spreader.waitsLeft, 3u);

    // In the battle of a network match the frame waits: no system step, no scene step.
    scene.sceneId = 1;
    stepsBefore = save.frames;
    GameFrame();
    EXPECT_EQ(save.frames, stepsBefore) << "a wait frame runs no system step";
    // The first wait is taken at once, and the remaining two are spaced out by the countdown.
    EXPECT_EQ(spreader.waitsLeft, 2u);
    EXPECT_EQ(spreader.countdown, 80u) << "the next wait comes 240 / 3 frames on";

    // Waits or a battle flag left behind would take system steps away from later tests.
    stream.ClearNetworkBattle();
    spreader.Reset();
    scene.sceneId = sceneBefore;
}

TEST_F(GameFrameSteps, AStreamItemLostOnTheLinkIsAskedForAgainByTheFrame)
{
    // The opponent's data packet shows a gap at the head of the window: item 0 never came. The
    // poll it sends at once is lost on the link too; the frames of the battle ask again.
    host::store::Hub hub;
    OnlineContext local, peer;
    local.client = hub.Connect("local");
    peer.client = hub.Connect("peer");
    OnlineContextBinding binding(local);
    int64_t now = 0;
    // The clock moves only when the test adds to now: 100 of 6000 ticks is one sixtieth of a
    // second. The source refers to a local variable, so it must be removed before the test
    // returns.
    SetPerformanceCounterSource(6000, [&] { return now; });  // 100 ticks a frame
    MatchStream& stream = GetMatchStream();
    CConnectSessionMember member;
    member.Fill(CSessionAccountEntry{peer.client->GetSteamID(), 1, 0}, CNpOnlineId());
    stream.BindPeer(member, 2);
    stream.Reset();
    stream.SetLinkUp();
    stream.SetNetworkBattle();
    stream.SetSides(0, 1);

    // Everything sent is dropped from here until the packet has been handled, which loses the poll
    // that HandlePacket sends at once.
    hub.SetLossPercent(100);
    ReceivedPacket p;
    p.sender = peer.client->GetSteamID();
    p.data[0] = kPacketMatchStreamData;
    // One type byte and eight bytes of sender id put the body at offset 9; its 10 bytes make a
    // packet of 19.
    PutBigEndian64(p.data + 1, peer.client->GetSteamID());
    const uint8_t body[] = {0, 1, 0, 0, 0, 1, 0, 0, 1, 0};  // stream 0, one item: sequence 1, kind 0, one byte: no records
    std::memcpy(p.data + 9, body, sizeof body);
    p.length = uint32_t(9 + sizeof body);
    p.position = 1;
    {
        // The inner braces release the mutex before the frames below run their own network update.
        std::lock_guard lock(NetworkMutex());
        ASSERT_TRUE(stream.HandlePacket(p));
    }
    hub.SetLossPercent(0);
    // Empties the peer's queue, so each call counts only what came in since the one before. A
    // 15-byte frame packet with 0 in its last byte counts as a poll for item 0; other packets are
    // read and dropped.
    auto pollsAtPeer = [&] {
        int polls = 0;
        uint32_t size = 0;
        while (peer.client->IsP2PPacketAvailable(&size, 0)) {
            uint8_t data[64] = {};
            uint64_t from = 0;
            peer.client->ReadP2PPacket(data, sizeof data, &size, &from, 0);
            if (data[0] == kPacketMatchStreamFrame && size == 15 && data[14] == 0) ++polls;
        }
        return polls;
    };
    EXPECT_EQ(pollsAtPeer(), 0) << "the first poll was lost";
    // The lost poll leaves the resend armed, which is what lets a later frame ask again.
    EXPECT_TRUE(stream.IsResendArmed());
    // Three frames with only one poll expected: asking again disarms the resend, so the later
    // frames stay quiet.
    for (int frame = 0; frame < 3; ++frame) {
        now += 100;
        GameFrame();
    }
    EXPECT_EQ(pollsAtPeer(), 1) << "one poll for item 0, one frame after the gap";
    EXPECT_FALSE(stream.IsResendArmed());

    stream.ClearNetworkBattle();
    stream.ClearPeerAndReset();
    // Takes away the source that refers to now, before that variable goes out of scope.
    SetPerformanceCounterSource(0, nullptr);
}

TEST_F(GameFrameSteps, SetFrameStepCountdownHoldsTheSceneStepForThatManyFrames)
{
    FrameControl& frame = GetFrameControl();
    SaveLayerCountdown& save = GetSaveLayerCountdown();
    for (const int32_t frames : {1, 2, 4, 9}) {
        SetFrameStepCountdown(frames);
        EXPECT_EQ(frame.stepCountdown, frames);
        const int32_t stepsBefore = save.frames;
        // Mode 2 keeps these frames out of composing and pacing. save.frames can speak for the
        // scene step because both steps hang on the same condition in GameFrame.
        for (int32_t i = 0; i < frames; ++i) {
            frame.pacingMode = 2;
            GameFrame();
        }
        EXPECT_EQ(save.frames, stepsBefore) << frames;
        EXPECT_EQ(frame.stepCountdown, 0) << frames;
        frame.pacingMode = 2;
        // One more frame must step again, which shows that the hold ends after exactly the
        // requested number.
        GameFrame();
        EXPECT_EQ(save.frames, stepsBefore + 1) << frames;
    }
}

TEST_F(GameFrameSteps, InitFrameControlRestoresTheCountersAndLeavesThePacingMode)
{
    FrameControl& frame = GetFrameControl();
    // Each value differs from the one expected after the call, so a field that InitFrameControl
    // forgot would show up.
    frame.frameCounter = 77;
    frame.keepRunning = 0;
    frame.presentResult = -5;
    frame.framePeriod = 0.5f;
    frame.holdSampleBefore = 3;
    frame.holdSampleAfter = 4;
    frame.stepCountdown = 9;
    frame.pacingMode = 2;

    InitFrameControl();
    EXPECT_EQ(frame.frameCounter, 0);
    EXPECT_EQ(frame.keepRunning, 1);
    EXPECT_EQ(frame.presentResult, 1);
    // One sixtieth of a second.
    EXPECT_FLOAT_EQ(frame.framePeriod, 0.016666668f);
    EXPECT_EQ(frame.holdSampleBefore, 0);
    EXPECT_EQ(frame.holdSampleAfter, 0);
    EXPECT_EQ(frame.stepCountdown, 0);
    // Still the 2 set above: the pacing mode is put back by GameFrame and not by this call.
    EXPECT_EQ(frame.pacingMode, 2);
}

TEST_F(GameFrameSteps, SaveLayerCountdownIsClampedTo300)
{
    SaveLayerCountdown& save = GetSaveLayerCountdown();
    save.countdown = 1000;
    GetFrameControl().pacingMode = 2;
    GameFrame();
    // The step that clamps does not also count down, so 1000 becomes 299 and only the next frame
    // gives 298.
    EXPECT_EQ(save.countdown, 299);
    GetFrameControl().pacingMode = 2;
    GameFrame();
    EXPECT_EQ(save.countdown, 298);
    // The fixture does not touch this countdown, so it is cleared here for the tests that follow.
    save.countdown = 0;
}

}  // namespace
