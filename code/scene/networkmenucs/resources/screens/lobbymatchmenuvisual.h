// The on-screen top menu of the lobby-match mode: the key-guide bar at the bottom, the three-line
// help window of the highlighted row, the player-card popup of the highlighted row and, when the
// mode is left for a battle, a full-screen fade. The menu process tells it every frame which row
// and option are highlighted; the visual decides nothing and reports, through its state, when its
// closing or fading has finished.
// The row highlights and the sub-menu of row 2 are drawn by its row list, the rows' mode icons
// from its item list.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/resources/widgets/netinfowindow.h"
#include "code/scene/networkmenucs/resources/widgets/netmenuvisualstate.h"
#include "code/scene_sub/netwidgets/neteightitemlist.h"
#include "code/scene_sub/netwidgets/netrowlistvisual.h"

class CNetworkMenuHelpBar;

class CLobbyMatchMenuVisual {
public:
    using enum MenuVisualState;
    MenuVisualState state = kIdle;
    // 1: the key-guide bar slides out when the visual closes; other values clear its text at once.
    int32_t guideCloseMode = 0;
    uint8_t closeRequest = 0;
    uint8_t spareRequest = 0;
    uint8_t fadeRequest = 0;
    int32_t option = -1;
    int32_t currentRow = 0;
    // The row the row cursor stands on and whether the sub-menu of row 2 is unfolded.
    int32_t cursorRow = -1;
    int32_t subMenuEntry = 0;
    uint8_t subMenuShown = 0;
    // The owner's marks: the leave question is open; a replay was chosen on the board.
    uint8_t leaveAsked = 0;
    uint8_t replayChosen = 0;
    // The confirmation dialog of the menu (open while a room request waits) and its answer.
    uint8_t dialogOpen = 0;
    uint8_t dialogAccepted = 0;
    // The rows' mode icons; the visual has closed once they are gone.
    CNetworkEightItemList items;
    CNetworkMenuHelpBar* guide = nullptr;
    CNetworkMenuInfoWindow helpWindow;
    CNetworkRowListVisual rowList;

    CLobbyMatchMenuVisual() { Reset(); }
    CLobbyMatchMenuVisual(const CLobbyMatchMenuVisual&) = delete;
    CLobbyMatchMenuVisual& operator=(const CLobbyMatchMenuVisual&) = delete;

    void Reset();
    void Clear();
    // Shows the menu on a row (and the sub-menu entry when it is unfolded) with the guide's root or
    // sub-menu message.
    void Setup(CNetworkMenuHelpBar* guideBar, int32_t row, int32_t subEntry, bool subShown);
    // One frame; false only while idle.
    bool Update(int32_t row, int32_t highlightedOption);
    void Draw(bool greyOut);
    void RequestClose(int32_t closeMode, uint8_t spare);
    void RequestFadeOut() { fadeRequest = 1; }
    // The guide's message: 2 for the sub-menu, 1 for the root menu.
    void ShowGuide(bool alternative);
    void CloseDialog(bool accept);
    [[nodiscard]] bool IsFinished() const { return state == kClosed || state == kFaded; }

private:
    [[nodiscard]] bool GuideGone() const;
    void DrawItemIcons(bool greyOut) const;
};
