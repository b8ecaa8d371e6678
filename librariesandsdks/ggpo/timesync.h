// Frame advantage per endpoint and its wait recommendation, and the wait-frame spreader that turns
// a recommendation into single wait frames spread over the following frames.
#pragma once

#include <cstdint>

#include "librariesandsdks/ggpo/gameinput.h"

class TimeSync {
public:
    static constexpr int kFrameWindowSize = 40;

    void AdvanceFrame(const GameInput& input, int localAdvantage, int remoteAdvantage);
    // (remote mean - local mean) truncated; 0 below 3 or when not ahead, at most 9.
    [[nodiscard]] int RecommendFrameDelay() const;

private:
    int local_[kFrameWindowSize] = {};
    int remote_[kFrameWindowSize] = {};
};

struct WaitFrameSpreader {
    uint32_t spreadAmount = 0;
    uint32_t waitsLeft = 0;
    uint32_t interval = 0;
    uint32_t countdown = 0;

    void Reset() { *this = WaitFrameSpreader(); }
    // Starts a window of n wait frames (averaged down with a larger previous amount).
    void Spread(uint32_t n);
    // One frame's question: is this a wait frame?
    bool Take();
};

// The one spreader of the program.
WaitFrameSpreader& GetWaitFrameSpreader();
