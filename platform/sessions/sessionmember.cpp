/*
 * Keeps the member records of a joined session in 64 fixed slots and measures the ping to each
 * reachable member. A member is added under its account id, then given a signaling key, and only
 * then can a peer state reported for that key find it; state 1 writes the peer address and starts
 * the first ping. Later ping rounds repeat the measurement and smooth the result. A slot is free
 * when its account id is 0, and each refill gives it a new serial, which is how handles held
 * elsewhere notice that their member has gone.
 */
#include "platform/sessions/sessionmember.h"

#include <atomic>
#include <cstring>

#include "base/bytestream.h"
#include "platform/sessions/signaling.h"

// ---------------------------------------------------------------------------------------------
// Account ids

void CNpAccountId::SetFromText(const char* decimal, int32_t kind)
{
    SetFromId(ParseAccountIdText(decimal), kind);
}

void CNpAccountId::SetFromId(uint64_t account, int32_t kind)
{
    *this = SetAccountIdRecord(account, kind);
}

// Writes 12 bytes, the 8-byte id and then the 4-byte kind, both big-endian. If the id can't be
// written, the kind is not tried.
bool CNpAccountId::Write(bytes::ByteWriter& out) const
{
    return out.u64be(id) && out.i32be(word);
}

bool CNpAccountId::Read(bytes::ByteReader& in)
{
    // Checking all 12 bytes up front means short input leaves the record unchanged instead of half
    // read, and marks the reader as failed. On success only the id and the word change.
    if (!in.has(12)) {
        in.fail();
        return false;
    }
    id = in.u64be();
    word = in.i32be();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Member record

void CConnectSessionMemberPeerInfo::Clear()
{
    peerState = 0;
    std::memset(peerAddress, 0, sizeof peerAddress);
    lineSpec.Clear();
}

void CConnectSessionMemberPeerInfo::CopyFrom(const CConnectSessionMemberPeerInfo& o)
{
    peerState = o.peerState;
    std::memcpy(peerAddress, o.peerAddress, sizeof peerAddress);
    lineSpec.CopyFrom(o.lineSpec);
}

CConnectSessionMember::CConnectSessionMember() = default;

CConnectSessionMember::CConnectSessionMember(const CConnectSessionMember& other)
{
    *this = other;
}

CConnectSessionMember& CConnectSessionMember::operator=(const CConnectSessionMember& other)
{
    // Besides saving work, this keeps memcpy below from copying a buffer onto itself, which is
    // undefined for overlapping memory.
    if (this == &other) return *this;
    generation = other.generation;
    // The serial is copied too, but not a running ping test: its completion still writes to the
    // record that started it.
    serial = other.serial;
    accountId = other.accountId;
    onlineId = other.onlineId;
    account = other.account;
    joinTime = other.joinTime;
    signalingKey = other.signalingKey;
    extraWord = other.extraWord;
    peerInfo.CopyFrom(other.peerInfo);
    spareIndex = other.spareIndex;
    std::memcpy(measuredDelay, other.measuredDelay, sizeof measuredDelay);
    return *this;
}

void CConnectSessionMember::Fill(const CSessionAccountEntry& entry, const CNpOnlineId& id)
{
    NextGeneration(&generation, &serial);
    accountId = entry.accountId;
    onlineId = id;
    account.SetFromId(entry.accountId, entry.platformKind);
    peerInfo.peerState = 0;
    // Clearing the flag is enough to drop the old ping: StartPing then takes its next value
    // unblended, whatever is left in the ping field.
    peerInfo.lineSpec.hasPing = 0;
    joinTime = entry.joinTime;
    spareIndex = -1;
}

// The generation must survive, since the next Fill derives the serial from it; starting over would
// hand out serials that old handles still carry. The join time is kept as well.
void CConnectSessionMember::Clear()
{
    serial = 0;
    accountId = 0;
    onlineId = CNpOnlineId();
    account.Clear();
    signalingKey = kUnsetAccountId;
    extraWord = 0;
    peerInfo.Clear();
    std::memset(measuredDelay, 0, sizeof measuredDelay);
}

void CConnectSessionMember::SetPeerState(int32_t state)
{
    peerInfo.peerState = state;
    // Any other state is only stored; the address and the last ping stay.
    if (state != 1) return;
    std::memset(peerInfo.peerAddress, 0, sizeof peerInfo.peerAddress);
    // The account id goes in low word first, each word little-endian. Id 0x01100001025E4C01
    // becomes 01 4C 5E 02 01 00 10 01, followed by eight zero bytes. This has to come before
    // StartPing, which reads the peer from these bytes.
    bytes::StoreU32LE(peerInfo.peerAddress, uint32_t(accountId));
    bytes::StoreU32LE(peerInfo.peerAddress + 4, uint32_t(accountId >> 32));
    StartPing();
}

// Only the first 4 of the 16 bytes are used; 0 means there is no measurement.
int32_t CConnectSessionMember::MeasuredDelay() const
{
    return int32_t(bytes::LoadU32LE(measuredDelay));
}

namespace {
// Shared by the records of all lists, hence atomic: the records take no lock of their own.
std::atomic<uint32_t> g_pingCounter{0};
}  // namespace

int32_t CConnectSessionMember::StartPing()
{
    // Keeps the low 16 bits, so 65535 is followed by 0.
    const uint32_t sequence = (++g_pingCounter) & 0xFFFFu;
    const uint64_t peer = uint64_t(bytes::LoadU32LE(peerInfo.peerAddress)) |
                          (uint64_t(bytes::LoadU32LE(peerInfo.peerAddress + 4)) << 32);
    // One test per peer at a time. A call made while one is running still updates the ping and its
    // sequence number below, from the delay already stored.
    if (!IsPingTestRunning(peer)) {
        // The completion finds this record again through its owner; a record that goes away
        // cancels its tests first (see the list's destructor).
        StartPingTest(0, 0, peer, this, [this](int32_t status, const PingTestResult* result) {
            // A failed test stores 0, which sends the next StartPing back to the estimate.
            const int32_t delay = status >= 0 && result ? result->delayUs : 0;
            std::memset(measuredDelay, 0, sizeof measuredDelay);
            bytes::StoreU32LE(measuredDelay, uint32_t(delay));
        });
    }
    int32_t value = MeasuredDelay();
    if (value == 0) value = int32_t(EstimatePingToPeer(signalingKey));
    auto& line = peerInfo.lineSpec;
    // The first value is taken as it is; later ones are blended with the old ping, so 20000
    // followed by 10000 gives 13000. hasPing may only be set after this line, which still needs
    // its old value.
    line.ping = line.hasPing ? int32_t(BlendRoundTrip(uint32_t(line.ping), uint32_t(value))) : value;
    line.pingSequence = sequence;
    line.hasPing = 1;
    return 0;
}

// The query serves only as a test of whether an estimate exists; its value is not used. When it
// fails, the line keeps its previous ping.
int32_t CConnectSessionMember::Measure()
{
    uint64_t estimate = 0;
    if (QueryPeerInfo(signalingKey, kPeerInfoRoundTrip, &estimate) < 0) return kEstimateUnavailable;
    return StartPing();
}

// ---------------------------------------------------------------------------------------------
// Member list

CConnectSessionMemberList::CConnectSessionMemberList()
{
    Clear();
}

// Test completions hold a raw pointer to their record, so every test has to be cancelled while the
// records still exist.
CConnectSessionMemberList::~CConnectSessionMemberList()
{
    CancelPingTests(&local);
    for (auto& m : members) CancelPingTests(&m);
}

void CConnectSessionMemberList::Clear()
{
    error = 0;
    count = 0;
    ownerAccountId = 0;
    local.Clear();
    for (auto& m : members) m.Clear();
    roundRobin = 0;
    pingAll = 0;
}

// Id 0 matches the first free slot. FindFreeSlot relies on that, and the lookups for real members
// must rule out 0 beforehand.
int CConnectSessionMemberList::FindSessionMemberIndex(uint64_t accountId) const
{
    for (int i = 0; i < kMembers; ++i) {
        if (members[i].accountId == accountId) return i;
    }
    return -1;
}

int CConnectSessionMemberList::FindMemberBySignalingKey(uint64_t key) const
{
    for (int i = 0; i < kMembers; ++i) {
        if (members[i].signalingKey == key) return i;
    }
    return -1;
}

int CConnectSessionMemberList::FindFreeSlot() const
{
    return FindSessionMemberIndex(0);
}

// Does not look for the id first: adding one that is already present takes a second slot, and
// lookups by id then find the lower slot.
bool CConnectSessionMemberList::AddMember(const CSessionAccountEntry& entry, const CNpOnlineId& onlineId)
{
    const int slot = FindFreeSlot();
    if (slot < 0) return false;
    members[slot].Fill(entry, onlineId);
    ++count;
    return true;
}

// Stops at the first entry that doesn't fit, and those already added stay. With 65 entries for an
// empty list, 64 are in when kNoFreeSlot is returned.
int32_t CConnectSessionMemberList::AddMembers(const CSessionAccountEntry* entries, const CNpOnlineId* onlineIds, int n)
{
    for (int i = 0; i < n; ++i) {
        if (!AddMember(entries[i], onlineIds[i])) return kNoFreeSlot;
    }
    return 0;
}

bool CConnectSessionMemberList::RemoveMember(const CSessionAccountEntry& entry)
{
    // A free slot has account id 0: an entry naming 0 is never a member.
    if (entry.accountId == 0) return false;
    const int index = FindSessionMemberIndex(entry.accountId);
    if (index < 0) return false;
    // The slot is emptied in place and no other member moves, so the indexes in other handles stay
    // right.
    members[index].Clear();
    --count;
    return true;
}

// Stops at the first entry that is not a member: earlier ones are gone by then, later ones are not
// looked at.
int32_t CConnectSessionMemberList::RemoveMembers(const CSessionAccountEntry* entries, int n)
{
    for (int i = 0; i < n; ++i) {
        if (!RemoveMember(entries[i])) return kNotFound;
    }
    return 0;
}

void CConnectSessionMemberList::SetLocalMember(const CSessionAccountEntry& entry, const CNpOnlineId& onlineId)
{
    local.Fill(entry, onlineId);
    // Set directly rather than through SetPeerState, because the local user needs no peer address
    // and no ping.
    local.peerInfo.peerState = 1;
}

int32_t CConnectSessionMemberList::SetMemberSignalingKey(uint64_t accountId)
{
    const int index = accountId == 0 ? -1 : FindSessionMemberIndex(accountId);
    if (index < 0) return kNoAccount;
    // The key is the account id itself. Until it is set here, SetMemberPeerStateByKey can't find
    // the member by that id.
    members[index].signalingKey = accountId;
    return 0;
}

int32_t CConnectSessionMemberList::SetMemberPeerStateByKey(uint64_t key, int32_t state)
{
    const int index = FindMemberBySignalingKey(key);
    if (index < 0) return kNoSignalingKey;
    members[index].SetPeerState(state);
    return 0;
}

CConnectSessionMember* CConnectSessionMemberList::GetOwnerMember()
{
    // 0 means no owner; without this check the search would return a free slot.
    if (ownerAccountId == 0) return nullptr;
    const int index = FindSessionMemberIndex(ownerAccountId);
    return index < 0 ? nullptr : &members[index];
}

CConnectSessionMemberHandle CConnectSessionMemberList::MakeHandle(int index, const CConnectSessionMember& member)
{
    CConnectSessionMemberHandle handle;
    handle.accountId = member.accountId;
    handle.serial = member.serial;
    handle.index = uint16_t(index);
    return handle;
}

// Renews a handle from its account id alone, so a stale one becomes current again if the member is
// back, perhaps in another slot. On failure the handle is unchanged.
bool CConnectSessionMemberList::FindHandle(CConnectSessionMemberHandle* handle) const
{
    const int index = handle->accountId == 0 ? -1 : FindSessionMemberIndex(handle->accountId);
    if (index < 0) return false;
    handle->index = uint16_t(index);
    handle->serial = members[index].serial;
    return true;
}

// Refers to the local user's slot in the list, not to the separate local record, so it fails until
// that account has been added as a member.
bool CConnectSessionMemberList::GetLocalHandle(CConnectSessionMemberHandle* handle) const
{
    if (local.accountId == 0) return false;
    const int index = FindSessionMemberIndex(local.accountId);
    if (index < 0) return false;
    *handle = MakeHandle(index, members[index]);
    return true;
}

const CConnectSessionMember* CConnectSessionMemberList::Resolve(const CConnectSessionMemberHandle& handle) const
{
    if (handle.index >= kMembers) return nullptr;
    const CConnectSessionMember& m = members[handle.index];
    // Serials are counted per slot, so two slots can both have serial 1; only index and serial
    // together identify a member. The handle's account id is not compared.
    return m.serial == handle.serial ? &m : nullptr;
}

bool CConnectSessionMemberList::IsHandleCurrent(const CConnectSessionMemberHandle& handle) const
{
    return Resolve(handle) != nullptr;
}

bool CConnectSessionMemberList::IsHandleConnected(const CConnectSessionMemberHandle& handle) const
{
    // Serial 0 belongs to cleared slots, so a handle with it never counts as connected.
    const CConnectSessionMember* m = handle.serial != 0 ? Resolve(handle) : nullptr;
    return m && m->peerInfo.peerState == 1 && m->peerInfo.lineSpec.hasPing != 0;
}

bool CConnectSessionMemberList::GetPeerAddress(const CConnectSessionMemberHandle& handle, uint8_t (&address)[16]) const
{
    const CConnectSessionMember* m = Resolve(handle);
    if (m == nullptr) return false;
    std::memcpy(address, m->peerInfo.peerAddress, sizeof address);
    return true;
}

bool CConnectSessionMemberList::CopyMember(const CConnectSessionMemberHandle& handle, CConnectSessionMember* out) const
{
    const CConnectSessionMember* m = Resolve(handle);
    if (m == nullptr) return false;
    *out = *m;
    return true;
}

bool CConnectSessionMemberList::PingMember(int index)
{
    if (index < 0 || index >= kMembers) return false;
    CConnectSessionMember& m = members[index];
    if (m.accountId == 0 || m.peerInfo.peerState != 1) return false;
    m.StartPing();
    return true;
}

bool CConnectSessionMemberList::VisitPingRound(const std::function<void(CConnectSessionMember&)>& visit)
{
    if (error != 0) return false;
    auto reach = [&](int index) {
        CConnectSessionMember& m = members[index];
        if (m.accountId != 0 && m.peerInfo.peerState == 1) visit(m);
    };
    if (pingAll == 0) {
        reach(roundRobin);
        // Moves on even when the slot was free or unreachable, so a member's turn comes every 64
        // calls however many have joined. After 63 comes 0.
        roundRobin = (roundRobin + 1) % kMembers;
        return true;
    }
    // A full round leaves roundRobin alone, so single steps later resume where they stopped.
    for (int i = 0; i < kMembers; ++i) reach(i);
    return true;
}

bool CConnectSessionMemberList::UpdatePings()
{
    return VisitPingRound([](CConnectSessionMember& m) { m.StartPing(); });
}
