// The room's step while its members are in the room (kInRoom): the owner admits members that
// reached the room and tells everyone when all are present, the local member may ask to leave,
// the two players' ready time is counted, and the match set-up walks from the first player's
// step to the phase barrier that starts the match connection.
#include <algorithm>

#include "network/match/matchsession.h"
#include "network/room/networkroom.h"
#include "network/room/roommessage.h"

namespace {

constexpr int32_t kRoomSoundLeaveQuestion = 143, kRoomSoundRefresh = 156;
// Both fighter seats are taken and the local member holds one of them.
constexpr int32_t kRoomSoundPlayersPresent = 153, kRoomSoundOpponentArrived = 275;

}  // namespace

void CNetworkRoom::AdmitMembers()
{
    CRoomMemberConnection& own = rows_[localIndex_];
    if (own.phase == 3 && !own.activityA && !own.activityC && !own.activityD) own.admitted = 1;
    const bool allInRoom = EveryRowInRoom();
    // Members back from training or their entry screen (activity C) count as present again once no
    // member is between phases, unless a room battle's phase barrier runs.
    if (flags_.roomBattleMode == 0) {
        const bool betweenPhases = std::any_of(rows_.begin(), rows_.end(), [](const CRoomMemberConnection& row) {
            return row.InUse() && (row.phase <= 2 || row.phase == 4 || row.phase == 5);
        });
        if (!betweenPhases)
            for (CRoomMemberConnection& row : rows_)
                if (row.InUse()) row.activityC = 0;
    }
    if (allInRoom != (flags_.allReadySent != 0)) {
        // The all-present flag goes out once each time it changes.
        flags_.allReadySent = allInRoom ? 1 : 0;
        SendAllMembersReady(allInRoom ? 1 : 0);
    }
    if (!allInRoom) return;
    for (uint16_t r = 0; r < kRoomRows; ++r) {
        CRoomMemberConnection& row = rows_[r];
        if (r == localIndex_ || !row.InUse() || row.phase != 3 || row.admitted || row.IsBusy()) continue;
        row.admitted = 1;
        SendToGroup(Group::kMember, RoomCodeOnly(RoomMessageCode::kMemberAdmitted), r);
        SendFullRoomSettingsTo(r, 1);
    }
}

bool CNetworkRoom::StepLeaveQuestion(const RoomKeyPress& press)
{
    if (afterPrompt_ == RoomPrompt::kNone) {
        const int32_t position = order_.OrderPosition(localIndex_);
        const bool readyPlayer = (position == 0 || position == 1) && order_.SlotReady(position);
        // A window of the screen that holds the pad (the member window) keeps its cancel.
        if (press.cancel && !keysBlocked_ && !flags_.pendingReadyRequest && !readyPlayer) {
            PlayRoomSound(kRoomSoundLeaveQuestion);
            afterPrompt_ = RoomPrompt::kLeaveQuestion;
            afterAnswer_ = -1;
            return false;
        }
        return true;
    }
    if (afterAnswer_ == -1) return false;
    const bool leave = afterAnswer_ == 1;
    afterPrompt_ = RoomPrompt::kNone;
    afterAnswer_ = -1;
    if (leave) Close();
    return !leave;
}

void CNetworkRoom::StepInRoom(const RoomKeyPress& press)
{
    // A room without a local row (a watcher outside the table) has nothing to step.
    if (localIndex_ >= kRoomRows) return;
    ApplyReceivedRoomSettings();
    StepPlayersPresentSound();
    // A room opened for one asking member is over once that member left the session.
    if (noticeOwner_ && SessionMembers().count < 2) {
        noticeOwner_ = 0;
        Fail(RoomError::kNoticePeerLost);
        return;
    }
    if (IsOwner()) {
        if (matchKind_ == 2 || matchKind_ == 3) {
            // Kinds without a choice of players: both take their seats ready.
            bool changed = order_.SetPlayerReady(order_.MemberAt(0), true);
            changed = order_.SetPlayerReady(order_.MemberAt(1), true) || changed;
            if (changed) SendRoomRuleChanged();
        }
        AdmitMembers();
    }
    // The training wait, the owner's request and the extra menu of the screens above.
    if (GetRoomScreenHooks().stepInRoomWindows) GetRoomScreenHooks().stepInRoomWindows(*this);
    if (state_ != RoomState::kInRoom) return;
    // No question open, a kind with a choice of players and the member in the room (the screens'
    // overlays keep their keys: the read leaves the press empty while one is open).
    if (afterPrompt_ == RoomPrompt::kNone && matchKind_ != 2 && matchKind_ != 3 && !flags_.inTraining &&
        GetRoomScreenHooks().adjustMenuNumber)
        GetRoomScreenHooks().adjustMenuNumber(press.direction[1]);
    if (!rows_[localIndex_].admitted) {
        readyWaitCounter_ = 0;
        if (StepLeaveQuestion(press)) CheckSitOutKey(press);
        return;
    }
    const RoomScreenHooks& hooks = GetRoomScreenHooks();
    if (hooks.onlineMenuMode && hooks.onlineMenuMode() == 1 &&
        (flags_.watchFlag || (!flags_.trainingReady && (matchKind_ == 0 || matchKind_ == 1)))) {
        // The online menus only watch: the room closes, and the owner tells everyone.
        state_ = RoomState::kClosedForWatch;
        SendRoomClosing();
        return;
    }
    if (!order_.AllReady()) {
        readyWaitCounter_ = 0;
        if (!StepLeaveQuestion(press)) return;
        CheckSitOutKey(press);
        if (order_.Count() >= 2) CheckPlayerReadyKey(press);
        return;
    }
    if (readyWaitCounter_ >= kReadyWaitFrames) return Fail(RoomError::kReadyWait);
    ++readyWaitCounter_;
    StepMatchSetup();
}

void CNetworkRoom::StepRefreshSound()
{
    if (!IsRoomLobbyState(state_) || !firstRefresh_) return;
    firstRefresh_ = 0;
    const RoomScreenHooks& hooks = GetRoomScreenHooks();
    if (hooks.onlineMenuMode && hooks.onlineMenuMode() == 1) return;
    PlayRoomSound(kRoomSoundRefresh);
}

void CNetworkRoom::StepPlayersPresentSound()
{
    const bool present = order_.PlayerSlot(localIndex_) >= 0 && order_.MemberAt(0) != kNoRoomMember &&
                         order_.MemberAt(1) != kNoRoomMember;
    if (!present) {
        playersPresentSound_ = 0;
        return;
    }
    if (playersPresentSound_) return;
    playersPresentSound_ = 1;
    const RoomScreenHooks& hooks = GetRoomScreenHooks();
    if (hooks.onlineMenuMode && hooks.onlineMenuMode() == 1) return;
    PlayRoomSound(kRoomSoundPlayersPresent);
    PlayRoomSound(kRoomSoundOpponentArrived);
}

void CNetworkRoom::StepMatchSetup()
{
    if (setupPhase_ == RoomSetupPhase::kArmed) {
        playerEntries_[0].Reset();
        playerEntries_[1].Reset();
        setupAnswers_ = {};
        setupRole_ = order_.OrderPosition(localIndex_) == 0 ? 1 : 2;
        setupStep_ = RoomSetupStep::kFirstPlayerStep;
        readyWaitCounter_ = 0;
        setupPhase_ = RoomSetupPhase::kPrepared;
    }
    if (setupPhase_ != RoomSetupPhase::kPrepared || flags_.inTraining) return;
    // A member on its way to training is not seated for the match yet.
    if (GetRoomScreenHooks().trainingWaitActive && GetRoomScreenHooks().trainingWaitActive()) return;
    if (IsOwner()) {
        for (int32_t slot = 0; slot < 2; ++slot) {
            const uint16_t m = order_.MemberAt(slot);
            if (m >= kRoomRows || !rows_[m].InUse()) continue;
            if (rows_[m].activityA || rows_[m].activityC || !rows_[m].admitted) return;
        }
    }
    if (matchKind_ < 0 || matchKind_ > 3) return;
    if (UpdateRoomSettingsSync()) return;
    switch (setupStep_) {
    case RoomSetupStep::kFirstPlayerStep:
        if (setupRole_ == 1) {
            SendToOwner(RoomMessageCode::kSetupStepDone);
            setupRole_ = 2;
        } else if (IsOwner()) {
            setupStep_ = RoomSetupStep::kAwaitingFirstPlayer;
        } else {
            StartPlayerEntryExchange();
        }
        return;
    case RoomSetupStep::kAwaitingFirstPlayer:
        if (flags_.setupFlag) {
            flags_.setupFlag = 0;
            StartPlayerEntryExchange();
        }
        return;
    case RoomSetupStep::kBroadcastingEntries:
        // The broadcast reports true while it still runs.
        if (!setupBroadcast_.Update()) setupStep_ = IsOwner() ? RoomSetupStep::kMatchStart : RoomSetupStep::kAwaitingEntries;
        return;
    case RoomSetupStep::kAwaitingEntries:
        if (setupAnswers_[0] != 1) setupStep_ = RoomSetupStep::kMatchStart;
        else if (selectPages_.FindPage(order_.Serial(), playerEntries_)) setupAnswers_ = {2, 2};
        return;
    case RoomSetupStep::kMatchStart: StepMatchStart(); return;
    case RoomSetupStep::kNone: return;
    }
}

void CNetworkRoom::StepMatchStart()
{
    const bool first = order_.OrderPosition(localIndex_) == 0;
    if (flags_.startFlag) {
        // Each match begins with the first player's start request and the owner's acceptance.
        if (!first) {
            flags_.startFlag = 0;
        } else if (!flags_.startRequestSent) {
            SendToOwner(RoomMessageCode::kPlayerStartRequest);
            flags_.startRequestSent = 1;
            return;
        } else if (!flags_.startAccepted) {
            return;
        } else {
            flags_.startFlag = flags_.startRequestSent = flags_.startAccepted = 0;
        }
    }
    for (CRoomMemberConnection& row : rows_) row.startByte = 0;
    if (first) rows_[localIndex_].startByte = 1;
    MatchSession& match = GetMatchSession();
    if (!flags_.broadcastSet) {
        match.roomMatchSerial = order_.Serial();
        flags_.broadcastSet = 1;
        flags_.broadcastSeen = 0;
    }
    if (!SyncRoomPhase(4, false)) return;
    afterPrompt_ = RoomPrompt::kNone;
    afterAnswer_ = -1;
    state_ = RoomState::kMatchConnection;
    // The match is on its way: the room's windows over the screens close.
    if (GetRoomScreenHooks().closeRoomOverlays) GetRoomScreenHooks().closeRoomOverlays();
    select_.Reset();
    if (IsOwner()) flags_.startPending = 1;
    else order_.ClearSeriesGameCount();
    PrepareRoomMatch();
}

void CNetworkRoom::PrepareRoomMatch()
{
    const int32_t slot = order_.PlayerSlot(localIndex_);
    if (slot < 0) {
        ResetMatchWithRoomSeed(order_.Serial());
        return;
    }
    flags_.resultReceived = 0;
    // The first player asks for the connection, the second waits for it.
    const uint16_t other = order_.MemberAt(slot == 0 ? 1 : 0);
    StartMatchConnect(slot == 0 ? 1 : 0, other < kRoomRows ? rows_[other].AccountId() : 0);
}
