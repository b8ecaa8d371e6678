/*
 * Carries a block as a dialogue of queries, pieces and answers, with sending and receiving as two
 * separate state machines under one mutex. Step only asks how far the peer is; the peer's answer
 * of 0 bytes makes OnAnswer send the first piece, and each further count releases the next one
 * until the complete mark ends the send. Each direction needs its setup, then its start. The
 * serials tell one block from the next, so both peers must move on by the same number of blocks.
 */
#include "network/transport/blocktransfer.h"

#include <algorithm>
#include <cstring>


namespace {

constexpr uint16_t kPieceSize = 1024;
// Shares the value field with byte counts: all ones means the whole block has arrived.
constexpr uint32_t kComplete = 0xFFFFFFFFu;
enum : uint16_t { kCodeProgress = 0, kCodeNotReady = 1, kCodeFailed = 2 };
enum : uint16_t { kFlagQuery = 0, kFlagPiece = 1 };

}  // namespace

void CBlockTransfer::WriteHeader(PacketBuffer& b, uint8_t type, uint16_t serial, uint16_t flag) const
{
    b.PutU8(type);
    b.PutU64(LocalPacketAccountId());
    b.PutU16(kind_);
    b.PutU16(serial);
    b.PutU16(flag);
}

// A block of 2,500 bytes goes out as 1,024, 1,024 and 452. The first test also keeps the unsigned
// subtraction from wrapping.
uint32_t CBlockTransfer::PieceLength() const
{
    return acknowledged_ >= sendTotal_ ? 0 : std::min<uint32_t>(pieceSize_, sendTotal_ - acknowledged_);
}

// The caller must hold `mutex_`, which cannot be locked twice by one thread. Sending does not move
// `acknowledged_`, so a second call repeats the same piece.
void CBlockTransfer::SendPieceLocked()
{
    if (!sendBuffer_) return;
    const uint32_t n = PieceLength();
    PacketBuffer b;
    WriteHeader(b, kPacketBlockData, sendSerial_, kFlagPiece);
    b.PutU32(acknowledged_);
    // Only the piece at offset 0 carries the total, and OnData reads it only there; both sides
    // must keep this condition alike.
    if (acknowledged_ == 0) b.PutU32(sendTotal_);
    b.PutU16(uint16_t(n));
    b.Put(sendBuffer_ + acknowledged_, n);
    SendPacketToPeer(peer_, b);
}

void CBlockTransfer::Answer(uint16_t serial, uint16_t code, uint32_t value)
{
    PacketBuffer b;
    WriteHeader(b, kPacketBlockAnswer, serial, 0);
    b.PutU16(code);
    if (code == kCodeProgress) b.PutU32(value);
    SendPacketToPeer(peer_, b);
}

void CBlockTransfer::FailReceive(uint16_t serial)
{
    receiveState_ = BlockTransferState::kFailed;
    Answer(serial, kCodeFailed);
}

void CBlockTransfer::OnData(ReceivedPacket& p, const ChannelConnectHeader& h)
{
    if (h.serial != receiveSerial_) {
        // The peer may have missed the last answer before this side moved on, so the previous
        // block is confirmed again. The cast makes 65535 the serial before 0.
        if (uint16_t(h.serial + 1) == receiveSerial_) return Answer(h.serial, kCodeProgress, kComplete);
        // The peer is already one block ahead; "not ready" keeps its send running until this side
        // catches up.
        if (h.serial == uint16_t(receiveSerial_ + 1)) return Answer(h.serial, kCodeNotReady);
        return DropPacket(p, "block of another serial");
    }
    switch (receiveState_) {
    case BlockTransferState::kIdle: return Answer(h.serial, kCodeNotReady);
    case BlockTransferState::kDone: return Answer(h.serial, kCodeProgress, kComplete);
    case BlockTransferState::kFailed: return Answer(h.serial, kCodeFailed);
    case BlockTransferState::kRunning: break;
    }
    if (h.flag == kFlagQuery) return Answer(h.serial, kCodeProgress, received_);
    if (h.flag != kFlagPiece) return FailReceive(h.serial);
    uint32_t offset = 0;
    if (!p.ReadU32(&offset)) return DropPacket(p, "block piece without its offset");
    // Repeated pieces get no answer here; the sender's next query brings back the right position.
    if (offset != received_) return DropPacket(p, "block piece out of order");
    uint32_t total = receiveTotal_;
    if (offset == 0 && !p.ReadU32(&total)) return DropPacket(p, "first block piece without its total");
    uint16_t n = 0;
    // The stated length must match the bytes left exactly, as the copy below reads that many from
    // the packet.
    if (!p.ReadU16(&n) || p.Remaining() != n) return DropPacket(p, "block piece length differs from its bytes");
    if (offset == 0) {
        if (total > capacity_ || !receiveBuffer_) return FailReceive(h.serial);
        receiveTotal_ = total;
    }
    // Compared by subtraction because `received_` never exceeds the total, whereas adding `n`
    // could overflow. An empty block passes with 0 bytes and is done at once.
    if (n > receiveTotal_ - received_) return FailReceive(h.serial);
    if (n) std::memcpy(receiveBuffer_ + received_, p.Cursor(), n);
    received_ += n;
    if (received_ == receiveTotal_) {
        receiveState_ = BlockTransferState::kDone;
        return Answer(h.serial, kCodeProgress, kComplete);
    }
    Answer(h.serial, kCodeProgress, received_);
}

void CBlockTransfer::OnAnswer(ReceivedPacket& p, const ChannelConnectHeader& h)
{
    if (sendState_ != BlockTransferState::kRunning || h.serial != sendSerial_) return DropPacket(p, "block answer not awaited");
    // Answer writes flag 0, so any other flag ends the send as failed.
    if (h.flag != 0) {
        sendState_ = BlockTransferState::kFailed;
        return;
    }
    uint16_t code = 0;
    if (!p.ReadU16(&code)) return DropPacket(p, "block answer without its code");
    if (code == kCodeProgress) {
        uint32_t v = 0;
        if (!p.ReadU32(&v)) return DropPacket(p, "block answer without its value");
        if (v == 0) {
            SendPieceLocked();
        } else if (v == kComplete) {
            acknowledged_ = sendTotal_;
            sendState_ = BlockTransferState::kDone;
        } else if (v > acknowledged_ && v == acknowledged_ + PieceLength()) {
            // Only the end of the piece in flight counts as progress: with 1,024 of 2,500 bytes
            // acknowledged, that is 2,048. An unchanged count means the piece did not arrive, and
            // it is sent again below.
            acknowledged_ = v;
            if (acknowledged_ < sendTotal_) SendPieceLocked();
        } else if (v == acknowledged_) {
            SendPieceLocked();
        }
        return;
    }
    if (code == kCodeNotReady) {
        // The peer is alive but not set up yet, so the retry count starts over and the next query
        // waits a full interval.
        retries_ = 0;
        countdown_ = interval_;
        return;
    }
    sendState_ = BlockTransferState::kFailed;
}

// Keeps the pointer, not a copy: the buffer must stay valid and unchanged until the send ends or
// is replaced.
void CBlockTransfer::SetupSend(const uint8_t* buffer, uint32_t total)
{
    std::lock_guard lock(mutex_);
    sendState_ = BlockTransferState::kIdle;
    pieceSize_ = kPieceSize;
    acknowledged_ = 0;
    sendBuffer_ = buffer;
    sendTotal_ = buffer ? total : 0;
}

void CBlockTransfer::StartSend()
{
    std::lock_guard lock(mutex_);
    sendState_ = BlockTransferState::kRunning;
    retries_ = 0;
    // Zero lets the very next Step send its query without waiting.
    countdown_ = 0;
}

void CBlockTransfer::NextSend()
{
    std::lock_guard lock(mutex_);
    ++sendSerial_;
    sendState_ = BlockTransferState::kIdle;
    pieceSize_ = 0;
    acknowledged_ = 0;
    sendBuffer_ = nullptr;
    sendTotal_ = 0;
}

void CBlockTransfer::SetupReceive(uint8_t* buffer, uint32_t capacity)
{
    std::lock_guard lock(mutex_);
    receiveState_ = BlockTransferState::kIdle;
    received_ = 0;
    receiveTotal_ = 0;
    receiveBuffer_ = buffer;
    capacity_ = buffer ? capacity : 0;
}

// Changes the state alone; buffer, capacity and counts must come from SetupReceive first, or the
// first piece fails the receive.
void CBlockTransfer::StartReceive()
{
    std::lock_guard lock(mutex_);
    receiveState_ = BlockTransferState::kRunning;
}

void CBlockTransfer::NextReceive()
{
    std::lock_guard lock(mutex_);
    ++receiveSerial_;
    receiveState_ = BlockTransferState::kIdle;
    received_ = 0;
    receiveTotal_ = 0;
    receiveBuffer_ = nullptr;
    capacity_ = 0;
}

void CBlockTransfer::SetPeer(const PacketPeer& peer, uint16_t kind)
{
    std::lock_guard lock(mutex_);
    peer_ = peer;
    kind_ = kind;
}

// Serials return to 0, so the peer has to restart its own as well. `interval_` keeps its value,
// which Step still needs.
void CBlockTransfer::Reset()
{
    std::lock_guard lock(mutex_);
    sendState_ = receiveState_ = BlockTransferState::kIdle;
    peer_.Clear();
    kind_ = retries_ = countdown_ = sendSerial_ = pieceSize_ = receiveSerial_ = 0;
    acknowledged_ = sendTotal_ = received_ = receiveTotal_ = capacity_ = 0;
    sendBuffer_ = nullptr;
    receiveBuffer_ = nullptr;
}

void CBlockTransfer::SendPiece()
{
    std::lock_guard lock(mutex_);
    SendPieceLocked();
}

void CBlockTransfer::HandlePacket(ReceivedPacket& p)
{
    ChannelConnectHeader h;
    if (!ParseChannelConnectHeader(p, &h)) return DropPacket(p, "block packet shorter than its header");
    std::lock_guard lock(mutex_);
    if (!PacketComesFrom(p, h.account, peer_) || h.kind != kind_) return DropPacket(p, "block packet not from the peer");
    if (p.Type() == kPacketBlockData) {
        OnData(p, h);
    } else {
        OnAnswer(p, h);
    }
}

void CBlockTransfer::Step()
{
    std::lock_guard lock(mutex_);
    if (sendState_ != BlockTransferState::kRunning) return;
    if (countdown_ != 0) {
        --countdown_;
        return;
    }
    // Stops at 255 and ends nothing by itself; Status reports it. Ten calls then count down before
    // the next query, even while pieces are flowing.
    if (retries_ < 255) ++retries_;
    countdown_ = interval_;
    PacketBuffer b;
    WriteHeader(b, kPacketBlockData, sendSerial_, kFlagQuery);
    SendPacketToPeer(peer_, b);
}

BlockTransferStatus CBlockTransfer::Status()
{
    std::lock_guard lock(mutex_);
    return {sendState_, receiveState_, acknowledged_, received_, receiveTotal_, retries_, sendSerial_, receiveSerial_};
}

void SetupBlockSend(const uint8_t* buffer, uint32_t total) { GetBlockTransfer().SetupSend(buffer, total); }
void StartBlockSend() { GetBlockTransfer().StartSend(); }
void NextSendBlock() { GetBlockTransfer().NextSend(); }
void SetupBlockReceive(uint8_t* buffer, uint32_t capacity) { GetBlockTransfer().SetupReceive(buffer, capacity); }
void StartBlockReceive() { GetBlockTransfer().StartReceive(); }
void NextReceiveBlock() { GetBlockTransfer().NextReceive(); }
void SetBlockPeer(const PacketPeer& peer, uint16_t kind) { GetBlockTransfer().SetPeer(peer, kind); }
void ResetBlockTransfer() { GetBlockTransfer().Reset(); }
void SendBlockPiece() { GetBlockTransfer().SendPiece(); }
void HandleBlockPacket(ReceivedPacket& p) { GetBlockTransfer().HandlePacket(p); }
void StepBlockSend() { GetBlockTransfer().Step(); }
BlockTransferStatus GetBlockTransferStatus() { return GetBlockTransfer().Status(); }
