/*
 * Runs three kinds of session: a two-player rollback session, a spectator that plays a host's
 * confirmed inputs, and a local sync test that replays frames and compares checksums. In the peer
 * session, polling pumps the transport, OnMsg hands packets to the matching endpoint, and endpoint
 * events feed remote inputs into sync_. The lowest confirmed frame then decides what spectators
 * are sent. A game adds local input, calls SyncInput, simulates and calls IncrementFrame, which in
 * both network sessions polls again. Until synchronizing_ clears, SyncInput in those sessions
 * returns a not-synchronized code.
 */
#include "librariesandsdks/ggpo/p2p.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "librariesandsdks/ggpo/timesync.h"

namespace {

constexpr int kRecommendationInterval = 240;
constexpr int kDefaultDisconnectTimeout = 5000;
constexpr int kDefaultDisconnectNotifyStart = 750;
constexpr int kDefaultSpectatorSyncTimeout = 5000;

// Prefers the clock supplied with the transport. The fallback is a monotonic clock in
// milliseconds, so a change of the system time cannot stretch or cut short a timeout.
Poll::Clock ClockOf(const SessionTransport& transport)
{
    if (transport.clock) return transport.clock;
    return [] {
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
    };
}

}  // namespace

Peer2PeerBackend::Peer2PeerBackend(GGPOSessionCallbacks* callbacks, const char* gamename, uint16_t localport,
                                   int numPlayers, int inputSize, const SessionTransport& transport)
    : callbacks_(*callbacks), poll_(ClockOf(transport)), sync_(localConnectStatus_), transport_(transport)
{
    (void)localport;
    (void)numPlayers;  // always two players
    numPlayers_ = 2;
    // Out-of-range sizes are pulled into 1 to 16 instead of being refused: a request for 40 bytes
    // runs with 16.
    inputSize_ = std::clamp(inputSize, 1, GGPO_MAX_INPUT_BYTES);
    disconnectTimeout_ = kDefaultDisconnectTimeout;
    disconnectNotifyStart_ = kDefaultDisconnectNotifyStart;
    spectatorSyncTimeout_ = kDefaultSpectatorSyncTimeout;
    sync_.Init({.callbacks = &callbacks_, .num_players = numPlayers_, .input_size = inputSize_});
    udp_.Init(transport_.client, &poll_, this);
    // A last_frame of -1 means no input yet. It keeps the confirmed frame negative in DoPoll and
    // lets the first remote input arrive with any frame number.
    for (ConnectStatus& status : localConnectStatus_) status = ConnectStatus{false, -1};
    synchronizing_ = true;
    // The callback runs inside the constructor, so the game cannot yet hold a pointer to the
    // finished session.
    if (callbacks_.begin_game) callbacks_.begin_game(gamename);
}

Peer2PeerBackend::~Peer2PeerBackend() = default;

GGPOErrorCode Peer2PeerBackend::AddPlayer(GGPOPlayer* player, GGPOPlayerHandle* handle)
{
    if (player->type == GGPO_PLAYERTYPE_SPECTATOR) {
        if (numSpectators_ >= GGPO_MAX_SPECTATORS) return GGPO_ERRORCODE_TOO_MANY_SPECTATORS;
        // DoPoll sends a confirmed frame to spectators once, so one that joined after the start
        // would miss the frames already sent.
        if (!synchronizing_) return GGPO_ERRORCODE_INVALID_REQUEST;
        // No handle is written for a spectator; its events carry 1000 plus this index, which
        // cannot collide with player handles 1 and 2.
        const int queue = numSpectators_++;
        auto endpoint = std::make_unique<UdpProtocol>();
        // A spectator's record holds both players' inputs side by side, so 4-byte inputs make 8
        // bytes a frame. The seed offset of 100 and up keeps its seed apart from those of the
        // player endpoints, which add 0 or 1.
        endpoint->Init(&udp_, &poll_, queue + GGPO_SPECTATOR_HANDLE_BASE, player->ip_address, player->port,
                       player->steam_id, localConnectStatus_, inputSize_ * numPlayers_, transport_.endpoint,
                       transport_.seed + uint32_t(queue) + 100);
        endpoint->SetDisconnectTimeout(disconnectTimeout_);
        endpoint->SetDisconnectNotifyStart(disconnectNotifyStart_);
        endpoint->SetSyncTimeout(spectatorSyncTimeout_);
        endpoint->Synchronize();
        spectators_[queue] = std::move(endpoint);
        return GGPO_OK;
    }
    if (player->player_num < 1 || player->player_num > numPlayers_) return GGPO_ERRORCODE_PLAYER_OUT_OF_RANGE;
    if (handle) *handle = player->player_num;
    const int queue = player->player_num - 1;
    // A local player gets no endpoint set up. Other methods rely on this: an endpoint that is not
    // initialized marks the queue as local.
    if (player->type == GGPO_PLAYERTYPE_REMOTE) {
        synchronizing_ = true;
        UdpProtocol& endpoint = endpoints_[queue];
        endpoint.Init(&udp_, &poll_, queue, player->ip_address, player->port, player->steam_id, localConnectStatus_,
                      inputSize_, transport_.endpoint, transport_.seed + uint32_t(queue));
        endpoint.SetSyncTimeout(0);
        endpoint.SetDisconnectTimeout(disconnectTimeout_);
        endpoint.SetDisconnectNotifyStart(disconnectNotifyStart_);
        endpoint.Synchronize();
    }
    return GGPO_OK;
}

GGPOErrorCode Peer2PeerBackend::DoPoll(int timeout)
{
    // Re-simulation runs the game's advance_frame, which can come back here through
    // IncrementFrame. Returning before the pump keeps new inputs from arriving, and a second
    // rollback from starting, in the middle of the first.
    if (sync_.InRollback()) return GGPO_OK;
    // Pumping comes first so that events caused by packets received now are handled in this same
    // poll.
    poll_.Pump();
    PollUdpProtocolEvents();
    if (synchronizing_) return GGPO_OK;
    // Placed after the event loop so that the check sees remote inputs that have just arrived, and
    // before the frame number is read and passed to the endpoints.
    sync_.CheckSimulation();
    const int currentFrame = sync_.GetFrameCount();
    for (UdpProtocol& endpoint : endpoints_) endpoint.SetLocalFrameNumber(currentFrame);
    const int confirmed = Poll2Players(currentFrame);
    if (confirmed >= 0) {
        if (numSpectators_ > 0) {
            uint8_t both[GameInput::kMaxBytes];
            // Sends the frames in order without skipping: if 10 is next and 12 is confirmed, 10,
            // 11 and 12 go out. This is done before confirmation is passed to sync_, since
            // confirmed inputs are the ones that may be discarded.
            while (nextSpectatorFrame_ <= confirmed) {
                GameInput input;
                input.frame = nextSpectatorFrame_;
                input.size = inputSize_ * numPlayers_;
                sync_.GetConfirmedInputs(both, inputSize_ * numPlayers_, nextSpectatorFrame_);
                std::memcpy(input.bits, both, size_t(input.size));
                for (int i = 0; i < numSpectators_; ++i) spectators_[i]->SendInput(input);
                ++nextSpectatorFrame_;
            }
        }
        sync_.SetLastConfirmedFrame(confirmed);
    }
    // After a recommendation at frame 1000 the next can come at 1241 at the earliest, which gives
    // the first time to take effect. When no endpoint asks for a delay the mark stays put, so the
    // question is asked again at the next poll.
    if (currentFrame > nextRecommendedSleep_) {
        int interval = 0;
        for (UdpProtocol& endpoint : endpoints_) interval = std::max(interval, endpoint.RecommendFrameDelay());
        if (interval > 0) {
            GetWaitFrameSpreader().Spread(uint32_t(interval));
            nextRecommendedSleep_ = currentFrame + kRecommendationInterval;
        }
    }
    // Any nonzero timeout sleeps 1 ms, whatever its value; the early returns above do not sleep at
    // all.
    if (timeout) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return GGPO_OK;
}

// Returns the lowest last_frame among connected players: with the local player at 57 and the
// remote at 54, frame 54 is confirmed. A disconnected player is left out, so it cannot hold the
// confirmed frame back.
int Peer2PeerBackend::Poll2Players(int currentFrame)
{
    (void)currentFrame;
    int totalMinConfirmed = 0x0EFFFFFF;
    for (int i = 0; i < numPlayers_; ++i) {
        // Stays true when the endpoint is not running, which covers the local player, who has
        // none.
        bool queueConnected = true;
        if (endpoints_[i].IsRunning()) {
            int ignore = 0;
            queueConnected = endpoints_[i].GetPeerConnectStatus(i, &ignore);
        }
        if (!localConnectStatus_[i].disconnected) {
            totalMinConfirmed = std::min(localConnectStatus_[i].last_frame, totalMinConfirmed);
        }
        if (!queueConnected && !localConnectStatus_[i].disconnected) {
            // The minimum already includes this player's own last_frame, so the cut is never later
            // than the last input received from them.
            DisconnectPlayerQueue(i, totalMinConfirmed);
        }
    }
    return totalMinConfirmed;
}

GGPOErrorCode Peer2PeerBackend::AddLocalInput(GGPOPlayerHandle player, void* values, int size)
{
    if (sync_.InRollback()) return GGPO_ERRORCODE_IN_ROLLBACK;
    if (synchronizing_) return GGPO_ERRORCODE_NOT_SYNCHRONIZED;
    int queue = 0;
    const GGPOErrorCode result = PlayerHandleToQueue(player, &queue);
    if (!GGPO_SUCCEEDED(result)) return result;
    GameInput input;
    // Copies no more bytes than the caller supplied; the size is then set to the session's width
    // so that records have one length. The frame is -1 until sync_ assigns it.
    input.Init(-1, static_cast<const uint8_t*>(values), std::min(size, inputSize_));
    input.size = inputSize_;
    if (!sync_.AddLocalInput(queue, input)) return GGPO_ERRORCODE_PREDICTION_THRESHOLD;
    // The frame delay can drop an input, which must then neither advance last_frame nor be sent.
    // Otherwise the frame recorded is the delayed one: an input for frame 100 with delay 2 counts
    // as 102.
    if (input.frame != GameInput::kNullFrame) {
        localConnectStatus_[queue].last_frame = input.frame;
        for (UdpProtocol& endpoint : endpoints_) {
            if (endpoint.IsInitialized()) endpoint.SendInput(input);
        }
    }
    return GGPO_OK;
}

GGPOErrorCode Peer2PeerBackend::SyncInput(void* values, int size, int* disconnectFlags)
{
    if (synchronizing_) return GGPO_ERRORCODE_NOT_SYNCHRONIZED;
    const int flags = sync_.SynchronizeInputs(values, size);
    if (disconnectFlags) *disconnectFlags = flags;
    return GGPO_OK;
}

GGPOErrorCode Peer2PeerBackend::IncrementFrame()
{
    // The frame advances before the poll so that endpoints are told the new number. During a
    // replay the poll returns at once, and just the advance and the sync events take place.
    sync_.IncrementFrame();
    DoPoll(0);
    PollSyncEvents();
    return GGPO_OK;
}

void Peer2PeerBackend::PollUdpProtocolEvents()
{
    UdpProtocol::Event event;
    for (int i = 0; i < numPlayers_; ++i) {
        while (endpoints_[i].GetEvent(&event)) OnUdpProtocolPeerEvent(event, i);
    }
    for (int i = 0; i < numSpectators_; ++i) {
        while (spectators_[i]->GetEvent(&event)) OnUdpProtocolSpectatorEvent(event, i);
    }
}

void Peer2PeerBackend::OnUdpProtocolPeerEvent(UdpProtocol::Event& e, int queue)
{
    // Connection events are handled first, under the 1-based handle; Input and Disconnected fall
    // through there and are dealt with below.
    OnUdpProtocolEvent(e, queue + 1);
    switch (e.type) {
    case UdpProtocol::Event::Input:
        if (!localConnectStatus_[queue].disconnected) {
            const int currentRemoteFrame = localConnectStatus_[queue].last_frame;
            const int newRemoteFrame = e.input.frame;
            // Accepts the next frame in sequence: after 41, a repeated 41 or an early 43 is
            // ignored. The -1 case lets a peer with a frame delay of 2 begin at frame 2.
            if (currentRemoteFrame == -1 || newRemoteFrame == currentRemoteFrame + 1) {
                sync_.AddRemoteInput(queue, e.input);
                localConnectStatus_[queue].last_frame = e.input.frame;
            }
        }
        break;
    case UdpProtocol::Event::Disconnected: DisconnectPlayer(queue + 1); break;
    default: break;
    }
}

void Peer2PeerBackend::OnUdpProtocolSpectatorEvent(UdpProtocol::Event& e, int queue)
{
    const GGPOPlayerHandle handle = queue + GGPO_SPECTATOR_HANDLE_BASE;
    OnUdpProtocolEvent(e, handle);
    if (e.type == UdpProtocol::Event::Disconnected) {
        // The endpoint is disconnected before the sync check, which passes over spectators in that
        // state; otherwise a spectator lost early would keep the game from starting.
        spectators_[queue]->Disconnect();
        if (spectators_[queue]->IsInitialized()) CheckInitialSync();
        GGPOEvent info;
        info.code = GGPO_EVENTCODE_DISCONNECTED_FROM_PEER;
        info.player = handle;
        Raise(info);
    }
}

void Peer2PeerBackend::OnUdpProtocolEvent(UdpProtocol::Event& e, GGPOPlayerHandle handle)
{
    GGPOEvent info;
    info.player = handle;
    switch (e.type) {
    case UdpProtocol::Event::Connected:
        info.code = GGPO_EVENTCODE_CONNECTED_TO_PEER;
        Raise(info);
        break;
    case UdpProtocol::Event::Synchronizing:
        info.code = GGPO_EVENTCODE_SYNCHRONIZING_WITH_PEER;
        info.count = e.count;
        info.total = e.total;
        Raise(info);
        break;
    case UdpProtocol::Event::Synchronized:
        info.code = GGPO_EVENTCODE_SYNCHRONIZED_WITH_PEER;
        Raise(info);
        // This may have been the last endpoint awaited. The check follows the synchronized event,
        // so the game hears of the peer before it hears that the session is running.
        CheckInitialSync();
        break;
    case UdpProtocol::Event::NetworkInterrupted:
        info.code = GGPO_EVENTCODE_CONNECTION_INTERRUPTED;
        info.disconnect_timeout = e.disconnect_timeout;
        Raise(info);
        break;
    case UdpProtocol::Event::NetworkResumed:
        info.code = GGPO_EVENTCODE_CONNECTION_RESUMED;
        Raise(info);
        break;
    default: break;
    }
}

GGPOErrorCode Peer2PeerBackend::DisconnectPlayer(GGPOPlayerHandle player)
{
    int queue = 0;
    const GGPOErrorCode result = PlayerHandleToQueue(player, &queue);
    if (!GGPO_SUCCEEDED(result)) return result;
    if (localConnectStatus_[queue].disconnected) return GGPO_ERRORCODE_PLAYER_DISCONNECTED;
    if (!endpoints_[queue].IsInitialized()) {
        // The local player leaves: every peer is disconnected at the current frame.
        const int currentFrame = sync_.GetFrameCount();
        for (int i = 0; i < numPlayers_; ++i) {
            // The current frame is not below the frame count, so leaving this way causes no
            // rollback.
            if (endpoints_[i].IsInitialized()) DisconnectPlayerQueue(i, currentFrame);
        }
    } else {
        // Cuts at the last input received from the player, so that frames simulated on predictions
        // after it are run again.
        DisconnectPlayerQueue(queue, localConnectStatus_[queue].last_frame);
    }
    return GGPO_OK;
}

void Peer2PeerBackend::DisconnectPlayerQueue(int queue, int syncto)
{
    const int frameCount = sync_.GetFrameCount();
    endpoints_[queue].Disconnect();
    // The status is set before AdjustSimulation so that the re-simulated frames see the player as
    // gone. For example, at frame 60 with syncto 57 the game goes back three frames.
    localConnectStatus_[queue].disconnected = true;
    localConnectStatus_[queue].last_frame = syncto;
    if (syncto < frameCount) sync_.AdjustSimulation(syncto);
    GGPOEvent info;
    info.code = GGPO_EVENTCODE_DISCONNECTED_FROM_PEER;
    info.player = queue + 1;
    Raise(info);
    // A player lost while synchronizing no longer counts as awaited, so the session may now be
    // able to start.
    CheckInitialSync();
}

GGPOErrorCode Peer2PeerBackend::GetNetworkStats(GGPONetworkStats* stats, GGPOPlayerHandle player)
{
    int queue = 0;
    const GGPOErrorCode result = PlayerHandleToQueue(player, &queue);
    if (!GGPO_SUCCEEDED(result)) return result;
    *stats = GGPONetworkStats();
    endpoints_[queue].GetNetworkStats(stats);
    return GGPO_OK;
}

GGPOErrorCode Peer2PeerBackend::SetFrameDelay(GGPOPlayerHandle player, int delay)
{
    int queue = 0;
    const GGPOErrorCode result = PlayerHandleToQueue(player, &queue);
    if (!GGPO_SUCCEEDED(result)) return result;
    sync_.SetFrameDelay(queue, delay);
    return GGPO_OK;
}

GGPOErrorCode Peer2PeerBackend::SetDisconnectTimeout(int timeout)
{
    // Stored as well as applied, so that endpoints added later start with the same value.
    disconnectTimeout_ = timeout;
    for (UdpProtocol& endpoint : endpoints_) {
        if (endpoint.IsInitialized()) endpoint.SetDisconnectTimeout(timeout);
    }
    return GGPO_OK;
}

GGPOErrorCode Peer2PeerBackend::SetDisconnectNotifyStart(int timeout)
{
    disconnectNotifyStart_ = timeout;
    for (UdpProtocol& endpoint : endpoints_) {
        if (endpoint.IsInitialized()) endpoint.SetDisconnectNotifyStart(timeout);
    }
    return GGPO_OK;
}

GGPOErrorCode Peer2PeerBackend::SetSpectatorSyncTimeout(int timeout)
{
    spectatorSyncTimeout_ = timeout;
    for (int i = 0; i < numSpectators_; ++i) {
        if (spectators_[i]->IsInitialized()) spectators_[i]->SetSyncTimeout(timeout);
    }
    return GGPO_OK;
}

GGPOErrorCode Peer2PeerBackend::PlayerHandleToQueue(GGPOPlayerHandle player, int* queue) const
{
    const int offset = player - 1;
    // Handles 1 and 2 map to queues 0 and 1. Spectator handles, from 1000 up, fail here, so the
    // methods that use this mapping accept players alone.
    if (offset < 0 || offset >= numPlayers_) return GGPO_ERRORCODE_INVALID_PLAYER_HANDLE;
    *queue = offset;
    return GGPO_OK;
}

void Peer2PeerBackend::OnMsg(const PeerAddress& from, UdpMsg* msg, int len)
{
    for (UdpProtocol& endpoint : endpoints_) {
        // The first endpoint that claims the sender takes the message, with players asked before
        // spectators.
        if (endpoint.HandlesMsg(from)) {
            endpoint.OnMsg(msg, len);
            return;
        }
    }
    for (int i = 0; i < numSpectators_; ++i) {
        if (spectators_[i]->HandlesMsg(from)) {
            spectators_[i]->OnMsg(msg, len);
            return;
        }
    }
    // A sender this session does not know: ignored.
}

uint32_t Peer2PeerBackend::RejectedMessages() const
{
    uint32_t total = udp_.Dropped();
    for (const UdpProtocol& endpoint : endpoints_) total += endpoint.Rejected();
    for (int i = 0; i < numSpectators_; ++i) total += spectators_[i]->Rejected();
    return total;
}

void Peer2PeerBackend::CheckInitialSync()
{
    if (!synchronizing_) return;
    for (int i = 0; i < numPlayers_; ++i) {
        // Local queues and disconnected players are skipped; a single remote player still
        // synchronizing is enough to postpone the start.
        if (endpoints_[i].IsInitialized() && !endpoints_[i].IsSynchronized() && !localConnectStatus_[i].disconnected) {
            return;
        }
    }
    for (int i = 0; i < numSpectators_; ++i) {
        if (spectators_[i]->IsInitialized() && !spectators_[i]->IsSynchronized() &&
            spectators_[i]->GetState() != UdpProtocol::Disconnected) {
            return;
        }
    }
    GGPOEvent info;
    info.code = GGPO_EVENTCODE_RUNNING;
    // The flag is still set while the event is delivered, so a handler that calls AddLocalInput at
    // this point gets the not-synchronized code.
    Raise(info);
    synchronizing_ = false;
}

// ---------------------------------------------------------------------------------------------
// Spectator

SpectatorBackend::SpectatorBackend(GGPOSessionCallbacks* callbacks, const char* gamename, uint16_t localport,
                                   int numPlayers, int inputSize, const char* hostip, uint16_t hostport,
                                   uint64_t hostSteamId, const SessionTransport& transport)
    : callbacks_(*callbacks), poll_(ClockOf(transport)), transport_(transport)
{
    (void)localport;
    (void)numPlayers;
    numPlayers_ = 2;
    inputSize_ = std::clamp(inputSize, 1, GGPO_MAX_INPUT_BYTES);
    // Marks the slots as unfilled: at frame 0 a -1 reads as older than needed, so SyncInput
    // reports that the input has not come yet.
    for (GameInput& input : inputs_) input.frame = -1;
    udp_.Init(transport_.client, &poll_, this);
    // The input size covers both players, matching the combined records the peer session sends its
    // spectators.
    host_.Init(&udp_, &poll_, 0, hostip, hostport, hostSteamId, nullptr, inputSize_ * numPlayers_,
               transport_.endpoint, transport_.seed + 50);
    if (host_.IsInitialized()) host_.Synchronize();
    if (callbacks_.begin_game) callbacks_.begin_game(gamename);
    synchronizing_ = true;
}

SpectatorBackend::~SpectatorBackend() = default;

GGPOErrorCode SpectatorBackend::DoPoll(int timeout)
{
    // Inputs are kept by frame in a ring: a frame that would overwrite one not yet played waits
    // at the host until the game has moved on.
    host_.SetLastAcceptedFrame(nextInputToSend_ + kInputBuffer - 1);
    // The limit above has to be in place before packets are taken in here. With frame 100 next to
    // play it is 99 plus kInputBuffer, the last frame that fits without overwriting 100.
    poll_.Pump();
    PollUdpProtocolEvents();
    if (timeout) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return GGPO_OK;
}

GGPOErrorCode SpectatorBackend::SyncInput(void* values, int size, int* disconnectFlags)
{
    if (synchronizing_) return GGPO_ERRORCODE_NOT_SYNCHRONIZED;
    const GameInput& input = inputs_[nextInputToSend_ % kInputBuffer];
    // An older frame in the slot means the host's input is not here yet, and the caller can try
    // again later. A newer one means the needed input has been overwritten and cannot be
    // recovered.
    if (input.frame < nextInputToSend_) return GGPO_ERRORCODE_PREDICTION_THRESHOLD;
    if (input.frame > nextInputToSend_) return GGPO_ERRORCODE_GENERAL_FAILURE;
    const int bytes = std::min(size, inputSize_ * numPlayers_);
    std::memcpy(values, input.bits, size_t(bytes));
    if (disconnectFlags) *disconnectFlags = 0;
    // Playback moves on here and not in IncrementFrame, so a second successful call for the same
    // simulated frame would skip an input.
    ++nextInputToSend_;
    return GGPO_OK;
}

GGPOErrorCode SpectatorBackend::IncrementFrame()
{
    DoPoll(0);
    return GGPO_OK;
}

GGPOErrorCode SpectatorBackend::SetDisconnectTimeout(int timeout)
{
    host_.SetDisconnectTimeout(timeout);
    return GGPO_OK;
}

GGPOErrorCode SpectatorBackend::SetSpectatorSyncTimeout(int timeout)
{
    host_.SetSyncTimeout(timeout);
    return GGPO_OK;
}

void SpectatorBackend::PollUdpProtocolEvents()
{
    UdpProtocol::Event event;
    while (host_.GetEvent(&event)) OnUdpProtocolEvent(event);
}

void SpectatorBackend::OnUdpProtocolEvent(UdpProtocol::Event& e)
{
    GGPOEvent info;
    info.player = 0;
    switch (e.type) {
    case UdpProtocol::Event::Connected:
        info.code = GGPO_EVENTCODE_CONNECTED_TO_PEER;
        callbacks_.on_event(&info);
        break;
    case UdpProtocol::Event::Synchronizing:
        info.code = GGPO_EVENTCODE_SYNCHRONIZING_WITH_PEER;
        info.count = e.count;
        info.total = e.total;
        callbacks_.on_event(&info);
        break;
    case UdpProtocol::Event::Synchronized:
        // With a single host to wait for, running follows synchronized at once. The flag keeps a
        // repeated event from announcing the start twice.
        if (synchronizing_) {
            info.code = GGPO_EVENTCODE_SYNCHRONIZED_WITH_PEER;
            callbacks_.on_event(&info);
            info.code = GGPO_EVENTCODE_RUNNING;
            callbacks_.on_event(&info);
            synchronizing_ = false;
        }
        break;
    case UdpProtocol::Event::NetworkInterrupted:
        info.code = GGPO_EVENTCODE_CONNECTION_INTERRUPTED;
        info.disconnect_timeout = e.disconnect_timeout;
        callbacks_.on_event(&info);
        break;
    case UdpProtocol::Event::NetworkResumed:
        info.code = GGPO_EVENTCODE_CONNECTION_RESUMED;
        callbacks_.on_event(&info);
        break;
    case UdpProtocol::Event::Disconnected:
        info.code = GGPO_EVENTCODE_DISCONNECTED_FROM_PEER;
        callbacks_.on_event(&info);
        break;
    case UdpProtocol::Event::Input: {
        GameInput& input = e.input;
        // The newest input's frame is reported as the local frame before the acknowledgement goes
        // out.
        host_.SetLocalFrameNumber(input.frame);
        host_.SendInputAck();
        inputs_[input.frame % kInputBuffer] = input;
        break;
    }
    default: break;
    }
}

void SpectatorBackend::OnMsg(const PeerAddress& from, UdpMsg* msg, int len)
{
    if (host_.HandlesMsg(from)) host_.OnMsg(msg, len);
}

// ---------------------------------------------------------------------------------------------
// Sync test

SyncTestBackend::SyncTestBackend(GGPOSessionCallbacks* callbacks, const char* gamename, int frames, int numPlayers,
                                 int inputSize)
    : callbacks_(*callbacks), sync_(connectStatus_)
{
    numPlayers_ = std::clamp(numPlayers, 1, GGPO_MAX_PLAYERS);
    inputSize_ = std::clamp(inputSize, 1, GGPO_MAX_INPUT_BYTES);
    // At least one frame must be replayed for there to be anything to compare, so 0 becomes 1; 30
    // becomes 15, the prediction limit.
    checkDistance_ = std::clamp(frames, 1, GGPO_MAX_PREDICTION_FRAMES);
    sync_.Init({.callbacks = &callbacks_, .num_players = numPlayers_, .input_size = inputSize_});
    currentInput_.Init(-1, nullptr, inputSize_ * numPlayers_);
    lastInput_ = currentInput_;
    if (callbacks_.begin_game) callbacks_.begin_game(gamename);
}

SyncTestBackend::~SyncTestBackend() = default;

GGPOErrorCode SyncTestBackend::DoPoll(int)
{
    // There is no peer to wait for, so the first poll starts the session. AddLocalInput refuses
    // input until that poll has happened.
    if (!running_) {
        GGPOEvent info;
        info.code = GGPO_EVENTCODE_RUNNING;
        if (callbacks_.on_event) callbacks_.on_event(&info);
        running_ = true;
    }
    return GGPO_OK;
}

GGPOErrorCode SyncTestBackend::AddPlayer(GGPOPlayer* player, GGPOPlayerHandle* handle)
{
    if (player->player_num < 1 || player->player_num > numPlayers_) return GGPO_ERRORCODE_PLAYER_OUT_OF_RANGE;
    if (handle) *handle = player->player_num;
    return GGPO_OK;
}

GGPOErrorCode SyncTestBackend::AddLocalInput(GGPOPlayerHandle player, void* values, int size)
{
    if (!running_) return GGPO_ERRORCODE_NOT_SYNCHRONIZED;
    const int index = player - 1;
    if (index < 0 || index >= numPlayers_) return GGPO_ERRORCODE_INVALID_PLAYER_HANDLE;
    const int bytes = std::min(size, inputSize_);
    // Players share one buffer: with 4-byte inputs, player 2 writes bytes 4 to 7. A shorter input
    // leaves the remaining bytes as they were from the previous call.
    std::memcpy(currentInput_.bits + index * inputSize_, values, size_t(bytes));
    return GGPO_OK;
}

GGPOErrorCode SyncTestBackend::SyncInput(void* values, int size, int* disconnectFlags)
{
    const int bytes = std::min(size, inputSize_ * numPlayers_);
    if (rollingBack_) {
        // A replay must use the inputs of the first run, not the newest ones, or a checksum
        // difference would say nothing about determinism.
        lastInput_ = saved_[sync_.GetFrameCount() % kHistory].input;
    } else {
        // Frame 0 is not reached by an advance, so it needs a save of its own before a rollback
        // can return to it.
        if (sync_.GetFrameCount() == 0) {
            GameInput ignored;
            sync_.AddLocalInput(0, ignored);  // saves frame 0
        }
        lastInput_ = currentInput_;
    }
    std::memcpy(values, lastInput_.bits, size_t(bytes));
    if (disconnectFlags) *disconnectFlags = 0;
    return GGPO_OK;
}

GGPOErrorCode SyncTestBackend::IncrementFrame()
{
    const int frame = sync_.GetFrameCount();
    sync_.IncrementFrame();
    // The checksum belongs to the state after this frame, hence frame + 1, and may be absent.
    const int* checksum = sync_.SavedChecksum(frame + 1);
    SavedInfo& next = saved_[(frame + 1) % kHistory];
    if (rollingBack_) {
        // A replayed frame: its state must match the one the first run saved.
        if (checksum && next.frame == frame + 1 && *checksum != next.checksum && mismatch_.frame < 0) {
            mismatch_ = {frame + 1, next.checksum, *checksum};
            KitLog("sync test: checksum mismatch at frame %d (%d, then %d)", frame + 1, next.checksum, *checksum);
        }
        // Leaves before the bookkeeping below, so a replay neither overwrites the first run's
        // records nor starts another rollback.
        return GGPO_OK;
    }
    // Input is filed under the frame that used it and the checksum under the frame it leads to:
    // finishing frame 7 fills the input of 7 and the checksum of 8.
    saved_[frame % kHistory].input = lastInput_;
    saved_[frame % kHistory].frame = frame;
    next.frame = frame + 1;
    next.checksum = checksum ? *checksum : 0;
    // Inputs are confirmed at once in a sync test: nothing waits for a peer.
    sync_.SetLastConfirmedFrame(frame + 1);
    const int current = frame + 1;
    // With distance 3, last check at 7 and current frame 10, the session loads 7, replays 7, 8 and
    // 9, and compares the states of 8, 9 and 10. The next check comes at 13.
    if (current - lastVerified_ >= checkDistance_) {
        // Roll back and run the same frames again with the same inputs.
        sync_.LoadFrame(current - checkDistance_);
        // Must be set before advance_frame, which comes back through SyncInput and IncrementFrame.
        // The callback has to advance this session's frame on each call, or the loop does not end.
        rollingBack_ = true;
        while (sync_.GetFrameCount() < current) callbacks_.advance_frame(0);
        rollingBack_ = false;
        lastVerified_ = current;
    }
    return GGPO_OK;
}
