// The list screen of the online rankings and of the replay lists: it opens and closes the list
// screen, tracks its state and draws the page the ranking mode prepared in the ranking row store,
// ten rows at most, each laid out for the selected board's columns, with the header captions and
// the scroll bar.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/ranking/rankingcolumns.h"
#include "code/scene_sub/netwidgets/netlayoutcursor.h"

constexpr int32_t kRankingListDrawnRows = 10;

// The list screen's own state: it opens and closes at once (it has no sliding parts of its own);
// 0 idle, 1 opening, 2 open, 3 closing, 4 closed, 5 cancelling, 6 cancelled.
struct CRankingListScreenVisual {
    int32_t state = 0;
    int32_t mode = 0;
    bool closing = false;
    int32_t cursorRow = 0;

    void Reset() { *this = CRankingListScreenVisual(); }
    void Open(int32_t listMode);
    void Update();
};

class CNetworkRankingListProcess {
public:
    CNetworkRankingListProcess() { Reset(); }

    void Reset();
    // Mode 0 the rankings, 1 the replay lists.
    void Open(int32_t listMode);
    // Closes the screen for its owner (result 1).
    void RequestClose();
    void Update();
    void Draw();

    // The first shown row and the board's total, for the scroll bar.
    void SetListPosition(int32_t first, int32_t total);

    int32_t mode = 0;
    int32_t state = 0;
    bool finished = false;
    int32_t finishedResult = 0;
    int32_t result = 0;
    // Set by the owner to cancel the screen; taken once the screen is open.
    bool closeRequest = false;
    int32_t listPosition = 0;
    int32_t listTotal = 0;
    CRankingListScreenVisual visual;

private:
    void DrawList();
    void DrawHeaderRow();
    void DrawRow(int32_t layout, int32_t i);

    CNetworkLayoutCursor cursor_;
    CNetworkRankingColumns columns_;
};

CNetworkRankingListProcess& GetNetworkRankingListProcess();

// The scroll bar's first row and total: totals of 1000 and more are scaled to 1000 (64-bit, so
// that no board size overflows).
struct RankingScrollPosition {
    int32_t first = 0;
    int32_t total = 0;
};
[[nodiscard]] RankingScrollPosition ScaleRankingScrollPosition(int32_t first, int32_t total);
