// How the online menu shows its loads: 0 the online menu's loading scene draws the loading screen,
// 1 the shared now-loading animation, any other value nothing. The menu sets it when it starts and
// when its state is cleared; the menu music reads it on its loader threads (no music opens behind
// the shared now-loading), so it lives below both.
#pragma once

#include <cstdint>

[[nodiscard]] int32_t GetNetworkMenuLoadingDisplayKind();
void SetNetworkMenuLoadingDisplayKind(int32_t kind);
