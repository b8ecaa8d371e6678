/*
 * Runs a ranking screen as a state machine that Update advances once per call and Draw renders
 * from. Pages are fetched through slots in a shared leaderboard table. Finished results are copied
 * into three page buffers whose previous, current and next roles rotate as the window scrolls. Two
 * more table slots serve the player's own entry and the own-rank search. CurrentBoard, derived
 * from group, kind and board, is compared with listBoard to notice results that arrive for a board
 * the player has already left. Open must come first, and Update returns false once the mode has
 * finished or if it was never opened into a known state.
 */
#include "code/scene/networkmenucs/ranking/networkrankingmode.h"

#include <algorithm>

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/ranking/rankingentrydecode.h"
#include "code/scene/networkmenucs/ranking/rankinglistprocess.h"
#include "code/scene/networkmenucs/ranking/rankingpagedata.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netnowloading.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "network/profile/leaderboardtable.h"
#include "network/transport/netframe.h"
#include "platform/cloud/leaderboardrequests.h"
#include "platform/storefront/networkhub.h"

namespace {

// UpdateIdleFetch and ResetPageSlots size their pages with this, and JumpToRank uses
// kTopListRowsForReload for the same pages, so the two values have to change together.
constexpr int32_t kTopListPageRows = 26;
constexpr int32_t kAroundListRows = 100;
constexpr int32_t kLoadErrorFrames = 200;
constexpr int32_t kPageJump = 100;
// Frames without a further switch before the new list is requested; every accepted kind or board
// step restarts the count, so flicking through boards does not send a request for each.
constexpr int32_t kSwitchDelay = 30;
// The leaderboard table slot of the own-entry request (0-2 are the page buffers').
constexpr int32_t kOwnEntrySlot = 3;
// The leaderboard table slot of the own-rank search.
constexpr int32_t kSearchSlot = 4;
constexpr int32_t kSearchDialogFrames = 900;
constexpr int32_t kSearchNowLoadingPriority = 900;
constexpr int32_t kListNowLoadingPriority = 800;
// JumpToRank also contains a literal 25, which is this value less one, the offset from a page's
// first rank to its last.
constexpr int32_t kTopListRowsForReload = 26;
constexpr int32_t kReplayBoardLayer = 600;

// The replay kind of an entry's details (its first word): 0 -> 2, 1 -> 1, 2 -> 0, 3 -> 3, 4 -> 4.
int32_t ReplayKindOfEntry(const CNpMemberParam& entry)
{
    // The big-endian word needs four bytes, so shorter details give -1, as does a word of 5 or
    // more. Bytes 00 00 00 02 make word 2 and give kind 0.
    if (entry.data.largeLength < 4) return -1;
    const uint8_t* d = entry.data.large.data();
    const uint32_t word = uint32_t(d[0]) << 24 | uint32_t(d[1]) << 16 | uint32_t(d[2]) << 8 | d[3];
    static constexpr int32_t kKinds[5] = {2, 1, 0, 3, 4};
    return word < 5 ? kKinds[word] : -1;
}

bool PadHeld(const CPadState& pad, int32_t button)
{
    // The second argument 0 asks for the button being down in this frame, which the hold counters
    // rely on; PadPressed passes 1 for a new press.
    return pad.Test(1u << button, 0);
}

bool PadPressed(const CPadState& pad, int32_t button)
{
    return pad.Test(1u << button, 1);
}

}  // namespace

// Decides on which held frames a row step happens, n being 0 on the first frame. Steps fall on 0
// and 19, then on every fourth frame (23, 27 up to 79), then on odd frames from 81 to 157, and
// from 159 on every frame.
bool IsRankingHoldStep(int32_t n)
{
    if (n == 0 || n == 19 || n == 79 || n >= 159) return true;
    if (n >= 20 && n <= 78) return (n + 1) % 4 == 0;
    if (n >= 80 && n <= 158) return n % 2 == 1;
    return false;
}

// Clears only the search's own data. A request still running in the table's search slot has to be
// released by the caller, as CNetworkRankingMode::Reset does beforehand.
void CNetworkRankingSearch::Reset()
{
    state = State::kIdle;
    screenKind = 0;
    failed = notFound = false;
    foundRank = 0;
    query.Release();
}

void CNetworkRankingMode::Reset()
{
    // Has to run before the states are overwritten, because CloseRequests finds the running
    // requests through slotState and ownState.
    CloseRequests();
    // CloseRequests does not cover the search slot, so it is released here while search.state
    // still tells whether a request is running.
    if (search.state == CNetworkRankingSearch::State::kRequestRunning) ReleaseLeaderboardSlot(kSearchSlot);
    search.Reset();
    altRows = false;
    replayBoard.Reset();
    boardQuery.Reset();
    drawDelay = 0;
    group = state = kIdle;
    result = kResultLoadError;
    frameCounter = cursor = topRow = kind = board = 0;
    upHold = downHold = pageUpHold = pageDownHold = boardHold = 0;
    kindSwitchPending = boardSwitchPending = kindDelay = boardDelay = 0;
    ownState = RankingPageState::kEmpty;
    ownKind = ownBoard = 0;
    ownQuery.Release();
    needJumpFetch = false;
    listBoard = -1;
    total = -1;
    listMode = 0;
    ResetPageSlots(kRankingRangeView);
    GetRankingPageData().Reset();
    boardLists.Clear();
}

void CNetworkRankingMode::Open(int32_t listGroup, CNetworkMenuHelpBar* bar)
{
    // Reset clears group, state and the board lists, so all three are set only after it.
    Reset();
    group = listGroup;
    boardLists.Build();
    GetRankingPageData().displayedCharacter = kRankingAllCharacters;
    CNetworkRankingListProcess& list = GetNetworkRankingListProcess();
    list.Open(group == 0 ? kRankingListRankings : kRankingListReplays);
    list.SetHelpBar(bar);
    list.OpenHelpBar();
    state = kOpening;
}

int32_t CNetworkRankingMode::CurrentBoard() const
{
    return boardLists.Board(group, kind, board);
}

int32_t CNetworkRankingMode::SlotOfRank(int32_t rank) const
{
    return FindRankingSlotOfRank(pageSlots, slotState, rank, listMode, currentSlot);
}

// Empties the three pages and restores the starting roles. Through CloseRequests it also clears
// ownState, so the player's own entry is fetched again after each reset, including the one a far
// jump in the list causes.
void CNetworkRankingMode::ResetPageSlots(int32_t mode)
{
    CloseRequests();
    for (int32_t slot = 0; slot < 3; ++slot) {
        pageSlots[size_t(slot)].SetUp(kTopListPageRows, mode);
        pageSlots[size_t(slot)].SetFirstRank(1);
    }
    prevSlot = 0;
    currentSlot = 1;
    nextSlot = 2;
    slotState = {};
}

bool CNetworkRankingMode::StartSlotRequest(int32_t slot)
{
    return StartRequestIn(slot, pageSlots[size_t(slot)]);
}

// Returns false when the table slot is already in use or the start fails. The query only describes
// the request through Prepare; the object that runs is a separate one created for each start.
bool CNetworkRankingMode::StartRequestIn(int32_t tableSlot, CNetworkRankingRequestSlot& query)
{
    // The leaderboard table owns the live request; the query keeps a copy of its result.
    if (IsLeaderboardSlotIssued(tableSlot)) return false;
    auto* live = new CNpCppWebApiLeaderboardsGetRanking();
    query.Prepare(*live);
    return StartLeaderboardSlotRequest(tableSlot, kBoardSlotRanking, live);
}

// Polls one table slot: -1 while the request runs, 1 on success, 0 on failure. Once it returns 0
// or 1 the slot is released, so the caller must move its own state away from kFetching, or
// CloseRequests would release the slot a second time.
int32_t CNetworkRankingMode::FinishSlot(int32_t slot)
{
    if (PollLeaderboardRequest(slot)) return -1;
    const bool ok = GetLeaderboardResult(slot) >= 0;
    auto* live = dynamic_cast<CNpCppWebApiLeaderboardsGetRanking*>(GetLeaderboardSlotRequest(slot));
    CNetworkRankingRequestSlot& query =
        slot == kOwnEntrySlot ? ownQuery : (slot == kSearchSlot ? search.query : pageSlots[size_t(slot)]);
    CNpCppWebApiLeaderboardsGetRanking* kept = query.Request();
    // The results have to be copied before the release below, since the table owns the live
    // request.
    if (ok && live != nullptr && kept != nullptr) kept->CopyResultsFrom(*live);
    ReleaseLeaderboardSlot(slot);
    return ok && live != nullptr ? 1 : 0;
}

// Begins the list anew for the current board. Returns 0 when a page is still loading and nothing
// was changed, 1 when the request was started, and 2 when it failed and the load error is already
// showing. The switch code retries on 0 and treats both other values as done.
int32_t CNetworkRankingMode::StartList(int32_t mode, int32_t slot)
{
    if (AnyPageLoading()) return 0;
    frameCounter = 0;
    total = -1;
    listMode = mode;
    ResetPageSlots(mode);
    CNetworkRankingRequestSlot& page = pageSlots[size_t(slot)];
    page.SetUp(mode == kRankingSingleSlotView ? kAroundListRows : kTopListPageRows, mode);
    cursor = topRow = 0;
    page.SetBoard(CurrentBoard());
    page.SetFirstRank(1);
    if (!StartSlotRequest(slot)) {
        ShowLoadError();
        return 2;
    }
    slotState[size_t(slot)] = RankingPageState::kFetching;
    state = kFirstPageLoading;
    SetNowLoadingPriority(kListNowLoadingPriority);
    // Remembers which board the request was made for, so that a kind or board change during
    // loading can be noticed when it finishes.
    listBoard = CurrentBoard();
    CNetworkRankingPageData& store = GetRankingPageData();
    store.Reset();
    store.displayedKind = kind;
    store.listStatus = RankingListStatus::kSwitching;
    return 1;
}

// Callers mark the slot kFetching beforehand. On failure ShowLoadError changes the state and
// closes all page requests, so a caller with further requests to make must check for kLoadError
// first.
void CNetworkRankingMode::RequestPage(int32_t slot, int32_t start, int32_t count)
{
    CNetworkRankingRequestSlot& page = pageSlots[size_t(slot)];
    page.SetUp(count, listMode);
    page.SetBoard(CurrentBoard());
    // Keeps the first rank between 1 and total. A jump fetch with cursor 3 passes 3 - 12 = -9 and
    // is asked from rank 1.
    page.SetFirstRank(std::min(std::max(start, 1), std::max(total, 1)));
    if (!StartSlotRequest(slot)) {
        ShowLoadError();
        return;
    }
    listBoard = CurrentBoard();
}

bool CNetworkRankingMode::Update()
{
    CPadState pad;
    switch (state) {
    case kIdle: return true;
    case kOpening:
        GetNetworkRankingListProcess().Update();
        // Requests wait until the list screen has finished opening; until then this state only
        // updates the list.
        if (GetNetworkRankingListProcess().state != RankingListState::kOpen) return true;
        StartList(kRankingRangeView, currentSlot);
        StartOwnEntryFetch();
        return true;
    case kFirstPageLoading:
        UpdateOwnEntry();
        ReadOnlineMenuPad(pad);
        if (!CheckLeave(true, pad)) return true;
        UpdateSwitchInput(pad);
        // The calls above can themselves end in the load error state, for instance when StartList
        // fails, so the state is tested again before the page is polled.
        if (state == kFirstPageLoading) UpdateFirstPage();
        return true;
    case kBrowsing:
        GetNetworkRankingListProcess().Update();
        UpdateBrowse();
        return true;
    case kLoadError:
        UpdateNetworkDialog();
        if (CloseNetworkNoticeAfter(kLoadErrorFrames)) return true;
        // An own-entry request may have been started after the error was shown, as in kOpening
        // where StartOwnEntryFetch follows a failed StartList, so requests are closed once more
        // here.
        CloseRequests();
        result = kResultLoadError;
        state = kFinished;
        return false;
    case kEntryOpen: UpdateReplayBoard(); return true;
    case kClosingForReplay: {
        CNetworkRankingListProcess& list = GetNetworkRankingListProcess();
        list.Update();
        // The list must report that it closed on request before the replay is handed over.
        if (list.state == RankingListState::kClosedOnRequest) state = kReplayToWatch;
        return true;
    }
    // Nothing is advanced here; the mode stays in this state until ReturnFromReplay puts it back
    // into kEntryOpen.
    case kReplayToWatch: return true;
    case kOwnRankSearch:
        GetNetworkRankingListProcess().Update();
        UpdateOwnRankSearch();
        return true;
    case kClosing: {
        CNetworkRankingListProcess& list = GetNetworkRankingListProcess();
        list.Update();
        if (!list.finished) return true;
        list.Reset();
        CloseRequests();
        result = kResultClosed;
        state = kFinished;
        return false;
    }
    case kFinished: return false;
    }
    return false;
}

void CNetworkRankingMode::UpdateFirstPage()
{
    GetNetworkRankingListProcess().Update();
    UpdateSharedNowLoading();
    frameCounter = (frameCounter + 1) % 60;
    const int32_t finished = FinishSlot(currentSlot);
    if (finished < 0) return;
    // The table slot is already released, so the page is marked empty before the error path or
    // StartList can reach CloseRequests.
    slotState[size_t(currentSlot)] = RankingPageState::kEmpty;
    if (finished == 0) {
        ShowLoadError();
        return;
    }
    // The player switched kind or board while this page was loading, so its rows belong to another
    // list and a new one is asked for.
    if (CurrentBoard() != listBoard) {
        StartList(listMode, currentSlot);
        return;
    }
    slotState[size_t(currentSlot)] = RankingPageState::kLoaded;
    needJumpFetch = false;
    CNpCppWebApiLeaderboardsGetRanking* request = pageSlots[size_t(currentSlot)].Request();
    // The range view scrolls over the whole board and takes the count the board reports, while the
    // single-slot view can only scroll over the rows it actually received.
    total = listMode == kRankingRangeView ? request->ReportedCount() : request->RowsFilled();
    total = std::max(total, 0);
    GetRankingPageData().displayedTotal = total;
    state = kBrowsing;
}

// Finishes page requests first, then reads input, and fetches further pages last, so that fetch
// decisions use the cursor and window as this frame's input left them.
void CNetworkRankingMode::UpdateBrowse()
{
    frameCounter = (frameCounter + 1) % 60;
    UpdateOwnEntry();
    bool stale = false;
    for (int32_t slot = 0; slot < 3; ++slot) {
        if (slotState[size_t(slot)] != RankingPageState::kFetching) continue;
        UpdateSharedNowLoading();
        const int32_t finished = FinishSlot(slot);
        if (finished < 0) continue;
        slotState[size_t(slot)] = RankingPageState::kEmpty;
        if (finished == 0) {
            ShowLoadError();
            return;
        }
        slotState[size_t(slot)] = RankingPageState::kLoaded;
        if (CurrentBoard() == listBoard) {
            needJumpFetch = false;
            GetRankingPageData().displayedTotal = total;
        } else {
            stale = true;
        }
    }
    const bool switching = kindSwitchPending != 0 || boardSwitchPending != 0;
    // While a switch is pending its delay will start the new list itself, so a stale page does not
    // start one as well.
    if (!switching && stale) {
        StartList(listMode, currentSlot);
        return;
    }
    CPadState pad;
    ReadOnlineMenuPad(pad);
    // Both calls return true when browsing may go on. A false result means the screen is closing
    // or a switch is pending, and the rest of the input is ignored for this frame.
    if (!CheckLeave(true, pad) || !UpdateSwitchInput(pad)) return;

    MoveByHold(pad);
    // The window's top rank must be held by one of the pages, so that after a far jump nothing
    // opens before the rows are there.
    if (pad.IsConfirm(1) && total > 0 && !AnyPageLoading() && SlotOfRank(topRow + 1) >= 0) {
        PlayDecideSe();
        OpenSelectedEntry();
        return;
    }
    if (PadPressed(pad, 1) && !AnyPageLoading()) {
        PlayDecideSe();
        StartList(listMode == kRankingRangeView ? kRankingSingleSlotView : kRankingRangeView, currentSlot);
        return;
    }
    if (PadPressed(pad, 0) && total > 0 && !AnyPageLoading()) {
        StartOwnRankSearch();
        return;
    }
    if (pad.TestStart(1) && total > 0) {
        cursor = topRow = 0;
        PlayDecideSe();
    }
    MovePages(pad);
    if (group == 1 && pad.IsSelectPressed() && total > 0) altRows = !altRows;
    const uint8_t newDirection = DirectionByte(pad.Direction(), 1);
    // Only the frame of a new up or down press holds back fetching, so pages still load while a
    // direction stays held. The page buttons block it for as long as they are down, which keeps
    // repeated jumps of 100 from requesting pages that are passed over.
    const bool directionPressed = newDirection == 2 || newDirection == 8;
    if (!directionPressed && !PadHeld(pad, 6) && !PadHeld(pad, 7) && listMode == kRankingRangeView &&
        kindSwitchPending == 0 && boardSwitchPending == 0) {
        UpdateIdleFetch();
    }
}

void CNetworkRankingMode::MoveByHold(const CPadState& pad)
{
    const uint8_t held = DirectionByte(pad.Direction(), 0);
    const bool up = held == 8, down = held == 2;
    upHold = up ? upHold + 1 : 0;
    downHold = down ? downHold + 1 : 0;
    if (!up && !down) return;
    // The counters start at 1 on the first held frame while IsRankingHoldStep counts from 0, hence
    // the minus one.
    if (MoveRow(up ? -1 : 1, (up ? upHold : downHold) - 1)) PlayCursorSe();
}

bool CNetworkRankingMode::MoveRow(int32_t delta, int32_t heldFrames)
{
    if (total <= 0 || !IsRankingHoldStep(heldFrames)) return false;
    // Only the steps at held frames 0 and 19 wrap around the ends. With faster repeats the cursor
    // stops at the first or last row, so holding a direction does not run past the end and start
    // over.
    const bool wrap = heldFrames < 20;
    const int32_t visible = VisibleRows();
    const int32_t before = cursor;
    cursor += delta;
    if (delta > 0 && cursor > topRow + visible - 1) ++topRow;
    if (delta < 0 && cursor < topRow) --topRow;
    if (cursor > total - 1) {
        cursor = wrap ? 0 : total - 1;
        // This is negative when the list is shorter than the window; ClampCursor below brings the
        // row back into range.
        topRow = wrap ? 0 : total - visible;
    } else if (cursor < 0) {
        cursor = wrap ? total - 1 : 0;
        topRow = wrap ? total - visible : 0;
    }
    ClampCursor();
    return cursor != before;
}

void CNetworkRankingMode::ClampCursor()
{
    cursor = ClampRankingCursor(cursor, total, nullptr, nullptr);
    topRow = ClampRankingTopRow(topRow, total, VisibleRows());
}

void CNetworkRankingMode::MovePages(const CPadState& pad)
{
    // Button 6 pages down, button 7 up; each only while the other is released.
    pageDownHold = PadHeld(pad, 6) && pageUpHold == 0 ? pageDownHold + 1 : 0;
    // This reads the down counter just updated above, so when both buttons go down in the same
    // frame, paging down wins and the up counter stays 0.
    pageUpHold = PadHeld(pad, 7) && pageDownHold == 0 ? pageUpHold + 1 : 0;
    const int32_t c = std::max(pageDownHold, pageUpHold);
    // Jumps happen on counts 1, 20, 24, 28 and so on.
    if (c == 0 || (c != 1 && (c < 20 || c % 4 != 0))) return;
    if (PageBy(pageDownHold > 0 ? kPageJump : -kPageJump)) PlayCursorSe();
}

bool CNetworkRankingMode::PageBy(int32_t delta)
{
    if (total <= 0) return false;
    const int32_t before = cursor;
    cursor += delta;
    // The window moves by the same amount as the cursor, so the cursor keeps its screen row unless
    // the clamping at either end changes it.
    topRow += delta;
    ClampCursor();
    return cursor != before;
}

// Starts at most one page request per call. A window near an edge of the current page prefetches
// the neighbour, a window outside all pages sets needJumpFetch for a later call, and a window that
// has moved into a loaded neighbour rotates the roles.
void CNetworkRankingMode::UpdateIdleFetch()
{
    const int32_t top = topRow + 1;
    if (needJumpFetch) {
        if (AnyPageLoading() || SlotOfRank(top) >= 0) return;
        ResetPageSlots(listMode);
        slotState[size_t(currentSlot)] = RankingPageState::kFetching;
        // The cursor's rank is cursor + 1, so the page has 13 ranks before it and 12 after. Cursor
        // 100 is rank 101 and asks for ranks 88 to 113.
        RequestPage(currentSlot, cursor - 12, kTopListPageRows);
        needJumpFetch = false;
        return;
    }
    if (AnyPageLoading()) return;
    const CNetworkRankingRequestSlot& current = pageSlots[size_t(currentSlot)];
    const int32_t start = current.FirstRank();
    // The page before the current one, when the window reaches above it.
    if (top < start && slotState[size_t(prevSlot)] == RankingPageState::kEmpty && start - 1 >= 1) {
        // Near the top the page is shortened so that it does not overlap the current one. A
        // current page starting at 51 asks for 25 to 50, one starting at 11 asks for 1 to 10.
        const int32_t count = std::min(start - 1, kTopListPageRows);
        slotState[size_t(prevSlot)] = RankingPageState::kFetching;
        RequestPage(prevSlot, start - count, count);
        return;
    }
    // The page after it, when the window reaches its last rank.
    const int32_t reach = group == 1 ? 10 : 9;
    // With a current page of ranks 1 to 26 in group 0, this becomes true at topRow 17, since 17 +
    // 9 = 26, and the next page is asked from rank 27.
    if (topRow + reach >= start + current.EntryCount() - 1 && slotState[size_t(nextSlot)] == RankingPageState::kEmpty) {
        const int32_t count = std::min(total - current.EntryCount() - start + 2, kTopListPageRows);
        if (count > 0) {
            slotState[size_t(nextSlot)] = RankingPageState::kFetching;
            RequestPage(nextSlot, start + current.EntryCount(), count);
            return;
        }
    }
    if (SlotOfRank(top) < 0) {
        needJumpFetch = true;
        return;
    }
    if (total <= 0) return;
    // The roles follow the window: the page it has moved into becomes the current one and the
    // page it left is emptied for the next prefetch.
    if (slotState[size_t(prevSlot)] == RankingPageState::kLoaded && pageSlots[size_t(prevSlot)].LastRank() >= top) {
        const int32_t oldCurrent = currentSlot, oldNext = nextSlot;
        currentSlot = prevSlot;
        nextSlot = oldCurrent;
        prevSlot = oldNext;
        slotState[size_t(prevSlot)] = RankingPageState::kEmpty;
        pageSlots[size_t(prevSlot)].SetUp(kTopListPageRows, listMode);
    }
    if (slotState[size_t(nextSlot)] == RankingPageState::kLoaded && top >= pageSlots[size_t(nextSlot)].FirstRank()) {
        const int32_t oldCurrent = currentSlot, oldPrev = prevSlot;
        currentSlot = nextSlot;
        prevSlot = oldCurrent;
        nextSlot = oldPrev;
        slotState[size_t(nextSlot)] = RankingPageState::kEmpty;
        pageSlots[size_t(nextSlot)].SetUp(kTopListPageRows, listMode);
    }
}

// Returns true to stay and false when closing has begun. A pending lobby join request closes the
// screen even where cancel is not allowed.
bool CNetworkRankingMode::CheckLeave(bool cancelAllowed, const CPadState& pad)
{
    if (!IsLobbyJoinRequestPending() && !(cancelAllowed && pad.IsCancelPressed())) return true;
    if (state == kFirstPageLoading) CloseRequests();
    PlayCancelSe();
    BeginClose();
    return false;
}

void CNetworkRankingMode::BeginClose()
{
    GetNetworkRankingListProcess().RequestClose();
    state = kClosing;
}

// Closes the requests while slotState still names them, then frees the page buffers. The state
// becomes kLoadError, so callers must return without setting another one.
void CNetworkRankingMode::ShowLoadError()
{
    CloseRequests();
    for (CNetworkRankingRequestSlot& page : pageSlots) page.Release();
    ShowNetworkDialog(group == 0 ? 65 : 112, 0, 0);
    state = kLoadError;
}

// Only the requests this mode started are dropped: the leaderboard table's other users keep theirs.
void CNetworkRankingMode::CloseRequests()
{
    for (int32_t slot = 0; slot < 3; ++slot) {
        if (slotState[size_t(slot)] != RankingPageState::kFetching) continue;
        if (CNpCppWebApiBase* request = GetLeaderboardSlotRequest(slot)) request->Abort();
        ReleaseLeaderboardSlot(slot);
    }
    // Loaded pages are forgotten too, not just the aborted ones, so no rank is treated as loaded
    // after this call.
    slotState = {};
    if (ownState == RankingPageState::kFetching) {
        if (CNpCppWebApiBase* request = GetLeaderboardSlotRequest(kOwnEntrySlot)) request->Abort();
        ReleaseLeaderboardSlot(kOwnEntrySlot);
    }
    ownState = RankingPageState::kEmpty;
}

void CNetworkRankingMode::Draw()
{
    if (drawDelay > 0) {
        --drawDelay;
        // Nothing is drawn for this call; ReturnFromReplay uses it to skip the first draw after
        // playback.
        return;
    }
    CNetworkRankingListProcess& list = GetNetworkRankingListProcess();
    if (state == kBrowsing) PrepareVisibleRows();
    if (state == kFirstPageLoading) {
        DrawSharedNowLoading();
        GetRankingPageData().aroundUser = listMode == kRankingSingleSlotView;
    }
    list.SetListPosition(topRow, std::max(total, 0));
    list.visual.cursorRow = cursor - topRow;
    list.visual.category = kind;
    list.visual.character = GetRankingPageData().displayedCharacter;
    list.filtered = listMode == kRankingSingleSlotView;
    list.Draw();
    // Once the list has closed for the handed-over replay only a save dialog still up is drawn.
    if (state == kEntryOpen || state == kClosingForReplay || state == kReplayToWatch)
        replayBoard.Draw(kReplayBoardLayer, state == kReplayToWatch);
    if (state == kOwnRankSearch && search.state == CNetworkRankingSearch::State::kRequestRunning) DrawSharedNowLoading();
    if (state == kLoadError || (state == kOwnRankSearch && (search.state == CNetworkRankingSearch::State::kRequestRunning || search.state == CNetworkRankingSearch::State::kNotFoundDialog))) DrawNetworkDialog();
}

void CNetworkRankingMode::PrepareVisibleRows()
{
    CNetworkRankingPageData& store = GetRankingPageData();
    store.listStatus = RankingListStatus::kNone;
    store.aroundUser = listMode == kRankingSingleSlotView;
    store.altRows = altRows;
    if (kindSwitchPending != 0 || boardSwitchPending != 0 || (AnyPageLoading() && CurrentBoard() != listBoard)) {
        store.listStatus = RankingListStatus::kSwitching;
        // Returns before ClearRows, so the rows stored earlier are left as they are and listStatus
        // alone says that a switch is under way.
        return;
    }
    if (total <= 0) {
        store.listStatus = slotState[size_t(currentSlot)] == RankingPageState::kFetching
                               ? RankingListStatus::kFirstPageLoading
                               : RankingListStatus::kEmpty;
        return;
    }
    store.ClearRows();
    store.columnKind = GetRankingColumnKind(group, kind);
    store.displayedKind = kind;
    const uint64_t own = GetNetwork().OwnAccountId();
    RankingListStatus status = RankingListStatus::kShown;
    // Ranks count from 1 and rows from 0, so topRow 0 begins with rank 1. Rows without data get a
    // placeholder, and the last such row found in a page state other than loaded decides the
    // status of the whole list.
    for (int32_t rank = topRow + 1; rank <= topRow + kRankingListDrawnRows && rank <= total; ++rank) {
        const int32_t slot = SlotOfRank(rank);
        if (slot < 0) {
            store.AddMissingRow(rank);
            status = RankingListStatus::kRowsMissing;
        } else if (slotState[size_t(slot)] == RankingPageState::kEmpty) {
            store.AddPendingRow(rank);
            status = RankingListStatus::kRowsPending;
        } else if (slotState[size_t(slot)] == RankingPageState::kFetching) {
            store.AddLoadingRow(rank);
            status = RankingListStatus::kRowsLoading;
        } else {
            CNpMemberParam entry;
            const CNetworkRankingRequestSlot& page = pageSlots[size_t(slot)];
            if (!GetRankingResultEntry(page.Request(), rank - page.FirstRank(), entry) ||
                !DecodeListEntry(store, group, kind, entry, own)) {
                store.AddMissingRow(rank);
            }
        }
    }
    store.listStatus = status;
}

// ---- kind and board switches ----

bool CNetworkRankingMode::BeginSwitch()
{
    if (state != kFirstPageLoading && AnyPageLoading()) return true;
    if (state != kFirstPageLoading) ResetPageSlots(listMode);
    cursor = topRow = 0;
    // UpdateOwnEntry's status values are 4 while fetching, 7 for no entry, 8 for an entry that was
    // read and 9 for a failed fetch.
    GetRankingPageData().fetchStatus = 4;
    return false;
}

void CNetworkRankingMode::ShowCharacterOfBoard()
{
    // Kinds without boards per character show no character.
    const CNetworkRankingBoardList* list = boardLists.List(group, kind);
    const bool single = list == nullptr || list->singleBoard != 0;
    GetRankingPageData().displayedCharacter = single ? -1 : boardLists.Character(group, kind, board);
}

// Returns true when the caller may go on with its own input and false while a switch is pending. A
// pending kind switch returns before the board buttons are read, so the two kinds of switch are
// not stepped together.
bool CNetworkRankingMode::UpdateSwitchInput(const CPadState& pad)
{
    const uint8_t pressed = DirectionByte(pad.Direction(), 1);
    if (pressed == 4 || pressed == 6) {
        const int32_t kinds = group == 0 ? kRankingGroup0Kinds : kRankingGroup1Kinds;
        // Adding the number of kinds keeps the value from going negative, so stepping left from
        // kind 0 gives the last kind.
        kind = (kind + (pressed == 6 ? 1 : -1) + kinds) % kinds;
        if (BeginSwitch()) return true;
        GetRankingPageData().displayedKind = kind;
        if (group == 0) board = 0;
        ShowCharacterOfBoard();
        kindDelay = 0;
        kindSwitchPending = 1;
        return false;
    }
    if (kindSwitchPending != 0) {
        kindDelay = std::min(kindDelay + 1, kSwitchDelay);
        // StartList closes the own-entry request as well, so the switch waits for a running one to
        // finish. If StartList returns 0 the switch stays pending and is tried again in the next
        // frame.
        if (kindDelay >= kSwitchDelay && ownState != RankingPageState::kFetching && StartList(listMode, currentSlot) != 0) {
            kindSwitchPending = kindDelay = 0;
        }
        return false;
    }
    // Button 5 the previous board, button 4 the next, repeating while held.
    const bool previous = PadHeld(pad, 5), next = PadHeld(pad, 4);
    boardHold = previous || next ? boardHold + 1 : 0;
    const CNetworkRankingBoardList* list = boardLists.List(group, kind);
    const int32_t boards = list != nullptr ? list->count : 0;
    // Steps on count 1, then 24, 28 and so on. These gaps are shorter than kSwitchDelay, so no
    // list is requested while a held button keeps stepping. Requiring more than one board also
    // protects the modulo from zero.
    if (boards > 1 && (boardHold == 1 || (boardHold > 20 && boardHold % 4 == 0))) {
        board = (board + (previous ? -1 : 1) + boards) % boards;
        if (BeginSwitch()) return true;
        ShowCharacterOfBoard();
        PlayCursorSe();
        boardDelay = 0;
        boardSwitchPending = 1;
        return false;
    }
    if (boardSwitchPending != 0) {
        boardDelay = std::min(boardDelay + 1, kSwitchDelay);
        if (boardDelay >= kSwitchDelay && ownState != RankingPageState::kFetching && StartList(listMode, currentSlot) != 0) {
            boardSwitchPending = boardDelay = 0;
        }
        return false;
    }
    return true;
}

// ---- the player's own entry ----

void CNetworkRankingMode::StartOwnEntryFetch()
{
    // Called every frame through UpdateOwnEntry, so it does nothing unless the entry is missing
    // and no switch is pending.
    if (ownState != RankingPageState::kEmpty || kindSwitchPending != 0 || boardSwitchPending != 0) return;
    ownQuery.SetUp(1, CNetworkRankingRequestSlot::kUsers);
    ownQuery.SetSingleUser(GetNetwork().OwnAccountId(), 0);
    ownQuery.SetBoard(CurrentBoard());
    ownQuery.SetFirstRank(1);
    // The kind and board are kept with the request because the player may change them before the
    // answer arrives; decoding and the staleness check use these copies.
    ownKind = kind;
    ownBoard = board;
    CNetworkRankingPageData& store = GetRankingPageData();
    if (!StartRequestIn(kOwnEntrySlot, ownQuery)) {
        store.fetchStatus = 9;
        ShowLoadError();
        return;
    }
    ownState = RankingPageState::kFetching;
    store.fetchStatus = 4;
    for (int32_t columnKind = 0; columnKind < kRankingRowKinds; ++columnKind) {
        store.SetOwnRow(columnKind, CRankingRow());
    }
}

void CNetworkRankingMode::UpdateOwnEntry()
{
    StartOwnEntryFetch();
    if (ownState == RankingPageState::kFetching) {
        const int32_t finished = FinishSlot(kOwnEntrySlot);
        if (finished < 0) return;
        if (finished == 1) {
            ReadOwnEntry();
        } else {
            // A failed fetch is shown as such and not repeated for this board.
            GetRankingPageData().fetchStatus = 9;
            ownState = RankingPageState::kLoaded;
        }
    }
    // An entry loaded for another board is marked empty, which makes the next call fetch the one
    // for the current board.
    if (ownState == RankingPageState::kLoaded && boardLists.Board(group, ownKind, ownBoard) != CurrentBoard()) ownState = RankingPageState::kEmpty;
}

void CNetworkRankingMode::ReadOwnEntry()
{
    CNetworkRankingPageData& store = GetRankingPageData();
    CNpMemberParam entry;
    // Set even when the player has no entry on this board, so that the empty answer is not asked
    // for again on each frame.
    ownState = RankingPageState::kLoaded;
    if (!GetRankingResultEntry(ownQuery.Request(), 0, entry) || entry.account.valid == 0) {
        store.fetchStatus = 7;
        return;
    }
    DecodeOwnEntry(store, group, ownKind, entry, GetNetwork().OwnAccountId());
    store.fetchStatus = 8;
}

// ---- the own-rank search ----

void CNetworkRankingMode::StartOwnRankSearch()
{
    PlayDecideSe();
    CNetworkRankingListProcess& list = GetNetworkRankingListProcess();
    list.CloseHelpBar();
    search.Reset();
    search.query.SetUp(1, CNetworkRankingRequestSlot::kUsers);
    search.query.SetSingleUser(GetNetwork().OwnAccountId(), 0);
    search.query.SetBoard(CurrentBoard());
    search.query.SetFirstRank(1);
    search.screenKind = list.mode;
    if (StartRequestIn(kSearchSlot, search.query)) {
        SetNowLoadingPriority(kSearchNowLoadingPriority);
        ShowNetworkDialog(search.screenKind == 0 ? 70 : 181, 0, 0);
        search.state = CNetworkRankingSearch::State::kRequestRunning;
    } else {
        // The failure is only recorded here; UpdateOwnRankSearch restores the help bar and shows
        // the error on its next call.
        search.failed = true;
        search.state = CNetworkRankingSearch::State::kDone;
    }
    state = kOwnRankSearch;
}

void CNetworkRankingMode::StepSearch()
{
    UpdateSharedNowLoading();
    UpdateNetworkDialog();
    if (PollLeaderboardRequest(kSearchSlot)) return;
    // The searching notice stays up for a moment even when the answer is immediate.
    if (CloseNetworkNoticeAfter(20)) return;
    CloseNetworkDialog();
    const int32_t finished = FinishSlot(kSearchSlot);
    CNpMemberParam entry;
    if (finished != 1) {
        search.failed = true;
        search.state = CNetworkRankingSearch::State::kDone;
    } else if (GetRankingResultEntry(search.query.Request(), 0, entry) && entry.account.valid != 0) {
        search.foundRank = entry.rank1;
        search.state = CNetworkRankingSearch::State::kDone;
    } else {
        search.notFound = true;
        ShowNetworkDialog(search.screenKind == 0 ? 71 : 182, 0, 0);
        search.state = CNetworkRankingSearch::State::kNotFoundDialog;
    }
}

void CNetworkRankingMode::UpdateOwnRankSearch()
{
    switch (search.state) {
    case CNetworkRankingSearch::State::kRequestRunning: StepSearch(); return;
    case CNetworkRankingSearch::State::kNotFoundDialog:
        if (UpdateNetworkDialog() && CloseNetworkNoticeAfter(kSearchDialogFrames)) return;
        CloseNetworkDialog();
        search.state = CNetworkRankingSearch::State::kDone;
        return;
    default: break;
    }
    // Copied first because search.Reset clears all three values.
    const bool failed = search.failed, notFound = search.notFound;
    const int32_t rank = search.foundRank;
    search.Reset();
    GetNetworkRankingListProcess().OpenHelpBar();
    // A search that claims success but brings rank 0 is treated like a failed request, since ranks
    // begin at 1.
    if (failed || (!notFound && rank == 0)) {
        ShowLoadError();
        return;
    }
    // Set before JumpToRank, which may end in kLoadError; setting it afterwards would hide that
    // error state.
    state = kBrowsing;
    if (!notFound) JumpToRank(rank, GetNetwork().OwnAccountId());
}

void CNetworkRankingMode::JumpToRank(int32_t rank, uint64_t account)
{
    const int32_t r = std::max(rank, 1);
    const int32_t index =
        FindRankingEntryByRank(listMode, r, &account, pageSlots[size_t(currentSlot)].Request());
    cursor = ClampRankingCursor(index, total, nullptr, nullptr);
    // Puts the found row at the top of the window, or further down near the end of the list. With
    // 500 entries and 10 visible rows, cursor 495 gives topRow 490.
    topRow = std::max(std::min(cursor, total - VisibleRows()), 0);
    if (kindSwitchPending != 0 || boardSwitchPending != 0 || listMode != kRankingRangeView ||
        total <= kTopListRowsForReload) {
        return;
    }
    // The pages are reloaded around the cursor: the page holding it and the one after.
    ResetPageSlots(listMode);
    slotState[size_t(currentSlot)] = RankingPageState::kFetching;
    slotState[size_t(nextSlot)] = RankingPageState::kFetching;
    int32_t b = cursor - ((cursor + 1) % kTopListRowsForReload) + 2;
    if (b - kTopListRowsForReload < 1) b += kTopListRowsForReload;
    // The requested pages start at n - 26 and n. With 10 visible rows, cursor 99 gives b = 79 and
    // n = 105, so ranks 79 to 104 and 105 to 130 load. Cursor 85 also gives b = 79, but the window
    // fits into that page, so n stays 79 and ranks 53 to 78 and 79 to 104 load.
    const int32_t n = b + 25 >= topRow + VisibleRows() ? b : b + kTopListRowsForReload;
    RequestPage(currentSlot, n - kTopListRowsForReload, kTopListRowsForReload);
    // A failed first request has already closed everything, so the second must not be started into
    // the error state.
    if (state == kLoadError) return;
    RequestPage(nextSlot, n, kTopListRowsForReload);
}

// ---- the selected entry ----

void CNetworkRankingMode::OpenSelectedEntry()
{
    const int32_t rank = cursor + 1;
    int32_t slot = -1;
    int32_t index = cursor;
    if (listMode == kRankingSingleSlotView) {
        slot = currentSlot;
    } else {
        for (const int32_t candidate : {prevSlot, currentSlot, nextSlot}) {
            const CNetworkRankingRequestSlot& page = pageSlots[size_t(candidate)];
            if (slotState[size_t(candidate)] == RankingPageState::kLoaded && rank >= page.FirstRank() && rank <= page.LastRank()) {
                slot = candidate;
                // The index counts from the page's own first rank. Cursor 30 is rank 31, which in
                // a page starting at 27 is index 4.
                index = rank - page.FirstRank();
                break;
            }
        }
    }
    CNpMemberParam entry;
    // Without a readable entry the mode simply stays in browsing, with the help bar still open.
    if (slot < 0 || !GetRankingResultEntry(pageSlots[size_t(slot)].Request(), index, entry)) return;
    const int32_t replayKind = ReplayKindOfEntry(entry);
    boardQuery.Reset();
    const bool withReplay = !entry.objectId.empty();
    if (withReplay) {
        boardQuery.SetFromEntry(entry, 0, 0);
        boardQuery.word = CurrentBoard();
        boardQuery.name = entry.objectId;
    }
    CNetworkRankingListProcess& list = GetNetworkRankingListProcess();
    list.CloseHelpBar();
    // The rankings' entries and entries without a replay open the player's storefront page; a
    // replay list entry with a replay asks at once whether to download it.
    const bool askForReplay = withReplay && list.mode == kRankingListReplays;
    replayBoard.OpenForUser(entry.account.id, replayKind, kReplayFromLargeData, withReplay ? &boardQuery : nullptr,
                            withReplay, !askForReplay, askForReplay);
    state = kEntryOpen;
}

void CNetworkRankingMode::UpdateReplayBoard()
{
    GetNetworkRankingListProcess().Update();
    CPadState pad;
    // The pad is not read here, since cancel belongs to the replay board; only a pending join
    // request can make this close the screen.
    if (!CheckLeave(false, pad)) {
        replayBoard.RequestClose();
        return;
    }
    replayBoard.Update();
    if (replayBoard.watchRequested != 0) {
        CNetworkRankingListProcess& list = GetNetworkRankingListProcess();
        list.visual.closing = true;
        list.closeRequest = true;
        state = kClosingForReplay;
        return;
    }
    if (replayBoard.state == CReplayBoard::kClosed || replayBoard.state == CReplayBoard::kIdle) {
        GetNetworkRankingListProcess().OpenHelpBar();
        needJumpFetch = false;
        state = kBrowsing;
    }
}

// Resumes from kReplayToWatch. Going back to kEntryOpen lets UpdateReplayBoard drive the board
// again, and browsing continues once the board reports that it is closed or idle.
void CNetworkRankingMode::ReturnFromReplay()
{
    drawDelay = 1;
    // The list screen closed for the replay: it opens again behind the board.
    GetNetworkRankingListProcess().Open(group == 0 ? kRankingListRankings : kRankingListReplays);
    replayBoard.ReturnFromPlayback();
    state = kEntryOpen;
}
