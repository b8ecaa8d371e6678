/*
 * Turns start calls and end-of-play records into whole seconds and play counts in the play-time
 * save block. A stopwatch stores just its start tick, so nothing accumulates until UpdatePlayTime
 * reads the clock, adds the difference and resets the watch. Categories 0 and 1 are paid out
 * through the shared total stopwatch, category 2 through its own. The two stop methods build a
 * record and hand it to UpdatePlayTime, and the free functions at the end forward to one shared
 * accounting object.
 */
#include "code/sceneproc/modes/playtime.h"

#include "code/savedata/recordblocks.h"
#include "host/clock.h"

namespace {

class CPerformanceCounterClock final : public CPlayTimeClock {
public:
    int64_t Now() override { return host::QueryPerformanceCounter(); }
    int64_t Frequency() override { return host::QueryPerformanceFrequency(); }
};

// Guards the index into categories_: callers pass any int, and only 0 to 2 have a stopwatch.
bool IsCategory(int32_t category)
{
    return category >= 0 && category < CPlayTimeAccounting::kCategoryCount;
}

}  // namespace

CPlayTimeClock& GetPerformanceCounterClock()
{
    static CPerformanceCounterClock clock;
    return clock;
}

void CPlayTimeAccounting::Restart(Stopwatch& watch)
{
    watch.running = true;
    watch.start = clock_->Now();
}

// Integer division drops the fraction, so 15700 ticks at 1000 per second give 15. A stopped watch,
// a frequency of 0 or less, or a clock that went backwards gives 0.
uint32_t CPlayTimeAccounting::ElapsedSeconds(const Stopwatch& watch)
{
    const int64_t frequency = clock_->Frequency();
    if (!watch.running || frequency <= 0) {
        return 0;
    }
    const int64_t ticks = clock_->Now() - watch.start;
    return ticks > 0 ? static_cast<uint32_t>(ticks / frequency) : 0;
}

bool CPlayTimeAccounting::IsCategoryRunning(int32_t category) const
{
    return IsCategory(category) && categories_[category].running;
}

void CPlayTimeAccounting::Reset()
{
    total_ = Stopwatch{};
    for (Stopwatch& watch : categories_) {
        watch = Stopwatch{};
    }
}

void CPlayTimeAccounting::StartPlayTimer(int32_t category)
{
    if (!total_.running) {
        Restart(total_);
    }
    // An out-of-range category starts no stopwatch of its own, though the total has already been
    // started above.
    if (IsCategory(category) && !categories_[category].running) {
        Restart(categories_[category]);
    }
}

int32_t CPlayTimeAccounting::UpdatePlayTime(const PLAY_TIME_RECORD& record)
{
    PlayTimeBlock& block = GetSaveDataPlayTime().record;
    if (record.stopCategory[0] != 0 || record.stopCategory[1] != 0) {
        for (int i = 0; i < 2; ++i) {
            // Both watches are cleared on either stop. One that was running and is not being
            // stopped starts again from now, in step with the total.
            const bool wasRunning = categories_[i].running;
            categories_[i] = Stopwatch{};
            if (wasRunning && record.stopCategory[i] == 0) {
                Restart(categories_[i]);
            }
        }
        // Counters wrap as the 32-bit fields of the save block do.
        block.playSeconds += ElapsedSeconds(total_);
        // The seconds so far are in the block, so the total must start afresh or the next stop
        // would add them again.
        total_ = Stopwatch{};
        if (categories_[0].running || categories_[1].running) {
            Restart(total_);
        }
    }
    if (record.stopCategory[2] != 0) {
        block.vsPlaySeconds += ElapsedSeconds(categories_[2]);
        categories_[2] = Stopwatch{};
    }
    if (record.playsA > 0) {
        block.playCount += static_cast<uint32_t>(record.playsA);
    }
    if (record.playsB > 0) {
        block.vsPlayCount += static_cast<uint32_t>(record.playsB);
    }
    // Tests for nonzero, not positive: a count of -3 adds nothing above but still causes the
    // writes.
    const bool anySet = record.stopCategory[0] != 0 || record.stopCategory[1] != 0 ||
                        record.stopCategory[2] != 0 || record.playsA != 0 || record.playsB != 0;
    if (anySet) {
        GetSaveDataPlayTime().Write();
        GetSaveDataScoreRank().Write();
        GetSaveDataVsWinRank().Write();
        GetSaveDataCharaResult().Write();
    }
    return 1;
}

void CPlayTimeAccounting::StopPlayCategory(int32_t category)
{
    PLAY_TIME_RECORD record;
    // With an invalid category no stop flag is set, yet the play is still counted and the blocks
    // written.
    if (IsCategory(category)) {
        record.stopCategory[category] = 1;
    }
    record.playsA = 1;
    UpdatePlayTime(record);
}

void CPlayTimeAccounting::StopPlayCategory2()
{
    PLAY_TIME_RECORD record;
    record.stopCategory[2] = 1;
    record.playsB = 1;
    UpdatePlayTime(record);
}

CPlayTimeAccounting& GetPlayTimeAccounting()
{
    // The accounting keeps a pointer to the clock, which is a function-local static too and so
    // outlives every call made through it.
    static CPlayTimeAccounting accounting(GetPerformanceCounterClock());
    return accounting;
}

void StartPlayTimer(int32_t category) { GetPlayTimeAccounting().StartPlayTimer(category); }
int32_t UpdatePlayTime(const PLAY_TIME_RECORD& record) { return GetPlayTimeAccounting().UpdatePlayTime(record); }
void StopPlayCategory(int32_t category) { GetPlayTimeAccounting().StopPlayCategory(category); }
void StopPlayCategory2() { GetPlayTimeAccounting().StopPlayCategory2(); }
