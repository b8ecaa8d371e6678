/*
 * Drives one shared window record through a room battle, with its state word choosing what each
 * frame draws or updates. The frame itself writes only state 1 at the start and, through the
 * reset, 0; the phases it dispatches on are set elsewhere.
 */
#include "code/scene/roombattle/roombattlewindow.h"

#include "code/sceneproc/loading/nowloading.h"
#include "network/room/networkroom.h"
#include "network/room/roombattle.h"
#include "network/room/roomstate.h"

namespace {

constexpr int32_t kStartTimer = 900;

// The window's update, under which the room's menu code moves its phases on.
void UpdateWindow(ROOM_BATTLE_WINDOW& w) { w.window.Update(); }

void DrawNowLoading() { GetNowLoading().Draw(); }

// The room still holds the battle the window belongs to: its own match or the member's training.
bool RoomWindowInUse()
{
    CNetworkRoom& room = GetNetworkRoom();
    return IsRoomMatchState(room.State()) || room.Flags().inTraining != 0;
}

}  // namespace

ROOM_BATTLE_WINDOW& GetRoomBattleWindow()
{
    // Constructed and reset when the program starts.
    static ROOM_BATTLE_WINDOW window;
    return window;
}

void ResetRoomBattleWindow()
{
    ROOM_BATTLE_WINDOW& w = GetRoomBattleWindow();
    for (int pass = 0; pass < 2; ++pass) {
        w.window.ReleaseResources();
        w.window.Reset();
    }
    w.state = 0;
    w.timer = 0;
    w.started = 0;
    w.shown = 0;
    w.fading = 0;
    w.idA = 0xFFFF;
    w.idB = -1;
}

// The room check keeps a state 2 left over after leaving the room from counting.
bool IsRoomBattleWindowPhase2() { return IsInRoom() && GetRoomBattleWindow().state == 2; }

void RoomBattleWindowFrame()
{
    if (!IsInRoom()) return;
    ROOM_BATTLE_WINDOW& w = GetRoomBattleWindow();
    if (w.started == 0) {
        // Must come before the assignments below, because the reset clears `started`, `timer` and
        // `state`.
        ResetRoomBattleWindow();
        w.timer = kStartTimer;
        w.started = 1;
        w.state = 1;
    }
    // Sampled before the switch but acted on after it, so the current state still gets its last
    // draw or update.
    const bool inUse = RoomWindowInUse();
    switch (w.state) {
    case 2:
    case 3:
    case 7:
    case 8:
    case 10:
        if (w.window.active) w.window.Draw();
        break;
    case 4:
    case 6: UpdateWindow(w); break;
    case 5:
    case 9:
        UpdateWindow(w);
        DrawNowLoading();
        break;
    case 11:
        UpdateWindow(w);
        DrawScreenFade();
        break;
    case 12:
        DrawScreenFade();
        UpdateWindow(w);
        DrawNowLoading();
        break;
    case 13:
        if (w.fading != 0) DrawScreenFade();
        break;
    default: break;
    }
    // Clears `started` too, so the next frame in a room starts again from state 1.
    if (!inUse) ResetRoomBattleWindow();
}
