/*
 * Steps a page of search results through opening, input, hold and closing, with visual doing the
 * slides and this code waiting for its state. The owner steers by setting request flags, which
 * Update takes up in the states that handle them, and reads back the action word, selectedId and
 * the close codes. Entries are borrowed through a pointer. When the rows have slid out, the list
 * goes back to kShown or reopens on new entries; the list itself ends in kClosed or
 * kClosedAfterHold.
 */
#include "code/scene/networkmenucs/matching/networkconfigresultlist.h"

#include <algorithm>

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/matching/matchingcommon.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/resources/chara/netmycharapanel.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

namespace {

constexpr int32_t kResultListKind = 1;
constexpr int32_t kDirectionDown = 2;
constexpr int32_t kDirectionUp = 8;
// A held direction moves on its first frame, then on every fourth frame past the 20th.
constexpr int32_t kRepeatStart = 20;
constexpr int32_t kRepeatEvery = 4;

}  // namespace

void CNetworkConfigResultList::Reset()
{
    state = kIdle;
    result = closeCode = 0;
    finished = finishedAfterHold = 0;
    closeRequest = closeStyle = refreshRequest = holdRequest = leaveHoldRequest = closeAfterHoldRequest = decideRequest = 0;
    leaveRequest = 0;
    pendingRefresh = 0;
    cursor = top = repeatCounter = 0;
    heldDirection_ = 0;
    selectedId = -1;
    closeResultCode = 0;
    helpBar = nullptr;
    panel = nullptr;
    visual.Reset();
    entries_ = nullptr;
}

// Reset nulls the three pointers, so they are set after it. The entries are kept as a pointer and
// must live until they are replaced or the list is reset.
void CNetworkConfigResultList::StartWithEntries(const CNetworkResultEntryList* found, CNetworkMenuHelpBar* bar,
                                                CNetworkMyCharacterPanel* characterPanel)
{
    visual.Clear();
    Reset();
    helpBar = bar;
    panel = characterPanel;
    entries_ = found;
    Open();
}

void CNetworkConfigResultList::Open()
{
    // A list opened again (the owner's next search) has not closed yet.
    finished = finishedAfterHold = 0;
    result = 0;
    visual.Open(kResultListKind, helpBar);
    state = kOpening;
}

// The new set is in place at once, but the page reopens when the state machine next reaches
// CheckPendingRefresh.
void CNetworkConfigResultList::TakeEntries(const CNetworkResultEntryList* found)
{
    entries_ = found;
    pendingRefresh = 1;
}

void CNetworkConfigResultList::CheckPendingRefresh()
{
    if (pendingRefresh == 0) {
        state = kShown;
        return;
    }
    // Cleared before Open, or the end of kOpening would come back here and reopen the page again
    // and again.
    pendingRefresh = 0;
    Open();
}

void CNetworkConfigResultList::CloseHelp()
{
    visual.CloseGuide();
}

// closeResultCode tells why the rows slid out. It is separate from result, which the final close
// copies from closeCode.
void CNetworkConfigResultList::StartClose(int32_t code)
{
    CloseHelp();
    visual.hideHelp = 1;
    // The rows slide out when they are on screen; a page already gone is back at once.
    if (visual.state == ResultPageState::kSlidingIn || visual.state == ResultPageState::kShown) visual.RequestClose();
    closeResultCode = code;
    state = kClosingRows;
}

void CNetworkConfigResultList::Hold()
{
    holdRequest = 0;
    state = kHeld;
}

// Begins the final close. UpdateInput and kHeld leave closeRequest set when they slide the rows
// out, so that this call finds it once the list is back in kShown or kOpening.
bool CNetworkConfigResultList::TakeCloseRequest()
{
    if (closeRequest == 0) return false;
    closeRequest = 0;
    visual.RequestLeave(closeStyle);
    state = kClosing;
    return true;
}

bool CNetworkConfigResultList::IsAlive() const
{
    return visual.IsActive() || (state != kClosed && state != kClosedAfterHold);
}

// Expects at least one row. With 12 rows and the cursor on 11, a step down wraps to 0 on a fresh
// press but stays on 11 on a repeat, so a held key stops at the end.
void CNetworkConfigResultList::StepCursor(int32_t step, bool repeat)
{
    const int32_t count = RowCount();
    int32_t next = cursor + step;
    if (next >= count) {
        next = repeat ? count - 1 : 0;
        if (!repeat) top = 0;
    } else if (next < 0) {
        next = repeat ? 0 : count - 1;
        if (!repeat) top = std::max(count - kVisibleRows, 0);
    }
    const int32_t oldCursor = cursor;
    const int32_t oldTop = top;
    cursor = next;
    if (cursor < top) top = cursor;
    if (cursor > top + kVisibleRows - 1) top = cursor - (kVisibleRows - 1);
    top = std::max(top, 0);
    if (cursor != oldCursor || top != oldTop) PlayCursorSe();
}

int32_t CNetworkConfigResultList::UpdateInput()
{
    if (holdRequest != 0) {
        CloseHelp();
        Hold();
        return kActionNone;
    }
    if (closeRequest != 0) {
        StartClose(kCodeLeft);
        return kActionNone;
    }
    if (decideRequest != 0) {
        decideRequest = 0;
        StartClose(kCodeDecided);
        PlayDecideSe();
        return kActionNone;
    }
    if (leaveRequest != 0) {
        leaveRequest = 0;
        StartClose(kCodeLeave);
        return kActionNone;
    }
    // Without rows the pad is not read, so an empty list leaves input through the requests above.
    if (RowCount() <= 0) return kActionNone;
    // The key guide is asked for every frame, so a message another screen put on a shared bar
    // gives way to the list's own again.
    if (visual.hideHelp == 0) visual.ShowGuide();
    CPadState pad;
    ReadOnlineMenuPad(pad);
    const int32_t direction = int32_t(pad.Direction() & 0xFF);
    if (direction == kDirectionDown || direction == kDirectionUp) {
        if (direction != heldDirection_) repeatCounter = 0;
        heldDirection_ = direction;
        ++repeatCounter;
        // Repeats fall on counts 24, 28, 32 and so on, as 20 itself is not above the start. A
        // changed direction counts from 1 again and moves at once.
        const bool repeat = repeatCounter > kRepeatStart && repeatCounter % kRepeatEvery == 0;
        if (repeatCounter == 1 || repeat) StepCursor(direction == kDirectionDown ? 1 : -1, repeat);
    } else {
        repeatCounter = 0;
        heldDirection_ = 0;
    }
    if (pad.IsConfirm(1)) {
        // An entry that cannot be chosen takes no confirm.
        const CNetworkResultEntry* entry = Entry(cursor);
        if (entry == nullptr || entry->IsDisabled()) return kActionNone;
        // The rows stay up in kHeld, and the owner then asks to leave the hold or to close.
        selectedId = entry->Id();
        CloseHelp();
        state = kHeld;
        return kActionConfirmed;
    }
    if (IsMenuStartPressed(pad)) {
        // No action is returned here; the owner gets kActionClosed once the rows are out and finds
        // this code in closeResultCode.
        StartClose(kCodeSearchAgain);
        PlayDecideSe();
    } else if (pad.IsCancelPressed()) {
        // The rows slide out first; the list then closes with code 2.
        closeCode = 2;
        closeRequest = 1;
        StartClose(kCodeLeft);
        PlayCancelSe();
        return kActionCancelled;
    }
    return kActionNone;
}

int32_t CNetworkConfigResultList::Update()
{
    if (panel != nullptr) panel->Update();
    switch (state) {
    case kOpening:
        if (TakeCloseRequest()) return kActionNone;
        visual.Update();
        if (visual.entered != 0) CheckPendingRefresh();
        return kActionNone;
    // The list takes no input here until refreshRequest comes. A hold request goes before it, and
    // a close request comes last.
    case kShown:
        visual.Update();
        if (holdRequest != 0) {
            Hold();
        } else if (refreshRequest != 0) {
            refreshRequest = 0;
            cursor = top = 0;
            const bool offScreen = visual.state == ResultPageState::kEntered || visual.state == ResultPageState::kWaiting;
            if (offScreen) visual.RequestShow();
            state = kRefreshing;
        } else {
            TakeCloseRequest();
        }
        return kActionNone;
    case kRefreshing:
        visual.Update();
        if (visual.state == ResultPageState::kShown) {
            cursor = top = 0;
            selectedId = -1;
            // A direction still held from before counts as a new press in kInput and moves the
            // cursor on its first frame.
            repeatCounter = heldDirection_ = 0;
            // Shown rows take input again: the key guide comes back with them.
            visual.hideHelp = 0;
            state = kInput;
        }
        return kActionNone;
    case kInput:
        visual.Update();
        return UpdateInput();
    case kHeld:
        visual.Update();
        // The list is already held, so another request is dropped; left set, it would hold the
        // list again in kShown.
        holdRequest = 0;
        if (leaveHoldRequest != 0) {
            leaveHoldRequest = 0;
            CheckPendingRefresh();
        } else if (closeRequest != 0) {
            StartClose(kCodeLeft);
        } else if (closeAfterHoldRequest != 0) {
            closeAfterHoldRequest = 0;
            visual.RequestFade();
            state = kClosingAfterHold;
        }
        return kActionNone;
    case kClosingRows:
        visual.Update();
        if (visual.state != ResultPageState::kWaiting) return kActionNone;
        // The state has already moved on to kShown or kOpening when kActionClosed is returned, so
        // state does not tell the owner how the rows were closed.
        CheckPendingRefresh();
        return kActionClosed;
    case kClosing:
        visual.Update();
        if (!visual.IsActive()) {
            result = closeCode;
            finished = 1;
            state = kClosed;
        }
        return kActionNone;
    case kClosingAfterHold:
        visual.Update();
        if (!visual.IsActive()) {
            finishedAfterHold = 1;
            state = kClosedAfterHold;
        }
        return kActionNone;
    default: return kActionNone;
    }
}

void CNetworkConfigResultList::Draw(const NetworkResultRowDrawer& drawRow)
{
    // Turns a row index into the entry's id for the caller's drawer. A missing entry or an empty
    // drawer gives false.
    const NetworkResultRowDrawer byEntry = [this, &drawRow](int32_t entry, CNetworkRankRowData& row) {
        const CNetworkResultEntry* found = Entry(entry);
        return drawRow && found != nullptr && drawRow(found->Id(), row);
    };
    visual.Draw(cursor, top, RowCount(), byEntry);
}
