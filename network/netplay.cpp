#include "network/netplay.h"

#include <mutex>

namespace {
WaitFrameSpreading g_spreading;
std::mutex g_matchMutex;
CReliableChannel g_channels[12];
}  // namespace

WaitFrameSpreading& GetWaitFrameSpreading()
{
    return g_spreading;
}

void SpreadWaitFrames()
{
    if (g_spreading.recommendedCount > 1 && g_spreading.dueWaitFrames == 0) {
        g_spreading.dueWaitFrames = g_spreading.recommendedCount;
    }
}

bool IsMatchLayerRunning()
{
    return g_spreading.matchRunning != 0;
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
void PerFrameNetworkUpdate() {}
void PollWebApiJobs() {}
void UpdateNetworkNotice() {}

void CReliableChannel::InitAllRings()
{
    for (int i = 0; i < 12; ++i) {
        if (i < 2) {
            g_channels[i].InitRings(128, 48);
        } else if (i < 11) {
            g_channels[i].InitRings(128, 512);
        } else {
            g_channels[i].InitRings(128, 128);
        }
    }
}

void CReliableChannel::InitRings(int32_t window, int32_t count)
{
    window_ = window;
    count_ = count;
}

void ResetRttProbeRing() {}
void ReleaseNetworkTables() {}
void CloseNetworkDialog() {}
void ClearNetworkDialogTable() {}
void ClearNetworkDialogKeyTable() {}
