#include "code/scene/vsroomstart.h"

#include "code/scene/networkmenucs/readyhandshake.h"
#include "network/match/matchlayercontrol.h"
#include "network/match/matchsession.h"
#include "network/match/matchstream.h"
#include "network/room/roombattle.h"
#include "network/rollback/rollbackglue.h"

namespace {

struct ROOM_VS_START {
    int32_t connection = 0;  // 0 not built, 2 waiting for the rollback session, 3 ready
};
ROOM_VS_START g_roomVsStart;

// Both fighters' loaded marks through the room handshake: the first fighter (position 0) is its
// host, the second its guest; a spectator has nothing to agree.
bool ExchangeRoomLoadedMarks()
{
    CRoomReadyHandshake& handshake = RoomReadyHandshake();
    const int32_t role = RoomFighterPosition(LocalRoomMember());
    handshake.StepSend(role);
    return !handshake.StepWait(role);
}

}  // namespace

bool IsRoomBattle()
{
    return GetMatchStream().networkBattle != 0 && GetMatchSession().onlineMode == 2 && IsInRoom();
}

void ResetRoomVsStart()
{
    g_roomVsStart = ROOM_VS_START{};
    RoomReadyHandshake().Start();
}

void PrepareRoomVersus()
{
    if (!IsRoomBattle()) return;
    ResetRoomVsStart();
    StartRoomBattle();
    NetworkMenuState& menu = GetNetworkMenuState();
    if (menu.menuState != 21) return;
    // The first fighter tells the owner that the start it asked for is under way.
    if (RoomFighterPosition(LocalRoomMember()) == 0) GetNetworkRoom().SendToOwner(134);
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
    GetNetworkRoom().SetState(kRoomStateInBattle);
    return 1;
}

void MarkRoomBattleLoaded()
{
    if (!IsRoomBattle()) return;
    NetworkMenuState& menu = GetNetworkMenuState();
    if (menu.roomMenuMark == 0) menu.inBattleMark = 1;
}
