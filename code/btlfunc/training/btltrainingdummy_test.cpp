#include "code/btlfunc/training/btltrainingdummy.h"

#include <gtest/gtest.h>

#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/replay/dummyrecorder.h"
#include "code/savedata/trainingsetting.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"

using namespace battletest;

namespace {

class TrainingDummyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        b.world.status.battleMode = 3;
        b.world.status.localSide = 0;
        GetTrainingSettingStore() = TrainingSettingStore{};
        GetTrainingSetting().SetDefaults();
        DummyRecorderInit();
        TrainingKeys() = TRAINING_KEY_STATE{};
        TrainingPickGenerator().Seed(77);
        SetTrainingKeyReader([this](int key) { return keys[size_t(key)]; });
        SetFree(0, true);
        SetFree(1, true);
    }
    void TearDown() override { SetTrainingKeyReader(nullptr); }

    void SetFree(int slot, bool free, bool damaged = false)
    {
        b.P(slot).overrides.moveable1.value = free ? 1 : 0;
        b.P(slot).overrides.moveable1.frames = 1000;
        b.P(slot).held = damaged ? 1 : 0;
    }
    // One frame of the record key: held (and pressed on its first frame).
    void Frame(bool recHeld, bool playHeld = false)
    {
        keys[0] = (recHeld ? 1u : 0u) | (recHeld && !recWas ? 2u : 0u);
        keys[1] = (playHeld ? 1u : 0u) | (playHeld && !playWas ? 2u : 0u);
        recWas = recHeld;
        playWas = playHeld;
        RecordKeyStep();
    }
    static void GiveSlot(int slot, int32_t frames)
    {
        GetDummyRecorderStore().slots[size_t(slot)].length = frames * 4;
        GetTrainingSetting().words[TRAINING_SETTING::kPlaybackEnables + size_t(slot)] = 1;
    }

    SyntheticBattle b;
    std::array<uint32_t, 2> keys{};
    bool recWas = false, playWas = false;
};

} // namespace

TEST_F(TrainingDummyTest, RecordKeyTapStandbyAndHoldToRecord)
{
    TrainingRoundStartReset();
    EXPECT_EQ(b.P(1).controlByte, 1);  // the dummy is the computer's
    // The latch from the round start blocks the key until both keys were up once.
    Frame(true);
    EXPECT_EQ(TrainingKeys().recordKeyState, TRAINING_KEY_STATE::kIdle);
    Frame(false);
    StepTrainingKeyLatch();
    EXPECT_EQ(TrainingKeys().keyLatch, 0);

    // Tap: standby, the player steers the dummy; tap again: control returns.
    Frame(true);
    EXPECT_EQ(TrainingKeys().recordKeyState, TRAINING_KEY_STATE::kStandby);
    EXPECT_EQ(b.P(1).controlByte, 0);
    Frame(false);
    Frame(true);
    Frame(false);
    EXPECT_EQ(TrainingKeys().recordKeyState, TRAINING_KEY_STATE::kLeaving);
    EXPECT_EQ(b.P(1).controlByte, 1);
    Frame(false);
    EXPECT_EQ(TrainingKeys().recordKeyState, TRAINING_KEY_STATE::kIdle);

    // Hold 30 frames in standby: recording into the recording slot, enabled for playback.
    GetTrainingSetting()[TRAINING_SETTING::kRecordingSlot] = 3;
    Frame(true);
    Frame(false);
    for (int i = 0; i < 29; ++i) Frame(true);
    EXPECT_EQ(GetDummyRecorder().state, DUMMY_RECORDER::kOff);
    Frame(true);
    EXPECT_EQ(GetDummyRecorder().state, DUMMY_RECORDER::kRecording);
    EXPECT_EQ(GetDummyRecorder().slot, 3);
    EXPECT_EQ(GetTrainingSetting().words[TRAINING_SETTING::kPlaybackEnables + 3], 1);
    EXPECT_EQ(b.P(1).controlByte, 0);  // the player keeps the dummy

    // Held on: nothing (the edge waits for a release); a tap once released stops the recording.
    Frame(true);
    Frame(false);
    Frame(true);
    Frame(false);
    EXPECT_EQ(GetDummyRecorder().state, DUMMY_RECORDER::kOff);
}

TEST_F(TrainingDummyTest, PlayKeyReleasePlaysAnEnabledSlotAndComboIsAPause)
{
    GiveSlot(2, 40);
    GiveSlot(5, 30);
    GetTrainingSetting().words[TRAINING_SETTING::kPlaybackEnables + 5] = 0;  // recorded, not enabled
    Frame(false, true);
    EXPECT_EQ(GetDummyRecorder().state, DUMMY_RECORDER::kOff);
    Frame(false, false);
    EXPECT_EQ(GetDummyRecorder().state, DUMMY_RECORDER::kPlayback);
    EXPECT_EQ(GetDummyRecorder().slot, 2);
    EXPECT_EQ(GetDummyRecorder().playLength, 40);
    EXPECT_EQ(TrainingRuntime(kReplayPhase), 2);

    // Released again during the playback: a new playback from frame 0.
    GetDummyRecorder().counter = 12;
    Frame(false, false);  // the released edge returns to up first
    Frame(false, true);
    Frame(false, false);
    EXPECT_EQ(GetDummyRecorder().counter, 0);

    // Record pressed while play is held: a pause request, unless latched.
    keys = {3u, 1u};
    EXPECT_TRUE(IsRecordPlayComboPressed());
    LatchTrainingKeys();
    EXPECT_FALSE(IsRecordPlayComboPressed());
    EXPECT_EQ(TrainingKeys().keyEdge[1], -1);
}

TEST_F(TrainingDummyTest, ReplayTypesDecideWhenTheRecordingPlays)
{
    GiveSlot(0, 20);
    auto& type = GetTrainingSetting()[TRAINING_SETTING::kDummyReplayType];

    type = 1;  // loop: playing at once, the next slot at the end
    DummyReset(0, false);
    EXPECT_EQ(GetDummyRecorder().state, DUMMY_RECORDER::kPlayback);
    EXPECT_EQ(TrainingRuntime(kReplayPhase), 2);
    GetDummyRecorder().counter = 19;
    DummyReplayStep();
    EXPECT_EQ(GetDummyRecorder().state, DUMMY_RECORDER::kPlayback);
    EXPECT_EQ(GetDummyRecorder().counter, 0);

    type = 0;  // once: the end resets the dummy
    GetDummyRecorder().counter = 19;
    TrainingRuntime(kReplayPhase) = 2;
    DummyReplayStep();
    EXPECT_EQ(GetDummyRecorder().state, DUMMY_RECORDER::kOff);
    EXPECT_EQ(b.P(1).controlByte, 1);

    type = 4;  // on being hit: only after the dummy was free once since the reset
    DummyReset(0, false);
    EXPECT_EQ(GetDummyRecorder().state, DUMMY_RECORDER::kOff);
    EXPECT_EQ(TrainingRuntime(kReplayPhase), 1);
    SetFree(1, false, true);
    DummyReplayStep();
    EXPECT_EQ(GetDummyRecorder().state, DUMMY_RECORDER::kOff);
    SetFree(1, true);
    DummyReplayStep();
    EXPECT_EQ(TrainingRuntime(kTriggerSeen), 1);
    SetFree(1, false, true);
    DummyReplayStep();
    EXPECT_EQ(GetDummyRecorder().state, DUMMY_RECORDER::kPlayback);

    type = 2;  // after recovering: damaged first, then free
    DummyReset(0, false);
    SetFree(1, false, true);
    DummyReplayStep();
    EXPECT_EQ(GetDummyRecorder().state, DUMMY_RECORDER::kOff);
    SetFree(1, true);
    DummyReplayStep();
    EXPECT_EQ(GetDummyRecorder().state, DUMMY_RECORDER::kPlayback);

    // Replay blocked by the second character-gauge value: the dummy only stops.
    GetTrainingSetting().words[TRAINING_SETTING::kCharaGaugeValues + 1] = 1;
    type = 1;
    DummyReset(0, false);
    EXPECT_EQ(GetDummyRecorder().state, DUMMY_RECORDER::kOff);
}

TEST_F(TrainingDummyTest, RecoveryMovesAndDummyControlHandOver)
{
    TRAINING_SETTING& s = GetTrainingSetting();
    s.words[TRAINING_SETTING::kRecoveryMoves + 2] = 307002;
    s.words[TRAINING_SETTING::kRecoveryEnables + 2] = 1;
    s.words[TRAINING_SETTING::kRecoveryDelays + 2] = 2;
    s.words[TRAINING_SETTING::kRecoveryMoves + 4] = 500000;  // not enabled
    TrainingRuntime(kReactionTrigger) = 1;
    bool started = false;
    EXPECT_EQ(RecoveryMoveStep(b.P(0), started), 0);  // the local side is never the dummy
    EXPECT_EQ(RecoveryMoveStep(b.P(1), started), 0);
    EXPECT_EQ(s.words[TRAINING_SETTING::kRecoveryRequests + 2], 3);
    CountDownRecoveryRequests();
    CountDownRecoveryRequests();
    EXPECT_EQ(RecoveryMoveStep(b.P(1), started), 307002);
    EXPECT_FALSE(started);

    // Dummy control 4: both characters stay player-controlled; 5 only when the other side is steered.
    s[TRAINING_SETTING::kDummyControl] = 4;
    SetDummyControl(0, 0);
    EXPECT_EQ(b.P(1).controlByte, 0);
    s[TRAINING_SETTING::kDummyControl] = 5;
    SetDummyControl(0, 0);
    EXPECT_EQ(b.P(1).controlByte, 1);
    SetDummyControl(0, 1);
    EXPECT_EQ(b.P(0).controlByte, 0);

    // Recovery presets: preset 3 gives quick recovery 1; a negative preset takes the words.
    s[TRAINING_SETTING::kRecoveryPreset] = 3;
    s[TRAINING_SETTING::kThrowRecovery] = 2;
    ApplyTrainingRecoverySettings();
    EXPECT_EQ(b.world.status.trainingRecovery, (std::array<int32_t, 4>{3, 3, 2, 1}));
    s[TRAINING_SETTING::kRecoveryPreset] = -1;
    s[TRAINING_SETTING::kAirRecovery] = 4;
    s[TRAINING_SETTING::kDownRecovery] = 5;
    s[TRAINING_SETTING::kQuickRecovery] = 6;
    ApplyTrainingRecoverySettings();
    EXPECT_EQ(b.world.status.trainingRecovery, (std::array<int32_t, 4>{4, 5, 2, 6}));
}

TEST_F(TrainingDummyTest, StatusLineFollowsTheRecorder)
{
    auto texts = [](int kind, int32_t n) { return std::string(kind == 0 ? "ROW" : "STR") + std::to_string(n); };
    EXPECT_FALSE(BuildDummyStatusLine(texts).shown);
    GiveSlot(1, 50);
    StartDummyPlayback(1, 0, false);
    GetDummyRecorder().counter = 7;
    DUMMY_STATUS_LINE line = BuildDummyStatusLine(texts);
    EXPECT_EQ(line.left, "ROW79[2]");
    EXPECT_EQ(line.right, "   7/  50");
    StopDummy(0);
    TrainingKeys().recordKeyState = TRAINING_KEY_STATE::kStandby;
    TrainingKeys().holdCounter = 15;
    line = BuildDummyStatusLine(texts);
    EXPECT_EQ(line.left, "STR81");
    EXPECT_EQ(line.progressWidth, 50);
    GetTrainingSetting()[TRAINING_SETTING::kDummyStatusDisplay] = 0;
    EXPECT_FALSE(BuildDummyStatusLine(texts).shown);
}

TEST_F(TrainingDummyTest, ARecordingSlotOutsideTheTenRecordsNothing)
{
    // The slot comes from the saved settings; 12 would name the word after the ten playback enables.
    GetTrainingSetting()[TRAINING_SETTING::kRecordingSlot] = 12;
    GetTrainingSetting()[TRAINING_SETTING::kRecordKeySuspension] = 5;
    std::vector<int32_t> before;
    for (const DUMMY_SLOT_RECORD& slot : GetDummyRecorderStore().slots) before.push_back(slot.length);
    TrainingKeys().recordKeyState = TRAINING_KEY_STATE::kStandby;
    for (int i = 0; i < 30; ++i) Frame(true);
    EXPECT_EQ(GetDummyRecorder().slotRecord, nullptr);
    EXPECT_EQ(GetTrainingSetting().words[TRAINING_SETTING::kPlaybackEnables + 9], 0);
    EXPECT_EQ(GetTrainingSetting()[TRAINING_SETTING::kRecordKeySuspension], 0);  // cleared, not set to 1
    DummyRecorderStep();
    std::vector<int32_t> after;
    for (const DUMMY_SLOT_RECORD& slot : GetDummyRecorderStore().slots) after.push_back(slot.length);
    EXPECT_EQ(after, before);
}
