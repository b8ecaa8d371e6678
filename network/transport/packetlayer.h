// The match layer's packet layer: the game's own datagrams on storefront channel 0, each beginning
// with a type byte, big-endian fields after it. One receive thread reads the channel and hands
// every packet to its handler under the network mutex; senders build their packet on their own
// stack and send it once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

// Packet types.
enum : uint8_t {
    kPacketMatchConnectRequest = 0,
    kPacketMatchConnectReply = 1,
    kPacketMatchStreamData = 2,
    kPacketMatchStreamDataWindowed = 3,
    kPacketMatchStreamFrame = 4,
    kPacketMatchTimerReset = 5,
    kPacketMatchPing = 6,
    kPacketMatchPingReply = 7,
    kPacketRoomJoinRequest = 64,
    kPacketRoomJoinReply = 65,
    kPacketKeepAlive = 80,
    kPacketRoomNotice = 96,
    kPacketEchoRequest = 128,
    kPacketEchoReply = 129,
    kPacketRttProbe = 144,
    kPacketRttProbeReply = 145,
    kPacketGgpoDataRequest = 160,
    kPacketGgpoDataRequestResponse = 161,
    kPacketGgpoDataRequestAlt = 162,
    kPacketBlockAnswer = 252,
    kPacketBlockData = 253,
    kPacketReliableAck = 254,
    kPacketReliableData = 255,
};

constexpr size_t kMaxPacketBytes = 5120;
constexpr uint16_t kMatchVirtualPort = 1123;

// The peer a channel, a transfer or a probe talks to: the account id its packets declare and the
// storefront user they come from and go to. The session layer's member record provides both.
struct PacketPeer {
    uint64_t accountId = 0;
    uint64_t storeId = 0;

    void Clear() { *this = PacketPeer(); }
    [[nodiscard]] bool IsSet() const { return storeId != 0; }
};

// One packet as the receive thread read it. `sender` is the storefront user the packet came from,
// as the storefront reports it: the only identity a packet carries that its sender cannot choose.
struct ReceivedPacket {
    uint64_t sender = 0;
    uint8_t data[kMaxPacketBytes] = {};
    uint32_t length = 0;
    uint32_t position = 0;

    [[nodiscard]] uint8_t Type() const { return length ? data[0] : 0; }
    [[nodiscard]] uint32_t Remaining() const { return position <= length ? length - position : 0; }
    // Bounded readers: false (and nothing read) when too few bytes remain.
    bool ReadU8(uint8_t* v);
    bool ReadU16(uint16_t* v);
    bool ReadU32(uint32_t* v);
    bool ReadU64(uint64_t* v);
    bool Skip(uint32_t n);
    [[nodiscard]] const uint8_t* Cursor() const { return data + position; }
};

// An outgoing packet: writers append at the length; what does not fit is refused and marks the
// buffer bad, and a bad buffer is never sent.
struct PacketBuffer {
    uint8_t data[kMaxPacketBytes] = {};
    uint32_t length = 0;
    bool ok = true;

    void PutU8(uint8_t v) { Put(&v, 1); }
    void PutU16(uint16_t v);
    void PutU32(uint32_t v);
    void PutU64(uint64_t v);
    void Put(const void* bytes, size_t n);
};

// Shared headers.
void WriteReliableDataHeader(PacketBuffer& b, uint16_t kind, uint32_t sequence);
void WriteReliableAckHeader(PacketBuffer& b, uint16_t kind, uint32_t sequence);
void WriteKeepAliveHeader(PacketBuffer& b);
struct ReliableFrameHeader {
    uint64_t account = 0;
    uint16_t kind = 0;
    uint32_t sequence = 0;
};
bool ParseReliableFrameHeader(ReceivedPacket& p, ReliableFrameHeader* out);
struct ChannelConnectHeader {
    uint64_t account = 0;
    uint16_t kind = 0;
    uint16_t serial = 0;
    uint16_t flag = 0;
};
bool ParseChannelConnectHeader(ReceivedPacket& p, ChannelConnectHeader* out);
uint64_t GetBigEndian64(const uint8_t* bytes);
void PutBigEndian64(uint8_t* bytes, uint64_t v);

// The local account id every packet declares (the local member's storefront user id).
uint64_t LocalPacketAccountId();
// Whether a packet that declares `account` comes from the peer: the declared id must be the
// peer's and the storefront's sender must be the peer's user.
bool PacketComesFrom(const ReceivedPacket& p, uint64_t account, const PacketPeer& peer);

// Sending (unreliable, channel 0).
bool SendPacketTo(uint64_t storeId, const PacketBuffer& b);
bool SendPacketToPeer(const PacketPeer& peer, const PacketBuffer& b);
bool SendPacketToSource(const ReceivedPacket& p, const PacketBuffer& b);

// What the packet layer asks of the match session, its stream and the room, which own those
// packets. Until they install theirs, nobody is a member, no link is up and their packets are
// dropped.
class PacketLayerHooks {
public:
    virtual ~PacketLayerHooks() = default;
    // Whether the storefront user shares the session or the room with us.
    virtual bool IsMember(uint64_t /*storeId*/) { return false; }
    // Packets of the match session and its stream (types 0-5 and 7), and of the room (64, 65,
    // 80, 96), with the read position after the type byte.
    virtual void OnMatchPacket(ReceivedPacket& /*p*/) {}
    virtual void OnRoomPacket(ReceivedPacket& /*p*/) {}
    // The answer flag of a match ping from a member (1 unless the session is closing).
    virtual uint8_t MatchPingAnswerFlag(uint64_t /*account*/, const ReceivedPacket& /*p*/) { return 1; }
    // Liveness: whether the packet's sender is the match peer during a battle, and a refresh of
    // the room member row of the sender (returns false when the room is not active).
    virtual bool IsBattleMatchPeer(uint64_t /*storeId*/) { return false; }
    virtual void RefreshRoomMember(uint64_t /*storeId*/) {}
};
void SetPacketLayerHooks(PacketLayerHooks* hooks);
PacketLayerHooks& GetPacketLayerHooks();

// The network mutex: held by the receive thread for the whole dispatch of one packet.
std::recursive_mutex& NetworkMutex();

// Handles one packet (the receive thread calls it under the network mutex).
void DispatchPacket(ReceivedPacket& p);
// Count of packets dropped as malformed or foreign (for tests and diagnostics).
uint64_t DroppedPacketCount();
// Logs a dropped packet (rate-limited) and counts it.
void DropPacket(const ReceivedPacket& p, const char* why);

// Starts the receive thread on the calling thread's storefront client: 0, or -998 when it could
// not be started. StopNetworkReceiveThread ends it and waits for it.
int32_t StartMatchTransport();
void StopNetworkReceiveThread();
[[nodiscard]] bool IsNetworkReceiveThreadRunning();
// Empty polls since the thread started; the thread sleeps 1 ms after every tenth.
uint64_t EmptyPollSleepCount();
