// One endpoint of the kit: synchronises with its peer, sends inputs as bit streams of changes,
// measures round trips and frame advantage, and notices interruptions and disconnection.
#pragma once

#include <cstdint>
#include <random>

#include "librariesandsdks/ggpo/gameinput.h"
#include "librariesandsdks/ggpo/ggponet.h"
#include "librariesandsdks/ggpo/sync.h"
#include "librariesandsdks/ggpo/timesync.h"
#include "librariesandsdks/ggpo/udp.h"

template <class T, int N>
class StaticRing {
public:
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] int size() const { return size_; }
    [[nodiscard]] bool full() const { return size_ == N; }
    [[nodiscard]] static constexpr int capacity() { return N; }
    T& front() { return items_[tail_]; }
    T& item(int i) { return items_[(tail_ + i) % N]; }
    T& back() { return items_[(head_ + N - 1) % N]; }
    void push(const T& t)
    {
        items_[head_] = t;
        head_ = (head_ + 1) % N;
        ++size_;
    }
    void pop()
    {
        tail_ = (tail_ + 1) % N;
        --size_;
    }
    void clear() { head_ = tail_ = size_ = 0; }
    // Appends a slot as it stands (no copy) and answers it.
    T& emplace()
    {
        T& slot = items_[head_];
        head_ = (head_ + 1) % N;
        ++size_;
        return slot;
    }

private:
    T items_[N] = {};
    int head_ = 0, tail_ = 0, size_ = 0;
};

// Appends one input to an input message's bit stream as its changes from the input before it:
// per changed bit 1, the new value and the bit's index (16 bits), least significant bit first;
// then 0. Answers the new bit offset.
int AppendInputBits(const GameInput& previous, const GameInput& current, int inputSize, uint8_t* bits, int offset);

struct EndpointOptions {
    // Send latency (ms) and out-of-order percentage, as the kit's two environment variables give
    // them; loss (percent of sends dropped) and jitter (ms added at random) are our own knobs.
    int send_latency = 0;
    int oop_percent = 0;
    int loss_percent = 0;
    int jitter = 0;
    // Read from "ggpo.network.delay", "ggpo.oop.percent", "ggpo.network.loss", "ggpo.network.jitter".
    static EndpointOptions FromEnvironment();
};

class UdpProtocol : public IPollSink {
public:
    struct Event {
        enum Type { Unknown = -1, Connected, Synchronizing, Synchronized, Input, Disconnected, NetworkInterrupted, NetworkResumed };
        Type type = Unknown;
        GameInput input;
        int total = 0;
        int count = 0;
        int disconnect_timeout = 0;
    };
    enum State { Syncing = 0, Synchronzied = 1, Running = 2, Disconnected = 3 };

    static constexpr int kNumSyncPackets = 5;
    static constexpr int kPendingOutputSize = 128;

    UdpProtocol() = default;
    ~UdpProtocol() override;
    UdpProtocol(const UdpProtocol&) = delete;
    UdpProtocol& operator=(const UdpProtocol&) = delete;

    void Init(Udp* udp, Poll* poll, int queue, const char* ip, uint16_t port, uint64_t steamId,
              ConnectStatus* status, int inputSize, const EndpointOptions& options, uint32_t seed);
    void Synchronize();
    bool GetPeerConnectStatus(int id, int* frame) const;
    [[nodiscard]] bool IsInitialized() const { return udp_ != nullptr; }
    [[nodiscard]] bool IsSynchronized() const { return state_ == Running; }
    [[nodiscard]] bool IsRunning() const { return state_ == Running; }
    [[nodiscard]] State GetState() const { return state_; }
    void SendInput(const GameInput& input);
    void SendInputAck();
    [[nodiscard]] bool HandlesMsg(const PeerAddress& from) const { return udp_ && from.steam_id == peer_.steam_id; }
    void OnMsg(UdpMsg* msg, int len);
    void Disconnect();
    void GetNetworkStats(GGPONetworkStats* stats) const;
    bool GetEvent(Event* e);
    void SetLocalFrameNumber(int localFrame);
    [[nodiscard]] int RecommendFrameDelay() const { return timesync_.RecommendFrameDelay(); }
    void SetDisconnectTimeout(int ms) { disconnectTimeout_ = ms; }
    void SetDisconnectNotifyStart(int ms) { disconnectNotifyStart_ = ms; }
    void SetSyncTimeout(int ms) { syncTimeout_ = ms; }
    // The last input frame the receiver has room for; later frames stay unacknowledged until it
    // moves on.
    void SetLastAcceptedFrame(int frame) { lastAcceptedFrame_ = frame; }
    bool OnLoopPoll() override;
    [[nodiscard]] uint32_t Rejected() const { return rejected_; }

private:
    struct QueueEntry {
        uint64_t queue_time = 0;
        size_t size = 0;
        uint8_t bytes[UdpMsg::kMaxWireBytes] = {};
    };

    uint64_t Now() const;
    uint32_t Random();
    void SendMsg(UdpMsg& msg);
    void PumpSendQueue();
    void SendPendingOutput();
    void SendSyncRequest();
    void QueueEvent(const Event& e);
    void UpdateNetworkStats();
    void Reject(const char* why);
    bool OnSyncRequest(UdpMsg* msg);
    bool OnSyncReply(UdpMsg* msg);
    bool OnInput(UdpMsg* msg);
    bool OnInputAck(UdpMsg* msg);
    bool OnQualityReport(UdpMsg* msg);
    bool OnQualityReply(UdpMsg* msg);
    void DiscardAcknowledged(int ackFrame);

    Udp* udp_ = nullptr;
    Poll* poll_ = nullptr;
    int queue_ = -1;
    int inputSize_ = 0;
    PeerAddress peer_;
    uint16_t magic_ = 0;
    uint16_t remoteMagic_ = 0;
    bool connected_ = false;
    EndpointOptions options_;
    std::mt19937 random_;

    // Statistics.
    int packetsSent_ = 0;
    int bytesSent_ = 0;
    int kbpsSent_ = 0;
    uint64_t statsStartTime_ = 0;

    ConnectStatus* localConnectStatus_ = nullptr;
    UdpMsg::ConnectStatus peerConnectStatus_[UdpMsg::kUdpMsgMaxPlayers];

    State state_ = Syncing;
    uint32_t syncRoundtripsRemaining_ = 0;
    uint32_t syncRandom_ = 0;
    uint64_t lastQualityReportTime_ = 0;
    uint64_t lastNetworkStatsInterval_ = 0;
    uint64_t lastInputPacketRecvTime_ = 0;

    int roundTripTime_ = 0;
    int localFrameAdvantage_ = 0;
    int remoteFrameAdvantage_ = 0;

    GameInput lastReceivedInput_;
    GameInput lastAckedInput_;
    uint64_t lastSendTime_ = 0;
    uint64_t lastRecvTime_ = 0;
    uint64_t shutdownTimeout_ = 0;
    int disconnectTimeout_ = 0;
    int disconnectNotifyStart_ = 0;
    bool disconnectNotifySent_ = false;
    bool disconnectEventSent_ = false;
    int syncTimeout_ = 0;
    int lastAcceptedFrame_ = INT32_MAX;
    uint64_t syncStartTime_ = 0;
    uint16_t nextSendSeq_ = 0;
    uint16_t nextRecvSeq_ = 0;

    TimeSync timesync_;
    StaticRing<Event, 64> eventQueue_;
    StaticRing<GameInput, kPendingOutputSize> pendingOutput_;
    StaticRing<QueueEntry, 64> sendQueue_;
    QueueEntry heldBack_;
    bool holding_ = false;
    uint64_t heldUntil_ = 0;
    UdpMsg scratch_;
    KitLogLimiter limiter_;
    uint32_t rejected_ = 0;
};
