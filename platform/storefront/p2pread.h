// The raw peer-to-peer read on storefront channel 0 (the packet layer sends on its own).
#pragma once

#include <cstdint>

// Reads the next channel-0 packet into the buffer of the given capacity and stores its sender:
// the byte count, or 0 when nothing waits or the read failed. A packet larger than the capacity
// is dropped and logged.
uint32_t ReadP2PPacketRaw(void* buffer, uint32_t capacity, uint64_t* sender);
