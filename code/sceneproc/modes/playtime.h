// Play-time accounting: game modes start a category stopwatch when play begins and report the end
// of play with a small record; the elapsed whole seconds and the play counts go into the play-time
// save block, and the record blocks are written to their files.
#pragma once

#include <cstdint>

// The clock the stopwatches read: ticks and ticks per second.
class CPlayTimeClock {
public:
    virtual ~CPlayTimeClock() = default;
    virtual int64_t Now() = 0;
    virtual int64_t Frequency() = 0;
};
// The performance counter.
CPlayTimeClock& GetPerformanceCounterClock();

// What a mode reports at the end of play: five ints in this order.
struct PLAY_TIME_RECORD {
    int32_t stopCategory[3] = {0, 0, 0};
    int32_t playsA = 0;
    int32_t playsB = 0;
};

class CPlayTimeAccounting {
public:
    static constexpr int kCategoryCount = 3;
    explicit CPlayTimeAccounting(CPlayTimeClock& clock) : clock_(&clock) {}

    // Starts the total stopwatch and the category's stopwatch, each only when not running.
    void StartPlayTimer(int32_t category);
    // Adds elapsed seconds and counts to the play-time save block; 1.
    int32_t UpdatePlayTime(const PLAY_TIME_RECORD& record);
    // UpdatePlayTime with {stop that category, plays of kind A = 1}.
    void StopPlayCategory(int32_t category);
    // UpdatePlayTime with {stop category 2, plays of kind B = 1}.
    void StopPlayCategory2();

    [[nodiscard]] bool IsTotalRunning() const { return total_.running; }
    [[nodiscard]] bool IsCategoryRunning(int32_t category) const;
    // Back to the state at program load: every stopwatch reset and not running.
    void Reset();

private:
    struct Stopwatch {
        bool running = false;
        int64_t start = 0;
    };
    void Restart(Stopwatch& watch);
    // Whole seconds since the last reset; 0 when not running.
    uint32_t ElapsedSeconds(const Stopwatch& watch);

    CPlayTimeClock* clock_;
    Stopwatch total_;
    Stopwatch categories_[kCategoryCount];
};

// The accounting of the run, on the performance counter.
CPlayTimeAccounting& GetPlayTimeAccounting();
void StartPlayTimer(int32_t category);
int32_t UpdatePlayTime(const PLAY_TIME_RECORD& record);
void StopPlayCategory(int32_t category);
void StopPlayCategory2();
