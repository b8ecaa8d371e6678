// Measures the delay to one chosen peer (the owner of a session found in a search): a signaling
// connection to the peer is opened, and once it is up the peer's published ping location gives
// the delay. While this user owns a game session it also keeps up to 32 peers that asked to
// connect, forgetting them when their connection fails or after 300 ticks. Tick runs once a frame.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/sessions/signaling.h"

class CGameSessionJoinedRoomManager;

// Signaling events about peers other than the joined session's members.
class CSessionManagerSignalingP2PCallbackFuncs {
public:
    virtual ~CSessionManagerSignalingP2PCallbackFuncs() = default;
    virtual void OnSignalingNotice(uint64_t context, uint64_t peer) = 0;
    virtual void OnConnectionRequested(uint64_t context, uint64_t peer, const uint8_t (&address)[16]) = 0;
    virtual void OnConnectionDead(uint64_t context, uint64_t peer) = 0;
    virtual void OnConnectionEstablished(uint64_t context, uint64_t peer) = 0;
    virtual void OnConnectionActivated(uint64_t context, uint64_t peer, uint64_t connectionId) = 0;
};

class CSignalingP2PPingManager : public CSessionManagerSignalingP2PCallbackFuncs {
public:
    static constexpr int kPeers = 32;
    static constexpr int32_t kTickLimit = 300;

    CSignalingP2PPingManager() { ClearState(); }
    ~CSignalingP2PPingManager() override
    {
        std::lock_guard lock(mutex_);
        ClearAllLocked();
    }

    void Bind(CSessionSignalingManager* signaling, CGameSessionJoinedRoomManager* joinedRoom);
    void ClearAll();
    void ClearState();
    // The network session reset: measurement, phase, target and peers cleared; the bindings stay.
    void ResetSession();
    bool StartMeasurement(const uint8_t (&address)[16]);
    bool IsMeasurementSettled();
    void GetMeasurement(int32_t* delay, int32_t* quality);
    void Tick();

    void OnSignalingNotice(uint64_t context, uint64_t peer) override;
    void OnConnectionRequested(uint64_t context, uint64_t peer, const uint8_t (&address)[16]) override;
    void OnConnectionDead(uint64_t context, uint64_t peer) override;
    void OnConnectionEstablished(uint64_t context, uint64_t peer) override;
    void OnConnectionActivated(uint64_t context, uint64_t peer, uint64_t connectionId) override;

    // Read by callers once the measurement has settled.
    uint16_t generation = 0;
    int32_t measurementState = 0;  // 0 idle, 1 running, 2 ended
    int32_t measurementError = 0;
    uint8_t resultValid = 0;
    int32_t delay = 0;
    int32_t loss = 0;
    int32_t phase = 0;  // 0 idle, 1 waiting, 2 established, 3 dead, 4 failed
    int32_t phaseError = 0;
    int32_t phaseCounter = 0;
    CSignalingPeerRecord target;
    CSignalingPeerRecord peers[kPeers];
    int32_t peerCounters[kPeers] = {};

private:
    void ClearAllLocked();
    void ClearStateLocked();
    // The last measurement's result, and every peer's record and counter.
    void ClearMeasurementLocked();
    void ClearPeersLocked();
    void FailMeasurement();
    CSignalingPeerRecord* FindPeer(uint64_t peer);

    std::mutex mutex_;
    CSessionSignalingManager* signaling_ = nullptr;
    CGameSessionJoinedRoomManager* joinedRoom_ = nullptr;
};

// The program's ping manager (one per online context).
CSignalingP2PPingManager& GetSignalingP2PPingManager();
