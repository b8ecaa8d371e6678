// Two small open-and-close parts of the online menu screens: the icon that slides in beside the
// help bar, and the row of page dots at the top centre of the ranking and replay-board lists.
// Both run the panel phases.
#pragma once

#include <cstdint>

#include "code/scene_sub/netwidgets/netpanelphase.h"
#include "code/scene_sub/netwidgets/posmover.h"

class CPaniData_AnimeManager;
struct D3DTEX_ST;

// The help-bar icon's animation set, filled and marked loaded by the online menu resources (on
// their loader thread); until then the icon stands still.
void MarkNetworkHelpBarIconAnimeLoaded();
void ReleaseNetworkHelpBarIconAnime();
[[nodiscard]] bool IsNetworkHelpBarIconAnimeLoaded();

class CNetworkHelpBarIcon {
public:
    NetworkPanelPhase state = NetworkPanelPhase::kInactive;
    int32_t word = 0;
    bool closeRequest = false;
    // The icon's x offset: 200 (out of sight) to 0.
    CPowPosMover slide;

    void Open();
    void Update();
    void RequestClose() { closeRequest = true; }
    void Close();
    void Reset();
};

// The online menus' network parts sheet (page dots, talk bubble, owner mark), set by the online
// menu resources; null draws no dots.
void SetNetworkPartsTexture(D3DTEX_ST* texture);
D3DTEX_ST* GetNetworkPartsTexture();

class CNetworkPageDots {
public:
    NetworkPanelPhase state = NetworkPanelPhase::kInactive;
    int32_t currentPage = 0;
    int32_t count = 0;
    bool closeRequest = false;
    // Its position is the dots' alpha.
    CNetworkMenuCommonMover fade;

    void Open();
    // Back to page 0 of seven dots, then Open.
    void ResetAndOpen();
    void Update();
    void RequestClose() { closeRequest = true; }
    void CloseIfRequested();
    void Close();
    void Reset();
    [[nodiscard]] int32_t Width() const;
    // While on the screen: the dots centred on x 640 at y 112, the current one lit.
    void Draw() const;
};
