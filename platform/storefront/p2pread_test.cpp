/*
 * Sends an empty and an oversized packet between two clients of one hub, then checks what the raw
 * read returns for each and for an empty queue.
 */
#include "platform/storefront/p2pread.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "platform/storefront/onlinecontext.h"

TEST(RawPackets, ChannelZeroSendAndRead)
{
    host::store::Hub hub;
    OnlineContext senderContext, readerContext;
    senderContext.client = hub.Connect("a");
    readerContext.client = hub.Connect("b");
    const uint64_t to = readerContext.client->GetSteamID();
    const uint8_t empty = 0;
    senderContext.client->SendP2PPacket(to, &empty, 0, host::store::kUnreliable, 0);
    // At 1000 bytes this exceeds the 64-byte buffer below, which forces the dropped-packet path.
    std::vector<uint8_t> big(1000, 5);
    senderContext.client->SendP2PPacket(to, big.data(), 1000, host::store::kUnreliable, 0);
    // The read uses the bound context's client, so the receiver's must be bound.
    OnlineContextBinding binding(readerContext);
    uint8_t buffer[64];
    uint64_t sender = 0;
    EXPECT_EQ(ReadP2PPacketRaw(buffer, sizeof buffer, &sender), 0u);  // the empty packet
    EXPECT_EQ(sender, senderContext.client->GetSteamID());
    EXPECT_EQ(ReadP2PPacketRaw(buffer, sizeof buffer, &sender), 0u);  // too large: dropped
    EXPECT_EQ(ReadP2PPacketRaw(buffer, sizeof buffer, &sender), 0u);  // nothing left
}
