/*
 * Connects the room object to the screens around a battle: it copies the room into plain views
 * when a battle begins, steps the room once per call, and tracks the owner's result count
 * afterwards. StartRoomBattle clears the last battle's words and must run before
 * EnterRoomBattleOver, which reports the winner and changes the room state. StartRoomBattleEndSync
 * then arms the watch, and UpdateRoom moves its endSync value from 1 to 3. The resultWait flag,
 * raised when the owner is asked to process a result, holds that last step back.
 */
#include "network/room/roombattle.h"

#include <cstring>

#include "network/match/peerhandshake.h"
#include "network/match/sessionsearch.h"
#include "network/rollback/rollbacksetup.h"
#include "network/room/roomutility.h"

namespace {

CNetworkRoom& Room() { return GetNetworkRoom(); }

// The sent mark keeps StepBattleEndSync from asking a second time for the same battle, while
// resultWait makes RoomAcceptsStep refuse room battle kinds 0 to 3.
void AskForResultProcessing()
{
    Room().SendToOwner(RoomMessageCode::kGameResultProcessRequest);
    GetRoomBattleWatch().processRequestSent = 1;
    Room().Flags().resultWait = 1;
}

void SendHandshakeRow(int32_t row, const uint8_t* data, uint32_t length)
{
    // Rows outside the table are dropped silently. The last argument tells Send whether the row is
    // the local member's own.
    if (row >= 0 && row < kRoomRows) Room().Row(row).Send(std::vector<uint8_t>(data, data + length), row == LocalRoomMember());
}

// The versus screen's ready handshake reads the play order and sends on the member rows through
// this view.
void FillRoomHandshakeView()
{
    static_assert(ROOM_HANDSHAKE_VIEW::kRows == kRoomRows);
    const CNetworkRoom& room = Room();
    ROOM_HANDSHAKE_VIEW& view = GetRoomHandshakeView();
    // The reset comes first because playOrderCount serves as the write index below and would
    // otherwise continue from the previous battle.
    view = ROOM_HANDSHAKE_VIEW{};
    view.localMember = LocalRoomMember();
    view.sendToRow = &SendHandshakeRow;
    for (int32_t slot = 0; slot < room.Order().Count(); ++slot) view.playOrder[view.playOrderCount++] = room.Order().MemberAt(slot);
    for (int32_t r = 0; r < kRoomRows; ++r) view.rowInUse[r] = room.Row(r).InUse() ? 1 : 0;
}

// The battle's rollback endpoints are built from the play order, each position's slot status and
// the members' session records as the room knows them when the battle begins.
void FillRollbackRoomView()
{
    const CNetworkRoom& room = Room();
    RollbackRoomView& view = GetRollbackRoomView();
    view = RollbackRoomView{};
    view.count = room.Order().Count();
    for (int32_t slot = 0; slot < view.count && slot < kRoomRows; ++slot) {
        view.order[size_t(slot)] = room.Order().MemberAt(slot);
        view.slotStatus[size_t(slot)] = room.Order().SlotStatus(slot);
    }
    view.localMember = room.LocalIndex();
    view.owner = room.OwnerIndex();
    for (uint16_t m = 0; m < kRoomRows; ++m) {
        uint8_t peer[16];
        // A member without a readable address keeps the entry as the reset left it.
        if (!room.GetRoomMemberAddress(m, peer)) continue;
        RollbackRoomView::Address& address = view.members[m];
        address.readable = true;
        // Members are reached through the storefront by their user id (the account their row is
        // linked to); the session address carries the IPv4 word after the account id.
        std::memcpy(&address.ipv4, peer + 8, sizeof address.ipv4);
        address.storeId = room.Row(m).AccountId();
    }
}

// The two tests are not chained with else, so one call can go from 1 to 3: a spectator with no
// count pending and resultWait 0 does so at once. A first fighter who asks here has just set
// resultWait and stops at 2 until a later step.
void StepBattleEndSync()
{
    RoomBattleWatch& watch = GetRoomBattleWatch();
    if (watch.endSync == 1) {
        // The first fighter asks the owner to count the battle, unless as the owner it did so on
        // entering the after-battle screens.
        if (RoomFighterPosition(LocalRoomMember()) == 0 && watch.processRequestSent == 0) AskForResultProcessing();
        watch.endSync = 2;
    }
    if (watch.endSync == 2 && !Room().Order().IsSeriesCountPending() && Room().Flags().resultWait == 0) watch.endSync = 3;
}

}  // namespace

int32_t& NetworkKeyGuideMode()
{
    static int32_t mode = 0;
    return mode;
}

void ResetRoom()
{
    ResetNetworkRoom();
    NetworkKeyGuideMode() = 0;
    GetNetworkMenuState() = NetworkMenuState{};
    GetRoomBattleWatch() = RoomBattleWatch{};
    // Both views are copies, so without these resets they would go on describing the members of
    // the room just left.
    GetRoomHandshakeView() = ROOM_HANDSHAKE_VIEW{};
    GetRollbackRoomView() = RollbackRoomView{};
}

bool IsInRoom() { return IsRoomOpenState(Room().State()); }
bool IsRoomOwner() { return IsInRoom() && Room().IsOwner(); }
int32_t LocalRoomMember() { return Room().LocalIndex() < kRoomRows ? Room().LocalIndex() : -1; }

int32_t RoomFighterPosition(int32_t member)
{
    // The range is checked before the cast, since -1 from LocalRoomMember would become 65535 as a
    // uint16_t.
    if (member < 0 || member >= kRoomRows) return -1;
    return Room().Order().PlayerSlot(uint16_t(member));
}

int32_t RoomFighterMember(int32_t position)
{
    if (position != 0 && position != 1) return -1;
    const uint16_t member = Room().Order().MemberAt(position);
    return member < kRoomRows ? member : -1;
}

bool IsRoomSpectator() { return IsInRoom() && RoomFighterPosition(LocalRoomMember()) < 0; }

void UpdateRoom()
{
    CNetworkRoom& room = Room();
    // Held until the function returns, so every step below runs under the room's mutex.
    std::lock_guard lock(room.Mutex());
    if (!IsInRoom()) return;
    room.CheckRoomNetwork();
    // The short circuit means only the owner runs the time limit; for other members statusChanged
    // stays false.
    const bool statusChanged = room.IsOwner() && !room.UpdateReadyTimeLimit();
    room.HandleRoomMessages(statusChanged);
    if (room.IsOwner() && room.State() == RoomState::kBattleOver) room.UpdateGameResultStep();
    // A start asked while the owner is away from the room: its character select withdraws the
    // online choice and the battle takes the shared selection.
    if (room.IsOwner() && room.Row(room.LocalIndex()).IsBusy() && room.Flags().startRequested) {
        if (GetRoomScreenHooks().withdrawCharacterSelect) GetRoomScreenHooks().withdrawCharacterSelect();
        room.CopySelectStateToBattle();
    }
    room.UpdateMemberProfiles();
    room.StepSessionAttributes();
    room.StepRelayRings();
    (void)room.UpdateRoomHelpText();
    room.StepLobbyPhase();
    room.StepRefreshSound();
    room.AnswerRoomResetRequest();
    room.StepSecondRefresh();
    // Comes after message handling, so a count or flag settled by a message can release the wait
    // in the same call.
    StepBattleEndSync();
    room.StepRoomState();
}

void StartRoomBattle()
{
    CNetworkRoom& room = Room();
    GetRoomBattleWatch() = RoomBattleWatch{};
    NetworkKeyGuideMode() = 0;
    room.Order().ClearPlayerValues();
    // -1 stands for no decision and makes RoomMemberChoice fall back to the player value.
    room.Flags().slotValues = {-1, -1};
    room.Order().ClearSeriesGameCount();
    room.Flags().resultWait = 0;
    room.Flags().secondToFirst = room.Flags().firstToSecond = 0;
    FillRoomHandshakeView();
    FillRollbackRoomView();
}

void EnterRoomBattleOver(int32_t winnerSide)
{
    CNetworkRoom& room = Room();
    const bool hasWinner = winnerSide == 0 || winnerSide == 1;
    const bool first = RoomFighterPosition(LocalRoomMember()) == 0;
    if (first) room.SendGameResult(hasWinner ? winnerSide : -1);
    room.SetState(RoomState::kBattleOver);
    if (!room.IsOwner()) room.ProcessRoomGameResult();
    // Asked only after the result is sent and the state is set. A first fighter who is not the
    // owner asks later, from StepBattleEndSync.
    if (first && room.IsOwner()) AskForResultProcessing();
}

void StartRoomBattleEndSync()
{
    RoomBattleWatch& watch = GetRoomBattleWatch();
    // Acts only from 0, so repeated calls neither restart a running synchronisation nor undo a
    // finished one.
    if (watch.endSync == 0) watch.endSync = 1;
}

bool IsRoomBattleEndSyncDone() { return GetRoomBattleWatch().endSync >= 3; }

bool RoomAcceptsStep()
{
    const int32_t kind = Room().MatchKind();
    if (kind < 0 || kind > 3) return true;
    const int32_t endSync = GetRoomBattleWatch().endSync;
    // Before the synchronisation starts endSync is 0, yet an owner fighting first may already have
    // asked, so resultWait is tested as well. For kind 2, endSync 2 refuses; endSync 3 with
    // resultWait 0 accepts.
    return (endSync == 0 || endSync >= 3) && Room().Flags().resultWait == 0;
}

int32_t RoomSeriesLimit() { return GetRankIndexLimit(CurrentRoomRule(11)); }
bool IsRoomSeriesRunning() { return Room().IsSeriesRunning(); }

void ClearRoomBattleLoaded()
{
    NetworkMenuState& menu = GetNetworkMenuState();
    if (menu.roomMenuMark == 0) menu.inBattleMark = 0;
}

int32_t RoomMemberChoice(int32_t position)
{
    if (position != 0 && position != 1) return -1;
    const int32_t decided = Room().Flags().slotValues[size_t(position)];
    // A decision outranks a choice: with slotValues {-1, 4}, position 1 gives 4 and position 0
    // gives its player value.
    return decided != -1 ? decided : Room().Order().PlayerValue(position);
}

void SendRoomMemberChoice(int32_t id) { Room().SendPlayerValue(id); }

void SendRoomMemberDecision(int32_t position, int32_t id)
{
    if (position == 0 || position == 1) Room().SendPlayerSlotValueReport(position, id);
}

int32_t SeriesKindForDecision(int32_t decision) { return decision == 1 ? 2 : decision == 2 ? 3 : 1; }
