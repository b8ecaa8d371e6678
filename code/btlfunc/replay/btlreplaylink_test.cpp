#include "code/btlfunc/replay/btlreplaylink.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/image/btlimagerecords_fixture.h"
#include "code/btlfunc/input/btlinputtestsources.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/replay/replaycontrol.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

using namespace battletest;

uint32_t Checksum(const std::vector<uint8_t>& bytes)
{
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    return h;
}

// Two fighters on one shared data set, rounds created as the battle does; each frame's checksum
// of the whole-battle image is kept.
struct ReplayedBattle {
    CBattleWorld world;
    CBattleScope scope{world};
    InputSourcesScope input;
    std::vector<uint32_t> sums;

    ReplayedBattle(const CJudraDataPtr& data, int32_t seed)
    {
        world.random.Seed(seed);
        SetupFighter(world, 0, data.get(), 0, -20000);
        SetupFighter(world, 1, data.get(), 1, 20000);
        world.charaList.Build();
        world.charaList.Compact();
    }

    void Round(int frames)
    {
        CreateBattleRound();
        // What the sequencer does once the round call is over.
        world.g.SequencerState = 2;
        world.g.CharaMoveMode = kCharaMoveModeEnable;
        for (int i = 0; i < frames; ++i) {
            RunBattleFrame(1, 1, 1);
            // Something that draws from the battle's generator each frame, as moves do.
            world.Player(0).gauge.value = world.random.NextBelow(10000);
            // The pads' raw snapshots are what the devices gave, which a played replay does not
            // read: they are left out of the compared image.
            BATTLE_INPUT_STATE& in = BattleInput();
            const auto raw = in.sides;
            in.sides = {};
            sums.push_back(Checksum(imagetest::BattleOwnImage(world)));
            in.sides = raw;
        }
    }
};

// Both sides' pads held for `frames` frames in patterns that change every few frames.
void HoldChangingPads(ReplayedBattle& battle, int frames)
{
    for (int i = 0; i < frames; ++i) {
        battle.input.sources.Hold(0, 1 + i % 9, uint32_t(i / 7) & 15u, 1);
        battle.input.sources.Hold(1, 9 - i % 9, uint32_t(i / 5) & 15u, 1);
    }
}

// The replay control starts afresh and plays the replay of the file form.
bool PlayFromFile(const std::vector<uint8_t>& file)
{
    CReplayControl& control = BattleReplayControl();
    control.Init();
    bytes::ByteReader in(file);
    if (control.replay.LoadFromBuffer(in) != 1) return false;
    control.replay.ResetPlayback();
    control.mode = CReplayControl::kModePlayback;
    return true;
}

} // namespace

TEST(ReplayBattle, APlayedReplayGivesTheRecordedBattleFrameForFrame)
{
    CReplayControl& control = BattleReplayControl();
    control.Init();
    control.ClearEntries();
    const CJudraDataPtr data = MakeStandardData();
    std::vector<uint32_t> recorded;
    {
        ReplayedBattle rec(data, 1234);
        HoldChangingPads(rec, 40);
        rec.Round(20);
        EXPECT_TRUE(ReplayNextRound());
        rec.Round(20);
        ReplayMatchEnded(1);
        recorded = rec.sums;
    }
    ASSERT_EQ(control.replay.BlockCount(), 2);
    EXPECT_EQ(control.replay.header.winner, 1);
    const std::vector<uint8_t> file = control.replay.SerializeToBytes();

    // Played from the file: another seed, no pads.
    ASSERT_TRUE(PlayFromFile(file));
    ReplayedBattle play(data, 99);
    play.Round(20);
    EXPECT_TRUE(ReplayNextRound());
    play.Round(20);
    EXPECT_FALSE(ReplayNextRound()) << "the replay has ended";
    EXPECT_EQ(play.sums, recorded);
    control.Init();
}

// A round restarted part way is recorded again from its start: its block keeps only the inputs
// of the restarted round, the round before keeps its own. A playback restarted part way keeps the
// block and reads it again from its first frame. (Whether the restarted round plays as it was
// fought needs the program's round set-up, which puts the fighters back: the scenarios check it.)
TEST(ReplayBattle, ARestartedRoundIsRecordedAgainAndPlayedAgainFromItsBlock)
{
    CReplayControl& control = BattleReplayControl();
    control.Init();
    control.ClearEntries();
    const CJudraDataPtr data = MakeStandardData();
    const auto recordedFrames = [&](int block, int slot) {
        int32_t frames = 0;
        for (const REPLAY_INPUT_ELEMENT& e : control.replay.Blocks().at(size_t(block)).streams[size_t(slot)].elements)
            frames += e.run;
        return frames;
    };
    {
        ReplayedBattle rec(data, 1234);
        HoldChangingPads(rec, 60);
        rec.Round(20);
        ASSERT_TRUE(ReplayNextRound());
        rec.Round(12);
        ASSERT_EQ(recordedFrames(1, 0), 12);
        control.replay.errorText = "an earlier read's error";
        ReplayRoundRestarted();
        EXPECT_TRUE(control.replay.errorText.empty());
        EXPECT_EQ(control.replay.currentBlock, 1) << "the same round again";
        EXPECT_EQ(recordedFrames(1, 0), 0) << "its inputs are recorded again";
        rec.Round(20);
    }
    ASSERT_EQ(control.replay.BlockCount(), 2);
    EXPECT_EQ(recordedFrames(0, 0), 20) << "the round before keeps its inputs";
    EXPECT_EQ(recordedFrames(1, 0), 20) << "the restarted round's inputs alone";
    const std::vector<uint8_t> file = control.replay.SerializeToBytes();

    ASSERT_TRUE(PlayFromFile(file));
    ReplayedBattle play(data, 99);
    play.Round(20);
    ASSERT_TRUE(ReplayNextRound());
    play.Round(7);
    ReplayRoundRestarted();
    EXPECT_EQ(recordedFrames(1, 0), 20) << "a playback keeps the block's inputs";
    play.Round(20);
    EXPECT_EQ(control.replay.Blocks()[1].streams[0].framesCounted, 20) << "read again from the block's first frame";
    EXPECT_FALSE(ReplayNextRound()) << "and the replay ends after it";
    control.Init();
}

// Each round's set-up gives a recorded replay the music the battle plays; a played-back replay
// keeps the music it was recorded with.
TEST(ReplayBattle, TheRoundSetUpRecordsTheBattleMusic)
{
    CBattleWorld world;
    CBattleScope scope{world};
    CReplayControl& control = BattleReplayControl();
    const int32_t bgm = GetBattleBgmNumber();
    struct Case { int32_t mode, header, battleMusic, expected; } cases[] = {
        {CReplayControl::kModeRecording, 3, 7, 7},
        {CReplayControl::kModePlayback, 3, 7, 3},
        {CReplayControl::kModeOff, 3, 7, 3},
    };
    for (const Case& c : cases) {
        control.ClearEntries();
        control.mode = c.mode;
        control.replay.header.music = c.header;
        SetBattleBgmNumber(c.battleMusic);
        ReplayRoundCreated();
        EXPECT_EQ(control.replay.header.music, c.expected) << "mode " << c.mode;
    }
    control.Init();
    SetBattleBgmNumber(bgm);
}
