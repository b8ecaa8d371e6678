#include "code/scene/networkmenucs/matching/networkconfigresultlist.h"

#include "code/scene/networkmenucs/matching/matchingcommon.h"
#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

namespace {


}  // namespace

void CNetworkConfigResultList::Reset()
{
    // The borrowed help bar and panel stay where their owner put them.
    state = kIdle;
    subListState = 0;
    entries.Reset();
    cursor = CNetworkListCursor{};
    chosenRow = -1;
    closeCode = 0;
    closeRequest = closeValue = openRowsRequest = roomActivityRequest = returnRequest = finishRequest = 0;
    button0Request = returned = keepOpen = 0;
    closed = finished = 0;
    firstRowsFrame_ = false;
    visual.Reset();
}

void CNetworkConfigResultList::Setup()
{
    state = kOpen;
    subListState = 1;
    closed = 0;
    finished = 0;
    closeCode = 0;
    chosenRow = -1;
    closeRequest = openRowsRequest = roomActivityRequest = returnRequest = finishRequest = button0Request = 0;
    visual.Open(1, helpBar);
}

void CNetworkConfigResultList::CloseWithCode(int32_t code)
{
    closeCode = code;
    state = kClosing;
}

void CNetworkConfigResultList::FollowState(int32_t before)
{
    if (state == before) return;
    switch (state) {
    case kRows:
        visual.closeRequest = 0;
        visual.RequestShow();
        visual.ShowGuide();
        return;
    case kOpen:
        // Closed with a code: the page slides out until the rows are asked for again.
        if (before == kClosing) visual.RequestClose();
        return;
    case kHidden:
        visual.RequestClose();
        visual.CloseGuide();
        return;
    case kLeft: visual.RequestLeave(closeValue); return;
    case kFinished: visual.RequestFade(); return;
    default: return;
    }
}

void CNetworkConfigResultList::Draw(const NetworkResultRowDrawer& drawRow)
{
    const NetworkResultRowDrawer byEntry = [this, &drawRow](int32_t entry, CNetworkRankRowData& row) {
        const CNetworkResultEntry* found = entries.List().Entry(entry);
        return drawRow && found != nullptr && drawRow(found->Id(), row);
    };
    visual.Draw(cursor.Selected(), cursor.scroll, RowCount(), byEntry);
}

int32_t CNetworkConfigResultList::Update()
{
    const int32_t before = state;
    visual.Update();
    const int32_t action = StepList();
    FollowState(before);
    return action;
}

int32_t CNetworkConfigResultList::StepList()
{
    if (finishRequest != 0 && state != kFinished) {
        finishRequest = 0;
        state = kFinished;
        subListState = 9;
        return kActionNone;
    }
    if (closeRequest != 0 && state != kLeft && state != kFinished) {
        closeRequest = 0;
        state = kLeft;
        subListState = 7;
        return kActionNone;
    }
    switch (state) {
    case kLeft:
    case kFinished:
        // The owner learns that the list has gone once its page has slid out or the screen has
        // faded to black (a page never opened has nothing to show).
        if (visual.state == 0 || !visual.IsActive()) (state == kLeft ? closed : finished) = 1;
        return kActionNone;
    case kOpen:
    case kHidden:
        if (roomActivityRequest != 0) {
            roomActivityRequest = 0;
            state = kHidden;
        }
        if (returnRequest != 0) {
            returnRequest = 0;
            state = kOpen;
        }
        if (openRowsRequest != 0) {
            openRowsRequest = 0;
            state = kRows;
            cursor.InitWithMode(1);
            firstRowsFrame_ = true;
        }
        return kActionNone;
    case kRows:
        if (roomActivityRequest != 0) {
            roomActivityRequest = 0;
            state = kHidden;
            return kActionNone;
        }
        return StepRows();
    case kClosing:
        // The list takes one frame to close and then reports its code.
        state = kOpen;
        return kActionClosed;
    default: return kActionNone;
    }
}

int32_t CNetworkConfigResultList::StepRows()
{
    if (button0Request != 0) {
        button0Request = 0;
        PlayDecideSe();
        CloseWithCode(5);
        return kActionNone;
    }
    // The input of the frame that showed the rows is not taken.
    if (firstRowsFrame_) {
        firstRowsFrame_ = false;
        return kActionNone;
    }
    CPadState pad;
    ReadOnlineMenuPad(pad);
    cursor.Update(kVisibleRows, RowCount());
    // An entry that cannot be chosen takes no confirm.
    const CNetworkResultEntry* selected = entries.List().Entry(cursor.Selected());
    if (selected != nullptr && !selected->IsDisabled() && pad.IsConfirm(1)) {
        chosenRow = selected->Id();
        PlayDecideSe();
        return kActionConfirmed;
    } else if (pad.IsCancelPressed()) {
        PlayCancelSe();
        CloseWithCode(1);
        return kActionCancelled;
    } else if (IsMenuStartPressed(pad)) {
        PlayDecideSe();
        CloseWithCode(2);
    }
    return kActionNone;
}
