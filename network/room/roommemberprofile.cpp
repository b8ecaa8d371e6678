// What each room member shows the others about itself, the local member's own profile, the
// screens' readers of a member's identity and record, and the list of members met in rooms.
#include <algorithm>
#include <cstring>
#include <limits>

#include "network/room/networkroom.h"
#include "platform/storefront/networkhub.h"

// Moves a member's profile between three forms: the stored local profile, the room's table of one
// entry per row, and the big-endian messages between machines. The local player fills its own
// table entry and sends a message of the same content to the owner, while updates for others are
// built from the table. The readers find a person through the row's session record and return a
// neutral value when the row has none. The list of met members is fed from rows that have
// connected, and is worked off by a countdown that moves once per call of UpdateMetMembers.
uint8_t ProfileDisconnectFlag(int64_t disconnectCount, int64_t matchCount)
{
    if (disconnectCount == 0) return 0;
    // Below 100 matches a fixed count decides: 19 disconnects in 99 matches give 0, 20 give 1.
    if (matchCount < 100) return disconnectCount >= 20 ? 1 : 0;
    // The division drops the remainder before doubling, so the limit rises by two for every full
    // ten matches: 100 to 109 matches need 20 disconnects, 155 need 30. At 100 it meets the fixed
    // limit above without a jump.
    return disconnectCount >= 2 * (matchCount / 10) ? 1 : 0;
}

namespace {

// The matches of the current entry's character, 0 when the entry names none.
uint32_t EntryCharaMatches(const CNetworkPlayerProfile& profile)
{
    const int32_t chara = profile.entry.charaIndex;
    // The index is checked at both ends before it selects a row of the totals, since an entry may
    // name no character.
    return chara >= 0 && chara < kProfileCharas ? profile.stored.kindTotals[chara][0] : 0;
}

}  // namespace

void CopyMemberName(char (&to)[64], const char* from)
{
    // At most 63 bytes and the terminator, whatever the source holds.
    std::memset(to, 0, sizeof to);
    // Clearing first means that all 64 bytes can go into a message with no leftovers behind the
    // name. It also means that the source must not be the destination itself, as it would be wiped
    // before it is read.
    std::memcpy(to, from, strnlen(from, sizeof to - 1));
}

// Copies the stored profile into the local row without the clamping of the message builder. The
// game counts, the win streak and infoState are left alone, so filling the row does not make the
// profile count as known.
void CNetworkRoom::FillLocalMemberProfile()
{
    if (localIndex_ >= kRoomRows) return;
    const CNetworkPlayerProfile& source = *localProfile_;
    CRoomMemberProfile& p = profiles_[localIndex_];
    // The cast keeps the low byte: a rank of -1 is held here as 255, while BuildLocalMemberProfile
    // sends it as 0.
    p.rankByte = uint8_t(source.stored.rank);
    p.rankPoints = source.stored.rankPoints;
    p.subRank = source.stored.subRank;
    // The same 5 is written by BuildLocalMemberProfile; change both together, or the local table
    // and the other members' tables disagree.
    p.format = 5;
    p.disconnectFlag = ProfileDisconnectFlag(source.disconnectCount, source.matchCount);
    p.frameRateGrade = source.stored.frameRateGrade;
    p.memberWords = source.MemberWords();
    for (size_t i = 0; i < 4; ++i) p.cardWords[i] = uint16_t(source.cardValues[i]);
    for (size_t i = 0; i < 3; ++i) p.shownKinds[i] = source.shownKinds[i];
    // Flattens three records of three values, record by record: word 5 is value 2 of record 1.
    // Both profile word writers keep this order.
    for (size_t i = 0; i < 9; ++i) p.profileWords[i] = source.shownValues[i / 3][i % 3];
    p.entryCharaMatches = int32_t(EntryCharaMatches(source));
    CopyMemberName(p.name, source.name);
}

// Field order and widths, the zero filler bytes included, have to stay in step with
// ReadProfileBody, which reads by position. It needs a valid localIndex_, because the index goes
// out as one byte and tells the receiver which row to fill.
std::vector<uint8_t> CNetworkRoom::BuildLocalMemberProfile(uint8_t subject) const
{
    const CNetworkPlayerProfile& source = *localProfile_;
    const NetworkProfileStored& s = source.stored;
    bytes::ByteWriter out;
    out.u16be(11);
    out.u8(uint8_t(localIndex_));
    out.u8(subject);
    // Out-of-range values are clamped here only; the local profile keeps them as they are.
    out.u8(s.rank >= 0 && s.rank <= 9 ? uint8_t(s.rank) : 0);
    out.u32be(uint32_t(s.rankPoints));
    out.u32be(s.subRank >= 0 && s.subRank <= 3 ? uint32_t(s.subRank) : 0);
    out.u8(0);
    out.u16be(5);
    out.u16be(ProfileDisconnectFlag(source.disconnectCount, source.matchCount));
    out.u32be(uint32_t(s.frameRateGrade));
    out.u64be(source.MemberWords());
    // The sign is tested after narrowing to 16 bits, so 40000 turns into -25536 and is sent as 0,
    // as is -1; 32767 passes unchanged.
    for (int32_t card : source.cardValues) out.u16be(int16_t(card) < 0 ? 0 : uint16_t(card));
    out.bytes(source.shownKinds, 3);
    out.u8(0);
    for (const auto& record : source.shownValues)
        for (uint32_t value : record) out.u32be(value);
    char name[64];
    CopyMemberName(name, source.name);
    out.bytes(name, sizeof name);
    const uint32_t matches = EntryCharaMatches(source);
    // The receiver stores this as a signed 32-bit number, so a total above 2147483647 would arrive
    // negative; 0 is sent instead.
    out.u32be(matches > uint32_t(std::numeric_limits<int32_t>::max()) ? 0 : matches);
    return out.take();
}

std::vector<uint8_t> CNetworkRoom::BuildMemberProfileUpdate(uint16_t member) const
{
    // An index past the table reads the last row instead of memory outside it, while the message
    // still carries the index that was asked for.
    const CRoomMemberProfile& p = profiles_[size_t(std::min<uint16_t>(member, kRoomRows - 1))];
    bytes::ByteWriter out;
    out.u16be(12);
    out.u8(uint8_t(member));
    out.u8(0);
    // These four counts precede the part shared with the local profile message, and the win streak
    // follows it. The reader takes them in exactly this order, 32 bits each, where the list of all
    // members' statistics carries them in 16.
    for (int32_t count : {p.gamesPlayed, p.gamesWon, p.pairingGames, p.seriesWins}) out.u32be(uint32_t(count));
    out.u8(p.rankByte);
    out.u32be(uint32_t(p.rankPoints));
    out.u32be(uint32_t(p.subRank));
    out.u8(0);
    out.u16be(uint16_t(p.format));
    out.u16be(p.disconnectFlag);
    out.u32be(uint32_t(p.frameRateGrade));
    out.u64be(p.memberWords);
    for (uint16_t word : p.cardWords) out.u16be(word);
    out.bytes(p.shownKinds.data(), p.shownKinds.size());
    out.u8(0);
    for (uint32_t word : p.profileWords) out.u32be(word);
    char name[64];
    CopyMemberName(name, p.name);
    out.bytes(name, sizeof name);
    out.u32be(uint32_t(p.entryCharaMatches));
    out.u32be(uint32_t(p.winStreak));
    return out.take();
}

void CNetworkRoom::SendLocalMemberProfile(uint8_t subject)
{
    SendToGroup(Group::kOwner, BuildLocalMemberProfile(subject));
}

void CNetworkRoom::ReadMemberProfileWords(uint16_t member, bytes::ByteReader& data)
{
    // Nine words of four bytes make 36. With fewer left nothing is read, so a row keeps its old
    // words rather than a mix of old and new.
    if (member >= kRoomRows || !data.has(36)) return;
    for (uint32_t& word : profiles_[member].profileWords) word = data.u32be();
}

size_t CNetworkRoom::WriteMemberProfileWords(uint16_t member, bytes::ByteWriter& out) const
{
    for (uint32_t word : profiles_[size_t(std::min<uint16_t>(member, kRoomRows - 1))].profileWords) out.u32be(word);
    // The count of bytes written, for callers that need a length; it must equal what
    // ReadMemberProfileWords demands.
    return 36;
}

size_t CNetworkRoom::WriteLocalProfileWords(bytes::ByteWriter& out) const
{
    for (const auto& record : localProfile_->shownValues)
        for (uint32_t value : record) out.u32be(value);
    return 36;
}

CNpAccountId CNetworkRoom::GetRoomMemberAccountId(uint16_t member) const
{
    CConnectSessionMember record;
    // A row without a session record answers with id 0 and word 0, which callers have to take as
    // nobody.
    if (member >= kRoomRows || !rows_[member].SessionRecord(&record)) return SetAccountIdRecord(0, 0);
    return SetAccountIdRecord(record.accountId, record.extraWord);
}

// The results are zeroed first, so a false return never leaves old values. True means that the
// slot's member has a session record, not that its profile has arrived: zeros with true are
// possible.
bool CNetworkRoom::GetOrderSlotRank(int32_t slot, uint8_t* rank, int32_t* points, int32_t* subRank) const
{
    *rank = 0, *points = 0, *subRank = 0;
    const uint16_t member = order_.MemberAt(slot);
    CConnectSessionMember record;
    if (member >= kRoomRows || !rows_[member].SessionRecord(&record)) return false;
    const CRoomMemberProfile& p = profiles_[member];
    *rank = p.rankByte, *points = p.rankPoints, *subRank = p.subRank;
    return true;
}

bool CNetworkRoom::GetOrderSlotRecord(int32_t slot, int32_t* played, int32_t* won) const
{
    *played = 0, *won = 0;
    const uint16_t member = order_.MemberAt(slot);
    CConnectSessionMember record;
    if (member >= kRoomRows || !rows_[member].SessionRecord(&record)) return false;
    *played = profiles_[member].gamesPlayed, *won = profiles_[member].gamesWon;
    return true;
}

int32_t CNetworkRoom::GetMemberProfileFormat(uint16_t member) const
{
    if (member >= kRoomRows) return -1;
    const CRoomMemberProfile& p = profiles_[member];
    // Until a profile message has marked the row as known, its format would be a leftover or a
    // default, hence -1.
    return p.infoState == CRoomMemberProfile::kInfoKnown ? p.format : -1;
}

bool CNetworkRoom::IsAccountInPlayOrder(uint64_t accountId) const
{
    for (int32_t slot = 0; slot < order_.Count(); ++slot) {
        const uint16_t member = order_.MemberAt(slot);
        // Compares the id alone, whereas IsConnectedRoomMember also requires the extra word to
        // match.
        if (member < kRoomRows && GetRoomMemberAccountId(member).id == accountId) return true;
    }
    return false;
}

bool CNetworkRoom::IsConnectedRoomMember(const CNpAccountId& account) const
{
    for (int32_t r = 0; r < capacity_ && r < kRoomRows; ++r) {
        const CRoomMemberConnection& row = rows_[size_t(r)];
        CConnectSessionMember record;
        if (row.State() != CRoomMemberConnection::kConnected || !row.SessionRecord(&record)) continue;
        if (record.accountId == account.id && record.extraWord == account.word) return true;
    }
    return false;
}

void CNetworkRoom::AddMetMember(const MetMemberRecord& record)
{
    // A member already listed keeps its first record and its place; a newer address does not
    // replace the old one.
    for (int32_t i = 0; i < metCount_; ++i)
        if (met_[size_t(i)].account.id == record.account.id && met_[size_t(i)].account.word == record.account.word) return;
    if (metCount_ == kMetMembers) {
        // A full list makes room by its oldest entry that is not in the room now.
        int32_t oldest = -1;
        // New entries go to the end and removal keeps the order, so the first index that qualifies
        // is the oldest.
        for (int32_t i = 0; i < metCount_ && oldest < 0; ++i)
            if (!IsConnectedRoomMember(met_[size_t(i)].account)) oldest = i;
        // With everybody on the list still connected, the new member is the one left out.
        if (oldest < 0) return;
        RemoveMetMember(oldest);
    }
    MetMemberRecord& added = met_[size_t(metCount_++)];
    added = record;
    added.account = SetAccountIdRecord(record.account.id, record.account.word);
}

void CNetworkRoom::RemoveMetMember(int32_t index)
{
    if (index < 0 || index >= metCount_) return;
    // Closing the gap by shifting keeps the entries in order of meeting, which the search for the
    // oldest relies on: A, B, C, D without index 1 becomes A, C, D.
    for (int32_t i = index; i + 1 < metCount_; ++i) met_[size_t(i)] = met_[size_t(i + 1)];
    --metCount_;
}

void CNetworkRoom::UpdateMetMembers()
{
    if (connectedOnce_) {
        for (CRoomMemberConnection& row : rows_) {
            // The row's mark makes one connection count once, and it is cleared below even when no
            // record could be read.
            if (!row.connectedOnce) continue;
            CConnectSessionMember record;
            if (row.SessionRecord(&record)) {
                MetMemberRecord met;
                met.account = SetAccountIdRecord(record.accountId, record.extraWord);
                std::memcpy(met.address, record.peerInfo.peerAddress, sizeof met.address);
                AddMetMember(met);
            }
            row.connectedOnce = 0;
        }
        connectedOnce_ = 0;
    }
    if (metReportState_ == 0) {
        if (metCountdown_ > 0) --metCountdown_;
        // With an empty list the countdown rests at 0, so the next member met is taken up in the
        // same call that adds it.
        if (metCountdown_ == 0 && metCount_ > 0) {
            metSnapshot_ = met_;
            metSnapshotCount_ = metCount_;
            metReportState_ = 1;
        }
    }
    // The report has no platform service behind it here: it is done at once, and the members it
    // named leave the list; members met since stay.
    if (metReportState_ == 1) {
        for (int32_t s = 0; s < metSnapshotCount_; ++s)
            for (int32_t i = metCount_ - 1; i >= 0; --i)
                if (met_[size_t(i)].account.id == metSnapshot_[size_t(s)].account.id &&
                    met_[size_t(i)].account.word == metSnapshot_[size_t(s)].account.word)
                    RemoveMetMember(i);
        metSnapshotCount_ = 0;
        metReportState_ = 0;
        metCountdown_ = kMetReportFrames;
    }
}

bool CNetworkRoom::CopyRoomMemberSessionRecord(uint16_t member, CConnectSessionMember* out) const
{
    return member < kRoomRows && rows_[member].InUse() && rows_[member].SessionRecord(out);
}

bool CNetworkRoom::PostMemberSessionMessage(uint16_t member, uint16_t serial, int32_t value) const
{
    CConnectSessionMember record;
    // A row can pass to another member between the caller's decision and this call. The serial
    // ties the message to the member that was meant: asked for 7 with 9 now in the row, nothing is
    // sent. Serial 0 is refused outright.
    if (serial == 0 || !CopyRoomMemberSessionRecord(member, &record) || record.serial != serial) return false;
    GetNetwork().Session().GetJoinedRoomManager().SendSessionMessage(record.account, record.joinTime, value);
    return true;
}

bool CNetworkRoom::GetRoomMemberAddress(uint16_t member, uint8_t (&address)[16]) const
{
    CConnectSessionMember record;
    if (!CopyRoomMemberSessionRecord(member, &record)) return false;
    std::memcpy(address, record.peerInfo.peerAddress, sizeof address);
    return true;
}
