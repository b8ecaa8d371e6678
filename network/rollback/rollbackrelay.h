// The relay of rollback data through the game's own packets. The sending side (the relay queue)
// keeps, per peer, numbered messages of up to 200 bytes that go out as packet 160 until the peer
// acknowledges them with 161; the receiving side (the relay store) keeps, per sending peer, the
// requests that arrived, ordered by a wrapping request number and deduplicated by message number,
// and answers each accepted one. Peers are known by their storefront user id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "network/transport/packetlayer.h"

constexpr uint32_t kRelayRequestModulus = 648000000;
constexpr int32_t kRelayPeers = 8;
constexpr size_t kRelayPayloadBytes = 200;
// The most messages the store keeps for one request.
constexpr size_t kRelayItemsPerRequest = 64;

// The receiving side's record (one per match-session context): per sending peer, the requests
// that arrived with their messages by message number.
struct RollbackRelayStore {
    struct Item {
        uint8_t payload[kRelayPayloadBytes] = {};
        uint32_t length = 0;
        uint32_t further = 0;
    };
    struct Request {
        std::map<uint32_t, Item> items;  // by message number
        bool complete = false;           // nothing in the system sets it
    };
    struct Peer {
        uint64_t storeId = 0;
        uint32_t current = 0;
        bool advance = false;
        std::map<uint32_t, Request> requests;
    };

    std::mutex mutex;
    std::vector<Peer> peers;
};

// The sending side's record (one per match-session context): per peer, the numbered messages
// waiting for their acknowledgement.
struct RollbackRelayQueue {
    struct Slot {
        bool inUse = false;
        uint32_t message = ~0u;
        uint8_t payload[kRelayPayloadBytes] = {};
        uint16_t length = 0;
        uint32_t request = ~0u;
        uint32_t further = 0;
        uint32_t countdown = 0;
    };
    struct Item {
        bool inUse = false;
        uint32_t message = ~0u;
        std::vector<Slot> slots;
    };
    struct Peer {
        uint64_t storeId = 0;
        uint32_t acknowledged = 0;
        uint32_t second = 0;
        bool stopped = false;
        std::vector<Item> items;
    };

    std::mutex mutex;
    std::vector<Peer> peers;
    int32_t packetKind = 0;
};

// The calling thread's match-session context's two relay records (kept by the context).
RollbackRelayStore& GetRollbackRelayStore();
RollbackRelayQueue& GetRollbackRelayQueue();

// Receiving side.
// False when the peer table is full and the peer is new.
bool HasRelayStorePeer(uint64_t storeId);
bool StoreRelayRequest(uint64_t storeId, uint32_t request, const uint8_t* payload, uint32_t length, uint32_t further,
                       uint32_t message);
uint32_t GetRelayStoreCurrent(uint64_t storeId);
// Messages stored for a request of a peer (0 when none).
size_t RelayStoredMessageCount(uint64_t storeId, uint32_t request);
void AdvanceRelayStore();
void ClearRelayStore();
// The receive thread's handler of packet 160.
void HandleGgpoDataRequest(ReceivedPacket& p);

// Sending side.
struct RelayPeerWords {
    bool found = false;
    uint32_t acknowledged = 0;
    uint32_t second = 0;
    bool stopped = false;
};
bool FindOrCreateRelayPeer(uint64_t storeId);
[[nodiscard]] RelayPeerWords GetRelayPeerWords(uint64_t storeId);
void StopRelayPeerById(uint64_t storeId);
void SetRelayPeerWords(uint64_t storeId, uint32_t acknowledged, uint32_t second);
// The receive thread's handler of packet 161 (the peer's answer to one of our requests).
void AcknowledgeRelayAnswer(uint64_t storeId, uint32_t request, uint32_t message);
void StepRelayQueue();
void ResetRelayTable();
