// The boot screen (scene 10), which the wake-up scene hands over to once the game data is loaded.
#pragma once

#include <cstdint>

constexpr int32_t kBootSceneId = 10;

// Scene frame function: update, then queue the screen's drawing. Returns 1 (keep running).
int32_t BootSceneFrame();
// Frees what the screen loaded (scene teardown and shut-down); a second call does nothing.
void ReleaseBootScene();
