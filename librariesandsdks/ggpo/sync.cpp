/*
 * Runs the game on predicted inputs and repairs it when a prediction proves wrong. A normal frame
 * adds inputs, reads them through SynchronizeInputs, steps the game and calls IncrementFrame,
 * which saves the new state. CheckSimulation then looks for the earliest wrong frame, loads its
 * state and replays up to the present. The replay goes through advance_frame, which must itself
 * call back into SynchronizeInputs and IncrementFrame, or the frame count would not return to
 * where it was.
 */
#include "librariesandsdks/ggpo/sync.h"

#include <cstring>

#include "librariesandsdks/ggpo/kitlog.h"

Sync::~Sync()
{
    for (SavedFrame& state : states_) {
        // The callbacks are held by pointer and must outlive this object. Without Init the pointer
        // is null and nothing is freed.
        if (state.buf && config_.callbacks && config_.callbacks->free_buffer) config_.callbacks->free_buffer(state.buf);
        state.buf = nullptr;
    }
}

void Sync::Init(const Config& config)
{
    config_ = config;
    frameCount_ = 0;
    rollingBack_ = false;
    lastConfirmedFrame_ = -1;
    for (int i = 0; i < config_.num_players && i < GGPO_MAX_PLAYERS; ++i) queues_[i].Init(i, config_.input_size);
}

void Sync::SetLastConfirmedFrame(int frame)
{
    lastConfirmedFrame_ = frame;
    if (frame > 0) {
        for (int i = 0; i < config_.num_players; ++i) queues_[i].DiscardConfirmedFrames(frame - 1);
    }
}

bool Sync::AddLocalInput(int queue, GameInput& input)
{
    const int framesBehind = frameCount_ - lastConfirmedFrame_;
    // The first test lets the opening frames through while nothing is confirmed. With a limit of
    // 15 and confirmed frame -1, frame 14 is already 15 behind yet accepted; frame 15 is refused.
    if (frameCount_ >= config_.num_prediction_frames && framesBehind >= config_.num_prediction_frames) {
        return false;
    }
    // IncrementFrame saves only from frame 1 on, so without this a rollback to frame 0 would find
    // no state.
    if (frameCount_ == 0) SaveCurrentFrame();
    input.frame = frameCount_;
    queues_[queue].AddInput(input);
    return true;
}

void Sync::AddRemoteInput(int queue, GameInput& input)
{
    queues_[queue].AddInput(input);
}

int Sync::GetConfirmedInputs(void* values, int size, int frame)
{
    int disconnectFlags = 0;
    auto* out = static_cast<uint8_t*>(values);
    std::memset(out, 0, size_t(size));
    const int each = config_.input_size;
    for (int i = 0; i < config_.num_players && (i + 1) * each <= size; ++i) {
        GameInput input;
        if (localConnectStatus_[i].disconnected && frame > localConnectStatus_[i].last_frame) {
            disconnectFlags |= 1 << i;
        } else if (queues_[i].GetConfirmedInput(frame, &input)) {
            std::memcpy(out + i * each, input.bits, size_t(each));
        }
    }
    return disconnectFlags;
}

int Sync::SynchronizeInputs(void* values, int size)
{
    int disconnectFlags = 0;
    auto* out = static_cast<uint8_t*>(values);
    std::memset(out, 0, size_t(size));
    const int each = config_.input_size;
    for (int i = 0; i < config_.num_players && (i + 1) * each <= size; ++i) {
        // With last_frame 40, frame 40 still uses the player's input; frame 41 gives zeros and
        // sets bit i.
        if (localConnectStatus_[i].disconnected && frameCount_ > localConnectStatus_[i].last_frame) {
            disconnectFlags |= 1 << i;
            continue;
        }
        GameInput input;
        queues_[i].GetInput(frameCount_, &input);
        std::memcpy(out + i * each, input.bits, size_t(each));
    }
    return disconnectFlags;
}

void Sync::CheckSimulation()
{
    int seekTo = 0;
    if (!CheckSimulationConsistency(&seekTo)) AdjustSimulation(seekTo);
}

void Sync::IncrementFrame()
{
    // Counting first means the state saved as frame n is the one before n's step, so a replay from
    // n begins with input n.
    ++frameCount_;
    SaveCurrentFrame();
}

void Sync::AdjustSimulation(int seekTo)
{
    // Taken before LoadFrame moves frameCount_ back. At frame 20 with seekTo 17 this is 3: frames
    // 17, 18 and 19 run again.
    const int count = frameCount_ - seekTo;
    rollingBack_ = true;
    LoadFrame(seekTo);
    ResetPrediction(frameCount_);
    for (int i = 0; i < count; ++i) config_.callbacks->advance_frame(0);
    if (config_.callbacks->after_resimulation) config_.callbacks->after_resimulation();
    rollingBack_ = false;
}

void Sync::LoadFrame(int frame)
{
    if (frame == frameCount_) return;
    const int index = FindSavedFrameIndex(frame);
    if (index < 0) {
        KitLog("no saved state for frame %d (current %d)", frame, frameCount_);
        return;
    }
    SavedFrame& state = states_[index];
    config_.callbacks->load_game_state(state.buf, state.cbuf, frameCount_ - frame);
    frameCount_ = state.frame;
    // The replay's saves overwrite the states built on wrong inputs. After loading slot 5 the next
    // save goes to slot 6; after slot 16, to slot 0.
    head_ = (index + 1) % kSavedStates;
}

void Sync::SaveCurrentFrame()
{
    SavedFrame& state = states_[head_];
    // The slot owns its buffer until it is reused, and the save callback overwrites the pointer,
    // so the old buffer is freed first.
    if (state.buf) {
        config_.callbacks->free_buffer(state.buf);
        state.buf = nullptr;
    }
    state.frame = frameCount_;
    state.checksum = 0;
    config_.callbacks->save_game_state(&state.buf, &state.cbuf, &state.checksum, state.frame);
    head_ = (head_ + 1) % kSavedStates;
}

int Sync::FindSavedFrameIndex(int frame) const
{
    for (int i = 0; i < kSavedStates; ++i) {
        if (states_[i].frame == frame) return i;
    }
    return -1;
}

const int* Sync::SavedChecksum(int frame) const
{
    const int index = FindSavedFrameIndex(frame);
    return index < 0 ? nullptr : &states_[index].checksum;
}

bool Sync::CheckSimulationConsistency(int* seekTo)
{
    int firstIncorrect = GameInput::kNullFrame;
    for (int i = 0; i < config_.num_players; ++i) {
        const int incorrect = queues_[i].GetFirstIncorrectFrame();
        // The earliest frame over all queues wins: with 12 and 9 the replay starts at 9, which
        // also covers 12.
        if (incorrect != GameInput::kNullFrame && (firstIncorrect == GameInput::kNullFrame || incorrect < firstIncorrect)) {
            firstIncorrect = incorrect;
        }
    }
    if (firstIncorrect == GameInput::kNullFrame) return true;
    *seekTo = firstIncorrect;
    return false;
}

void Sync::ResetPrediction(int frame)
{
    for (int i = 0; i < config_.num_players; ++i) queues_[i].ResetPrediction(frame);
}
