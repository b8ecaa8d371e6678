#include "network/transport/netframe.h"

#include "network/transport/blocktransfer.h"
#include "network/profile/cloudstorage.h"
#include "network/profile/leaderboardtable.h"
#include "network/match/matchnotice.h"
#include "network/match/matchsession.h"
#include "network/match/onlineflags.h"
#include "network/room/networkroom.h"
#include "network/room/sessionsearchclient.h"
#include "network/room/sessionsequence.h"
#include "network/transport/packetlayer.h"
#include "network/transport/reliablechannel.h"
#include "network/transport/requestworker.h"
#include "network/rollback/rollbackglue.h"
#include "network/rollback/rollbackrelay.h"
#include "network/transport/rttprobe.h"
#include "platform/storefront/networkhub.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/sessions/pingmanager.h"
#include "platform/sessions/sessionlayer.h"
#include "platform/sessions/signaling.h"
#include "platform/storefront/steamsession.h"
#include "platform/storefront/storefront.h"

namespace {

// The hub of this context when online play has brought it up; the frame never creates it.
CNetwork* ActiveHub()
{
    OnlineContext& context = GetOnlineContext();
    SessionLayerState* layer = context.sessionLayer.Find();
    if (context.client == nullptr || layer == nullptr) return nullptr;
    return layer->network.get();
}

JoinedRoomView ViewJoinedRoom(CNetwork& hub)
{
    const CGameSessionJoinedRoomManager& room = hub.Session().GetJoinedRoomManager();
    JoinedRoomView view;
    view.status = JoinedRoomStatus(room.GetStatus());
    view.requestKind = room.RequestKind();
    view.detailWord = room.StatusDetail();
    view.detailFlag = view.detailWord != 0 ? 1 : 0;
    view.firstWord = room.Error();
    view.thirdWord = room.Error();
    return view;
}

// The member check of every 4th frame: a member table error latches at once; otherwise one member
// (or every reachable one) is checked and a failure is recorded for the next check.
WatchVerdict CheckMembers(CConnectSessionMemberList& members)
{
    if (members.error != 0) return {kWatchMemberError, members.error};
    {
        // Pinging writes the members' line records, which the receive thread copies.
        std::lock_guard lock(NetworkMutex());
        members.UpdatePings();
    }
    return {};
}

int32_t Latch(const WatchVerdict& verdict)
{
    ConnectionWatch& watch = GetConnectionWatch();
    watch.latchedError = verdict.error;
    watch.errorDetail = verdict.detail;
    return verdict.error;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Connection watch

WatchVerdict ClassifyJoinedRoom(const JoinedRoomView& room)
{
    const int32_t detail = room.detailFlag == 1 ? room.detailWord : 0;
    switch (room.status) {
    case JoinedRoomStatus::kInSession:
    case JoinedRoomStatus::kLeft:
    case JoinedRoomStatus::kBusy: return {};
    case JoinedRoomStatus::kIdle:
        if (room.requestKind >= 1 && room.requestKind <= 7) return {};
        if (room.requestKind == 8) return {kWatchRoomEnded, room.firstWord};
        return {kWatchRoomBadState, 0};
    case JoinedRoomStatus::kGone: return {kWatchRoomFailed, detail};
    case JoinedRoomStatus::kLost: return {kWatchRoomLost, detail};
    case JoinedRoomStatus::kEnded: return {kWatchRoomEnded, room.thirdWord};
    default: return {kWatchRoomBadState, 0};
    }
}

int32_t PollConnectionWatch()
{
    ConnectionWatch& watch = GetConnectionWatch();
    if (!watch.enabled) return 0;
    if (watch.latchedError != 0) return watch.latchedError;
    CNetwork* hub = ActiveHub();
    if (hub == nullptr) return 0;
    if (++watch.frameCounter >= 4) {
        watch.frameCounter = 0;
        const WatchVerdict members = CheckMembers(hub->Session().Members());
        if (members.error != 0) return Latch(members);
    }
    const WatchVerdict room = ClassifyJoinedRoom(ViewJoinedRoom(*hub));
    if (room.error == 0) return 0;
    return Latch(room);
}

// ---------------------------------------------------------------------------------------------
// Problem kinds

int32_t GetNetworkProblemKind(const JoinedRoomView& room)
{
    if (const int32_t kind = GetNetworkProblemKindShort(); kind != 0) return kind;
    using P = NetworkProblem;
    if (room.status == JoinedRoomStatus::kIdle) return ProblemCode(room.requestKind == 8 ? P::kRoomRequestFailed : P::kNone);
    // Only a negative status is a failure.
    if (int32_t(room.status) >= 0) return ProblemCode(P::kNone);
    if (room.status == JoinedRoomStatus::kGone) return ProblemCode(P::kRoomGone);
    if (room.status == JoinedRoomStatus::kLost)
        return ProblemCode(room.detailFlag == 1 && room.detailWord == 1 ? P::kOwnerLost : P::kRoomFailed);
    return ProblemCode(P::kRoomRequestFailed);
}

int32_t GetNetworkProblemKind()
{
    CNetwork* hub = ActiveHub();
    if (hub == nullptr) return GetNetworkProblemKindShort();
    return GetNetworkProblemKind(ViewJoinedRoom(*hub));
}

int32_t GetNetworkProblemKindKeepingRoom(const JoinedRoomView& room)
{
    if (room.status == JoinedRoomStatus::kGone || room.status == JoinedRoomStatus::kLost) return GetNetworkProblemKindShort();
    return GetNetworkProblemKind(room);
}

// ---------------------------------------------------------------------------------------------
// The frame

void RunStorefrontCallbacks()
{
    // The lobby's join and leave events add and clear the session's member slots, which the receive
    // thread reads (its member check) while it dispatches a packet under the network mutex. The
    // events take the joined-room mutex inside this one, and no callback waits for the receive
    // thread.
    std::lock_guard lock(NetworkMutex());
    SteamAPI_RunCallbacks();
}

void PerFrameNetworkUpdate()
{
    if (CNetwork* hub = ActiveHub(); hub != nullptr) {
        {
            // Signaling channels 10/11, the message service and the hub's own status step. The
            // signaling events and the ping tests write the session member records, which the
            // receive thread copies while it dispatches a packet under the network mutex (a join
            // request, a match request). Nothing in these steps waits for the receive thread.
            std::lock_guard lock(NetworkMutex());
            hub->UpdateNetwork();
            PumpPingTests();
        }
        if (GetNetworkLayerStatus().serverWatch) ApplyServerConnectionState(hub->IsNetworkReachable());
        hub->Session().Update();
        // The online menus' search interval and the storefront overlay they may wait on.
        SessionSearch().CountDownInterval();
        UpdateJoinTarget();
    }
    StepRequestWorker();
    PollConnectionWatch();
    if (ActiveHub() != nullptr) GetSignalingP2PPingManager().Tick();
    GetAuxSendChannel().Resend();
    GetAuxReceiveChannel().Resend();
    GetMatchChannel().Resend();
    StepBlockSend();
    StepRelayQueue();
    AdvanceRelayStore();
}

// ---------------------------------------------------------------------------------------------
// Resets

void ResetNetworkSession()
{
    if (ActiveHub() != nullptr) {
        GetSignalingP2PPingManager().ResetSession();
    }
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    ClearNetworkProblemFlag();
    status.battleEndCode = 0;
    ResetMatchTransport();
    // The room goes back to idle with the session: its rows free, their channels emptied.
    ResetNetworkRoom();
    // The match session ends with the online session: a link whose peer vanished mid-battle would
    // otherwise keep the menus waiting for a network layer that never stops.
    ShutdownMatchSession();
    ResetMatchNotice();
    OnlineModeWord() = kOnlineModeNone;
    // No rollback session outlives the online session: its saved frames go back to the glue now,
    // not when the program's statics are destroyed.
    CloseRollbackSession();
}

void ResetNetworkSessionAndJoin()
{
    GetOnlineMatchState().lobbyJoin = 0;
    ResetNetworkSession();
}

int32_t ResetOnlineServices()
{
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    ClearNetworkProblemFlag();
    // A new sign-in watches the servers afresh: a connection lost in an earlier online session
    // no longer counts against this one, and the first answer of the watch sets the state again.
    status.storefrontStatus = 0;
    status.previousServerState = -1;
    if (GetStorefrontClient() == nullptr) return -999;
    CNetwork& hub = GetNetwork();
    CSessionManager& session = hub.Session();
    GetSignalingP2PPingManager().Bind(&session.GetSignalingManager(), &session.GetJoinedRoomManager());
    hub.RegisterStatusListener();
    status.serverWatch = 1;
    return 0;
}

void ShutdownNetworkLayer()
{
    if (ActiveHub() != nullptr) GetSignalingP2PPingManager().ClearAll();
    ClearNetworkProblemFlag();
    ResetNetworkSession();
    ResetCloudStorage();
    AbortAllLeaderboardRequests();
    StopNetworkReceiveThread();
    StopRequestWorker();
    if (CNetwork* hub = ActiveHub(); hub != nullptr) hub->UnregisterStatusListener();
    GetNetworkLayerStatus().serverWatch = 0;
}
