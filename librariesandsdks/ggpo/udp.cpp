/*
 * Carries packets between the storefront's peer-to-peer channel and the kit. Init must come first,
 * since it stores the client and registers the object for polling; a poll then reads waiting
 * packets, decodes them and hands them to the callbacks until none is left or a read fails.
 * Failures are logged at a limited rate.
 */
#include "librariesandsdks/ggpo/udp.h"

#include "host/storefront_client.h"

void Udp::Init(host::store::Client* client, Poll* poll, Callbacks* callbacks)
{
    client_ = client;
    poll_ = poll;
    callbacks_ = callbacks;
    poll->RegisterLoop(this);
}

bool Udp::SendTo(const uint8_t* bytes, size_t size, const PeerAddress& destination)
{
    if (client_ == nullptr) return false;
    if (size <= kMaxPacketBytes &&
        client_->SendP2PPacket(destination.steam_id, bytes, uint32_t(size), host::store::kUnreliable, kChannel)) {
        return true;
    }
    if (limiter_.Allow(poll_->Now())) {
        KitLog("packet of %zu bytes to %llu not sent", size, static_cast<unsigned long long>(destination.steam_id));
    }
    return false;
}

bool Udp::OnLoopPoll()
{
    if (client_ == nullptr) return true;
    uint32_t size = 0;
    while (client_->IsP2PPacketAvailable(&size, kChannel)) {
        uint64_t sender = 0;
        if (!client_->ReadP2PPacket(buffer_, sizeof buffer_, &size, &sender, kChannel)) {
            ++dropped_;
            if (limiter_.Allow(poll_->Now())) {
                KitLog("recvfrom WSAGetLastError returned %d (SteamID:%llu).", int(size),
                       static_cast<unsigned long long>(sender));
            }
            // Ends this poll, because a failed read may leave the packet waiting and the loop
            // would spin on it.
            break;
        }
        if (size < 1) break;
        const char* why = nullptr;
        if (!ReadUdpMsg(buffer_, size, &msg_, &why)) {
            ++dropped_;
            if (limiter_.Allow(poll_->Now())) {
                KitLog("packet of %u bytes from %llu dropped: %s", size, static_cast<unsigned long long>(sender), why);
            }
            continue;
        }
        PeerAddress from;
        from.steam_id = sender;
        // buffer_ and msg_ are reused for the next packet, so the receiver must take what it needs
        // before returning.
        callbacks_->OnMsg(from, &msg_, int(size));
    }
    return true;
}
