// A small deterministic game for the kit's tests and benchmark: two counters moved by the players'
// inputs and a running hash of everything that happened, saved and loaded as plain bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "librariesandsdks/ggpo/ggponet.h"

struct KitTestState {
    int32_t frame = 0;
    int32_t position[2] = {};
    uint32_t hash = 2166136261u;
};

inline uint32_t KitChecksum(const void* data, size_t size)
{
    uint32_t h = 2166136261u;
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

class KitTestGame {
public:
    static constexpr int kInputSize = 16;

    KitTestState state;
    int loads = 0;
    int resimulations = 0;
    // Called with the state's frame before each step; may disturb the step (a divergence).
    std::function<int32_t(int32_t frame)> disturb;
    // The checksum of each frame's state the last time it was computed.
    std::vector<uint32_t> checksums;

    void Step(const uint8_t* inputs)
    {
        const int32_t extra = disturb ? disturb(state.frame) : 0;
        for (int p = 0; p < 2; ++p) {
            state.position[p] += int32_t(inputs[p * kInputSize] & 3) - 1 + extra;
            state.hash = KitChecksum(inputs + p * kInputSize, kInputSize) ^ (state.hash * 31u);
        }
        state.hash ^= uint32_t(state.position[0]) * 7u + uint32_t(state.position[1]);
        ++state.frame;
        if (checksums.size() <= size_t(state.frame)) checksums.resize(size_t(state.frame) + 1);
        checksums[size_t(state.frame)] = KitChecksum(&state, sizeof state);
    }

    // The callbacks that save, load and free plain copies of the state; advance runs one frame
    // through the session.
    GGPOSessionCallbacks Callbacks(GGPOSession** session)
    {
        GGPOSessionCallbacks cb;
        cb.begin_game = [](const char*) { return true; };
        cb.save_game_state = [this](unsigned char** buffer, int* len, int* checksum, int) {
            *len = int(sizeof state);
            *buffer = static_cast<unsigned char*>(std::malloc(sizeof state));
            std::memcpy(*buffer, &state, sizeof state);
            *checksum = int(KitChecksum(&state, sizeof state));
            return true;
        };
        cb.load_game_state = [this](unsigned char* buffer, int len, int) {
            if (len == int(sizeof state)) std::memcpy(&state, buffer, sizeof state);
            ++loads;
            return true;
        };
        cb.after_resimulation = [this] {
            ++resimulations;
            return true;
        };
        cb.free_buffer = [](void* buffer) { std::free(buffer); };
        cb.advance_frame = [this, session](int) {
            uint8_t inputs[kInputSize * 2];
            int flags = 0;
            (*session)->SyncInput(inputs, sizeof inputs, &flags);
            Step(inputs);
            (*session)->IncrementFrame();
            return true;
        };
        cb.on_event = [](GGPOEvent*) { return true; };
        return cb;
    }
};

// Runs frames of a sync-test session: both players' random inputs, the step, the next frame.
inline void RunSyncTestFrames(GGPOSession& session, KitTestGame& game, std::mt19937& random, int frames)
{
    for (int frame = 0; frame < frames; ++frame) {
        for (int player = 1; player <= 2; ++player) {
            uint8_t input[KitTestGame::kInputSize] = {uint8_t(random())};
            session.AddLocalInput(player, input, sizeof input);
        }
        uint8_t inputs[KitTestGame::kInputSize * 2];
        session.SyncInput(inputs, sizeof inputs, nullptr);
        game.Step(inputs);
        session.IncrementFrame();
    }
}
