/*
 * Appends inputs at consecutive frame numbers and answers reads of frames that have not arrived
 * with a guess. AddInput shifts the frame by the delay, fills any gap and appends at head_;
 * GetInput reads from the ring or falls back to prediction_. While a prediction is open, arriving
 * inputs are checked against it, and the first mismatch stays in firstIncorrectFrame_ until
 * ResetPrediction or Init clears it. DiscardConfirmedFrames releases old entries by moving tail_,
 * without erasing their slots.
 */
#include "librariesandsdks/ggpo/inputqueue.h"

#include <algorithm>

#include "librariesandsdks/ggpo/kitlog.h"

void InputQueue::Init(int id, int inputSize)
{
    id_ = id;
    // head_ is the next slot to write and tail_ the oldest kept entry. They are equal when the
    // ring is empty and when it is full, so length_ tells the two apart.
    head_ = tail_ = length_ = 0;
    firstFrame_ = true;
    lastUserAddedFrame_ = lastAddedFrame_ = firstIncorrectFrame_ = lastFrameRequested_ = GameInput::kNullFrame;
    frameDelay_ = 0;
    inputSize_ = inputSize;
    for (GameInput& input : inputs_) input.Init(GameInput::kNullFrame, nullptr, inputSize);
    prediction_.Init(GameInput::kNullFrame, nullptr, inputSize);
}

void InputQueue::ResetPrediction(int frame)
{
    prediction_.frame = GameInput::kNullFrame;
    firstIncorrectFrame_ = GameInput::kNullFrame;
    lastFrameRequested_ = GameInput::kNullFrame;
    (void)frame;
}

void InputQueue::DiscardConfirmedFrames(int frame)
{
    if (lastFrameRequested_ != GameInput::kNullFrame) frame = std::min(frame, lastFrameRequested_);
    if (frame >= lastAddedFrame_) {
        tail_ = head_;
        length_ = 0;
        return;
    }
    // Discards through the given frame: with frame 10 at the tail and 12 passed in, offset is 3
    // and frame 13 becomes the oldest.
    const int offset = frame - inputs_[tail_].frame + 1;
    if (offset <= 0) return;
    tail_ = (tail_ + offset) % kLength;
    length_ -= offset;
}

bool InputQueue::GetConfirmedInput(int frame, GameInput* input) const
{
    if (frame < 0) return false;
    // Frames are stored without gaps from 0, so frame 130 belongs in slot 2; the stored number
    // shows whether the slot still holds frame 2.
    const GameInput& stored = inputs_[frame % kLength];
    if (stored.frame != frame) return false;
    *input = stored;
    return true;
}

bool InputQueue::GetInput(int frame, GameInput* input)
{
    lastFrameRequested_ = frame;
    if (prediction_.frame == GameInput::kNullFrame) {
        const int offset = frame - inputs_[tail_].frame;
        if (length_ > 0 && offset >= 0 && offset < length_) {
            *input = inputs_[(offset + tail_) % kLength];
            return true;
        }
        // Not there yet: predict that the last input repeats (no input before the first). The
        // prediction stands for the next frame to arrive, which is compared with it.
        if (frame == 0 || lastAddedFrame_ == GameInput::kNullFrame) {
            prediction_.Init(GameInput::kNullFrame, nullptr, inputSize_);
        } else {
            prediction_ = inputs_[Previous(head_)];
        }
        prediction_.frame = lastAddedFrame_ + 1;
    }
    *input = prediction_;
    // With 20 the last frame added and 23 requested, prediction_.frame is 21 while the caller's
    // copy says 23.
    input->frame = frame;
    return false;
}

void InputQueue::AddInput(GameInput& input)
{
    lastUserAddedFrame_ = input.frame;
    const int frame = AdvanceQueueHead(input.frame);
    if (frame != GameInput::kNullFrame) AddDelayedInputToQueue(input, frame);
    input.frame = frame;
}

void InputQueue::AddDelayedInputToQueue(const GameInput& input, int frame)
{
    if (length_ >= kLength) {
        // Nothing was discarded for 128 frames: the caller stopped confirming. Drop the oldest.
        KitLog("input queue %d full at frame %d", id_, frame);
        tail_ = (tail_ + 1) % kLength;
        --length_;
    }
    inputs_[head_] = input;
    inputs_[head_].frame = frame;
    head_ = (head_ + 1) % kLength;
    ++length_;
    firstFrame_ = false;
    lastAddedFrame_ = frame;
    if (prediction_.frame != GameInput::kNullFrame) {
        // Keeps the earliest wrong frame, since the replay must start there.
        if (firstIncorrectFrame_ == GameInput::kNullFrame && !prediction_.Equal(input, true)) {
            firstIncorrectFrame_ = frame;
        }
        // If 21 to 23 were predicted, correct arrivals of 21 and 22 move the prediction on, and a
        // correct 23 closes it.
        if (prediction_.frame == lastFrameRequested_ && firstIncorrectFrame_ == GameInput::kNullFrame) {
            prediction_.frame = GameInput::kNullFrame;
        } else {
            ++prediction_.frame;
        }
    }
}

int InputQueue::AdvanceQueueHead(int frame)
{
    int expected = firstFrame_ ? 0 : inputs_[Previous(head_)].frame + 1;
    frame += frameDelay_;
    // If frame 7 was stored at 9 with delay 2, then at delay 1 frame 8 also maps to 9, but 10 is
    // expected.
    if (expected > frame) return GameInput::kNullFrame;  // the delay grew: this input is dropped
    // The delay shrank: repeat the last input to fill the gap.
    while (expected < frame) {
        // If the delay goes from 2 to 4 instead, frame 8 maps to 12, and copies of frame 9's input
        // fill 10 and 11.
        const GameInput last = inputs_[Previous(head_)];
        AddDelayedInputToQueue(last, expected);
        ++expected;
    }
    return frame;
}
