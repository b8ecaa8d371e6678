// One player's inputs: a ring of 128 frames with a frame delay, prediction by repeating the last
// input, and the first frame whose prediction turned out wrong.
#pragma once

#include "librariesandsdks/ggpo/gameinput.h"

class InputQueue {
public:
    static constexpr int kLength = 128;

    void Init(int id, int inputSize);
    [[nodiscard]] int GetLastConfirmedFrame() const { return lastAddedFrame_; }
    [[nodiscard]] int GetFirstIncorrectFrame() const { return firstIncorrectFrame_; }
    [[nodiscard]] int GetLength() const { return length_; }
    void SetFrameDelay(int delay) { frameDelay_ = delay < 0 ? 0 : delay; }
    [[nodiscard]] int FrameDelay() const { return frameDelay_; }
    void ResetPrediction(int frame);
    void DiscardConfirmedFrames(int frame);
    bool GetConfirmedInput(int frame, GameInput* input) const;
    // The input of the frame: true when confirmed, false when predicted (last input repeated).
    bool GetInput(int frame, GameInput* input);
    // Adds the input of the frame (after the frame delay); the input's frame becomes the frame it
    // was stored at, or -1 when it was dropped.
    void AddInput(GameInput& input);

private:
    int AdvanceQueueHead(int frame);
    void AddDelayedInputToQueue(const GameInput& input, int frame);
    static int Previous(int offset) { return offset == 0 ? kLength - 1 : offset - 1; }

    int id_ = 0;
    int head_ = 0;
    int tail_ = 0;
    int length_ = 0;
    bool firstFrame_ = true;
    int lastUserAddedFrame_ = GameInput::kNullFrame;
    int lastAddedFrame_ = GameInput::kNullFrame;
    int firstIncorrectFrame_ = GameInput::kNullFrame;
    int lastFrameRequested_ = GameInput::kNullFrame;
    int frameDelay_ = 0;
    int inputSize_ = 0;
    GameInput inputs_[kLength];
    GameInput prediction_;
};
