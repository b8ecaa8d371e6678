/*
 * Drives the room list of the matching: it waits for a session search, lists the found rooms,
 * checks a picked room's line before joining, and lets the player host instead. Update makes one
 * step per frame over the result list, the shared dialog and the current state. The states that
 * wait on searchStatus or roomEvent set it to 1 and go on only when it reads 2 or 3. The way out
 * runs through Leave, or through a hold of the list when a match begins.
 */
#include "code/scene/networkmenucs/matching/networkroomsearchprocess.h"

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/matching/matchingcommon.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netnowloading.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/sceneproc/loading/nowloading.h"
#include "network/match/matchrecords.h"
#include "network/match/matchsession.h"
#include "network/match/netmatchwords.h"
#include "network/profile/networkprofile.h"
#include "network/room/networkroom.h"
#include "network/room/sessionsearchclient.h"
#include "network/room/sessionsequence.h"
#include "platform/sessions/gamesession.h"
#include "platform/storefront/networkhub.h"

namespace {

constexpr int32_t kNoticeFrames = 20;
// The test is greater than, so the 181st failed try gives up.
constexpr int32_t kJoinWaitLimit = 180;
constexpr int32_t kHostButton = 0;
// Each threshold reached raises the grade by one, starting from 1; reaching the last one refuses
// the line under any limit.
constexpr int32_t kGradeThresholds[10] = {801, 2467, 4133, 5799, 7465, 9131, 10797, 12463, 14129, 15795};

bool IsRankMatchKind() { return GetMatchSession().matchKind == 1; }

bool IsOffline() { return !GetNetwork().IsStarted() || !GetNetwork().IsOnline(); }

// The shared dialog over the list: its key guide sits above the list's help bar.
void ShowDialogOverList(const CNetworkConfigResultList& list, int32_t message)
{
    ShowNetworkDialog(message, kMatchingDialogPriority, 0);
    if (GetNetworkCommonDialog().wrapper.modeInUse == 0 && list.helpBar != nullptr) {
        SetNetworkDialogWindowPriority(list.helpBar->layer);
    }
}

bool IsRoomBusy()
{
    const RoomState state = GetNetworkRoom().State();
    return state != RoomState::kIdle && state != RoomState::kAfterMatchUnplayed;
}

// The found session's published member record, read within its bounds; false when the session
// has none or it does not decode (the decoder logs that).
bool ReadFoundRoom(int32_t room, CMatchMemberRecord& record)
{
    const CNpSessionDataBlock* block = GetFoundSessionData(room, 0);
    return block != nullptr && record.Read(block->data, block->length);
}

// A found room's ranking row: the host's avatar, rank icon, name and rating; an empty row for a room
// whose record does not decode.
bool FoundRoomRow(int32_t room, CNetworkRankRowData& row)
{
    CMatchMemberRecord record;
    if (!ReadFoundRoom(room, record)) return false;
    row.character = int32_t(record.charaIndex);
    row.look = record.colour;
    row.player.present = true;
    row.player.grade = record.rank;
    row.player.step = record.subRank;
    row.player.name.valid = true;
    row.player.name.userId = record.accountId;
    row.score = record.rating;
    return true;
}

}  // namespace

int32_t CheckRoomConnection(int32_t limitKind, bool measured, int32_t value)
{
    // A room without a limit accepts even an unmeasured line, so this test must come first.
    if (limitKind == 0) return kJoinOk;
    if (!measured || value <= 0) return kJoinUnmeasured;
    // Integer steps: a value of 50000 gives 2500, then 3000. That reaches 801 and 2467, so the
    // grade is 3: too high for limit 1, which allows up to 2, but fine for limit 2, which allows
    // up to 4.
    const int32_t v = (value / 20) * 12 / 10;
    if (v >= kGradeThresholds[9]) return kJoinPoorConnection;
    int32_t grade = 1;
    for (int32_t threshold : kGradeThresholds) {
        if (threshold <= v) ++grade;
    }
    if (limitKind >= 1 && limitKind <= 4 && grade > limitKind * 2) return kJoinPoorConnection;
    return kJoinOk;
}

void CNetworkRoomSearchProcess::Reset()
{
    state = searchStatus = roomEvent = result = exitReason = 0;
    listCancelled = false;
    roomList.Reset();
    pendingJoinIndex = -1;
    joinStarted = errorClosed = false;
    joinWaitFrames = 0;
    closeRequest = abortRequest = false;
    abortValue = 0;
    hostWaiting = keepHosting = resumed = false;
    noticeFrames = 0;
    rowStore.Reset();
}

void CNetworkRoomSearchProcess::StartSearch(CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel)
{
    Reset();
    // The exit reason stays 1 unless the player leaves, which sets 2; Leave copies it into result,
    // so it has to be set before that call.
    exitReason = 1;
    result = 1;
    resultList.StartWithEntries(&rowStore, bar, characterPanel);
    ShowDialogOverList(resultList, 14);
    // 1 means that the answer is still awaited; PollSearch acts on 2 (look at the found rooms) and
    // 3 (none to show).
    searchStatus = 1;
    state = kSearching;
}

void CNetworkRoomSearchProcess::Resume(bool host)
{
    // There is no Reset here as in StartSearch, so the stored rows are still there when the list
    // opens again.
    exitReason = 1;
    result = 1;
    listCancelled = false;
    resumed = true;
    // The list opens again on the room rows, with no new rows waiting.
    resultList.TakeEntries(&rowStore);
    resultList.pendingRefresh = 0;
    resultList.Open();
    if (host) {
        EnterHostWait();
        return;
    }
    ShowDialogOverList(resultList, 15);
    noticeFrames = 0;
    searchStatus = 1;
    state = kSearchAfterResume;
}

bool CNetworkRoomSearchProcess::IsBusy() const
{
    if (state == kIdle) return false;
    // After the last state the process stays busy as long as the list is alive, so its end is
    // known only when IsBusy turns false.
    if (state == kLeft || state == kClosed) return resultList.IsAlive();
    return true;
}

void CNetworkRoomSearchProcess::Leave()
{
    resultList.RequestClose(abortValue);
    result = exitReason;
    state = kLeaving;
}

bool CNetworkRoomSearchProcess::CheckCancel()
{
    CPadState pad;
    ReadOnlineMenuPad(pad);
    if (!pad.IsCancelPressed()) return false;
    exitReason = 2;
    Leave();
    PlayCancelSe();
    return true;
}

bool CNetworkRoomSearchProcess::CheckRoomActivity()
{
    if (!IsRoomBusy()) return false;
    // The list is held rather than closed, so that it can come back after the episode; roomEvent 1
    // marks the episode as running until StepRoomEpisode sees 2 or 3.
    resultList.RequestHold();
    roomEvent = 1;
    state = kRoomActivity;
    return true;
}

// True means that nothing was decided and the state is unchanged, so the caller may still check
// for room activity; false means that a new state was chosen, which the caller must not overwrite.
bool CNetworkRoomSearchProcess::PollSearch()
{
    if (searchStatus == 2) {
        // While the notice still has to close, searchStatus stays at 2 and the same answer is
        // taken up again in the next frame.
        if (CloseNetworkNoticeAfter(0)) return true;
        roomList.Start(CNetworkRoomList::kRankMatchSessions);
        RoomListDisplayEntry order[CNetworkRoomList::kRows];
        if (roomList.IsEmpty()) {
            ShowDialogOverList(resultList, 185);
            state = kNoRooms;
        } else if (roomList.GetDisplayOrder(order) == 0) {
            // Rooms were found but none has a place in the display order yet; kProbing steps the
            // room list until one has.
            ShowDialogOverList(resultList, 82);
            noticeFrames = 0;
            state = kProbing;
        } else {
            resultList.RequestRefresh();
            state = kListShown;
        }
        return false;
    }
    if (searchStatus == 3) {
        if (CloseNetworkNoticeAfter(0)) return true;
        ShowDialogOverList(resultList, 185);
        state = kNoRooms;
        return false;
    }
    return true;
}

bool CNetworkRoomSearchProcess::CanJoinRoom(int32_t room, int32_t& code) const
{
    // The code stays kJoinOk when the record cannot be read, though the method returns false;
    // TryJoinRoom then shows no message and changes no state.
    code = kJoinOk;
    CMatchMemberRecord record;
    if (!ReadFoundRoom(room, record)) return false;
    bool measured = false;
    int32_t value = 0;
    // The bounds keep the index inside the probe's entries; offline or out of range, the line
    // counts as unmeasured.
    if (!IsOffline() && room >= 0 && room < CRoomOwnerProbe::kEntries) {
        const CRoomOwnerProbe::Entry& entry = roomList.Probe().entries[room];
        measured = entry.status == 1;
        value = entry.value;
    }
    code = CheckRoomConnection(record.connectionLimit, measured, value);
    if (code != kJoinOk) return false;
    if (record.flagA == 1 && GetLocalProfile().CheckCounterRatio()) {
        code = kJoinRefused;
        return false;
    }
    CNpAccountId owner;
    if (GetFoundSessionOwner(room, owner) && owner.id == GetNetwork().OwnAccountId()) {
        code = kJoinOwnRoom;
        return false;
    }
    return true;
}

void CNetworkRoomSearchProcess::ShowJoinError(int32_t message)
{
    resultList.RequestLeaveHold();
    CloseNetworkDialog();
    ShowNetworkDialog(message, kMatchingDialogPriority, 0);
    state = kJoinError;
}

bool CNetworkRoomSearchProcess::TryJoinRoom(int32_t room)
{
    int32_t code = kJoinOk;
    if (CanJoinRoom(room, code)) {
        ShowDialogOverList(resultList, 101);
        roomEvent = 1;
        state = kRoomActivity;
        joinStarted = true;
        errorClosed = false;
        return true;
    }
    switch (code) {
    case kJoinUnmeasured:
        // kJoinWait calls this again each frame; without this test each try would set
        // joinWaitFrames back to 0 and the limit would never be reached.
        if (state != kJoinWait) {
            ShowDialogOverList(resultList, 81);
            SetNowLoadingPriority(999);
            pendingJoinIndex = room;
            joinWaitFrames = 0;
            state = kJoinWait;
        }
        break;
    case kJoinPoorConnection: ShowJoinError(IsRankMatchKind() ? 183 : 83); break;
    case kJoinRefused: ShowJoinError(IsRankMatchKind() ? 184 : 85); break;
    case kJoinOwnRoom: ShowJoinError(86); break;
    default: break;
    }
    return false;
}

void CNetworkRoomSearchProcess::RefreshRows()
{
    RoomListDisplayEntry order[CNetworkRoomList::kRows];
    const int32_t count = roomList.GetDisplayOrder(order);
    rowStore.ResetEntries();
    for (int32_t i = 0; i < count && i < CNetworkConfigResultList::kMaxRows; ++i) {
        // A room whose record does not decode keeps no row.
        CMatchMemberRecord record;
        if (!ReadFoundRoom(order[i].row, record)) continue;
        CNetworkResultEntry entry;
        // The id is the room's index among the found sessions, not its place on screen: with an
        // order of 3, 0, 5 the second row carries 0, and confirming it selects session 0.
        entry.values[CNetworkResultEntry::kValueId] = order[i].row;
        (void)rowStore.Append(entry);
    }
}

void CNetworkRoomSearchProcess::EnterHostWait()
{
    // StartSearch shows message 14 too; if it is still up it is left alone instead of being opened
    // again.
    if (!(IsNetworkDialogActive() && GetNetworkCommonDialog().messageNumber == 14)) ShowDialogOverList(resultList, 14);
    hostWaiting = true;
    state = kHosting;
}

void CNetworkRoomSearchProcess::StartRefresh(int32_t nextState)
{
    ShowDialogOverList(resultList, 15);
    // Without going back to 1 the old answer would still read 2 or 3, and PollSearch would take it
    // for the new one.
    searchStatus = 1;
    GetMatchSession().waitAnswer = 1002;
    state = nextState;
}

bool CNetworkRoomSearchProcess::Update()
{
    // States that leave at once on an abort.
    const bool checksAbort = state != kHostCancelled && state != kLeaving && state != kClosing && state != kIdle && state != kLeft && state != kClosed;
    if (checksAbort && abortRequest) {
        Leave();
        return true;
    }
    // A close while hosting (the challenger's match has started) closes the list as after a join:
    // the list is held first when it was not.
    if ((state == kRoomActivity || state == kHosting) && closeRequest) {
        resultList.RequestHold();
        resultList.RequestCloseAfterHold();
        state = kClosing;
        return true;
    }
    // Game button 0 on the shown rooms asks to host; the list closes with its decide code.
    if (state == kListShown && CheckHostButton()) return true;
    int32_t action = CNetworkConfigResultList::kActionNone;
    if (state != kIdle && state != kLeft && state != kClosed) action = resultList.Update();
    if (state != kClosing && state != kIdle && state != kLeft && state != kClosed) UpdateNetworkDialog();
    // Counted before the switch, so a state entered with 0 reads 1 in its first update and 20 in
    // its twentieth.
    ++noticeFrames;
    switch (state) {
    case kSearching:
        // The cancel must end this step: PollSearch could otherwise replace the kLeaving state
        // that Leave has just set.
        if (CheckCancel()) break;
        if (PollSearch()) CheckRoomActivity();
        break;
    case kProbing: StepAfterResults(); break;
    case kListShown: {
        // The rooms' line probes go on while the list shows them.
        roomList.Update();
        if (action == CNetworkConfigResultList::kActionConfirmed) {
            PlayDecideSe();
            joinStarted = errorClosed = false;
            // The join goes to the chosen room's session.
            SelectFoundSession(resultList.selectedId);
            GetMatchSession().waitAnswer = 1000;
            TryJoinRoom(resultList.selectedId);
        } else if (action == CNetworkConfigResultList::kActionCancelled) {
            // From here on a busy room no longer puts the list on hold, so the list can finish
            // closing and report its code.
            listCancelled = true;
        } else if (action == CNetworkConfigResultList::kActionClosed) {
            switch (resultList.closeResultCode) {
            case CNetworkConfigResultList::kCodeLeft: exitReason = 2; Leave(); break;
            case CNetworkConfigResultList::kCodeSearchAgain: StartRefresh(kRefreshFromList); break;
            case CNetworkConfigResultList::kCodeDecided: EnterHostWait(); break;
            default: break;
            }
        } else if (!listCancelled) {
            CheckRoomActivity();
        }
        break;
    }
    case kNoRooms: StepNoRooms(); break;
    case kRefreshFromList:
    case kSearchAfterEpisode:
    case kSearchAfterResume:
        if (PollSearch()) CheckRoomActivity();
        break;
    case kRefreshFromNoRooms:
        if (PollSearch() && !CheckRoomActivity()) CheckHostButton();
        break;
    case kRoomActivity: StepRoomEpisode(); break;
    case kJoinWait: StepJoinWait(); break;
    case kJoinError:
        // errorClosed tells the owner that the message was dismissed. Update itself leaves this
        // state only on an abort.
        if (!IsNetworkDialogActive()) {
            CloseNetworkDialog();
            errorClosed = true;
        }
        break;
    case kHosting: {
        CPadState pad;
        ReadOnlineMenuPad(pad);
        if (pad.IsCancelPressed()) {
            PlayCancelSe();
            noticeFrames = 0;
            // Leaving is put off by kNoticeFrames, and an abort is not taken in that time.
            state = kHostCancelled;
        } else {
            CheckRoomActivity();
        }
        break;
    }
    case kHostCancelled:
        if (noticeFrames >= kNoticeFrames) {
            exitReason = 2;
            Leave();
        }
        break;
    case kLeaving:
        if (resultList.finished != 0) state = kLeft;
        break;
    case kClosing:
        if (resultList.finishedAfterHold != 0) state = kClosed;
        break;
    default: break;
    }
    // The numbers the process never enters (1, 9, 11) and any above the last state report it stopped.
    return !(state == 1 || state == 9 || state == 11 || state > kClosed);
}

void CNetworkRoomSearchProcess::StepAfterResults()
{
    roomList.Update();
    if (CheckCancel() || CheckRoomActivity()) return;
    RoomListDisplayEntry order[CNetworkRoomList::kRows];
    if (roomList.IsEmpty()) {
        // Both ways out wait for 20 frames, so message 82 does not just flash by when the probes
        // answer at once. With rooms found but none to display the wait goes on, and the cancel
        // check is then the player's way out.
        if (noticeFrames >= kNoticeFrames) {
            ShowDialogOverList(resultList, 185);
            state = kNoRooms;
        }
    } else if (roomList.GetDisplayOrder(order) != 0 && noticeFrames >= kNoticeFrames) {
        resultList.RequestRefresh();
        state = kListShown;
    }
}

bool CNetworkRoomSearchProcess::CheckHostButton()
{
    CPadState pad;
    ReadOnlineMenuPad(pad);
    if ((pad.Button(kHostButton) & kPadButtonPressed) == 0) return false;
    resultList.RequestDecide();
    return true;
}

void CNetworkRoomSearchProcess::StepNoRooms()
{
    if (IsNetworkDialogActive()) {
        CPadState pad;
        ReadOnlineMenuPad(pad);
        if (IsMenuStartPressed(pad)) {
            PlayDecideSe();
            StartRefresh(kRefreshFromNoRooms);
        } else {
            CheckRoomActivity();
        }
        return;
    }
    const bool messageWindow = GetNetworkCommonDialog().wrapper.modeInUse == 0;
    // The answer is read before the dialog is closed. A cancel in the message window means
    // hosting; any other end of the dialog leaves the list with reason 2.
    const bool hostAnswer = messageWindow && IsNetworkDialogCancelled();
    CloseNetworkDialog();
    if (hostAnswer) {
        EnterHostWait();
    } else {
        exitReason = 2;
        Leave();
    }
}

void CNetworkRoomSearchProcess::StepRoomEpisode()
{
    if (roomEvent != 2 && roomEvent != 3) return;
    resultList.RequestLeaveHold();
    if (keepHosting) {
        EnterHostWait();
    } else {
        // The list opens again on the room rows as it lets go of its hold.
        resultList.TakeEntries(&rowStore);
        ShowDialogOverList(resultList, 15);
        searchStatus = 1;
        state = kSearchAfterEpisode;
    }
    roomEvent = 0;
}

void CNetworkRoomSearchProcess::StepJoinWait()
{
    GetNowLoading().Update();
    // The room list has to be stepped here too, so that its probe can still deliver the value the
    // join waits for.
    roomList.Update();
    if (TryJoinRoom(pendingJoinIndex)) {
        pendingJoinIndex = -1;
        return;
    }
    // TryJoinRoom may have ended in an error and changed the state; only a line still unmeasured,
    // or a record that cannot be read, counts towards the limit.
    if (state != kJoinWait) return;
    if (++joinWaitFrames > kJoinWaitLimit) {
        resultList.RequestLeaveHold();
        CloseNetworkDialog();
        ShowNetworkDialog(84, kMatchingDialogPriority, 0);
        state = kJoinError;
    }
}

void CNetworkRoomSearchProcess::Draw()
{
    // Rows are rebuilt only while the list is shown, so the stored ones stay as they were during a
    // hold or while the list closes.
    if (state == kListShown) RefreshRows();
    if (state == kJoinWait) GetNowLoading().Draw();
    resultList.Draw(FoundRoomRow);
}
