#include "network/rollback/netplay.h"

#include <atomic>
#include <mutex>

#include "librariesandsdks/ggpo/timesync.h"
#include "network/match/matchnotice.h"
#include "network/match/matchsessioncontext.h"
#include "network/transport/packetlayer.h"

bool TakeRollbackWaitFrame()
{
    return GetWaitFrameSpreader().Take();
}

bool IsMatchLayerRunning()
{
    // The match layer runs from the network layer's start, which starts its receive thread, to the
    // network layer's shut-down, which stops it.
    return IsNetworkReceiveThreadRunning();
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
