/*
 * Reads, builds, sends and routes the program's peer-to-peer packets. DispatchPacket takes the
 * type from byte 0, checks membership where the type demands it, and passes the packet to a hook,
 * another module or one of the small answerers here. Received fields are read through a moving
 * position, and outgoing ones are appended to a PacketBuffer, with multi-byte numbers in
 * big-endian order. Either side reports a failure by a bool or the buffer's ok flag, so callers
 * can chain steps and test once. Refused packets go through DropPacket, which counts and logs
 * them.
 */
#include "network/transport/packetlayer.h"

#include <atomic>
#include <cstring>

#include "host/storefront_client.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "network/transport/blocktransfer.h"
#include "network/match/matchrecords.h"
#include "network/transport/ratelimitedlog.h"
#include "network/rollback/rollbackrelay.h"
#include "network/transport/reliablechannel.h"
#include "network/transport/rttprobe.h"
#include "platform/storefront/onlinecontext.h"

namespace {

// A diagnostic count of every packet the program dropped, whichever session it was sent to.
std::atomic<uint64_t> g_dropped{0};

CRateLimitedLog g_dropLog("DropPacket");

// The body must be exactly the 8-byte account. The reply carries our own account and a flag chosen
// by the hook for the asking one.
void AnswerMatchPing(ReceivedPacket& p)
{
    uint64_t account = 0;
    if (p.Remaining() != 8 || !p.ReadU64(&account)) return DropPacket(p, "match ping of the wrong length");
    const uint8_t flag = GetPacketLayerHooks().MatchPingAnswerFlag(account, p);
    PacketBuffer b;
    b.PutU8(kPacketMatchPingReply);
    b.PutU64(LocalPacketAccountId());
    b.PutU8(flag);
    SendPacketToSource(p, b);
}

// An echo goes back to the member that sent it (echoes come only from members), with its three
// values as they came.
void AnswerEcho(ReceivedPacket& p)
{
    uint64_t a = 0, c = 0;
    uint8_t b = 0;
    if (!p.ReadU64(&a) || !p.ReadU8(&b) || !p.ReadU64(&c)) return DropPacket(p, "echo shorter than its values");
    PacketBuffer answer;
    answer.PutU8(kPacketEchoReply);
    answer.PutU64(a);
    answer.PutU8(b);
    answer.PutU64(c);
    SendPacketToSource(p, answer);
}

// While probes are suspended the request is ignored without counting as a drop. Otherwise the 5
// body bytes go back unchanged, so the asker finds its own key in the reply.
void AnswerRttProbe(ReceivedPacket& p)
{
    if (RttProbesSuspended()) return;
    if (p.Remaining() != 5) return DropPacket(p, "probe of the wrong length");
    PacketBuffer b;
    b.PutU8(kPacketRttProbeReply);
    b.Put(p.Cursor(), p.Remaining());
    SendPacketToSource(p, b);
}

// The body is one skipped byte and a 4-byte key, 5 in all, matching what AnswerRttProbe sends
// back.
void TakeRttProbeAnswer(ReceivedPacket& p)
{
    uint32_t key = 0;
    if (p.Remaining() != 5 || !p.Skip(1) || !p.ReadU32(&key)) return DropPacket(p, "probe answer of the wrong length");
    OnRttProbeAnswer(key);
}

// The 9 bytes are one skipped byte and two 4-byte numbers. The sender is passed on with them.
void TakeRelayAnswer(ReceivedPacket& p)
{
    uint32_t request = 0, message = 0;
    if (p.Remaining() != 9 || !p.Skip(1) || !p.ReadU32(&request) || !p.ReadU32(&message)) {
        return DropPacket(p, "relay answer of the wrong length");
    }
    AcknowledgeRelayAnswer(p.sender, request, message);
}

// Types that only a member of our session or room may send.
bool MembersOnly(uint8_t type)
{
    switch (type) {
    case kPacketMatchPing:
    case kPacketRoomNotice:
    case kPacketEchoRequest:
    case kPacketRttProbe:
    case kPacketRttProbeReply:
    case kPacketGgpoDataRequest:
    case kPacketGgpoDataRequestResponse:
        return true;
    // A type not listed above reaches its handler without the membership test, so a new
    // members-only type must be added to the list.
    default:
        return false;
    }
}

}  // namespace

// Like the wider reads below, this checks the remaining length first. On failure neither the
// output nor the position changes.
bool ReceivedPacket::ReadU8(uint8_t* v)
{
    if (Remaining() < 1) return false;
    *v = data[position++];
    return true;
}

bool ReceivedPacket::ReadU16(uint16_t* v)
{
    // The high byte comes first: 0x12 0x34 reads as 0x1234.
    if (Remaining() < 2) return false;
    *v = uint16_t(data[position] << 8 | data[position + 1]);
    position += 2;
    return true;
}

bool ReceivedPacket::ReadU32(uint32_t* v)
{
    // Each of the upper bytes is widened to unsigned before its shift, because a byte of 0x80 or
    // more shifted by 24 would not fit a signed int.
    if (Remaining() < 4) return false;
    *v = uint32_t(data[position]) << 24 | uint32_t(data[position + 1]) << 16 | uint32_t(data[position + 2]) << 8 |
         data[position + 3];
    position += 4;
    return true;
}

bool ReceivedPacket::ReadU64(uint64_t* v)
{
    if (Remaining() < 8) return false;
    *v = GetBigEndian64(data + position);
    position += 8;
    return true;
}

bool ReceivedPacket::Skip(uint32_t n)
{
    if (Remaining() < n) return false;
    position += n;
    return true;
}

void PacketBuffer::PutU16(uint16_t v)
{
    const uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
    Put(b, 2);
}

void PacketBuffer::PutU32(uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    Put(b, 4);
}

void PacketBuffer::PutU64(uint64_t v)
{
    uint8_t b[8];
    PutBigEndian64(b, v);
    Put(b, 8);
}

void PacketBuffer::Put(const void* bytes, size_t n)
{
    // Comparing with the space left, rather than adding n to length, cannot wrap for a huge n.
    // Once ok is false every later write is refused too, so a packet never continues after a
    // missing field.
    if (!ok || n > sizeof data - length) {
        ok = false;
        return;
    }
    if (n) std::memcpy(data + length, bytes, n);
    length += uint32_t(n);
}

uint64_t GetBigEndian64(const uint8_t* b)
{
    uint64_t v = 0;
    // Each step moves the earlier bytes up by 8 bits, so final bytes 1 and 2 after six zeros give
    // 1 * 256 + 2 = 258.
    for (int i = 0; i < 8; ++i) v = v << 8 | b[i];
    return v;
}

void PutBigEndian64(uint8_t* b, uint64_t v)
{
    // Fills from the last byte backwards, lowest bits first: 258 puts 2 in b[7] and 1 in b[6].
    for (int i = 7; i >= 0; --i, v >>= 8) b[i] = uint8_t(v);
}

// The header is 1 + 8 + 2 + 4 = 15 bytes. ParseReliableFrameHeader reads the 14 after the type in
// this same order, so the two must change together.
void WriteReliableDataHeader(PacketBuffer& b, uint16_t kind, uint32_t sequence)
{
    b.PutU8(kPacketReliableData);
    b.PutU64(LocalPacketAccountId());
    b.PutU16(kind);
    b.PutU32(sequence);
}

void WriteReliableAckHeader(PacketBuffer& b, uint16_t kind, uint32_t sequence)
{
    b.PutU8(kPacketReliableAck);
    b.PutU64(LocalPacketAccountId());
    b.PutU16(kind);
    b.PutU32(sequence);
}

// A zero byte stands between type and account, so the account starts at offset 2 and not at 1 as
// in the reliable headers.
void WriteKeepAliveHeader(PacketBuffer& b)
{
    b.PutU8(kPacketKeepAlive);
    b.PutU8(0);
    b.PutU64(LocalPacketAccountId());
}

// On false, out may be partly filled, so its fields count only after a true result.
bool ParseReliableFrameHeader(ReceivedPacket& p, ReliableFrameHeader* out)
{
    return p.ReadU64(&out->account) && p.ReadU16(&out->kind) && p.ReadU32(&out->sequence);
}

bool ParseChannelConnectHeader(ReceivedPacket& p, ChannelConnectHeader* out)
{
    return p.ReadU64(&out->account) && p.ReadU16(&out->kind) && p.ReadU16(&out->serial) && p.ReadU16(&out->flag);
}

uint64_t LocalPacketAccountId()
{
    return LocalUserId();
}

// The account claimed in the body and the sender's store id must both match the peer. An unset
// peer matches nothing.
bool PacketComesFrom(const ReceivedPacket& p, uint64_t account, const PacketPeer& peer)
{
    return peer.IsSet() && account == peer.accountId && p.sender == peer.storeId;
}

bool SendPacketTo(uint64_t storeId, const PacketBuffer& b)
{
    // A buffer that overflowed is stopped here, which lets the builders skip checking ok after
    // each Put.
    if (!b.ok || b.length == 0 || storeId == 0) return false;
    host::store::Client* client = GetStorefrontClient();
    return client && client->SendP2PPacket(storeId, b.data, b.length, host::store::kUnreliable, 0);
}

bool SendPacketToPeer(const PacketPeer& peer, const PacketBuffer& b)
{
    return SendPacketTo(peer.storeId, b);
}

bool SendPacketToSource(const ReceivedPacket& p, const PacketBuffer& b)
{
    return SendPacketTo(p.sender, b);
}

uint64_t DroppedPacketCount()
{
    return g_dropped.load();
}

// Only records the drop; the caller must return by itself. __LINE__ is the same for every caller,
// so the reason text is what tells drops apart.
void DropPacket(const ReceivedPacket& p, const char* why)
{
    ++g_dropped;
    g_dropLog.Write(__LINE__, "packet of type %u (%u bytes) from %llu dropped: %s", p.Type(), p.length,
                    static_cast<unsigned long long>(p.sender), why);
}

void DispatchPacket(ReceivedPacket& p)
{
    if (p.length == 0) return;
    // Handlers start behind the type byte, so their length checks count the body only.
    p.position = 1;
    const uint8_t type = p.data[0];
    PacketLayerHooks& hooks = GetPacketLayerHooks();
    // Returning here also skips the liveness updates at the end, so a refused sender refreshes
    // nothing.
    if (MembersOnly(type) && !hooks.IsMember(p.sender)) return DropPacket(p, "sender is not a member");
    switch (type) {
    case kPacketMatchConnectRequest:
    case kPacketMatchConnectReply:
    case kPacketMatchStreamData:
    case kPacketMatchStreamDataWindowed:
    case kPacketMatchStreamFrame:
    case kPacketMatchTimerReset:
    case kPacketMatchPingReply:
        hooks.OnMatchPacket(p);
        break;
    case kPacketMatchPing:
        AnswerMatchPing(p);
        break;
    case kPacketRoomJoinRequest:
    case kPacketRoomJoinReply:
    case kPacketKeepAlive:
    case kPacketRoomNotice:
        hooks.OnRoomPacket(p);
        break;
    case kPacketEchoRequest:
        AnswerEcho(p);
        break;
    case kPacketEchoReply:
        // Nothing in the program asks for an echo: a reply is read by nobody.
        break;
    case kPacketRttProbe:
        AnswerRttProbe(p);
        break;
    case kPacketRttProbeReply:
        TakeRttProbeAnswer(p);
        break;
    case kPacketGgpoDataRequest:
        HandleGgpoDataRequest(p);
        break;
    case kPacketGgpoDataRequestResponse:
        TakeRelayAnswer(p);
        break;
    case kPacketBlockAnswer:
    case kPacketBlockData:
        HandleBlockPacket(p);
        break;
    case kPacketReliableAck:
    case kPacketReliableData:
        HandleReliableFrame(p);
        break;
    // Unknown types are ignored without being counted as dropped.
    default:
        break;
    }
    // Liveness of the match peer during a battle and of the room member that sent the packet.
    if (type != kPacketRttProbeReply && RttProbesSuspended() && hooks.IsBattleMatchPeer(p.sender)) {
        ClearRttNoAnswerCounter();
    }
    // Keep-alives are left out here; OnRoomPacket has already received them above.
    if (type != kPacketKeepAlive) hooks.RefreshRoomMember(p.sender);
}
