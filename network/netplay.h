// The match layer as the frame drives it: wait frames of an online match, the netplay clock under
// the layer's mutex, the per-frame network update, the web-API job poll, the network notice, the
// reliable channels' rings and the tables released at exit. No match runs until the layer exists.
#pragma once

#include <cstdint>

// Wait frames of a rollback match: the session's recommendation is spread over the following
// frames as single wait frames; the battle frame asks once a frame whether this one is a wait
// frame and then runs neither its input update nor its scene step.
void SpreadWaitFrames(uint32_t frames);
bool TakeRollbackWaitFrame();
// Clears the spreader; a session start does so.
void ResetWaitFrameSpreading();

bool IsMatchLayerRunning();
void SetMatchLayerRunning(bool running);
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
