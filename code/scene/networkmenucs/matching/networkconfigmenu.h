// The rank match's eight-row setting menu: a start row and seven search settings, among them the
// lower and upper bound of a class range that must include the player's own class. It restores the
// options last used from the network save block, lets the player change them, and on leaving
// writes them back and hands them to its owner as the matching's condition values.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/matching/matchconditions.h"
#include "code/scene/networkmenucs/matching/networkconfigitemlist.h"
#include "code/scene/networkmenucs/resources/widgets/netconfigmenulist.h"
#include "code/scene/networkmenucs/resources/widgets/netmenutitlepanels.h"

class CNetworkMenuHelpBar;
class CNetworkConfigMenuWindow;
enum class ConfigWindowState : int32_t;

class CNetworkConfigMenu {
public:
    static constexpr int32_t kRows = 8;
    // The owner's answer word once the menu has closed.
    enum : int32_t { kAnswerNone = 0, kAnswerDecided = 2, kAnswerSecond = 3, kAnswerCancel = 4 };
    enum : int32_t { kIdle = 0, kOpening = 1, kOpen = 2, kWaitWindow = 3, kInput = 4, kStartClosing = 5,
                     kFinished = 6, kRequestClosing = 7, kClosed = 8 };
    enum : int32_t { kDecisionStart = 1, kDecisionCancel = 2, kDecisionClosed = 3 };

    void Reset();
    // Opens on a saved set (1 set A, 0 set B) with the own class (-1 without a player record).
    void Open(int32_t setMode, int32_t ownClassValue, bool reopen);
    void StartInput();
    // Entered from a parent menu in front of it: the owner's help bar (when shown) shows this
    // menu's key guide and slides in again, and the parent's window opens its sub-window on the
    // cursor row two layers above the rows; input starts once that window has opened. Either
    // may be absent.
    void EnterFromParent(CNetworkMenuHelpBar* bar, CNetworkConfigMenuWindow* window);
    void RequestClose() { closeRequest = 1; }
    void Update();
    void StoreOptions() const;
    void RestoreOptions();
    // The answer word for the owner: 2 started, 4 cancelled or closed, 0 while running.
    [[nodiscard]] int32_t Answer() const;
    // The chosen options as the matching's condition values.
    [[nodiscard]] MatchConditionValues Values() const;
    [[nodiscard]] bool IsShown() const { return state >= kOpening && state <= kRequestClosing; }
    // The rows on screen, the help panel under them; dimmed while the root menu has the input.
    void Draw();

    int32_t mode = -1;
    int32_t state = kIdle;
    uint8_t finished = 0;
    int32_t result = 0;
    int32_t decision = 0;
    uint8_t closeRequest = 0;
    uint8_t keepCursor = 0;
    int32_t ownClass = -1;
    int32_t resultRecord[10] = {};
    // The information window beside the rows: on screen while opening, shown or closing.
    enum class InfoWindow : int32_t { kOpening, kShown, kClosing, kClosed };
    InfoWindow infoWindowState = InfoWindow::kClosed;
    int32_t fade = 0;
    // The owner's help bar and the parent menu's window, lent by EnterFromParent (not owned).
    CNetworkMenuHelpBar* helpBar = nullptr;
    CNetworkConfigMenuWindow* menuWindow = nullptr;
    // The row the parent's window stands on.
    int32_t windowRow = 0;
    CNetworkConfigItemList list;
    CNetworkConfigMenuList visual;
    CNetworkConfigMenuPanel panel;

private:
    void AddRows();
    void LinkRange();
    void TakeResult();
    void StartClosing(int32_t next);
    void StepVisual();
    void FollowCursorWithWindow();
    // The parent's window is still opening its sub-window (kOpeningSubWindow) or still closing
    // after a start (kClosing); false without a window or while its animations are not loaded.
    [[nodiscard]] bool ParentWindowMoving(ConfigWindowState moving) const;
    [[nodiscard]] int32_t CursorScreenY() const;
    [[nodiscard]] CNetworkConfigItem* RowOfType(int32_t type) { return list.Item(type); }
};
