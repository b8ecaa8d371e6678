#include "code/btlfunc/world/creditline.h"

#include "code/btlfunc/info/btlstatus.h"
#include "code/btlfunc/world/btlframe.h"
#include "network/room/networkroom.h"

namespace {

// Score attack, time attack, survival and story: single plays no challenger joins.
bool IsClosedSinglePlay(int32_t kind) { return kind >= 2 && kind <= 5; }

// The room holds the player: it waits for a re-entry or starts a match, or shows a match of a kind
// other than 1 while it is not between a match's start and its battle.
bool IsRoomBusy(const CreditLineRoomView& room)
{
    if (room.state == RoomState::kReentering || room.state == RoomState::kMatchStarting) return true;
    if (room.state == RoomState::kAfterFailedMatch && room.reentryWait) return true;
    return room.matchKind >= 0 && room.matchKind != 1 && room.state != RoomState::kMatchStarted &&
           room.state != RoomState::kBattleBarrier;
}

}  // namespace

int32_t ChooseCreditTextKind(const CreditLineInputs& in)
{
    switch (in.battleMode) {
    case 0:
        if (IsClosedSinglePlay(in.playKind) || IsClosedSinglePlay(in.requestedKind) || IsRoomBusy(in.room))
            return kCreditLineStatus;
        return kCreditLineReady;
    case 4:
    case 5: return kCreditLineStatus;
    default: return kCreditLineReady;
    }
}

void SelectCreditTextKind()
{
    const BTL_STATUS& status = GetBtlStatus();
    CreditLineInputs in;
    in.battleMode = status.battleMode;
    in.playKind = status.playKind;
    in.requestedKind = status.requestedKind;
    // Only single play asks about the room.
    if (in.battleMode == 0) {
        CNetworkRoom& room = GetNetworkRoom();
        in.room.state = room.State();
        in.room.reentryWait = room.Flags().reentryWait != 0;
        in.room.matchKind = room.MatchKind();
    }
    GetAppCredit().SetCreditTextKind(ChooseCreditTextKind(in));
}
