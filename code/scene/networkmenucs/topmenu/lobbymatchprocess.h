// The online top menu's process: eight entries, one of which (entry 2, the player matches) opens
// a two-entry sub-menu. It refuses the first three entries with a dialog while the online services
// they need are unavailable, and reports the chosen entry to its owner as an outcome (an entry
// taken, or the menu backed out of) and a code:
//   entry 0 -> 1, entry 1 -> 2, sub-menu entries 0/1 -> 4/3, entry 3 -> 6, entries 4-6 -> 7-9,
//   entry 7 -> 10, a dialog answered with its second choice -> 6.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "code/scene/networkmenucs/networkmenubgm.h"
#include "code/scene/networkmenucs/resources/screens/lobbymatchmenuvisual.h"
#include "code/scene_sub/netwidgets/netlistcursor.h"

class CNetworkMenuHelpBar;
class CNetworkMyCharacterPanel;

// The top menu process's states.
enum class LobbyMenuState : int32_t {
    // Not opened.
    kIdle = 0,
    // The menu music loads behind its loader before the menu is set up.
    kLoadingMusic = 1,
    kSetUp = 2,
    kRootMenu = 3,
    kSubMenu = 4,
    // The dialog that refuses an entry whose online services are unavailable.
    kRefusalDialog = 5,
    // The result is published; the owner has yet to acknowledge it.
    kPublished = 8,
    // The visual (and, when asked, the character panel) closes, then the result is published.
    kClosing = 9,
    kClosed = 10,
    // The visual alone closes for an entry whose next screen keeps the panel.
    kClosingKeepingPanel = 11,
    kClosedKeepingPanel = 12,
};
// What the menu reports to its owner besides the code.
enum class LobbyMenuOutcome : int32_t { kNone = 0, kTaken = 1, kBackedOut = 2 };

// Writes the state's number (for test messages; pad scripts read the same number).
std::ostream& operator<<(std::ostream& out, LobbyMenuState state);

class CLobbyMatchProcess {
public:
    static constexpr int32_t kEntries = 8;
    static constexpr int32_t kSubEntries = 2;

    LobbyMenuState state = LobbyMenuState::kIdle;
    int32_t startInSubMenu = 0;
    uint8_t resultReady = 0;
    LobbyMenuOutcome outcome = LobbyMenuOutcome::kNone;
    LobbyMenuOutcome pendingOutcome = LobbyMenuOutcome::kNone;
    int32_t code = 0;
    int32_t pendingCode = 0;
    // Set by the owner once it has read a published result.
    uint8_t acknowledged = 0;
    // Handed to the visual when it closes: its third flag and its accept flag.
    uint8_t firstCloseByte = 0;
    uint8_t secondCloseByte = 0;
    // Close the character panel with the menu.
    uint8_t closePanel = 0;
    // 0 none, 1 take entry 0, 2 take entry 1, 3 or 4 open the sub-menu at entry 0 or 1.
    int32_t pendingPreselection = 0;
    CNetworkMenuHelpBar* helpBar = nullptr;
    CNetworkMyCharacterPanel* panel = nullptr;
    CNetworkListCursor rootCursor;
    CNetworkListCursor subCursor;
    CLobbyMatchMenuVisual visual;
    CNetworkMenuBgmLoader musicLoader;

    CLobbyMatchProcess() { Reset(); }

    // Opens the menu; with startInSub set it lands in the sub-menu.
    void Open(int32_t startInSub, CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel);
    void Update();
    void Draw();
    void Reset();
    // The owner takes the help bar and the panel back.
    void ForgetLentParts();
    // While the owner shows something over the menu: the panel and the visual run.
    void StepOwnerParts();
    // The owner ends the menu: the visual closes (the guide slides out), the panel with it.
    void RequestCloseParts();
    // After a declined leave question: the result is dropped and the root menu runs again.
    void ReopenMenu();

    [[nodiscard]] int32_t RootEntry() const { return rootCursor.Selected(); }
    [[nodiscard]] int32_t SubEntry() const { return subCursor.Selected(); }
    // The visual and, when asked, the character panel have finished closing.
    [[nodiscard]] bool PartsClosed() const
    {
        return state == LobbyMenuState::kClosed || state == LobbyMenuState::kClosedKeepingPanel;
    }

private:
    void StartMenu();
    void SetUpMenu();
    void ReturnToRoot();
    void StepRoot();
    void StepSubMenu();
    void StepDialog();
    void TakeEntry(int32_t entry, bool preselected);
    bool TakeAcknowledge();
    void StepParts();
    void SetCloseBytes(uint8_t first, uint8_t second, uint8_t panelByte);
    void CloseVisual();
    void Publish();
    [[nodiscard]] bool PanelIdle() const;
};
