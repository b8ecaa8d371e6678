/*
 * Runs one delay measurement at a time and keeps a small table of peers that asked to connect.
 * StartMeasurement arms the target, the signaling callbacks only record what happened to a
 * connection, and Tick turns those records into a result, a failure or a freed slot. All of this
 * state is guarded by mutex_, which is not recursive: public methods take it, while the Locked
 * helpers, FailMeasurement and FindPeer expect it to be held already.
 */
#include "platform/sessions/pingmanager.h"

#include "platform/sessions/joinedroom.h"
#include "platform/sessions/sessionlayer.h"

void CSignalingP2PPingManager::Bind(CSessionSignalingManager* signaling, CGameSessionJoinedRoomManager* joinedRoom)
{
    std::lock_guard lock(mutex_);
    // A rebind drops everything tied to the old managers, including the phase and target, which
    // ClearStateLocked leaves alone.
    if (signaling_ || joinedRoom_) ClearAllLocked();
    ClearStateLocked();
    signaling_ = signaling;
    joinedRoom_ = joinedRoom;
}

void CSignalingP2PPingManager::ClearAll()
{
    std::lock_guard lock(mutex_);
    ClearAllLocked();
}

void CSignalingP2PPingManager::ClearAllLocked()
{
    phase = phaseError = phaseCounter = 0;
    target.Reset();
    ClearMeasurementLocked();
    ClearPeersLocked();
    signaling_ = nullptr;
    joinedRoom_ = nullptr;
}

void CSignalingP2PPingManager::ClearMeasurementLocked()
{
    measurementState = measurementError = 0;
    resultValid = 0;
    delay = loss = 0;
}

void CSignalingP2PPingManager::ClearPeersLocked()
{
    for (int i = 0; i < kPeers; ++i) {
        peers[i].Reset();
        peerCounters[i] = 0;
    }
}

void CSignalingP2PPingManager::ResetSession()
{
    std::lock_guard lock(mutex_);
    // ClearAllLocked nulls both bindings, so they are saved and put back under the same lock; no
    // other caller can see them missing.
    CSessionSignalingManager* signaling = signaling_;
    CGameSessionJoinedRoomManager* joinedRoom = joinedRoom_;
    ClearAllLocked();
    signaling_ = signaling;
    joinedRoom_ = joinedRoom;
}

void CSignalingP2PPingManager::ClearState()
{
    std::lock_guard lock(mutex_);
    ClearStateLocked();
}

void CSignalingP2PPingManager::ClearStateLocked()
{
    signaling_ = nullptr;
    joinedRoom_ = nullptr;
    // Numbering restarts here, whereas ClearAllLocked keeps the current generation.
    generation = 0;
    ClearMeasurementLocked();
    ClearPeersLocked();
}

bool CSignalingP2PPingManager::StartMeasurement(const uint8_t (&address)[16])
{
    std::lock_guard lock(mutex_);
    // Gives each start a new number, wrapping from 65535 to 0. A measurement still running is
    // simply replaced.
    ++generation;
    ClearMeasurementLocked();
    target.Reset();
    phase = 1;
    phaseCounter = 0;
    InitSignalingPeerState(&target, address);
    measurementState = 1;
    return true;
}

bool CSignalingP2PPingManager::IsMeasurementSettled()
{
    std::lock_guard lock(mutex_);
    // Also true when nothing was ever started, and after a failure, so settled does not mean that
    // a result exists.
    return measurementState != 1;
}

// A valid result with no loss gives quality 100, and no result gives 0 for both. A delay of 0 with
// quality 100 therefore means that the peer had no ping estimate.
void CSignalingP2PPingManager::GetMeasurement(int32_t* outDelay, int32_t* quality)
{
    std::lock_guard lock(mutex_);
    *outDelay = resultValid ? delay : 0;
    *quality = resultValid ? 100 - loss : 0;
}

void CSignalingP2PPingManager::FailMeasurement()
{
    measurementState = 2;
    measurementError = -1000;
    phase = phaseError = phaseCounter = 0;
    target.Reset();
}

void CSignalingP2PPingManager::Tick()
{
    std::lock_guard lock(mutex_);
    if (measurementState == 1) {
        switch (phase) {
        case 1:
            // Ticks 1 to 300 only count; if no connection event has changed the phase, tick 301
            // ends the measurement as failed.
            if (phaseCounter < kTickLimit) {
                ++phaseCounter;
                break;
            }
            phase = 4;
            phaseError = -999;
            FailMeasurement();
            break;
        case 2:
            // The connection may have changed since the callback set phase 2, so the record itself
            // must still say established.
            if (target.state != CSignalingPeerRecord::kEstablished) {
                FailMeasurement();
                break;
            }
            resultValid = 0;
            if (signaling_ != nullptr) {
                // The peer's published ping location gives the delay (0 without an estimate).
                delay = int32_t(EstimatePingToPeer(target.peerId));
                loss = 0;
                resultValid = 1;
            } else {
                measurementError = -1000;
            }
            measurementState = 2;
            phase = phaseError = phaseCounter = 0;
            target.Reset();
            break;
        // Phase 3, set when the target's connection dies, ends up here.
        default: FailMeasurement(); break;
        }
    }
    for (int i = 0; i < kPeers; ++i) {
        CSignalingPeerRecord& p = peers[i];
        if (p.state < 1 || p.state > 5) continue;
        // The counter runs whatever the connection's progress, so even an established peer is
        // dropped on its 301st tick.
        if (++peerCounters[i] > kTickLimit || p.state == CSignalingPeerRecord::kDead || p.state == CSignalingPeerRecord::kFailed) {
            p.Reset();
            peerCounters[i] = 0;
        }
    }
}

CSignalingPeerRecord* CSignalingP2PPingManager::FindPeer(uint64_t peer)
{
    for (CSignalingPeerRecord& p : peers) {
        if (p.peerId == peer) return &p;
    }
    return nullptr;
}

// Notices change nothing here; the override is needed because the base method is pure virtual.
void CSignalingP2PPingManager::OnSignalingNotice(uint64_t, uint64_t)
{
    std::lock_guard lock(mutex_);
}

void CSignalingP2PPingManager::OnConnectionRequested(uint64_t, uint64_t, const uint8_t (&address)[16])
{
    std::lock_guard lock(mutex_);
    // Requests count only from preparing (1) to in session (5), and only if the held request is a
    // create (1), a kind that stays set after the create has finished.
    if (joinedRoom_ == nullptr || joinedRoom_->State() < 1 || joinedRoom_->State() > 5 || joinedRoom_->RequestKind() != 1) return;
    for (int i = 0; i < kPeers; ++i) {
        const int32_t s = peers[i].state;
        // States 1, 2 and 3 keep a slot; any other may be reused before Tick clears it. With all
        // 32 slots kept, the request is dropped.
        if (s == 1 || s == 2 || s == 3) continue;
        peers[i].Reset();
        InitSignalingPeerState(&peers[i], address);
        peerCounters[i] = 0;
        return;
    }
}

void CSignalingP2PPingManager::OnConnectionDead(uint64_t, uint64_t peer)
{
    std::lock_guard lock(mutex_);
    if (peer == target.peerId) {
        target.state = CSignalingPeerRecord::kDead;
        // Only marks the death; the next Tick fails the measurement or frees the peer's slot.
        phase = 3;
    } else if (CSignalingPeerRecord* p = FindPeer(peer)) {
        p->state = CSignalingPeerRecord::kDead;
    }
}

void CSignalingP2PPingManager::OnConnectionEstablished(uint64_t, uint64_t peer)
{
    std::lock_guard lock(mutex_);
    if (peer == target.peerId) {
        OnSignalingPeerEstablished(&target);
        // The delay is not read here but on the next Tick, which acts on phase 2.
        phase = 2;
    } else if (CSignalingPeerRecord* p = FindPeer(peer)) {
        OnSignalingPeerEstablished(p);
    }
}

void CSignalingP2PPingManager::OnConnectionActivated(uint64_t, uint64_t peer, uint64_t connectionId)
{
    std::lock_guard lock(mutex_);
    if (peer == target.peerId) OnSignalingPeerActivated(&target, connectionId);
    else if (CSignalingPeerRecord* p = FindPeer(peer)) OnSignalingPeerActivated(p, connectionId);
}

CSignalingP2PPingManager& GetSignalingP2PPingManager()
{
    return GetSessionLayer().pingManager.Get([] { return new CSignalingP2PPingManager(); });
}
