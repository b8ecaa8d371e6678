/*
 * Checks the dummy recorder through its public calls and its two globals: a full slot recorded and
 * played back, the limits on where frames are written, and the wait for a first input. The tests
 * set the state before selecting a slot, because the selection prepares the slot for that state.
 */
#include "code/replay/dummyrecorder.h"

#include <gtest/gtest.h>

namespace {

struct RecorderTest : ::testing::Test {
    void SetUp() override
    {
        DummyRecorderInit();
        // DummyRecorderInit resets the recorder but not the store, so records left by an earlier
        // test are cleared by hand.
        for (DUMMY_SLOT_RECORD& s : GetDummyRecorderStore().slots) ClearDummySlotRecord(s);
    }
    void TearDown() override { DummyRecorderInit(); }
};

} // namespace

TEST_F(RecorderTest, ASlotRecordedFor1500FramesPlaysBack1500Frames)
{
    DUMMY_RECORDER& r = GetDummyRecorder();
    r.state = DUMMY_RECORDER::kRecording;
    ASSERT_TRUE(DummyRecorderSelectSlot(3));
    EXPECT_EQ(GetDummyRecorderStore().slots[3].start, 3 * 6553);
    EXPECT_EQ(r.recordLimit, 1499);
    r.advance = 1;
    int frames = 0;
    // The loop takes 1,499 steps and fills frames 1 to 1499, since the counter moves before each
    // write; the length still counts frame 0.
    while (!DummyRecorderReachedRecordLimit()) {
        DummyRecorderSetInput(0, uint8_t(frames % 10), uint8_t(frames & 15));
        DummyRecorderSetInput(1, 0, 1);
        DummyRecorderStep();
        ++frames;
    }
    EXPECT_EQ(DummyRecorderSlotFrames(3), 1500);
    EXPECT_EQ(GetDummyRecorderStore().slots[3].length, 6000);

    r.state = DUMMY_RECORDER::kPlayback;
    ASSERT_TRUE(DummyRecorderSelectSlot(3));
    EXPECT_EQ(r.playLength, 1500);
    r.advance = 1;
    for (int i = 0; i < 1499; ++i) {
        DummyRecorderStep();
        ASSERT_EQ(DummyRecorderGetInput(0), uint16_t(((i % 10) << 8) | (i & 15))) << i;
        ASSERT_EQ(DummyRecorderGetInput(1), 1);
    }
    EXPECT_EQ(DummyRecorderAtEnd(), 1);
    EXPECT_EQ(r.advance, 0);
}

TEST_F(RecorderTest, EmptySlotsPlayZerosAndWritesStayInsideTheirSlot)
{
    DUMMY_RECORDER& r = GetDummyRecorder();
    r.state = DUMMY_RECORDER::kPlayback;
    DummyRecorderSelectSlot(5);
    r.advance = 1;
    DummyRecorderSetInput(0, 9, 9);
    DummyRecorderStep();
    EXPECT_EQ(DummyRecorderGetInput(0), 0);

    // Recording past the slot's 1,500 frames writes nothing into slot 1 (or past the store).
    r.state = DUMMY_RECORDER::kRecording;
    DummyRecorderSelectSlot(9);
    // The step moves the counter to 1601, whose bytes 65381 to 65384 would still fit the frame
    // area, so only the 1,500-frame limit refuses the write.
    r.counter = 1600;
    DummyRecorderSetInput(0, 1, 1);
    DummyRecorderStep();
    EXPECT_EQ(GetDummyRecorderStore().slots[9].length, 0);
    // One more step reaches 16384 * 4 = 65,536, the end of the frame area.
    r.counter = 16383;
    DummyRecorderStep();
    EXPECT_EQ(r.ended, 1);
    EXPECT_TRUE(DummyRecorderIsFinished());
}

TEST_F(RecorderTest, WaitingForTheFirstInputDoesNotCountTheFramesBefore)
{
    DUMMY_RECORDER& r = GetDummyRecorder();
    r.state = DUMMY_RECORDER::kRecording;
    r.waitForFirstInput = 1;
    DummyRecorderSelectSlot(0);
    r.advance = 1;
    for (int i = 0; i < 5; ++i) DummyRecorderStep();
    EXPECT_EQ(r.counter, 0);
    DummyRecorderSetInput(1, 0, 4);
    DummyRecorderStep();
    EXPECT_EQ(r.begun, 1);
    EXPECT_EQ(r.counter, 1);
    EXPECT_EQ(DummyRecorderSlotFrames(0), 2);
}
