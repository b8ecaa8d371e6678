// Ordered, acknowledged delivery of application messages to one peer over the unreliable packets
// of the packet layer: every message goes out at once as a data frame and is sent again on a fixed
// frame interval until the peer acknowledges it; the receiving side keeps a window of sequence
// numbers around the next one to hand out. The same object is a local mailbox too: QueueLocal puts
// a message straight into the receive window.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "network/transport/packetlayer.h"

// A window of sequence numbers around a base: `size` slots of `slotSize` bytes in a ring, offsets
// from lowest (-size/2) to highest relative to the base.
struct CSequenceWindow {
    enum class Place { kOutside, kExpected, kAhead, kBehind };
    uint32_t base = 0;
    int32_t head = 0;
    int32_t size = 0;
    int32_t lowest = 0;
    int32_t highest = 0;
    int32_t slotSize = 0;
    std::vector<uint8_t> filled;
    std::vector<uint16_t> lengths;
    std::vector<uint8_t> storage;

    void Init(int32_t n, int32_t bytes);
    [[nodiscard]] int32_t SlotAt(int32_t offset) const { return (head + size + offset % size) % size; }
    uint8_t* Bytes(int32_t slot) { return storage.data() + size_t(slot) * size_t(slotSize); }
    void Advance();
    void Empty();
    [[nodiscard]] Place Classify(uint32_t sequence) const;
};

class CReliableChannel {
public:
    static constexpr int32_t kMaxUnacknowledged = 62;
    static constexpr uint32_t kFrameHeaderBytes = 15;

    CReliableChannel();
    CReliableChannel(const CReliableChannel&) = delete;
    CReliableChannel& operator=(const CReliableChannel&) = delete;

    // Sets up the current match-session context's twelve channels (ReliableChannelSet::InitRings).
    static void InitAllRings();
    // Both windows get `window` slots of `slotSize` bytes, base sequences and heads 0, all empty.
    void InitRings(int32_t window, int32_t slotSize);
    void SetKind(uint16_t kind, uint16_t resendInterval);

    // False when 62 frames wait for their acknowledgement or the payload does not fit a slot
    // (nothing is sent); else true once the frame has gone out.
    bool Send(const uint8_t* payload, uint16_t length);
    // False when the receive window has no free slot at or after the next message.
    bool QueueLocal(const uint8_t* payload, uint16_t length);
    // The next message in sequence into the buffer: its length, or -1 when it has not arrived
    // (or does not fit the buffer, in which case it stays).
    int32_t Receive(uint8_t* destination, size_t capacity);
    // Receive-thread handlers: true when the frame belongs to this channel.
    bool OnData(ReceivedPacket& p, const ReliableFrameHeader& h);
    bool OnAck(const ReceivedPacket& p, const ReliableFrameHeader& h);
    // Once a frame: frames whose countdown ran out are sent again.
    void Resend();
    void Reset();
    void ResetWithPeer(const PacketPeer& peer);
    // Both windows begin at the given sequence instead of 0 (both ends of a link must agree);
    // the link tests use it to cross the wrap of the sequence numbers.
    void StartSequencesAt(uint32_t sequence);

    // 1 while the next message in sequence has arrived; read without the mutex.
    std::atomic<uint8_t> ready{0};

    [[nodiscard]] int32_t Window() const { return receive_.size; }
    [[nodiscard]] int32_t SlotSize() const { return receive_.slotSize; }
    [[nodiscard]] uint16_t Kind() const { return kind_; }
    [[nodiscard]] int32_t UnacknowledgedCount() const { return unackedCount_.load(); }
    [[nodiscard]] PacketPeer Peer();
    // The resend count of the oldest unacknowledged frame (0 when none).
    [[nodiscard]] uint16_t OldestResendCount();

private:
    using SequenceWindow = CSequenceWindow;
    using Place = CSequenceWindow::Place;
    static Place Classify(const SequenceWindow& w, uint32_t sequence) { return w.Classify(sequence); }
    bool Owns(const ReceivedPacket& p, const ReliableFrameHeader& h) const;
    void SetReadyLocked();
    void SendAckLocked(uint32_t sequence);

    struct Unacknowledged {
        int32_t slot = 0;
        uint32_t sequence = 0;
        uint16_t countdown = 0;
        uint16_t resends = 0;
    };

    std::mutex mutex_;
    SequenceWindow send_;
    SequenceWindow receive_;
    uint16_t kind_ = 0;
    uint16_t resendInterval_ = 0;
    std::atomic<int32_t> unackedCount_{0};
    Unacknowledged unacked_[kMaxUnacknowledged];
    PacketPeer peer_;
};

constexpr int32_t kMemberChannels = 9;

// The twelve channels of one match-session context.
struct ReliableChannelSet {
    CReliableChannel match;
    CReliableChannel auxSend;
    CReliableChannel auxReceive;
    CReliableChannel members[kMemberChannels];

    // The match channel, the auxiliary pair and the nine member row channels, each with its kind,
    // window, slot size and resend interval.
    void InitRings();
};

// The current match-session context's channels (the set is kept by the context).
ReliableChannelSet& GetReliableChannelSet();
CReliableChannel& GetMatchChannel();
CReliableChannel& GetAuxSendChannel();
CReliableChannel& GetAuxReceiveChannel();
CReliableChannel& GetMemberChannel(int32_t row);

// The receive thread's handler of types 254 and 255: kind 0 the match channel, kind 1 the member
// rows in row order until one takes it, kind 2 the auxiliary pair; anything else is dropped.
void HandleReliableFrame(ReceivedPacket& p);
