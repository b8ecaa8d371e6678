// The frame counter, the players' input queues and a ring of 17 saved states; re-simulates from the
// earliest wrong prediction.
#pragma once

#include <cstdint>

#include "librariesandsdks/ggpo/ggponet.h"
#include "librariesandsdks/ggpo/inputqueue.h"

struct ConnectStatus {
    bool disconnected = false;
    int32_t last_frame = -1;
};

class Sync {
public:
    static constexpr int kSavedStates = GGPO_MAX_PREDICTION_FRAMES + 2;

    struct Config {
        GGPOSessionCallbacks* callbacks = nullptr;
        int num_prediction_frames = GGPO_MAX_PREDICTION_FRAMES;
        int num_players = 2;
        int input_size = 0;
    };

    explicit Sync(ConnectStatus* connectStatus) : localConnectStatus_(connectStatus) {}
    ~Sync();
    Sync(const Sync&) = delete;
    Sync& operator=(const Sync&) = delete;

    void Init(const Config& config);
    void SetLastConfirmedFrame(int frame);
    void SetFrameDelay(int queue, int delay) { queues_[queue].SetFrameDelay(delay); }
    // False when the prediction threshold is reached.
    bool AddLocalInput(int queue, GameInput& input);
    void AddRemoteInput(int queue, GameInput& input);
    // Fills each player's input (size bytes each) and answers the disconnect flags.
    int GetConfirmedInputs(void* values, int size, int frame);
    int SynchronizeInputs(void* values, int size);
    void CheckSimulation();
    void AdjustSimulation(int seekTo);
    void IncrementFrame();
    // Loads a saved frame (for the sync test): the frame count becomes that frame.
    void LoadFrame(int frame);
    // The checksum saved with the frame, or nullptr when the ring no longer holds it.
    const int* SavedChecksum(int frame) const;

    [[nodiscard]] int GetFrameCount() const { return frameCount_; }
    [[nodiscard]] bool InRollback() const { return rollingBack_; }
    [[nodiscard]] int LastConfirmedFrame() const { return lastConfirmedFrame_; }
    [[nodiscard]] int MaxPredictionFrames() const { return config_.num_prediction_frames; }
    InputQueue& Queue(int i) { return queues_[i]; }

private:
    struct SavedFrame {
        unsigned char* buf = nullptr;
        int cbuf = 0;
        int frame = -1;
        int checksum = 0;
    };
    void SaveCurrentFrame();
    int FindSavedFrameIndex(int frame) const;
    bool CheckSimulationConsistency(int* seekTo);
    void ResetPrediction(int frame);

    Config config_;
    ConnectStatus* localConnectStatus_;
    SavedFrame states_[kSavedStates];
    int head_ = 0;
    bool rollingBack_ = false;
    int lastConfirmedFrame_ = -1;
    int frameCount_ = 0;
    InputQueue queues_[GGPO_MAX_PLAYERS];
};
