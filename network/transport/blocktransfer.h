// Stop-and-wait transfer of one data block each way between the two peers of a match: the sender
// offers pieces of at most 1,024 bytes (packet 253), the receiver answers with how many bytes it
// holds (packet 252), and a query every 10 frames restarts a stalled exchange.
#pragma once

#include <cstdint>
#include <mutex>

#include "network/transport/packetlayer.h"

// Each direction's state: set up (idle), running (sending or receiving), then done or failed.
enum class BlockTransferState : int32_t { kFailed = -2, kDone = -1, kIdle = 0, kRunning = 1 };

struct BlockTransferStatus {
    BlockTransferState sendState = BlockTransferState::kIdle;
    BlockTransferState receiveState = BlockTransferState::kIdle;
    uint32_t acknowledged = 0;
    uint32_t received = 0;
    uint32_t receiveTotal = 0;
    uint16_t retries = 0;
    uint16_t sendSerial = 0;
    uint16_t receiveSerial = 0;
};

// One side's transfer record: what it sends and what it receives from its peer. Each match-session
// context has one (the functions below reach the current context's); a test may run a second one
// as the other peer.
class CBlockTransfer {
public:
    void SetupSend(const uint8_t* buffer, uint32_t total);
    void StartSend();
    void NextSend();
    void SetupReceive(uint8_t* buffer, uint32_t capacity);
    void StartReceive();
    void NextReceive();
    void SetPeer(const PacketPeer& peer, uint16_t kind);
    void Reset();
    void SendPiece();
    void HandlePacket(ReceivedPacket& p);
    void Step();
    [[nodiscard]] BlockTransferStatus Status();

private:
    void SendPieceLocked();
    void Answer(uint16_t serial, uint16_t code, uint32_t value = 0);
    void FailReceive(uint16_t serial);
    void WriteHeader(PacketBuffer& b, uint8_t type, uint16_t serial, uint16_t flag) const;
    [[nodiscard]] uint32_t PieceLength() const;
    void OnData(ReceivedPacket& p, const ChannelConnectHeader& h);
    void OnAnswer(ReceivedPacket& p, const ChannelConnectHeader& h);

    std::mutex mutex_;
    BlockTransferState sendState_ = BlockTransferState::kIdle;
    BlockTransferState receiveState_ = BlockTransferState::kIdle;
    PacketPeer peer_;
    uint16_t kind_ = 0;
    uint16_t retries_ = 0;
    uint16_t countdown_ = 0;
    uint16_t interval_ = 10;
    uint16_t sendSerial_ = 0;
    uint16_t pieceSize_ = 0;
    uint32_t acknowledged_ = 0;
    const uint8_t* sendBuffer_ = nullptr;
    uint32_t sendTotal_ = 0;
    uint16_t receiveSerial_ = 0;
    uint32_t received_ = 0;
    uint32_t receiveTotal_ = 0;
    uint8_t* receiveBuffer_ = nullptr;
    uint32_t capacity_ = 0;
};
CBlockTransfer& GetBlockTransfer();

void SetupBlockSend(const uint8_t* buffer, uint32_t total);
void StartBlockSend();
void NextSendBlock();
void SetupBlockReceive(uint8_t* buffer, uint32_t capacity);
void StartBlockReceive();
void NextReceiveBlock();
void SetBlockPeer(const PacketPeer& peer, uint16_t kind = 0);
void ResetBlockTransfer();
void SendBlockPiece();
// The receive thread's handler of types 252 and 253.
void HandleBlockPacket(ReceivedPacket& p);
// Once a frame on the game thread: queries while sending.
void StepBlockSend();
[[nodiscard]] BlockTransferStatus GetBlockTransferStatus();
