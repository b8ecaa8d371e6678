// The online top menu's process: eight entries, one of which (entry 2, the player matches) opens
// a two-entry sub-menu. It refuses the first three entries with a dialog while the online services
// they need are unavailable, and reports the chosen entry to its owner as an outcome (1 taken,
// 2 backed out) and a code:
//   entry 0 -> 1, entry 1 -> 2, sub-menu entries 0/1 -> 4/3, entry 3 -> 6, entries 4-6 -> 7-9,
//   entry 7 -> 10, a dialog answered with its second choice -> 6.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/networkmenubgm.h"
#include "code/scene/networkmenucs/resources/screens/lobbymatchmenuvisual.h"
#include "code/scene_sub/netwidgets/netlistcursor.h"

class CNetworkMenuHelpBar;
class CNetworkMyCharacterPanel;

class CLobbyMatchProcess {
public:
    static constexpr int32_t kEntries = 8;
    static constexpr int32_t kSubEntries = 2;

    // 0 closed, 1 music loading, 2 set up, 3 root menu, 4 sub-menu, 5 dialog, 8 published and
    // waiting for the owner, 9 visual closing, 10 finished, 11 visual closing without result bytes,
    // 12 finished.
    int32_t state = 0;
    int32_t startInSubMenu = 0;
    uint8_t resultReady = 0;
    int32_t outcome = 0;
    int32_t pendingOutcome = 0;
    int32_t code = 0;
    int32_t pendingCode = 0;
    // Set by the owner once it has read a result published in state 8.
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
    [[nodiscard]] bool PartsClosed() const { return state == 10 || state == 12; }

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
