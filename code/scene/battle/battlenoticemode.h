// The background match notice over a waiting battle: each drawn battle frame works out which of
// its two waiting modes the notice shows (the search goes on, or it is only polled while the
// player is about to leave the battle) and switches it when that changed.
#pragma once

#include <cstdint>

// What the step reads of the battle: a waiting battle runs, the network has stopped the battle,
// the battle is a network battle, the pause flag, the battle scene is being left.
struct BattleNoticeModeInputs {
    bool waitingBattle = false;
    bool networkStopped = false;
    bool networkBattle = false;
    bool paused = false;
    bool leavingScene = false;
};

// 1 while the search may go on, 0 while it is to be only polled.
[[nodiscard]] int32_t WantedNoticeMode(const BattleNoticeModeInputs& in, bool (*sceneInterrupt)());

// From the battle's final step: nothing outside a waiting battle or once the notice has closed.
void UpdateNetworkNoticeOverlayMode();
