/*
 * Leads the player from the rooms of a search to one outcome: a room chosen, back, or another
 * search. Start or Restart picks the opening state and Update then advances it. While searching it
 * steps the grading until a room can be listed; while listing it rebuilds the rows, publishes them
 * in the shared result table and reads the answer from the shared mailbox. The two ended states
 * wait on a dialog. The room source is only borrowed, so it must outlive its use here.
 */
#include "code/scene/networkmenucs/playermatch/playermatchroomlist.h"

#include <algorithm>
#include <vector>

#include "code/scene_sub/netcommondialog.h"

namespace {

// The dialogs of the list: the search ended before the list opened, the search found nothing,
// and rooms are still being looked at.
constexpr int32_t kListDialogEndedEarly = 77, kListDialogNothingFound = 78, kListDialogStillLooking = 82;
constexpr int32_t kRoomListDialogLayer = 200;
// Events the search results post (as the controller reads them) and the one the list posts back.
enum : int32_t { kListEventCursor = 0, kListEventChoose = 1, kListEventBack = 3, kListEventSearchAgain = 4 };

}  // namespace

void CNetworkPlayerMatchRoomList::Reset()
{
    *this = CNetworkPlayerMatchRoomList();
    // A zero here would name found room 0, so rows without a room hold -1.
    rowRoom.fill(-1);
}

void CNetworkPlayerMatchRoomList::Start(CPlayerMatchFoundRooms& rooms, bool listFlag)
{
    // Clears rooms_ as well, so the source can only be stored after this call.
    Reset();
    rooms_ = &rooms;
    CPlayerMatchSearchResultTable& table = GetSearchResultTable();
    table.Reset();
    table.listVisualValue = listFlag ? 2 : 0;
    GetSearchResultSwitch().ClearQueuesAndStart();
    rooms.Start();
    ChooseFirstState();
}

void CNetworkPlayerMatchRoomList::Restart(PlayerMatchRoomListRestart how)
{
    // rooms_ is kept from Start, which must have run first because ChooseFirstState uses the
    // pointer at once.
    GetSearchResultTable().Reset();
    CPlayerMatchSearchResultSwitch& mailbox = GetSearchResultSwitch();
    mailbox.ClearQueuesAndStart();
    if (how == PlayerMatchRoomListRestart::kAfterNewSearch && rooms_ != nullptr) rooms_->Start();
    // The search results wait for new rows.
    mailbox.PostEvent(CPlayerMatchSearchResultSwitch::kToSearch, 1, 0);
    shownRow = -1;
    result = kResultNone;
    chosenRoom = -1;
    ChooseFirstState();
}

void CNetworkPlayerMatchRoomList::ChooseFirstState()
{
    // Tested first because an ended source has nothing to list, and waiting in kSearching would be
    // pointless.
    if (rooms_->HasEnded()) {
        ShowNetworkDialog(kListDialogEndedEarly, kRoomListDialogLayer, 0);
        cursor = -1;
        state = kEndedEarly;
        return;
    }
    std::array<int32_t, CPlayerMatchSearchResultTable::kRooms> order{};
    if (rooms_->DisplayOrder(order) > 0) {
        cursor = 0;
        state = kListing;
        return;
    }
    ShowNetworkDialog(kListDialogStillLooking, kRoomListDialogLayer, 0);
    cursor = -1;
    state = kSearching;
}

void CNetworkPlayerMatchRoomList::Finish(int32_t code)
{
    result = code;
    state = kFinished;
}

// Drains the mailbox, then acts once. Each cursor event still moves the cursor, but only the last
// recognised event sets the action: a choice of row 4 followed by a cursor move to row 2 leaves
// the cursor on 2 and chooses nothing.
void CNetworkPlayerMatchRoomList::HandleEvents()
{
    CPlayerMatchSearchResultSwitch& mailbox = GetSearchResultSwitch();
    mailbox.PumpToController();
    int32_t action = -1;
    PlayerMatchEvent e;
    // The last event of the frame decides.
    while (mailbox.PopEvent(CPlayerMatchSearchResultSwitch::kControllerReads, e)) {
        if (e.kind == kListEventCursor) {
            cursor = e.value;
            action = kListEventCursor;
        } else if (e.kind == kListEventChoose) {
            // The search results name the room by its slot: that is its row here.
            cursor = e.value;
            action = kListEventChoose;
        } else if (e.kind == kListEventBack || e.kind == kListEventSearchAgain) {
            action = e.kind;
        }
    }
    mailbox.PumpToSearch();
    switch (action) {
    case kListEventChoose:
        // The row number comes from an event, so it is checked before it indexes rowRoom, and the
        // stored index is checked against the found rooms. A choice that fails is dropped and the
        // state stays as it was.
        if (cursor >= 0 && cursor < rowCount && rowRoom[size_t(cursor)] >= 0 &&
            rowRoom[size_t(cursor)] < rooms_->FoundCount()) {
            shownRow = cursor;
            chosenRoom = rowRoom[size_t(cursor)];
            Finish(kResultChosen);
        }
        return;
    case kListEventBack: Finish(kResultBack); return;
    case kListEventSearchAgain:
        mailbox.PostEvent(CPlayerMatchSearchResultSwitch::kToSearch, 0, 0);
        Finish(kResultSearchAgain);
        return;
    default: return;
    }
}

// Rebuilds all rows on each call. With order 4, 7, 2 and all three readable, rowRoom starts 4, 7,
// 2; if room 7 can't be read, only room 4 is listed, as the loop stops there.
void CNetworkPlayerMatchRoomList::BuildRows()
{
    std::array<int32_t, CPlayerMatchSearchResultTable::kRooms> order{};
    const int32_t shown = rooms_->DisplayOrder(order);
    std::vector<CPlayerMatchSearchResultEntry> rows;
    rows.reserve(size_t(shown));
    rowRoom.fill(-1);
    for (int32_t i = 0; i < shown; ++i) {
        const int32_t index = order[size_t(i)];
        // The list stops at the first index outside the found rooms.
        if (index < 0 || index >= rooms_->FoundCount()) break;
        CPlayerMatchSearchResultEntry entry;
        if (!rooms_->ReadRoom(index, entry)) break;
        // The slot is the row number, not the found-room index; a choose event brings it back and
        // rowRoom translates it.
        entry.roomSlot = int32_t(rows.size());
        rowRoom[rows.size()] = index;
        rows.push_back(std::move(entry));
    }
    rowCount = int32_t(rows.size());
    GetSearchResultTable().CopyFromList(rows.data(), rowCount);
    // Grading moves on after the rows are copied, so its effect on the order shows at the next
    // rebuild.
    rooms_->Update();
    // Runs after rowRoom is refilled, so a choice is resolved against the rows just published.
    HandleEvents();
    if (cursor >= 0 && cursor < rowCount && cursor != shownRow) shownRow = cursor;
}

void CNetworkPlayerMatchRoomList::Update(bool refreshPressed)
{
    switch (state) {
    case kSearching: {
        HandleEvents();
        if (state == kFinished) return;
        // The return value is ignored: the state of this dialog doesn't end the search.
        UpdateNetworkDialog();
        rooms_->Update();
        std::array<int32_t, CPlayerMatchSearchResultTable::kRooms> order{};
        // Only the number matters here; BuildRows asks for the order again on the next Update.
        const bool listed = rooms_->DisplayOrder(order) > 0;
        if (!rooms_->HasEnded() && !listed) return;
        CloseNetworkDialog();
        if (listed) {
            cursor = 0;
            state = kListing;
        } else {
            ShowNetworkDialog(kListDialogNothingFound, kRoomListDialogLayer, 0);
            state = kEndedEmpty;
        }
        return;
    }
    case kListing: BuildRows(); return;
    case kEndedEarly:
        // The refresh button counts in this state alone, which doesn't read the mailbox; a new
        // search is therefore announced to the search results directly.
        if (refreshPressed) {
            CloseNetworkDialog();
            GetSearchResultSwitch().PostEvent(CPlayerMatchSearchResultSwitch::kToSearch, 0, 0);
            Finish(kResultSearchAgain);
            return;
        }
        if (UpdateNetworkDialog()) return;
        CloseNetworkDialog();
        Finish(kResultBack);
        return;
    case kEndedEmpty:
        HandleEvents();
        if (state == kFinished) return;
        if (UpdateNetworkDialog()) return;
        CloseNetworkDialog();
        Finish(kResultBack);
        return;
    // A finished list does nothing more until Start or Restart sets a new state.
    default: return;
    }
}
