// Peer signaling of the session layer on top of the storefront: contact over the message service
// (channels 2 and 3, pumped by the session manager), signaling requests and replies over packets
// (channels 10 and 11), a two-stage ping test (channels 20 to 23), and round-trip estimates from
// the ping locations published in lobby data. Everything runs on the game thread from the network
// hub's per-frame update.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/storefront/steamsession.h"

// Packet channels of the session layer.
enum : int32_t {
    kSignalingRequestChannel = 10,
    kSignalingReplyChannel = 11,
    kPingRequestChannel = 20,
    kPingReplyChannel = 21,
    kPingSecondRequestChannel = 22,
    kPingSecondReplyChannel = 23,
};

// The session layer's event sink. In event order: E1 a signaling event, E2 a notice that a peer
// was lost, E3 a peer asked to connect, E4-E6 the connection events 0 (dead), 1 (established) and
// 2 (activated). The id is the one passed with the event (the entered lobby for signaling packets,
// the contact id for messages), the peer the other user's storefront id.
class CSessionSignalingManagerCallbackFuncs {
public:
    virtual ~CSessionSignalingManagerCallbackFuncs() = default;
    virtual void OnSignalingEvent() {}
    virtual void OnSignalingNotice(uint64_t context, uint64_t peer) { (void)context, (void)peer; }
    virtual void OnConnectionRequested(uint64_t context, uint64_t id, uint64_t peer) { (void)context, (void)id, (void)peer; }
    virtual void OnConnectionDead(uint64_t context, uint64_t id, uint64_t peer) { (void)context, (void)id, (void)peer; }
    virtual void OnConnectionEstablished(uint64_t context, uint64_t id, uint64_t peer) { (void)context, (void)id, (void)peer; }
    virtual void OnConnectionActivated(uint64_t context, uint64_t id, uint64_t peer) { (void)context, (void)id, (void)peer; }
};

class CSessionSignalingManager : public SteamSessionManager::ConnectionEventListener {
public:
    ~CSessionSignalingManager() override;
    void OnMessageReceived(const host::store::ReceivedMessage& message) override;
    void OnPeerContacted(SteamNetworkingIdentity identity) override;
    // Context events 240 (peer contacted), 241 (peer lost), 242 (refresh); connection events 0-2.
    void OnContextEvent(int32_t event, uint64_t id, uint64_t peer);
    void OnConnectionEvent(int32_t event, uint64_t id, uint64_t peer);

    CSessionSignalingManagerCallbackFuncs* sink = nullptr;
    // 32 (low word 32, high word 0) is the unset value of both ids.
    uint64_t contextId = 32;
    uint64_t peerId = 32;
    uint32_t state = 32;

private:
    uint64_t ownId_ = 0;
};

int32_t RegisterSignalingManager(CSessionSignalingManager* manager, CSessionSignalingManagerCallbackFuncs* sink);
// 0 when the manager was registered (its context id equals the enabled word), else -1.
int32_t UnregisterSignalingManager(CSessionSignalingManager* manager);
void ResetSignalingManager(CSessionSignalingManager* manager);
[[nodiscard]] bool IsSignalingRegistered();

bool SendSignalingRequest(uint64_t peer);
// Reads one 32-byte signaling packet of the channel when the session manager's signaling flag is
// set, reports it to the handlers and stores its sender.
bool ReadSignalingPacket(int32_t channel, uint64_t* sender);
// Once a frame: answers signaling requests, takes one reply, then pumps the ping tests.
void PumpSignaling();

// Ping tests. The result record: two zero words, the caller's two words and the delay.
struct PingTestResult {
    int32_t zero[2] = {};
    uint32_t callerWords[2] = {};
    int32_t delayUs = 0;
};
// status 0 with the result, or -1 (failure) without one.
using PingTestHandler = std::function<void(int32_t status, const PingTestResult* result)>;
// -1 when a test to the peer runs already, or when the probe could not be sent (the handler then
// hears the failure at once); 0 otherwise. The owner lets CancelPingTests drop its entries.
int32_t StartPingTest(uint32_t callerWord0, uint32_t callerWord1, uint64_t peer, const void* owner, PingTestHandler handler);
[[nodiscard]] bool IsPingTestRunning(uint64_t peer);
void CancelPingTests(const void* owner);
[[nodiscard]] size_t PingTestCount();
void PumpPingTests();
// Milliseconds of the ping tests' clock; a test may install its own (none: the host timer).
uint32_t SignalingTimeMs();
void SetSignalingClock(std::function<uint32_t()> clock);

// Peer information: kind 254 answers the peer's id as its address, kind 255 the estimated round
// trip in microseconds (0 when there is no estimate). -1 when the information is unavailable: an
// unknown kind, or a round trip asked without the storefront's networking.
enum : int32_t { kPeerInfoAddress = 254, kPeerInfoRoundTrip = 255 };
int32_t QueryPeerInfo(uint64_t peer, int32_t kind, uint64_t* result);
uint64_t EstimatePingToPeer(uint64_t peer);
// (p - 28 when above 1, else 1) x 1000 microseconds; 0 for p of 0 or less.
uint32_t PingEstimateMicroseconds(int32_t milliseconds);

// Waits until the relay network is current (the wait may be ended by the condition), then
// publishes the local ping location as lobby data (when asked) and own member data. -9993 when
// the storefront has no location.
int32_t PublishOwnPingLocation(uint64_t lobby, bool asLobbyData);

// The session layer's record of one remote peer.
struct CSignalingPeerRecord {
    enum : int32_t { kNone = 0, kPending = 1, kActivated = 2, kEstablished = 3, kDead = 4, kFailed = 5 };
    int32_t state = 0;
    int32_t word = 0;
    uint8_t address[16] = {};
    uint64_t peerId = 32;
    uint64_t connectionId = 32;
    uint64_t contactId = 32;
    uint8_t results[16] = {};

    void Reset() { *this = CSignalingPeerRecord(); }
};
// Resets the record and contacts the peer named by the address block's first 8 bytes; false
// (state 5) when the address names no user.
bool InitSignalingPeerState(CSignalingPeerRecord* record, const uint8_t (&address)[16]);
void OnSignalingPeerActivated(CSignalingPeerRecord* record, uint64_t connectionId);
void OnSignalingPeerEstablished(CSignalingPeerRecord* record);
void OnSignalingPeerDead(CSignalingPeerRecord* record);
uint64_t GetPeerRoundTrip(const CSignalingPeerRecord& record);
