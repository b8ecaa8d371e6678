// The background match notice over a waiting battle: each drawn battle frame works out which of
// its two waiting modes the notice shows (the search goes on, or it is only polled while the
// player is about to leave the battle) and switches it when that changed.
#pragma once

#include <cstdint>

// What the wish reads of the battle: the pause flag and whether the battle scene is being left.
struct BattleNoticeModeInputs {
    bool paused = false;
    bool leavingScene = false;
};

// 1 while the search may go on, 0 while it is to be only polled.
[[nodiscard]] int32_t WantedNoticeMode(const BattleNoticeModeInputs& in, bool (*sceneInterrupt)());

// From the battle's final step, outside a network battle and while the network has not stopped the
// battle: the notice's text and mode follow the battle (nothing once the notice has closed).
void UpdateNetworkNoticeOverlayMode();
