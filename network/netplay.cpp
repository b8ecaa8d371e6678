/*
 * Holds the match layer's shared running flag, lock and reliable channels, and forwards wait-frame
 * calls to the shared spreader. The flag is atomic and is read and written without taking the
 * lock.
 */
#include "network/netplay.h"

#include <atomic>
#include <mutex>

#include "librariesandsdks/ggpo/timesync.h"

namespace {
std::atomic<bool> g_matchRunning{false};
std::mutex g_matchMutex;
CReliableChannel g_channels[12];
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
    // The mutex is not recursive: a thread must not lock twice, and the thread that locked must
    // unlock.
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
    // The window is 128 throughout; the count is 48 for channels 0 and 1, 512 for 2 to 10 and 128
    // for 11. The bound must match the size of g_channels.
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
