// The help panels of the online setting menus: each shows, under its menu's rows, the three-line
// help text of the highlighted row (and option) and follows the owner's cursor; some switch the
// screen's title header when they open, and the config-list mode's panels end in a full-screen fade.
// The owner opens the panel with its menu, calls Update every frame with the cursor, draws it and
// asks it to close; the fading panels fade the screen to black instead of closing.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/resources/widgets/netinfowindow.h"

enum class MenuPanelState : int32_t { kIdle, kOpening, kShown, kClosing, kClosed, kFading, kFaded };

class CNetworkMenuPanelBase {
public:
    using enum MenuPanelState;
    MenuPanelState state = kIdle;
    uint8_t headerMode = 0;
    uint8_t windowEnabled = 1;
    uint8_t closeRequest = 0;
    uint8_t closeValue = 0;
    int32_t row = 0;
    int32_t option = 0;
    CNetworkMenuInfoWindow helpWindow;

    CNetworkMenuPanelBase(const CNetworkMenuPanelBase&) = delete;
    CNetworkMenuPanelBase& operator=(const CNetworkMenuPanelBase&) = delete;
    virtual ~CNetworkMenuPanelBase() = default;

    void Reset();
    // One frame with the owner's cursor; true while opening, shown or closing.
    bool Update(int32_t cursorRow, int32_t cursorOption);
    // The help window on the panel's layer while opening, shown or closing, when the window is in
    // use.
    void Draw();
    void RequestClose(uint8_t value = 0)
    {
        closeRequest = 1;
        closeValue = value;
    }
    void SetOpening() { state = kOpening; }
    void SetShown() { state = kShown; }
    void SetClosing();
    // Closed at once, its help text dropped.
    void SetClosed();
    void StepAndShow();
    void StepAndClose();
    [[nodiscard]] bool IsClosed() const { return state == kClosed || state == kFaded; }
    [[nodiscard]] bool IsOpen() const { return state == kOpening || state == kShown || state == kClosing; }

protected:
    struct Design {
        NetworkMenuInfoSource menuKind;
        bool tracksOption;
        // The window is stepped before the cursor is compared (after it otherwise).
        bool stepFirst;
        // A close request starts the full-screen fade instead of closing the window.
        bool fadesOnClose;
        int32_t drawLayer;
    };
    explicit CNetworkMenuPanelBase(const Design& panelDesign) : design_(panelDesign) { Reset(); }
    // Stores the cursor and opens the help window (when in use); the member's open action follows,
    // then the panel opens.
    void OpenAt(int32_t atRow, int32_t atOption, bool openWindow);
    // The online menu background leaves its deferred return when it shows the menu picture.
    static void CheckBackground();

private:
    void StepShown(int32_t cursorRow, int32_t cursorOption);
    Design design_;
};

// The player-match create menu's panel: window flag, background check when header mode is 0.
class CPlayerMatchCreateMenuPanel : public CNetworkMenuPanelBase {
public:
    CPlayerMatchCreateMenuPanel() : CNetworkMenuPanelBase({NetworkMenuInfoSource::kPlayerMatchCreate, true, false, false, 111}) {}
    void Open(int32_t mode, bool enableWindow, int32_t atRow, int32_t atOption);
};

// The room-setting windows' panel: with header mode 0 the title header turns to the room creation
// and the background check runs; with header mode 1 neither is touched.
class CNetworkMenuTitlePanel : public CNetworkMenuPanelBase {
public:
    CNetworkMenuTitlePanel() : CNetworkMenuPanelBase({NetworkMenuInfoSource::kPlayerMatchCreate, true, false, false, 101}) {}
    void Open(int32_t mode, bool enableWindow, int32_t atRow, int32_t atOption);
};

// The player-match root menu's panel (row only; the owner draws the window).
class CPlayerMatchRootMenuPanel : public CNetworkMenuPanelBase {
public:
    CPlayerMatchRootMenuPanel() : CNetworkMenuPanelBase({NetworkMenuInfoSource::kPlayerMatchRoot, false, false, false, -1}) {}
    void Open(int32_t atRow);
};

// The player-match search menu's panel: the title header turns to the room search.
class CPlayerMatchSearchMenuPanel : public CNetworkMenuPanelBase {
public:
    CPlayerMatchSearchMenuPanel() : CNetworkMenuPanelBase({NetworkMenuInfoSource::kPlayerMatchSearch, true, false, false, -1}) {}
    void Open(int32_t atRow, int32_t atOption);
};

// The config-list mode's setting panel: the window is stepped before the cursor is compared; a
// second close request byte closes it as well.
class CNetworkConfigMenuPanel : public CNetworkMenuPanelBase {
public:
    uint8_t secondCloseRequest = 0;
    CNetworkConfigMenuPanel() : CNetworkMenuPanelBase({NetworkMenuInfoSource::kRankMatchSettings, true, true, false, 111}) {}
    void Open(int32_t atRow, int32_t atOption);
    bool Update(int32_t cursorRow, int32_t cursorOption)
    {
        if (secondCloseRequest != 0) closeRequest = 1;
        return CNetworkMenuPanelBase::Update(cursorRow, cursorOption);
    }
};

// The config-list mode's search-mode panel: a close request fades the screen out.
class CNetworkConfigMenuFadePanel : public CNetworkMenuPanelBase {
public:
    CNetworkConfigMenuFadePanel() : CNetworkMenuPanelBase({NetworkMenuInfoSource::kRankMatchSearchModes, false, false, true, -1}) {}
    void Open(int32_t atRow);
};

// The config-list mode's fade without a window: on request the screen fades to black and stays.
class CNetworkConfigModeFade {
public:
    using enum MenuPanelState;
    MenuPanelState state = kIdle;
    uint8_t fadeRequest = 0;

    void Reset()
    {
        state = kIdle;
        fadeRequest = 0;
    }
    void RequestFade() { fadeRequest = 1; }
    void Update();
    void Draw() const;
};
