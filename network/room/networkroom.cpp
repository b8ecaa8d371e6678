#include "network/room/networkroom.h"

#include <algorithm>

#include "network/match/matchrecords.h"
#include "network/match/matchsession.h"
#include "network/match/peerhandshake.h"
#include "network/transport/packetlayer.h"
#include "platform/sessions/joinedroom.h"
#include "platform/storefront/networkhub.h"
#include "network/transport/ratelimitedlog.h"

namespace {

CRateLimitedLog g_roomSendLog("CRoomMemberConnection::Send");

}  // namespace

void CRoomMemberProfile::CountWin(CRoomMemberProfile& profile)
{
    profile.gamesPlayed = std::min(profile.gamesPlayed + 1, kCountCap);
    profile.gamesWon = std::min(profile.gamesWon + 1, kCountCap);
    ++profile.winStreak;
}

// ---- member rows

void CRoomMemberConnection::Bind(CNetworkRoom* room, uint16_t rowIndex, bool ownChannel)
{
    room_ = room;
    rowIndex_ = rowIndex;
    if (ownChannel) {
        // A member channel as the context sets its own up: rings of 128 and 512 entries, resent
        // every 6 frames.
        ownChannel_ = std::make_unique<CReliableChannel>();
        ownChannel_->InitRings(128, 512);
        ownChannel_->SetKind(1, 6);
    }
    Reset();
}

void CRoomMemberConnection::Reset()
{
    state_ = kFree;
    phase = 0;
    ClearLink();
    if (room_) Channel().Reset();
    admitted = hello = timedOut = 0;
    statusWord = 0;
    activityA = activityB = activityC = activityD = 0;
    startByte = 0;
    connectedOnce = 0;
    keepAlive_.Reset();
    keepAliveTimeout_ = kKeepAliveTimeout;
}

CConnectSessionMemberHandle CRoomMemberConnection::Handle() const
{
    CConnectSessionMemberHandle handle;
    handle.accountId = accountId_;
    handle.serial = serial_;
    handle.index = sessionIndex_;
    return handle;
}

bool CRoomMemberConnection::AssignAndConnect(uint64_t accountId)
{
    if (state_ != kFree) return false;
    accountId_ = accountId;
    serial_ = 0;
    sessionIndex_ = 0;
    if (Connect()) return true;
    ClearLink();
    return false;
}

bool CRoomMemberConnection::Connect()
{
    CConnectSessionMemberList& members = room_->SessionMembers();
    CConnectSessionMemberHandle handle = Handle();
    if (serial_ == 0) {
        if (!members.FindHandle(&handle)) return false;
        serial_ = handle.serial;
        sessionIndex_ = handle.index;
    }
    if (!members.IsHandleConnected(handle)) return false;
    CConnectSessionMember record;
    if (!members.CopyMember(handle, &record)) return false;
    Channel().ResetWithPeer(PacketPeer{record.accountId, record.accountId});
    state_ = kConnected;
    connectedOnce = 1;
    room_->ConnectedOnce() = 1;
    return true;
}

void CRoomMemberConnection::LinkConnecting(uint64_t accountId)
{
    accountId_ = accountId;
    serial_ = 0;
    sessionIndex_ = 0;
    state_ = kConnecting;
}

bool CRoomMemberConnection::BindLocal()
{
    CConnectSessionMemberHandle handle;
    if (!room_->SessionMembers().GetLocalHandle(&handle)) return false;
    accountId_ = handle.accountId;
    serial_ = handle.serial;
    sessionIndex_ = handle.index;
    state_ = kConnected;
    return true;
}

bool CRoomMemberConnection::IsLost() const
{
    if (timedOut) return true;
    CConnectSessionMember record;
    if (!room_->SessionMembers().CopyMember(Handle(), &record)) return true;
    if (record.peerInfo.peerState == 2) return true;
    // A session message to the member failed: the session service no longer reaches it.
    CGameSessionJoinedRoomManager* joined = room_->SessionMessageManager();
    return joined != nullptr && joined->IsMemberFlagged(record.account, record.joinTime);
}

bool CRoomMemberConnection::Poll()
{
    if (IsLost()) {
        state_ = kLost;
        Channel().Reset();
        admitted = 0;
        return false;
    }
    Channel().Resend();
    return true;
}

bool CKeepAliveSchedule::Tick(int64_t nowMicroseconds)
{
    if (lastSent_ == kUnset) lastSent_ = nowMicroseconds;
    if (countdown_ != 0 && nowMicroseconds - lastSent_ < kMaxGapMicroseconds) {
        --countdown_;
        return false;
    }
    countdown_ = kIntervalFrames;
    lastSent_ = nowMicroseconds;
    return true;
}

bool CRoomMemberConnection::KeepAliveTick(int64_t nowMicroseconds)
{
    if (timedOut) return true;
    if (keepAlive_.Tick(nowMicroseconds)) {
        PacketBuffer packet;
        WriteKeepAliveHeader(packet);
        packet.PutU16(0);
        SendPacketTo(accountId_, packet);
    }
    if (keepAliveTimeout_ != 0) {
        --keepAliveTimeout_;
        return false;
    }
    timedOut = 1;
    return true;
}

int32_t CRoomMemberConnection::ReadMessage(uint8_t* out, size_t capacity)
{
    const int32_t length = Channel().Receive(out, capacity);
    return length >= 2 ? length : -1;
}

bool CRoomMemberConnection::Send(const std::vector<uint8_t>& message, bool local)
{
    const auto length = uint16_t(message.size());
    bool sent = false;
    if (local) sent = Channel().QueueLocal(message.data(), length);
    else if (loopback_) sent = loopback_->Channel().QueueLocal(message.data(), length);
    else sent = Channel().Send(message.data(), length);
    // A refused message is lost (the senders do not retry); the log says which.
    if (!sent) g_roomSendLog.Write(__LINE__, "row %u refused message %u", rowIndex_, message.size() >= 2 ? unsigned(message[0] << 8 | message[1]) : 0u);
    return sent;
}

bool CRoomMemberConnection::IsLinkedTo(uint64_t accountId) const
{
    return state_ != kFree && accountId_ == accountId && room_->SessionMembers().IsHandleCurrent(Handle());
}

bool CRoomMemberConnection::SessionRecord(CConnectSessionMember* out) const
{
    return room_->SessionMembers().CopyMember(Handle(), out);
}

// ---- the room

CNetworkRoom::CNetworkRoom(CConnectSessionMemberList* sessionMembers, bool ownChannels)
    : sessionMembers_(sessionMembers), localProfile_(&GetLocalProfile())
{
    for (int32_t r = 0; r < kRoomRows; ++r) rows_[size_t(r)].Bind(this, uint16_t(r), ownChannels);
    order_.SetLostTest([this](uint16_t member) { return IsMemberLost(member); });
    Reset();
}

void CNetworkRoom::Reset()
{
    std::lock_guard lock(mutex_);
    state_ = RoomState::kIdle;
    errorCode_ = RoomError::kNone;
    matchKind_ = -1;
    capacity_ = 0;
    localIndex_ = ownerIndex_ = kNoRoomMember;
    openFlags_ = 0;
    firstRefresh_ = secondRefresh_ = ownerSound_ = playersPresentSound_ = 0;
    flags_ = RoomMatchFlags{};
    settingsSync_ = RoomSettingsSync{};
    for (RoomRelayRing& ring : relayRings_) ring = RoomRelayRing{};
    pairs_.clear();
    memberListDirty_ = 0;
    entryBusy_ = {};
    entrySwapMark_ = 0;
    SetWait(0, 0, 0);
    noticeFlag_ = noticeOwner_ = 0;
    attributeJob_ = 0;
    readyWaitCounter_ = 0;
    helpText_ = 0;
    keysBlocked_ = 0;
    for (CRoomMemberConnection& row : rows_) row.Reset();
    order_.Reset();
    for (CNetworkEntryRecord& entry : memberEntries_) entry.Reset();
    for (CNetworkEntryRecord& entry : playerEntries_) entry.Reset();
    selectPages_.Reset();
    setupBroadcast_.Reset();
    updateBroadcast_.Reset();
    entryBroadcastWait_ = 1;
    entryBroadcastPending_ = 0;
    setupStep_ = RoomSetupStep::kNone;
    setupPhase_ = RoomSetupPhase::kIdle;
    setupRole_ = 2;
    setupAnswers_ = {};
    afterPrompt_ = RoomPrompt::kNone;
    afterAnswer_ = -1;
    frameCounter_ = 0;
    continueSeries_ = 0;
    previousMatchKind_ = -1;
    viewFlags_ = {};
    extraMenuLayer_ = 0;
    select_.Reset();
    draft_.Reset();
    publishedRevision_ = -1;
    metCount_ = metSnapshotCount_ = metReportState_ = 0;
    metCountdown_ = kMetReportFrames;
    // The ready handshake of the room's battles, with the watch's seen notices: a room opened
    // again starts its first battle without notices of the last room's.
    ResetRoomHandshake();
}

void CNetworkRoom::Open(uint32_t openFlags)
{
    std::lock_guard lock(mutex_);
    Reset();
    openFlags_ = openFlags;
    for (CRoomMemberProfile& profile : profiles_) profile.Clear();
    order_.ClearRuleWords();
    order_.ClearSeriesGameCount();
    // The coming battle of a new room is an ordinary one (kind 0); -1 marks a match under way, and
    // the match set-up waits for a known kind, so a room left at -1 would never start its first match.
    matchKind_ = 0;
    temporaryEntry_.CopyFrom(localProfile_->entry, true);
    std::copy(std::begin(localProfile_->charaRecords), std::end(localProfile_->charaRecords), charaRecords_.begin());
    if (!(openFlags & kOpenOwner)) {
        if (openFlags & kOpenNotice) {
            state_ = RoomState::kWaitingForNotice;
            SetWait(kNoticeRetries, kNoticeFrames, kNoticeFrames);
        } else {
            state_ = RoomState::kWaitingForOwner;
            SetWait(0, kOwnerWaitFrames, kOwnerWaitFrames);
        }
        return;
    }
    ownerIndex_ = 0;
    localIndex_ = 0;
    // The spectator count comes from the room settings; the table has nine rows whatever they say.
    capacity_ = SettingsCapacity();
    CRoomMemberConnection& own = rows_[0];
    own.BindLocal();
    own.phase = 3;
    own.admitted = 1;
    memberEntries_[0].CopyFrom(localProfile_->entry, true);
    memberListDirty_ = 1;
    // The owner is in its room at once, with its first match's set-up armed as a member's is when
    // it enters: left idle, the owner would never set up a match and the players' ready time would
    // run out. (No battle ran yet, so there is no rollback session to close, and the room mutex
    // held here must not be taken before the network's.)
    ArmRoomEntry();
    if (openFlags & kOpenNotice) {
        // The room waits for its session's description before the asking member is told.
        noticeOwner_ = 1;
        state_ = RoomState::kPublishingDescription;
        StartSessionAttributeJob();
        SendRoomNotice();
    }
    order_.AddToPlayOrder(0);
    firstRefresh_ = 1;
    // The owner's settings start from the current ones; its own row hears them like a member.
    publishedRevision_ = 0;
    draft_.CopyFrom(GetCurrentRoomSettings());
    SendFullRoomSettingsTo(0, 1);
}

void CNetworkRoom::Close()
{
    std::lock_guard lock(mutex_);
    state_ = RoomState::kClosed;
    errorCode_ = RoomError::kNone;
}

bool CNetworkRoom::EveryRowInRoom() const
{
    return std::all_of(rows_.begin(), rows_.end(), [](const CRoomMemberConnection& row) { return !row.InUse() || row.phase == 3; });
}

void CNetworkRoom::StartPlayerEntryExchange()
{
    if (IsOwner()) {
        setupBroadcast_.Start(order_.MemberAt(0), order_.MemberAt(1));
        setupStep_ = RoomSetupStep::kBroadcastingEntries;
    } else {
        setupAnswers_ = {1, 1};
        setupStep_ = RoomSetupStep::kAwaitingEntries;
    }
}

CConnectSessionMemberList& CNetworkRoom::SessionMembers()
{
    return sessionMembers_ ? *sessionMembers_ : MatchMembers();
}

CGameSessionJoinedRoomManager* CNetworkRoom::SessionMessageManager()
{
    if (joinedRoom_ != nullptr || sessionMembers_ != nullptr) return joinedRoom_;
    return &GetNetwork().Session().GetJoinedRoomManager();
}

void ResetNetworkRoom()
{
    CNetworkRoom& room = GetNetworkRoom();
    std::lock_guard lock(room.Mutex());
    room.Reset();
}
