// The room after a match: the online menus finish a room battle, the after-match waits hold the
// room while the screens ask their questions, and the return steps bring every member back to the
// room in step (the owner's reset, the phase barriers, the play order emptied of players). The
// match connection's step starts the match once the room's resources are loaded and the match
// session is connected.
#include "network/match/matchsession.h"
#include "network/match/matchstream.h"
#include "network/match/sessionmatchglue.h"
#include "network/room/networkroom.h"
#include "network/room/roombattle.h"
#include "network/room/roommessage.h"
#include "network/room/roomutility.h"
#include "network/transport/blocktransfer.h"

namespace {

constexpr int32_t kMatchConnected = 9, kMatchFinished = 11;

// StartRoomMatch sets the kind to -1, so that value has to count here for ReturnToRoom and
// AnswerRoomResetRequest to treat such a match as part of a series.
bool IsSeriesKind(int32_t kind) { return kind == -1 || kind == 0 || kind == 1; }

}  // namespace

// Affects the view flags alone: with kOpenNoOwnerView set the owner sees a member's screens, while
// the checks on IsOwner still hold.
bool CNetworkRoom::CountsAsOwnerOnScreens() const { return (openFlags_ & kOpenNoOwnerView) == 0 && IsOwner(); }

void CNetworkRoom::SetLobbyViewFlags()
{
    // Flags 4 and 6 are on just for those who do not count as owner. The flags not named here are
    // switched off by the reset to {}.
    const uint8_t member = CountsAsOwnerOnScreens() ? 0 : 1;
    viewFlags_ = {};
    viewFlags_[0] = viewFlags_[5] = viewFlags_[10] = 1;
    viewFlags_[4] = viewFlags_[6] = member;
    extraMenuLayer_ = 0;
}

void CNetworkRoom::SetTrainingViewFlags()
{
    viewFlags_.fill(1);
    viewFlags_[0] = viewFlags_[kViewFlags - 1] = 0;
}

void CNetworkRoom::FlagProfilesForRefresh()
{
    for (CRoomMemberProfile& p : profiles_) p.refresh = 1;
}

void CNetworkRoom::PrepareMemberReturn()
{
    flags_.inTraining = 0;
    FlagProfilesForRefresh();
    SetLobbyViewFlags();
}

void CNetworkRoom::SendMemberReturn(uint16_t mode)
{
    PrepareMemberReturn();
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kMemberReturn);
    out.u16be(mode);
    SendToGroup(Group::kOwner, out.data());
}

void CNetworkRoom::SendMemberReturnProfile()
{
    PrepareMemberReturn();
    // Without a valid local row the entry and profile are left alone, but the message is still
    // sent.
    if (localIndex_ < kRoomRows) {
        memberEntries_[localIndex_] = temporaryEntry_;
        // The local member's own profile shows the words it sends.
        bytes::ByteWriter words;
        WriteLocalProfileWords(words);
        bytes::ByteReader in(words.data().data(), words.data().size());
        ReadMemberProfileWords(localIndex_, in);
    }
    SendLocalMemberInfo(RoomMessageCode::kMemberReturnProfile);
}

void CNetworkRoom::FinishRoomMatch()
{
    std::lock_guard lock(mutex_);
    flags_.watchFlag = 0;
    // Cleared before CheckRoomMatchFlag runs below, so kinds 2 and 3 can no longer satisfy it;
    // watchFlag then hangs on trainingReady, besides the lobby phase and menu mode 1.
    matchKind_ = 0;
    ResetBlockTransfer();
    SetLobbyViewFlags();
    // The profiles are exchanged again.
    for (CRoomMemberProfile& p : profiles_) {
        p.infoState = CRoomMemberProfile::kInfoNone;
        p.refresh = 0;
    }
    flags_.startRequested = 0;
    // Without a watch request the member goes straight back into the room. With one, the room
    // waits under the closing prompt and StepAfterMatchWait carries it on; an answer of -1 means
    // none has been given yet.
    if (flags_.watchRequest != 1) {
        EnterRoom();
        flags_.watchRequest = 0;
        return;
    }
    afterPrompt_ = RoomPrompt::kClosedForWatch;
    afterAnswer_ = -1;
    FlagProfilesForRefresh();
    flags_.watchFlag = CheckRoomMatchFlag() ? 1 : 0;
    if (!flags_.watchFlag) matchKind_ = 0;
    flags_.roomBattleMode = 0;
    state_ = RoomState::kAfterMatchQuestion;
    frameCounter_ = 0;
    flags_.watchRequest = 0;
}

// Sets up the return, which StepReturnToRoom then carries out over later steps. The kind is not
// changed here, so the caller gets back the one the match had.
int32_t CNetworkRoom::ReturnToRoom(bool continueSeries)
{
    std::lock_guard lock(mutex_);
    ResetBlockTransfer();
    flags_.matchStopRequest = 0;
    if (!continueSeries) {
        // A result still awaited would hold StepReturnToRoom, so leaving the series drops that
        // wait.
        flags_.resultWait = 0;
        if (localIndex_ < kRoomRows) rows_[localIndex_].activityC = rows_[localIndex_].activityD = 0;
    }
    if (IsSeriesKind(matchKind_)) ClearSeriesCounters();
    // Just the member at order position 0 asks, so the members do not each send a reset request.
    // resetWait holds StepReturnToRoom in the meantime.
    if (localIndex_ < kRoomRows && order_.OrderPosition(localIndex_) == 0) {
        SendToOwner(RoomMessageCode::kRoomResetRequest);
        flags_.resetWait = 1;
    }
    continueSeries_ = continueSeries ? 1 : 0;
    state_ = RoomState::kReturnToRoom;
    if (matchKind_ == 2 || matchKind_ == 3) {
        const uint8_t member = CountsAsOwnerOnScreens() ? 0 : 1;
        viewFlags_ = {};
        for (int32_t f : {1, 2, 3, 5, 7, 8, 9}) viewFlags_[size_t(f)] = 1;
        viewFlags_[4] = viewFlags_[6] = member;
        viewFlags_[10] = order_.PlayerSlot(localIndex_) >= 0 ? 1 : 0;
        extraMenuLayer_ = 0;
    } else {
        SetLobbyViewFlags();
    }
    if (GetRoomScreenHooks().clearInputDisplay) GetRoomScreenHooks().clearInputDisplay();
    flags_.inTraining = 0;
    FlagProfilesForRefresh();
    settingsSync_.pending = 1;
    flags_.startRequested = 0;
    return matchKind_;
}

void CNetworkRoom::EnterAfterMatchIdle()
{
    std::lock_guard lock(mutex_);
    flags_.matchStopRequest = 0;
    afterPrompt_ = RoomPrompt::kNone;
    afterAnswer_ = -1;
    // StepAfterMatchStates has no case for this state and returns false, so the room stays here
    // until another call, such as ReturnToRoom, sets a new one.
    state_ = RoomState::kAfterMatchIdle;
}

void FinishRoomMatchConnection()
{
    NetworkKeyGuideMode() = 0;
    MatchSession& session = GetMatchSession();
    {
        // The match mutex is released at the end of this block, before EnterAfterMatchIdle takes
        // the room's mutex, so the two locks are not nested here.
        std::lock_guard lock(MatchMutex());
        // The link closes without a goodbye, the closing words clear and a result not yet stepped
        // starts its uploads (or finishes at once when the match never stored its start marker).
        FinishMatchWithoutGoodbye();
        session.stream.ClearNetworkBattle();
    }
    if (session.onlineMode != 2) return;
    GetNetworkRoom().EnterAfterMatchIdle();
    // A room battle's match record whose request still runs, or whose report waits, is ended.
    EndSessionMatchRecord();
}

// The kReentering state is left through EnterRoom once reentryWait and spectateRequest are both
// clear. Kinds -1 and 1 fall back to 0, while 2 and 3 are kept.
void CNetworkRoom::RequestRoomReentry()
{
    std::lock_guard lock(mutex_);
    if (localIndex_ < kRoomRows) rows_[localIndex_].admitted = 0;
    SendToOwner(RoomMessageCode::kRoomReentryRequest);
    flags_.reentryWait = 1;
    ResetMatchConnection();
    FlagProfilesForRefresh();
    if (matchKind_ == -1 || matchKind_ == 1) matchKind_ = 0;
    state_ = RoomState::kReentering;
}

void CNetworkRoom::ReturnToAfterMatchQuestion()
{
    std::lock_guard lock(mutex_);
    afterPrompt_ = RoomPrompt::kWatchedBattleOver;
    afterAnswer_ = -1;
    FlagProfilesForRefresh();
    // Checked before matchKind_ is cleared, so kinds 2 and 3 count here, unlike in
    // FinishRoomMatch. When the check fails, watchFlag keeps its old value.
    if (CheckRoomMatchFlag()) {
        flags_.watchFlag = 1;
        flags_.watchRequest = 0;
    }
    matchKind_ = 0;
    flags_.roomBattleMode = 0;
    flags_.startRequested = 0;
    state_ = RoomState::kAfterWatchedMatch;
    frameCounter_ = 0;
}

void CNetworkRoom::StartRoomMatch()
{
    std::lock_guard lock(mutex_);
    state_ = RoomState::kMatchStarting;
    viewFlags_ = {};
    for (int32_t f = 1; f <= 9; ++f) viewFlags_[size_t(f)] = 1;
    viewFlags_[10] = localIndex_ < kRoomRows && order_.PlayerSlot(localIndex_) >= 0 ? 1 : 0;
    previousMatchKind_ = matchKind_;
    matchKind_ = -1;
    flags_.trainingReady = 0;
    flags_.slotValues = {-1, -1};
    // A mark of 1 means that no result is awaited from that row. The two players get 0, and in a
    // continued series StepReturnToRoom can wait on such a row while it is still in the order.
    flags_.resultMarks.fill(1);
    for (int32_t slot = 0; slot < 2; ++slot) {
        const uint16_t player = order_.MemberAt(slot);
        if (player < kRoomRows) flags_.resultMarks[player] = 0;
    }
    flags_.seriesResult = 0;
    flags_.seriesState = -1;
    flags_.roomMarkSeen = 0;
}

void CNetworkRoom::StartAfterMatchWait(RoomState state, RoomPrompt prompt)
{
    std::lock_guard lock(mutex_);
    state_ = state;
    afterPrompt_ = prompt;
    // A wait with nothing to show is answered already.
    afterAnswer_ = prompt == RoomPrompt::kNoNotice ? 1 : -1;
    frameCounter_ = 0;
}

// Walks a chain of prompts, at most one move per call: a notice answered with 1, the closing wait,
// the close notice answered with 1, then ReturnToRoom. kNoNotice joins at the last link. Any other
// answer leaves the prompt standing.
void CNetworkRoom::StepAfterMatchWait()
{
    switch (afterPrompt_) {
    case RoomPrompt::kMatchStopped:
    case RoomPrompt::kClosedForWatch:
    case RoomPrompt::kMatchUnplayed:
    case RoomPrompt::kWatchedBattleOver:
    case RoomPrompt::kBattleFailed:
        if (afterAnswer_ == 1) {
            afterPrompt_ = RoomPrompt::kClosingWait;
            afterAnswer_ = -1;
            frameCounter_ = 0;
        }
        return;
    case RoomPrompt::kClosingWait:
        // The counter was zeroed on entering this prompt, so the close notice appears on call
        // number kAfterMatchFrames.
        if (++frameCounter_ >= kAfterMatchFrames) {
            afterPrompt_ = RoomPrompt::kCloseNotice;
            afterAnswer_ = -1;
        }
        return;
    case RoomPrompt::kNoNotice:
    case RoomPrompt::kCloseNotice:
        if (afterAnswer_ == 1) {
            afterPrompt_ = RoomPrompt::kNone;
            afterAnswer_ = -1;
            ReturnToRoom(false);
        }
        return;
    default: return;
    }
}

void CNetworkRoom::StepReturnToRoom()
{
    if (flags_.startPending || flags_.resetWait || flags_.reentryWait || flags_.resultWait || flags_.spectateRequest) return;
    if (continueSeries_ && UpdateRoomSettingsSync()) return;
    const RoomScreenHooks& hooks = GetRoomScreenHooks();
    const int32_t menuMode = hooks.onlineMenuMode ? hooks.onlineMenuMode() : 0;
    if (continueSeries_ && menuMode != 1) {
        // Members that sat the match out are marked; a player without its result mark holds the
        // step until its result arrives.
        for (uint16_t m = 0; m < kRoomRows; ++m) {
            // The rows are scanned again on each step, and those already marked are skipped, so
            // the early return loses no progress. An unmarked row outside the order has no result
            // to wait for: it is marked, and a standing of 1 or 2 becomes -1.
            if (flags_.resultMarks[m]) continue;
            if (order_.OrderPosition(m) >= 0) return;
            flags_.resultMarks[m] = 1;
            if (flags_.standing[m] == 1 || flags_.standing[m] == 2) flags_.standing[m] = -1;
        }
    }
    if (!SyncRoomPhase(1, false)) return;
    ResetMatchConnection();
    state_ = RoomState::kReturnSeatsBarrier;
}

void CNetworkRoom::StepMatchConnection()
{
    const RoomScreenHooks& hooks = GetRoomScreenHooks();
    if (hooks.resourceLoaderBusy && hooks.resourceLoaderBusy()) return;
    MatchSession& match = GetMatchSession();
    int32_t matchState = kMatchIdle;
    {
        // The receive thread moves the match session on as the peer answers, under the match mutex.
        std::lock_guard lock(MatchMutex());
        // Only a copy is taken under the mutex, so the rest of the step, including StartRoomMatch
        // with its own lock, runs without holding it.
        matchState = match.state;
    }
    if (matchState == kMatchFinished) {
        flags_.broadcastSeen = 1;
        SendMemberBroadcastValue(int32_t(match.roomMatchSerial));
        state_ = RoomState::kAfterMatchUnplayed;
        afterPrompt_ = RoomPrompt::kMatchUnplayed;
        afterAnswer_ = -1;
        frameCounter_ = 0;
        return;
    }
    const bool player = localIndex_ < kRoomRows && order_.PlayerSlot(localIndex_) >= 0;
    // Only a player has to wait for the connection; a spectator goes on as soon as the resources
    // are loaded.
    if (player && matchState != kMatchConnected) return;
    // Read before StartRoomMatch sets matchKind_ to -1; afterwards kind 2 could no longer be
    // recognised.
    const int32_t kind = matchKind_;
    StartRoomMatch();
    // A kind 2 match goes straight on to its start dialog.
    if (kind == 2) {
        // This path skips kMatchStarting, and with it the copy made on that state's steps, so the
        // choices are copied here.
        CopySelectStateToBattle();
        state_ = RoomState::kMatchStarted;
    }
}

// Returns true when the state is one handled here, even if nothing moved; false leaves the state
// to the caller.
bool CNetworkRoom::StepAfterMatchStates()
{
    switch (state_) {
    case RoomState::kAfterMatchQuestion:
    case RoomState::kAfterMatchUnplayed:
    case RoomState::kAfterWatchedMatch:
    case RoomState::kAfterFailedMatch: StepAfterMatchWait(); return true;
    case RoomState::kReentering:
        if (!flags_.reentryWait && !flags_.spectateRequest) EnterRoom();
        return true;
    case RoomState::kReturnToRoom: StepReturnToRoom(); return true;
    case RoomState::kReturnSeatsBarrier:
        if (SyncRoomPhase(2, false)) state_ = RoomState::kReturnClearingSeats;
        return true;
    case RoomState::kReturnClearingSeats:
        // One slot with player or queued status is enough to stay in this state; the slots are
        // scanned afresh on each step until none is left.
        for (int32_t slot = 0; slot < kRoomRows; ++slot) {
            const uint8_t status = order_.SlotStatus(slot);
            if (status == CRoomMatchOrder::kStatusPlayer || status == CRoomMatchOrder::kStatusQueued) return true;
        }
        state_ = RoomState::kReturnRoomBarrier;
        return true;
    case RoomState::kReturnRoomBarrier:
        if (SyncRoomPhase(3, false)) EnterRoom();
        return true;
    case RoomState::kMatchConnection: StepMatchConnection(); return true;
    // Copied again on each step until SetRoomMatchStarted moves the state, so later changes to the
    // selection still reach the battle.
    case RoomState::kMatchStarting: CopySelectStateToBattle(); return true;
    case RoomState::kMatchStarted:
    case RoomState::kInBattle:
    case RoomState::kBattleOver:
    case RoomState::kClosedForWatch: return true;
    case RoomState::kBattleBarrier:
        if (!SyncRoomPhase(5, false)) return true;
        // The sides are set before the state becomes kInBattle, so that state is not entered
        // without them.
        SetBattleSides();
        state_ = RoomState::kInBattle;
        return true;
    default: return false;
    }
}

void CNetworkRoom::SetRoomMatchStarted()
{
    std::lock_guard lock(mutex_);
    // A second call, or a kind 2 match that already went to kMatchStarted, returns here without
    // sending the cancel.
    if (state_ != RoomState::kMatchStarting) return;
    if (localIndex_ < kRoomRows && order_.OrderPosition(localIndex_) == 0) SendToOwner(RoomMessageCode::kPlayerStartCancel);
    state_ = RoomState::kMatchStarted;
}

void CNetworkRoom::SetRoomBattleBarrier()
{
    std::lock_guard lock(mutex_);
    if (state_ == RoomState::kMatchStarted) state_ = RoomState::kBattleBarrier;
}

void CNetworkRoom::CopySelectStateToBattle()
{
    if (GetRoomScreenHooks().copySelectToBattle) GetRoomScreenHooks().copySelectToBattle(ChoicesOfSelectState(select_));
}

void CNetworkRoom::SetBattleSides()
{
    // The match is being left once the battle ends: the peer's end ping is answered as closing.
    MatchStream& stream = GetMatchStream();
    stream.closing = 1;
    stream.closingWord = 0;
    // A player's own side is the match session's local side; a spectator watches from side 0.
    const bool player = localIndex_ < kRoomRows && order_.PlayerSlot(localIndex_) >= 0;
    const int32_t ownSide = player && stream.localSide == 1 ? 1 : 0;
    if (GetRoomScreenHooks().setBattleSides) GetRoomScreenHooks().setBattleSides(ownSide);
}

void CNetworkRoom::AnswerRoomResetRequest()
{
    std::lock_guard lock(mutex_);
    // startRequester also serves as the mark of an open request: it is reset after the reply, so a
    // second call does nothing until it is set again.
    if (!IsOwner() || flags_.startRequester == kNoRoomMember) return;
    if (IsSeriesKind(matchKind_)) {
        order_.ClearSeriesGameCount();
        order_.ClearRuleWords();
        // With rule 7 set, both seats gain one, whoever won. The sum is cut to 8 bits, so 255
        // becomes 0.
        if (CurrentRoomRule(7) != 0)
            for (int32_t k = 0; k < 2; ++k) order_.SetWinCounter(k, uint8_t(order_.WinCounter(k) + 1));
    } else if (matchKind_ == 3) {
        // Kind 3 keeps its series game count and win counters. Kind 2 changes none of these, yet
        // its requester still gets the reply.
        order_.ClearRuleWords();
    }
    flags_.startPending = 0;
    SendOwnerToMember(RoomMessageCode::kRoomResetDone, flags_.startRequester);
    flags_.startRequester = kNoRoomMember;
}
