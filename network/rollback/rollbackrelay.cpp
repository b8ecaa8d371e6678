/*
 * Relays rollback data between storefront users, with a store for what arrives and a queue for
 * what is sent. An arriving packet is stored under its sender and answered, and the store moves on
 * once its current request is complete. Queued slots are sent again at intervals until an answer
 * with the same request and message numbers frees them. Each side has its own mutex, and the
 * lookup helpers expect their caller to hold it. The link between the two is the pair of progress
 * words that a received packet writes into the queue's peer, one of which goes out with later
 * packets.
 */
#include "network/rollback/rollbackrelay.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>


namespace {

// ---- receiving side ----

RollbackRelayStore::Peer* FindStorePeer(RollbackRelayStore& s, uint64_t storeId, bool add)
{
    for (RollbackRelayStore::Peer& p : s.peers) {
        if (p.storeId == storeId) return &p;
    }
    // A full table or an id of 0 gives null even when adding is allowed, so callers must cope with
    // having no peer.
    if (!add || s.peers.size() >= size_t(kRelayPeers) || storeId == 0) return nullptr;
    s.peers.push_back(RollbackRelayStore::Peer{storeId, 0, false, {}});
    return &s.peers.back();
}

// True means the sender should be answered and can stop resending, which is not the same as having
// stored something new. The store's mutex must be held.
bool StoreLocked(RollbackRelayStore::Peer& peer, uint32_t request, const uint8_t* payload, uint32_t length, uint32_t further,
                 uint32_t message)
{
    const uint32_t c = peer.current;
    // Accepts at most 20 requests ahead of the current one: at 100, request 120 is taken and 121
    // refused, as long as the sum stays below the modulus.
    const uint32_t limit = (c + 20) % kRelayRequestModulus;
    if (limit != 0 && request > limit) return false;
    // The store has already moved past this request, so it is answered without being kept.
    if (request < c) return true;
    RollbackRelayStore::Request& entry = peer.requests[request];
    // A resent message is answered again, and the payload that came first stays.
    if (entry.items.count(message)) return true;
    // A peer may not grow the store without bound: a request keeps at most 64 messages.
    if (entry.items.size() >= kRelayItemsPerRequest) return false;
    RollbackRelayStore::Item item;
    if (length <= kRelayPayloadBytes) {
        std::memcpy(item.payload, payload, length);
        item.length = length;
        item.further = further;
        entry.items.emplace(message, item);
    }
    return true;
}

// ---- sending side ----

RollbackRelayQueue::Peer* FindQueuePeer(RollbackRelayQueue& q, uint64_t storeId, bool create)
{
    // Works like the lookup on the receiving side: no peer is made for id 0 or beyond the table's
    // size, and the queue's mutex must be held.
    for (RollbackRelayQueue::Peer& p : q.peers) {
        if (p.storeId == storeId) return &p;
    }
    if (!create || q.peers.size() >= size_t(kRelayPeers) || storeId == 0) return nullptr;
    q.peers.push_back(RollbackRelayQueue::Peer{storeId, 0, 0, false, {}});
    return &q.peers.back();
}

void SendRelayPacket(const RollbackRelayQueue& q, const RollbackRelayQueue::Peer& peer, const RollbackRelayQueue::Slot& slot)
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
    // The payload area goes out at full size whatever the length says, because the receiver
    // accepts packets of exactly one size.
    b.Put(slot.payload, kRelayPayloadBytes);
    // The packet goes to the peer's storefront user.
    SendPacketTo(peer.storeId, b);
}

}  // namespace

bool HasRelayStorePeer(uint64_t storeId)
{
    RollbackRelayStore& s = GetRollbackRelayStore();
    std::lock_guard lock(s.mutex);
    return FindStorePeer(s, storeId, false) != nullptr;
}

bool StoreRelayRequest(uint64_t storeId, uint32_t request, const uint8_t* payload, uint32_t length, uint32_t further,
                       uint32_t message)
{
    RollbackRelayStore& s = GetRollbackRelayStore();
    std::lock_guard lock(s.mutex);
    RollbackRelayStore::Peer* peer = FindStorePeer(s, storeId, true);
    return peer && payload && StoreLocked(*peer, request, payload, length, further, message);
}

// Asking about an unknown sender adds it to the store. The 0 given when that fails looks the same
// as a peer still at request 0.
uint32_t GetRelayStoreCurrent(uint64_t storeId)
{
    RollbackRelayStore& s = GetRollbackRelayStore();
    std::lock_guard lock(s.mutex);
    const RollbackRelayStore::Peer* peer = FindStorePeer(s, storeId, true);
    return peer ? peer->current : 0;
}

size_t RelayStoredMessageCount(uint64_t storeId, uint32_t request)
{
    RollbackRelayStore& s = GetRollbackRelayStore();
    std::lock_guard lock(s.mutex);
    RollbackRelayStore::Peer* peer = FindStorePeer(s, storeId, false);
    if (!peer) return 0;
    // Uses find because indexing the map would create an empty request just by asking.
    auto it = peer->requests.find(request);
    return it == peer->requests.end() ? 0 : it->second.items.size();
}

// Drops finished requests in order and stops at the first gap. With the current request at 5, and
// 5 and 6 complete but 7 not, a peer that advances ends at 7. One that does not advance loses
// request 5 and stays at 5.
void AdvanceRelayStore()
{
    RollbackRelayStore& s = GetRollbackRelayStore();
    std::lock_guard lock(s.mutex);
    for (RollbackRelayStore::Peer& p : s.peers) {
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
    RollbackRelayStore& s = GetRollbackRelayStore();
    std::lock_guard lock(s.mutex);
    s.peers.clear();
}

void HandleGgpoDataRequest(ReceivedPacket& p)
{
    uint32_t request = 0, message = 0, acknowledged = 0, length = 0, further = 0;
    // The exact size is checked before anything is read: one filler byte, five words and the full
    // payload area. The cursor then stands at the payload, with all its bytes present.
    if (p.Remaining() != 1 + 5 * 4 + kRelayPayloadBytes || !p.Skip(1) || !p.ReadU32(&request) || !p.ReadU32(&message) ||
        !p.ReadU32(&acknowledged) || !p.ReadU32(&length) || !p.ReadU32(&further)) {
        return DropPacket(p, "relay request of the wrong length");
    }
    bool answer = false;
    uint32_t current = 0;
    {
        // The store's lock ends with this block, before the next call takes the queue's, so the
        // two are not held together here.
        RollbackRelayStore& s = GetRollbackRelayStore();
        std::lock_guard lock(s.mutex);
        if (RollbackRelayStore::Peer* peer = FindStorePeer(s, p.sender, true)) {
            answer = StoreLocked(*peer, request, p.Cursor(), length, further, message);
            current = peer->current;
        }
    }
    // Done even when no answer follows, so a refused request still passes on how far the sender
    // has got.
    SetRelayPeerWords(p.sender, current, acknowledged);
    // Silence makes the sender try again: its slot stays in use and is resent when its countdown
    // runs out.
    if (!answer) return;
    PacketBuffer b;
    b.PutU8(kPacketGgpoDataRequestResponse);
    b.PutU8(0);
    // Request and message are echoed because AcknowledgeRelayAnswer finds the slot by this pair.
    b.PutU32(request);
    b.PutU32(message);
    SendPacketToSource(p, b);
}

bool FindOrCreateRelayPeer(uint64_t storeId)
{
    RollbackRelayQueue& q = GetRollbackRelayQueue();
    std::lock_guard lock(q.mutex);
    return FindQueuePeer(q, storeId, true) != nullptr;
}

RelayPeerWords GetRelayPeerWords(uint64_t storeId)
{
    RollbackRelayQueue& q = GetRollbackRelayQueue();
    std::lock_guard lock(q.mutex);
    const RollbackRelayQueue::Peer* peer = FindQueuePeer(q, storeId, false);
    if (!peer) return {};
    // The leading true marks a peer that was found; an unknown one gets the default words.
    return {true, peer->acknowledged, peer->second, peer->stopped};
}

void StopRelayPeerById(uint64_t storeId)
{
    RollbackRelayQueue& q = GetRollbackRelayQueue();
    std::lock_guard lock(q.mutex);
    if (RollbackRelayQueue::Peer* peer = FindQueuePeer(q, storeId, false)) {
        // The peer stays in the table as stopped. Removing it would let the next lookup create a
        // fresh one that sends again.
        peer->stopped = true;
        peer->items.clear();
    }
}

void SetRelayPeerWords(uint64_t storeId, uint32_t acknowledged, uint32_t second)
{
    RollbackRelayQueue& q = GetRollbackRelayQueue();
    std::lock_guard lock(q.mutex);
    if (RollbackRelayQueue::Peer* peer = FindQueuePeer(q, storeId, true)) {
        peer->acknowledged = acknowledged;
        peer->second = second;
    }
}

void AcknowledgeRelayAnswer(uint64_t storeId, uint32_t request, uint32_t message)
{
    RollbackRelayQueue& q = GetRollbackRelayQueue();
    std::lock_guard lock(q.mutex);
    RollbackRelayQueue::Peer* peer = FindQueuePeer(q, storeId, true);
    if (!peer || peer->stopped) return;
    for (RollbackRelayQueue::Item& item : peer->items) {
        if (!item.inUse) continue;
        for (RollbackRelayQueue::Slot& slot : item.slots) {
            // Both numbers must match, since several messages can belong to one request.
            if (!slot.inUse || slot.request != request || slot.message != message) continue;
            slot = RollbackRelayQueue::Slot();
            // An item is freed with its last slot; while another slot waits for its answer, the
            // item stays in use.
            if (std::none_of(item.slots.begin(), item.slots.end(), [](const RollbackRelayQueue::Slot& s) { return s.inUse; })) {
                item = RollbackRelayQueue::Item();
            }
            return;
        }
    }
}

// Has to be called regularly, as the countdown runs in calls and not in time. A slot at 0 is sent
// at once and set to 10, so one sent in call 1 goes out again in call 11 unless it is freed first.
void StepRelayQueue()
{
    RollbackRelayQueue& q = GetRollbackRelayQueue();
    std::lock_guard lock(q.mutex);
    for (RollbackRelayQueue::Peer& peer : q.peers) {
        if (peer.stopped) continue;
        for (RollbackRelayQueue::Item& item : peer.items) {
            if (!item.inUse) continue;
            for (RollbackRelayQueue::Slot& slot : item.slots) {
                if (!slot.inUse) continue;
                if (slot.countdown > 0) --slot.countdown;
                if (slot.countdown != 0) continue;
                SendRelayPacket(q, peer, slot);
                // Restarted even if the send was skipped, for instance because the packet kind was
                // neither 0 nor 1.
                slot.countdown = 10;
            }
            if (item.message < peer.acknowledged) item = RollbackRelayQueue::Item();
        }
    }
}

// Forgets the stopped marks along with the peers, so an id that was stopped can be created anew
// and sent to again.
void ResetRelayTable()
{
    RollbackRelayQueue& q = GetRollbackRelayQueue();
    std::lock_guard lock(q.mutex);
    q.peers.clear();
}
