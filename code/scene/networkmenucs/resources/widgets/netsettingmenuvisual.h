// The look of a short vertical menu of up to eight text options (the root menus of the online
// matches): the option texts slide in from the left and fade in, a highlight window follows the
// highlighted option, the help window shows that option's help text, the option markers animate
// and the key guide shows the menu's guide. Leaving closes the parts or fades the screen to black.
// The owner opens it with the texts, calls Update with the highlighted option every frame, draws
// it, and draws the highlight window from `window`.
#pragma once

#include <cstdint>
#include <string>

#include "code/panimanager/pani_frame.h"
#include "code/scene/networkmenucs/resources/widgets/netinfowindow.h"
#include "code/scene/networkmenucs/resources/widgets/netmenuvisualstate.h"
#include "code/scene_sub/netwidgets/netconfigwindow.h"
#include "code/scene_sub/netwidgets/neteightitemlist.h"
#include "code/scene_sub/netwidgets/posmover.h"

class CNetworkMenuHelpBar;

enum class SettingOptionState : int32_t { kUnset, kAppearing, kShown, kDisappearing, kGone };
enum class SettingOptionListState : int32_t { kIdle, kOpening, kShown, kClosing, kClosed };

struct CNetworkSettingMenuOption {
    using enum SettingOptionState;
    SettingOptionState state = kUnset;
    int32_t dimmed = 0;
    int32_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    std::string text;
    CPosMover xMover;
    CPosMover alphaMover;

    // Drawn from the start of its appearance to the end of its fade-out.
    [[nodiscard]] bool IsDrawn() const { return state == kAppearing || state == kShown || state == kDisappearing; }
};

class CNetworkSettingMenuVisual {
public:
    static constexpr int32_t kMaxOptions = 8;
    using enum MenuVisualState;
    MenuVisualState state = kIdle;
    int32_t guideCloseMode = 0;
    uint8_t closeRequest = 0;
    uint8_t spareRequest = 0;
    uint8_t fadeRequest = 0;
    SettingOptionListState listState = SettingOptionListState::kIdle;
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
    void Open(NetworkMenuInfoSource menuKind, CNetworkMenuHelpBar* bar, int32_t option, int32_t count, const std::string* texts);
    // Shown again with the highlight restarted (the menu is in front again).
    void Reopen(NetworkMenuInfoSource menuKind, CNetworkMenuHelpBar* bar);
    // False only while idle, closed or faded.
    bool Update(int32_t option);
    void Draw();
    // The highlight window behind the highlighted option: one picture per part of the window
    // animator (the lit bar of the main part, the resting bar of the panel part under it, the bar
    // of the sub-window part), each at its part's place, alpha and priority; the owner draws it
    // with the visual while shown, closing or fading out.
    void DrawHighlightWindow();
    // Where a part's picture stands now and how it shows.
    struct HighlightPlacement {
        int32_t x = 0, y = 0;
        int32_t alpha = 0;
        int32_t priority = 0;
        [[nodiscard]] bool Shown() const { return alpha > 0; }
    };
    [[nodiscard]] HighlightPlacement HighlightPartPlacement(int32_t part) const;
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
    // The parts' bars start 30 pixels right of the window's x and stand on the middle of its
    // 44-pixel band.
    static constexpr int32_t kHighlightLeft = 30, kHighlightHeight = 44;

private:
    void ShowGuide(NetworkMenuInfoSource menuKind);
    void StepOptions();
    void DrawOptions();
    void CloseParts();
    void BuildHighlightParts();

    // The pictures of the three parts, built from the shared cursor animation data.
    CPaniData_AnimeManager highlightParts_;
};
