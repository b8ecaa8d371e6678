#include "network/rollback/netplay.h"

#include <atomic>
#include <mutex>

#include "librariesandsdks/ggpo/timesync.h"
#include "network/match/matchnotice.h"

namespace {
std::atomic<bool> g_matchRunning{false};
std::mutex g_matchMutex;
}  // namespace

void SpreadWaitFrames(uint32_t frames)
{
    GetWaitFrameSpreader().Spread(frames);
}

bool TakeRollbackWaitFrame()
{
    return GetWaitFrameSpreader().Take();
}

void ResetWaitFrameSpreading()
{
    GetWaitFrameSpreader().Reset();
}

bool IsMatchLayerRunning()
{
    return g_matchRunning;
}

void SetMatchLayerRunning(bool running)
{
    g_matchRunning = running;
}

void LockMatchLayer()
{
    g_matchMutex.lock();
}

void UnlockMatchLayer()
{
    g_matchMutex.unlock();
}

void AdvanceNetplayClock() {}
void UpdateNetworkNotice() { StepMatchNotice(); }

void ReleaseNetworkTables() {}
