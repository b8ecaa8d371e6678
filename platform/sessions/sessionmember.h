// The members of the joined game session: the member record with its peer connection and line
// spec, the member handle that other layers keep, and the list of 64 members (plus the local
// user) with its ping measurement. The owners (the session and joined-room managers) lock around
// these operations; the records themselves take no lock.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/storefront/npaccount.h"

// One account of the joined session's account list: who joined, under which platform, when.
struct CSessionAccountEntry {
    uint64_t accountId = 0;
    int32_t platformKind = 0;
    uint64_t joinTime = 0;  // server time in seconds
};

// The member's line: whether a ping was measured, the smoothed ping in microseconds and the
// sequence number of the last probe.
class CConnectSessionMemberLineSpec {
public:
    virtual ~CConnectSessionMemberLineSpec() = default;
    uint8_t hasPing = 0;
    int32_t ping = 0;
    uint32_t pingSequence = 0;

    void Clear() { hasPing = 0, ping = 0, pingSequence = 0; }
    void CopyFrom(const CConnectSessionMemberLineSpec& o) { hasPing = o.hasPing, ping = o.ping, pingSequence = o.pingSequence; }
};

// The member's peer connection as the signaling layer reports it: state 1 is reachable.
class CConnectSessionMemberPeerInfo {
public:
    virtual ~CConnectSessionMemberPeerInfo() = default;
    int32_t peerState = 0;
    uint8_t peerAddress[16] = {};
    CConnectSessionMemberLineSpec lineSpec;

    void Clear();
    void CopyFrom(const CConnectSessionMemberPeerInfo& o);
};

class CConnectSessionMember {
public:
    CConnectSessionMember();
    ~CConnectSessionMember() = default;
    // Copies every field; the embedded parts keep their own identity.
    CConnectSessionMember(const CConnectSessionMember& other);
    CConnectSessionMember& operator=(const CConnectSessionMember& other);

    // Fills the record for a newly seen member: a new serial (never 0), the ids and texts, peer
    // state 0, no ping yet, spare index -1. The signaling key, ping and measured delay stay.
    void Fill(const CSessionAccountEntry& entry, const CNpOnlineId& onlineId);
    // Empties the record: keeps the generation and the spare index; the signaling key becomes 32.
    void Clear();
    // State 1 writes the peer address (account id and 8 zero bytes) and starts a ping.
    void SetPeerState(int32_t state);
    // Measures the member (see the list's UpdatePings): always 0.
    int32_t StartPing();
    // The hub's measurement: the ping as StartPing, or kEstimateUnavailable (nothing measured)
    // when the storefront cannot estimate the round trip to the member.
    static constexpr int32_t kEstimateUnavailable = -2997;
    int32_t Measure();
    [[nodiscard]] int32_t MeasuredDelay() const;

    uint16_t generation = 0;
    uint16_t serial = 0;
    uint64_t accountId = 0;
    CNpOnlineId onlineId;
    CNpAccountId account;
    uint64_t joinTime = 0;
    uint64_t signalingKey = kUnsetAccountId;
    int32_t extraWord = 0;
    CConnectSessionMemberPeerInfo peerInfo;
    int32_t spareIndex = 0;
    uint8_t measuredDelay[16] = {};
};

// What another layer keeps of a member: valid while the member at the index has the same serial.
struct CConnectSessionMemberHandle {
    uint64_t accountId = 0;
    uint16_t reserved = 0;
    uint16_t serial = 0;
    uint16_t index = 0;
};

class CConnectSessionMemberList {
public:
    static constexpr int kMembers = 64;
    enum : int32_t { kNoFreeSlot = -3000, kNotFound = -2998, kNoAccount = -997, kNoSignalingKey = -995 };

    CConnectSessionMemberList();
    ~CConnectSessionMemberList();
    CConnectSessionMemberList(const CConnectSessionMemberList&) = delete;
    CConnectSessionMemberList& operator=(const CConnectSessionMemberList&) = delete;

    void Clear();
    [[nodiscard]] int FindSessionMemberIndex(uint64_t accountId) const;
    [[nodiscard]] int FindMemberBySignalingKey(uint64_t key) const;
    [[nodiscard]] int FindFreeSlot() const;
    bool AddMember(const CSessionAccountEntry& entry, const CNpOnlineId& onlineId);
    int32_t AddMembers(const CSessionAccountEntry* entries, const CNpOnlineId* onlineIds, int n);
    bool RemoveMember(const CSessionAccountEntry& entry);
    int32_t RemoveMembers(const CSessionAccountEntry* entries, int n);
    void SetLocalMember(const CSessionAccountEntry& entry, const CNpOnlineId& onlineId);
    int32_t SetMemberSignalingKey(uint64_t accountId);
    int32_t SetMemberPeerStateByKey(uint64_t key, int32_t state);
    [[nodiscard]] CConnectSessionMember* GetOwnerMember();

    static CConnectSessionMemberHandle MakeHandle(int index, const CConnectSessionMember& member);
    bool FindHandle(CConnectSessionMemberHandle* handle) const;
    bool GetLocalHandle(CConnectSessionMemberHandle* handle) const;
    [[nodiscard]] bool IsHandleCurrent(const CConnectSessionMemberHandle& handle) const;
    [[nodiscard]] bool IsHandleConnected(const CConnectSessionMemberHandle& handle) const;
    bool GetPeerAddress(const CConnectSessionMemberHandle& handle, uint8_t (&address)[16]) const;
    bool CopyMember(const CConnectSessionMemberHandle& handle, CConnectSessionMember* out) const;

    bool PingMember(int index);
    // A ping round: one member slot per call (round robin over all 64 slots), or every slot when
    // the ping-all flag is set, visiting the members that are reachable (peer state 1); false
    // while the error word is set.
    bool VisitPingRound(const std::function<void(CConnectSessionMember&)>& visit);
    // Pings the members of a ping round.
    bool UpdatePings();

    int32_t error = 0;
    int32_t count = 0;
    uint64_t ownerAccountId = 0;
    CConnectSessionMember local;
    CConnectSessionMember members[kMembers];
    int32_t roundRobin = 0;
    uint8_t pingAll = 0;

private:
    [[nodiscard]] const CConnectSessionMember* Resolve(const CConnectSessionMemberHandle& handle) const;
};
