#include "code/scene/vsroomstart.h"

#include "network/match/matchlayercontrol.h"
#include "network/match/matchsession.h"
#include "network/match/matchstream.h"
#include "network/match/room.h"
#include "network/match/roommessages.h"
#include "network/rollback/rollbackglue.h"

namespace {

struct ROOM_VS_START {
    int32_t connection = 0;  // 0 not built, 2 waiting for the rollback session, 3 ready
    int32_t exchange = 0;    // 0 not started, 2 waiting for both marks, 3 done
};
ROOM_VS_START g_roomVsStart;

// Both fighters' loaded marks: the first fighter sets A and waits for B (151); the second sets B,
// sends 151 and waits for A (152); a spectator has nothing to agree.
bool ExchangeRoomLoadedMarks()
{
    RoomState& room = GetRoomState();
    const int32_t position = RoomFighterPosition(room.localIndex);
    if (g_roomVsStart.exchange == 0) {
        if (position == 0) {
            room.loadedMarkA = 1;
        } else if (position == 1) {
            room.loadedMarkB = 1;
            SendRoomMessageToFighter(0, EncodeLoadedMark(kRoomMsgLoadedB));
        }
        g_roomVsStart.exchange = position < 0 ? 3 : 2;
    }
    if (g_roomVsStart.exchange == 2) {
        if (room.loadedMarkA == 0 || room.loadedMarkB == 0) return false;
        if (position == 0) SendRoomMessageToFighter(1, EncodeLoadedMark(kRoomMsgLoadedA));
        g_roomVsStart.exchange = 3;
    }
    return true;
}

}  // namespace

bool IsRoomBattle()
{
    return GetMatchStream().networkBattle != 0 && GetMatchSession().onlineMode == 2 && IsInRoom();
}

void ResetRoomVsStart()
{
    g_roomVsStart = ROOM_VS_START{};
    RoomState& room = GetRoomState();
    room.loadedMarkA = room.loadedMarkB = 0;
}

void PrepareRoomVersus()
{
    if (!IsRoomBattle()) return;
    ResetRoomVsStart();
    StartRoomBattle();
    const RoomState& room = GetRoomState();
    NetworkMenuState& menu = GetNetworkMenuState();
    if (menu.menuState != 21) return;
    if (RoomFighterPosition(room.localIndex) == 0) SendRoomMessageToOwner(EncodeVersusEntered());
    menu.menuState = 22;
}

int32_t RoomVsStartAnswer()
{
    NetworkMenuState& menu = GetNetworkMenuState();
    if (menu.roomMenuMark != 0) return 1;
    if (menu.menuState == 22) {
        menu.menuState = 23;
        return 0;
    }
    if (menu.menuState != 24) return 0;
    // Not ready within the wait's limit: the failure mark is up and the screen keeps waiting.
    if (!StepVersusConnectionWait(g_roomVsStart.connection)) return 0;
    if (!ExchangeRoomLoadedMarks()) return 0;
    if (!ReachSyncStart()) return 0;
    GetRoomState().state = kRoomStateInBattle;
    return 1;
}

void MarkRoomBattleLoaded()
{
    if (!IsRoomBattle()) return;
    NetworkMenuState& menu = GetNetworkMenuState();
    if (menu.roomMenuMark == 0) menu.inBattleMark = 1;
}
