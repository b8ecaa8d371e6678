/*
 * Runs both directions from one process-wide state, whose mutex each public function takes before
 * touching it; the helpers expect it held. A send goes through SetupBlockSend and StartBlockSend,
 * then StepBlockSend opens the exchange with a query rather than a piece. The receiver's answer
 * reaches OnAnswer, which sends the piece that the answer shows to be next. On the other side
 * SetupBlockReceive and StartBlockReceive let OnData fill the buffer. NextSendBlock and
 * NextReceiveBlock advance the serials that tell one block from the next, so the two peers have to
 * advance in step.
 */
#include "network/blocktransfer.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

constexpr uint16_t kPieceSize = 1024;
// Sent in place of a byte count, so even an empty block, whose count stays 0, can be reported as
// finished.
constexpr uint32_t kComplete = 0xFFFFFFFFu;
enum : uint16_t { kCodeProgress = 0, kCodeNotReady = 1, kCodeFailed = 2 };
enum : uint16_t { kFlagQuery = 0, kFlagPiece = 1 };

struct Transfer {
    std::mutex mutex;
    int32_t sendState = 0;
    int32_t receiveState = 0;
    PacketPeer peer;
    uint16_t kind = 0;
    uint16_t retries = 0;
    uint16_t countdown = 0;
    uint16_t interval = 10;
    uint16_t sendSerial = 0;
    uint16_t pieceSize = 0;
    uint32_t acknowledged = 0;
    // Borrowed, not copied: the caller keeps the bytes alive and unchanged until the send is
    // replaced, advanced or reset.
    const uint8_t* sendBuffer = nullptr;
    uint32_t sendTotal = 0;
    uint16_t receiveSerial = 0;
    uint32_t received = 0;
    uint32_t receiveTotal = 0;
    uint8_t* receiveBuffer = nullptr;
    uint32_t capacity = 0;
};

Transfer& T()
{
    static Transfer t;
    return t;
}

void WriteHeader(PacketBuffer& b, uint8_t type, const Transfer& t, uint16_t serial, uint16_t flag)
{
    b.PutU8(type);
    b.PutU64(LocalPacketAccountId());
    b.PutU16(t.kind);
    b.PutU16(serial);
    b.PutU16(flag);
}

uint32_t PieceLength(const Transfer& t)
{
    // The last piece is short: with 2,500 bytes in all and 2,048 acknowledged it is 452 long. The
    // first test also keeps the unsigned subtraction from wrapping.
    return t.acknowledged >= t.sendTotal ? 0 : std::min<uint32_t>(t.pieceSize, t.sendTotal - t.acknowledged);
}

void SendPieceLocked(Transfer& t)
{
    if (!t.sendBuffer) return;
    const uint32_t n = PieceLength(t);
    PacketBuffer b;
    WriteHeader(b, kPacketBlockData, t, t.sendSerial, kFlagPiece);
    b.PutU32(t.acknowledged);
    // Only the piece at offset 0 carries the total, and OnData reads it under the same condition;
    // the two must change together.
    if (t.acknowledged == 0) b.PutU32(t.sendTotal);
    b.PutU16(uint16_t(n));
    b.Put(t.sendBuffer + t.acknowledged, n);
    SendPacketToPeer(t.peer, b);
}

void Answer(Transfer& t, uint16_t serial, uint16_t code, uint32_t value = 0)
{
    PacketBuffer b;
    WriteHeader(b, kPacketBlockAnswer, t, serial, 0);
    b.PutU16(code);
    if (code == kCodeProgress) b.PutU32(value);
    SendPacketToPeer(t.peer, b);
}

void FailReceive(Transfer& t, uint16_t serial)
{
    t.receiveState = -2;
    Answer(t, serial, kCodeFailed);
}

void OnData(Transfer& t, ReceivedPacket& p, const ChannelConnectHeader& h)
{
    if (h.serial != t.receiveSerial) {
        // The sender is one block behind because the final answer got lost. Repeating "complete"
        // lets it finish. The casts make this hold across the wrap from 65535 to 0.
        if (uint16_t(h.serial + 1) == t.receiveSerial) return Answer(t, h.serial, kCodeProgress, kComplete);
        // The sender has already moved on to the next block, so it is told to wait until
        // NextReceiveBlock is called here.
        if (h.serial == uint16_t(t.receiveSerial + 1)) return Answer(t, h.serial, kCodeNotReady);
        return DropPacket(p, "block of another serial");
    }
    switch (t.receiveState) {
    case 0:
        return Answer(t, h.serial, kCodeNotReady);
    case -1:
        return Answer(t, h.serial, kCodeProgress, kComplete);
    case -2:
        return Answer(t, h.serial, kCodeFailed);
    case 1:
        break;
    default:
        return FailReceive(t, h.serial);
    }
    if (h.flag == kFlagQuery) return Answer(t, h.serial, kCodeProgress, t.received);
    if (h.flag != kFlagPiece) return FailReceive(t, h.serial);
    uint32_t offset = 0;
    if (!p.ReadU32(&offset)) return DropPacket(p, "block piece without its offset");
    // A repeated piece ends here without an answer; the sender's next query then learns the true
    // count.
    if (offset != t.received) return DropPacket(p, "block piece out of order");
    uint32_t total = t.receiveTotal;
    if (offset == 0 && !p.ReadU32(&total)) return DropPacket(p, "first block piece without its total");
    uint16_t n = 0;
    if (!p.ReadU16(&n) || p.Remaining() != n) return DropPacket(p, "block piece length differs from its bytes");
    if (offset == 0) {
        // The total stays in a local until it is known to fit. Without a buffer even an empty
        // block fails.
        if (total > t.capacity || !t.receiveBuffer) return FailReceive(t, h.serial);
        t.receiveTotal = total;
    }
    // Received never exceeds the total, so the subtraction cannot wrap, and this bound keeps the
    // copy inside the buffer.
    if (n > t.receiveTotal - t.received) return FailReceive(t, h.serial);
    if (n) std::memcpy(t.receiveBuffer + t.received, p.Cursor(), n);
    t.received += n;
    if (t.received == t.receiveTotal) {
        t.receiveState = -1;
        return Answer(t, h.serial, kCodeProgress, kComplete);
    }
    Answer(t, h.serial, kCodeProgress, t.received);
}

void OnAnswer(Transfer& t, ReceivedPacket& p, const ChannelConnectHeader& h)
{
    if (t.sendState != 1 || h.serial != t.sendSerial) return DropPacket(p, "block answer not awaited");
    if (h.flag != 0) {
        t.sendState = -2;
        return;
    }
    uint16_t code = 0;
    if (!p.ReadU16(&code)) return DropPacket(p, "block answer without its code");
    if (code == kCodeProgress) {
        uint32_t v = 0;
        if (!p.ReadU32(&v)) return DropPacket(p, "block answer without its value");
        // Nothing has arrived yet, so the first piece goes out. An empty block also passes here:
        // its piece has length 0, and the receiver answers it with "complete".
        if (v == 0) {
            SendPieceLocked(t);
        } else if (v == kComplete) {
            t.acknowledged = t.sendTotal;
            t.sendState = -1;
        } else if (v == t.acknowledged + PieceLength(t) && v > t.acknowledged) {
            t.acknowledged = v;
            if (t.acknowledged < t.sendTotal) SendPieceLocked(t);
        } else if (v == t.acknowledged) {
            SendPieceLocked(t);
        }
        return;
    }
    if (code == kCodeNotReady) {
        // A peer that answers "not ready" is alive, so the count of unanswered queries starts over
        // and a full interval passes before the next one.
        t.retries = 0;
        t.countdown = t.interval;
        return;
    }
    t.sendState = -2;
}

}  // namespace

void SetupBlockSend(const uint8_t* buffer, uint32_t total)
{
    Transfer& t = T();
    std::lock_guard lock(t.mutex);
    t.sendState = 0;
    t.pieceSize = kPieceSize;
    t.acknowledged = 0;
    t.sendBuffer = buffer;
    t.sendTotal = total;
}

void StartBlockSend()
{
    Transfer& t = T();
    std::lock_guard lock(t.mutex);
    t.sendState = 1;
    t.retries = 0;
    // A zero countdown makes the next StepBlockSend query at once.
    t.countdown = 0;
}

void NextSendBlock()
{
    Transfer& t = T();
    std::lock_guard lock(t.mutex);
    ++t.sendSerial;
    t.sendState = 0;
    t.pieceSize = 0;
    t.acknowledged = 0;
    t.sendBuffer = nullptr;
    t.sendTotal = 0;
}

void SetupBlockReceive(uint8_t* buffer, uint32_t capacity)
{
    Transfer& t = T();
    std::lock_guard lock(t.mutex);
    t.receiveState = 0;
    t.received = 0;
    t.receiveTotal = 0;
    t.receiveBuffer = buffer;
    // A null buffer gets capacity 0, whatever the caller passed.
    t.capacity = buffer ? capacity : 0;
}

void StartBlockReceive()
{
    Transfer& t = T();
    std::lock_guard lock(t.mutex);
    t.receiveState = 1;
}

void NextReceiveBlock()
{
    Transfer& t = T();
    std::lock_guard lock(t.mutex);
    ++t.receiveSerial;
    t.receiveState = 0;
    t.received = 0;
    t.receiveTotal = 0;
    t.receiveBuffer = nullptr;
    t.capacity = 0;
}

void SetBlockPeer(const PacketPeer& peer, uint16_t kind)
{
    Transfer& t = T();
    std::lock_guard lock(t.mutex);
    t.peer = peer;
    t.kind = kind;
}

void SetBlockQueryInterval(uint16_t frames)
{
    Transfer& t = T();
    std::lock_guard lock(t.mutex);
    t.interval = frames;
}

void ResetBlockTransfer()
{
    Transfer& t = T();
    std::lock_guard lock(t.mutex);
    // The query interval outlives the reset. Both serials return to 0, so the other peer has to
    // reset too for blocks to match again.
    const uint16_t interval = t.interval;
    t.sendState = t.receiveState = 0;
    t.peer.Clear();
    t.kind = t.retries = t.countdown = t.sendSerial = t.pieceSize = t.receiveSerial = 0;
    t.acknowledged = t.sendTotal = t.received = t.receiveTotal = t.capacity = 0;
    t.sendBuffer = nullptr;
    t.receiveBuffer = nullptr;
    t.interval = interval;
}

void SendBlockPiece()
{
    Transfer& t = T();
    std::lock_guard lock(t.mutex);
    SendPieceLocked(t);
}

void HandleBlockPacket(ReceivedPacket& p)
{
    ChannelConnectHeader h;
    if (!ParseChannelConnectHeader(p, &h)) return DropPacket(p, "block packet shorter than its header");
    Transfer& t = T();
    std::lock_guard lock(t.mutex);
    // The kind must match as well as the sender, so packets of a transfer set up with another kind
    // are dropped.
    if (!PacketComesFrom(p, h.account, t.peer) || h.kind != t.kind) return DropPacket(p, "block packet not from the peer");
    if (p.Type() == kPacketBlockData) {
        OnData(t, p, h);
    } else {
        OnAnswer(t, p, h);
    }
}

void StepBlockSend()
{
    Transfer& t = T();
    std::lock_guard lock(t.mutex);
    if (t.sendState <= 0) return;
    if (t.sendState != 1) {
        t.sendState = -2;
        return;
    }
    if (t.countdown != 0) {
        --t.countdown;
        return;
    }
    // Stops at 255 instead of wrapping. Reaching it does not end the send here; the count is only
    // reported through the status.
    if (t.retries < 255) ++t.retries;
    t.countdown = t.interval;
    PacketBuffer b;
    WriteHeader(b, kPacketBlockData, t, t.sendSerial, kFlagQuery);
    SendPacketToPeer(t.peer, b);
}

BlockTransferStatus GetBlockTransferStatus()
{
    Transfer& t = T();
    std::lock_guard lock(t.mutex);
    return {t.sendState, t.receiveState, t.acknowledged, t.received, t.receiveTotal, t.retries, t.sendSerial,
            t.receiveSerial};
}
