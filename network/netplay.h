// The match layer as the frame drives it: wait frames of an online match, the netplay clock under
// the layer's mutex, the per-frame network update, the web-API job poll, the network notice, the
// reliable channels' rings and the tables released at exit. No match runs until the layer exists.
#pragma once

#include <cstdint>

struct WaitFrameSpreading {
    int32_t dueWaitFrames = 0;
    int32_t spreadingCounter = 0;
    int32_t spreadingInterval = 0;
    int32_t recommendedCount = 0;
    int32_t matchRunning = 0;
};
WaitFrameSpreading& GetWaitFrameSpreading();
void SpreadWaitFrames();

bool IsMatchLayerRunning();
void LockMatchLayer();
void UnlockMatchLayer();
void AdvanceNetplayClock();

void PerFrameNetworkUpdate();
void PollWebApiJobs();
void UpdateNetworkNotice();

class CReliableChannel {
public:
    // Sizes the rings of every channel: two of (128, 48), nine of (128, 512), one of (128, 128).
    static void InitAllRings();
    void InitRings(int32_t window, int32_t count);
    [[nodiscard]] int32_t Window() const { return window_; }
    [[nodiscard]] int32_t Count() const { return count_; }

private:
    int32_t window_ = 0;
    int32_t count_ = 0;
};
void ResetRttProbeRing();

void ReleaseNetworkTables();
void CloseNetworkDialog();
void ClearNetworkDialogTable();
void ClearNetworkDialogKeyTable();
