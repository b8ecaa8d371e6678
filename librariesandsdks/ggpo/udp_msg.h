// The kit's messages between endpoints and their big-endian form on the wire: a 5-byte header
// (magic, sequence number, type) and a body whose length each type fixes.
#pragma once

#include <cstddef>
#include <cstdint>

struct UdpMsg {
    enum MsgType : uint8_t {
        Invalid = 0,
        SyncRequest = 1,
        SyncReply = 2,
        Input = 3,
        QualityReport = 4,
        QualityReply = 5,
        KeepAlive = 6,
        InputAck = 7,
    };
    static constexpr int kMaxCompressedBits = 4096 * 8;
    static constexpr int kUdpMsgMaxPlayers = 4;
    static constexpr size_t kHeaderBytes = 5;
    // Header plus payload above this is not sent.
    static constexpr size_t kMaxSendBytes = 8191;
    static constexpr size_t kMaxWireBytes = 52 + 4096;

    struct ConnectStatus {
        bool disconnected = false;
        int32_t last_frame = -1;
    };

    struct {
        uint16_t magic = 0;
        uint16_t sequence_number = 0;
        uint8_t type = Invalid;
    } hdr;
    struct {
        uint32_t random_request = 0;
        uint16_t remote_magic = 0;
        uint8_t remote_endpoint = 0;
    } sync_request;
    struct {
        uint32_t random_reply = 0;
    } sync_reply;
    struct {
        int8_t frame_advantage = 0;
        uint32_t ping = 0;
    } quality_report;
    struct {
        uint32_t pong = 0;
    } quality_reply;
    struct {
        ConnectStatus peer_connect_status[kUdpMsgMaxPlayers];
        uint32_t start_frame = 0;
        bool disconnect_requested = false;
        int32_t ack_frame = 0;
        uint16_t num_bits = 0;
        uint8_t input_size = 0;
        uint8_t bits[kMaxCompressedBits / 8] = {};
    } input;
    struct {
        int32_t ack_frame = 0;
    } input_ack;

    explicit UdpMsg(MsgType t = Invalid) { hdr.type = t; }
    // The kit's payload size (for accounting and the send limit), header excluded.
    [[nodiscard]] size_t PayloadSize() const;
    [[nodiscard]] size_t PacketSize() const { return kHeaderBytes + PayloadSize(); }
};

// Writes the message's wire bytes; false when it does not fit the capacity. size gets the count.
bool WriteUdpMsg(const UdpMsg& msg, uint8_t* out, size_t capacity, size_t* size);
// Reads a packet; false (with the reason) when its length does not match its type, its type is
// unknown or its bit count does not fit the bytes received.
bool ReadUdpMsg(const uint8_t* data, size_t size, UdpMsg* msg, const char** why);
