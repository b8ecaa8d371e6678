#include "librariesandsdks/ggpo/poll.h"

void Poll::RegisterPeriodic(IPollSink* sink, uint64_t interval)
{
    if (periodicCount_ < kMaxSinks) periodic_[periodicCount_++] = {sink, interval, 0};
}

void Poll::Unregister(IPollSink* sink)
{
    auto drop = [sink](IPollSink** list, int& count) {
        for (int i = 0; i < count;) {
            if (list[i] == sink) {
                list[i] = list[--count];
            } else {
                ++i;
            }
        }
    };
    drop(msgSinks_, msgCount_);
    drop(loopSinks_, loopCount_);
    for (int i = 0; i < periodicCount_;) {
        if (periodic_[i].sink == sink) {
            periodic_[i] = periodic_[--periodicCount_];
        } else {
            ++i;
        }
    }
}

bool Poll::Pump()
{
    bool keepGoing = true;
    const uint64_t now = clock_();
    if (!started_) {
        started_ = true;
        start_ = now;
    }
    const uint64_t elapsed = now - start_;
    for (int i = 0; i < msgCount_; ++i) keepGoing = msgSinks_[i]->OnMsgPoll() && keepGoing;
    for (int i = 0; i < periodicCount_; ++i) {
        Periodic& p = periodic_[i];
        if (p.interval && elapsed >= p.last + p.interval) {
            p.last = elapsed / p.interval * p.interval;
            keepGoing = p.sink->OnPeriodicPoll(elapsed) && keepGoing;
        }
    }
    for (int i = 0; i < loopCount_; ++i) keepGoing = loopSinks_[i]->OnLoopPoll() && keepGoing;
    return keepGoing;
}
