// Small timing facilities of the match layer: the performance counter, a periodic wait counter
// that fires once per period and carries the rounding error of the period forward, the network
// idle thread and the match series tally.
#pragma once

#include <cstdint>
#include <functional>

// The performance counter. Tests may put a source of their own in its place (frequency and a
// reading function); null restores the machine's.
bool InitPerformanceCounter();
int64_t ReadPerformanceCounter();
int64_t PerformanceFrequency();
int64_t CounterDifference(int64_t earlier, int64_t later);
void SetPerformanceCounterSource(int64_t frequency, std::function<int64_t()> read);
// Microseconds of the counter.
int64_t PerformanceMicroseconds();

class CNetworkWaitCounter {
public:
    virtual ~CNetworkWaitCounter() = default;
    // Fires `count` times a `rate`-per-second period; false when rate < 1.
    bool Start(int64_t count, int64_t rate);
    bool StartOneSecond();
    // True once per period.
    bool Tick();

    [[nodiscard]] int64_t Period() const { return period_; }
    [[nodiscard]] float Correction() const { return correction_; }

private:
    int64_t last_ = 0;
    int64_t accumulated_ = 0;
    int64_t period_ = 0;
    float correction_ = 0;
    float carried_ = 0;
};

void StartNetworkIdleThread();
void StopNetworkIdleThread();
bool IsNetworkIdleThreadRunning();
// True while the thread still runs; once it ended, joins it and answers false.
bool JoinNetworkIdleThread();

struct SeriesTally {
    int32_t games = 0;  // -1 switches the tally off
    int32_t wins[2] = {};
    int32_t streak = 0;
    int32_t bestStreak[2] = {};
    int32_t lastWinner = -1;
};
// The match session context's tally (matchcontextrecords.cpp).
SeriesTally& GetSeriesTally();
void RecordSeriesWinner(int32_t winner);
void ClearSeriesTally();
