// The room's window during a room battle: a side window of the room (CNetworkMatchWindow) with a
// state word the room's menu code writes, run once per battle frame while a room is joined. Each
// state says what the frame does with the window: draw it, update it, and over it the
// now-loading animation or the screen fade.
#pragma once

#include <cstdint>

#include "code/scene_sub/netwidgets/netmatchwindow.h"

struct ROOM_BATTLE_WINDOW {
    // 0 idle, 1 started and showing nothing, 2-13 the window's phases (see RoomBattleWindowFrame).
    int32_t state = 0;
    int32_t timer = 0;
    uint8_t started = 0;
    uint8_t shown = 0;
    // Set by the room's menu code while the window fades: state 13 then draws the screen fade.
    uint8_t fading = 0;
    int32_t idA = 0xFFFF, idB = -1;
    CNetworkMatchWindow window;
};
ROOM_BATTLE_WINDOW& GetRoomBattleWindow();

// Releases and resets the window (twice, as a window mid-slide needs), state and timer 0, both
// bytes 0, the ids 0xFFFF and -1. The battle's release runs it, so the next battle starts anew.
void ResetRoomBattleWindow();
// In a room with the window in phase 2.
[[nodiscard]] bool IsRoomBattleWindowPhase2();
// One battle frame of the window while a room is joined: the first frame of a battle resets it
// and starts it (timer 900, state 1); then by state: 2, 3, 7, 8 and 10 draw an active window; 4
// and 6 update it; 5 and 9 update it under the now-loading animation; 11 updates it under the
// screen fade; 12 draws the fade, updates it and shows the now-loading animation; 13 draws the
// fade while the window fades. A room that is gone resets the window.
void RoomBattleWindowFrame();
