// The look of the online result list: a page of up to eight rows out of at most 32 found entries,
// a separator between rows, a scroll bar, the row cursors, a key guide and a slide-and-fade
// entrance. The owner keeps the entries, the cursor and the page's first row, sets the requests
// and calls Update and Draw every frame; the owner says what each entry's ranking row shows.
#pragma once

#include <cstdint>
#include <functional>

#include "code/scene/networkmenucs/netrankrow.h"
#include "code/scene/networkmenucs/ranking/rankinglayout.h"
#include "code/scene/networkmenucs/resources/widgets/netconfigmenulist.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/posmover.h"

// What a page from `first` of `count` entries shows: the entries of its rows (-1 for an empty row)
// and, per row, whether a separator follows it; `separatorAbove` for a page not starting at row 0.
struct NetworkResultPagePlan {
    int32_t entries[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    bool separatorBelow[8] = {};
    bool separatorAbove = false;
};
[[nodiscard]] NetworkResultPagePlan PlanResultPage(int32_t first, int32_t count);

// What entry `entry` of the owner's list shows on its ranking row; false leaves the row's place
// empty.
using NetworkResultRowDrawer = std::function<bool(int32_t entry, CNetworkRankRowData& row)>;

enum class ResultPageState : int32_t {
    kIdle,
    kEntered,
    // Off screen, waiting to be shown, left or faded.
    kWaiting,
    kSlidingIn,
    kShown,
    kSlidingOut,
    kLeaving,
    kLeft,
    kFadingOut,
    kFaded,
};

class CNetworkConfigResultListVisual {
public:
    using enum ResultPageState;
    static constexpr int32_t kPageRows = 8;
    static constexpr int32_t kMaxEntries = 32;
    ResultPageState state = kIdle;
    uint8_t entered = 0;
    uint8_t showRequest = 0;
    uint8_t closeRequest = 0;
    uint8_t leaveRequest = 0;
    uint8_t leaveValue = 0;
    uint8_t fadeRequest = 0;
    // Raised when the list starts closing: its input step stops showing the key guide.
    uint8_t hideHelp = 0;
    int32_t kind = 0;
    CNetworkMenuHelpBar* guideBar = nullptr;
    CNetworkMenuHelpBar* guideInUse = nullptr;
    CNetworkMenuHelpBar ownGuideBar;
    CNetworkMenuRankingLayout layout;
    CNetworkMenuCommonMover xMover;
    CNetworkMenuCommonMover alphaMover;
    // The page's ranking rows with their rank cursors.
    CNetworkRankCursors rows;

    CNetworkConfigResultListVisual() { Reset(); }
    CNetworkConfigResultListVisual(const CNetworkConfigResultListVisual&) = delete;
    CNetworkConfigResultListVisual& operator=(const CNetworkConfigResultListVisual&) = delete;

    void Reset();
    void Clear();
    void Open(int32_t listKind, CNetworkMenuHelpBar* bar);
    void Update();
    // The page from `first` of `count` entries with the cursor on entry `cursor`.
    void Draw(int32_t cursor, int32_t first, int32_t count, const NetworkResultRowDrawer& drawRow);
    void RequestShow() { showRequest = 1; }
    void RequestClose() { closeRequest = 1; }
    void RequestLeave(uint8_t value)
    {
        leaveRequest = 1;
        leaveValue = value;
    }
    void RequestFade() { fadeRequest = 1; }
    void ShowGuide();
    void CloseGuide();
    [[nodiscard]] bool IsActive() const { return state != kLeft && state != kFaded; }
    // The y of page row j (-1 is the separator above the page).
    [[nodiscard]] static int32_t SeparatorY(int32_t pageRow) { return 158 + 70 * pageRow; }

private:
    void StartFade();
    void StepCursors();
    bool StepMovers();
    void DrawPage(int32_t cursor, int32_t first, int32_t count, const NetworkResultRowDrawer& drawRow);
};
