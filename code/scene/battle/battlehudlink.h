// The battle's HUD neighbour in the running program: the announcers' finish and winner calls, the
// cockpit's new win marks, the cut-in blackout's state, the round flow's screen fade and the rank
// result panel, and the overlays the program draws over the battle (the demo logo, the match
// layer's overlays and the frame-end step).
#pragma once

#include "code/btlfunc/world/btlservices.h"

class CBattleWorld;

class CBattleHudLink final : public IBattleHudServices {
public:
    void DrawDemoLogo() override;
    void DrawMatchOverlays() override;
    void FinalOverlays() override;
    // A cut-in blackout request is being shown.
    bool IsCutInActive() override;
    void ResetCutIn() override;
    // The finish announcer takes the call kind and the finishing move's "no announce" word (a
    // non-zero word builds a silent call of the same length) and starts.
    void StartFinishCall(int32_t kind, int32_t finisherId) override;
    bool FinishCallDone() override;
    void MarkFinishCallDone() override;
    void RampShownPoints(int32_t endFrames) override;
    // The winner announcer's record: kind (1 a winner, 4 a draw, 0 none), side, the winner's
    // character (whose name the call's voice says) and the perfect flag.
    void SetWinnerCall(int32_t kind, int32_t side, int32_t chara, int32_t perfect) override;
    void StartWinnerCall() override;
    bool WinnerCallDone() override;
    // Every recorded mark counts as shown; the cockpit animates the marks it did not show yet.
    void ShowNewWinMarks(bool animate) override;
    void DrawScreenFade(uint32_t argb) override;
    void DrawRankPanelSide(const RANK_PANEL_SIDE& side) override;
};

// Makes the HUD the battle's HUD neighbour.
void ConnectBattleHud(CBattleWorld& battle);
