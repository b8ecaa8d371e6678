/*
 * Runs the synchronised start as states of the context's control record: a moment is agreed on the
 * performance counter, then polled until it is less than a frame away and slept out.
 */
#include "network/match/matchlayercontrol.h"

#include <chrono>
#include <thread>

#include "host/clock.h"

namespace {

constexpr int64_t kFrameMicroseconds = 16666;

int64_t MicrosecondsUntil(int64_t moment)
{
    const int64_t frequency = host::QueryPerformanceFrequency();
    // Without a usable counter no time is left, so an agreed start is reached at once.
    if (frequency <= 0) return 0;
    const int64_t ticks = moment - host::QueryPerformanceCounter();
    return ticks * 1000000 / frequency;
}

}  // namespace

bool ReachSyncStart()
{
    int32_t none = MatchLayerControl::kSyncNone;
    // The exchange changes only the none state, so an agreed moment is kept and waited for.
    GetMatchLayerControl().syncStartState.compare_exchange_strong(none, MatchLayerControl::kSyncStarted);
    return !WaitSyncStart();
}

bool WaitSyncStart()
{
    MatchLayerControl& control = GetMatchLayerControl();
    switch (control.syncStartState.load()) {
    case MatchLayerControl::kSyncAgreed: {
        const int64_t remaining = MicrosecondsUntil(control.syncStartMoment.load());
        // With 20000 microseconds left this frame still waits; a frame later about 3334 are left
        // and are slept out.
        if (remaining >= kFrameMicroseconds) return true;
        if (remaining > 0) std::this_thread::sleep_for(std::chrono::microseconds(remaining));
        control.syncStartState = MatchLayerControl::kSyncStarted;
        return false;
    }
    case MatchLayerControl::kSyncStarted: return false;
    default: return true;
    }
}

void AgreeSyncStart(int64_t microseconds)
{
    const int64_t frequency = host::QueryPerformanceFrequency();
    MatchLayerControl& control = GetMatchLayerControl();
    // The moment is stored before the state, so a thread that sees kSyncAgreed also sees this
    // moment.
    control.syncStartMoment = host::QueryPerformanceCounter() + microseconds * frequency / 1000000;
    control.syncStartState = MatchLayerControl::kSyncAgreed;
}
