#include "code/btlfunc/replay/btlreplayseek.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/image/btlimagerecords_fixture.h"
#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/input/btlinputtestsources.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/replay/replaycontrol.h"

namespace {

using namespace battletest;

TEST(ReplaySeek, MarkBeforeAFrame)
{
    const std::pair<int32_t, int32_t> cases[] = {{700, 600}, {650, 300}, {660, 600}, {30, 0}, {600, 300}, {0, 0}, {899, 600}};
    for (const auto& [frame, mark] : cases) EXPECT_EQ(MarkFrameBefore(frame), mark) << frame;
}

uint32_t ReplaySeekChecksum(const std::vector<uint8_t>& bytes)
{
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    return h;
}

// A round of about 15 seconds recorded with both sides' inputs, then played back through the
// battle scene frame (the playback controls step there), on two fighters of one shared data set.
class ReplaySeekBattle : public ::testing::Test {
protected:
    static constexpr int kRecordedFrames = 960;

    struct Battle {
        CBattleWorld world;
        CBattleScope scope{world};
        InputSourcesScope input;
        Battle(const CJudraDataPtr& data, int32_t seed)
        {
            ReleaseComboDisplay();
            ResetComboDisplay();
            world.random.Seed(seed);
            SetupFighter(world, 0, data.get(), 0, -20000);
            SetupFighter(world, 1, data.get(), 1, 20000);
            world.charaList.Build();
            world.charaList.Compact();
        }
        void StartRound()
        {
            CreateBattleRound();
            world.g.SequencerState = 2;
            world.g.CharaMoveMode = kCharaMoveModeEnable;
        }
    };

    void SetUp() override
    {
        // The playback controls read every pad: none is held from an earlier test.
        battletest::ReleaseAllPads();
        CReplayControl& control = BattleReplayControl();
        control.Init();
        control.ClearEntries();
        data_ = MakeStandardData();
        {
            Battle rec(data_, 1234);
            for (int i = 0; i < kRecordedFrames / 3 + 10; ++i) {
                rec.input.sources.Hold(0, 1 + i % 9, uint32_t(i / 7) & 15u, 3);
                rec.input.sources.Hold(1, 9 - i % 9, uint32_t(i / 5) & 3u, 3);
            }
            rec.StartRound();
            for (int i = 0; i < kRecordedFrames; ++i) Step(rec);
        }
        file_ = control.replay.SerializeToBytes();
        control.Init();
        bytes::ByteReader in(file_);
        ASSERT_EQ(control.replay.LoadFromBuffer(in), 1);
        control.replay.ResetPlayback();
        control.mode = CReplayControl::kModePlayback;
        play_ = std::make_unique<Battle>(data_, 99);
        play_->StartRound();
    }
    void TearDown() override
    {
        play_.reset();
        GetReplayTakeover() = REPLAY_TAKEOVER{};
        GetReplaySeekControl().Reset();
        BattleReplayControl().Init();
    }

    // One battle frame as the game runs it; returns the image's checksum after it (pads' raw
    // snapshots left out: a played replay does not read them).
    static uint32_t Step(Battle& b)
    {
        BattleSceneFrame();
        b.world.Player(0).gauge.value = b.world.random.NextBelow(10000);
        BATTLE_INPUT_STATE& in = BattleInput();
        const auto raw = in.sides;
        in.sides = {};
        const uint32_t sum = ReplaySeekChecksum(imagetest::BattleOwnImage(b.world));
        in.sides = raw;
        return sum;
    }
    // Plays on until the frame counter reaches `frame`, keeping each frame's checksum by the
    // counter (the battle has then run up to that frame).
    void PlayTo(int32_t frame, std::map<int32_t, uint32_t>& sums)
    {
        CReplaySeekControl& seek = GetReplaySeekControl();
        for (int guard = 0; guard < 5000 && seek.frameCounter < frame; ++guard) {
            const uint32_t sum = Step(*play_);
            sums[seek.frameCounter] = sum;
        }
        ASSERT_EQ(seek.frameCounter, frame);
    }
    // One frame with the viewer's buttons and one without (the controls take no button while a
    // restored frame waits to become the resume point).
    void Press(const REPLAY_PLAYBACK_BUTTONS& buttons)
    {
        UpdateReplayPlaybackInput(buttons, 2);
        Step(*play_);
        Step(*play_);
    }

    CJudraDataPtr data_;
    std::vector<uint8_t> file_;
    std::unique_ptr<Battle> play_;
};

TEST_F(ReplaySeekBattle, StepBackRestoresTheMarksAndPlaysTheSameFramesAgain)
{
    CReplaySeekControl& seek = GetReplaySeekControl();
    std::map<int32_t, uint32_t> first;
    PlayTo(700, first);
    EXPECT_EQ(seek.marks.size(), 3u) << "marks at 0, 300 and 600";

    // Left pauses; left again steps back to the mark of 600 and stays paused there.
    Press({.left = true});
    EXPECT_TRUE(seek.Paused());
    Press({.left = true});
    EXPECT_EQ(seek.frameCounter, 600);
    EXPECT_EQ(seek.pauseState, CReplaySeekControl::kPausedAfterStepBack);
    for (int i = 0; i < 5; ++i) Step(*play_);
    EXPECT_EQ(seek.frameCounter, 600) << "a pause puts the same frame back every frame";
    EXPECT_TRUE(seek.RestoredThisFrame());

    // From exactly a mark a step back goes one further; from 0 it stays at 0.
    Press({.left = true});
    EXPECT_EQ(seek.frameCounter, 300);
    Press({.left = true});
    EXPECT_EQ(seek.frameCounter, 0);
    Press({.left = true});
    EXPECT_EQ(seek.frameCounter, 0);

    // Forward to 600 again through the mark, then play on: every frame equals the first pass.
    seek.seekTarget = 600;
    Press({.decide = true});
    EXPECT_FALSE(seek.Paused());
    std::map<int32_t, uint32_t> second;
    PlayTo(760, second);
    // The press's own two frames came first; from there on every frame is compared.
    ASSERT_LE(second.begin()->first, 604);
    for (int32_t f = second.begin()->first; f <= 700; ++f) ASSERT_EQ(second[f], first[f]) << "frame " << f;
}

TEST_F(ReplaySeekBattle, StepForwardAdvancesOneFrameWhilePaused)
{
    CReplaySeekControl& seek = GetReplaySeekControl();
    std::map<int32_t, uint32_t> first;
    PlayTo(400, first);
    Press({.decide = true});
    ASSERT_TRUE(seek.Paused());
    const int32_t held = seek.frameCounter;
    for (int i = 0; i < 3; ++i) Step(*play_);
    EXPECT_EQ(seek.frameCounter, held);
    Press({.right = true});
    for (int i = 0; i < 3; ++i) Step(*play_);
    EXPECT_EQ(seek.frameCounter, held + 1);
    // Slow motion and fast forward are never on together.
    Press({.slowMotion = true});
    Press({.fastForward = true});
    EXPECT_TRUE(seek.fastForward);
    EXPECT_FALSE(seek.slowMotion);
    Press({.slowMotion = true});
    EXPECT_FALSE(seek.fastForward);
}

TEST_F(ReplaySeekBattle, ATakenOverSideFollowsThePadFromTheStartFrame)
{
    CReplaySeekControl& seek = GetReplaySeekControl();
    std::map<int32_t, uint32_t> first;
    PlayTo(660, first);
    REPLAY_TAKEOVER& t = GetReplayTakeover();
    t.side = 1;
    StartTakeover();
    EXPECT_EQ(t.markFrame, 600);
    EXPECT_EQ(t.startFrame, 660);
    play_->input.sources.Hold(1, 5, 5u, 400);
    int readyFrames = 0;
    while (t.ready && readyFrames < 200) {
        Step(*play_);
        // The replay still drives the side on its way back to the start frame.
        if (t.ready) EXPECT_NE(CHARA_INPUT::Buttons(play_->world.Player(1).input.current), 5u);
        ++readyFrames;
    }
    // The frame that leaves the ready phase is frame 660 itself, run with the pad.
    EXPECT_EQ(readyFrames, 61) << "from the mark of 600 to 660";
    EXPECT_EQ(seek.frameCounter, 661);
    for (int i = 0; i < 20; ++i) {
        Step(*play_);
        EXPECT_EQ(CHARA_INPUT::Buttons(play_->world.Player(1).input.current), 5u) << "the pad drives side 1";
    }
    // Retry goes back to the mark; ending gives the side back to the replay.
    RetryTakeover();
    Step(*play_);
    EXPECT_EQ(seek.frameCounter, 601);
    EXPECT_TRUE(t.ready);
    EndTakeover();
    Step(*play_);
    EXPECT_FALSE(t.active);
    EXPECT_NE(CHARA_INPUT::Buttons(play_->world.Player(1).input.current), 5u);
}

TEST_F(ReplaySeekBattle, APlaybackFrameCaptureStaysUnderAMillisecond)
{
    std::map<int32_t, uint32_t> first;
    PlayTo(10, first);
    CReplaySeekControl& seek = GetReplaySeekControl();
    const auto start = std::chrono::steady_clock::now();
    constexpr int kTicks = 200;
    for (int i = 0; i < kTicks; ++i) seek.Tick();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kTicks;
    RecordProperty("capture_ms", std::to_string(ms));
    EXPECT_LT(ms, 1.0);
}

}  // namespace
