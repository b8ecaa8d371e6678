#include "network/rollback/netplay.h"

#include <atomic>
#include <mutex>

#include "librariesandsdks/ggpo/timesync.h"
#include "network/match/matchnotice.h"
#include "network/match/matchsessioncontext.h"

bool TakeRollbackWaitFrame()
{
    return GetWaitFrameSpreader().Take();
}

bool IsMatchLayerRunning()
{
    return MatchSessionContext().layerRunning;
}

void SetMatchLayerRunning(bool running)
{
    MatchSessionContext().layerRunning = running;
}

void LockMatchLayer()
{
    MatchSessionContext().layerMutex.lock();
}

void UnlockMatchLayer()
{
    MatchSessionContext().layerMutex.unlock();
}

void AdvanceNetplayClock() {}
void UpdateNetworkNotice() { StepMatchNotice(); }

void ReleaseNetworkTables() {}
