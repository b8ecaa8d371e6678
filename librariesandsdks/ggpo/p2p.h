// The session of a two-player match: one endpoint per remote player and up to 32 spectators, all
// over the storefront's channel 1, with the synchronisation layer re-simulating wrong predictions.
#pragma once

#include <memory>

#include "librariesandsdks/ggpo/ggponet.h"
#include "librariesandsdks/ggpo/poll.h"
#include "librariesandsdks/ggpo/sync.h"
#include "librariesandsdks/ggpo/udp.h"
#include "librariesandsdks/ggpo/udp_proto.h"

namespace host::store {
class Client;
}

// Both network sessions keep one of these by value, but the client is a bare pointer, so copies
// share one client and none of them frees it.
struct SessionTransport {
    host::store::Client* client = nullptr;
    // Milliseconds; the session's endpoints time everything by it.
    Poll::Clock clock;
    // The call runs anew for each SessionTransport built without its own endpoint options, not
    // once at program start.
    EndpointOptions endpoint = EndpointOptions::FromEnvironment();
    uint32_t seed = 1;
};

// Udp::Callbacks is a private base, the default for a class, so only the session can hand itself
// out as the receiver of packets; other code sees a GGPOSession.
class Peer2PeerBackend : public GGPOSession, Udp::Callbacks {
public:
    Peer2PeerBackend(GGPOSessionCallbacks* callbacks, const char* gamename, uint16_t localport, int numPlayers,
                     int inputSize, const SessionTransport& transport);
    ~Peer2PeerBackend() override;

    GGPOErrorCode DoPoll(int timeout) override;
    GGPOErrorCode AddPlayer(GGPOPlayer* player, GGPOPlayerHandle* handle) override;
    GGPOErrorCode AddLocalInput(GGPOPlayerHandle player, void* values, int size) override;
    GGPOErrorCode SyncInput(void* values, int size, int* disconnectFlags) override;
    GGPOErrorCode IncrementFrame() override;
    GGPOErrorCode DisconnectPlayer(GGPOPlayerHandle handle) override;
    GGPOErrorCode GetNetworkStats(GGPONetworkStats* stats, GGPOPlayerHandle handle) override;
    GGPOErrorCode SetFrameDelay(GGPOPlayerHandle player, int delay) override;
    GGPOErrorCode SetDisconnectTimeout(int timeout) override;
    GGPOErrorCode SetDisconnectNotifyStart(int timeout) override;
    // Stays -1 until Sync::SetLastConfirmedFrame is first called.
    int LastConfirmedFrame() const override { return sync_.LastConfirmedFrame(); }
    GGPOErrorCode SetSpectatorSyncTimeout(int timeout) override;
    bool IsSynchronizing() const override { return synchronizing_; }

    void OnMsg(const PeerAddress& from, UdpMsg* msg, int len) override;
    // Not monotonic: a re-simulation from frame 17 at frame 20 drops this to 17, and it climbs
    // back to 20 while the game's callbacks run.
    [[nodiscard]] int FrameCount() const { return sync_.GetFrameCount(); }
    [[nodiscard]] int SpectatorCount() const { return numSpectators_; }
    // Packets and messages dropped as malformed or out of range.
    [[nodiscard]] uint32_t RejectedMessages() const;
    Sync& GetSync() { return sync_; }

protected:
    // Sync indexes its queues directly, so a queue number must lie between 0 and the player count
    // minus one before it is passed on.
    GGPOErrorCode PlayerHandleToQueue(GGPOPlayerHandle player, int* queue) const;
    void DisconnectPlayerQueue(int queue, int syncto);
    // Empty because Sync keeps no event queue; it answers through return values and the game's
    // callbacks.
    void PollSyncEvents() {}
    void PollUdpProtocolEvents();
    void CheckInitialSync();
    int Poll2Players(int currentFrame);
    void OnUdpProtocolEvent(UdpProtocol::Event& e, GGPOPlayerHandle handle);
    void OnUdpProtocolPeerEvent(UdpProtocol::Event& e, int queue);
    void OnUdpProtocolSpectatorEvent(UdpProtocol::Event& e, int queue);
    // The handler runs synchronously, inside whichever session call raised the event, and its
    // result is ignored. It gets the caller's own event, not a copy.
    void Raise(GGPOEvent& e) { callbacks_.on_event(&e); }

    // Must stay declared before sync_. Members are destroyed in reverse order, and Sync's
    // destructor frees the saved states through the callbacks pointer in its config.
    GGPOSessionCallbacks callbacks_;
    Poll poll_;
    Sync sync_;
    Udp udp_;
    SessionTransport transport_;
    UdpProtocol endpoints_[GGPO_MAX_PLAYERS];
    // Null until a spectator takes the slot, so a match without spectators builds none of these
    // endpoints, unlike the player endpoints held by value above.
    std::unique_ptr<UdpProtocol> spectators_[GGPO_MAX_SPECTATORS];
    int numSpectators_ = 0;
    int inputSize_ = 0;
    bool synchronizing_ = true;
    int numPlayers_ = 2;
    int nextSpectatorFrame_ = 0;
    int nextRecommendedSleep_ = 0;
    int disconnectTimeout_ = 5000;
    // Less than disconnectTimeout_; the defaults leave 4250 ms between the two.
    int disconnectNotifyStart_ = 750;
    int spectatorSyncTimeout_ = 5000;
    // Sync reads statuses of this type through a bare pointer. A disconnected player's input
    // counts up to and including last_frame; later frames get zeros and a disconnect flag.
    ConnectStatus localConnectStatus_[UdpMsg::kUdpMsgMaxPlayers];
};

// Watches a match without a Sync of its own, so it neither predicts nor rolls back: the inputs
// come from the single endpoint, host_.
class SpectatorBackend : public GGPOSession, Udp::Callbacks {
public:
    static constexpr int kInputBuffer = 64;

    SpectatorBackend(GGPOSessionCallbacks* callbacks, const char* gamename, uint16_t localport, int numPlayers,
                     int inputSize, const char* hostip, uint16_t hostport, uint64_t hostSteamId,
                     const SessionTransport& transport);
    ~SpectatorBackend() override;

    GGPOErrorCode DoPoll(int timeout) override;
    GGPOErrorCode AddPlayer(GGPOPlayer*, GGPOPlayerHandle*) override { return GGPO_ERRORCODE_UNSUPPORTED; }
    // Reports success and drops the values, so a game loop that adds local input each frame can
    // drive a spectator unchanged.
    GGPOErrorCode AddLocalInput(GGPOPlayerHandle, void*, int) override { return GGPO_OK; }
    GGPOErrorCode SyncInput(void* values, int size, int* disconnectFlags) override;
    GGPOErrorCode IncrementFrame() override;
    GGPOErrorCode SetDisconnectTimeout(int timeout) override;
    GGPOErrorCode SetSpectatorSyncTimeout(int timeout) override;
    bool IsSynchronizing() const override { return synchronizing_; }
    void OnMsg(const PeerAddress& from, UdpMsg* msg, int len) override;

private:
    void PollUdpProtocolEvents();
    void OnUdpProtocolEvent(UdpProtocol::Event& e);

    GGPOSessionCallbacks callbacks_;
    Poll poll_;
    Udp udp_;
    SessionTransport transport_;
    UdpProtocol host_;
    bool synchronizing_ = true;
    GameInput inputs_[kInputBuffer];
    int inputSize_ = 0;
    int numPlayers_ = 2;
    int nextInputToSend_ = 0;
};

// Checks that the game is deterministic: every frame is saved with its checksum; every k frames
// the session rolls back k frames, runs them again with the same inputs and compares checksums.
class SyncTestBackend : public GGPOSession {
public:
    struct Mismatch {
        int frame = -1;
        int expected = 0;
        int actual = 0;
    };

    SyncTestBackend(GGPOSessionCallbacks* callbacks, const char* gamename, int frames, int numPlayers, int inputSize);
    ~SyncTestBackend() override;

    GGPOErrorCode DoPoll(int) override;
    GGPOErrorCode AddPlayer(GGPOPlayer* player, GGPOPlayerHandle* handle) override;
    GGPOErrorCode AddLocalInput(GGPOPlayerHandle player, void* values, int size) override;
    GGPOErrorCode SyncInput(void* values, int size, int* disconnectFlags) override;
    GGPOErrorCode IncrementFrame() override;
    int LastConfirmedFrame() const override { return sync_.LastConfirmedFrame(); }
    // Every saved frame's checksum is compared with the one of its run again.
    bool ReadsSavedChecksums() const override { return true; }
    // The first divergence seen, frame -1 while none.
    [[nodiscard]] const Mismatch& FirstMismatch() const { return mismatch_; }

private:
    // Holds the input beside the checksum because a saved state does not contain it, and a second
    // run is comparable only with the same input.
    struct SavedInfo {
        int frame = -1;
        int checksum = 0;
        GameInput input;
    };
    static constexpr int kHistory = 64;

    GGPOSessionCallbacks callbacks_;
    ConnectStatus connectStatus_[UdpMsg::kUdpMsgMaxPlayers];
    Sync sync_;
    int numPlayers_ = 2;
    // A rollback this long needs its state still in Sync's ring. With 17 slots that is the current
    // frame and the 16 before it.
    int checkDistance_ = 1;
    int lastVerified_ = 0;
    // The advance_frame callback comes back into SyncInput and IncrementFrame, so a replayed frame
    // has to be told apart from a first run.
    bool rollingBack_ = false;
    bool running_ = false;
    GameInput currentInput_;
    GameInput lastInput_;
    SavedInfo saved_[kHistory];
    int inputSize_ = 0;
    Mismatch mismatch_;
};
