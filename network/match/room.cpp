/*
 * Keeps one room's state, carries its messages and steps the end of its battles. SendToRoomMember
 * puts messages for the local member into a local queue and the rest on the installed link;
 * UpdateRoom reads both and hands them to HandleRoomMessages. After a battle the first fighter
 * reports the winner and asks for processing, the owner counts, and the series count together with
 * the answer lets battleEndSync reach 3. StartRoomBattle has to run before the next battle,
 * because the synchronisation starts only from 0. The state is global and unlocked, so the calls
 * belong on one thread.
 */
#include "network/match/room.h"

#include <algorithm>

#include "network/match/peerhandshake.h"
#include "network/transport/reliablechannel.h"
#include "network/match/roommessages.h"
#include "network/match/sessionsearch.h"

namespace {

NetworkMenuState g_roomMenuState;
RoomState g_roomState;
ROOM_LINK g_roomLink;
// Set by the first SetRoomLink and not cleared by ResetRoom, so a link installed before JoinRoom
// is not replaced by the default one.
bool g_roomLinkSet = false;
std::vector<std::vector<uint8_t>> g_roomLocalQueue;

constexpr uint32_t kRoomRecordCap = 999;
// A member channel's slot: no message on the link is longer, so every one fits.
constexpr size_t kRoomReceiveBytes = 512;

bool IsRoomMemberIndex(int32_t member) { return member >= 0 && member < kRoomMembers; }

// An index out of range, such as the -1 of an empty fighter position or an unknown owner, drops
// the message and returns false. The queue stores a copy, so the caller's buffer may go away.
bool SendToRoomMember(int32_t member, const std::vector<uint8_t>& message)
{
    if (!IsRoomMemberIndex(member)) return false;
    if (member == g_roomState.localIndex) {
        g_roomLocalQueue.push_back(message);
        return true;
    }
    return g_roomLink.send != nullptr && g_roomLink.send(member, message.data(), message.size());
}

bool RoomChannelSend(int32_t member, const uint8_t* data, size_t length)
{
    // The channel takes a 16-bit length: without this check 65536 bytes would be sent as 0.
    if (!IsRoomMemberIndex(member) || length > 0xFFFF) return false;
    return GetMemberChannel(member).Send(data, uint16_t(length));
}

int32_t RoomChannelReceive(int32_t member, uint8_t* out, size_t capacity)
{
    if (!IsRoomMemberIndex(member)) return -1;
    return GetMemberChannel(member).Receive(out, capacity);
}

// An invalid member counts as full. The division rounds down: with a window of 128, both 32 and 33
// unacknowledged messages give 25.
int32_t RoomChannelQueuePercent(int32_t member)
{
    if (!IsRoomMemberIndex(member)) return 100;
    const CReliableChannel& channel = GetMemberChannel(member);
    const int32_t window = std::max(1, channel.Window());
    return channel.UnacknowledgedCount() * 100 / window;
}

void BumpRoomRecord(uint32_t& value) { value = std::min(value + 1, kRoomRecordCap); }

// Members read every frame: the owner's own queue first, then each other member's link.
void ReadRoomMessagesOnce()
{
    // Taking the queue empties it first, so a handler may queue new messages during this loop;
    // they wait for the next read. This part runs even when the link cannot receive.
    for (const std::vector<uint8_t>& m : TakeLocalRoomMessages()) HandleRoomMessages(m.data(), m.size(), g_roomState.localIndex);
    if (g_roomLink.receive == nullptr) return;
    uint8_t buffer[kRoomReceiveBytes];
    for (int32_t member : g_roomMenuState.memberList) {
        if (!IsRoomMemberIndex(member) || member == g_roomState.localIndex) continue;
        // At most a window's worth a frame, so a flooding member cannot hold the frame up.
        for (int32_t n = 0; n < 128; ++n) {
            const int32_t length = g_roomLink.receive(member, buffer, sizeof buffer);
            if (length < 0) break;
            HandleRoomMessages(buffer, size_t(length), member);
        }
    }
}

// FillRoomHandshakeView indexes the view's arrays by member and by list position with no check
// against kRows, so the sizes have to agree.
static_assert(ROOM_HANDSHAKE_VIEW::kRows == kRoomMembers);

void SendRoomHandshakeRow(int32_t row, const uint8_t* data, uint32_t length)
{
    if (g_roomLink.send != nullptr) g_roomLink.send(row, data, length);
}

// The versus screen's ready handshake reads the play order and sends on the member rows through
// this view.
void FillRoomHandshakeView()
{
    ROOM_HANDSHAKE_VIEW& view = GetRoomHandshakeView();
    // Cleared first, because the loop below only adds entries and would otherwise append to the
    // previous list.
    view = ROOM_HANDSHAKE_VIEW{};
    view.localMember = g_roomState.localIndex;
    view.sendToRow = &SendRoomHandshakeRow;
    for (int32_t member : g_roomMenuState.memberList) {
        if (!IsRoomMemberIndex(member)) continue;
        // Empty list entries are skipped: a list starting 3, -1, 5 with the rest empty gives play
        // order 3, 5 and a count of 2.
        view.playOrder[view.playOrderCount++] = member;
        view.rowInUse[member] = 1;
    }
}

void StepBattleEndSync()
{
    RoomState& s = g_roomState;
    if (s.battleEndSync == 1) {
        // The first fighter asks the owner to count the battle, unless as the owner it did so on
        // entering the after-battle screens.
        if (RoomFighterPosition(s.localIndex) == 0 && s.processRequestSent == 0) {
            SendRoomMessageToOwner(EncodeAfterBattle());
            s.processRequestSent = 1;
            s.resultWait = 1;
        }
        s.battleEndSync = 2;
    }
    // Not an else branch: a count that arrived early can take the state from 1 to 3 in one call.
    // The first fighter also needs its answer; for the others resultWait is still 0 and the count
    // is enough.
    if (s.battleEndSync == 2 && s.seriesCountArrived != 0 && s.resultWait == 0) s.battleEndSync = 3;
}

}  // namespace

ROOM_LINK MemberChannelRoomLink() { return ROOM_LINK{&RoomChannelSend, &RoomChannelReceive, &RoomChannelQueuePercent}; }

void SetRoomLink(const ROOM_LINK& link)
{
    g_roomLink = link;
    g_roomLinkSet = true;
}

NetworkMenuState& GetNetworkMenuState() { return g_roomMenuState; }
RoomState& GetRoomState() { return g_roomState; }

// The objects are assigned in place, so references from GetRoomState and GetNetworkMenuState stay
// valid. Emptying the queue keeps the old room's messages out of the next one.
void ResetRoom()
{
    g_roomState = RoomState{};
    g_roomMenuState = NetworkMenuState{};
    g_roomLocalQueue.clear();
    GetRoomHandshakeView() = ROOM_HANDSHAKE_VIEW{};
}

// The list must not be the room's own memberList, since ResetRoom clears that before it is copied.
// The handshake view is filled last because it reads the local index and the list set here.
void JoinRoom(int32_t owner, int32_t local, const std::array<int32_t, kRoomMembers>& memberList)
{
    ResetRoom();
    if (!g_roomLinkSet) SetRoomLink(MemberChannelRoomLink());
    g_roomState.state = kRoomStateInRoom;
    g_roomState.ownerIndex = IsRoomMemberIndex(owner) ? owner : -1;
    g_roomState.localIndex = IsRoomMemberIndex(local) ? local : -1;
    g_roomState.battleOwner = g_roomState.ownerIndex;
    for (size_t i = 0; i < memberList.size(); ++i) g_roomMenuState.memberList[i] = IsRoomMemberIndex(memberList[i]) ? memberList[i] : -1;
    FillRoomHandshakeView();
}

bool IsInRoom() { return g_roomState.state != kRoomStateNone; }
// The test for a negative index matters: with neither owner nor local member known, both are -1
// and would compare equal.
bool IsRoomOwner() { return IsInRoom() && g_roomState.localIndex >= 0 && g_roomState.localIndex == g_roomState.ownerIndex; }
bool RoomOwnerChanged() { return IsInRoom() && g_roomState.ownerIndex != g_roomState.battleOwner; }

int32_t RoomFighterPosition(int32_t member)
{
    if (!IsRoomMemberIndex(member)) return -1;
    for (int32_t position = 0; position < 2; ++position) {
        if (g_roomMenuState.memberList[size_t(position)] == member) return position;
    }
    return -1;
}

int32_t RoomFighterMember(int32_t position)
{
    return position == 0 || position == 1 ? g_roomMenuState.memberList[size_t(position)] : -1;
}

// A local index of -1 has no fighter position either, so it also counts as watching.
bool IsRoomSpectator() { return IsInRoom() && RoomFighterPosition(g_roomState.localIndex) < 0; }

void SendRoomMessageToOwner(const std::vector<uint8_t>& message) { SendToRoomMember(g_roomState.ownerIndex, message); }

void SendRoomMessageToRoom(const std::vector<uint8_t>& message)
{
    for (int32_t member : g_roomMenuState.memberList) {
        if (IsRoomMemberIndex(member) && member != g_roomState.localIndex) SendToRoomMember(member, message);
    }
}

void SendRoomMessageToFighter(int32_t position, const std::vector<uint8_t>& message)
{
    SendToRoomMember(RoomFighterMember(position), message);
}

// With no known owner or no queuePercent function there is nothing to measure, and sending is not
// held back.
bool RoomOwnerLinkHasRoom()
{
    if (IsRoomOwner()) return true;
    if (!IsRoomMemberIndex(g_roomState.ownerIndex) || g_roomLink.queuePercent == nullptr) return true;
    return g_roomLink.queuePercent(g_roomState.ownerIndex) <= 25;
}

std::vector<std::vector<uint8_t>> TakeLocalRoomMessages()
{
    std::vector<std::vector<uint8_t>> out;
    out.swap(g_roomLocalQueue);
    return out;
}

// The order lets an owner finish in one frame: the first read brings result and request, the
// result step queues count and answer, the second read takes them in, and the synchronisation
// steps last.
void UpdateRoom()
{
    if (!IsInRoom()) return;
    ReadRoomMessagesOnce();
    RoomState& s = g_roomState;
    if (IsRoomOwner()) {
        // A result that arrives while the owner is still in its battle stays stored until the
        // owner's own state is kRoomStateBattleOver.
        if (s.state == kRoomStateBattleOver) UpdateGameResultStep();
        if (s.choicesChanged != 0) {
            SendRoomMessageToRoom(EncodeChoiceTable(s.memberChoice));
            s.choicesChanged = 0;
        }
    }
    // The room's battle connection follows the loaded versus screen.
    if (g_roomMenuState.menuState == 23) g_roomMenuState.menuState = 24;
    // The owner's own answers travel through its queue: read them in the same frame.
    ReadRoomMessagesOnce();
    StepBattleEndSync();
}

void EnterRoomBattleOver(int32_t winnerSide)
{
    RoomState& s = g_roomState;
    const bool hasWinner = winnerSide == 0 || winnerSide == 1;
    const bool first = RoomFighterPosition(s.localIndex) == 0;
    if (first) SendRoomMessageToOwner(EncodeBattleWinner(hasWinner ? winnerSide : -1));
    if (!hasWinner) {
        s.readyWords = {kRoomReadyAll, kRoomReadyAll};
        s.readyFlag = 1;
    }
    s.state = kRoomStateBattleOver;
    // The owner is left out because ProcessRoomGameResult counts for it; counting here too would
    // enter the battle twice.
    if (!IsRoomOwner()) CountRoomBattle(winnerSide == 0 ? 0 : hasWinner ? 1 : -1);
    // The request is queued behind the winner sent above. Setting processRequestSent stops
    // StepBattleEndSync from asking again.
    if (first && IsRoomOwner()) {
        SendRoomMessageToOwner(EncodeAfterBattle());
        s.processRequestSent = 1;
        s.resultWait = 1;
        s.afterBattle = 1;
    }
}

// Member records and the series count carry over. Clearing seriesCountArrived keeps the last
// battle's count from ending the next wait.
void StartRoomBattle()
{
    RoomState& s = g_roomState;
    s.battleOwner = s.ownerIndex;
    s.memberChoice = {-1, -1};
    s.choicesChanged = 0;
    s.seriesCountArrived = 0;
    s.processRequestSent = 0;
    s.resultWait = 0;
    s.battleEndSync = 0;
    s.afterBattle = 0;
    s.loadedMarkA = s.loadedMarkB = 0;
}

void StartRoomBattleEndSync()
{
    if (g_roomState.battleEndSync == 0) g_roomState.battleEndSync = 1;
}

bool IsRoomBattleEndSyncDone() { return g_roomState.battleEndSync >= 3; }

bool UpdateGameResultStep()
{
    RoomState& s = g_roomState;
    if (!IsRoomOwner()) return false;
    if (s.resultReceived == 0 || s.resultPending == 0) return true;
    ProcessRoomGameResult();
    // Sent after the series count, so the requester gets the count before the answer that ends its
    // resultWait.
    SendToRoomMember(s.resultRequester, EncodeResultProcessed());
    s.resultPending = 0;
    s.resultRequester = -1;
    return false;
}

void ProcessRoomGameResult()
{
    RoomState& s = g_roomState;
    if (!IsRoomOwner()) return;
    CountRoomBattle(s.gameResult);
    const std::vector<uint8_t> count = EncodeSeriesCount(s.seriesGameCount);
    SendRoomMessageToRoom(count);
    // SendRoomMessageToRoom skips the local member, yet the owner's own synchronisation waits for
    // this count as well, so it queues a copy for itself.
    g_roomLocalQueue.push_back(count);
    s.resultReceived = 0;
}

bool RoomAcceptsStep()
{
    const RoomState& s = g_roomState;
    if (s.matchKind < 0 || s.matchKind > 3) return true;
    // An owner that fights first has resultWait set on entering the after-battle screens, so it is
    // held even while battleEndSync is still 0.
    return (s.battleEndSync == 0 || s.battleEndSync >= 3) && s.resultWait == 0;
}

int32_t RoomSeriesLimit() { return GetRankIndexLimit(g_roomState.seriesRule); }
// Both sides are widened to 64 bits so that the unsigned count and the signed limit compare by
// value. With a limit of 3 the series runs at 2 and ends at 3.
bool IsRoomSeriesRunning() { return int64_t(g_roomState.seriesGameCount) < int64_t(RoomSeriesLimit()); }

// Does nothing unless both fighter positions are filled. A result other than 0 and -1 makes the
// second fighter the winner.
void CountRoomBattle(int32_t result)
{
    RoomState& s = g_roomState;
    const int32_t first = RoomFighterMember(0), second = RoomFighterMember(1);
    if (!IsRoomMemberIndex(first) || !IsRoomMemberIndex(second)) return;
    RoomMemberRecord& a = s.members[size_t(first)];
    RoomMemberRecord& b = s.members[size_t(second)];
    BumpRoomRecord(a.gamesPlayed);
    BumpRoomRecord(b.gamesPlayed);
    RoomMemberRecord* winner = result == 0 ? &a : result == -1 ? nullptr : &b;
    RoomMemberRecord* loser = result == 0 ? &b : result == -1 ? nullptr : &a;
    if (winner != nullptr) {
        BumpRoomRecord(winner->gamesWon);
        ++winner->winStreak;
        ++winner->seriesWins;
        loser->winStreak = 0;
    } else {
        a.winStreak = b.winStreak = 0;
    }
    // The larger number of wins, not of battles: after wins of 2 and 1 it is 2, and a draw leaves
    // it unchanged.
    s.seriesGameCount = std::max(a.seriesWins, b.seriesWins);
}

void ClearRoomBattleLoaded()
{
    if (g_roomMenuState.roomMenuMark == 0) g_roomMenuState.inBattleMark = 0;
}
