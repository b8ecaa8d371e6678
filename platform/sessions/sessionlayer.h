// The session layer's state of one online context: the lobby session manager, the pending-join
// record, the signaling registry and the running ping tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sessions/signaling.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/storefront/steamsession.h"

class CNetwork;
class CSignalingP2PPingManager;

struct PendingLobbyJoin {
    std::atomic<bool> joinRequested{false};
    std::atomic<bool> lobbyPending{false};
    std::atomic<uint64_t> textLobby{0};
    std::atomic<uint64_t> compareLobby{0};
    char text[60] = {};
};

struct SignalingRegistry {
    // Handlers of the registered manager: (enabled word, event, id, peer).
    using Handler = std::function<void(uint32_t enabled, int32_t event, uint64_t id, uint64_t peer)>;
    Handler spare;
    Handler contextEvent;
    Handler connectionEvent;
    uint32_t enabled = 0;
    uint8_t activation[24] = {};
};

struct PingTestEntry {
    PingTestHandler handler;
    const void* owner = nullptr;
    uint64_t peer = 0;
    int32_t countdown = 600;
    uint8_t payload[32] = {};
};

struct SessionLayerState {
    SteamSessionManager manager;
    PendingLobbyJoin pending;
    SignalingRegistry registry;
    std::vector<PingTestEntry> pingTests;
    std::function<uint32_t()> clock;
    // Made on first use by its own unit (GetSignalingP2PPingManager), so the layer holds it
    // without including it.
    OnlineContextPart<CSignalingP2PPingManager> pingManager;
    // The network hub, made on first use (GetNetwork); it goes first when the layer ends. The unit
    // that makes it gives the deleter, so the layer's owner ends it without knowing the hub.
    using NetworkOwner = std::unique_ptr<CNetwork, void (*)(CNetwork*)>;
    NetworkOwner network{nullptr, nullptr};

    SessionLayerState() = default;
    ~SessionLayerState() = default;
    SessionLayerState(const SessionLayerState&) = delete;
    SessionLayerState& operator=(const SessionLayerState&) = delete;
};

SessionLayerState& GetSessionLayer();
