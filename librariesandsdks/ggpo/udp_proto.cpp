/*
 * Runs the connection to one peer: a handshake of several round trips, then an exchange of inputs,
 * acknowledgements and quality reports until a disconnect. Init comes first and Synchronize starts
 * the handshake; OnLoopPoll drives the timers and OnMsg takes in decoded messages. What the
 * session should know is queued as events for GetEvent. Outgoing messages go through SendMsg into
 * a queue that PumpSendQueue empties, while inputs stay in pendingOutput_ and are sent again until
 * the peer acknowledges them.
 */
#include "librariesandsdks/ggpo/udp_proto.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Intervals and timeouts are in milliseconds, the unit of the poll clock.
constexpr uint64_t kSyncFirstRetryInterval = 500;
constexpr uint64_t kSyncRetryInterval = 2000;
constexpr uint64_t kRunningRetryInterval = 200;
constexpr uint64_t kKeepAliveInterval = 200;
constexpr uint64_t kQualityReportInterval = 1000;
constexpr uint64_t kNetworkStatsInterval = 1000;
constexpr uint64_t kShutdownTimer = 5000;
// Half the 16-bit sequence range: a forward distance above it is read as a step backwards.
constexpr int kMaxSeqDistance = 1 << 15;

int EnvironmentNumber(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : 0;
}

// Bit stream writing and reading, least significant bit of each byte first.
void WriteBit(uint8_t* bits, int* offset, bool on)
{
    // Bits are set but not cleared, so the buffer must be zeroed before a stream is started.
    if (on) bits[*offset / 8] = uint8_t(bits[*offset / 8] | (1 << (*offset % 8)));
    ++*offset;
}

bool ReadBit(const uint8_t* bits, int* offset, int limit, bool* on)
{
    // At the limit the offset stays put and on is left unset; callers treat this as a malformed
    // stream.
    if (*offset >= limit) return false;
    *on = (bits[*offset / 8] & (1 << (*offset % 8))) != 0;
    ++*offset;
    return true;
}

}  // namespace

// Codes one input as its differences from the previous one and returns the new offset. A changed
// bit costs 18 bits: a 1, the new value and a 16-bit index, lowest bit first. A single 0 ends the
// input, so an unchanged input takes 1 bit and an input with one changed bit takes 19. The caller
// must have checked that the worst case fits.
int AppendInputBits(const GameInput& previous, const GameInput& current, int inputSize, uint8_t* bits, int offset)
{
    const int bitsPerInput = inputSize * 8;
    if (std::memcmp(current.bits, previous.bits, size_t(inputSize)) != 0) {
        for (int j = 0; j < bitsPerInput; ++j) {
            if (current.Value(j) == previous.Value(j)) continue;
            WriteBit(bits, &offset, true);
            WriteBit(bits, &offset, current.Value(j));
            for (int k = 0; k < 16; ++k) WriteBit(bits, &offset, ((j >> k) & 1) != 0);
        }
    }
    WriteBit(bits, &offset, false);
    return offset;
}

EndpointOptions EndpointOptions::FromEnvironment()
{
    // An unset or non-numeric variable reads as 0, which leaves that kind of simulated network
    // trouble off.
    EndpointOptions o;
    o.send_latency = std::max(0, EnvironmentNumber("ggpo.network.delay"));
    o.oop_percent = std::clamp(EnvironmentNumber("ggpo.oop.percent"), 0, 100);
    o.loss_percent = std::clamp(EnvironmentNumber("ggpo.network.loss"), 0, 100);
    o.jitter = std::max(0, EnvironmentNumber("ggpo.network.jitter"));
    return o;
}

UdpProtocol::~UdpProtocol()
{
    // poll_ is null when Init did not run, and then there is nothing to unregister.
    if (poll_) poll_->Unregister(this);
}

uint64_t UdpProtocol::Now() const
{
    // Times of 0 mean "never" below: the clock starts at 1.
    return poll_->Now() + 1;
}

uint32_t UdpProtocol::Random()
{
    return random_();
}

void UdpProtocol::Init(Udp* udp, Poll* poll, int queue, const char* ip, uint16_t port, uint64_t steamId,
                       ConnectStatus* status, int inputSize, const EndpointOptions& options, uint32_t seed)
{
    udp_ = udp;
    poll_ = poll;
    queue_ = queue;
    inputSize_ = inputSize;
    localConnectStatus_ = status;
    peer_.steam_id = steamId;
    peer_.port = port;
    (void)ip;
    options_ = options;
    // Mixing in the peer id and the queue number gives endpoints that share a seed different
    // random streams.
    random_.seed(seed ^ uint32_t(steamId) ^ uint32_t(queue * 7919));
    // Zero is excluded because a remoteMagic_ of 0 means that the peer's magic is not known yet.
    do {
        magic_ = uint16_t(Random());
    } while (magic_ == 0);
    lastReceivedInput_.Init(-1, nullptr, inputSize);
    lastAckedInput_.Init(-1, nullptr, inputSize);
    for (auto& s : peerConnectStatus_) s = UdpMsg::ConnectStatus();
    poll->RegisterLoop(this);
}

void UdpProtocol::Synchronize()
{
    if (!udp_) return;
    state_ = Syncing;
    syncRoundtripsRemaining_ = kNumSyncPackets;
    SendSyncRequest();
}

bool UdpProtocol::GetPeerConnectStatus(int id, int* frame) const
{
    *frame = peerConnectStatus_[id].last_frame;
    return !peerConnectStatus_[id].disconnected;
}

void UdpProtocol::SendInput(const GameInput& input)
{
    if (!udp_) return;
    // Inputs given before the handshake is complete are not queued, though the message below still
    // goes out with the acknowledgement and the players' status.
    if (state_ == Running) {
        // Frame advantage, recorded each input so the wait recommendation follows the match.
        timesync_.AdvanceFrame(input, localFrameAdvantage_, remoteFrameAdvantage_);
        if (disconnectEventSent_) {
            // Given up already: nothing more is queued for this peer.
        } else if (pendingOutput_.size() < kPendingOutputSize - 1) {
            pendingOutput_.push(input);
        } else {
            // The stream numbers its inputs from the first pending one, one frame each: an input
            // left out would give every later one the wrong frame. A peer that leaves this many
            // inputs unacknowledged is given up as disconnected instead.
            KitLog("endpoint %d: %d inputs unacknowledged, peer disconnected", queue_, pendingOutput_.size());
            Event e;
            e.type = Event::Disconnected;
            QueueEvent(e);
            disconnectEventSent_ = true;
        }
    }
    SendPendingOutput();
}

// Sends the pending inputs again from the oldest, so a lost packet is made good by the next one.
// The first input is coded against lastAckedInput_ and later ones against their predecessor.
void UdpProtocol::SendPendingOutput()
{
    UdpMsg& msg = scratch_;
    msg.hdr.type = UdpMsg::Input;
    // scratch_ is reused between sends, and WriteBit relies on the array being zero.
    std::memset(msg.input.bits, 0, sizeof msg.input.bits);
    int offset = 0;
    if (!pendingOutput_.empty()) {
        const GameInput* last = &lastAckedInput_;
        msg.input.start_frame = uint32_t(pendingOutput_.front().frame);
        msg.input.input_size = uint8_t(inputSize_);
        const int bitsPerInput = inputSize_ * 8;
        // Worst case for one input: every bit changes (18 bits each) and the end bit.
        const int worst = bitsPerInput * 18 + 1;
        for (int i = 0; i < pendingOutput_.size(); ++i) {
            // Stops before an input that might not fit; it stays pending for a later message. For
            // a 4-byte input the worst case is 32 * 18 + 1 = 577 bits, so at least 56 inputs fit
            // into 32768 bits. The 65535 limit comes from the 16-bit num_bits.
            if (offset + worst > 65535 || offset + worst > UdpMsg::kMaxCompressedBits) break;
            const GameInput& current = pendingOutput_.item(i);
            offset = AppendInputBits(*last, current, inputSize_, msg.input.bits, offset);
            last = &current;
        }
    } else {
        msg.input.start_frame = 0;
        msg.input.input_size = uint8_t(inputSize_);
    }
    msg.input.ack_frame = lastReceivedInput_.frame;
    msg.input.num_bits = uint16_t(offset);
    // Disconnect() itself sends nothing: the peer learns of it through this flag on the next input
    // message.
    msg.input.disconnect_requested = state_ == Disconnected;
    for (int i = 0; i < UdpMsg::kUdpMsgMaxPlayers; ++i) {
        if (localConnectStatus_ && i < GGPO_MAX_PLAYERS) {
            msg.input.peer_connect_status[i].disconnected = localConnectStatus_[i].disconnected;
            msg.input.peer_connect_status[i].last_frame = localConnectStatus_[i].last_frame;
        } else {
            msg.input.peer_connect_status[i] = UdpMsg::ConnectStatus();
        }
    }
    SendMsg(msg);
}

void UdpProtocol::SendInputAck()
{
    UdpMsg msg(UdpMsg::InputAck);
    msg.input_ack.ack_frame = lastReceivedInput_.frame;
    SendMsg(msg);
}

bool UdpProtocol::GetEvent(Event* e)
{
    if (eventQueue_.empty()) return false;
    *e = eventQueue_.front();
    eventQueue_.pop();
    return true;
}

void UdpProtocol::QueueEvent(const Event& e)
{
    // The new event is the one lost, so OnInput takes no more inputs than there is room for.
    if (eventQueue_.full()) {
        if (limiter_.Allow(Now())) KitLog("endpoint %d event queue full: event dropped", queue_);
        return;
    }
    eventQueue_.push(e);
}

bool UdpProtocol::OnLoopPoll()
{
    if (!udp_) return true;
    const uint64_t now = Now();
    PumpSendQueue();
    switch (state_) {
    case Syncing: {
        // The shorter wait applies until the first reply has come; after that a request is
        // repeated at the longer interval.
        const uint64_t interval = syncRoundtripsRemaining_ == kNumSyncPackets ? kSyncFirstRetryInterval : kSyncRetryInterval;
        if (lastSendTime_ && lastSendTime_ + interval < now) SendSyncRequest();
        if (syncTimeout_ > 0) {
            if (syncStartTime_ == 0) {
                // The timeout runs from the first poll in this state, not from the call to
                // Synchronize.
                syncStartTime_ = now;
            } else if (now > syncStartTime_ + uint64_t(syncTimeout_) && !disconnectEventSent_) {
                Event e;
                e.type = Event::Disconnected;
                QueueEvent(e);
                disconnectEventSent_ = true;
            }
        }
        break;
    }
    case Running:
        if (!lastInputPacketRecvTime_ || lastInputPacketRecvTime_ + kRunningRetryInterval < now) {
            SendPendingOutput();
            // Stamped although nothing was received, so that a silent peer gets a resend about
            // every 200 ms and not on each poll.
            lastInputPacketRecvTime_ = now;
        }
        if (!lastQualityReportTime_ || lastQualityReportTime_ + kQualityReportInterval < now) {
            UdpMsg msg(UdpMsg::QualityReport);
            // The peer echoes this stamp unread, and OnQualityReply subtracts it from the clock to
            // get the round trip.
            msg.quality_report.ping = uint32_t(now);
            // The wire field is a signed byte; without the clamp an advantage of 200 would arrive
            // as -56.
            msg.quality_report.frame_advantage = int8_t(std::clamp(localFrameAdvantage_, -128, 127));
            SendMsg(msg);
            lastQualityReportTime_ = now;
        }
        if (!lastNetworkStatsInterval_ || lastNetworkStatsInterval_ + kNetworkStatsInterval < now) {
            UpdateNetworkStats();
            lastNetworkStatsInterval_ = now;
        }
        // SendMsg renews lastSendTime_, so a keep-alive goes out only when nothing else was sent
        // for the interval.
        if (lastSendTime_ && lastSendTime_ + kKeepAliveInterval < now) {
            UdpMsg msg(UdpMsg::KeepAlive);
            SendMsg(msg);
        }
        if (disconnectTimeout_ && disconnectNotifyStart_ && !disconnectNotifySent_ &&
            lastRecvTime_ + uint64_t(disconnectNotifyStart_) < now) {
            Event e;
            e.type = Event::NetworkInterrupted;
            // Tells how long is left before the disconnect: a timeout of 5000 with notice after
            // 750 gives 4250.
            e.disconnect_timeout = disconnectTimeout_ - disconnectNotifyStart_;
            QueueEvent(e);
            disconnectNotifySent_ = true;
        }
        if (disconnectTimeout_ && lastRecvTime_ + uint64_t(disconnectTimeout_) < now && !disconnectEventSent_) {
            Event e;
            e.type = Event::Disconnected;
            QueueEvent(e);
            disconnectEventSent_ = true;
        }
        break;
    case Disconnected:
        // The endpoint lingers after Disconnect() so that messages with the disconnect flag can
        // still leave; clearing udp_ then makes SendInput and this poll return at once.
        if (shutdownTimeout_ && shutdownTimeout_ < now) {
            udp_ = nullptr;
            shutdownTimeout_ = 0;
        }
        break;
    default: break;
    }
    return true;
}

void UdpProtocol::Disconnect()
{
    state_ = Disconnected;
    shutdownTimeout_ = Now() + kShutdownTimer;
}

void UdpProtocol::SendSyncRequest()
{
    // A fresh number for each request means that a late reply to an earlier request no longer
    // matches and is ignored by OnSyncReply.
    syncRandom_ = Random() & 0xFFFF;
    UdpMsg msg(UdpMsg::SyncRequest);
    msg.sync_request.random_request = syncRandom_;
    SendMsg(msg);
}

void UdpProtocol::SendMsg(UdpMsg& msg)
{
    if (msg.PacketSize() > UdpMsg::kMaxSendBytes) return;  // too large: not sent
    ++packetsSent_;
    bytesSent_ += int(msg.PacketSize());
    // This is the time of queueing; with simulated latency the packet leaves later.
    lastSendTime_ = Now();
    msg.hdr.magic = magic_;
    msg.hdr.sequence_number = nextSendSeq_++;
    if (sendQueue_.full()) {
        if (limiter_.Allow(Now())) KitLog("endpoint %d send queue full: oldest message dropped", queue_);
        // Losing the oldest message is tolerable for inputs, because they are sent again while
        // they remain pending.
        sendQueue_.pop();
    }
    QueueEntry& slot = sendQueue_.emplace();
    slot.queue_time = Now();
    // The message is serialized at once, so the caller may reuse it, as SendPendingOutput does
    // with scratch_. A size of 0 makes the pump skip the entry.
    if (!WriteUdpMsg(msg, slot.bytes, sizeof slot.bytes, &slot.size)) slot.size = 0;
    PumpSendQueue();
}

void UdpProtocol::PumpSendQueue()
{
    const uint64_t now = Now();
    while (!sendQueue_.empty()) {
        QueueEntry& entry = sendQueue_.front();
        if (options_.send_latency || options_.jitter) {
            const int latency = options_.send_latency;
            // Two thirds of the latency are fixed and up to a third is random: 90 gives 60 to 89
            // ms.
            uint64_t delay = latency ? uint64_t(latency * 2 / 3 + int(Random() % uint32_t(latency)) / 3) : 0;
            if (options_.jitter) delay += Random() % uint32_t(options_.jitter + 1);
            // The delay is drawn anew on each pass, and a front entry that is not due also holds
            // up those behind it.
            if (now < entry.queue_time + delay) break;
        }
        if (options_.oop_percent && !holding_ && int(Random() % 100) < options_.oop_percent) {
            const uint32_t delay = Random() % uint32_t(options_.send_latency * 10 + 1000);
            // One message at a time is copied aside, since its slot is popped below, and sent
            // later so that newer ones overtake it.
            heldBack_ = entry;
            heldUntil_ = now + delay;
            holding_ = true;
        } else if (entry.size) {
            const bool lost = options_.loss_percent && int(Random() % 100) < options_.loss_percent;
            if (!lost) udp_->SendTo(entry.bytes, entry.size, peer_);
        }
        sendQueue_.pop();
    }
    if (holding_ && heldUntil_ < now) {
        if (heldBack_.size) udp_->SendTo(heldBack_.bytes, heldBack_.size, peer_);
        holding_ = false;
    }
}

void UdpProtocol::Reject(const char* why)
{
    ++rejected_;
    if (limiter_.Allow(Now())) KitLog("endpoint %d: message from %llu dropped: %s", queue_,
                                      static_cast<unsigned long long>(peer_.steam_id), why);
}

void UdpProtocol::OnMsg(UdpMsg* msg, int len)
{
    (void)len;
    // Handshake messages skip these checks because the peer's magic is learned only from the last
    // sync reply.
    if (msg->hdr.type != UdpMsg::SyncRequest && msg->hdr.type != UdpMsg::SyncReply) {
        if (msg->hdr.magic != remoteMagic_) return Reject("wrong magic");
        // The unsigned 16-bit difference handles wrap-around: after 65535, number 2 gives 3 and
        // passes, while 9 after 10 gives 65535 and is ignored. nextRecvSeq_ holds the last number
        // accepted, so a repeat of it gives 0 and passes.
        const uint16_t skipped = uint16_t(msg->hdr.sequence_number - nextRecvSeq_);
        if (skipped > kMaxSeqDistance) return;  // older than one already handled
    }
    nextRecvSeq_ = msg->hdr.sequence_number;
    bool handled = false;
    switch (msg->hdr.type) {
    case UdpMsg::SyncRequest: handled = OnSyncRequest(msg); break;
    case UdpMsg::SyncReply: handled = OnSyncReply(msg); break;
    case UdpMsg::Input: handled = OnInput(msg); break;
    case UdpMsg::QualityReport: handled = OnQualityReport(msg); break;
    case UdpMsg::QualityReply: handled = OnQualityReply(msg); break;
    case UdpMsg::KeepAlive: handled = true; break;
    case UdpMsg::InputAck: handled = OnInputAck(msg); break;
    default: break;
    }
    if (handled) {
        // Rejected and outdated messages do not get here, so they cannot put off the disconnect
        // timeout.
        lastRecvTime_ = Now();
        if (disconnectNotifySent_ && state_ == Running) {
            Event e;
            e.type = Event::NetworkResumed;
            QueueEvent(e);
            disconnectNotifySent_ = false;
        }
    }
}

bool UdpProtocol::OnSyncRequest(UdpMsg* msg)
{
    // Until the peer's magic is known a request with any magic is answered; afterwards it has to
    // match.
    if (remoteMagic_ != 0 && msg->hdr.magic != remoteMagic_) return false;
    UdpMsg reply(UdpMsg::SyncReply);
    reply.sync_reply.random_reply = msg->sync_request.random_request;
    SendMsg(reply);
    return true;
}

bool UdpProtocol::OnSyncReply(UdpMsg* msg)
{
    // A reply arriving after the handshake changes nothing, but with the right magic it counts as
    // a sign of life.
    if (state_ != Syncing) return msg->hdr.magic == remoteMagic_;
    if (msg->sync_reply.random_reply != syncRandom_) return false;
    if (!connected_) {
        Event e;
        e.type = Event::Connected;
        QueueEvent(e);
        connected_ = true;
    }
    if (--syncRoundtripsRemaining_ == 0) {
        Event e;
        e.type = Event::Synchronized;
        QueueEvent(e);
        state_ = Running;
        lastReceivedInput_.frame = -1;
        // From here on OnMsg accepts the other message types, if they carry this magic.
        remoteMagic_ = msg->hdr.magic;
    } else {
        Event e;
        e.type = Event::Synchronizing;
        e.total = kNumSyncPackets;
        // Counts finished round trips: after the first reply one fewer remains, so count is 1.
        e.count = kNumSyncPackets - int(syncRoundtripsRemaining_);
        QueueEvent(e);
        SendSyncRequest();
    }
    return true;
}

// Decodes the peer's input stream in three steps: check its range, decode into local copies, then
// commit. Frames already received are read through to find where the next begins but are not
// applied, since the peer repeats inputs until they are acknowledged.
bool UdpProtocol::OnInput(UdpMsg* msg)
{
    if (msg->input.disconnect_requested) {
        if (state_ != Disconnected && !disconnectEventSent_) {
            Event e;
            e.type = Event::Disconnected;
            QueueEvent(e);
            disconnectEventSent_ = true;
        }
        return true;
    }
    if (state_ != Running) return false;
    if (msg->input.num_bits > 0 && msg->input.input_size != inputSize_) {
        Reject("input size differs from the session's");
        return false;
    }
    // The stream must begin at or before the next frame expected, and not further back than the
    // peer can still hold unacknowledged.
    const int startFrame = int(msg->input.start_frame);
    if (msg->input.num_bits > 0 &&
        ((lastReceivedInput_.frame >= 0 && startFrame > lastReceivedInput_.frame + 1) ||
         startFrame < lastReceivedInput_.frame - kPendingOutputSize || startFrame < 0)) {
        Reject("input frames out of range");
        return false;
    }
    // Decode into a copy first: a malformed stream changes nothing.
    const int limit = msg->input.num_bits;
    const int bitsPerInput = inputSize_ * 8;
    int offset = 0;
    int frame = startFrame;
    GameInput working = lastReceivedInput_;
    // Before the first input any start frame from 0 up is accepted, and the frame before it serves
    // as the base.
    if (working.frame < 0) working.frame = startFrame - 1;
    int decoded = 0;
    Event events[kPendingOutputSize];
    while (offset < limit) {
        if (decoded >= kPendingOutputSize) {
            Reject("too many inputs in one message");
            return false;
        }
        // With frame 12 received last and a stream starting at 10, frames 10 to 12 are skipped and
        // the changes of 13 are applied to the stored input 12.
        const bool useInputs = frame == working.frame + 1;
        bool more = false;
        for (;;) {
            if (!ReadBit(msg->input.bits, &offset, limit, &more)) {
                Reject("bit stream ends inside an input");
                return false;
            }
            if (!more) break;
            bool on = false;
            int index = 0;
            if (!ReadBit(msg->input.bits, &offset, limit, &on)) {
                Reject("bit stream ends inside a change");
                return false;
            }
            for (int k = 0; k < 16; ++k) {
                bool bit = false;
                if (!ReadBit(msg->input.bits, &offset, limit, &bit)) {
                    Reject("bit stream ends inside an index");
                    return false;
                }
                index |= int(bit) << k;
            }
            if (index >= bitsPerInput) {
                Reject("bit index beyond the input");
                return false;
            }
            if (useInputs) {
                if (on) {
                    working.Set(index);
                } else {
                    working.Clear(index);
                }
            }
        }
        if (useInputs) {
            working.frame = frame;
            Event& e = events[decoded++];
            e.type = Event::Input;
            e.input = working;
        }
        ++frame;
    }
    // Accepted: merge the peer's view of the players and hand out the new inputs.
    for (int i = 0; i < UdpMsg::kUdpMsgMaxPlayers; ++i) {
        // The merge goes one way: a disconnect stays set and last_frame does not go back, whatever
        // order messages arrive in.
        peerConnectStatus_[i].disconnected = peerConnectStatus_[i].disconnected || msg->input.peer_connect_status[i].disconnected;
        peerConnectStatus_[i].last_frame = std::max(peerConnectStatus_[i].last_frame, msg->input.peer_connect_status[i].last_frame);
    }
    // Only the frames the event queue (and the receiver's window) can hold are taken: the last of them becomes the received
    // frame that the acknowledgements name, so the peer keeps the rest pending and sends them again.
    int taken = std::min(decoded, eventQueue_.capacity() - eventQueue_.size());
    while (taken > 0 && events[taken - 1].input.frame > lastAcceptedFrame_) --taken;
    if (taken > 0) {
        lastReceivedInput_ = events[taken - 1].input;
        lastInputPacketRecvTime_ = Now();
        for (int i = 0; i < taken; ++i) QueueEvent(events[i]);
    }
    // The acknowledgement counts even when no new input was taken.
    DiscardAcknowledged(msg->input.ack_frame);
    return true;
}

void UdpProtocol::DiscardAcknowledged(int ackFrame)
{
    // The acknowledged frame itself stays pending. With 10 to 14 pending and an ack of 12, frames
    // 10 and 11 are dropped, 11 becomes the coding base and the next stream starts at 12, which
    // the peer reads past.
    while (!pendingOutput_.empty() && pendingOutput_.front().frame < ackFrame) {
        lastAckedInput_ = pendingOutput_.front();
        pendingOutput_.pop();
    }
}

bool UdpProtocol::OnInputAck(UdpMsg* msg)
{
    DiscardAcknowledged(msg->input_ack.ack_frame);
    return true;
}

bool UdpProtocol::OnQualityReport(UdpMsg* msg)
{
    UdpMsg reply(UdpMsg::QualityReply);
    reply.quality_reply.pong = msg->quality_report.ping;
    SendMsg(reply);
    remoteFrameAdvantage_ = msg->quality_report.frame_advantage;
    return true;
}

bool UdpProtocol::OnQualityReply(UdpMsg* msg)
{
    // The 32-bit unsigned subtraction stays right when the stamp wraps: 5 minus 0xFFFFFFF0 gives
    // 21.
    roundTripTime_ = int(uint32_t(Now()) - msg->quality_reply.pong);
    return true;
}

void UdpProtocol::UpdateNetworkStats()
{
    const uint64_t now = Now();
    if (statsStartTime_ == 0) statsStartTime_ = now;
    const uint64_t seconds = (now - statsStartTime_) / 1000;
    // An average since the first call, in units of 1024 bytes: 307200 bytes over 10 seconds give
    // 30. Within the first second the old value stays, which also avoids dividing by zero.
    if (seconds > 0) kbpsSent_ = int(uint64_t(bytesSent_) / seconds / 1024);
}

void UdpProtocol::GetNetworkStats(GGPONetworkStats* stats) const
{
    stats->network.ping = roundTripTime_;
    // This is the number of inputs not yet acknowledged, not the length of the packet queue.
    stats->network.send_queue_len = pendingOutput_.size();
    stats->network.kbps_sent = kbpsSent_;
    stats->timesync.remote_frames_behind = remoteFrameAdvantage_;
    stats->timesync.local_frames_behind = localFrameAdvantage_;
}

void UdpProtocol::SetLocalFrameNumber(int localFrame)
{
    // Estimates the peer's present frame by adding the round trip at 60 frames a second. With
    // frame 200 received last and 100 ms, that is 206; at local frame 204 the advantage is 2,
    // positive when the peer is ahead.
    const int remoteFrame = lastReceivedInput_.frame + (roundTripTime_ * 60 / 1000);
    localFrameAdvantage_ = remoteFrame - localFrame;
}
