#include "code/scene/networkmenucs/networkmenuloadingdisplay.h"

#include <atomic>

namespace {

// Written by the game thread, read by the music loader threads.
std::atomic<int32_t> g_loadingDisplayKind{0};

}  // namespace

int32_t GetNetworkMenuLoadingDisplayKind() { return g_loadingDisplayKind.load(); }

void SetNetworkMenuLoadingDisplayKind(int32_t kind) { g_loadingDisplayKind.store(kind); }
