// The kit's poll: each pump calls every loop sink (the network endpoints). It never waits.
#pragma once

#include <cstdint>
#include <functional>

class IPollSink {
public:
    virtual ~IPollSink() = default;
    virtual bool OnLoopPoll() { return true; }
};

class Poll {
public:
    static constexpr int kMaxSinks = 48;
    using Clock = std::function<uint64_t()>;

    explicit Poll(Clock clock) : clock_(std::move(clock)) {}
    void RegisterLoop(IPollSink* sink)
    {
        if (loopCount_ < kMaxSinks) loopSinks_[loopCount_++] = sink;
    }
    void Unregister(IPollSink* sink);
    // False when a sink asked to stop.
    bool Pump();
    [[nodiscard]] uint64_t Now() const { return clock_(); }

private:
    Clock clock_;
    IPollSink* loopSinks_[kMaxSinks] = {};
    int loopCount_ = 0;
};
