/*
 * Records both sides' input words into a slot's stretch of one shared frame area and plays them
 * back from it. The recorder and its store are two globals, linked by DummyRecorderInit; without
 * that link no slot record is found. The caller sets the state, then selects a slot, which
 * prepares it for that state, then steps once per frame. A recording step stores the input words,
 * so they must be set beforehand; a playback step fills them, so they are read afterwards.
 */
#include "code/replay/dummyrecorder.h"

#include "base/bytestream.h"

namespace {

DUMMY_RECORDER g_recorder;
DUMMY_RECORDER_STORE g_store;

DUMMY_SLOT_RECORD* SlotRecord(int32_t slot)
{
    DUMMY_RECORDER& r = g_recorder;
    if (!r.store || slot < 0 || slot >= kDummySlotCount) return nullptr;
    return &r.store->slots[size_t(slot)];
}

// The byte offset of the counter's frame in the frame area, or -1 when the frame lies outside the
// slot's 1,500 frames or the frame area: a slot never spills into the next one or past the store.
int32_t FrameOffset(const DUMMY_SLOT_RECORD& record, int32_t counter)
{
    if (counter < 0 || counter >= kDummySlotFrames) return -1;
    // Slot 9 starts at 9 * 6553 = 58977, so its last frame, 1499, begins at 64973 and ends at
    // 64977, inside the 65,536 bytes.
    const int64_t at = int64_t(record.start) + int64_t(counter) * 4;
    if (record.start < 0 || at + 4 > int64_t(kDummyFrameAreaBytes)) return -1;
    return int32_t(at);
}

} // namespace

DUMMY_RECORDER& GetDummyRecorder() { return g_recorder; }
DUMMY_RECORDER_STORE& GetDummyRecorderStore() { return g_store; }

void DummyRecorderReset() { g_recorder = DUMMY_RECORDER{}; }

void DummyRecorderInit()
{
    DummyRecorderReset();
    g_recorder.store = &g_store;
    g_recorder.fixedSlots = 1;
}

void ClearDummySlotRecord(DUMMY_SLOT_RECORD& record) { record = DUMMY_SLOT_RECORD{}; }

bool DummyRecorderSelectSlot(int32_t slot)
{
    DUMMY_RECORDER& r = g_recorder;
    if (slot >= 0) r.slot = slot;
    r.counter = 0;
    r.playLength = 0;
    r.playbackContinues = 1;
    r.slotRecord = SlotRecord(r.slot);
    if (r.slotRecord && r.state == DUMMY_RECORDER::kPlayback) {
        r.playLength = r.slotRecord->length / 4;
        r.recordLimit = r.playLength;
    } else if (r.slotRecord && r.state == DUMMY_RECORDER::kRecording) {
        ClearDummySlotRecord(*r.slotRecord);
        r.slotRecord->start = r.slot * kDummySlotStride;
        r.slotRecord->length = 0;
        r.recordLimit = kDummySlotFrames - 1;
    }
    // Stale words would end the wait for a first input at once, so both sides start at zero.
    r.inputs = {0, 0};
    return r.slotRecord != nullptr;
}

int32_t DummyRecorderStep(int32_t value)
{
    DUMMY_RECORDER& r = g_recorder;
    if (r.state == DUMMY_RECORDER::kRecording && r.waitForFirstInput && !r.begun) {
        if (r.inputs[0] == 0 && r.inputs[1] == 0) return value;
        r.begun = 1;
    }
    if (!r.slotRecord || !r.store) {
        r.inputs = {0, 0};
        return value;
    }
    // The counter moves before the frame is used, so with advance set the first step after a
    // selection works on frame 1, in recording and in playback alike.
    if (r.advance) ++r.counter;
    if (r.ended) return value;
    if (int64_t(r.counter) * 4 >= kDummyFrameAreaBytes) {
        r.ended = 1;
        return value;
    }
    const int32_t at = FrameOffset(*r.slotRecord, r.counter);
    uint8_t* frame = at >= 0 ? r.store->frames.data() + at : nullptr;
    if (r.state == DUMMY_RECORDER::kPlayback) {
        r.inputs = {0, 0};
        if (r.counter < r.playLength && frame) {
            r.inputs[0] = bytes::LoadU16LE(frame);
            r.inputs[1] = bytes::LoadU16LE(frame + 2);
        }
    } else if (r.state == DUMMY_RECORDER::kRecording && frame) {
        bytes::StoreU16LE(frame, r.inputs[0]);
        bytes::StoreU16LE(frame + 2, r.inputs[1]);
        r.slotRecord->length = (r.counter + 1) * 4;
    }
    return value;
}

int DummyRecorderAtEnd()
{
    DUMMY_RECORDER& r = g_recorder;
    // With 1,500 frames this holds from counter 1499; an empty slot is at its end at once.
    // Clearing advance keeps later steps from moving the counter.
    if (r.counter + 1 >= r.playLength) {
        r.advance = 0;
        return 1;
    }
    return 0;
}

bool DummyRecorderIsFinished()
{
    DUMMY_RECORDER& r = g_recorder;
    if (r.ended) return true;
    // The product is a multiple of 4, so the first one to pass is 65,536 at counter 16384, the
    // same bound as in DummyRecorderStep.
    if (r.slotRecord && int64_t(r.counter) * 4 >= 65533) {
        r.ended = 1;
        return true;
    }
    return false;
}

void DummyRecorderEraseSlot(int32_t slot)
{
    if (DUMMY_SLOT_RECORD* record = SlotRecord(slot)) ClearDummySlotRecord(*record);
}

int32_t DummyRecorderSlotFrames(int32_t slot)
{
    const DUMMY_SLOT_RECORD* record = SlotRecord(slot);
    return record ? record->length / 4 : 0;
}

void DummyRecorderSetInput(int side, uint8_t high, uint8_t low)
{
    g_recorder.inputs[size_t(side & 1)] = uint16_t((uint32_t(high) << 8) | low);
}

uint16_t DummyRecorderGetInput(int side) { return g_recorder.inputs[size_t(side & 1)]; }

bool DummyRecorderReachedRecordLimit()
{
    const DUMMY_RECORDER& r = g_recorder;
    return r.state == DUMMY_RECORDER::kRecording && r.counter >= r.recordLimit;
}
