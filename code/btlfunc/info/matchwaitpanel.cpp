#include "code/btlfunc/info/matchwaitpanel.h"

#include <cstdio>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/btlfunc/info/btlplaymode.h"
#include "code/padinput/padstate.h"
#include "code/btlfunc/world/btlservices.h"

namespace {

constexpr int32_t kHeldPause = 255;
// Start and the four buttons.
constexpr uint32_t kFastForwardMask = 256u | 1u | 2u | 4u | 8u;

}  // namespace

int32_t StepMatchWaitFastForward(MATCH_WAIT_PANEL& panel, bool allHeld)
{
    int32_t& holdCount = panel.words[0];
    int32_t& speedLevel = panel.words[1];
    if (!allHeld) {
        holdCount = 0;
        speedLevel = 0;
        return 1;
    }
    ++holdCount;
    if (holdCount > 300) return speedLevel = 3, 180;
    if (holdCount > 180) return speedLevel = 2, 60;
    if (holdCount > 60) return speedLevel = 1, 20;
    return 1;
}

// The scene ids the panel reacts to: the win demo (the panel stays) and the versus load.
constexpr int32_t kWaitPanelWinDemoScene = 12;
constexpr int32_t kWaitPanelVersusLoadScene = 15;

bool StepMatchWaitPanel(MATCH_WAIT_PANEL& panel, int32_t sceneId, bool challengerJoined, bool allHeld)
{
    if (sceneId == kWaitPanelWinDemoScene) return false;
    if (sceneId == kWaitPanelVersusLoadScene) {
        if (panel.running != 0) {
            panel.running = kHeldPause;
            return false;
        }
    } else if (panel.running == kHeldPause) {
        panel.running = 0;
    }
    if (challengerJoined) return false;
    const int32_t step = StepMatchWaitFastForward(panel, allHeld);
    panel.remainingFrames -= step;
    if (panel.remainingFrames >= 0) return false;
    panel.remainingFrames = 0;
    return true;
}

std::string MatchWaitTimeText(int32_t remainFrames)
{
    const int32_t frames = remainFrames < 0 ? 0 : remainFrames;
    const int32_t seconds = frames / 60 + (frames % 60 != 0 ? 1 : 0);
    char text[32];
    std::snprintf(text, sizeof text, "Time %02d:%02d", seconds / 60, seconds % 60);
    return text;
}

void UpdateAcTrainingClock()
{
    if (GetBtlStatus().battleMode != 0 || GetBtlStatus().playKind != 1) return;
    BATTLE_PC_INFO& info = GetLocalPcInfo();
    if (info.matchWord == 0) return;
    bool allHeld = false;
    const int32_t pad = GetPlayerPad(info.acTraining.ownerSide);
    if (pad >= 0) {
        CPadState state;
        state.ReadPad(pad, 0);
        allHeld = true;
        for (uint32_t bit = 0; bit < 32; ++bit)
            if ((kFastForwardMask >> bit & 1u) != 0 && !state.Test(1u << bit, 0)) allHeld = false;
    }
    StepMatchWaitPanel(info.acTraining, BattleSceneId(), false, allHeld);
}
