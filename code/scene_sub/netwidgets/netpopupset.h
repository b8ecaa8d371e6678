// The player-card popups of the online menus: one of four cards shown at a fixed place, switched
// with a slide-and-fade (the shown card slides right and fades out, then the next slides in from
// the right and fades in). A popup shows its own card slot of the online menu's card cache when
// that slot is loaded, otherwise a fallback slot.
#pragma once

#include <cstdint>

#include "code/scene_sub/netwidgets/posmover.h"

// The online menu's player-card cache as the popups use it; installed by the cache's owner.
// Without it no card is drawn.
struct NetworkPopupCardCache {
    bool (*isLoaded)(int32_t slot) = nullptr;
    void (*draw)(int32_t slot, int32_t x, int32_t y, int32_t alpha, int32_t layer) = nullptr;
    // Restarts the card's own animation.
    void (*resetAnimation)(int32_t slot) = nullptr;
};
void SetNetworkPopupCardCache(const NetworkPopupCardCache& cache);

// The four popups, one card each: the plain card and the cards of the casual-match, rank-match
// and player-match entries of the top menu.
enum NetworkCardPopup : int32_t {
    kPlainCardPopup = 0,
    kRankMatchPopup = 1,
    kPlayerMatchPopup = 2,
    kCasualMatchPopup = 3,
};

// The popup of a top-menu entry, and a popup's card and fallback slots.
[[nodiscard]] int32_t PopupOfMenuEntry(int32_t entry);
[[nodiscard]] int32_t PopupCardSlot(int32_t index);
[[nodiscard]] int32_t PopupFallbackSlot(int32_t index);

enum class PopupPanelState : int32_t { kIdle, kSlidingIn, kShown, kSlidingOut, kGone };

struct CNetworkMenuPopupPanel {
    using enum PopupPanelState;
    PopupPanelState state = kIdle;
    int32_t cardSlot = 0;
    int32_t fallbackSlot = 4;
    int32_t x = 0;
    int32_t y = 0;
    bool closeRequest = false;
    bool finalClose = false;
    CPowPosMover xMover;
    CPowPosMover alphaMover;

    void Clear();
    void Close();
    void Step();
    void Draw(int32_t layer) const;
    [[nodiscard]] bool InMotion() const { return state == kSlidingIn || state == kShown || state == kSlidingOut; }
};

enum class PopupSetState : int32_t {
    kIdle,
    kOpening,
    kShown,
    // The shown popup slides out before the next opens or the set closes.
    kSlidingOut,
    kClosed,
};

class CNetworkMenuPopupSet {
public:
    static constexpr int32_t kPopupX = 755;
    static constexpr int32_t kPopupY = 415;

    using enum PopupSetState;
    PopupSetState state = kIdle;
    int32_t current = -1;
    CNetworkMenuPopupPanel panels[4];
    int32_t next = -1;
    bool switchRequest = false;
    int32_t closing = -1;
    bool closeAllRequest = false;
    int32_t x = 0;
    int32_t y = 0;

    CNetworkMenuPopupSet() { Reset(); }

    void ClearPanels();
    void Reset();
    // Opens the popup of a top-menu entry.
    void Open(int32_t menuEntry);
    // A switch to another entry's popup waits until the shown popup has slid out.
    void RequestSwitch(int32_t menuEntry);
    void RequestClose() { closeAllRequest = true; }
    void Update();
    void Draw(int32_t layer) const;
    [[nodiscard]] bool IsShowing() const { return state == kOpening || state == kShown || state == kSlidingOut; }
    [[nodiscard]] bool IsClosed() const { return state == kIdle || state == kClosed; }
    void DrawPanels(int32_t layer) const;
    void OpenPanel(int32_t index, int32_t atX, int32_t atY, int32_t card, int32_t fallback);
    void StepPanels();
};

// The online menu's one popup set, and its reset when the online menu starts afresh.
CNetworkMenuPopupSet& GetNetworkMenuPopupSet();
void ResetMenuPopupGlobals();
