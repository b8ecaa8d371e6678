// The online menu's leaderboard browser: group 0 the rankings (seven kinds), group 1 the replay
// lists (ten kinds). It reads the selected board a page of 26 ranks at a time through three page
// buffers (the previous, current and next page, prefetched in the scrolling direction), or one
// page of up to 100 rows around the player, decodes the visible ranks into the ranking page data
// and lets the list screen draw them. Up and down move the cursor (faster while held), buttons 6
// and 7 page by 100 ranks, button 1 switches between the top list and the list around the player,
// start goes back to the top, cancel closes the list. Left and right change the ranking kind and
// buttons 4 and 5 the board (overall or one character's); the new list is requested once the
// choice has rested for 30 frames. The player's own entry of the board is fetched beside the list.
#pragma once

#include <array>
#include <cstdint>

#include "code/scene/networkmenucs/ranking/rankingboards.h"
#include "code/scene/networkmenucs/resources/cards/replayboard.h"

class CNetworkMenuHelpBar;
class CPadState;

// The search for the player's own rank (button 0): one request for the player's entry of the
// board; its serial rank is where the list jumps.
struct CNetworkRankingSearch {
    enum class State : int32_t { kIdle = 0, kRequestRunning = 1, kNotFoundDialog = 2, kDone = 3 };
    State state = State::kIdle;
    // The list screen's mode: 0 rankings, 1 replay lists (which dialogs it shows).
    int32_t screenKind = 0;
    bool failed = false;
    bool notFound = false;
    int32_t foundRank = 0;
    CNetworkRankingRequestSlot query;

    void Reset();
};

// Whether a direction held for n frames (0 on the first) moves the cursor this frame: at once,
// then after 19 frames, every 4th frame, every 2nd frame from frame 80 and every frame from 159.
[[nodiscard]] bool IsRankingHoldStep(int32_t n);

class CNetworkRankingMode {
public:
    CNetworkRankingMode() { Reset(); }
    CNetworkRankingMode(const CNetworkRankingMode&) = delete;
    CNetworkRankingMode& operator=(const CNetworkRankingMode&) = delete;

    // The help bar is the menu's, lent for as long as the mode runs.
    void Open(int32_t listGroup, CNetworkMenuHelpBar* bar = nullptr);
    void Reset();
    // One frame; false once the mode has finished.
    bool Update();
    void Draw();
    // Back from watching a replay of the list: the replay board shows its dialog again, or the
    // list is browsed again.
    void ReturnFromReplay();

    [[nodiscard]] int32_t VisibleRows() const { return GetRankingPageRows(group); }
    [[nodiscard]] int32_t TopRank() const { return topRow + 1; }
    [[nodiscard]] int32_t CursorRank() const { return cursor + 1; }
    // One row down (delta 1) or up (-1) for a direction held n frames, when n is a moving frame:
    // past either end a fresh press wraps, a held direction stops. True when the cursor moved.
    bool MoveRow(int32_t delta, int32_t heldFrames);
    // The cursor and the window by delta rows, kept inside the list. True when the cursor moved.
    bool PageBy(int32_t delta);
    // The cursor and the window on a rank (the entry with that rank and account in the list around
    // the player); the top list reloads its pages around it.
    void JumpToRank(int32_t rank, uint64_t account);

    // The mode's states. The online menu reads kReplayToWatch and, on entry, finds the list it
    // left for a replay by it.
    enum State : int32_t {
        kIdle = 0,
        kOpening = 1,
        kFirstPageLoading = 2,
        kBrowsing = 3,
        kLoadError = 4,
        // An entry of the list is open in the replay board.
        kEntryOpen = 5,
        // The list screen closes for the replay chosen on the board.
        kClosingForReplay = 6,
        kReplayToWatch = 7,
        kOwnRankSearch = 8,
        kClosing = 10,
        kFinished = 11,
    };

    int32_t group = 0;
    State state = kIdle;
    // On finishing: a load error or a normal close.
    static constexpr uint8_t kResultLoadError = 0, kResultClosed = 1;
    uint8_t result = kResultLoadError;
    int32_t frameCounter = 0;
    int32_t cursor = 0;
    int32_t topRow = 0;
    int32_t kind = 0;
    int32_t board = 0;
    std::array<CNetworkRankingRequestSlot, 3> pageSlots;
    int32_t prevSlot = 0, currentSlot = 1, nextSlot = 2;
    std::array<RankingPageState, 3> slotState{};
    // 1 the list from the top, 3 the list around the player.
    int32_t listMode = 0;
    int32_t listBoard = -1;
    bool needJumpFetch = false;
    // Rows of the list; -1 before a list has loaded.
    int32_t total = -1;
    int32_t kindSwitchPending = 0, boardSwitchPending = 0;
    int32_t kindDelay = 0, boardDelay = 0;
    CNetworkRankingRequestSlot ownQuery;
    RankingPageState ownState = RankingPageState::kEmpty;
    int32_t ownKind = 0, ownBoard = 0;
    int32_t upHold = 0, downHold = 0, boardHold = 0;
    int32_t pageUpHold = 0, pageDownHold = 0;
    CNetworkRankingBoardLists boardLists;
    // Replay lists: the select button switches the rows to their other form.
    bool altRows = false;
    CNetworkRankingSearch search;
    // The entry opened from the list and the board that shows it.
    CReplayBoard replayBoard;
    CNetworkLeaderboardQuery boardQuery;
    // Frames Draw skips (the frame the menu comes back from a replay).
    int32_t drawDelay = 0;

private:
    [[nodiscard]] int32_t CurrentBoard() const;
    [[nodiscard]] bool AnyPageLoading() const { return IsAnyRankingSlotFetching(slotState); }
    [[nodiscard]] int32_t SlotOfRank(int32_t rank) const;

    // 0 while a page is loading, 2 when the request could not start, 1 when it started.
    int32_t StartList(int32_t mode, int32_t slot);
    void ResetPageSlots(int32_t mode);
    void RequestPage(int32_t slot, int32_t start, int32_t count);
    bool StartSlotRequest(int32_t slot);
    bool StartRequestIn(int32_t tableSlot, CNetworkRankingRequestSlot& query);
    // True when nothing switched this frame.
    bool UpdateSwitchInput(const CPadState& pad);
    // Whether a kind or board change leaves the browsing at once (a page of the old board is on its
    // way and restarts the list when it arrives); otherwise the window goes back to the top.
    bool BeginSwitch();
    void ShowCharacterOfBoard();
    void StartOwnEntryFetch();
    void UpdateOwnEntry();
    void ReadOwnEntry();
    // -1 still running, 0 failed, 1 loaded.
    int32_t FinishSlot(int32_t slot);

    void UpdateFirstPage();
    void UpdateBrowse();
    void MoveByHold(const CPadState& pad);
    void MovePages(const CPadState& pad);
    void ClampCursor();
    void UpdateIdleFetch();
    bool CheckLeave(bool cancelAllowed, const CPadState& pad);
    void BeginClose();
    void ShowLoadError();
    void CloseRequests();
    void PrepareVisibleRows();
    void OpenSelectedEntry();
    void UpdateReplayBoard();
    void StartOwnRankSearch();
    void UpdateOwnRankSearch();
    // -1 while the request or its notice runs, else the search's next state.
    void StepSearch();
};
