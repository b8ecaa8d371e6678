// The kit's transport: messages go as unreliable storefront packets on channel 1, addressed by the
// peer's storefront user id. No operating-system socket is opened: nothing would pass through it.
#pragma once

#include <cstdint>

#include "librariesandsdks/ggpo/kitlog.h"
#include "librariesandsdks/ggpo/poll.h"
#include "librariesandsdks/ggpo/udp_msg.h"

namespace host::store {
class Client;
}

// A peer: its storefront user id (the key) and the address text and port stored beside it.
struct PeerAddress {
    uint64_t steam_id = 0;
    uint32_t address = 0;
    uint16_t port = 0;
};

class Udp : public IPollSink {
public:
    static constexpr int kChannel = 1;
    // The largest packet sent or read: the kit's message limit.
    static constexpr uint32_t kMaxPacketBytes = uint32_t(UdpMsg::kMaxSendBytes);
    static_assert(UdpMsg::kMaxWireBytes <= kMaxPacketBytes, "every kit message fits one packet");

    class Callbacks {
    public:
        virtual ~Callbacks() = default;
        virtual void OnMsg(const PeerAddress& from, UdpMsg* msg, int len) = 0;
    };

    void Init(host::store::Client* client, Poll* poll, Callbacks* callbacks);
    // False when the packet is larger than kMaxPacketBytes or the storefront refuses it (logged).
    bool SendTo(const uint8_t* bytes, size_t size, const PeerAddress& destination);
    bool OnLoopPoll() override;
    [[nodiscard]] uint32_t Dropped() const { return dropped_; }

private:
    host::store::Client* client_ = nullptr;
    Callbacks* callbacks_ = nullptr;
    Poll* poll_ = nullptr;
    uint8_t buffer_[kMaxPacketBytes] = {};
    UdpMsg msg_;
    KitLogLimiter limiter_;
    uint32_t dropped_ = 0;
};
