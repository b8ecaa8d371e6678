// Joining a room over raw packets and the room's connection states: a joiner finds the owner,
// asks for a row (packet 64), is given one (packet 65), says hello and waits until the owner's
// channel is clear; the owner answers each request on the receive thread. Keep-alives (80) and the
// owner's notice in notice mode (96) arrive here too.
#include <algorithm>

#include "network/match/matchrecords.h"
#include "network/match/networkversion.h"
#include "network/match/sessionsearch.h"
#include "network/rollback/rollbackglue.h"
#include "network/room/networkroom.h"
#include "network/room/sessionclientcontext.h"
#include "network/room/roommessage.h"
#include "network/room/roomutility.h"
#include "network/transport/packetlayer.h"
#include "network/transport/ratelimitedlog.h"
#include "platform/sessions/sessionmanager.h"
#include "platform/storefront/networkhub.h"
#include "platform/storefront/npaccount.h"

namespace {

CRateLimitedLog g_roomJoinLog("CNetworkRoom join");

constexpr uint8_t kJoinAccepted = 0, kJoinRecentTarget = 1, kJoinOtherPlatform = 2;

CGameSessionJoinedRoomManager& JoinedRoom() { return GetNetwork().Session().GetJoinedRoomManager(); }

}  // namespace

void CNetworkRoom::SetWait(int32_t retries, int32_t interval, int32_t countdown)
{
    retries_ = retries;
    interval_ = interval;
    countdown_ = countdown;
}

void CNetworkRoom::Fail(RoomError code)
{
    state_ = RoomState::kFailed;
    errorCode_ = code;
}

bool CNetworkRoom::Wait(RoomError errorCode)
{
    if (countdown_ != 0) {
        --countdown_;
        return false;
    }
    if (retries_ > 0) {
        countdown_ = interval_;
        --retries_;
        return true;
    }
    Fail(errorCode);
    return false;
}

void CNetworkRoom::EnterRoom()
{
    ArmRoomEntry();
    CloseRollbackSession();
}

void CNetworkRoom::ArmRoomEntry()
{
    state_ = RoomState::kInRoom;
    order_.SetLeaveSeat(0, false);
    order_.SetLeaveSeat(1, false);
    settingsSync_.pending = 1;
    flags_.startFlag = 1;
    setupStep_ = RoomSetupStep::kAwaitingFirstPlayer;
    setupPhase_ = RoomSetupPhase::kArmed;
    readyWaitCounter_ = 0;
    flags_.secondToFirst = flags_.firstToSecond = 0;
    flags_.broadcastSet = 0;
}

void CNetworkRoom::StepRoomState()
{
    switch (state_) {
    case RoomState::kWaitingForNotice:
        if (noticeFlag_) {
            state_ = RoomState::kWaitingForOwner;
            SetWait(0, kOwnerWaitFrames, kOwnerWaitFrames);
        } else {
            Wait(RoomError::kNoticeWait);
        }
        return;
    case RoomState::kWaitingForOwner: {
        CConnectSessionMember* owner = SessionMembers().GetOwnerMember();
        if (owner != nullptr && owner->accountId != 0 && rows_[0].AssignAndConnect(owner->accountId)) {
            ownerIndex_ = 0;
            SendRoomJoinRequest();
            state_ = RoomState::kWaitingForJoinReply;
            SetWait(kJoinRetries, kJoinInterval, kJoinInterval);
        } else {
            Wait(RoomError::kOwnerWait);
        }
        return;
    }
    case RoomState::kWaitingForJoinReply:
        // Each restart of the countdown sends the request again.
        if (Wait(RoomError::kJoinRetries)) SendRoomJoinRequest();
        return;
    case RoomState::kSayingHello:
        if (rows_[0].Channel().UnacknowledgedCount() == 0) EnterRoom();
        else Wait(RoomError::kHelloWait);
        return;
    case RoomState::kInRoom: {
        RoomKeyPress press;
        if (GetRoomScreenHooks().readRoomKeys) GetRoomScreenHooks().readRoomKeys(&press);
        StepInRoom(press);
        return;
    }
    case RoomState::kPublishingDescription:
        // The notice-mode owner's session description: the room opens once it is published.
        if (PollSessionAttributeJob()) return;
        if (SessionClient().attributes.result == 0) EnterRoom();
        else Fail(RoomError::kAttributeUpdate);
        return;
    case RoomState::kFailed:
    case RoomState::kClosed:
    case RoomState::kIdle: return;
    default:
        if (StepAfterMatchStates()) return;
        // A state word the room never sets: the room fails rather than rest in it.
        if (!IsRoomLobbyState(state_) && !IsRoomMatchState(state_)) Fail(RoomError::kBadState);
        return;
    }
}

void CNetworkRoom::StartSessionAttributeJob()
{
    UpdateSessionSearchAttributes(true, GetRoomSettingDraft(), GetCurrentRoomSettings());
    attributeJob_ = 1;
}

bool CNetworkRoom::PollSessionAttributeJob()
{
    if (!attributeJob_) return false;
    if (SessionClient().attributes.Update()) return true;
    attributeJob_ = 0;
    return false;
}

void CNetworkRoom::StepSessionAttributes()
{
    if (!IsOwner() || state_ == RoomState::kPublishingDescription) return;
    if (memberListDirty_ && !attributeJob_) {
        // Every row's character as the room's settings publish it: a free row none, a used row
        // its member's entry; a member whose entry has not arrived yet holds the update back.
        for (int32_t r = 0; r < kRoomRows; ++r) {
            if (rows_[size_t(r)].InUse() && !memberEntries_[size_t(r)].valid) return;
        }
        for (int32_t r = 0; r < kRoomRows; ++r) {
            const CNetworkEntryRecord& entry = memberEntries_[size_t(r)];
            CNetworkCharaRecord chara;
            if (!rows_[size_t(r)].InUse()) {
                SetGlobalMemberRecord(r, -1, chara);
                continue;
            }
            chara.valid = 1;
            chara.colourSlot = entry.colourSlot;
            std::copy(std::begin(entry.entryColourValues), std::end(entry.entryColourValues), chara.colourValues);
            SetGlobalMemberRecord(r, int16_t(entry.charaIndex), chara);
        }
        StartSessionAttributeJob();
        memberListDirty_ = 0;
        return;
    }
    (void)PollSessionAttributeJob();
}

void CNetworkRoom::SendRoomNotice()
{
    const uint64_t peer = GetWantPlayerMatch().member.accountId;
    if (peer == 0) return;
    PacketBuffer packet;
    packet.PutU8(kPacketRoomNotice);
    packet.PutU64(LocalPacketAccountId());
    if (packet.ok) SendPacketTo(peer, packet);
}

bool CNetworkRoom::BuildRoomJoinRequest(PacketBuffer& out) const
{
    CConnectSessionMember owner;
    if (!rows_[0].SessionRecord(&owner)) return false;
    const uint64_t local = LocalPacketAccountId();
    out.PutU8(kPacketRoomJoinRequest);
    out.PutU64(local);
    // The local user's account as the session lists it: the owner refuses an account that the
    // session knows with another platform kind.
    out.PutU64(local);
    out.PutU32(uint32_t(ParsePlatformName("STEAM")));
    return out.ok;
}

void CNetworkRoom::SendRoomJoinRequest()
{
    PacketBuffer packet;
    if (BuildRoomJoinRequest(packet)) SendPacketTo(rows_[0].AccountId(), packet);
}

std::optional<PacketBuffer> CNetworkRoom::AnswerJoinRequest(ReceivedPacket& p)
{
    uint64_t member = 0, account = 0;
    uint32_t kind = 0;
    if (!p.ReadU64(&member) || !p.ReadU64(&account) || !p.ReadU32(&kind)) return std::nullopt;
    // The request names its sender: only the storefront's own sender id is believed.
    if (member != p.sender) {
        g_roomJoinLog.Write(__LINE__, "join request for %llu from %llu dropped", (unsigned long long)member,
                            (unsigned long long)p.sender);
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    if (!IsOwner()) return std::nullopt;
    uint8_t reason = kJoinAccepted;
    CNpAccountId declared;
    declared.SetFromId(account, int32_t(kind));
    if (JoinedRoom().WasRecentTarget(account)) reason = kJoinRecentTarget;
    else if (JoinedRoom().HasAccountOnOtherPlatform(declared)) reason = kJoinOtherPlatform;
    uint16_t given = kNoRoomMember;
    if (reason == kJoinAccepted) {
        for (int32_t r = 0; r < kRoomRows && given == kNoRoomMember; ++r)
            if (r != localIndex_ && rows_[size_t(r)].IsLinkedTo(member)) given = uint16_t(r);
        for (int32_t r = 0; r < capacity_ && r < kRoomRows && given == kNoRoomMember; ++r)
            if (!rows_[size_t(r)].InUse() && rows_[size_t(r)].AssignAndConnect(member)) given = uint16_t(r);
        // No row for the member: no answer; the joiner runs out of retries.
        if (given == kNoRoomMember) return std::nullopt;
    }
    PacketBuffer reply;
    reply.PutU8(kPacketRoomJoinReply);
    reply.PutU8(reason);
    reply.PutU64(LocalPacketAccountId());
    reply.PutU16(ownerIndex_);
    reply.PutU16(given);
    return reply;
}

void CNetworkRoom::HandleJoinRequest(ReceivedPacket& p)
{
    const uint64_t sender = p.sender;
    if (const std::optional<PacketBuffer> reply = AnswerJoinRequest(p)) SendPacketTo(sender, *reply);
}

void CNetworkRoom::OnJoinReply(ReceivedPacket& p)
{
    uint8_t reason = 0;
    uint64_t ownerAccount = 0;
    uint16_t ownerIndex = 0, given = 0;
    if (!p.ReadU8(&reason) || !p.ReadU64(&ownerAccount) || !p.ReadU16(&ownerIndex) || !p.ReadU16(&given)) return;
    std::lock_guard lock(mutex_);
    // A late reply, or one that does not come from the owner the request went to, changes nothing.
    if (state_ != RoomState::kWaitingForJoinReply || !rows_[0].InUse() || p.sender != rows_[0].AccountId()) {
        g_roomJoinLog.Write(__LINE__, "join reply from %llu in state %d dropped", (unsigned long long)p.sender,
                            static_cast<int32_t>(state_.load()));
        return;
    }
    if (reason == kJoinRecentTarget) return Fail(RoomError::kRefusedRecent);
    if (reason == kJoinOtherPlatform) return Fail(RoomError::kRefusedPlatform);
    // The owner assigns the rows and knows the room's size; a joiner that came by an invitation has
    // not read the room's settings yet and may know fewer rows. The row must lie in the table, and
    // the room holds at least the row given.
    if (reason != kJoinAccepted || given == 0 || given >= kRoomRows) {
        g_roomJoinLog.Write(__LINE__, "join reply with row %u dropped", given);
        return;
    }
    if (!rows_[given].BindLocal()) return Fail(RoomError::kNoLocalRecord);
    localIndex_ = given;
    capacity_ = std::max<uint16_t>(SettingsCapacity(), uint16_t(given + 1));
    SendMemberHello();
    state_ = RoomState::kSayingHello;
    SetWait(0, kHelloWaitFrames, kHelloWaitFrames);
}

void CNetworkRoom::SendMemberHello()
{
    bytes::ByteWriter hello = RoomMessage(RoomMessageCode::kMemberHello);
    hello.u8((openFlags_ & kOpenHello) ? 1 : 0);
    SendToGroup(Group::kOwner, hello.data());
    SendLocalMemberInfo(RoomMessageCode::kMemberJoinProfile);
}

void CNetworkRoom::SendLocalMemberInfo(RoomMessageCode code)
{
    bytes::ByteWriter profile = RoomMessage(code);
    profile.u16be(36);
    WriteLocalProfileWords(profile);
    std::array<uint8_t, CNetworkEntryRecord::kExtendedBytes> entry{};
    bytes::SpanWriter entryOut(entry);
    temporaryEntry_.Write(entryOut, true);
    profile.bytes(entry.data(), entry.size());
    SendToGroup(Group::kOwner, profile.data());
}

void CNetworkRoom::OnRoomPacket(ReceivedPacket& p)
{
    switch (p.Type()) {
    case kPacketRoomJoinRequest: HandleJoinRequest(p); break;
    case kPacketRoomJoinReply: OnJoinReply(p); break;
    case kPacketKeepAlive: RefreshMember(p.sender); break;
    case kPacketRoomNotice: {
        std::lock_guard lock(mutex_);
        // Only the session's owner announces its room.
        const CConnectSessionMember* owner = SessionMembers().GetOwnerMember();
        if (owner != nullptr && owner->accountId == p.sender) noticeFlag_ = 1;
        else g_roomJoinLog.Write(__LINE__, "room notice from %llu dropped", (unsigned long long)p.sender);
        break;
    }
    default: break;
    }
}

void CNetworkRoom::RefreshMember(uint64_t storeId)
{
    std::lock_guard lock(mutex_);
    if (!IsRoomOpenState(state_) || storeId == 0) return;
    for (CRoomMemberConnection& row : rows_)
        if (row.InUse() && row.AccountId() == storeId) row.RefreshTimeout();
}

uint16_t CNetworkRoom::SettingsCapacity() const
{
    return uint16_t(2 + std::clamp(CurrentRoomRule(1), 0, kRoomRows - 2));
}
