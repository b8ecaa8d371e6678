// The full-screen information panel about a player: a window that slides and fades in, the
// player's name and comment, a caption, and six pages the player turns with left and right (the
// card, the character statistics, the matchup table, two value lists and the battle activity).
// Confirm or cancel closes it; button 1 asks the owner for the profile's replay. Its two text
// lines are built from key-guide texts (the situation, and a count out of a total). The shown
// profile is the summary in the ranking page data; its counters are clamped before use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "code/scene/networkmenucs/ranking/battleactivitypanel.h"
#include "code/scene/networkmenucs/ranking/charaentryrow.h"
#include "code/scene/networkmenucs/ranking/charalists.h"
#include "code/scene/networkmenucs/ranking/playerinfopictures.h"
#include "code/scene/networkmenucs/ranking/playerlist.h"
#include "code/scene/networkmenucs/ranking/profileboard.h"
#include "code/scene/networkmenucs/ranking/profileboardpair.h"
#include "code/scene/networkmenucs/ranking/profilesummary.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/posmover.h"

class CNetworkMatchLog;

enum class PlayerInfoPanelState : int32_t {
    kReset,
    kOpening,
    // The shown player's profile is fetched; the pages are built once it has come.
    kBuilding,
    kLoadingCard,
    kShowingPages,
    // The error view: the download failed, or the player's profile is not given out.
    kDownloadFailed,
    kDownloadRefused,
    kClosing,
    kFinished,
};

class CNetworkPlayerInfoPanel {
public:
    static constexpr int32_t kPages = 6;
    // The page whose start button opens the owner's conditions window.
    static constexpr int32_t kActivityPage = 5;

    static constexpr int32_t kProfilePage = 0;
    static constexpr int32_t kStatsPage = 1;
    static constexpr int32_t kMatchupPage = 2;
    static constexpr int32_t kFirstValuesPage = 3;
    static constexpr int32_t kSecondValuesPage = 4;
    static constexpr int32_t kRowPitch = 53;
    static constexpr int32_t kListTop = 240;
    static constexpr int32_t kListHeight = 360;

    CNetworkPlayerInfoPanel();
    // Every field back to its state before the first opening.
    void ResetState();

    using enum PlayerInfoPanelState;
    PlayerInfoPanelState state = kReset;
    bool finished = false;
    int32_t finishedResult = 0;
    int32_t result = 0;
    // Set by button 1 on a page; the owner reads and clears it.
    bool profileRequest = false;
    // 1 or 2: how the owner opened the panel (which buttons close the error view).
    int32_t openingKind = 1;
    // The panel is the owner's screen in front: its key guide is drawn only then (an owner's
    // dialog in front of it has its own).
    bool focus = true;
    int32_t page = 0;
    // 2 downloading, 3 and 4 failed, 5 ready: the state of the shown player's profile.
    int32_t downloadState = 5;
    // The shown profile, copied out of the ranking page data and clamped.
    CNetworkProfileSummary summary;
    std::string name;
    std::string comment;
    // The window: its slide (0 to 100) and its alpha (0 to 255).
    CPowPosMover slide;
    CPowPosMover fade;
    CNetworkMenuHelpBar firstLine;
    CNetworkMenuHelpBar secondLine;
    // The window picture, loaded on opening.
    CNetworkPlayerInfoPicture window;

    // The page lists: statistics (page 1), the characters with a record and the matchup counts
    // of the one under the row cursor (page 2), two value lists (pages 3 and 4).
    CNetworkCharaStatsList statsList;
    CNetworkCharaRecordList recordList;
    CNetworkCharaCountList countList;
    CNetworkCharaValueList valueLists[2];
    int32_t statsSortKey = 0;
    int32_t matchupSortKey = 0;
    int32_t matchupRow = 0;
    // Page 2's selector of the character whose matchup is shown.
    CNetworkCharaEntryRow matchupSelector{&recordList};
    // The statistics page's scrolling list, the matchup page's board and the value pages' boards,
    // each with its list.
    CNetworkPlayerList statsPageList;
    CNetworkProfileBoardPair matchupBoard;
    CNetworkProfileBoardPanel valueBoards[2];
    [[nodiscard]] CNetworkPlayerList& PageList(int32_t listPage)
    {
        if (listPage == kStatsPage) return statsPageList;
        if (listPage == kMatchupPage) return matchupBoard.list;
        return valueBoards[listPage - kFirstValuesPage].list;
    }
    // The card page: the profile board of the shown profile.
    CNetworkPlayerInfoCard infoCard;
    // The card's own parts being read by the card loader (null when the shared tables held them
    // all); the panel waits for it before showing the pages and takes the finished pictures.
    std::shared_ptr<CNetworkPlayerBoardHandOver> cardHandOver;
    NETWORK_PROFILE_BOARD_DATA boardData;
    // The battle activity page over the owner's match log.
    CNetworkBattleActivityPanel activity;
    std::unique_ptr<CNetworkActivityStatistics> activityBlock = std::make_unique<CNetworkActivityStatistics>();

    // Opens on the profile summary of the ranking page data; the battle activity page reads the
    // given match log (none: no activity page).
    void Open(int32_t kind, const CNetworkMatchLog* activityLog);
    // The owner changed the match log (a search filter): the activity page is drawn again.
    void RefreshActivity(const CNetworkMatchLog* activityLog);
    // The sort key caption of the page ("" when the page has none).
    [[nodiscard]] std::string GetSortCaption() const;
    void Close();
    void Update();
    void Draw(bool withPage);

    // The key-guide message of the situation line: kind 1: 41, 43 (second only), 42 (first only),
    // 44 (both); kind 2: 46, 48, 47, 49; other kinds 44.
    [[nodiscard]] static int32_t SituationMessage(bool first, int32_t kind, bool second);
    // The first line: the message, after the prefix and a blank when there is a prefix; the
    // second: key-guide texts 57 + v, then v + 1, 63, the total and 64.
    void SetLines(int32_t message, int32_t value, int32_t total, const char* prefix);
    // The caption at the top right: the fixed prefix and the text (empty for an empty text).
    [[nodiscard]] static std::string CaptionText(const char* text);
    static void SetPanelLayer(int32_t layer);
    [[nodiscard]] static int32_t GetPanelLayer();

private:
    void BuildPages();
    void BuildStatistics();
    void BuildMatchup();
    void BuildValueLists();
    void DrawStatsPage(int32_t layer);
    void DrawMatchupPage(int32_t layer);
    void UpdatePages();
    int32_t scrollPulse_ = 0;
    void ShowPageLines();
    void DrawPlayerName(int32_t layer) const;
    void DrawWindow();
    void DrawPage();
    [[nodiscard]] bool WindowArrived() const;
};
