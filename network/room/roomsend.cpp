// The room's send operations: one per message code. Each builds its message (code and payload in
// network byte order) and hands it to the channel of every recipient row; a recipient that is the
// sender's own row gets it in its local queue, where the room reader finds it like a received one.
#include <array>

#include "network/room/networkroom.h"
#include "network/room/roommessage.h"

namespace {

// The limit is compared with "greater than": a channel filled to 25 percent still gets a gated
// message, one at 26 is passed over.
constexpr int32_t kFillGatePercent = 25;


}  // namespace

// The row indexes the table unchecked, so callers must pass one below kRoomRows. The result is
// whatever the connection's Send reports.
bool CNetworkRoom::SendToRow(int32_t row, const std::vector<uint8_t>& message, bool local)
{
    return rows_[size_t(row)].Send(message, local);
}

// Walks all rows and decides two things for each: whether the group addresses it, and whether its
// copy goes to the local queue instead of the channel. `member` matters only to the two member
// groups; an index outside the table matches no row, so nothing is sent. With `fillGate` set, a
// row whose channel is too full is skipped for this message and nothing is kept for a later try.
void CNetworkRoom::SendToGroup(Group group, const std::vector<uint8_t>& message, int32_t member, bool fillGate)
{
    // Without a local row, kOwner addresses nobody, while kOwnerAlways still reaches the owner.
    const bool localValid = localIndex_ != kNoRoomMember;
    for (int32_t r = 0; r < kRoomRows; ++r) {
        const CRoomMemberConnection& row = rows_[size_t(r)];
        const bool inUse = row.InUse();
        const bool belowCapacity = r < capacity_;
        const bool isOwner = r == ownerIndex_;
        const bool isLocal = r == localIndex_;
        bool addressed = false;
        bool local = false;
        switch (group) {
        case Group::kOwner: addressed = isOwner && localValid, local = isLocal; break;
        case Group::kOwnerAlways: addressed = isOwner, local = isLocal; break;
        case Group::kMember: addressed = r == member, local = isLocal; break;
        // The groups that take `local` from isOwner put the owner row's copy into the sender's own
        // queue, which fits a message the owner itself sends. The variants that use isLocal also
        // fit other senders.
        case Group::kMemberOwnerQueue: addressed = r == member, local = isOwner; break;
        case Group::kPlayer0: addressed = r == order_.MemberAt(0), local = isLocal; break;
        case Group::kAll: addressed = inUse, local = isOwner; break;
        case Group::kAllLocal: addressed = inUse, local = isLocal; break;
        case Group::kCapacity: addressed = inUse && belowCapacity, local = isOwner; break;
        case Group::kNotAway: addressed = inUse && !row.activityA, local = isOwner; break;
        case Group::kNotAwayLocal: addressed = inUse && !row.activityA, local = isLocal; break;
        // The two "others" groups differ in whom they leave out: this one the owner, the next one
        // the sender. Neither ever uses the local queue.
        case Group::kOthers: addressed = inUse && !isOwner; break;
        case Group::kOthersLocal: addressed = inUse && !isLocal; break;
        case Group::kLinked:
            // A row counts as linked once it is connected and has a phase other than 0, so a
            // member that has just connected is still left out.
            addressed = belowCapacity && !isOwner && row.State() == CRoomMemberConnection::kConnected && row.phase != 0;
            break;
        case Group::kAdmitted: addressed = belowCapacity && !isOwner && row.admitted; break;
        case Group::kIdle: addressed = belowCapacity && inUse && row.ChannelIdle(), local = isLocal; break;
        }
        if (!addressed || (fillGate && row.ChannelFill() > kFillGatePercent)) continue;
        SendToRow(r, message, local);
    }
}

// Sends the match order and the account of every row but the owner's, in the layout
// ApplyRoomMemberList reads. The owner is not among the recipients, so the refresh marks that
// members derive from the flags are set here directly.
void CNetworkRoom::SendRoomMemberList(bool refreshLayout, bool refreshView)
{
    if (!OwnerOnly()) return;
    uint16_t flags = 0;
    if (refreshLayout) {
        flags |= 1;
        firstRefresh_ = secondRefresh_ = 1;
    }
    if (refreshView) {
        flags |= 2;
        secondRefresh_ = 1;
    }
    // The sound notice goes out once: the mark is cleared as soon as it is read, so the next list
    // carries 0.
    const uint16_t notice = ownerSound_ ? 3 : 0;
    ownerSound_ = 0;
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kRoomMemberList);
    out.u16be(flags);
    out.u16be(notice);
    order_.Write(out);
    for (int32_t r = 0; r < kRoomRows; ++r) {
        // The reader skips the owner's row in the same way. The remaining rows must all be
        // written, with 0 for one that is not connected, or the later accounts would shift to
        // wrong rows.
        if (r == ownerIndex_) continue;
        const CRoomMemberConnection& row = rows_[size_t(r)];
        out.u64be(row.State() == CRoomMemberConnection::kConnected ? row.AccountId() : 0);
    }
    SendToGroup(Group::kLinked, out.data());
}

void CNetworkRoom::SendRoomSubstateReset()
{
    if (!OwnerOnly()) return;
    SendToGroup(Group::kAdmitted, RoomMessage(RoomMessageCode::kRoomSubstateReset).data());
    matchKind_ = 0;
}

// Each row gets its own message holding just its bits, and rows without bits get none. The bits
// are cleared after the hand-over, so the next call does not repeat them.
void CNetworkRoom::SendRequestAcks()
{
    if (!OwnerOnly()) return;
    for (int32_t r = 0; r < capacity_ && r < kRoomRows; ++r) {
        const uint32_t bits = order_.AckBits(r);
        if (bits == 0) continue;
        bytes::ByteWriter out = RoomMessage(RoomMessageCode::kRequestAck);
        out.u32be(bits);
        SendToRow(r, out.data(), r == localIndex_);
        order_.ClearAckBits(r);
    }
}

// The leading 1 is the kind under which CRoomSelectState::ReadUpdate takes the shared values, in
// the order A, B, decided. A decided choice passes the busy check whatever the fill.
void CNetworkRoom::SendSharedSelectUpdate(uint8_t valueA, uint8_t valueB, uint8_t decided)
{
    // An undecided choice is only a preview: it waits while the owner's channel is busy.
    if (!decided && ownerIndex_ < kRoomRows && rows_[ownerIndex_].ChannelFill() > kFillGatePercent) return;
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kSelectUpdate);
    out.u8(1);
    out.u8(valueA);
    out.u8(valueB);
    out.u8(decided);
    SendToGroup(Group::kOwner, out.data());
}

// Without `force` the record skips members whose channel is busy; with it, every admitted row is
// sent to. The -1 only fills the member parameter, which this group ignores.
void CNetworkRoom::SendSelectState(bool force)
{
    if (!OwnerOnly()) return;
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kSelectState);
    select_.Write(out);
    SendToGroup(Group::kAdmitted, out.data(), -1, !force);
}

// The flag is widened to 16 bits. The revision tells the receiver which state the data belongs to,
// and the length comes ahead of the bytes because their number varies.
void CNetworkRoom::SendRoomSettingsTo(uint16_t member, uint8_t flag, const uint8_t* data, uint32_t length)
{
    if (!OwnerOnly()) return;
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kRoomSettings);
    out.u16be(flag);
    out.u32be(uint32_t(publishedRevision_));
    out.u32be(length);
    out.bytes(data, length);
    SendToGroup(Group::kMemberOwnerQueue, out.data(), member);
}

// Uses the same layout as SendRoomSettingsTo with the flag fixed at 0, so both must change
// together.
void CNetworkRoom::SendRoomSettingsToAll(const uint8_t* data, uint32_t length)
{
    if (!OwnerOnly()) return;
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kRoomSettings);
    out.u16be(0);
    out.u32be(uint32_t(publishedRevision_));
    out.u32be(length);
    out.bytes(data, length);
    SendToGroup(Group::kAll, out.data());
}

// Builds the data from draft_, which PublishRoomSettings keeps up to date with each published
// delta, so the content belongs to the revision sent with it. The delta has to fit the 1024 byte
// buffer.
void CNetworkRoom::SendFullRoomSettingsTo(uint16_t member, uint8_t flag)
{
    uint8_t delta[1024];
    const size_t length = draft_.WriteDelta(6, delta, sizeof delta);
    SendRoomSettingsTo(member, flag, delta, uint32_t(length));
}

// Carries only the number, so a member can compare it with its applied revision before it asks for
// the settings themselves.
void CNetworkRoom::SendRoomSettingsRevision(uint16_t member)
{
    if (!OwnerOnly()) return;
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kRoomSettingsRevision);
    out.u32be(uint32_t(publishedRevision_));
    SendToGroup(Group::kMemberOwnerQueue, out.data(), member);
}

// Writes one record for each row within the capacity, unused rows included. No count is sent, so
// the receiver has to go by the same capacity. A record takes 40 bytes plus 2 for each card word.
void CNetworkRoom::SendRoomMemberStats()
{
    if (!OwnerOnly()) return;
    // The owner's own row is refreshed first, as its record is read from profiles_ like the
    // others.
    FillLocalMemberProfile();
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kRoomMemberStats);
    for (int32_t r = 0; r < capacity_ && r < kRoomRows; ++r) {
        const CRoomMemberProfile& p = profiles_[size_t(r)];
        // The narrowing keeps the low 16 bits: a count of 65537 would arrive as 1.
        out.u16be(uint16_t(p.gamesPlayed));
        out.u16be(uint16_t(p.gamesWon));
        out.u16be(uint16_t(p.pairingGames));
        out.u16be(uint16_t(p.seriesWins));
        out.u8(p.rankByte);
        out.u32be(uint32_t(p.rankPoints));
        out.u32be(uint32_t(p.subRank));
        out.u8(uint8_t(p.format));
        out.u8(p.disconnectFlag ? 1 : 0);
        out.u32be(uint32_t(p.frameRateGrade));
        out.u64be(p.memberWords);
        out.u8(0);
        for (uint16_t word : p.cardWords) out.u16be(word);
        out.u32be(uint32_t(p.entryCharaMatches));
        out.u32be(uint32_t(p.winStreak));
    }
    SendToGroup(Group::kLinked, out.data());
}

void CNetworkRoom::SendRoomLogEntry(uint32_t a, uint32_t b)
{
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kRoomLogEntry);
    out.u32be(a);
    out.u32be(b);
    SendToGroup(Group::kIdle, out.data());
}

void CNetworkRoom::SendRoomMemberStatus()
{
    if (!OwnerOnly()) return;
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kRoomMemberStatus);
    // One byte for every row of the table, used or not, so the position alone names the row.
    for (const CRoomMemberConnection& row : rows_) out.u8(uint8_t(row.statusWord));
    SendToGroup(Group::kOthers, out.data());
}

void CNetworkRoom::SendPlayerValue(int32_t value)
{
    if (IsOwner()) {
        // The owner keeps its own value and tells the others; nothing goes to its own queue.
        const int32_t slot = order_.PlayerSlot(localIndex_);
        // A negative slot means the owner is not one of the two players. It then stores nothing,
        // but the current values are still sent.
        if (slot >= 0) order_.SetPlayerValue(slot, value);
        SendPlayerValues();
        return;
    }
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kPlayerValueReport);
    out.u16be(0);
    out.u32be(uint32_t(value));
    SendToGroup(Group::kOwner, out.data());
}

void CNetworkRoom::SendPlayerValues()
{
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kPlayerValues);
    out.u16be(0);
    out.u32be(uint32_t(order_.PlayerValue(0)));
    out.u32be(uint32_t(order_.PlayerValue(1)));
    SendToGroup(Group::kOthers, out.data());
}

void CNetworkRoom::SendRoomClosing()
{
    if (OwnerOnly()) SendToGroup(Group::kOthers, RoomMessage(RoomMessageCode::kRoomClosing).data());
}

// Goes from the sender straight to each other row in use, without passing through the owner.
void CNetworkRoom::SendMemberBroadcastValue(int32_t value)
{
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kMemberBroadcastValue);
    out.u16be(0);
    out.u32be(uint32_t(value));
    SendToGroup(Group::kOthersLocal, out.data());
}

void CNetworkRoom::SendSeriesGameCount()
{
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kSeriesGameCount);
    out.u32be(uint32_t(order_.SeriesGameCount()));
    SendToGroup(Group::kAll, out.data());
}

// Sends seven 32-bit words: the match kind and six rule words. SendPlayerResultRelay takes an
// array of the same length.
void CNetworkRoom::SendPlayerResultReport(int32_t matchKind)
{
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kPlayerResultReport);
    out.u32be(uint32_t(matchKind));
    // Slot 0's words, then slot 1's, interleaved: 1, 3, 2, 4, then the room's 5 and 6.
    for (int32_t word : {1, 3, 2, 4, 5, 6}) out.u32be(uint32_t(order_.RuleWord(word)));
    SendToGroup(Group::kOwner, out.data());
}

// Rows with activityA set are left out. The sender's own copy goes to its queue, whether or not it
// is the owner.
void CNetworkRoom::SendPlayerResultRelay(const std::array<uint32_t, 7>& words)
{
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kPlayerResultRelay);
    for (uint32_t word : words) out.u32be(word);
    SendToGroup(Group::kNotAwayLocal, out.data());
}

void CNetworkRoom::SendAllMembersReady(uint8_t flag)
{
    if (!OwnerOnly()) return;
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kAllMembersReady);
    out.u16be(flag);
    SendToGroup(Group::kAll, out.data());
}

void CNetworkRoom::SendPlayerStanding(uint16_t member, uint16_t standing)
{
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kPlayerStanding);
    out.u16be(member);
    out.u16be(standing);
    SendToGroup(Group::kNotAway, out.data());
}

void CNetworkRoom::SendPlayersEven()
{
    SendToGroup(Group::kNotAway, RoomMessage(RoomMessageCode::kPlayersEven).data());
}

// Both indices are used unchecked and must be below kRoomRows. The entry is first written into a
// zeroed buffer of fixed size and sent whole, so the message is equally long for every member.
void CNetworkRoom::SendMemberInfoTo(uint16_t row, uint16_t member)
{
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kMemberInfo);
    out.u16be(member);
    out.u16be(36);
    WriteMemberProfileWords(member, out);
    std::array<uint8_t, CNetworkEntryRecord::kExtendedBytes> entry{};
    bytes::SpanWriter entryOut(entry);
    memberEntries_[size_t(member)].Write(entryOut, true);
    out.bytes(entry.data(), entry.size());
    SendToRow(row, out.data(), row == localIndex_);
}

// Sends one message per pair of recipient and member. With four rows in use, the owner's among
// them, three recipients get four messages each, twelve in all.
void CNetworkRoom::SendAllMemberInfo()
{
    if (!OwnerOnly()) return;
    for (int32_t j = 0; j < kRoomRows; ++j) {
        if (!rows_[size_t(j)].InUse() || j == localIndex_) continue;
        // Every member's info, the recipient's own included.
        for (int32_t i = 0; i < kRoomRows; ++i)
            if (rows_[size_t(i)].InUse()) SendMemberInfoTo(uint16_t(j), uint16_t(i));
    }
}

void CNetworkRoom::SendMemberInfoRequest(uint16_t member)
{
    // The owner holds every member's info itself: it asks nobody.
    if (IsOwner()) return;
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kMemberInfoRequest);
    out.u16be(member);
    // Unlike kOwner, this group also works while the local member has no row yet.
    SendToGroup(Group::kOwnerAlways, out.data());
}

void CNetworkRoom::SendPlayerSlotValues()
{
    if (!OwnerOnly()) return;
    for (int32_t slot = 0; slot < 2; ++slot) {
        // A value of -1 marks a slot with nothing to tell, so it produces no message. The others
        // are gated and may miss a busy member.
        if (flags_.slotValues[size_t(slot)] == -1) continue;
        bytes::ByteWriter out = RoomMessage(RoomMessageCode::kPlayerSlotValue);
        out.u32be(uint32_t(slot));
        out.u32be(uint32_t(flags_.slotValues[size_t(slot)]));
        SendToGroup(Group::kAdmitted, out.data(), -1, true);
    }
}

void CNetworkRoom::SendAddSpectator(uint16_t member)
{
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kAddSpectator);
    out.u16be(member);
    SendToGroup(Group::kPlayer0, out.data());
}

void CNetworkRoom::SendSpectatorAdded(uint16_t member)
{
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kSpectatorAdded);
    out.u16be(member);
    SendToGroup(Group::kOwnerAlways, out.data());
}

void CNetworkRoom::SendGameResult(int32_t result)
{
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kGameResult);
    // The result travels as a signed 16-bit number, so it must lie between -32768 and 32767 to
    // arrive unchanged.
    out.i16be(int16_t(result));
    SendToGroup(Group::kOwner, out.data());
}

void CNetworkRoom::SendPlayerSlotValueReport(int32_t slot, int32_t value)
{
    // The index is tested first because it is used to reach the row. A report that meets a busy
    // channel is dropped, not queued.
    if (ownerIndex_ >= kRoomRows || rows_[ownerIndex_].ChannelFill() > kFillGatePercent) return;
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kPlayerSlotValueReport);
    out.u32be(uint32_t(slot));
    out.u32be(uint32_t(value));
    SendToGroup(Group::kOwner, out.data());
}

void CNetworkRoom::SendToPlayer(int32_t slot, RoomMessageCode code)
{
    const uint16_t member = order_.MemberAt(slot);
    // A slot without a member gives an index outside the table, and then nothing is sent.
    if (member < kRoomRows) SendToGroup(Group::kMember, RoomCodeOnly(code), member);
}

void CNetworkRoom::SendToOwner(RoomMessageCode code)
{
    SendToGroup(Group::kOwner, RoomMessage(code).data());
}

void CNetworkRoom::SendOwnerToMember(RoomMessageCode code, uint16_t member)
{
    if (OwnerOnly()) SendToGroup(Group::kMemberOwnerQueue, RoomMessage(code).data(), member);
}

// Sends to the given connection directly, past the groups and never into the local queue. The slot
// is written as passed, while the entry is picked by its lowest bit, so callers should pass 0 or
// 1.
void CNetworkRoom::SendPlayerEntryTo(CRoomMemberConnection& row, int32_t slot)
{
    bytes::ByteWriter out = RoomMessage(RoomMessageCode::kPlayerEntry);
    out.u16be(uint16_t(slot));
    out.u32be(order_.Serial());
    std::array<uint8_t, CNetworkEntryRecord::kExtendedBytes> entry{};
    bytes::SpanWriter entryOut(entry);
    playerEntries_[size_t(slot & 1)].Write(entryOut, true);
    out.bytes(entry.data(), entry.size());
    row.Send(out.data(), false);
}
