// Stop-and-wait transfer of one data block each way between the two peers of a match: the sender
// offers pieces of at most 1,024 bytes (packet 253), the receiver answers with how many bytes it
// holds (packet 252), and a query every 10 frames restarts a stalled exchange.
#pragma once

#include <cstdint>

#include "network/packetlayer.h"

struct BlockTransferStatus {
    int32_t sendState = 0;     // 0 idle, 1 sending, -1 done, -2 failed
    int32_t receiveState = 0;  // 0 idle, 1 receiving, -1 done, -2 failed
    uint32_t acknowledged = 0;
    uint32_t received = 0;
    uint32_t receiveTotal = 0;
    uint16_t retries = 0;
    uint16_t sendSerial = 0;
    uint16_t receiveSerial = 0;
};

void SetupBlockSend(const uint8_t* buffer, uint32_t total);
void StartBlockSend();
void NextSendBlock();
void SetupBlockReceive(uint8_t* buffer, uint32_t capacity);
void StartBlockReceive();
void NextReceiveBlock();
void SetBlockPeer(const PacketPeer& peer, uint16_t kind = 0);
void SetBlockQueryInterval(uint16_t frames);
void ResetBlockTransfer();
void SendBlockPiece();
// The receive thread's handler of types 252 and 253.
void HandleBlockPacket(ReceivedPacket& p);
// Once a frame on the game thread: queries while sending.
void StepBlockSend();
[[nodiscard]] BlockTransferStatus GetBlockTransferStatus();
