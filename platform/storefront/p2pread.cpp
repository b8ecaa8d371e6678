/*
 * Takes one waiting packet from channel 0 of the current context's storefront client, and returns
 * 0 without reading if there is no client, no buffer or no packet.
 */
#include "platform/storefront/p2pread.h"

#include "host/storefront_client.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "platform/storefront/onlinecontext.h"

uint32_t ReadP2PPacketRaw(void* buffer, uint32_t capacity, uint64_t* sender)
{
    host::store::Client* client = GetStorefrontClient();
    uint32_t size = 0;
    if (client == nullptr || buffer == nullptr || !client->IsP2PPacketAvailable(&size, 0)) return 0;
    uint64_t from = 0;
    if (!client->ReadP2PPacket(buffer, capacity, &size, &from, 0)) {
        if (size > capacity) {
            LogDataError("ReadP2PPacketRaw", __LINE__, "packet of %u bytes from %llu dropped (buffer %u)", size,
                         static_cast<unsigned long long>(from), capacity);
        }
        return 0;
    }
    // Reached for empty packets too: they return 0 but still store the sender.
    if (sender) *sender = from;
    return size;
}
