/*
 * Carries the match's item stream over packets that may be lost, and holds the per-match state
 * around it. Data packets pass the link, opponent and stream id checks, land in the receive window
 * by sequence, and leave it in order as records in the remote side's queue. Gaps are polled as
 * soon as they are seen, while a missing base is also polled from the frame step through a timer
 * that data and nothing-yet answers arm. BindPeer has to come before traffic, and SetSides before
 * records can be queued. Handlers lock the match mutex, then the stream mutex, then the queue
 * mutex.
 */
#include "network/match/matchstream.h"

#include <cstring>

#include "base/bytestream.h"
#include "network/transport/ratelimitedlog.h"

namespace {

CRateLimitedLog g_refusedRecordsLog("MatchStream::AppendStreamRecords");

}  // namespace

PacketPeer PacketPeerOf(const CConnectSessionMember& member)
{
    return PacketPeer{member.accountId, member.accountId};
}

MatchStream::MatchStream()
{
    send_.Init(kWindow, kSlotBytes);
    receive_.Init(kWindow, kSlotBytes);
    sendSecond_.Init(16, 128);
    receiveSecond_.Init(16, 128);
    ClearStreamQueues();
    inputDelay = 0;
    opponent.Clear();
    Reset();
}

void MatchStream::Reset()
{
    std::lock_guard lock(streamMutex_);
    linkUp = 0;
    send_.Empty();
    receive_.Empty();
    sendSecond_.Empty();
    receiveSecond_.Empty();
    send_.head = receive_.head = sendSecond_.head = receiveSecond_.head = 0;
    localSide = remoteSide = -1;
    matchSeed = localSeed = peerSeed = 0;
    sharedQueueCount = 0;
    std::memset(sideSettings, 0, sizeof sideSettings);
    std::memset(sideExtra, 0, sizeof sideExtra);
    // Only the counts go to zero. Old entries stay in the arrays until appends overwrite them, so
    // readers must stop at count.
    itemQueues[0].count = itemQueues[1].count = 0;
    closing = networkBattle = 0;
    closingWord = 0;
    peerEnded = endAcknowledged = 0;
    streamId = 0;
    std::memset(signalFlags, 0, sizeof signalFlags);
    resendTimer.StartOneSecond();
    // The timer was just started, but StepStreamResend returns before ticking it while this is 0.
    resendArmed = 0;
}

void MatchStream::ClearPeerAndReset()
{
    opponent.Clear();
    Reset();
}

void MatchStream::BindPeer(const CConnectSessionMember& member, int32_t connectionValue)
{
    opponent = member;
    // A connection value of 6 gives a delay of 4; 2 or less gives 0.
    inputDelay = uint8_t(connectionValue > 2 ? connectionValue - 2 : 0);
}

void MatchStream::SetSides(int32_t local, int32_t remote)
{
    localSide = local;
    remoteSide = remote;
    // Both seeds must be set before this call, since the choice is made once here. With local 1
    // and remote 0 the peer's seed is taken, so two ends that exchanged seeds arrive at the same
    // value.
    matchSeed = local < remote ? localSeed : peerSeed;
}

bool MatchStream::IsFromPeer(const ReceivedPacket& p, uint64_t account) const
{
    return PacketComesFrom(p, account, PacketPeerOf(opponent));
}

void MatchStream::SetInputDirection(int32_t side, int32_t value)
{
    if (side >= 0 && side < 2) inputWords[side] = value;
}

void MatchStream::SetInputButtons(int32_t side, int32_t value)
{
    if (side >= 0 && side < 2) inputWords[2 + side] = value;
}

int32_t MatchStream::GetInputDirection(int32_t side) const
{
    return side >= 0 && side < 2 ? inputWords[side] : 0;
}

int32_t MatchStream::GetInputButtons(int32_t side) const
{
    return side >= 0 && side < 2 ? inputWords[2 + side] : 0;
}

// Eleven bytes: type, 64-bit account, stream id, item count. The handlers read them back in this
// order.
void MatchStream::WritePacketHeader(PacketBuffer& b, uint8_t type, uint8_t count) const
{
    b.PutU8(type);
    b.PutU64(LocalPacketAccountId());
    b.PutU8(streamId);
    b.PutU8(count);
}

bool MatchStream::SendStreamPoll(uint32_t sequence)
{
    PacketBuffer b;
    WritePacketHeader(b, kPacketMatchStreamFrame, 1);
    b.PutU32(sequence);
    return SendPacketToPeer(PacketPeerOf(opponent), b);
}

bool MatchStream::SendStreamPollNext()
{
    return SendStreamPoll(receive_.base);
}

bool MatchStream::SendStreamPacket(uint8_t type, const uint8_t* const* items, const uint16_t* lengths, int32_t count)
{
    if (count < 0 || count > 255) return false;
    PacketBuffer b;
    WritePacketHeader(b, type, uint8_t(count));
    // Items go out as given, with no length added, so each must already start with its own 7-byte
    // header.
    for (int32_t i = 0; i < count; ++i) b.Put(items[i], lengths[i]);
    return SendPacketToPeer(PacketPeerOf(opponent), b);
}

bool MatchStream::SendStreamItem(uint8_t type, const uint8_t* item, uint16_t length)
{
    return SendStreamPacket(type, &item, &length, 1);
}

// True means the type belongs to the stream, not that the packet was accepted: handlers drop bad
// packets themselves.
bool MatchStream::HandlePacket(ReceivedPacket& p)
{
    switch (p.Type()) {
    case kPacketMatchStreamData: OnMatchStreamData(p, false); return true;
    case kPacketMatchStreamDataWindowed: OnMatchStreamData(p, true); return true;
    case kPacketMatchStreamFrame: OnMatchStreamFrame(p); return true;
    case kPacketMatchTimerReset: OnMatchTimerReset(p); return true;
    default: return false;
    }
}

void MatchStream::OnMatchStreamFrame(ReceivedPacket& p)
{
    if (!linkUp) return;
    uint64_t account = 0;
    uint32_t sequence = 0;
    // The two skipped bytes are the stream id and the count.
    if (!p.ReadU64(&account) || !p.Skip(2) || !p.ReadU32(&sequence)) return DropPacket(p, "short stream poll");
    std::lock_guard match(MatchMutex());
    if (!IsFromPeer(p, account)) return DropPacket(p, "stream poll not from the opponent");
    std::lock_guard lock(streamMutex_);
    // The unsigned difference read as signed keeps working when sequences wrap: base 0xFFFFFFFE
    // and sequence 1 give offset 3.
    const int32_t offset = int32_t(sequence - send_.base);
    if (offset < send_.lowest || offset > send_.highest) return;
    const int32_t slot = send_.SlotAt(offset);
    if (send_.filled[size_t(slot)]) {
        // The slot holds the whole item, header included, so it can be sent again unchanged.
        SendStreamItem(kPacketMatchStreamDataWindowed, send_.Bytes(slot), send_.lengths[size_t(slot)]);
        return;
    }
    // Nothing yet: the answer carries only the polled sequence.
    PacketBuffer b;
    WritePacketHeader(b, kPacketMatchTimerReset, 1);
    b.PutU32(sequence);
    SendPacketToPeer(PacketPeerOf(opponent), b);
}

void MatchStream::OnMatchTimerReset(ReceivedPacket& p)
{
    if (!linkUp) return;
    uint64_t account = 0;
    if (!p.ReadU64(&account)) return DropPacket(p, "short nothing-yet answer");
    std::lock_guard match(MatchMutex());
    if (!IsFromPeer(p, account)) return DropPacket(p, "nothing-yet answer not from the opponent");
    std::lock_guard lock(streamMutex_);
    resendArmed = 1;
    // 20 frames at 60 per second, a third of a second. Another such answer starts the wait over.
    resendTimer.Start(kNothingYetFrames, 60);
}

void MatchStream::OnMatchStreamData(ReceivedPacket& p, bool windowed)
{
    if (!linkUp) return;
    uint64_t account = 0;
    if (!p.ReadU64(&account)) return DropPacket(p, "short stream data");
    std::lock_guard match(MatchMutex());
    if (!IsFromPeer(p, account)) return DropPacket(p, "stream data not from the opponent");
    std::lock_guard lock(streamMutex_);
    uint8_t id = 0;
    if (!p.ReadU8(&id) || id != streamId) return;
    StoreItemsLocked(p, windowed);
}

void MatchStream::StoreItemsLocked(ReceivedPacket& p, bool windowed)
{
    uint8_t count = 0;
    if (!p.ReadU8(&count)) return DropPacket(p, "stream data without an item count");
    for (uint8_t i = 0; i < count; ++i) {
        // Taken before the header is read, because the slot stores the item from its sequence
        // bytes on.
        const uint8_t* item = p.Cursor();
        uint32_t sequence = 0;
        uint8_t kind = 0;
        uint16_t length = 0;
        if (!p.ReadU32(&sequence) || !p.ReadU8(&kind) || !p.ReadU16(&length) || !p.Skip(length)) {
            // The item runs past the packet: what came before it stays.
            DropPacket(p, "stream item longer than its packet");
            break;
        }
        const CSequenceWindow::Place place = receive_.Classify(sequence);
        // This leaves the function, not just the loop: later items are ignored, and neither
        // delivery nor the timer arming below runs for this packet.
        if (windowed && (place == CSequenceWindow::Place::kBehind || place == CSequenceWindow::Place::kOutside)) return;
        const uint32_t size = kItemHeaderBytes + uint32_t(length);
        const int32_t offset = int32_t(sequence - receive_.base);
        // With the 7-byte header, the largest payload that fits is 249 bytes; 250 makes 257.
        if (size > uint32_t(kSlotBytes)) {
            DropPacket(p, "stream item larger than its slot");
        } else if (place != CSequenceWindow::Place::kOutside) {
            const int32_t slot = receive_.SlotAt(offset);
            // The first copy of a sequence wins; a duplicate never overwrites it.
            if (!receive_.filled[size_t(slot)]) {
                std::memcpy(receive_.Bytes(slot), item, size);
                receive_.filled[size_t(slot)] = 1;
                receive_.lengths[size_t(slot)] = uint16_t(size);
            }
        }
        if (place == CSequenceWindow::Place::kExpected || place == CSequenceWindow::Place::kAhead) {
            // With base 0, an item at sequence 3 polls 0, 1 and 2 if they are empty. The expected
            // item has offset 0 and polls nothing. This runs per item, so one packet can poll the
            // same gap several times.
            for (int32_t missing = 0; missing < offset; ++missing)
                if (!receive_.filled[size_t(receive_.SlotAt(missing))]) SendStreamPoll(receive_.base + uint32_t(missing));
        }
    }
    DeliverLocked();
    // A timer already armed is left alone, so new data does not cut short a nothing-yet wait.
    if (!receive_.filled[size_t(receive_.SlotAt(0))] && !resendArmed) {
        resendArmed = 1;
        resendTimer.Start(1, 60);
    }
}

void MatchStream::DeliverLocked()
{
    while (receive_.filled[size_t(receive_.SlotAt(0))]) {
        // The wait was for the item now being delivered; the caller arms a new one if the next
        // base is empty.
        resendArmed = 0;
        const int32_t slot = receive_.SlotAt(0);
        const uint8_t* item = receive_.Bytes(slot);
        const uint32_t size = receive_.lengths[size_t(slot)];
        // Byte 4 is the kind. Kinds above 3 and empty items still advance the window, and so do
        // refused records, so they cannot stall the stream.
        if (item[4] <= 3 && size > uint32_t(kItemHeaderBytes)) AppendRecordsLocked(item + kItemHeaderBytes, size - kItemHeaderBytes);
        receive_.lengths[size_t(slot)] = 0;
        receive_.Advance();
    }
}

bool MatchStream::AppendStreamRecords(const uint8_t* data, size_t size)
{
    std::lock_guard lock(streamMutex_);
    return AppendRecordsLocked(data, size);
}

bool MatchStream::AppendRecordsLocked(const uint8_t* data, size_t size)
{
    // The records must lie within the item, and a queue exists only once the sides are decided.
    if (size < 1 || size - 1 < size_t(data[0]) * kRecordBytes || remoteSide < 0 || remoteSide > 1) {
        ++droppedRecords_;
        g_refusedRecordsLog.Write(__LINE__, "stream records refused (%u bytes)", unsigned(size));
        return false;
    }
    const int32_t side = remoteSide;
    std::lock_guard window(windowMutex_);
    ItemQueue& queue = itemQueues[side];
    const uint8_t n = data[0];
    for (uint8_t r = 0; r < n; ++r) {
        // The queues are never drained: records beyond the 26th are dropped and counted.
        if (queue.count >= kQueueEntries) {
            // Counts each lost record, whereas a refusal above adds just one. Two batches of 19
            // fill the queue at r = 7 of the second, which drops 12.
            droppedRecords_ += uint64_t(n - r);
            g_refusedRecordsLog.Write(__LINE__, "item queue full, %u records dropped", unsigned(n - r));
            break;
        }
        const uint8_t* record = data + 1 + size_t(r) * kRecordBytes;
        QueueEntry& entry = queue.entries[queue.count++];
        for (int w = 0; w < 3; ++w) entry.words[w] = bytes::LoadU32BE(record + 4 * w);
        entry.flag = record[12];
    }
    return true;
}

void MatchStream::StepStreamResend()
{
    std::lock_guard lock(streamMutex_);
    if (!resendArmed) return;
    // The base item came in while the timer ran, so no poll is needed.
    if (receive_.filled[size_t(receive_.SlotAt(0))]) {
        resendArmed = 0;
        return;
    }
    if (!resendTimer.Tick()) return;
    SendStreamPollNext();
    // One poll per arming: further polls from here wait until stream data or a nothing-yet answer
    // arms the timer again.
    resendArmed = 0;
}

void MatchStream::ClearStreamQueues()
{
    std::lock_guard lock(windowMutex_);
    sharedQueueCount = 0;
    // Unlike Reset, this wipes the entries as well as the counts.
    for (ItemQueue& queue : itemQueues) queue = ItemQueue();
}
