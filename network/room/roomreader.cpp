// The room's reader: once a frame every member row is serviced and every message that arrived on
// it is applied. Owner and members run the same code; the owner's messages to itself come back
// through its own row's local queue, so every sender is handled alike.
#include <algorithm>
#include <cstring>

#include "network/match/matchsession.h"
#include "network/room/networkroom.h"
#include "network/room/roommessage.h"
#include "network/room/roomutility.h"
#include "network/match/matchstream.h"
#include "network/match/peerhandshake.h"
#include "network/rollback/rollbackrelay.h"
#include "network/room/sessionsequence.h"
#include "network/transport/waitcounter.h"
#include "network/transport/messagecatalogue.h"
#include "network/transport/netframe.h"
#include "network/transport/ratelimitedlog.h"
#include "platform/storefront/accountcache.h"

namespace {

// Turns incoming room messages into changes of the room's state and sends what those changes call
// for. A pass polls each row, drains its messages through ApplyRoomMessage and collects notes in a
// RoomReadPass, which pass_ points to while the pass runs. Lost members are removed after the
// reading, and then the lists, acknowledgements and selection states go out once each, however
// many messages asked for them. Keep-alive checks and the list of met members close the pass. Log
// lines take a separate way: they wait in a ring per member until StepRelayRings finds that
// member's profile known.
CRateLimitedLog g_roomReaderLog("CNetworkRoom::HandleRoomMessages");

constexpr size_t kMessageBytes = 600;
constexpr int32_t kCrowdedPercent = 60;
constexpr int32_t kEndCodeOwnerLost = ProblemCode(NetworkProblem::kOwnerLost),
                  kEndCodeBroadcast = ProblemCode(NetworkProblem::kMatchWentOn);
// The game-session message value that reports a member whose keep-alives stopped.
constexpr int32_t kSessionMessageTimedOut = 1;

// The room was entered: from kInRoom on, a lost player or the owner's stop stops the coming match.
bool IsPastRoomEntry(RoomState state) { return state >= RoomState::kInRoom && state <= RoomState::kPublishingDescription; }

// The codes that only the owner sends: from any other row they are forged and dropped.
bool IsOwnerCode(RoomMessageCode code)
{
    using enum RoomMessageCode;
    // A code missing here is accepted from any row unless its case checks the sender itself, as
    // the two versus start marks do. A new message that only the owner may send has to be added.
    static constexpr RoomMessageCode kCodes[] = {
        kMemberAdmitted,      kRoomMemberList,      kRoomSubstateReset,   kRequestAck,          kRoomMemberStats,
        kSelectState,         kMemberProfileUpdate, kRoomMemberStatus,    kPlayerValues,        kRoomClosing,
        kSeriesGameCount,     kPlayerResultRelay,   kRoomReentryAccepted, kRoomSettings,        kRoomSettingsRevision,
        kMemberAwayAck,       kOwnerGrantRequest,   kRoomResetDone,       kGameResultProcessed, kAllMembersReady,
        kPlayerStartAccepted, kSeriesResult,        kPlayerStanding,      kPlayersEven,         kMemberInfo,
        kPlayerEntry,         kPlayerSlotValue,     kAddSpectator,        kSpectateAccepted};
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

// The profile fields that the member profile and its update carry alike, after their leading words.
void ReadProfileBody(bytes::ByteReader& in, CRoomMemberProfile& p, bool takeName)
{
    // Reads by position, so each read here answers one write in BuildLocalMemberProfile and
    // BuildMemberProfileUpdate. The two bytes read and discarded are the fillers those builders
    // write as 0.
    p.rankByte = in.u8();
    p.rankPoints = int32_t(in.u32be());
    p.subRank = int32_t(in.u32be());
    in.u8();
    p.format = in.u16be();
    p.disconnectFlag = uint8_t(in.u16be());
    p.frameRateGrade = int32_t(in.u32be());
    p.memberWords = in.u64be();
    for (uint16_t& word : p.cardWords) word = in.u16be();
    for (uint8_t& kind : p.shownKinds) kind = in.u8();
    in.u8();
    for (uint32_t& word : p.profileWords) word = in.u32be();
    uint8_t name[64];
    // The 64 name bytes are consumed even when the name is not wanted; otherwise the match count
    // after them would be read from the middle of the name.
    in.bytes(name, sizeof name);
    if (takeName) CopyMemberName(p.name, reinterpret_cast<const char*>(name));
    p.entryCharaMatches = int32_t(in.u32be());
}

bool DropFromWrongRow(RoomMessageCode code, uint16_t sender)
{
    // Just the one message is dropped: the row stays connected and its next messages are read as
    // usual.
    g_roomReaderLog.Write(__LINE__, "code %u from row %u, which may not send it: dropped", WireCode(code), sender);
    return false;
}

}  // namespace

// The pass's notes, gathered while the rows are read and acted on at the end.
struct RoomReadPass {
    // Set through NoteListChanged, or by the caller's argument; several changes in one pass still
    // lead to one member list.
    bool listChanged = false;
    bool acksOwed = false;
    // The first asks for a selection state at the end of the pass, the second has it sent as
    // forced because an update reported a decision.
    bool selectSeen = false, selectForced = false;
    bool slotValuesChanged = false;
    // Raised on the owner alone, as the other members do not remove rows here.
    bool lostSeen = false;
    bool memberArrived = false;
};

void CNetworkRoom::RegisterMemberNetInfo(uint16_t member) const
{
    CConnectSessionMember record;
    if (member < kRoomRows && rows_[member].SessionRecord(&record))
        RegisterUserNetInfo(SetAccountIdRecord(record.accountId, record.extraWord), record.onlineId);
}

// The member index must already be checked, because memberEntries_ is indexed without a test; the
// callers in ApplyRoomMessage do that.
void CNetworkRoom::ReadMemberInfo(uint16_t member, bytes::ByteReader& in)
{
    const uint16_t length = in.u16be();
    bytes::ByteReader words = in.sub(length);
    // The words come in a block with its own length ahead of the entry. A block shorter than 36
    // bytes leaves the member's old words in place.
    ReadMemberProfileWords(member, words);
    memberEntries_[member].Read(in, true);
}

void RoomRelayRing::Put(int32_t a, int32_t b)
{
    Entry& entry = entries[size_t(write)];
    // A filled slot at the write position means that the whole ring is full. The new line is
    // dropped and the older, unshown ones survive.
    if (entry.full) return;
    entry = Entry{1, a, b};
    write = (write + 1) % kEntries;
}

bool RoomRelayRing::Take(int32_t* a, int32_t* b)
{
    Entry& entry = entries[size_t(read)];
    if (!entry.full) return false;
    *a = entry.a;
    *b = entry.b;
    // Emptying the slot is what lets Put use it again. The flag also tells a full ring from an
    // empty one, since the read and write positions are equal in both cases.
    entry = Entry{};
    read = (read + 1) % kEntries;
    return true;
}

// Shows at most one waiting line per member and call. The tests follow one another without an
// else, so a line whose member's profile is already known goes from idle to shown in a single
// call; otherwise the ring stays waiting and is tried again.
void CNetworkRoom::StepRelayRings()
{
    const RoomScreenHooks& hooks = GetRoomScreenHooks();
    for (uint16_t member = 0; member < kRoomRows; ++member) {
        RoomRelayRing& ring = relayRings_[member];
        if (ring.state == RoomRelayRing::kIdle && ring.HasWaitingLine()) ring.state = RoomRelayRing::kWaitingForProfile;
        if (ring.state == RoomRelayRing::kWaitingForProfile && profiles_[member].infoState == CRoomMemberProfile::kInfoKnown)
            ring.state = RoomRelayRing::kReadyToShow;
        if (ring.state != RoomRelayRing::kReadyToShow) continue;
        int32_t category = 0, row = 0;
        // Take runs before the hook is tested, so without screens the lines are still used up and
        // the ring does not fill.
        if (ring.Take(&category, &row) && hooks.addRoomLogLine) hooks.addRoomLogLine(*this, member, category, row);
        ring.state = RoomRelayRing::kIdle;
    }
}

void CNetworkRoom::HandleRoomMessages(bool listChanged)
{
    if (localIndex_ == kNoRoomMember) return;
    RoomReadPass pass;
    pass.listChanged = listChanged;
    // The notes live on this function's stack, so pass_ has to be cleared before leaving; a return
    // added between here and the end would leave it dangling.
    pass_ = &pass;
    uint8_t buffer[kMessageBytes];
    for (int32_t r = 0; r < capacity_ && r < kRoomRows; ++r) {
        CRoomMemberConnection& row = rows_[size_t(r)];
        // A member the session still lists keeps its account fresh in the account cache.
        if (CConnectSessionMember record; row.InUse() && row.SessionRecord(&record)) GetAccountCache().Touch(record.accountId);
        bool readable = false;
        if (row.State() == CRoomMemberConnection::kConnected) readable = row.Poll();
        else if (row.State() == CRoomMemberConnection::kConnecting) readable = row.Connect();
        // A lost row gives nothing to read. The owner notes it for later, because removing it now
        // would change the play order while other rows' messages are still being applied.
        if (!readable) {
            if (IsOwner() && row.State() == CRoomMemberConnection::kLost) pass.lostSeen = true;
            continue;
        }
        // Drains the row until a negative length says that nothing is left. The result of
        // ApplyRoomMessage is ignored, so a rejected message does not hold up those behind it.
        for (int32_t length; (length = row.ReadMessage(buffer, sizeof buffer)) >= 0;)
            ApplyRoomMessage(uint16_t(r), buffer, size_t(length));
    }
    // Comes before the list is sent: the removal calls NoteListChanged on this same pass, so the
    // list that follows already lacks the lost members.
    if (IsOwner() && pass.lostSeen) RemoveLostMembers();
    if (pass.listChanged) SendRoomMemberList(pass.memberArrived, pass.lostSeen);
    if (pass.acksOwed) SendRequestAcks();
    if (pass.selectSeen) SendSelectState(pass.selectForced);
    if (pass.slotValuesChanged) SendPlayerSlotValues();
    CheckRoomConnections();
    UpdateMetMembers();
    pass_ = nullptr;
}

void CNetworkRoom::NoteListChanged()
{
    // Outside a pass there is nowhere to keep the note and the call does nothing.
    if (pass_) pass_->listChanged = true;
}

void CNetworkRoom::RemoveLostMembers()
{
    for (int32_t r = 0; r < capacity_ && r < kRoomRows; ++r) {
        const CRoomMemberConnection& row = rows_[size_t(r)];
        // One crowded channel to another connected member puts off the whole removal: at 60
        // percent it goes ahead, at 61 it waits. The lost rows keep their state, so the next pass
        // finds them again.
        if (row.State() == CRoomMemberConnection::kConnected && r != localIndex_ && row.ChannelFill() > kCrowdedPercent) return;
    }
    // Has to be read before the loop, since taking a player out of the order changes the answer.
    const bool bothReady = order_.AllReady();
    bool sideChange = false;
    for (int32_t r = 0; r < kRoomRows; ++r) {
        CRoomMemberConnection& row = rows_[size_t(r)];
        if (row.State() != CRoomMemberConnection::kLost) continue;
        const auto member = uint16_t(r);
        const bool hadPlayers = order_.HasPlayers();
        // From 0 up the result is the player slot that was vacated, which also ends the current
        // series data. After -2 just the row is reset and the rest of the clean-up is skipped.
        const int32_t slot = order_.RemoveFromPlayOrder(member);
        if (slot >= 0) {
            order_.SetLeaveSeat(slot, false);
            if (bothReady && IsPastRoomEntry(state_)) sideChange = true;
            order_.SetOutcome(0);
        }
        // The hello mark must be looked at before Reset gives the row up.
        if (row.hello) NoteListChanged();
        row.Reset();
        if (slot == -2) continue;
        NoteListChanged();
        // Acts on the change from having players to not having them, which is why hadPlayers was
        // taken before the removal. A lost member that leaves the pair intact does not rotate
        // anything.
        if (hadPlayers && !order_.HasPlayers()) RotateAndClearSeries(-1);
        ClearMemberBoard(member);
        RemoveMemberPairs(member);
        if (slot >= 0) {
            if (CheckRoomMatchFlag()) flags_.watchFlag = 1, flags_.watchRequest = 1;
            order_.ClearSeriesGameCount();
            order_.ClearRuleWords();
            matchKind_ = 0;
            flags_.startPending = 0;
        }
        profiles_[member].Clear();
        // Its lines still waiting for its profile go with it: none shows under a later member's name.
        relayRings_[member] = RoomRelayRing{};
        memberEntries_[member].Reset();
        memberListDirty_ = 1;
    }
    // Held back until the loop is done, so that losing both players in one pass sends one reset,
    // not two.
    if (sideChange) {
        flags_.matchStopRequest = 1;
        SendRoomSubstateReset();
    }
}

void CNetworkRoom::CheckRoomConnections()
{
    if (localIndex_ >= kRoomRows || !rows_[localIndex_].InUse()) return;
    const int64_t now = PerformanceMicroseconds();
    // The owner watches each of the other rows, while a member watches the owner's row alone.
    if (IsOwner()) {
        for (int32_t r = 0; r < kRoomRows; ++r) {
            CRoomMemberConnection& row = rows_[size_t(r)];
            // A row already marked as timed out is passed over, so its member is not reported
            // again on every frame.
            if (r == localIndex_ || !row.InUse() || row.timedOut) continue;
            if (!row.KeepAliveTick(now)) continue;
            // The session layer is told of the member that stopped answering; the row itself is
            // lost at its next poll.
            g_roomReaderLog.Write(__LINE__, "member %d stopped answering", r);
            CConnectSessionMember record;
            if (row.SessionRecord(&record)) (void)PostMemberSessionMessage(uint16_t(r), record.serial, kSessionMessageTimedOut);
        }
        return;
    }
    if (ownerIndex_ >= kRoomRows) return;
    CRoomMemberConnection& owner = rows_[ownerIndex_];
    if (!owner.InUse() || owner.timedOut || !owner.KeepAliveTick(now)) return;
    // In the lobby phase the room itself fails. Later a match may be running, so the loss is
    // handed over as a battle end code instead.
    if (IsRoomInLobbyPhase(*this)) {
        state_ = RoomState::kFailed;
        errorCode_ = RoomError::kOwnerLost;
        return;
    }
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    // The first end code stands. If one is already set, neither the code nor the ending of the
    // session is repeated.
    if (status.battleEndCode == 0) {
        status.battleEndCode = kEndCodeOwnerLost;
        EndOnlineSession();
    }
}

bool CNetworkRoom::ApplyRoomMessage(uint16_t sender, const uint8_t* data, size_t length)
{
    if (sender >= kRoomRows) return false;
    const std::optional<AppMessage> decoded = DecodeAppMessage(data, length);
    if (!decoded) {
        // Codes without a case and messages whose bytes are not their code's layout.
        return false;
    }
    // The catalogue knows the code, so it is one of the room message codes.
    const auto code = RoomMessageCode(decoded->code);
    // Tested before any case runs, so a dropped message has changed nothing: with the owner in row
    // 0, a member list from row 3 ends here.
    if (IsOwnerCode(code) && sender != ownerIndex_) return DropFromWrongRow(code, sender);
    bytes::ByteReader in(data + 2, length - 2);
    CRoomMemberConnection& from = rows_[sender];
    // Null while the local member has no row in the table; the cases that touch it test for that.
    CRoomMemberConnection* local = localIndex_ < kRoomRows ? &rows_[localIndex_] : nullptr;
    const bool owner = IsOwner();
    // The local member's own request is answered by clearing its waiting flag directly. For
    // another row the bit is stored, and one acknowledgement at the end of the pass covers all
    // requests that arrived.
    const auto ackTo = [&](uint32_t bit, uint8_t& localFlag) {
        if (sender == localIndex_) localFlag = 0;
        else if (sender < kRoomRows) {
            order_.AddAckBits(sender, bit);
            if (pass_) pass_->acksOwed = true;
        }
    };
    const auto memberIndex = [&](uint16_t index) { return index < kRoomRows; };
    using enum RoomMessageCode;
    switch (code) {
    case kMemberHello:
        from.phase = 3;
        order_.AddToPlayOrder(sender);
        // A newcomer invalidates the earlier announcement that all were ready.
        flags_.allReadySent = 0;
        from.hello = in.u8() != 0;
        RegisterMemberNetInfo(sender);
        NoteListChanged();
        if (pass_) pass_->memberArrived = true;
        return true;
    case kRoomPhase: {
        const uint16_t phase = in.u16be(), flag = in.u16be();
        // A nonzero flag reports a phase without storing it in the sender's row; the handling
        // below still runs.
        if (flag == 0) from.phase = phase;
        if (!owner) {
            if (phase >= 2 && phase <= 4) order_.ClearPlayerValues();
            return true;
        }
        if (sender == ownerIndex_) order_.SetResultWord(phase);
        if (phase == 2 || phase == 3) {
            // Phases 2 and 3 take the sender out of the active slots, which can break up the pair
            // of players. The state before and after is compared to rotate once, at that moment.
            const bool hadPlayers = order_.HasPlayers();
            order_.SetSlotStatus(sender, false, from.activityA, from.activityB);
            if (hadPlayers && !order_.HasPlayers()) RotateAndClearSeries(-1);
            order_.ClearPlayerValues();
            NoteListChanged();
        } else if (phase == 4) {
            // The players' values are cleared on the owner's own phase 4 and not on each member's,
            // or a later member would wipe values reported in the meantime.
            if (sender == ownerIndex_) order_.ClearPlayerValues();
            order_.SetSlotStatus(sender, true, from.activityA, from.activityB);
            NoteListChanged();
        }
        return true;
    }
    case kMemberAdmitted:
        if (local) local->admitted = 1;
        return true;
    case kRoomMemberList:
        return ApplyRoomMemberList(in);
    case kRoomSubstateReset:
        if (IsPastRoomEntry(state_)) flags_.matchStopRequest = 1;
        if (CheckRoomMatchFlag()) flags_.watchFlag = 1, flags_.watchRequest = 1;
        matchKind_ = 0;
        return true;
    case kReadyState: {
        const uint8_t value = in.u8();
        // Also protects the lookup in kBits below, which has three entries.
        if (value > 2) return true;
        // Nothing is acknowledged while the owner is outside phase 3, so the sender's request
        // stays pending.
        if (ownerIndex_ >= kRoomRows || rows_[ownerIndex_].phase != 3) return true;
        // Value 2 gives up the place and rotates the order, whereas 1 and 0 set and withdraw
        // readiness.
        if (value == 2) {
            const int32_t slot = order_.PlayerSlot(sender);
            RotateAndClearSeries(slot);
            ResetReadyTimers(true);
            NoteListChanged();
        } else if (order_.SetPlayerReady(sender, value == 1)) {
            NoteListChanged();
        }
        // Withdrawing is bit 2, readying bit 1 and giving up the place bit 4. kRequestAck tests
        // them together as 7, and takes exactly 2 as the answer to a withdrawal in training.
        static constexpr uint32_t kBits[3] = {2, 1, 4};
        ackTo(kBits[value], flags_.pendingReadyRequest);
        if (value == 0 && flags_.inTraining) flags_.trainingReady = 0;
        return true;
    }
    case kSitOutToggle:
        // Where the rule forbids the toggle it is skipped, yet the request is acknowledged below,
        // so the sender does not wait for ever.
        if (CurrentRoomRule(8) == 0) {
            const int32_t before = order_.SitOutPosition(sender);
            order_.ToggleSitOut(sender);
            if (before != order_.SitOutPosition(sender)) NoteListChanged();
        }
        ackTo(8, flags_.sitOutSent);
        return true;
    case kRequestAck: {
        const uint32_t bits = in.u32be();
        if (bits & 7) flags_.pendingReadyRequest = 0;
        if (bits & 8) flags_.sitOutSent = 0;
        if (bits & 16) flags_.sideSwapSent = 0;
        if (bits == 2 && flags_.inTraining) flags_.trainingReady = 0;
        return true;
    }
    case kRoomMemberStats:
        // One member takes 48 bytes: 8 for the four counts, 9 for the rank fields, 2 for format
        // and flag, 12 for grade and member words, 1 filler, 8 for the cards and 8 for the last
        // two numbers. A shorter rest ends the loop without a half-read row. infoState is not
        // touched, so these figures alone do not make a profile known.
        for (int32_t r = 0; r < capacity_ && r < kRoomRows && in.has(48); ++r) {
            CRoomMemberProfile& p = profiles_[size_t(r)];
            p.gamesPlayed = in.u16be();
            p.gamesWon = in.u16be();
            p.pairingGames = in.u16be();
            p.seriesWins = in.u16be();
            p.rankByte = in.u8();
            p.rankPoints = int32_t(in.u32be());
            p.subRank = int32_t(in.u32be());
            p.format = in.u8();
            p.disconnectFlag = in.u8();
            p.frameRateGrade = int32_t(in.u32be());
            p.memberWords = in.u64be();
            in.u8();
            for (uint16_t& word : p.cardWords) word = in.u16be();
            p.entryCharaMatches = int32_t(in.u32be());
            p.winStreak = int32_t(in.u32be());
        }
        return true;
    case kSelectUpdate: {
        bool decided = false;
        // A failed read returns before the pass is marked, so no selection state is sent for it.
        if (!select_.ReadUpdate(in, &decided)) return false;
        if (pass_) {
            pass_->selectSeen = true;
            if (decided) pass_->selectForced = true;
        }
        return true;
    }
    case kSelectState: select_.Read(in); return true;
    case kMemberProfile: {
        const uint8_t member = in.u8(), subject = in.u8();
        if (!memberIndex(member)) return false;
        CRoomMemberProfile& p = profiles_[member];
        ReadProfileBody(in, p, true);
        p.infoState = CRoomMemberProfile::kInfoKnown;
        p.refresh = 1;
        // Queues who the profile is from and which subject it was sent for; RemoveMemberPairs
        // clears a member's pairs when it is lost.
        pairs_.emplace_back(member, subject);
        return true;
    }
    case kMemberProfileUpdate: {
        const uint8_t member = in.u8();
        in.u8();
        if (!memberIndex(member)) return false;
        CRoomMemberProfile& p = profiles_[member];
        p.gamesPlayed = int32_t(in.u32be());
        p.gamesWon = int32_t(in.u32be());
        p.pairingGames = int32_t(in.u32be());
        p.seriesWins = int32_t(in.u32be());
        // The local row takes everything but the name, which stays as FillLocalMemberProfile set
        // it.
        ReadProfileBody(in, p, member != localIndex_);
        p.winStreak = int32_t(in.u32be());
        p.infoState = CRoomMemberProfile::kInfoKnown;
        p.refresh = 1;
        return true;
    }
    case kRoomLogEntry: {
        const auto a = int32_t(in.u32be()), b = int32_t(in.u32be());
        // The line itself may wait for the sender's profile, but the sound below is played on
        // arrival.
        relayRings_[sender].Put(a, b);
        const RoomScreenHooks& hooks = GetRoomScreenHooks();
        const int32_t mode = hooks.onlineMenuMode ? hooks.onlineMenuMode() : 0;
        if (IsRoomInLobbyPhase(*this) && mode != 1 && hooks.inOnlineMenuScene && hooks.inOnlineMenuScene())
            PlayRoomSound(kRoomSoundLogLine);
        return true;
    }
    case kRoomMemberStatus:
        if (owner) return true;
        // One byte for each row of the table in row order, whatever the room's capacity. The owner
        // has returned above, so its own status words are not overwritten.
        for (CRoomMemberConnection& row : rows_) row.statusWord = in.u8();
        return true;
    case kPlayerValueReport: {
        in.u16be();
        const auto value = int32_t(in.u32be());
        if (!owner) return true;
        const int32_t slot = order_.PlayerSlot(sender);
        // Values count for the two players only; a report from a waiting member or spectator is
        // dropped without being passed on.
        if (slot < 0) return true;
        order_.SetPlayerValue(slot, value);
        SendPlayerValues();
        return true;
    }
    case kPlayerValues:
        if (owner) return true;
        in.u16be();
        order_.SetPlayerValue(0, int32_t(in.u32be()));
        order_.SetPlayerValue(1, int32_t(in.u32be()));
        return true;
    case kRoomClosing:
        if (owner) return true;
        if (CheckRoomMatchFlag()) flags_.watchFlag = 1, flags_.watchRequest = 1;
        else if (IsWatchHandlingApplicable()) flags_.matchStopRequest = 1;
        return true;
    case kMemberBroadcastValue: {
        in.u16be();
        const uint32_t value = in.u32be();
        // A member that is not yet admitted takes no part in the match and ignores its broadcast.
        if (!local || !local->admitted) return true;
        // The match's broadcast value is the room match serial its set-up took.
        MatchSession& match = GetMatchSession();
        if (value == match.roomMatchSerial && !flags_.broadcastSeen) flags_.broadcastSeen = 1;
        // Out of battle the room waits after the match; in battle the battle ends first.
        if (!match.stream.networkBattle) {
            StartAfterMatchWait(RoomState::kAfterMatchUnplayed, RoomPrompt::kMatchUnplayed);
            return true;
        }
        NetworkLayerStatus& status = GetNetworkLayerStatus();
        if (status.battleEndCode == 0) status.battleEndCode = kEndCodeBroadcast;
        return true;
    }
    case kSeriesGameCount:
        order_.SetSeriesGameCount(int32_t(in.u32be()));
        // The first side's peer reports how the decided series goes on.
        if (GetMatchStream().localSide == 0 && !IsSeriesRunning()) SendPlayerResultReport(1);
        return true;
    case kPlayerResultReport:
    case kPlayerResultRelay: {
        std::array<uint32_t, 7> words{};
        for (uint32_t& word : words) word = in.u32be();
        matchKind_ = int32_t(words[0]);
        // The second and third rule words travel swapped: words[2] goes to rule word 3 and
        // words[3] to rule word 2. The sender has to use the same order.
        static constexpr int32_t kRuleOrder[6] = {1, 3, 2, 4, 5, 6};
        for (size_t i = 0; i < 6; ++i) order_.SetRuleWord(kRuleOrder[i], int32_t(words[i + 1]));
        // Only the report is passed on. Relaying a relay as well would send the same result round
        // without end.
        if (code == kPlayerResultReport) SendPlayerResultRelay(words);
        return true;
    }
    case kRoomReentryRequest:
        if (!owner) return true;
        from.admitted = 0;
        order_.SetSlotStatus(sender, false, false, false);
        from.phase = 3;
        SendToRow(sender, RoomCodeOnly(RoomMessageCode::kRoomReentryAccepted), sender == localIndex_);
        SendToGroup(Group::kAll, RoomCodeOnly(RoomMessageCode::kRoomReentryNotice));
        NoteListChanged();
        return true;
    case kRoomReentryAccepted:
        flags_.reentryWait = 0;
        if (local) local->phase = 3;
        return true;
    case kRoomSettings: {
        const uint16_t flag = in.u16be();
        settingsSync_.receivedRevision = int32_t(in.u32be());
        const uint32_t size = in.u32be();
        settingsSync_.received.Reset();
        // The delta starts at byte 12: two for the code, two for the flag, four for the revision
        // and four for the size. It is applied to a record reset just before, so nothing of an
        // earlier delivery shows through.
        settingsSync_.received.ReadDelta(data + 12, size);
        // A broadcast (not the answer to one member's request) is a change the log tells of.
        if (flag == 0 && GetRoomScreenHooks().addSettingsChangedLine) GetRoomScreenHooks().addSettingsChangedLine();
        return true;
    }
    case kRoomSettingsRevision:
        settingsSync_.ownerRevision = int32_t(in.u32be());
        return true;
    case kRoomSettingsRequest:
        if (owner) SendFullRoomSettingsTo(sender, 0);
        return true;
    case kRoomSettingsRevisionQuery:
        if (!owner) return true;
        settingsSync_.queryArrived = 1;
        SendRoomSettingsRevision(sender);
        return true;
    case kMemberAway:
    case kMemberAwayEntry:
        from.admitted = 0;
        order_.SetSlotStatus(sender, false, true, code == kMemberAwayEntry);
        from.phase = 3;
        from.activityA = 1;
        from.activityC = 0;
        // The entry variant also marks the member's entry as busy, until kMemberReturnProfile
        // brings the new entry and clears the mark.
        if (code == kMemberAwayEntry) {
            entryBusy_[sender] = 1;
            from.activityB = 1;
        }
        SendToRow(sender, RoomCodeOnly(RoomMessageCode::kMemberAwayAck), sender == localIndex_);
        NoteListChanged();
        return true;
    case kMemberAwayAck:
        flags_.awayAnswered = 1;
        flags_.awayRequestSent = 0;
        if (local) local->admitted = 0;
        return true;
    case kMemberReturn: {
        const uint16_t mode = in.u16be();
        from.activityA = from.activityB = 0;
        if (mode == 0) from.activityC = 1;
        if (mode == 1) {
            from.admitted = 1;
            // On the owner's own message the line above has already set the local row, so no
            // admission needs to be sent.
            if (sender != ownerIndex_) SendOwnerToMember(RoomMessageCode::kMemberAdmitted, sender);
        }
        order_.SetSlotStatus(sender, false, false, false);
        NoteListChanged();
        return true;
    }
    case kMemberReturnProfile:
    case kMemberJoinProfile: {
        // The new data is stored before SendAllMemberInfo passes the members' information on; the
        // other order would spread the old entry.
        ReadMemberInfo(sender, in);
        if (code == kMemberReturnProfile) {
            entryBusy_[sender] = 0;
            from.activityA = from.activityB = 0;
            from.activityC = 1;
            order_.SetSlotStatus(sender, false, false, false);
            NoteListChanged();
        }
        SendAllMemberInfo();
        memberListDirty_ = 1;
        return true;
    }
    case kOwnerGrantRequest:
        // The first request holds until the pending flag is cleared elsewhere; later ones do not
        // replace its member.
        if (!flags_.ownerGrantPending) {
            flags_.ownerGrantPending = 1;
            flags_.ownerGrantMember = sender;
        }
        return true;
    case kMemberPhaseNotice:
        flags_.roomBattleMode = in.u16be();
        return true;
    case kGameResult:
        flags_.gameResult = in.i16be();
        flags_.resultReceived = 1;
        return true;
    case kRoomResetRequest:
        flags_.startRequester = sender;
        return true;
    case kRoomResetDone:
        flags_.resetWait = 0;
        return true;
    case kGameResultProcessRequest:
        flags_.resultPending = 1;
        flags_.resultRequester = sender;
        return true;
    case kGameResultProcessed:
        flags_.resultWait = 0;
        return true;
    case kRoomRuleChanged:
        NoteListChanged();
        return true;
    case kAllMembersReady:
        flags_.allReady = in.u16be() != 0;
        return true;
    case kPlayerStartRequest:
        flags_.startRequested = 1;
        // A start request cuts short whatever the local member is busy with: the open character
        // selection is withdrawn and its state reset before the acceptance is sent.
        if (local && local->IsBusy()) {
            if (GetRoomScreenHooks().withdrawCharacterSelect) GetRoomScreenHooks().withdrawCharacterSelect();
            select_.Reset();
        }
        // The acceptance goes back to the first player that asked.
        SendOwnerToMember(RoomMessageCode::kPlayerStartAccepted, sender);
        return true;
    case kPlayerStartAccepted:
        flags_.startAccepted = 1;
        return true;
    case kPlayerStartCancel:
        flags_.startRequested = 0;
        return true;
    case kSeriesResult: {
        const uint16_t result = in.u16be();
        // Results 1 to 3 become states 0 to 2. Another value keeps the previous state, but the
        // arrival is still marked.
        if (result >= 1 && result <= 3) flags_.seriesState = result - 1;
        flags_.seriesResult = 1;
        return true;
    }
    case kPlayerStanding: {
        const uint16_t member = in.u16be(), standing = in.u16be();
        // The cast restores the sign lost on the wire: 65535 is stored as -1.
        if (memberIndex(member)) flags_.standing[member] = int16_t(standing);
        return true;
    }
    case kPlayersEven:
        flags_.resultMarks.fill(1);
        return true;
    case kMemberInfo: {
        const uint16_t member = in.u16be();
        if (!memberIndex(member)) return false;
        ReadMemberInfo(member, in);
        return true;
    }
    case kMemberInfoRequest: {
        const uint16_t member = in.u16be();
        if (!memberIndex(member)) return false;
        SendMemberInfoTo(sender, member);
        return true;
    }
    case kPlayerEntry: {
        const uint16_t slot = in.u16be();
        const uint32_t serial = in.u32be();
        selectPages_.SetPage(serial, slot, in);
        return true;
    }
    case kSetupStepDone:
        flags_.setupFlag = 1;
        return true;
    case kPlayerSlotValueReport:
    case kPlayerSlotValue: {
        const uint32_t slot = in.u32be();
        const auto value = int32_t(in.u32be());
        // Slots are the two player sides; anything else would index past the pair of values.
        if (slot >= 2) return true;
        flags_.slotValues[slot] = value;
        if (pass_) pass_->slotValuesChanged = true;
        return true;
    }
    case kRoomReadyFirst:
    case kRoomReadySecond: {
        // The handshake keeps the arrivals: a player's own, a spectator's per player slot.
        OnRoomReadyMessage(code == kRoomReadyFirst ? 1 : 2, in.u16be());
        return true;
    }
    case kRoomMark:
        flags_.roomMarkSeen = 1;
        return true;
    case kSideSwapRequest:
        // A swap that is refused is acknowledged all the same, so the sender's waiting flag is
        // cleared either way.
        if (owner && SwapPlayerSides()) NoteListChanged();
        ackTo(16, flags_.sideSwapSent);
        return true;
    // The versus start's marks pass between the two players only: one from anybody else would
    // start a battle that a player has not loaded.
    case kSecondToFirst:
        if (order_.PlayerSlot(sender) != 1) return DropFromWrongRow(code, sender);
        flags_.secondToFirst = 1;
        return true;
    case kFirstToSecond:
        if (order_.PlayerSlot(sender) != 0) return DropFromWrongRow(code, sender);
        flags_.firstToSecond = 1;
        return true;
    case kAddSpectator: {
        const uint16_t member = in.u16be();
        if (!memberIndex(member)) return false;
        CConnectSessionMember record;
        // The relay to that account is stopped before the addition is confirmed, and the local
        // member is left out because it needs no relay to itself.
        if (member != localIndex_ && rows_[member].SessionRecord(&record)) StopRelayPeerById(record.accountId);
        SendSpectatorAdded(member);
        return true;
    }
    case kSpectatorAdded: {
        const uint16_t member = in.u16be();
        if (!memberIndex(member)) return false;
        SendToRow(member, RoomCodeOnly(RoomMessageCode::kSpectateAccepted), member == localIndex_);
        return true;
    }
    // First step of a chain: the request leads to kAddSpectator, its receivers confirm with
    // kSpectatorAdded, and that confirmation sends kSpectateAccepted to the member, which clears
    // its waiting request.
    case kSpectateRequest:
        SendAddSpectator(sender);
        return true;
    case kSpectateAccepted:
        flags_.spectateRequest = 0;
        return true;
    default:
        // kRoomReentryNotice: read and dropped.
        return false;
    }
}
