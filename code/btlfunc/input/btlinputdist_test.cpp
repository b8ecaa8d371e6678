/*
 * Runs whole input frames on a synthetic battle with scripted devices and checks what reaches the
 * fighters' records, their histories, the replay and the input recorder. Most tests queue input
 * for a side, run frames through ReadAndDistributeInput and then look at a fighter. Replay
 * control, recorder, training settings and battle input state outlive a single battle, so the
 * tests that change them restore them at the end.
 */
#include "code/btlfunc/input/btlinputdist.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/input/btlinputtestsources.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/replay/dummyrecorder.h"
#include "code/replay/replaycontrol.h"
#include "code/btlfunc/training/btltrainingdummy.h"
#include "code/savedata/trainingsetting.h"

using namespace battletest;

namespace {

constexpr uint32_t kA = 1;

// A battle whose input comes from a script instead of real pads. The fighter list is built in the
// constructor because the distribution walks the fighters.
struct InputBattle : SyntheticBattle {
    InputSourcesScope input;
    InputBattle() { world.charaList.Build(); }
    ScriptedInputSources& Src() { return input.sources; }
    void Frame() { ReadAndDistributeInput(); }
};

// Gives a direction as it appears in a history word: one bit, moved into the direction field so
// that it can be combined with button bits.
uint32_t HistoryDirBit(int dir) { return CommandDirectionBit(dir) << kHistoryDirectionShift; }

} // namespace

TEST(InputDistribution, DelayLineShowsInputAfterDelayFrames)
{
    struct Case {
        int32_t delaySetting;
        int battleMode;
        int seenAfter;
    };
    // Delay 9 lies beyond the longest delay and counts as none. In mode 1 the test itself passes a
    // delay of 0, so the button shows in the frame it is pressed.
    const Case cases[] = {{0, 3, 0}, {3, 3, 3}, {8, 3, 8}, {9, 3, 0}, {3, 1, 0}};
    for (const Case& c : cases) {
        InputBattle b;
        b.world.status.battleMode = c.battleMode;
        b.world.status.inputDelay = c.battleMode == 3 ? c.delaySetting : 0;
        b.Src().Hold(0, 0, 0, 2);
        b.Src().Hold(0, 0, kA, 1);  // pressed in frame 2
        int seen = -1;
        // The search stops at the first press edge. Fourteen frames are enough, since the longest
        // case expects the button in frame 2 + 8 = 10.
        for (int frame = 0; frame < 14 && seen < 0; ++frame) {
            b.Frame();
            if (CHARA_INPUT::Buttons(b.P(0).input.pressed) & kA) seen = frame;
        }
        EXPECT_EQ(seen, 2 + c.seenAfter) << "delay " << c.delaySetting << " mode " << c.battleMode;
    }
}

TEST(InputDistribution, LeftFacingFighterHoldsRelativeDirectionAndScreenHistory)
{
    InputBattle b;
    b.Src().Hold(1, 4, kA, 1);  // fighter 1 faces left: 4 on the screen is forward
    b.Frame();
    const PLAYER_DATA& p = b.P(1);
    EXPECT_EQ(CHARA_INPUT::Direction(p.input.current), 6u);
    EXPECT_EQ(CHARA_INPUT::Buttons(p.input.current), kA);
    // The record holds 6, but the history shows 4 again because the direction is mirrored back for
    // the screen.
    EXPECT_EQ(p.history.Newest().state, HistoryDirBit(4) | kA);
    EXPECT_EQ(p.history.Newest().pressed & kA, kA);
    // The second record follows the main one.
    EXPECT_EQ(p.rawInput.current, p.input.current);
}

TEST(InputDistribution, HoldingTwoFramesShowsPressOnlyOnce)
{
    InputBattle b;
    b.Src().Hold(0, 2, kA, 2);
    b.Frame();
    EXPECT_EQ(CHARA_INPUT::Buttons(b.P(0).input.pressed), kA);
    EXPECT_EQ(CHARA_INPUT::Direction(b.P(0).input.pressed), 2u);
    b.Frame();
    const CHARA_INPUT& in = b.P(0).input;
    EXPECT_EQ(CHARA_INPUT::Buttons(in.pressed), 0u);
    EXPECT_EQ(CHARA_INPUT::Direction(in.pressed), kNoDirectionChange);
    EXPECT_EQ(CHARA_INPUT::Buttons(in.current), kA);
    EXPECT_EQ(CHARA_INPUT::Buttons(in.previous), kA);
    // The press frame is a run of its own; the held frames form the next run.
    EXPECT_EQ(b.P(0).history.Newest().pressed, 0u);
    // The third frame repeats the same input and joins the run the second one began, which gives a
    // duration of 2.
    b.Src().Hold(0, 2, kA, 1);
    b.Frame();
    EXPECT_EQ(b.P(0).history.Newest().duration, 2u);
}

TEST(InputDistribution, HoldCounterSaturates)
{
    InputBattle b;
    b.Src().keyboardButtons[0] = kA;  // the keyboard keeps A held without queueing 70,000 frames
    for (int i = 0; i < 70000; ++i) b.Frame();
    EXPECT_EQ(b.P(0).history.Newest().hold[0], kHoldCounterMax);
    // Releasing the key starts no new hold, and the pad is still hidden, so the frame has no
    // buttons and the counter falls from its maximum straight to 0.
    b.Src().keyboardButtons[0] = 0;
    b.Frame();
    EXPECT_EQ(b.P(0).history.Newest().hold[0], 0);
}

TEST(InputDistribution, KeyboardButtonsHideThePadFor18Frames)
{
    InputBattle b;
    b.Src().keyboardButtons[0] = 2;
    b.Frame();
    EXPECT_EQ(CHARA_INPUT::Buttons(b.P(0).input.current), 2u);
    b.Src().keyboardButtons[0] = 0;
    // The key in frame 0 sets the hold to 18. Frames 1 to 18 count it down with the pad hidden, so
    // the pad's button first shows in frame 19, the last one queued.
    b.Src().Hold(0, 0, kA, 19);
    int firstPad = -1;
    for (int frame = 1; frame <= 19 && firstPad < 0; ++frame) {
        b.Frame();
        if (CHARA_INPUT::Buttons(b.P(0).input.current) & kA) firstPad = frame;
    }
    EXPECT_EQ(firstPad, 19);
}

TEST(InputDistribution, DisabledFightClearsInput)
{
    InputBattle b;
    b.world.g.CharaMoveMode = kCharaMoveModeDisable;
    b.P(1).controlByte = 1;
    b.Src().Hold(0, 6, kA, 1);
    b.Frame();
    // Both paths are covered: fighter 0 is driven by a pad and has its record cleared afterwards,
    // while fighter 1 is driven by the computer, whose input is zeroed before it is set.
    for (int slot : {0, 1}) {
        const CHARA_INPUT& in = b.P(slot).input;
        EXPECT_EQ(in.current, 0u) << slot;
        EXPECT_EQ(CHARA_INPUT::Direction(in.pressed), kNoDirectionChange) << slot;
    }
    // The history still takes the frame.
    EXPECT_EQ(b.P(0).history.Newest().duration, 1u);
}

TEST(InputDistribution, SequencerIdleOnlyPushesHistory)
{
    InputBattle b;
    // With the sequencer at 0 the queued 6 is not passed to the fighter, so the history receives
    // the neutral word still in the record.
    b.world.g.SequencerState = 0;
    b.Src().Hold(0, 6, kA, 1);
    b.Frame();
    EXPECT_EQ(b.P(0).input.current, 0u);
    EXPECT_EQ(b.P(0).history.Newest().state, HistoryDirBit(0));
}

TEST(InputDistribution, TheReplayControlRecordsAndPlaysBackOneCodePerSlotAndFrame)
{
    CReplayControl& control = BattleReplayControl();
    control.ClearEntries();
    control.mode = CReplayControl::kModeRecording;
    {
        // The recording battle ends with this scope, so the playback below starts from a fresh
        // battle and depends on the replay alone.
        InputBattle b;
        // The round starts as the round set-up starts it: an earlier battle may have ended
        // between rounds.
        ReplayRoundCreated();
        b.Src().Hold(0, 3, kA, 2);
        b.Src().Hold(0, 5, 0, 1);
        for (int i = 0; i < 3; ++i) b.Frame();
    }
    ASSERT_EQ(control.replay.BlockCount(), 1);
    // The file's code: direction in the low nibble, buttons in the high one.
    const std::vector<REPLAY_INPUT_ELEMENT> expected{{uint8_t(3 | kA << 4), 2}, {5, 1}};
    EXPECT_EQ(control.replay.Blocks()[0].streams[0].elements, expected);

    control.mode = CReplayControl::kModePlayback;
    // Playback starts again from the first element; the recorded streams themselves are kept.
    control.replay.ResetPlayback();
    InputBattle play;
    play.Src().Hold(0, 9, 0, 3);  // the pads are replaced
    for (int i = 0; i < 3; ++i) {
        play.Frame();
        // The first element covers frames 0 and 1 with code 0x13, direction 3 and button bit 0;
        // the second covers frame 2 with direction 5.
        const REPLAY_INPUT_ELEMENT& e = expected[i < 2 ? 0 : 1];
        EXPECT_EQ(CHARA_INPUT::Direction(play.P(0).input.current), uint32_t(e.code & 15)) << i;
        EXPECT_EQ(CHARA_INPUT::Buttons(play.P(0).input.current), uint32_t(e.code >> 4)) << i;
    }
    // The replay control is shared, and left in playback mode it would replace the input of later
    // tests.
    control.Init();
}

TEST(InputDistribution, InputStateRoundTripsBigEndian)
{
    InputSourcesScope scope;
    BATTLE_INPUT_STATE& s = BattleInput();
    s.sides[1].slots[4].direction = 7;
    // 0x805 sets buttons 0, 2 and 11, so the last button of a slot is part of the round trip too.
    s.sides[1].slots[4].SetButtonBits(0x805);
    s.delay = 4;
    s.keyboardButtonHold[2] = 11;
    s.replayPair[1] = 0x0603;
    s.comChosenSkill[5] = 1234;
    bytes::ByteWriter out;
    s.Save(out);
    // Two sides of nine slots with 13 bytes each come first, so the delay occupies bytes 234 to
    // 237 and its low byte is the last of them.
    EXPECT_EQ(out.data()[2 * 9 * 13], 0);  // delay word, big-endian
    EXPECT_EQ(out.data()[2 * 9 * 13 + 3], 4);

    BATTLE_INPUT_STATE back;
    bytes::ByteReader in(out.data());
    ASSERT_EQ(back.Load(in), out.size());
    EXPECT_EQ(back.sides[1].slots[4], s.sides[1].slots[4]);
    EXPECT_EQ(back.keyboardButtonHold, s.keyboardButtonHold);
    EXPECT_EQ(back.replayPair, s.replayPair);
    EXPECT_EQ(back.comChosenSkill, s.comChosenSkill);

    // Ten bytes are fewer than the image needs, so Load reports 0 instead of reading part of the
    // state.
    bytes::ByteReader shortImage(std::span<const uint8_t>(out.data().data(), 10));
    EXPECT_EQ(back.Load(shortImage), 0u);
}

TEST(InputDistribution, NetworkInputReplacesThePads)
{
    struct NetSources : ScriptedInputSources {
        bool HasNetworkInput() override { return true; }
        void NetworkInput(int side, int& direction, uint32_t& buttons) override
        {
            direction = side == 0 ? 3 : 8;
            buttons = side == 0 ? 2u : 0u;
        }
    };
    // The plain battle is used here because InputBattle would install its own scripted sources,
    // and this test needs its session sources in place.
    SyntheticBattle b;
    b.world.charaList.Build();
    NetSources net;
    BattleInput().Reset();
    BattleInput().SetSources(&net);
    // Pad and keyboard both offer a different direction, so the 3 expected below can come from the
    // session alone.
    net.Hold(0, 6, kA, 1);
    net.keyboardDirection[0] = 4;  // the keyboard does not count in a network battle
    ReadAndDistributeInput();
    EXPECT_EQ(CHARA_INPUT::Direction(b.P(0).input.current), 3u);
    EXPECT_EQ(CHARA_INPUT::Buttons(b.P(0).input.current), 2u);
    EXPECT_EQ(CHARA_INPUT::Direction(b.P(1).input.current), 8u);  // up stays up when mirrored
    // The sides' input history holds the session's direction too, so both peers keep the same
    // image: the pad's direction never enters it.
    const size_t last = size_t(BattleInput().delay);
    EXPECT_EQ(BattleInput().sides[0].slots[last].direction, 3);
    EXPECT_EQ(BattleInput().sides[1].slots[last].direction, 8);
    // Reset keeps the installed sources, so they must be taken out first. Otherwise the shared
    // state would still point at net after it is destroyed here.
    BattleInput().SetSources(nullptr);
    BattleInput().Reset();
}

TEST(InputDistribution, TheDummyRecorderKeepsTheInputPairAndGivesItBack)
{
    DummyRecorderInit();
    DUMMY_RECORDER& r = GetDummyRecorder();
    r.state = DUMMY_RECORDER::kRecording;
    ASSERT_TRUE(DummyRecorderSelectSlot(2));
    r.advance = 1;
    std::vector<std::array<uint16_t, 2>> pairs;
    {
        InputBattle b;
        b.Src().inputPairState = r.state;  // the scripted sources answer for the recorder
        b.Src().Hold(0, 6, kA, 2);
        b.Src().Hold(0, 2, 0, 1);
        for (int i = 0; i < 3; ++i) {
            b.Frame();
            // The pair is copied after the frame, when the distribution has stored it and passed
            // it to the recorder.
            pairs.push_back(BattleInput().replayPair);
        }
    }
    EXPECT_EQ(DummyRecorderSlotFrames(2), 4);
    // A first pair that is not zero keeps the comparison below from succeeding on empty
    // recordings.
    EXPECT_NE(pairs[0][0], 0);

    r.state = DUMMY_RECORDER::kPlayback;
    ASSERT_TRUE(DummyRecorderSelectSlot(2));
    r.advance = 1;
    InputBattle play;
    play.Src().inputPairState = r.state;
    for (int i = 0; i < 3; ++i) {
        // The step comes before the frame, as the playback needs it. The frame itself leaves the
        // pairs alone, because they are written just in the recording state.
        StepInputPairPlayback();
        EXPECT_EQ(BattleInput().replayPair, pairs[size_t(i)]) << i;
        play.Frame();
    }
    DummyRecorderInit();
}

TEST(InputDistribution, TrainingStandbyAndASecondPadGiveTheDummyToAPlayer)
{
    struct Case {
        const char* what;
        int battleMode, playKind;
        int32_t dummyControl, recordKeyState;
        int playerSide;      // the side the dummy setting gives to a pad
        uint32_t dummyButtons;  // what fighter 1, the dummy, gets: side 0's button or side 1's
    };
    constexpr uint32_t kB = 2;
    // Fighter 1 gets kA when the sides are swapped and kB when it reads its own side. The swap
    // needs both a training battle and the standby state: versus play with standby set keeps its
    // sides, and so does training with idle keys.
    const Case cases[] = {
        {"training standby: the local pad drives the dummy", 3, 0, 0, TRAINING_KEY_STATE::kStandby, -1, kA},
        {"arcade training standby", 0, 1, 0, TRAINING_KEY_STATE::kStandby, -1, kA},
        {"training, keys idle", 3, 0, 0, TRAINING_KEY_STATE::kIdle, -1, kB},
        {"versus with a standby word left over", 1, 0, 0, TRAINING_KEY_STATE::kStandby, -1, kB},
        {"training, second pad plays the dummy", 3, 0, 4, TRAINING_KEY_STATE::kIdle, 1, kB},
        {"mission play keeps its computer dummy", 5, 0, 4, TRAINING_KEY_STATE::kIdle, -1, kB},
    };
    for (const Case& c : cases) {
        InputBattle b;
        b.world.status.battleMode = c.battleMode;
        b.world.status.playKind = c.playKind;
        // The second pad takes the side opposite the local one, so local side 0 makes fighter 1
        // the dummy.
        b.world.status.localSide = 0;
        GetTrainingSetting()[TRAINING_SETTING::kDummyControl] = c.dummyControl;
        TrainingKeys().recordKeyState = c.recordKeyState;
        // A computer dummy on the side a pad plays becomes the player's.
        if (c.playerSide == 1) b.P(1).controlByte = 1;
        b.Src().Hold(0, 0, kA, 1);
        b.Src().Hold(1, 0, kB, 1);
        b.Frame();
        EXPECT_EQ(b.Src().DummyPlayerControlledSide(), c.playerSide) << c.what;
        EXPECT_EQ(b.Src().DummyControlledByPlayer2(), c.playerSide >= 0) << c.what;
        EXPECT_EQ(b.P(1).controlByte, 0) << c.what;
        EXPECT_EQ(CHARA_INPUT::Buttons(b.P(1).input.current), c.dummyButtons) << c.what;
        // The swap goes both ways: when the dummy gets side 0's button, fighter 0 gets side 1's.
        EXPECT_EQ(CHARA_INPUT::Buttons(b.P(0).input.current), c.dummyButtons == kA ? kB : kA) << c.what;
    }
    // The setting and the key state are shared between battles; left as they are, they could swap
    // or hand over the dummy in another test.
    GetTrainingSetting()[TRAINING_SETTING::kDummyControl] = 0;
    TrainingKeys() = TRAINING_KEY_STATE{};
}
