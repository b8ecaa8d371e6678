#include "code/scene/roombattle/vsroomstart.h"

#include "code/padinput/controllingpad.h"
#include "code/padinput/padstate.h"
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
    // A match the room has just started (state 21) is under way: the first fighter tells the owner.
    GetNetworkRoom().SetRoomMatchStarted();
}

int32_t RoomVsStartAnswer()
{
    if (GetNetworkMenuState().roomMenuMark != 0) return 1;
    CNetworkRoom& room = GetNetworkRoom();
    if (room.State() == RoomState::kMatchStarted) {
        // Loaded: the room's battle start barrier (phase 5) sets the battle sides (state 24).
        room.SetRoomBattleBarrier();
        return 0;
    }
    if (room.State() != RoomState::kInBattle) return 0;
    // Not ready within the wait's limit: the failure mark is up and the screen keeps waiting.
    if (!StepVersusConnectionWait(g_roomVsStart.connection)) return 0;
    if (!ExchangeRoomLoadedMarks()) return 0;
    return ReachSyncStart() ? 1 : 0;
}

void SetRoomBattleSides(int32_t ownSide)
{
    // The local side plays with the pad that controls the online menus; the other side has no pad
    // here, its input comes from the peer.
    const int32_t own = ownSide == 1 ? 1 : 0;
    const int32_t pad = OnlineMenuControllingPad() >= 0 ? OnlineMenuControllingPad() : 0;
    AssignPlayerPad(own, pad, 0);
    AssignPlayerPad(1 - own, -1, 0);
}

void MarkRoomBattleLoaded()
{
    if (!IsRoomBattle()) return;
    NetworkMenuState& menu = GetNetworkMenuState();
    if (menu.roomMenuMark == 0) menu.inBattleMark = 1;
}
