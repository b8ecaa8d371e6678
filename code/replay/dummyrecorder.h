// The training dummy's input recorder: ten slots of up to 1,500 frames, each frame the input words
// of both sides (a high and a low byte each). The battle's input code steps it every frame: while
// recording it writes the current words into the slot, while playing it supplies them. Training
// decides which side the recorded inputs drive.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kDummySlotCount = 10;
constexpr int32_t kDummySlotFrames = 1500;
constexpr int32_t kDummySlotStride = 6553;       // bytes between slot starts in the frame area
constexpr int32_t kDummyFrameAreaBytes = 65536;  // the counter's reach
constexpr int32_t kDummyFrameAreaStart = 1000;   // after the 40-byte header and ten 96-byte records

// One slot record of the store (96 bytes): 68 bytes and five words cleared when recording starts,
// then the slot's start offset in the frame area and its recorded length (bytes).
struct DUMMY_SLOT_RECORD {
    std::array<uint8_t, 68> head{};
    std::array<int32_t, 5> words{};
    int32_t start = 0;
    int32_t length = 0;
};

struct DUMMY_RECORDER_STORE {
    std::array<uint8_t, 40> header{};
    std::array<DUMMY_SLOT_RECORD, kDummySlotCount> slots{};
    std::vector<uint8_t> frames = std::vector<uint8_t>(size_t(kDummyFrameAreaBytes), 0);
};

struct DUMMY_RECORDER {
    static constexpr int32_t kOff = 0, kRecording = 1, kPlayback = 2;

    int32_t state = kOff;
    int32_t advance = 0;
    int32_t slot = 0;
    int32_t counter = 0;
    int32_t playLength = 0;
    int32_t recordLimit = 0;
    int32_t playbackContinues = 0;
    int32_t fixedSlots = 0;
    std::array<uint16_t, 2> inputs{};
    int32_t ended = 0;
    DUMMY_SLOT_RECORD* slotRecord = nullptr;
    DUMMY_RECORDER_STORE* store = nullptr;
    // Training's wait-for-first-input mode and its begun word.
    int32_t waitForFirstInput = 0;
    int32_t begun = 0;
};

DUMMY_RECORDER& GetDummyRecorder();
DUMMY_RECORDER_STORE& GetDummyRecorderStore();

void DummyRecorderInit();
void DummyRecorderReset();
// A negative slot keeps the current one. Returns whether a slot record exists.
bool DummyRecorderSelectSlot(int32_t slot);
// Per frame; returns the value passed in.
int32_t DummyRecorderStep(int32_t value = 0);
int DummyRecorderAtEnd();
bool DummyRecorderIsFinished();
void DummyRecorderEraseSlot(int32_t slot);
void ClearDummySlotRecord(DUMMY_SLOT_RECORD& record);
int32_t DummyRecorderSlotFrames(int32_t slot);
void DummyRecorderSetInput(int side, uint8_t high, uint8_t low);
uint16_t DummyRecorderGetInput(int side);
bool DummyRecorderReachedRecordLimit();
