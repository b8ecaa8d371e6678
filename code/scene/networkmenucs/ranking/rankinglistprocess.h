// The list screen of the online rankings and of the replay lists: it opens and closes the list
// screen, tracks its state and draws the page the ranking mode prepared in the ranking page data,
// ten rows at most, each laid out for the selected board's columns, with the header captions and
// the scroll bar.
#pragma once

#include <cstdint>

#include <array>

#include "code/scene/networkmenucs/ranking/rankingcolumns.h"
#include "code/scene/networkmenucs/resources/chara/netavatar.h"
#include "code/scene/networkmenucs/resources/screens/rankinglistscreenvisual.h"
#include "code/scene_sub/netwidgets/netlayoutcursor.h"

class CNetworkMenuHelpBar;

constexpr int32_t kRankingListDrawnRows = 10;
// The help messages of the list screen, a pair per column family (the second of each pair while the
// list around the player is shown): rankings with points, rankings with counts, replay lists.
constexpr int32_t kRankingHelpMessages[6] = {36, 39, 35, 38, 37, 40};
// The help message of the list's header for a ranking kind or the replay lists.
[[nodiscard]] int32_t RankingHelpMessage(int32_t listMode, int32_t kind, bool filtered);

// The list screen's states.
enum class RankingListState : int32_t {
    kIdle = 0,
    kOpening = 1,
    kOpen = 2,
    // Closing for its owner (result 1), then closed.
    kClosing = 3,
    kClosed = 4,
    // Closing at the owner's close request (result 3), then closed.
    kClosingOnRequest = 5,
    kClosedOnRequest = 6,
};

class CNetworkRankingListProcess {
public:
    CNetworkRankingListProcess() { Reset(); }

    void Reset();
    // The rankings or the replay lists; the screen opens on the kind, the board's character and the
    // highlighted row.
    void Open(int32_t listMode, int32_t kind = 0, int32_t character = 27, int32_t row = 0);
    // Closes the screen for its owner (result 1).
    void RequestClose();
    void Update();
    void Draw();

    // The help bar lent by the menu: opened with the list's first message at layer 113, stepped
    // and drawn with the list, its message following the header's kind.
    void SetHelpBar(CNetworkMenuHelpBar* bar) { helpBar = bar; }
    void OpenHelpBar();
    void CloseHelpBar();

    // The first shown row and the board's total, for the scroll bar.
    void SetListPosition(int32_t first, int32_t total);

    int32_t mode = 0;
    RankingListState state = RankingListState::kIdle;
    bool finished = false;
    int32_t finishedResult = 0;
    int32_t result = 0;
    // Set by the owner to cancel the screen; taken once the screen is open.
    bool closeRequest = false;
    int32_t listPosition = 0;
    int32_t listTotal = 0;
    // Copied from the ranking mode: the list around the player is shown.
    bool filtered = false;
    CRankingListScreenVisual visual;
    CNetworkMenuHelpBar* helpBar = nullptr;

private:
    void DrawList();
    void DrawHeaderRow();
    void DrawRow(int32_t layout, int32_t i);
    void DrawPairColumns(uint32_t matches, uint32_t wins);
    void DrawReplayRow(const struct CReplayRow& replay, int32_t i);
    void DrawReplayCaptions();
    void DrawUserMarker(bool isUser);

    CNetworkLayoutCursor cursor_;
    CNetworkRankingColumns columns_;
    // The second player's figure of each replay row.
    std::array<CNetworkAvatar, kRankingListDrawnRows> replayAvatars_{};
    // Advances the scroll bar's pulse once a drawn frame.
    int32_t scrollPulse_ = 0;
};

CNetworkRankingListProcess& GetNetworkRankingListProcess();

// The scroll bar's first row and total: totals of 1000 and more are scaled to 1000 (64-bit, so
// that no board size overflows).
struct RankingScrollPosition {
    int32_t first = 0;
    int32_t total = 0;
};
[[nodiscard]] RankingScrollPosition ScaleRankingScrollPosition(int32_t first, int32_t total);
