// The player match's root menus: a short root list (search, create and a third way) with a tab
// header above the room search menu and the room creation menu, between which the player switches
// with the tabs. Choosing search or create hands the input to that menu; backing out of it brings
// the root list back. When the player leaves, the exit kind says where to (1 search, 2 create,
// 3 the third way, 4 back, 5 aborted) and the shared root menu result reads it + 1.
#pragma once

#include <cstdint>
#include <string>

#include "code/scene/networkmenucs/matching/networkconfigitemlist.h"
#include "code/scene/networkmenucs/playermatch/playermatchcreatemenu.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchmenu.h"
#include "code/scene/networkmenucs/resources/widgets/netconfigmenulist.h"
#include "code/scene/networkmenucs/resources/widgets/netmenutitlepanels.h"
#include "code/scene/networkmenucs/resources/widgets/netsettingmenuvisual.h"
#include "code/scene_sub/netwidgets/netlistcursor.h"

class CNetworkMenuHelpBar;
class CNetworkMyCharacterPanel;

// How the root menus open next time: a two-choice list (search and create only), and which row
// the cursor starts on. Only the first preselect flag of the order third, second-with-title,
// second, first applies, and only that one is cleared.
struct CPlayerMatchRootMenuConfig {
    uint8_t twoChoice = 0;
    uint8_t preselectThird = 0;
    uint8_t preselectSecondWithTitle = 0;
    uint8_t preselectSecond = 0;
    uint8_t preselectFirst = 0;
    int32_t words[2] = {};
};
CPlayerMatchRootMenuConfig& GetPlayerMatchRootMenuConfig();
// 0 not started, 1 while the root input runs, the exit kind + 1 (2-6) once finished.
int32_t& PlayerMatchRootMenuResult();

class CPlayerMatchRootMenuProcess {
public:
    enum : int32_t { kIdle = 0, kOpening = 1, kReopening = 2, kRootInput = 3, kSubMenu = 4, kSearchOnly = 5,
                     kCreateOnly = 6, kClosing = 7, kFinished = 8 };
    enum : int32_t { kExitNone = 0, kExitSearch = 1, kExitCreate = 2, kExitThird = 3, kExitBack = 4, kExitAborted = 5 };
    enum : int32_t { kTabSearch = 0, kTabCreate = 1 };

    CPlayerMatchRootMenuProcess() = default;
    CPlayerMatchRootMenuProcess(const CPlayerMatchRootMenuProcess&) = delete;
    CPlayerMatchRootMenuProcess& operator=(const CPlayerMatchRootMenuProcess&) = delete;

    void Reset();
    // Borrows the help bar and the character panel (either may be null) and opens the root list,
    // the tab header and the menu of the current tab.
    void Start(CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* panel);
    void Update();
    void Draw();

    [[nodiscard]] int32_t State() const { return state_; }
    [[nodiscard]] int32_t ExitKind() const { return exitKind_; }
    // The exit kind once finished, 0 before.
    [[nodiscard]] int32_t Result() const { return exitCopy_; }
    [[nodiscard]] int32_t CurrentTab() const { return tab_; }
    [[nodiscard]] const CNetworkConfigItemList& RootList() const { return *root_; }
    [[nodiscard]] const CPlayerMatchRootConfigMenuProcessBase* ActiveMenu() const { return active_; }
    CPlayerMatchRootSearchMenuProcess& SearchMenu() { return search_; }
    CPlayerMatchRootCreateMenuProcess& CreateMenu() { return create_; }
    CNetworkSettingMenuVisual& TabHeader() { return tabHeader_; }

    // Set by the owner: the menus leave at their next step with exit kind 5.
    uint8_t abortFlag = 0;

private:
    void OpenVisuals();
    void OpenTabMenu(int32_t tab, bool skipFade);
    void StepParts();
    void StepRootInput();
    void StepSubMenu();
    void ReturnToRoot(bool rearm);
    void ActivateSubMenu(CPlayerMatchRootConfigMenuProcessBase& menu);
    void SwitchTab(int32_t from, int32_t to);
    void BeginExit(int32_t kind, bool closePanel);
    [[nodiscard]] bool TabHeaderShown() const;
    [[nodiscard]] bool TabHeaderClosed() const;

    int32_t state_ = kIdle;
    int32_t exitCopy_ = kExitNone;
    int32_t exitKind_ = kExitNone;
    CNetworkMenuHelpBar* helpBar_ = nullptr;
    CNetworkMyCharacterPanel* panel_ = nullptr;
    CNetworkListCursor tabCursor_;
    int32_t tab_ = 0;
    int32_t tabCount_ = 3;
    std::string tabTexts_[3];
    CNetworkSettingMenuVisual tabHeader_;
    CNetworkConfigItemList threeChoice_;
    CNetworkConfigItemList twoChoice_;
    CNetworkConfigItemList* root_ = &threeChoice_;
    CNetworkConfigMenuList rootVisual_;
    CPlayerMatchRootSearchMenuProcess search_;
    CPlayerMatchRootCreateMenuProcess create_;
    CPlayerMatchRootConfigMenuProcessBase* active_ = nullptr;
    CPlayerMatchRootMenuPanel description_;
};
