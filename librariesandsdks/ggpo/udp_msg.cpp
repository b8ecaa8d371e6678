/*
 * Turns kit messages into wire bytes and back. The writer and the reader walk the same fields in
 * the same order through a moving pointer, and both take the fixed body length from BodyBytes, so
 * a change to a message's layout has to be made in all three places. Lengths are checked before
 * the body is touched, which is why the small get and put helpers do no bounds checks.
 */
#include "librariesandsdks/ggpo/udp_msg.h"

#include <cstring>

namespace {

void Put16(uint8_t*& p, uint16_t v)
{
    *p++ = uint8_t(v >> 8);
    *p++ = uint8_t(v);
}
void Put32(uint8_t*& p, uint32_t v)
{
    *p++ = uint8_t(v >> 24);
    *p++ = uint8_t(v >> 16);
    *p++ = uint8_t(v >> 8);
    *p++ = uint8_t(v);
}
uint16_t Get16(const uint8_t*& p)
{
    const uint16_t v = uint16_t(p[0] << 8 | p[1]);
    p += 2;
    return v;
}
uint32_t Get32(const uint8_t*& p)
{
    // The casts come before the shifts because a byte of 0x80 or more, promoted to int, would
    // overflow when shifted by 24.
    const uint32_t v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    p += 4;
    return v;
}

// Wire bytes of each type's body (input: before its bits).
size_t BodyBytes(uint8_t type)
{
    switch (type) {
    case UdpMsg::SyncRequest: return 7;
    case UdpMsg::SyncReply: return 4;
    // Four player records of 8 bytes make 32, then start frame, disconnect flag and ack frame add
    // 12, the bit count 2 and the input size 1: 47.
    case UdpMsg::Input: return 47;
    case UdpMsg::QualityReport: return 5;
    case UdpMsg::QualityReply: return 4;
    case UdpMsg::KeepAlive: return 0;
    case UdpMsg::InputAck: return 4;
    default: return 0;
    }
}

// A 31-bit frame value sign-extended, as the wire carries it.
int32_t Frame31(int32_t v)
{
    // The top bit is dropped and bit 30 takes its place as the sign. So -1 stays -1, and
    // 0x7FFFFFFF also reads as -1; frames from 0 to 0x3FFFFFFF pass unchanged.
    return int32_t(uint32_t(v) << 1) >> 1;
}

}  // namespace

size_t UdpMsg::PayloadSize() const
{
    switch (hdr.type) {
    case SyncRequest: return 7;
    case SyncReply: return 4;
    // The accounted size counts 27 bytes for the fixed part, where the wire form takes 47. With
    // 100 bits the bit bytes round up to 13, giving 40 here and 5 + 47 + 13 = 65 bytes written.
    case Input: return 27 + (size_t(input.num_bits) + 7) / 8;
    case QualityReport: return 5;
    case QualityReply: return 4;
    case KeepAlive: return 0;
    case InputAck: return 4;
    default: return 0;
    }
}

bool WriteUdpMsg(const UdpMsg& msg, uint8_t* out, size_t capacity, size_t* size)
{
    const size_t bitBytes = msg.hdr.type == UdpMsg::Input ? (size_t(msg.input.num_bits) + 7) / 8 : 0;
    const size_t total = UdpMsg::kHeaderBytes + BodyBytes(msg.hdr.type) + bitBytes;
    // Both limits are tested before the first byte is written, so a refusal leaves out and size
    // untouched.
    if (total > capacity || bitBytes > sizeof msg.input.bits) return false;
    uint8_t* p = out;
    Put16(p, msg.hdr.magic);
    Put16(p, msg.hdr.sequence_number);
    *p++ = msg.hdr.type;
    switch (msg.hdr.type) {
    case UdpMsg::SyncRequest:
        Put32(p, msg.sync_request.random_request);
        Put16(p, msg.sync_request.remote_magic);
        *p++ = msg.sync_request.remote_endpoint;
        break;
    case UdpMsg::SyncReply: Put32(p, msg.sync_reply.random_reply); break;
    case UdpMsg::Input:
        for (const auto& status : msg.input.peer_connect_status) {
            Put32(p, status.disconnected ? 1 : 0);
            Put32(p, uint32_t(Frame31(status.last_frame)));
        }
        Put32(p, msg.input.start_frame);
        // The flag goes out as a full 32-bit word; the reader takes any nonzero word as true.
        Put32(p, msg.input.disconnect_requested ? 0xFFFFFFFFu : 0u);
        Put32(p, uint32_t(Frame31(msg.input.ack_frame)));
        Put16(p, msg.input.num_bits);
        *p++ = msg.input.input_size;
        std::memcpy(p, msg.input.bits, bitBytes);
        p += bitBytes;
        break;
    case UdpMsg::QualityReport:
        *p++ = uint8_t(msg.quality_report.frame_advantage);
        Put32(p, msg.quality_report.ping);
        break;
    case UdpMsg::QualityReply: Put32(p, msg.quality_reply.pong); break;
    case UdpMsg::InputAck: Put32(p, uint32_t(Frame31(msg.input_ack.ack_frame))); break;
    default: break;
    }
    *size = size_t(p - out);
    return true;
}

bool ReadUdpMsg(const uint8_t* data, size_t size, UdpMsg* msg, const char** why)
{
    auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (size < UdpMsg::kHeaderBytes) return refuse("shorter than a header");
    const uint8_t* p = data;
    msg->hdr.magic = Get16(p);
    msg->hdr.sequence_number = Get16(p);
    msg->hdr.type = *p++;
    if (msg->hdr.type < UdpMsg::SyncRequest || msg->hdr.type > UdpMsg::InputAck) return refuse("unknown type");
    const size_t fixed = UdpMsg::kHeaderBytes + BodyBytes(msg->hdr.type);
    // Types other than Input have one exact length, so the reads below cannot run past the packet.
    // The header fields of msg are already overwritten when a packet is refused here.
    if (msg->hdr.type != UdpMsg::Input && size != fixed) return refuse("wrong length for its type");
    switch (msg->hdr.type) {
    case UdpMsg::SyncRequest:
        msg->sync_request.random_request = Get32(p);
        msg->sync_request.remote_magic = Get16(p);
        msg->sync_request.remote_endpoint = *p++;
        break;
    case UdpMsg::SyncReply: msg->sync_reply.random_reply = Get32(p); break;
    case UdpMsg::Input: {
        // The fixed part must be present before num_bits can be read and the full length judged.
        if (size < fixed) return refuse("input shorter than its fixed part");
        for (auto& status : msg->input.peer_connect_status) {
            status.disconnected = Get32(p) != 0;
            status.last_frame = Frame31(int32_t(Get32(p)));
        }
        msg->input.start_frame = Get32(p);
        msg->input.disconnect_requested = Get32(p) != 0;
        msg->input.ack_frame = Frame31(int32_t(Get32(p)));
        msg->input.num_bits = Get16(p);
        msg->input.input_size = *p++;
        // The bit count must match the bytes that came.
        const size_t bitBytes = (size_t(msg->input.num_bits) + 7) / 8;
        if (bitBytes > sizeof msg->input.bits || size != fixed + bitBytes) return refuse("bit count does not match the length");
        // Bytes of the bit array past this count keep their contents from an earlier packet when
        // msg is reused, so readers must stop at num_bits.
        std::memcpy(msg->input.bits, p, bitBytes);
        break;
    }
    case UdpMsg::QualityReport:
        msg->quality_report.frame_advantage = int8_t(*p++);
        msg->quality_report.ping = Get32(p);
        break;
    case UdpMsg::QualityReply: msg->quality_reply.pong = Get32(p); break;
    case UdpMsg::InputAck: msg->input_ack.ack_frame = Frame31(int32_t(Get32(p))); break;
    default: break;
    }
    return true;
}
