/*
 * Delivers messages to one peer in order, with one sequence window for each direction. Send stores
 * the whole frame, lists it as unacknowledged and sends it; Resend repeats listed frames until
 * OnAck takes them off. OnData acknowledges and stores payloads, which Receive hands out strictly
 * in sequence. The windows and the list are shared with the receive thread and change under the
 * channel's mutex. InitRings and SetKind come first, then ResetWithPeer, then StartSequencesAt if
 * used, since a reset returns both bases to 0.
 */
#include "network/transport/reliablechannel.h"

#include <algorithm>
#include <cstring>

#include "network/transport/ratelimitedlog.h"

namespace {

enum : uint16_t { kMatchKind = 0, kMemberKind = 1, kAuxKind = 2 };

CRateLimitedLog g_refusedMessageLog("CReliableChannel::Send");

}  // namespace

// For 128 slots the offsets run from -64 to 63: the half behind the base recognises repeats of
// messages already taken, the half ahead holds early arrivals.
void CSequenceWindow::Init(int32_t n, int32_t bytes)
{
    base = 0;
    head = 0;
    size = n;
    lowest = -(n / 2);
    highest = n + lowest - 1;
    slotSize = bytes;
    filled.assign(size_t(n), 0);
    lengths.assign(size_t(n), 0);
    storage.assign(size_t(n) * size_t(bytes), 0);
}

// The slot that leaves at the lowest offset comes back as the highest, so its old mark must go or
// it would pass for a new arrival. With 128 slots, moving head from 0 to 1 makes slot 64, until
// now offset -64, the slot of offset 63.
void CSequenceWindow::Advance()
{
    ++base;
    head = (head + 1) % size;
    // Only the mark goes: a sent frame's bytes stay for its resends until it is acknowledged.
    filled[size_t(SlotAt(highest))] = 0;
}

void CSequenceWindow::Empty()
{
    std::fill(filled.begin(), filled.end(), 0);
    std::fill(lengths.begin(), lengths.end(), 0);
    base = 0;
}

CReliableChannel::CReliableChannel()
{
    // SlotAt divides by the size, so even an unused channel has slots; as they hold zero bytes,
    // Send refuses until InitRings gives real ones.
    send_.Init(8, 0);
    receive_.Init(8, 0);
}

void CReliableChannel::InitAllRings()
{
    GetReliableChannelSet().InitRings();
}

void ReliableChannelSet::InitRings()
{
    match.InitRings(128, 128);
    match.SetKind(kMatchKind, 10);
    for (CReliableChannel* aux : {&auxSend, &auxReceive}) {
        aux->InitRings(128, 48);
        aux->SetKind(kAuxKind, 6);
    }
    for (CReliableChannel& m : members) {
        m.InitRings(128, 512);
        m.SetKind(kMemberKind, 6);
    }
}

void CReliableChannel::InitRings(int32_t window, int32_t slotSize)
{
    std::lock_guard lock(mutex_);
    send_.Init(window, slotSize);
    receive_.Init(window, slotSize);
    unackedCount_ = 0;
    ready = 0;
}

void CReliableChannel::SetKind(uint16_t kind, uint16_t resendInterval)
{
    std::lock_guard lock(mutex_);
    kind_ = kind;
    resendInterval_ = resendInterval;
}

CSequenceWindow::Place CSequenceWindow::Classify(uint32_t sequence) const
{
    // The unsigned difference read as signed carries over the wrap: base 0xFFFFFFFE and sequence 1
    // give offset 3.
    const int32_t offset = int32_t(sequence - base);
    if (offset < lowest || offset > highest) return Place::kOutside;
    if (offset == 0) return Place::kExpected;
    return offset > 0 ? Place::kAhead : Place::kBehind;
}

// The kind alone is not enough: the nine member rows share one kind and are told apart by their
// peer.
bool CReliableChannel::Owns(const ReceivedPacket& p, const ReliableFrameHeader& h) const
{
    return h.kind == kind_ && PacketComesFrom(p, h.account, peer_);
}

// Copies the mark of the next slot for readers without the mutex, so it must run after a message
// is stored or taken.
void CReliableChannel::SetReadyLocked()
{
    ready = receive_.filled[size_t(receive_.SlotAt(0))];
}

bool CReliableChannel::Send(const uint8_t* payload, uint16_t length)
{
    if (unackedCount_.load() >= kMaxUnacknowledged) {
        g_refusedMessageLog.Write(__LINE__, "channel of kind %u: 62 frames unacknowledged, message refused", kind_);
        return false;
    }
    PacketBuffer frame;
    {
        std::lock_guard lock(mutex_);
        // The first test keeps the unsigned subtraction from wrapping on a tiny slot. A member
        // row's 512 bytes leave 497 for the payload after the 15-byte header.
        if (send_.slotSize < int32_t(kFrameHeaderBytes) || length > uint32_t(send_.slotSize) - kFrameHeaderBytes) {
            g_refusedMessageLog.Write(__LINE__, "message of %u bytes does not fit the channel", length);
            return false;
        }
        // Slot and number are read before Advance moves the window, because the list entry must
        // point at this frame.
        const uint32_t sequence = send_.base;
        const int32_t slot = send_.SlotAt(0);
        WriteReliableDataHeader(frame, kind_, sequence);
        frame.Put(payload, length);
        std::memcpy(send_.Bytes(slot), frame.data, frame.length);
        send_.filled[size_t(slot)] = 1;
        send_.lengths[size_t(slot)] = uint16_t(frame.length);
        send_.Advance();
        unacked_[unackedCount_] = {slot, sequence, resendInterval_, 0};
        ++unackedCount_;
    }
    SendPacketToPeer(peer_, frame);
    return true;
}

bool CReliableChannel::QueueLocal(const uint8_t* payload, uint16_t length)
{
    std::lock_guard lock(mutex_);
    if (length > receive_.slotSize) return false;
    // With 128 slots at most 64 messages fit, at offsets 0 to 63.
    for (int32_t offset = 0; offset <= receive_.highest; ++offset) {
        const int32_t slot = receive_.SlotAt(offset);
        if (receive_.filled[size_t(slot)]) continue;
        if (length) std::memcpy(receive_.Bytes(slot), payload, length);
        receive_.filled[size_t(slot)] = 1;
        receive_.lengths[size_t(slot)] = length;
        SetReadyLocked();
        return true;
    }
    return false;
}

int32_t CReliableChannel::Receive(uint8_t* destination, size_t capacity)
{
    std::lock_guard lock(mutex_);
    const int32_t slot = receive_.SlotAt(0);
    if (!receive_.filled[size_t(slot)]) return -1;
    const uint16_t length = receive_.lengths[size_t(slot)];
    // The message stays at the front, so nothing later is handed out until a large enough buffer
    // takes it.
    if (length > capacity) return -1;
    if (length) std::memcpy(destination, receive_.Bytes(slot), length);
    receive_.filled[size_t(slot)] = 0;
    receive_.Advance();
    SetReadyLocked();
    return length;
}

void CReliableChannel::SendAckLocked(uint32_t sequence)
{
    PacketBuffer ack;
    WriteReliableAckHeader(ack, kind_, sequence);
    SendPacketToPeer(peer_, ack);
}

bool CReliableChannel::OnData(ReceivedPacket& p, const ReliableFrameHeader& h)
{
    std::lock_guard lock(mutex_);
    if (!Owns(p, h)) return false;
    const uint32_t length = p.Remaining();
    if (length > uint32_t(receive_.slotSize)) {
        DropPacket(p, "reliable payload larger than the channel's slot");
        return true;
    }
    const Place place = Classify(receive_, h.sequence);
    // No acknowledgement goes out here, so the sender keeps the frame and repeats it; by then the
    // window may have reached it.
    if (place == Place::kOutside) return true;
    SendAckLocked(h.sequence);
    // A message already taken is still acknowledged, because the earlier acknowledgement may have
    // been lost and the sender would go on repeating the frame.
    if (place == Place::kBehind) return true;
    const int32_t slot = receive_.SlotAt(int32_t(h.sequence - receive_.base));
    if (!receive_.filled[size_t(slot)]) {
        if (length) std::memcpy(receive_.Bytes(slot), p.Cursor(), length);
        receive_.filled[size_t(slot)] = 1;
        receive_.lengths[size_t(slot)] = uint16_t(length);
    }
    SetReadyLocked();
    return true;
}

bool CReliableChannel::OnAck(const ReceivedPacket& p, const ReliableFrameHeader& h)
{
    std::lock_guard lock(mutex_);
    if (!Owns(p, h)) return false;
    const int32_t count = unackedCount_.load();
    for (int32_t i = 0; i < count; ++i) {
        if (unacked_[i].sequence != h.sequence) continue;
        // Closing the gap keeps the list oldest first, which OldestResendCount relies on. A
        // repeated acknowledgement finds no entry and changes nothing.
        std::copy(unacked_ + i + 1, unacked_ + count, unacked_ + i);
        --unackedCount_;
        break;
    }
    return true;
}

void CReliableChannel::Resend()
{
    if (unackedCount_.load() == 0) return;
    std::lock_guard lock(mutex_);
    for (int32_t i = 0; i < unackedCount_.load(); ++i) {
        Unacknowledged& u = unacked_[i];
        // An interval of 6 repeats the frame at the sixth call after it was sent and every sixth
        // from then on.
        if (u.countdown > 0) --u.countdown;
        if (u.countdown != 0) continue;
        PacketBuffer frame;
        frame.Put(send_.Bytes(u.slot), send_.lengths[size_t(u.slot)]);
        SendPacketToPeer(peer_, frame);
        u.countdown = resendInterval_;
        if (u.resends < 255) ++u.resends;
    }
}

void CReliableChannel::Reset()
{
    std::lock_guard lock(mutex_);
    ready = 0;
    send_.Empty();
    receive_.Empty();
    unackedCount_ = 0;
    peer_.Clear();
}

void CReliableChannel::ResetWithPeer(const PacketPeer& peer)
{
    // Reset takes the mutex itself and std::mutex is not recursive, so the lock here must come
    // after it.
    Reset();
    std::lock_guard lock(mutex_);
    peer_ = peer;
}

void CReliableChannel::StartSequencesAt(uint32_t sequence)
{
    std::lock_guard lock(mutex_);
    send_.base = sequence;
    receive_.base = sequence;
}

PacketPeer CReliableChannel::Peer()
{
    std::lock_guard lock(mutex_);
    return peer_;
}

uint16_t CReliableChannel::OldestResendCount()
{
    std::lock_guard lock(mutex_);
    return unackedCount_.load() > 0 ? unacked_[0].resends : 0;
}

CReliableChannel& GetMatchChannel()
{
    return GetReliableChannelSet().match;
}

CReliableChannel& GetAuxSendChannel()
{
    return GetReliableChannelSet().auxSend;
}

CReliableChannel& GetAuxReceiveChannel()
{
    return GetReliableChannelSet().auxReceive;
}

CReliableChannel& GetMemberChannel(int32_t row)
{
    // A row out of range gets the nearest end: -1 gives row 0 and 9 gives row 8.
    return GetReliableChannelSet().members[std::clamp(row, 0, kMemberChannels - 1)];
}

void HandleReliableFrame(ReceivedPacket& p)
{
    ReliableFrameHeader h;
    if (!ParseReliableFrameHeader(p, &h)) return DropPacket(p, "reliable frame shorter than its header");
    const bool data = p.Type() == kPacketReliableData;
    if (!data && p.Remaining() != 0) return DropPacket(p, "reliable ack of the wrong length");
    auto offer = [&](CReliableChannel& c) { return data ? c.OnData(p, h) : c.OnAck(p, h); };
    ReliableChannelSet& c = GetReliableChannelSet();
    bool taken = false;
    switch (h.kind) {
    case kMatchKind:
        taken = offer(c.match);
        break;
    case kMemberKind:
        for (CReliableChannel& m : c.members) {
            if ((taken = offer(m))) break;
        }
        break;
    case kAuxKind:
        // Each channel of the pair serves one direction: data leaves through auxSend, so its
        // acknowledgements return there, while the peer's data goes to auxReceive.
        taken = offer(data ? c.auxReceive : c.auxSend);
        break;
    default:
        break;
    }
    if (!taken) DropPacket(p, "reliable frame from no channel's peer");
}
