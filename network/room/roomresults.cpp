// The owner's bookkeeping after each room battle (counters, series, who leaves the seat) and its
// ready time limit, which hands a hesitating player's seat to the next member in the queue.
#include <algorithm>

#include "network/match/matchsession.h"
#include "network/match/sessionsearch.h"
#include "network/room/networkroom.h"
#include "network/room/roommessage.h"
#include "network/room/roomutility.h"

namespace {

// Both are frames left and are tested strictly, the smaller first: 600 left gives status 0, 599
// gives 1, 300 still gives 1 and 299 gives 2.
constexpr int32_t kStatusNearlyOut = 300, kStatusRunningOut = 600;

// Rule 10: who gives up the seat after a series, by its setting's value.
constexpr int32_t kLeaveSeatRule = 10;
// The numbers are compared directly with the rule's value, so they must not be renumbered. An even
// series overrides every choice except kNobodyLeaves and empties both seats.
enum LeaveSeatChoice : int32_t { kBehindLeaves = 0, kAheadLeaves = 1, kNobodyLeaves = 2, kBothLeave = 3, kRandomLeaves = 4 };

// Rule 9: the ready time limit in frames, 0 for none.
int32_t ReadyLimitFrames(int32_t rule)
{
    // Settings start at 1 and the table at 0, hence the shift: setting 3 reads index 2 and gives
    // 1800. A setting outside 1 to 8 means no limit.
    static constexpr int32_t kFrames[8] = {600, 900, 1800, 2700, 3600, 5400, 7200, 10800};
    return rule >= 1 && rule <= 8 ? kFrames[rule - 1] : 0;
}

void CountUp(int32_t& value) { value = std::min(value + 1, CRoomMemberProfile::kCountCap); }

// A player who did not win: one more game, the streak broken.
void CountLossOrDraw(CRoomMemberProfile& p)
{
    CountUp(p.gamesPlayed);
    p.winStreak = 0;
    CountUp(p.pairingGames);
}

// Raises pairingGames just as CountLossOrDraw does, so one game adds one to that count for both
// players, up to the cap.
void CountWinner(CRoomMemberProfile& p)
{
    CRoomMemberProfile::CountWin(p);
    CountUp(p.pairingGames);
}

}  // namespace

void PlayRoomSound(int32_t id)
{
    if (GetRoomScreenHooks().playMenuSound) GetRoomScreenHooks().playMenuSound(id);
}

// Installed once by the program's room screens, whichever room they show.
RoomScreenHooks& GetRoomScreenHooks()
{
    static RoomScreenHooks hooks;
    return hooks;
}

void CNetworkRoom::ClearMemberBoard(uint16_t member)
{
    // Rows 0 to 7 map to cards 8 to 15, so row 3 clears card 11; a higher valid row clears card 0.
    // An invalid row is ignored, which lets ProcessRoomGameResult pass ownerIndex_ unchecked.
    if (member >= kRoomRows || !GetRoomScreenHooks().clearPlayerCard) return;
    GetRoomScreenHooks().clearPlayerCard(member < 8 ? 8 + member : 0);
}

// Returns true only on the owner with no result to process; a member gets false, and so does the
// owner on the call that processes one. ProcessRoomGameResult must run before SetLeaveSeatMarks,
// which reads the standing it stores.
bool CNetworkRoom::UpdateGameResultStep()
{
    if (!IsOwner()) return false;
    if (!flags_.resultReceived || !flags_.resultPending) return true;
    ProcessRoomGameResult();
    SetLeaveSeatMarks();
    if (IsOwner() && flags_.resultRequester < kRoomRows)
        SendToRow(flags_.resultRequester, RoomCodeOnly(RoomMessageCode::kGameResultProcessed), flags_.resultRequester == localIndex_);
    flags_.resultPending = 0;
    flags_.resultRequester = kNoRoomMember;
    return false;
}

void CNetworkRoom::SetLeaveSeatMarks()
{
    // Both marks are cleared first so that none survives from an earlier result; kNobodyLeaves
    // needs nothing more than this.
    order_.SetLeaveSeat(0, false);
    order_.SetLeaveSeat(1, false);
    const int32_t rule = CurrentRoomRule(kLeaveSeatRule);
    if (rule == kNobodyLeaves) return;
    using Standing = CRoomMatchOrder::Standing;
    const Standing standing = order_.SeriesStanding();
    if (standing == Standing::kEven || rule == kBothLeave) {
        order_.SetLeaveSeat(0, true);
        order_.SetLeaveSeat(1, true);
        return;
    }
    // With the first player ahead, kBehindLeaves marks slot 1 and kAheadLeaves slot 0. With
    // standing kNone both flags are false and these two rules mark nobody, while the random rule
    // still marks a slot.
    const bool firstAhead = standing == Standing::kFirstAhead, secondAhead = standing == Standing::kSecondAhead;
    switch (rule) {
    case kBehindLeaves:
        if (firstAhead || secondAhead) order_.SetLeaveSeat(firstAhead ? 1 : 0, true);
        break;
    case kAheadLeaves:
        if (firstAhead || secondAhead) order_.SetLeaveSeat(firstAhead ? 0 : 1, true);
        break;
    case kRandomLeaves: order_.SetLeaveSeat(MatchSessionRandom().NextBelow(2), true); break;
    default: break;
    }
}

void CNetworkRoom::ProcessRoomGameResult()
{
    if (!IsOwner()) {
        // A member forgets what it knew of the members: the profiles are exchanged again.
        for (int32_t m = 0; m < order_.Count() && m < kRoomRows; ++m) {
            profiles_[size_t(m)].infoState = CRoomMemberProfile::kInfoNone;
            profiles_[size_t(m)].refresh = 0;
            ClearMemberBoard(uint16_t(m));
        }
        return;
    }
    const uint16_t first = order_.MemberAt(0), second = order_.MemberAt(1);
    // Without two valid rows no outcome or win counter changes; the win totals below stay 0, and 0
    // is stored and sent as the series game count.
    const bool players = first < kRoomRows && second < kRoomRows;
    const int32_t result = flags_.gameResult;
    if (players) {
        CRoomMemberProfile& a = profiles_[first];
        CRoomMemberProfile& b = profiles_[second];
        // Result 0 is a win for the first player, -1 a draw, and any other value a win for the
        // second.
        if (result == 0) {
            order_.SetOutcome(1);
            CountWinner(a);
            CountLossOrDraw(b);
        } else if (result == -1) {
            order_.SetOutcome(3);
            CountLossOrDraw(a);
            CountLossOrDraw(b);
        } else {
            order_.SetOutcome(2);
            CountLossOrDraw(a);
            CountWinner(b);
        }
    }
    ClearMemberBoard(ownerIndex_);
    if (ownerIndex_ < kRoomRows) profiles_[ownerIndex_].refresh = 1;

    int32_t firstWins = players ? profiles_[first].seriesWins : 0;
    int32_t secondWins = players ? profiles_[second].seriesWins : 0;
    if (players && result == 0) firstWins = ++profiles_[first].seriesWins;
    if (players && result != 0 && result != -1) secondWins = ++profiles_[second].seriesWins;
    // The count is the leader's wins, not the games played: at 1-1 a result of 0 makes it 2-1 and
    // stores 2. A draw adds nothing.
    order_.SetSeriesGameCount(std::max(firstWins, secondWins));
    SendSeriesGameCount();

    if (IsOwner() && players) {
        const auto a = uint32_t(firstWins), b = uint32_t(secondWins);
        using Standing = CRoomMatchOrder::Standing;
        order_.SetSeriesStanding(a > b ? Standing::kFirstAhead : a < b ? Standing::kSecondAhead : Standing::kEven);
        // The series is decided once the leader's wins reach the limit derived from rule 11;
        // IsSeriesRunning tests the same two values the other way round.
        if (order_.SeriesGameCount() >= GetRankIndexLimit(CurrentRoomRule(11))) {
            bytes::ByteWriter out = RoomMessage(RoomMessageCode::kSeriesResult);
            out.u16be(uint16_t(order_.SeriesStanding()));
            SendToGroup(Group::kCapacity, out.data());
        }
    }
    SendRoomMemberStats();
    switch (order_.SeriesStanding()) {
    case CRoomMatchOrder::Standing::kFirstAhead:
        SendPlayerStanding(first, 1);
        SendPlayerStanding(second, 2);
        break;
    case CRoomMatchOrder::Standing::kSecondAhead:
        SendPlayerStanding(second, 1);
        SendPlayerStanding(first, 2);
        break;
    case CRoomMatchOrder::Standing::kEven: SendPlayersEven(); break;
    case CRoomMatchOrder::Standing::kNone: break;
    }
    // Clearing this keeps UpdateGameResultStep from counting the same result twice.
    flags_.resultReceived = 0;
}

// Clears the status word of every row, not just of the two seats. With send false nothing goes
// out, so UpdateReadyTimeLimit can call it repeatedly while nobody waits.
void CNetworkRoom::ResetReadyTimers(bool send)
{
    order_.SetReadyWait(0, 0);
    order_.SetReadyWait(1, 0);
    for (CRoomMemberConnection& row : rows_) row.statusWord = 0;
    if (send && IsOwner()) SendRoomMemberStatus();
}

// Drops just the counts tied to the current pairing; gamesPlayed and winStreak live on.
void CNetworkRoom::ClearSeriesCounters()
{
    for (CRoomMemberProfile& p : profiles_) p.pairingGames = p.seriesWins = 0;
}

bool CNetworkRoom::RotateAndClearSeries(int32_t side)
{
    const bool ran = order_.RotatePlayers(side < 0 ? -1 : side, CurrentRoomRule(7));
    if (ran) ClearSeriesCounters();
    return ran;
}

bool CNetworkRoom::SwapPlayerSides()
{
    if (order_.Count() < 2) return false;
    order_.SwapPlayerSlots();
    ClearSeriesCounters();
    return true;
}

bool CNetworkRoom::IsSeriesRunning() const
{
    return order_.SeriesGameCount() < GetRankIndexLimit(CurrentRoomRule(11));
}

bool CNetworkRoom::UpdateReadyTimeLimit()
{
    bool queueWaits = false;
    // Positions 0 and 1 are the seats, so the queue starts at 2. One member there without a
    // sit-out mark is enough to keep the clock running.
    for (int32_t i = 2; i < order_.Count(); ++i) queueWaits = queueWaits || !order_.SitOutMark(i);
    if (order_.Count() <= 2 || !queueWaits) {
        ResetReadyTimers(false);
        return true;
    }
    const int32_t limit = ReadyLimitFrames(CurrentRoomRule(9));
    if (!IsOwner() || limit == 0) return true;
    bool changed = false;
    for (int32_t k = 0; k < 2; ++k) {
        if (order_.SlotReady(k)) {
            order_.SetReadyWait(k, 0);
            continue;
        }
        // Counts the calls in a row on which the seat is not ready; a ready seat goes back to 0.
        // With a limit of 600, the 600th such call rotates the seat.
        order_.SetReadyWait(k, order_.ReadyWait(k) + 1);
        if (order_.ReadyWait(k) != limit) continue;
        RotateAndClearSeries(k);
        order_.SetReadyWait(k, 0);
        // Read after the rotation, so the status reset goes to whoever holds the seat now.
        const uint16_t member = order_.MemberAt(k);
        if (member < kRoomRows) {
            rows_[member].statusWord = 0;
            changed = true;
            ownerSound_ = 1;
        }
    }
    if (ownerSound_) PlayRoomSound(kRoomSoundNotice);
    for (int32_t k = 0; k < 2; ++k) {
        const uint16_t member = order_.MemberAt(k);
        if (member >= kRoomRows) continue;
        const int32_t remaining = limit - order_.ReadyWait(k);
        const int32_t status = remaining < kStatusNearlyOut ? 2 : remaining < kStatusRunningOut ? 1 : 0;
        if (rows_[member].statusWord != status) {
            rows_[member].statusWord = status;
            changed = true;
        }
    }
    // Statuses are sent only when a word changed, not on each counted frame; false tells the
    // caller that a message went out.
    if (!changed) return true;
    SendRoomMemberStatus();
    return false;
}

bool CNetworkRoom::CheckRoomMatchFlag() const
{
    const RoomScreenHooks& hooks = GetRoomScreenHooks();
    const int32_t mode = hooks.onlineMenuMode ? hooks.onlineMenuMode() : 0;
    return IsRoomInLobbyPhase(*this) && mode == 1 && (flags_.trainingReady || matchKind_ == 2 || matchKind_ == 3);
}

bool CNetworkRoom::IsWatchHandlingApplicable() const
{
    const RoomScreenHooks& hooks = GetRoomScreenHooks();
    const int32_t mode = hooks.onlineMenuMode ? hooks.onlineMenuMode() : 0;
    if (!IsRoomInLobbyPhase(*this)) return false;
    // In mode 1 with trainingReady set the answer is false even for kinds 2 and 3, though
    // CheckRoomMatchFlag gives true there.
    if (flags_.trainingReady && mode == 1) return false;
    return matchKind_ == 2 || matchKind_ == 3;
}
