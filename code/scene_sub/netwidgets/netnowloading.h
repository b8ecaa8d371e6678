// The online menus' use of the shared now-loading animation.
#pragma once

#include <cstdint>

void DrawSharedNowLoading();
void UpdateSharedNowLoading();
// Restarts the shared now-loading animation with its artwork drawn at the priority, starting
// transparent.
void SetNowLoadingPriority(int32_t priority);
