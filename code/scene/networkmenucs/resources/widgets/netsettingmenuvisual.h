// The look of a short vertical menu of up to eight text options (the root menus of the online
// matches): the option texts slide in from the left and fade in, a highlight window follows the
// highlighted option, the help window shows that option's help text, the option markers animate
// and the key guide shows the menu's guide. Leaving closes the parts or fades the screen to black.
// The owner opens it with the texts, calls Update with the highlighted option every frame, draws
// it, and draws the highlight window from `window`.
#pragma once

#include <cstdint>
#include <string>

#include "code/scene/networkmenucs/resources/widgets/netinfowindow.h"
#include "code/scene_sub/netwidgets/netconfigwindow.h"
#include "code/scene_sub/netwidgets/neteightitemlist.h"
#include "code/scene_sub/netwidgets/posmover.h"

class CNetworkMenuHelpBar;

struct CNetworkSettingMenuOption {
    // 1 appearing, 2 shown, 3 disappearing, 4 gone (1-3 drawn).
    int32_t state = 0;
    int32_t dimmed = 0;
    int32_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    std::string text;
    CPosMover xMover;
    CPosMover alphaMover;
};

class CNetworkSettingMenuVisual {
public:
    static constexpr int32_t kMaxOptions = 8;
    // 0 idle, 1 shown, 2 closing, 3 closed, 4 fading out, 5 faded (black).
    int32_t state = 0;
    int32_t guideCloseMode = 0;
    uint8_t closeRequest = 0;
    uint8_t spareRequest = 0;
    uint8_t fadeRequest = 0;
    // The option list: 1 opening, 2 shown, 3 closing, 4 closed.
    int32_t listState = 0;
    uint8_t listCloseRequest = 0;
    int32_t optionCount = 0;
    CNetworkSettingMenuOption options[kMaxOptions];
    CNetworkConfigMenuWindow window;
    CNetworkMenuHelpBar* guideBar = nullptr;
    CNetworkMenuInfoWindow helpWindow;
    CNetworkEightItemList itemList;
    int32_t highlighted = 0;

    CNetworkSettingMenuVisual() { Reset(); }
    CNetworkSettingMenuVisual(const CNetworkSettingMenuVisual&) = delete;
    CNetworkSettingMenuVisual& operator=(const CNetworkSettingMenuVisual&) = delete;

    void Reset();
    void Clear();
    void Open(int32_t menuKind, CNetworkMenuHelpBar* bar, int32_t option, int32_t count, const std::string* texts);
    // Back to state 1 with the highlight restarted (the menu is in front again).
    void Reopen(int32_t menuKind, CNetworkMenuHelpBar* bar);
    // False only in states 0, 3 and 5.
    bool Update(int32_t option);
    void Draw();
    // The highlight window behind the highlighted option, from the window animator's main layer
    // (its place, alpha and priority); the owner draws it with the visual, in states 1, 2 and 4.
    void DrawHighlightWindow() const;
    void DimAllBut(int32_t option);
    void UndimAll();
    void RequestClose(int32_t closeMode, uint8_t spare)
    {
        closeRequest = 1;
        guideCloseMode = closeMode;
        spareRequest = spare;
    }
    void RequestFadeOut() { fadeRequest = 1; }
    // The highlight window's y for an option.
    [[nodiscard]] static int32_t HighlightY(int32_t option) { return 80 + 48 * option; }
    // The window's band: from the window's x + 30, 420 x 44, in a light blue that the window's
    // alpha scales to at most 0x80.
    static constexpr int32_t kHighlightLeft = 30, kHighlightWidth = 420, kHighlightHeight = 44;
    static constexpr uint32_t kHighlightColour = 0x4080E0u, kHighlightMaxAlpha = 0x80u;

private:
    void ShowGuide(int32_t menuKind);
    void StepOptions();
    void DrawOptions();
    void CloseParts();
};
