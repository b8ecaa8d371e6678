/*
 * Steps a small state machine, one state per Update, that tells the room's owner a member is going
 * away. Start arms it; the steps then lead through an optional question and the dropped seat claim
 * to the message, and Draw shows what fits the state. The room's flags hold back a second request
 * and bring the owner's answer. That answer alone sets acknowledged here, which tells a completed
 * wait from one that ended early.
 */
#include "code/scene/networkmenucs/inroom/trainingwait.h"

#include "code/scene/networkmenucs/inroom/inroomdialog.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netnowloading.h"
#include "network/room/networkroom.h"
#include "network/room/sessionsequence.h"

namespace {

// The seat request that gives up any claim on a fighter seat before the member goes away.
constexpr uint8_t kWaitSeatNone = 0;

}

void CPlayerMatchStartTrainingWait::Start(Kind startKind)
{
    state = kIdle;
    kind = startKind;
    layer = kLayer;
    active = 1;
    acknowledged = 0;
    cancel = 0;
    state = kBegin;
}

// Idle and finished both fall to the default and return false. A state set by a step is first
// acted on in the next call.
bool CPlayerMatchStartTrainingWait::Update(CNetworkRoom& room)
{
    switch (state) {
    case kBegin: StepBegin(room); break;
    case kAsking: StepAsking(room); break;
    case kSending: StepSending(room); break;
    case kWaitingOwner:
        UpdateSharedNowLoading();
        if (room.Flags().awayAnswered) {
            room.Flags().awayAnswered = 0;
            acknowledged = 1;
            state = kFinished;
        }
        break;
    default: return false;
    }
    return state != kFinished;
}

void CPlayerMatchStartTrainingWait::ClaimNoSeat(CNetworkRoom& room)
{
    SetNowLoadingMessage(layer);
    SetNowLoadingPriority(layer);
    room.SendToRoomHost(kWaitSeatNone);
    state = kSending;
}

void CPlayerMatchStartTrainingWait::StepBegin(CNetworkRoom& room)
{
    if (cancel) {
        CloseNetworkDialog();
        state = kFinished;
        return;
    }
    UpdateSharedNowLoading();
    // An earlier request that the room has not finished with holds the new one back.
    if (room.Flags().awayRequestSent) return;
    if (kind == Kind::kFromExtraMenu || kind == Kind::kWithoutQuestion) {
        ClaimNoSeat(room);
        return;
    }
    ShowNetworkDialog(kAskDialog, 0, layer);
    state = kAsking;
}

void CPlayerMatchStartTrainingWait::StepAsking(CNetworkRoom& room)
{
    if (cancel) {
        CloseNetworkDialog();
        state = kFinished;
        return;
    }
    const int32_t answer = StepInRoomDialog();
    // Negative means no answer yet. An answer of 2 goes on; any other ends the wait with
    // acknowledged still 0.
    if (answer < 0) return;
    CloseNetworkDialog();
    if (answer == 2) {
        ClaimNoSeat(room);
    } else {
        state = kFinished;
    }
}

// Runs each frame until the message is out. The seat check comes before the pending-request check,
// so the wait also ends if both slots become ready while that request is still open.
void CPlayerMatchStartTrainingWait::StepSending(CNetworkRoom& room)
{
    UpdateSharedNowLoading();
    const CRoomMatchOrder& order = room.Order();
    const int32_t slot = order.PlayerSlot(room.LocalIndex());
    // A fighter whose match is about to start stays.
    if (slot >= 0 && order.SlotReady(0) && order.SlotReady(1)) {
        state = kFinished;
        return;
    }
    if (room.Flags().pendingReadyRequest) return;
    // Cleared before the message goes out, or an answer left from an earlier request would end
    // this wait at once.
    room.Flags().awayAnswered = 0;
    if (kind == Kind::kAskFirst || kind == Kind::kWithoutQuestion) room.SendToOwner(RoomMessageCode::kMemberAway);
    if (kind == Kind::kFromExtraMenu) room.SendToOwner(RoomMessageCode::kMemberAwayEntry);
    room.Flags().awayRequestSent = 1;
    state = kWaitingOwner;
}

void CPlayerMatchStartTrainingWait::Draw() const
{
    if (state == kAsking) DrawNetworkDialog();
    if (state == kSending || state == kWaitingOwner) DrawSharedNowLoading();
}
