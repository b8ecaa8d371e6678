// The kit's poll: each pump calls the message sinks, the periodic sinks whose interval has passed
// and the loop sinks. It never waits.
#pragma once

#include <cstdint>
#include <functional>

class IPollSink {
public:
    virtual ~IPollSink() = default;
    virtual bool OnMsgPoll() { return true; }
    virtual bool OnPeriodicPoll(uint64_t) { return true; }
    virtual bool OnLoopPoll() { return true; }
};

class Poll {
public:
    static constexpr int kMaxSinks = 48;
    using Clock = std::function<uint64_t()>;

    explicit Poll(Clock clock) : clock_(std::move(clock)) {}
    void RegisterMsgLoop(IPollSink* sink) { Add(msgSinks_, msgCount_, sink); }
    void RegisterLoop(IPollSink* sink) { Add(loopSinks_, loopCount_, sink); }
    void RegisterPeriodic(IPollSink* sink, uint64_t interval);
    void Unregister(IPollSink* sink);
    // False when a sink asked to stop.
    bool Pump();
    [[nodiscard]] uint64_t Now() const { return clock_(); }

private:
    static void Add(IPollSink** list, int& count, IPollSink* sink)
    {
        if (count < kMaxSinks) list[count++] = sink;
    }
    struct Periodic {
        IPollSink* sink;
        uint64_t interval;
        uint64_t last;
    };
    Clock clock_;
    bool started_ = false;
    uint64_t start_ = 0;
    IPollSink* msgSinks_[kMaxSinks] = {};
    int msgCount_ = 0;
    IPollSink* loopSinks_[kMaxSinks] = {};
    int loopCount_ = 0;
    Periodic periodic_[kMaxSinks] = {};
    int periodicCount_ = 0;
};
