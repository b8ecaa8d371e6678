/*
 * Runs the replay control against an in-memory battle and checks what it records, plays back and
 * leaves alone. A round goes through OnRoundInit and OnRoundStart, then RecordOrPlaySlot for the
 * slots and one Step per frame, and NextBlock moves on to the following round; playback repeats
 * the same calls in another mode. The control reaches the battle through a link to the fixture's
 * object, so the tests set fields there before a call and look at them after it. Later tests cover
 * restarts, snapshots, file names, the match setup and the display choices.
 */
#include "code/replay/replaycontrol.h"

#include <gtest/gtest.h>

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// A battle as the replay control sees it: a fight switch, round records, generators that note
// their seeds and a counter for the eleventh generator's draws.
struct FakeBattle : IReplayBattleLink {
    bool running = true;
    REPLAY_BATTLE_ROUND round;
    std::array<std::array<uint32_t, kReplayInfoWords>, 2> info{};
    std::array<int32_t, 4> chara{10, 20, 30, 40};
    std::array<uint32_t, 12> seeds{};
    uint32_t draws = 0;
    int restarts = 0, setups = 0, comClears = 0, matchSetupClears = 0;

    bool FightRunning() override { return running; }
    void ReadSideInfo(int side, std::array<uint32_t, kReplayInfoWords>& out) override { out = info[size_t(side)]; }
    void WriteSideInfo(int side, const std::array<uint32_t, kReplayInfoWords>& in) override { info[size_t(side)] = in; }
    void ReadRound(REPLAY_BATTLE_ROUND& out) override { out = round; }
    void WriteRound(const REPLAY_BATTLE_ROUND& in) override { round = in; }
    int32_t CharaValue(int c) override { return chara[size_t(c)]; }
    int32_t CharaValueMax(int) override { return 50; }
    void SetCharaValue(int c, int32_t v) override { chara[size_t(c)] = v; }
    // Hands out 1000, 1001, 1002 and so on, so a seed tells which draw it came from. The first
    // recorded round takes 1000 to 1010 for generators 1 to 11.
    uint32_t DrawEleventhGenerator() override { return 1000 + draws++; }
    void SeedGenerator(int k, uint32_t v) override { seeds[size_t(k)] = v; }
    void ClearComputerInputs() override { ++comClears; }
    void ClearMatchSetup() override { ++matchSetupClears; }
    void RequestRoundRestart() override { ++restarts; }
    void RequestRoundSetup() override { ++setups; }
    bool SeekStorePending() override { return storePending; }
    bool storePending = false;
};

// The input display as the control drives it: clears and resets counted.
struct CountingDisplay : IReplayInputDisplay {
    // The counters belong to the test because the control owns the display and lets go of it in
    // Shutdown; the counts can still be read afterwards.
    int* clears;
    int* resets;
    CountingDisplay(int* c, int* r) : clears(c), resets(r) {}
    void Clear() override { ++*clears; }
    void Reset() override { ++*resets; }
};

struct ControlTest : ::testing::Test {
    // Declared before the control, which is given its address: members are destroyed in reverse
    // order, so the battle outlives the control.
    FakeBattle battle;
    CReplayControl control;
    void SetUp() override
    {
        control.Init();
        control.SetBattleLink(&battle);
    }
};

} // namespace

TEST_F(ControlTest, ARecordedMatchPlaysBackRoundByRound)
{
    // Round 1: side 0 information, a known input sequence on slot 0 and 3.
    battle.info[0][0] = 77;
    battle.round.sides[0].firstFlag = 1;
    control.OnRoundInit();
    control.OnRoundStart();
    ASSERT_EQ(control.replay.BlockCount(), 1);
    EXPECT_EQ(battle.seeds[1], 1000u) << "generator 1 takes rng word 0";
    EXPECT_EQ(battle.seeds[11], 1010u);
    // As replay codes these are 0x06, 0x06, 0x16 and 0x00, so the first two frames share a run and
    // the other two start their own. The words use just bits 0-3 and 24-27, the bits a code keeps,
    // so playback can return them unchanged.
    const std::vector<uint32_t> words{6u, 6u, (1u << 24) | 6u, 0u};
    for (uint32_t w : words) {
        // Slot 3 gets the word with bit 0 flipped, so mixing up the two slots would show in
        // playback. The call takes its word by reference because playback overwrites it.
        uint32_t slot0 = w, slot3 = w ^ 1u;
        control.RecordOrPlaySlot(0, slot0);
        control.RecordOrPlaySlot(3, slot3);
        control.Step();
    }
    EXPECT_EQ(control.NextBlock(), 1) << "recording only advances";
    EXPECT_EQ(control.replay.BlockCount(), 1);
    // Round 2: side 1 has won a round.
    battle.round.sides[1].count = 1;
    battle.round.sides[1].list[0] = 4;
    battle.chara[2] = 45;
    control.OnRoundInit();
    control.OnRoundStart();
    ASSERT_EQ(control.replay.BlockCount(), 2);
    uint32_t w = 2u;
    control.RecordOrPlaySlot(1, w);
    control.RecordWinner(1);
    EXPECT_EQ(battle.matchSetupClears, 2) << "each recorded round starts from cleared match words";
    const std::vector<uint8_t> file = control.replay.SerializeToBytes();

    // Playback from the file into a fresh battle.
    FakeBattle played;
    CReplayControl replay;
    replay.Init();
    replay.SetBattleLink(&played);
    bytes::ByteReader in(file);
    ASSERT_EQ(replay.replay.LoadFromBuffer(in), 1);
    EXPECT_EQ(replay.replay.header.winner, 1);
    replay.replay.ResetPlayback();
    replay.mode = CReplayControl::kModePlayback;
    replay.OnRoundInit();
    replay.OnRoundStart();
    EXPECT_EQ(played.info[0][0], 77u);
    EXPECT_EQ(played.round.sides[0].firstFlag, 1);
    EXPECT_EQ(played.seeds[1], 1000u);
    EXPECT_EQ(played.draws, 0u) << "playback draws nothing";
    for (uint32_t expected : words) {
        // 0xFFFF is none of the expected words, so a slot that playback leaves unwritten fails the
        // check.
        uint32_t slot0 = 0xFFFF, slot3 = 0xFFFF;
        replay.RecordOrPlaySlot(0, slot0);
        replay.RecordOrPlaySlot(3, slot3);
        EXPECT_EQ(slot0, expected);
        EXPECT_EQ(slot3, expected ^ 1u);
        replay.Step();
    }
    EXPECT_EQ(replay.NextBlock(), 1);
    replay.OnRoundInit();
    replay.OnRoundStart();
    EXPECT_EQ(played.round.sides[1].count, 1);
    EXPECT_EQ(played.round.sides[1].list[0], 4);
    EXPECT_EQ(played.chara[2], 45);
    // Round 1 used up eleven draws, 1000 to 1010, so the first seed recorded for round 2 is 1011.
    EXPECT_EQ(played.seeds[1], 1011u);
    EXPECT_EQ(played.matchSetupClears, 2) << "and each played-back round";
    EXPECT_EQ(replay.NextBlock(), 0) << "the replay has ended";
}

TEST_F(ControlTest, RecordingStopsAfterABlockHolds108001Frames)
{
    control.OnRoundStart();
    for (int i = 0; i < 108001; ++i) {
        // The code changes with every frame, so no frames merge and the stream ends up with
        // 108,001 runs of one frame.
        uint32_t w = uint32_t(i & 1);
        control.RecordOrPlaySlot(0, w);
        control.Step();
    }
    EXPECT_EQ(control.recordingSwitch, 0);
    // Recording is off by now. This input must not raise the frame count, and the switch must stay
    // off across NextBlock and the next round start, which still makes block 1.
    uint32_t w = 5;
    control.RecordOrPlaySlot(0, w);
    EXPECT_EQ(control.replay.MaxFrames(), 108001);
    control.NextBlock();
    control.OnRoundStart();
    control.RecordOrPlaySlot(0, w);
    EXPECT_TRUE(control.replay.Blocks()[1].streams[0].elements.empty()) << "no inputs of later rounds";
}

TEST_F(ControlTest, EmptyReplaysReadCodeZeroAndSeeksStayInsideTheBlocks)
{
    control.mode = CReplayControl::kModePlayback;
    for (int slot = 0; slot < 4; ++slot) {
        // Starts from other values to show that reading a replay without blocks resets the element
        // as well as returning 1.
        REPLAY_INPUT_ELEMENT e{9, 9};
        EXPECT_EQ(control.ReadInput(slot, e), 1);
        EXPECT_EQ(e, REPLAY_INPUT_ELEMENT{});
    }
    REPLAY_INPUT_ELEMENT e;
    EXPECT_EQ(control.ReadInput(-1, e), 0);
    battle.running = false;
    EXPECT_EQ(control.ReadInput(0, e), 0) << "only while the fight runs";
    battle.running = true;

    control.replay.EnsureBlockCount(2);
    control.replay.GetBlock(1).round.sides[0].count = 2;
    battle.round.roundNumber = 0;
    // The first argument is an offset from the current block: from block 0, -1 is refused and 1 is
    // possible. Passing false as the second asks for the answer without moving.
    EXPECT_FALSE(control.SeekRound(-1, true));
    EXPECT_TRUE(control.SeekRound(1, false));
    EXPECT_EQ(control.replay.currentBlock, 0) << "no commit";
    control.SkipRound(1);
    EXPECT_EQ(control.replay.currentBlock, 1);
    EXPECT_EQ(battle.round.roundNumber, 1);
    EXPECT_EQ(battle.round.sides[0].count, 2);
    EXPECT_EQ(battle.setups, 1);
    // An offset of 0 asks the battle to restart the current round, where the offset of 1 above
    // asked for a round setup.
    control.SkipRound(0);
    EXPECT_EQ(battle.restarts, 1);
    EXPECT_FALSE(control.SeekRound(1, true)) << "past the last block";
}

TEST_F(ControlTest, TheSecondFlagOfOldBlocksIsDerived)
{
    // Block 1 lacks the recorded mark: side 0's second flag comes from side 1 reaching its
    // rounds needed (2) in this block but not in block 0.
    control.mode = CReplayControl::kModePlayback;
    control.replay.EnsureBlockCount(2);
    for (auto& s : control.replay.GetBlock(0).round.sides) s.flags = 0;
    REPLAY_ROUND_BLOCK& r = control.replay.GetBlock(1).round;
    r.sides[0].flags = 0;
    r.sides[1].flags = 1;
    r.sides[1].count = 1;
    battle.round.sides[1].toWin = 2;
    control.replay.currentBlock = 1;
    control.ApplyRoundResults();
    EXPECT_EQ(battle.round.sides[0].secondFlag, 1);
    EXPECT_EQ(battle.round.sides[1].secondFlag, 0);
    // Recorded blocks carry it.
    r.sides[0].flags = 0x80000000u;
    // Side 0 now has just the top bit set, the recorded mark without a second flag, so the result
    // is 0 although the derivation gave 1 a moment ago.
    control.ApplyRoundResults();
    EXPECT_EQ(battle.round.sides[0].secondFlag, 0);
    // A count word above ten (a file keeps it as read) gives the round record the ten list words.
    r.sides[0].count = 11;
    control.ApplyRoundResults();
    EXPECT_EQ(battle.round.sides[0].count, 10);
    // Values are capped at the character's maximum and kept at 0 or more.
    r.charas[0].value = 80;
    r.charas[1].value = -5;
    control.ApplyRoundResults();
    EXPECT_EQ(battle.chara[0], 50);
    EXPECT_EQ(battle.chara[1], 0);
}

TEST_F(ControlTest, ARestartGivesTheRoundBlockBackToTheBattle)
{
    battle.round.sides[0].count = 1;
    battle.round.sides[1].count = 0;
    battle.info[1][3] = 9;
    control.OnRoundInit();
    control.OnRoundStart();
    uint32_t w = 6;
    control.RecordOrPlaySlot(0, w);
    // The round ran on: a round result, changed information and gauges.
    battle.round.sides[0].count = 2;
    // Each value set here differs from the one stored at the round start, so a restart that
    // skipped a field would be noticed.
    battle.round.sides[1].count = 3;
    battle.info[1][3] = 0;
    battle.chara[0] = 1;
    battle.chara[1] = 44;
    control.OnRoundRestart();
    EXPECT_EQ(battle.round.sides[0].count, 1);
    EXPECT_EQ(battle.round.sides[1].count, 0);
    EXPECT_EQ(battle.info[1][3], 9u);
    EXPECT_EQ(battle.chara[0], 10);
    EXPECT_EQ(battle.chara[1], 20);
    // The inputs are the restart handler's to clear.
    EXPECT_FALSE(control.replay.Blocks()[0].streams[0].elements.empty());
    // A value above the character's maximum comes back capped, a negative one as 0.
    control.replay.GetBlock(0).round.charas[0].value = 80;
    control.replay.GetBlock(0).round.charas[1].value = -5;
    control.OnRoundRestart();
    EXPECT_EQ(battle.chara[0], 50);
    EXPECT_EQ(battle.chara[1], 0);
}

TEST_F(ControlTest, TheSnapshotCarriesTheControlWordsAndTheReplay)
{
    control.OnRoundStart();
    uint32_t w = 0x16;
    control.RecordOrPlaySlot(2, w);
    control.inputDisplay = 1;
    bytes::ByteWriter out;
    control.SaveSnapshot(out);
    CReplayControl other;
    other.Init();
    bytes::ByteReader in(out.data());
    // LoadSnapshot returns the number of bytes it read, so equality with the size written shows
    // that save and load agree on the layout to the last byte.
    ASSERT_EQ(other.LoadSnapshot(in), out.size());
    EXPECT_EQ(other.inputDisplay, 1);
    EXPECT_EQ(other.mode, CReplayControl::kModeRecording);
    EXPECT_EQ(other.replay.Blocks()[0].streams[2].elements, control.replay.Blocks()[0].streams[2].elements);
}

TEST_F(ControlTest, FileNamesStampTheDateAndSavesNeverOverwrite)
{
    TempDataFolder folder;
    // Fields 0 to 5 are year, month, day, hour, minute and second. The name uses two digits for
    // each, so 2026 becomes 26, while the header keeps the full year.
    ReplayNameContext context{"Ash", "Bo", "Bo", [](int field) { return std::array{2026, 12, 14, 3, 4, 5}[size_t(field)]; }};
    std::string name;
    control.MakeFileName(name, "./System/HeaderReplayVS.txt", context);
    EXPECT_EQ(name, "AshxBo_261214030405.rep");
    EXPECT_EQ(control.replay.header.date[0], 2026);
    EXPECT_EQ(control.replay.header.date[5], 5);
    std::string first, second;
    ASSERT_TRUE(control.SaveToFolder(kReplayFolder, name, &first));
    ASSERT_TRUE(control.SaveToFolder(kReplayFolder, name, &second));
    EXPECT_EQ(first, "./Replay/AshxBo_261214030405.rep");
    EXPECT_EQ(second, "./Replay/AshxBo_261214030405_2.rep");
    EXPECT_EQ(CReplayFile::CheckFile(second), 1);
}

TEST_F(ControlTest, StageMusicAndSidesGoIntoTheHeaderAndComeBackOut)
{
    REPLAY_MATCH_SETUP setup;
    setup.stage = 4;
    setup.music = 9;
    // The third value is the colour and the fourth goes into the upper half of the colour word: 5
    // and 1 give 0x00010005. Colour 5 loses its eight definition words, whereas colour 43 on the
    // other side keeps them.
    setup.sides[0] = {0, 3, 5, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
    setup.sides[1] = {1, 6, 43, 2, 0, {9, 9, 9, 9, 9, 9, 9, 9}};
    control.OnRoundStart();
    control.replay.header.winner = 1;
    control.SyncStageAndSides(setup);
    EXPECT_EQ(control.replay.BlockCount(), 0) << "the last match's rounds are gone";
    EXPECT_EQ(control.replay.header.winner, -1);
    const REPLAY_FILE_HEADER& h = control.replay.header;
    EXPECT_EQ(h.stage, 4);
    EXPECT_EQ(h.sides[0].colorWord, 0x00010005u);
    EXPECT_EQ(h.sides[0].customColor, (std::array<uint32_t, 8>{})) << "a standard colour keeps no definition";
    EXPECT_EQ(h.sides[1].controller, 1);
    EXPECT_EQ(h.sides[1].customColor[0], 9u);

    // In playback the same call copies the other way, from the header into the setup.
    control.mode = CReplayControl::kModePlayback;
    REPLAY_MATCH_SETUP played;
    control.SyncStageAndSides(played);
    EXPECT_EQ(played.stage, 4);
    EXPECT_EQ(played.music, 9);
}

TEST_F(ControlTest, StartUpShutDownAndTheDisplayChoices)
{
    int clears = 0, resets = 0;
    control.SetInputDisplay(std::make_unique<CountingDisplay>(&clears, &resets));
    control.mode = CReplayControl::kModePlayback;
    control.inputDisplay = 1;
    control.guideDisplay = 0;
    control.RememberInputDisplay();
    control.RememberGuide();
    // The fixture has already called Init once, but before a display was set, so the single clear
    // counted below comes from this call.
    control.Init();
    EXPECT_EQ(control.mode, CReplayControl::kModeRecording);
    EXPECT_EQ(clears, 1) << "the start-up clears the display it was given";
    EXPECT_EQ(control.rememberedInputDisplay, 0) << "the remembered choices start at their defaults";
    EXPECT_EQ(control.rememberedGuide, 1);

    control.inputDisplay = 1;
    control.guideDisplay = 0;
    control.RememberInputDisplay();
    control.RememberGuide();
    // ResetModes puts the live choices back to their defaults but leaves the remembered ones,
    // which is what RestoreDisplays relies on. Init, by contrast, resets the remembered ones too.
    control.ResetModes();
    EXPECT_EQ(control.inputDisplay, 0);
    EXPECT_EQ(control.guideDisplay, 1);
    control.RestoreDisplays();
    EXPECT_EQ(control.inputDisplay, 1) << "the viewer's next replay brings the choices back";
    EXPECT_EQ(control.guideDisplay, 0);

    control.mode = CReplayControl::kModePlayback;
    EXPECT_FALSE(control.IsSeekStorePending());
    battle.storePending = true;
    EXPECT_TRUE(control.IsSeekStorePending());
    control.mode = CReplayControl::kModeRecording;
    EXPECT_FALSE(control.IsSeekStorePending()) << "only in playback";

    control.RecordInput(0, 3);
    control.Shutdown();
    EXPECT_EQ(clears, 2);
    EXPECT_EQ(control.InputDisplay(), nullptr);
    EXPECT_EQ(control.replay.BlockCount(), 0);
    EXPECT_EQ(control.guideDisplay, 1);
}
