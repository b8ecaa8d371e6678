/*
 * Receives numbered relay requests from peers and resends this side's own until they are answered.
 * An arriving request is put in the store and answered, and its counters are copied into the
 * queue's record of the same peer; an arriving answer frees the matching queue slot, and
 * StepRelayQueue sends the slots still in use. Store and queue are process-wide statics, each
 * behind its own mutex. The helpers in the unnamed namespace take no lock themselves, so their
 * callers must already hold the right one.
 */
#include "network/rollbackrelay.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

// ---- receiving side ----

struct StoredItem {
    uint8_t payload[kRelayPayloadBytes] = {};
    uint32_t length = 0;
    uint32_t further = 0;
};

struct StoredRequest {
    std::map<uint32_t, StoredItem> items;  // by message number
    bool complete = false;                 // nothing in the system sets it
};

struct StorePeer {
    uint64_t storeId = 0;
    // The lowest request number still stored; a lower one is reported as accepted without being
    // kept.
    uint32_t current = 0;
    bool advance = false;
    std::map<uint32_t, StoredRequest> requests;
};

struct Store {
    std::mutex mutex;
    std::vector<StorePeer> peers;
};

Store& RollbackRelayS()
{
    static Store store;
    return store;
}

// The pointer leads into the vector, so it is good until a peer is added or the store is cleared,
// and must not be used after the mutex is released. User id 0 is not added, nor is a ninth peer.
StorePeer* FindStorePeer(Store& s, uint64_t storeId, bool add)
{
    for (StorePeer& p : s.peers) {
        if (p.storeId == storeId) return &p;
    }
    if (!add || s.peers.size() >= size_t(kRelayPeers) || storeId == 0) return nullptr;
    s.peers.push_back(StorePeer{storeId, 0, false, {}});
    return &s.peers.back();
}

bool StoreLocked(StorePeer& peer, uint32_t request, const uint8_t* payload, uint32_t length, uint32_t further,
                 uint32_t message)
{
    const uint32_t c = peer.current;
    // With current at 100, requests 100 to 120 are stored, 121 is refused and gets no answer, and
    // 99 is answered but not stored.
    const uint32_t limit = (c + 20) % kRelayRequestModulus;
    if (limit != 0 && request > limit) return false;
    if (request < c) return true;
    StoredRequest& entry = peer.requests[request];
    // A repeat still counts as accepted: the peer may have missed the first answer, and another
    // one lets it stop resending. The payload stored first is kept.
    if (entry.items.count(message)) return true;
    // A peer may not grow the store without bound: a request keeps at most 64 messages.
    if (entry.items.size() >= kRelayItemsPerRequest) return false;
    StoredItem item;
    if (length <= kRelayPayloadBytes) {
        std::memcpy(item.payload, payload, length);
        item.length = length;
        item.further = further;
        entry.items.emplace(message, item);
    }
    return true;
}

// ---- sending side ----

struct QueueSlot {
    bool inUse = false;
    uint32_t message = ~0u;
    uint8_t payload[kRelayPayloadBytes] = {};
    uint16_t length = 0;
    uint32_t request = ~0u;
    uint32_t further = 0;
    // Calls of StepRelayQueue left until the next send; a slot at 0 goes out on the next call.
    uint32_t countdown = 0;
};

// One message split over slots; the item stays in use until its last slot in use has been
// answered.
struct QueueItem {
    bool inUse = false;
    uint32_t message = ~0u;
    std::vector<QueueSlot> slots;
};

struct QueuePeer {
    uint64_t storeId = 0;
    // Holds the current number of this side's own store for the peer, which outgoing packets
    // carry; the number the peer reports goes into second.
    uint32_t acknowledged = 0;
    uint32_t second = 0;
    bool stopped = false;
    std::vector<QueueItem> items;
};

struct RollbackRelayQueue {
    std::mutex mutex;
    std::vector<QueuePeer> peers;
    int32_t packetKind = 0;
};

RollbackRelayQueue& Q()
{
    static RollbackRelayQueue queue;
    return queue;
}

// As with the store, the pointer is good just while the mutex is held and no peer is added.
QueuePeer* FindQueuePeer(RollbackRelayQueue& q, uint64_t storeId, bool create)
{
    for (QueuePeer& p : q.peers) {
        if (p.storeId == storeId) return &p;
    }
    if (!create || q.peers.size() >= size_t(kRelayPeers) || storeId == 0) return nullptr;
    q.peers.push_back(QueuePeer{storeId, 0, 0, false, {}});
    return &q.peers.back();
}

// Runs with the queue mutex held. That mutex is not recursive, so nothing reached from the send
// may call back into the queue on this thread.
void SendRelayPacket(const RollbackRelayQueue& q, const QueuePeer& peer, const QueueSlot& slot)
{
    if (slot.length > kRelayPayloadBytes || peer.stopped) return;
    if (q.packetKind != 0 && q.packetKind != 1) return;
    PacketBuffer b;
    b.PutU8(q.packetKind == 0 ? kPacketGgpoDataRequest : kPacketGgpoDataRequestAlt);
    b.PutU8(0);
    b.PutU32(slot.request);
    b.PutU32(slot.message);
    b.PutU32(peer.acknowledged);
    b.PutU32(slot.length);
    b.PutU32(slot.further);
    // The full 200 bytes go out even for a shorter message, because the receiver checks for one
    // exact packet size and takes the real size from the length word.
    b.Put(slot.payload, kRelayPayloadBytes);
    // The packet goes to the peer's storefront user.
    SendPacketTo(peer.storeId, b);
}

}  // namespace

bool HasRelayStorePeer(uint64_t storeId)
{
    Store& s = RollbackRelayS();
    std::lock_guard lock(s.mutex);
    // Asks without adding, so the question leaves no record behind.
    return FindStorePeer(s, storeId, false) != nullptr;
}

bool StoreRelayRequest(uint64_t storeId, uint32_t request, const uint8_t* payload, uint32_t length, uint32_t further,
                       uint32_t message)
{
    Store& s = RollbackRelayS();
    std::lock_guard lock(s.mutex);
    StorePeer* peer = FindStorePeer(s, storeId, true);
    return peer && payload && StoreLocked(*peer, request, payload, length, further, message);
}

uint32_t GetRelayStoreCurrent(uint64_t storeId)
{
    Store& s = RollbackRelayS();
    std::lock_guard lock(s.mutex);
    // Asking adds an unknown peer while there is room. A result of 0 can mean a new peer, a full
    // table or a peer still at request 0.
    const StorePeer* peer = FindStorePeer(s, storeId, true);
    return peer ? peer->current : 0;
}

size_t RelayStoredMessageCount(uint64_t storeId, uint32_t request)
{
    Store& s = RollbackRelayS();
    std::lock_guard lock(s.mutex);
    StorePeer* peer = FindStorePeer(s, storeId, false);
    if (!peer) return 0;
    // Uses find because the map's index operator would create an empty request just by asking.
    auto it = peer->requests.find(request);
    return it == peer->requests.end() ? 0 : it->second.items.size();
}

void AdvanceRelayStore()
{
    Store& s = RollbackRelayS();
    std::lock_guard lock(s.mutex);
    for (StorePeer& p : s.peers) {
        for (auto it = p.requests.find(p.current); it != p.requests.end() && it->second.complete;
             it = p.requests.find(p.current)) {
            p.requests.erase(it);
            if (!p.advance) break;
            p.current = (p.current + 1) % kRelayRequestModulus;
        }
    }
}

void ClearRelayStore()
{
    Store& s = RollbackRelayS();
    std::lock_guard lock(s.mutex);
    // The current numbers go with the peers, so a peer that returns starts again at request 0.
    s.peers.clear();
}

void HandleGgpoDataRequest(ReceivedPacket& p)
{
    uint32_t request = 0, message = 0, acknowledged = 0, length = 0, further = 0;
    // After the packet kind there must be exactly 221 bytes: one skipped byte, five 32-bit words
    // and the 200-byte payload. This check lets StoreLocked copy up to 200 bytes from the cursor
    // without reading past the packet.
    if (p.Remaining() != 1 + 5 * 4 + kRelayPayloadBytes || !p.Skip(1) || !p.ReadU32(&request) || !p.ReadU32(&message) ||
        !p.ReadU32(&acknowledged) || !p.ReadU32(&length) || !p.ReadU32(&further)) {
        return DropPacket(p, "relay request of the wrong length");
    }
    bool answer = false;
    uint32_t current = 0;
    {
        // The inner block releases the store mutex before SetRelayPeerWords takes the queue mutex,
        // so the two are not held together here and no lock order arises between them.
        Store& s = RollbackRelayS();
        std::lock_guard lock(s.mutex);
        if (StorePeer* peer = FindStorePeer(s, p.sender, true)) {
            answer = StoreLocked(*peer, request, p.Cursor(), length, further, message);
            current = peer->current;
        }
    }
    // The words are updated even when the request was refused. If the store had no room for the
    // peer, current is passed as 0.
    SetRelayPeerWords(p.sender, current, acknowledged);
    // Without an answer the peer keeps its slot and sends the request again later.
    if (!answer) return;
    PacketBuffer b;
    b.PutU8(kPacketGgpoDataRequestResponse);
    b.PutU8(0);
    b.PutU32(request);
    b.PutU32(message);
    SendPacketToSource(p, b);
}

bool FindOrCreateRelayPeer(uint64_t storeId)
{
    RollbackRelayQueue& q = Q();
    std::lock_guard lock(q.mutex);
    return FindQueuePeer(q, storeId, true) != nullptr;
}

RelayPeerWords GetRelayPeerWords(uint64_t storeId)
{
    RollbackRelayQueue& q = Q();
    std::lock_guard lock(q.mutex);
    const QueuePeer* peer = FindQueuePeer(q, storeId, false);
    if (!peer) return {};
    return {true, peer->acknowledged, peer->second, peer->stopped};
}

void StopRelayPeerById(uint64_t storeId)
{
    RollbackRelayQueue& q = Q();
    std::lock_guard lock(q.mutex);
    if (QueuePeer* peer = FindQueuePeer(q, storeId, false)) {
        // The record stays listed with its flag set, so later answers and steps pass the peer by;
        // dropping it instead would let the next lookup add it afresh and unstopped.
        peer->stopped = true;
        peer->items.clear();
    }
}

void SetRelayPeerWords(uint64_t storeId, uint32_t acknowledged, uint32_t second)
{
    RollbackRelayQueue& q = Q();
    std::lock_guard lock(q.mutex);
    if (QueuePeer* peer = FindQueuePeer(q, storeId, true)) {
        // Leaves stopped alone, so a packet from a stopped peer does not start it again.
        peer->acknowledged = acknowledged;
        peer->second = second;
    }
}

void AcknowledgeRelayAnswer(uint64_t storeId, uint32_t request, uint32_t message)
{
    RollbackRelayQueue& q = Q();
    std::lock_guard lock(q.mutex);
    QueuePeer* peer = FindQueuePeer(q, storeId, true);
    if (!peer || peer->stopped) return;
    for (QueueItem& item : peer->items) {
        if (!item.inUse) continue;
        for (QueueSlot& slot : item.slots) {
            // Both numbers must match; an answer that arrives twice finds its slot already freed
            // and changes nothing.
            if (!slot.inUse || slot.request != request || slot.message != message) continue;
            slot = QueueSlot();
            if (std::none_of(item.slots.begin(), item.slots.end(), [](const QueueSlot& s) { return s.inUse; })) {
                item = QueueItem();
            }
            // Returning here is required: resetting the item destroys the slot vector this loop is
            // walking.
            return;
        }
    }
}

void StepRelayQueue()
{
    RollbackRelayQueue& q = Q();
    std::lock_guard lock(q.mutex);
    for (QueuePeer& peer : q.peers) {
        if (peer.stopped) continue;
        for (QueueItem& item : peer.items) {
            if (!item.inUse) continue;
            for (QueueSlot& slot : item.slots) {
                if (!slot.inUse) continue;
                // A new slot at 0 is sent on the first call and set to 10; nine calls bring it
                // down to 1 and the tenth sends it again, so an unanswered slot goes out every 10
                // calls.
                if (slot.countdown > 0) --slot.countdown;
                if (slot.countdown != 0) continue;
                SendRelayPacket(q, peer, slot);
                slot.countdown = 10;
            }
            if (item.message < peer.acknowledged) item = QueueItem();
        }
    }
}

void ResetRelayTable()
{
    RollbackRelayQueue& q = Q();
    std::lock_guard lock(q.mutex);
    // Forgets stopped flags along with the waiting messages, so a stopped peer can be added anew.
    q.peers.clear();
}
