/*
 * Tells peers about each other with small packets and measures the delay between them. The session
 * layer holds the shared state: the registry with the handlers of the registered manager, the
 * clock and the list of running ping tests. PumpSignaling() has to be called regularly, since it
 * reads the packets, passes arrivals through the registry to the manager's sink, and moves the
 * ping tests on. Separately, delays can be estimated without any packets from published ping
 * locations, and peer records follow a contact from pending to established, failed or dead.
 */
#include "platform/sessions/signaling.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "host/storefront_client.h"
#include "host/timer.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/sessions/sessionlayer.h"

namespace {

// Every packet sent here has exactly this size, and the readers act on no other size except to
// fail a running ping test.
constexpr uint32_t kPacketBytes = 32;
// Counted in calls of PumpPingTests(), not in time: at 60 calls a second, 600 is about ten
// seconds.
constexpr int32_t kFirstReplyFrames = 600;

host::store::Client* SignalingClient()
{
    return GetStorefrontClient();
}

bool SendPacket(uint64_t to, const uint8_t* data, int32_t channel)
{
    host::store::Client* client = SignalingClient();
    return client && client->SendP2PPacket(to, data, kPacketBytes, host::store::kReliable, channel);
}

// Reads the next packet of the channel: its size (0 when none waits) and sender. A packet larger
// than 32 bytes is dropped by the read and reported with its size.
uint32_t ReadPacket(int32_t channel, uint8_t (&buffer)[kPacketBytes], uint64_t* sender)
{
    host::store::Client* client = SignalingClient();
    uint32_t size = 0;
    if (client == nullptr || !client->IsP2PPacketAvailable(&size, channel)) return 0;
    *sender = 0;
    // Cleared again so that a read that fails without setting the size is reported as 0, no
    // packet.
    size = 0;
    client->ReadP2PPacket(buffer, kPacketBytes, &size, sender, channel);
    return size;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Registry and the signaling manager

CSessionSignalingManager::~CSessionSignalingManager()
{
    if (UnregisterSignalingManager(this) == 0) GetSteamSessionManager().RemoveConnectionListener(this);
}

void CSessionSignalingManager::OnMessageReceived(const host::store::ReceivedMessage& message)
{
    if (sink == nullptr) return;
    uint64_t contact = 0;
    const CSteamLobby entered(GetSteamSessionManager().EnteredLobby());
    const auto location = entered.GetMemberPingLocation(message.sender);
    // The contact is the entered lobby when the sender has published a ping location there,
    // otherwise the user's own id.
    contact = location && !location->empty() ? entered.Id() : GetSteamSessionManager().GetOwnUserId();
    sink->OnSignalingEvent();
    sink->OnConnectionActivated(contextId, contact, message.sender);
    sink->OnConnectionEstablished(contextId, contact, message.sender);
}

void CSessionSignalingManager::OnPeerContacted(SteamNetworkingIdentity identity)
{
    if (sink == nullptr) return;
    // The own id is looked up at the first contact and kept; as long as it is 0, the next contact
    // asks again.
    if (ownId_ == 0) ownId_ = GetSteamSessionManager().GetOwnUserId();
    // Only identity type 16 is read as a steamId; for other types the sink gets peer 0.
    sink->OnConnectionRequested(contextId, ownId_, identity.type == 16 ? identity.steamId : 0);
}

void CSessionSignalingManager::OnContextEvent(int32_t event, uint64_t id, uint64_t peer)
{
    if (sink == nullptr) return;
    switch (event) {
    case 240: sink->OnConnectionRequested(contextId, id, peer); break;
    case 241: sink->OnSignalingNotice(contextId, peer); break;
    case 242: sink->OnSignalingEvent(); break;
    default: break;
    }
}

void CSessionSignalingManager::OnConnectionEvent(int32_t event, uint64_t id, uint64_t peer)
{
    if (sink == nullptr) return;
    switch (event) {
    case 0: sink->OnConnectionDead(contextId, id, peer); break;
    case 1: sink->OnConnectionEstablished(contextId, id, peer); break;
    case 2: sink->OnConnectionActivated(contextId, id, peer); break;
    default: break;
    }
}

int32_t RegisterSignalingManager(CSessionSignalingManager* manager, CSessionSignalingManagerCallbackFuncs* sink)
{
    // Drops an earlier registration of this same manager first, so its listener is not added
    // twice.
    ResetSignalingManager(manager);
    SignalingRegistry& r = GetSessionLayer().registry;
    r.spare = [](uint32_t, int32_t, uint64_t, uint64_t) {};
    // The handlers keep the bare manager pointer, so the manager has to outlive its registration.
    r.contextEvent = [manager](uint32_t, int32_t event, uint64_t id, uint64_t peer) { manager->OnContextEvent(event, id, peer); };
    r.connectionEvent = [manager](uint32_t, int32_t event, uint64_t id, uint64_t peer) {
        manager->OnConnectionEvent(event, id, peer);
    };
    r.enabled = 1;
    // Must equal r.enabled, because UnregisterSignalingManager() compares the two to recognise the
    // registered manager.
    manager->contextId = 1;
    GetSteamSessionManager().AddConnectionListener(manager);
    manager->sink = sink;
    return 0;
}

int32_t UnregisterSignalingManager(CSessionSignalingManager* manager)
{
    SignalingRegistry& r = GetSessionLayer().registry;
    if (r.enabled == 0 || manager->contextId != r.enabled) return -1;
    r.spare = nullptr;
    r.contextEvent = nullptr;
    r.connectionEvent = nullptr;
    r.enabled = 0;
    // 32 does not match the 1 of an active registration, so a second call for this manager returns
    // -1 and leaves the registry alone.
    manager->contextId = 32;
    GetSteamSessionManager().RemoveConnectionListener(manager);
    return 0;
}

void ResetSignalingManager(CSessionSignalingManager* manager)
{
    manager->peerId = 32;
    manager->state = 32;
    UnregisterSignalingManager(manager);
    manager->sink = nullptr;
}

bool IsSignalingRegistered()
{
    return GetSessionLayer().registry.enabled != 0;
}

// ---------------------------------------------------------------------------------------------
// Signaling packets

bool SendSignalingRequest(uint64_t peer)
{
    // The receiver does not read the content: only the arrival counts.
    const uint8_t packet[kPacketBytes] = {};
    return SendPacket(peer, packet, kSignalingRequestChannel);
}

bool ReadSignalingPacket(int32_t channel, uint64_t* sender)
{
    SteamSessionManager& manager = GetSteamSessionManager();
    host::store::Client* client = SignalingClient();
    uint32_t size = 0;
    // While signaling is disabled the packets are left in the channel, not read and thrown away.
    if (!manager.IsSignalingEnabled() || client == nullptr || !client->IsP2PPacketAvailable(&size, channel)) return false;
    uint8_t packet[kPacketBytes];
    uint64_t from = 0;
    size = 0;
    if (!client->ReadP2PPacket(packet, kPacketBytes, &size, &from, channel) || size != kPacketBytes) return false;
    SignalingRegistry& r = GetSessionLayer().registry;
    const uint64_t lobby = manager.EnteredLobby();
    // Handlers may unregister the manager while they run: each is copied before its call.
    if (auto handler = r.contextEvent) handler(r.enabled, 240, lobby, from);
    // The registry is looked at again before each call, so once a handler unregisters the manager
    // the remaining steps are skipped. The sink otherwise sees requested, event, activated,
    // established, in that order.
    if (auto handler = r.contextEvent) handler(r.enabled, 242, lobby, from);
    if (auto handler = r.connectionEvent) handler(r.enabled, 2, lobby, from);
    if (auto handler = r.connectionEvent) handler(r.enabled, 1, lobby, from);
    if (sender) *sender = from;
    return true;
}

void PumpSignaling()
{
    if (GetSessionLayer().registry.connectionEvent) {
        uint64_t sender = 0;
        // At most one request and one reply are handled per call. A request is answered but a
        // reply is not, which keeps two peers from answering each other forever.
        if (ReadSignalingPacket(kSignalingRequestChannel, &sender)) {
            const uint8_t reply[kPacketBytes] = {};
            SendPacket(sender, reply, kSignalingReplyChannel);
        }
        ReadSignalingPacket(kSignalingReplyChannel, &sender);
    }
    // Runs without a registered manager too, so ping requests from others are still echoed.
    PumpPingTests();
}

// ---------------------------------------------------------------------------------------------
// Ping tests

uint32_t SignalingTimeMs()
{
    const auto& clock = GetSessionLayer().clock;
    // Without a clock of its own the session layer falls back to the host timer, so setting an
    // empty clock restores that timer.
    return clock ? clock() : host::TimeGetTime();
}

void SetSignalingClock(std::function<uint32_t()> clock)
{
    GetSessionLayer().clock = std::move(clock);
}

bool IsPingTestRunning(uint64_t peer)
{
    const auto& tests = GetSessionLayer().pingTests;
    return std::any_of(tests.begin(), tests.end(), [peer](const PingTestEntry& e) { return e.peer == peer; });
}

size_t PingTestCount()
{
    return GetSessionLayer().pingTests.size();
}

void CancelPingTests(const void* owner)
{
    // Cancelled tests vanish without a call to their handlers, so an owner can cancel before it
    // goes away.
    std::erase_if(GetSessionLayer().pingTests, [owner](const PingTestEntry& e) { return e.owner == owner; });
}

int32_t StartPingTest(uint32_t callerWord0, uint32_t callerWord1, uint64_t peer, const void* owner, PingTestHandler handler)
{
    // Replies are matched by sender alone, so there can be one test per peer. This refusal does
    // not call the handler, unlike a failed send below, although both return -1.
    if (IsPingTestRunning(peer)) return -1;
    PingTestEntry entry;
    entry.handler = std::move(handler);
    entry.owner = owner;
    entry.peer = peer;
    entry.countdown = kFirstReplyFrames;
    bytes::StoreU32LE(entry.payload, callerWord0);
    bytes::StoreU32LE(entry.payload + 4, callerWord1);
    bytes::StoreU32LE(entry.payload + 8, uint32_t(peer));
    bytes::StoreU32LE(entry.payload + 12, uint32_t(peer >> 32));
    // Bytes 16 to 19 hold the send time. The peer echoes the packet unchanged, so the time comes
    // back in this side's own clock and the two clocks need not agree.
    bytes::StoreU32LE(entry.payload + 16, SignalingTimeMs());
    if (!SendPacket(peer, entry.payload, kPingRequestChannel)) {
        if (entry.handler) entry.handler(-1, nullptr);
        return -1;
    }
    GetSessionLayer().pingTests.push_back(std::move(entry));
    return 0;
}

namespace {

// Takes the test of the peer out of the list (keeping the others' order) and calls its handler.
void EndPingTest(uint64_t peer, int32_t status, const PingTestResult* result)
{
    auto& tests = GetSessionLayer().pingTests;
    auto it = std::find_if(tests.begin(), tests.end(), [peer](const PingTestEntry& e) { return e.peer == peer; });
    if (it == tests.end()) return;
    // The handler is moved out and the entry erased before the call, so the handler may start a
    // new test for the same peer or cancel others.
    PingTestHandler handler = std::move(it->handler);
    tests.erase(it);
    if (handler) handler(status, result);
}

// Answers every 32-byte request waiting on the channel on the reply channel.
void EchoRequests(int32_t channel, int32_t replyChannel)
{
    uint8_t packet[kPacketBytes];
    uint64_t sender = 0;
    for (uint32_t size; (size = ReadPacket(channel, packet, &sender)) != 0;) {
        // The same bytes go back; a packet of another size is taken off the channel without an
        // answer.
        if (size == kPacketBytes) SendPacket(sender, packet, replyChannel);
    }
}

}  // namespace

void PumpPingTests()
{
    auto& tests = GetSessionLayer().pingTests;
    uint8_t packet[kPacketBytes];
    uint64_t sender = 0;

    EchoRequests(kPingRequestChannel, kPingReplyChannel);
    for (uint32_t size; (size = ReadPacket(kPingReplyChannel, packet, &sender)) != 0;) {
        auto it = std::find_if(tests.begin(), tests.end(), [&](const PingTestEntry& e) { return e.peer == sender; });
        // A reply from a peer without a running test is read and ignored.
        if (it == tests.end()) continue;
        if (size != kPacketBytes) {
            EndPingTest(sender, -1, nullptr);
            continue;
        }
        // The first reply came: no time limit from here on. The second stage starts from now.
        it->countdown = -1;
        // The send time is replaced, so the measured delay covers only the second round trip, not
        // the first.
        bytes::StoreU32LE(packet + 16, SignalingTimeMs());
        bytes::StoreU32LE(packet + 20, 0);
        std::memcpy(it->payload, packet, kPacketBytes);
        SendPacket(sender, packet, kPingSecondRequestChannel);
    }
    EchoRequests(kPingSecondRequestChannel, kPingSecondReplyChannel);
    for (uint32_t size; (size = ReadPacket(kPingSecondReplyChannel, packet, &sender)) != 0;) {
        if (!IsPingTestRunning(sender)) continue;
        if (size != kPacketBytes) {
            EndPingTest(sender, -1, nullptr);
            continue;
        }
        PingTestResult result;
        result.callerWords[0] = bytes::LoadU32LE(packet);
        result.callerWords[1] = bytes::LoadU32LE(packet + 4);
        // Unsigned subtraction stays right when the millisecond clock wraps: a start of 0xFFFFFFF6
        // and an end of 10 give 20.
        const uint32_t elapsed = SignalingTimeMs() - bytes::LoadU32LE(packet + 16);
        // Half the round trip, in microseconds, halved in whole milliseconds first: 80 ms and 81
        // ms both give 40000, and 1 ms gives 0.
        result.delayUs = int32_t(elapsed / 2 * 1000u);
        // The result lives on this stack frame, so a handler must copy what it wants to keep.
        EndPingTest(sender, 0, &result);
    }

    // Time-outs of the first reply; handlers run after the list is settled.
    std::vector<PingTestHandler> failed;
    for (auto it = tests.begin(); it != tests.end();) {
        if (it->countdown == -1) {
            // Tests in the second stage are passed over by the countdown.
            ++it;
        } else if (it->countdown == 0) {
            failed.push_back(std::move(it->handler));
            it = tests.erase(it);
        } else {
            // A countdown of 600 reaches 0 in the 600th call, and the next call fails the test if
            // no reply came.
            --it->countdown;
            ++it;
        }
    }
    // A handler may start or cancel tests, which would change the list under the loop above; that
    // is why they were collected.
    for (auto& handler : failed) {
        if (handler) handler(-1, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Estimates and peer records

uint32_t PingEstimateMicroseconds(int32_t milliseconds)
{
    // 0 stands for no estimate. Known values lose 28 ms but stay at 1 ms or more: 40 gives 12000,
    // while 29 and 5 both give 1000.
    if (milliseconds <= 0) return 0;
    return uint32_t(milliseconds - 28 > 1 ? milliseconds - 28 : 1) * 1000u;
}

int32_t QueryPeerInfo(uint64_t peer, int32_t kind, uint64_t* result)
{
    if (kind == kPeerInfoAddress) {
        *result = peer;
        // The peer's id is its own address here, so this kind needs neither a client nor a lobby.
        return 0;
    }
    if (kind != kPeerInfoRoundTrip) return -1;
    *result = 0;
    SteamSessionManager& manager = GetSteamSessionManager();
    host::store::Client* client = SignalingClient();
    if (client == nullptr) return -1;
    std::string location;
    const CSteamLobby entered(manager.EnteredLobby());
    // Inside a lobby only the member's own location counts. Outside, the peer is looked for as the
    // owner of a lobby from the last search, whose data carries the location.
    if (entered.IsLobby()) {
        location = entered.GetMemberPingLocation(peer).value_or(std::string());
    } else {
        for (int32_t i = 0; i < manager.FoundCount(); ++i) {
            const CSteamLobby found(manager.GetLobbyByIndex(i));
            if (found.GetOwnerId() == peer) {
                location = found.GetData(kRoomPingLocationKey);
                break;
            }
        }
    }
    // An unknown location is not an error: the status is 0 and the estimate stays 0.
    if (location.empty()) return 0;
    const int32_t ms = client->EstimatePingTimeFromLocalHost(location);
    *result = PingEstimateMicroseconds(ms);
    return 0;
}

uint64_t EstimatePingToPeer(uint64_t peer)
{
    uint64_t result = 0;
    // The status is dropped, so a result of 0 can mean a missing client as well as an unknown
    // location.
    QueryPeerInfo(peer, kPeerInfoRoundTrip, &result);
    return result;
}

int32_t PublishOwnPingLocation(uint64_t lobby, bool asLobbyData)
{
    host::store::Client* client = SignalingClient();
    if (client == nullptr) return -9993;
    const std::string location = client->GetLocalPingLocation();
    // The longest location accepted is 1023 characters.
    if (location.empty() || location.size() >= 1024) return -9993;
    const CSteamLobby target(lobby);
    // This is the copy QueryPeerInfo() reads for peers who have found the lobby but not entered
    // one; the member copy below serves those inside.
    if (asLobbyData) target.SetData(kRoomPingLocationKey, location);
    target.SetOwnPingLocation(location);
    return 0;
}

bool InitSignalingPeerState(CSignalingPeerRecord* record, const uint8_t (&address)[16])
{
    record->Reset();
    // The id is stored low word first: words 0x00000002 and 0x01100001 give 0x0110000100000002.
    // The last eight bytes are not part of it.
    const uint64_t peer = uint64_t(bytes::LoadU32LE(address)) | (uint64_t(bytes::LoadU32LE(address + 4)) << 32);
    if (!host::store::IsUserId(peer)) {
        record->state = CSignalingPeerRecord::kFailed;
        return false;
    }
    record->peerId = peer;
    GetSteamSessionManager().PingUser(peer, &record->contactId);
    // A record that is activated or established after PingUser() keeps that state instead of
    // falling back to pending.
    if (record->state != CSignalingPeerRecord::kActivated && record->state != CSignalingPeerRecord::kEstablished) {
        record->state = CSignalingPeerRecord::kPending;
    }
    std::memcpy(record->address, address, sizeof record->address);
    return true;
}

void OnSignalingPeerActivated(CSignalingPeerRecord* record, uint64_t connectionId)
{
    record->connectionId = connectionId;
    record->state = CSignalingPeerRecord::kActivated;
}

void OnSignalingPeerEstablished(CSignalingPeerRecord* record)
{
    uint64_t address = 0;
    // The address is the peer id itself, so this fails when the record holds no valid user id,
    // such as after a failed InitSignalingPeerState().
    if (QueryPeerInfo(record->peerId, kPeerInfoAddress, &address) != 0 || !host::store::IsUserId(address)) {
        record->state = CSignalingPeerRecord::kFailed;
        return;
    }
    std::memset(record->results, 0, sizeof record->results);
    bytes::StoreU32LE(record->results, uint32_t(address));
    bytes::StoreU32LE(record->results + 4, uint32_t(address >> 32));
    bytes::StoreU32LE(record->results + 8, 5);  // address type 5: a storefront id
    record->state = CSignalingPeerRecord::kEstablished;
}

void OnSignalingPeerDead(CSignalingPeerRecord* record)
{
    // Only the state changes; the ids, address and results stay readable.
    record->state = CSignalingPeerRecord::kDead;
}

uint64_t GetPeerRoundTrip(const CSignalingPeerRecord& record)
{
    // An estimate in microseconds from ping locations, 0 when unknown; no packet is sent and ping
    // test results are not used.
    return EstimatePingToPeer(record.peerId);
}
