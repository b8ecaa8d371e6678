// What the packet layer's two-peer tests share: session hooks that count one peer as the only
// member, and a checksum of a block.
#pragma once

#include <cstdint>
#include <vector>

#include "network/transport/packetlayer.h"

struct OnlyPeerHooks : PacketLayerHooks {
    uint64_t peer = 0;
    bool IsMember(uint64_t id) override { return id == peer; }
};

inline uint32_t BlockChecksum(const std::vector<uint8_t>& bytes)
{
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    return h;
}
