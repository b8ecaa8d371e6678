// The rank match's part of the online menu: the three-way root menu with the setting menu behind
// it, the searching notice shown while the matching looks for an opponent, and the list of found
// players. It opens in one of four entry kinds, runs one state machine over its parts and reports a
// finished flag and a result to its owner; after a start in the setting menu the owner takes over
// and reads the setting menu's chosen values.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/matching/networkconfigmenu.h"
#include "code/scene/networkmenucs/matching/networkconfigresultlist.h"
#include "code/scene/networkmenucs/matching/networkrankmatchrootmenu.h"
#include "code/scene/networkmenucs/networkmenubgm.h"
#include "code/scene/networkmenucs/resources/widgets/netnoticewindow.h"

class CNetworkMenuHelpBar;
class CNetworkMyCharacterPanel;

// The searching notice. Its owner ends it with one of two requests: the close flag (back to the
// setting menu: the window fades out) or the second close flag (a match was found: the screen
// fades to black). States: 1 opening, 2 shown and taking requests, 3 closing, 4 closed, 5 fading
// the screen out, 6 faded out.
class CNetworkRankMatchNotice {
public:
    enum : int32_t { kIdle = 0, kOpening = 1, kShown = 2, kClosing = 3, kClosed = 4, kFadingOut = 5, kFadedOut = 6 };

    void Reset();
    void Open();
    void Update();
    [[nodiscard]] bool HasEnded() const { return state == kClosed || state == kFadedOut; }

    int32_t state = kIdle;
    uint8_t closeFlag = 0;
    uint8_t secondCloseFlag = 0;
    CNetworkNoticeWindow window;
};

class CNetworkRankMatchProcess {
public:
    // The entry kinds of Open.
    enum : int32_t { kEntrySettingMenu = 1, kEntryRootMenu = 2, kEntrySearchingNotice = 3, kEntryResultList = 4 };
    enum : int32_t { kIdle = 0, kLoadingMusic = 1, kSettingMenu = 2, kRootMenu = 3, kSettingInFront = 4,
                     kSearchingNotice = 5, kNoticeWithDialog = 6, kResultList = 7, kClosing = 8, kFinished = 9 };
    static constexpr int32_t kExitRootCancelled = 4;

    void Reset();
    // Resets the parts and opens the kind's part; an unknown kind leaves the process untouched.
    void Open(int32_t setMode, int32_t entryKind, CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel);
    // The root menu with the setting menu behind it; `back` only restarts the root menu's input in
    // front of the setting menu that stayed on screen.
    void OpenRootMenu(bool back);
    // The owner ends the root and setting menus in order (state 8, then finished with result 0).
    void RequestClose();
    void Update();
    void Draw();

    // After a start in the setting menu the process waits in state 4 for its owner.
    [[nodiscard]] bool IsStarted() const
    {
        return state == kSettingInFront && menu.Answer() == CNetworkConfigMenu::kAnswerDecided;
    }

    int32_t mode = -1;
    int32_t result = 0;
    int32_t state = kIdle;
    uint8_t searchFlag = 0;
    uint8_t finished = 0;
    CNetworkConfigMenu menu;
    CNetworkRankMatchRootMenu root;
    CNetworkRankMatchNotice notice;
    CNetworkConfigResultList resultList;
    // The players the result list shows (filled by the process's owner).
    CNetworkResultListView found;
    CNetworkMenuBgmLoader bgmLoader;
    CNetworkMenuHelpBar* helpBar = nullptr;
    CNetworkMyCharacterPanel* panel = nullptr;
    int32_t exitCode = 0;

private:
    void OpenSettingMenu(bool reopen);
    void Finish();
    void StepRootMenu();
    void StepSettingInFront();
};
