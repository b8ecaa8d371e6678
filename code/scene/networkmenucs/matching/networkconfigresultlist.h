// The list of found players or rooms: up to 32 entries shown eight at a time in ranking-style rows.
// The player moves a cursor with key repeat and wrap-around, picks an entry that may be chosen,
// asks for a new search or to host, or leaves; the list then waits for its owner to hold it, bring
// it back, refresh it with new entries or close it. Each frame's Update reports what the player did
// (1 an entry chosen, 2 cancelled, 3 the list closed its rows with a code).
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/networkresultentries.h"
#include "code/scene/networkmenucs/resources/widgets/netconfigresultlistvisual.h"

class CNetworkMenuHelpBar;
class CNetworkMyCharacterPanel;

class CNetworkConfigResultList {
public:
    // 1 opening, 2 shown, 3 refreshing its rows, 4 taking input, 5 held (an entry was chosen or the
    // owner holds it), 6 its rows sliding out after a close code, 7 closing, 8 closed, 9 closing
    // after a hold, 10 closed after a hold.
    enum : int32_t { kIdle = 0, kOpening = 1, kShown = 2, kRefreshing = 3, kInput = 4, kHeld = 5, kClosingRows = 6,
                     kClosing = 7, kClosed = 8, kClosingAfterHold = 9, kClosedAfterHold = 10 };
    enum : int32_t { kActionNone = 0, kActionConfirmed = 1, kActionCancelled = 2, kActionClosed = 3 };
    // The close codes: 1 left (cancel or the owner's close), 2 a new search asked (start), 4 the
    // owner's leave request, 5 decided (the owner's decide request).
    enum : int32_t { kCodeLeft = 1, kCodeSearchAgain = 2, kCodeLeave = 4, kCodeDecided = 5 };
    static constexpr int32_t kMaxRows = CNetworkResultEntryList::kCapacity;
    static constexpr int32_t kVisibleRows = 8;

    void Reset();
    // Opens on `found` (the owner keeps filling it; null shows no entries) with the owner's help bar
    // (or the list's own) and character panel.
    void StartWithEntries(const CNetworkResultEntryList* found, CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel);
    // Opens again on the entries in use.
    void Open();
    // New entries, shown once the owner lets go of a hold (the list opens again on them).
    void TakeEntries(const CNetworkResultEntryList* found);

    // The owner's requests.
    void RequestClose(uint8_t style)
    {
        closeRequest = 1;
        closeStyle = style;
    }
    void RequestRefresh() { refreshRequest = 1; }
    void RequestHold() { holdRequest = 1; }
    void RequestLeaveHold() { leaveHoldRequest = 1; }
    void RequestCloseAfterHold() { closeAfterHoldRequest = 1; }
    void RequestDecide() { decideRequest = 1; }

    // One frame: the player's action.
    int32_t Update();
    // The page on screen; each row's own texts come from the owner's drawer (called with the
    // entry's id).
    void Draw(const NetworkResultRowDrawer& drawRow);

    // False once the list and its page have both closed.
    [[nodiscard]] bool IsAlive() const;
    // True while the rows slide out after a close code.
    [[nodiscard]] bool IsRefreshPending() const { return state == kClosingRows; }
    [[nodiscard]] int32_t RowCount() const { return entries_ != nullptr ? entries_->Count() : 0; }
    [[nodiscard]] const CNetworkResultEntry* Entry(int32_t index) const { return entries_ != nullptr ? entries_->Entry(index) : nullptr; }

    int32_t state = kIdle;
    // The close code once the list has closed (2 after a cancel).
    int32_t result = 0;
    int32_t closeCode = 0;
    // Set when the list has closed, and when it has closed after a hold.
    uint8_t finished = 0;
    uint8_t finishedAfterHold = 0;
    uint8_t closeRequest = 0;
    uint8_t closeStyle = 0;
    uint8_t refreshRequest = 0;
    uint8_t holdRequest = 0;
    uint8_t leaveHoldRequest = 0;
    uint8_t closeAfterHoldRequest = 0;
    uint8_t decideRequest = 0;
    // Written by the owner: while taking input the list closes its help bar and its rows with code 4.
    int32_t leaveRequest = 0;
    // New entries wait for the owner to let go of a hold.
    uint8_t pendingRefresh = 0;
    int32_t cursor = 0;
    int32_t top = 0;
    int32_t repeatCounter = 0;
    // The chosen entry's id (-1 none) and the code handed to the owner when the rows have closed.
    int32_t selectedId = -1;
    int32_t closeResultCode = 0;
    CNetworkMenuHelpBar* helpBar = nullptr;
    CNetworkMyCharacterPanel* panel = nullptr;
    CNetworkConfigResultListVisual visual;

private:
    int32_t UpdateInput();
    // Moves the cursor one step down (+1) or up (-1); a fresh press wraps at the ends, a repeat stops.
    void StepCursor(int32_t step, bool repeat);
    void StartClose(int32_t code);
    void CloseHelp();
    void Hold();
    // The owner's close or hold requests of the shown states; true when one was taken.
    bool TakeCloseRequest();
    void CheckPendingRefresh();

    const CNetworkResultEntryList* entries_ = nullptr;
    // The direction the repeat counter counts (down or up on the numpad, 0 none).
    int32_t heldDirection_ = 0;
};
