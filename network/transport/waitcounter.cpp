/*
 * Reads a tick counter, from the host's clock or a source set in its place, and builds on it a
 * timer that its owner polls: Start fixes the period and the first reading, then Tick adds up the
 * ticks between calls. Apart from that it runs a background thread that only sleeps until told to
 * stop, and keeps wins and streaks of a match series. The counter source and the thread's state
 * are single objects for the program, each behind its own mutex.
 */
#include "network/transport/waitcounter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>

#include "host/clock.h"

namespace {

struct CounterSource {
    std::mutex mutex;
    int64_t frequency = 0;
    std::function<int64_t()> read;
};

// The machine's clock (or a test's in its place): one for the program.
CounterSource& Source()
{
    static CounterSource source;
    return source;
}

struct IdleThread {
    std::mutex mutex;
    bool stop = false;
    std::thread thread;
    bool ended = true;

    // At process exit a running idle thread is stopped and joined before its handle goes.
    ~IdleThread()
    {
        {
            // The lock must be released before the join: the thread takes the same mutex to see
            // the stop flag.
            std::lock_guard lock(mutex);
            stop = true;
        }
        if (thread.joinable()) thread.join();
    }
};

// The network layer's one idle thread, started and joined by the program's network frame.
IdleThread& Idle()
{
    static IdleThread idle;
    return idle;
}

}  // namespace

bool InitPerformanceCounter()
{
    return PerformanceFrequency() > 0;
}

int64_t PerformanceFrequency()
{
    CounterSource& s = Source();
    std::lock_guard lock(s.mutex);
    return s.read ? s.frequency : host::QueryPerformanceFrequency();
}

int64_t ReadPerformanceCounter()
{
    std::function<int64_t()> read;
    {
        CounterSource& s = Source();
        std::lock_guard lock(s.mutex);
        // The function is copied under the lock and called after it, so a source may itself use
        // the counter functions without blocking on the mutex.
        read = s.read;
    }
    return read ? read() : host::QueryPerformanceCounter();
}

void SetPerformanceCounterSource(int64_t frequency, std::function<int64_t()> read)
{
    CounterSource& s = Source();
    std::lock_guard lock(s.mutex);
    s.frequency = frequency;
    s.read = std::move(read);
}

int64_t CounterDifference(int64_t earlier, int64_t later)
{
    // A reading that stands still or goes back gives 0, unlike in Tick, which takes it for a wrap.
    return later > earlier ? later - earlier : 0;
}

int64_t PerformanceMicroseconds()
{
    const int64_t frequency = PerformanceFrequency();
    // At 10000000 ticks a second, a reading of 25000000 gives 2 * 1000000 for the whole seconds
    // plus 500000 for the rest. The frequency is the divisor and must not be 0.
    const int64_t now = ReadPerformanceCounter();
    // Split to keep the product within 64 bits.
    return now / frequency * 1000000 + now % frequency * 1000000 / frequency;
}

bool CNetworkWaitCounter::Start(int64_t count, int64_t rate)
{
    if (rate < 1 || !InitPerformanceCounter()) return false;
    const int64_t frequency = PerformanceFrequency();
    period_ = count * (frequency / rate);
    // The ticks each period loses to the integer division, on the low 32 bits of the values.
    const int32_t f = int32_t(uint32_t(frequency));
    const int32_t r = int32_t(uint32_t(rate));
    // With 10 ticks a second and rate 4 the period is 2 ticks; 2 of the 10 are left over, which
    // makes 0.5 tick per period.
    correction_ = float(std::abs(f - r * (f / r))) / float(r) * float(count);
    last_ = ReadPerformanceCounter();
    accumulated_ = 0;
    carried_ = 0;
    return true;
}

bool CNetworkWaitCounter::StartOneSecond()
{
    if (!InitPerformanceCounter()) {
        last_ = 0;
        return false;
    }
    return Start(1, 1);
}

bool CNetworkWaitCounter::Tick()
{
    const int64_t now = ReadPerformanceCounter();
    int64_t step = 0;
    if (now > last_) {
        step = now - last_;
    } else if (now < last_) {
        // A lower reading counts as a wrap of a 63-bit counter: from 2^63 - 1 to 0 the step is 1.
        // The unsigned arithmetic avoids signed overflow.
        step = int64_t(uint64_t(now) - uint64_t(last_) + (uint64_t(1) << 63));
    }
    last_ = now;
    if (accumulated_ > std::numeric_limits<int64_t>::max() - step) {
        accumulated_ = std::numeric_limits<int64_t>::max();
    } else {
        accumulated_ += step;
    }
    // Only whole carried ticks lengthen a period; the fraction waits. With period 2 and correction
    // 0.5 the firings need 2, 2, 3, 2, 3 ticks, so they settle at 2.5 on average.
    const int64_t c = int64_t(carried_);
    if (accumulated_ < period_ + c) return false;
    accumulated_ -= period_ + c;
    carried_ = correction_ - float(c) + carried_;
    // A late caller gets one firing, not a burst.
    if (accumulated_ > period_) accumulated_ = 0;
    return true;
}

void StartNetworkIdleThread()
{
    IdleThread& idle = Idle();
    std::lock_guard lock(idle.mutex);
    idle.stop = false;
    // Clearing the flag above keeps alive a thread that has not yet seen its stop. One that has
    // ended must first be joined through JoinNetworkIdleThread, or nothing is started here.
    if (idle.thread.joinable()) return;
    idle.ended = false;
    idle.thread = std::thread([&idle] {
        for (;;) {
            {
                std::lock_guard inner(idle.mutex);
                if (idle.stop) {
                    idle.ended = true;
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
}

void StopNetworkIdleThread()
{
    IdleThread& idle = Idle();
    std::lock_guard lock(idle.mutex);
    // Only asks: the thread looks at the flag between sleeps of 100 ms, so callers poll
    // JoinNetworkIdleThread for the end.
    idle.stop = true;
}

bool IsNetworkIdleThreadRunning()
{
    IdleThread& idle = Idle();
    std::lock_guard lock(idle.mutex);
    return idle.thread.joinable() && !idle.ended;
}

bool JoinNetworkIdleThread()
{
    IdleThread& idle = Idle();
    std::unique_lock lock(idle.mutex);
    if (!idle.thread.joinable()) return false;
    if (!idle.ended) return true;
    lock.unlock();
    idle.thread.join();
    return false;
}

void RecordSeriesWinner(int32_t winner)
{
    SeriesTally& t = GetSeriesTally();
    if (t.games == -1) return;
    ++t.games;
    if (winner != 0 && winner != 1) {
        t.lastWinner = -1;
        t.streak = 0;
        return;
    }
    // Winners 0, 0, 1 give streaks 1, 2, 1 and best streaks of 2 and 1. A game with another winner
    // value still counts as played but breaks the streak.
    t.streak = t.lastWinner == winner ? t.streak + 1 : 1;
    t.bestStreak[winner] = std::max(t.bestStreak[winner], t.streak);
    t.lastWinner = winner;
    ++t.wins[winner];
}

void ClearSeriesTally()
{
    SeriesTally& t = GetSeriesTally();
    // This also switches a tally that was off back on, since games returns from -1 to 0.
    t = SeriesTally();
}
