// Shared between the host's graphics files: limits and the queue of device objects whose
// owners were released on another thread or after the device changed.
#pragma once

#include <cstdint>
#include <vector>

namespace plx {

// Largest texture or surface side accepted; larger requests fail like an unsupported size.
constexpr uint32_t kMaxTextureSize = 8192;

struct PendingDelete {
    enum Kind { Texture, Renderbuffer, Program } kind;
    uint32_t generation;
    uint32_t name;
};
void QueueDeviceDelete(const PendingDelete& item);
std::vector<PendingDelete> TakePendingDeletes();

}  // namespace plx
