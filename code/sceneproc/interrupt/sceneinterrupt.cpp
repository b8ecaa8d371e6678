/*
 * Decides whether a pending online event must end the current scene, and writes the scene that
 * follows. CheckSceneInterrupt refreshes the shared inputs through the installed source, then
 * collects reasons into one result, recording a cause in the notice if that is active.
 * LeaveSceneForInterrupt does not refresh; it reads the same inputs as the last check left them
 * and picks the replay viewer or the title.
 */
#include "code/sceneproc/interrupt/sceneinterrupt.h"

#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"

namespace {
SceneInterruptInputs g_inputs;
InterruptNotice g_notice;
void (*g_source)(SceneInterruptInputs&) = nullptr;
void (*g_dropJoinRequest)() = nullptr;

constexpr int32_t kSceneReplayViewer = 46;

bool Bit1(uint32_t word)
{
    // Tests the bit of value 2: words 2, 3 and 6 pass, 1 and 4 do not.
    return (word & 2u) != 0;
}

bool ReplayReturnApplies(const SceneInterruptInputs& in, int32_t scene)
{
    return scene != kSceneReplayViewer && scene != kSceneOnlineMenu && in.replayMode == 2;
}
}  // namespace

SceneInterruptInputs& GetSceneInterruptInputs()
{
    return g_inputs;
}

void SetSceneInterruptSource(void (*refresh)(SceneInterruptInputs& in), void (*dropJoinRequest)())
{
    g_source = refresh;
    g_dropJoinRequest = dropJoinRequest;
}

InterruptNotice& GetInterruptNotice()
{
    return g_notice;
}

// Leaves posted at 0 and kind at 1; a later CheckSceneInterrupt replaces both once it finds a
// cause.
void InterruptNotice::Post(uint8_t newValue)
{
    third = 0;
    posted = 0;
    active = 1;
    value = newValue;
    kind = 1;
}

InterruptNotice& InterruptNotice::Clear()
{
    active = value = third = posted = 0;
    kind = 0;
    return *this;
}

bool CheckSceneInterrupt()
{
    // Returns before the refresh, so a join request stays pending until a scene allows
    // interruption.
    if (ScreenInterruptibleFlag() == 0) return false;
    SceneInterruptInputs& in = g_inputs;
    if (g_source != nullptr) g_source(in);
    bool result = in.matchErrorCode != 0;
    if (in.joinRequest) {
        if ((in.onlinePlay && in.localSide >= 0) || in.onlineBattlePhase == 1) {
            // Taken by the running online match: its owner forgets it too, or it would wait on.
            in.joinRequest = 0;
            if (g_dropJoinRequest != nullptr) g_dropJoinRequest();
        } else {
            result = true;
        }
    }
    if (in.networkNoticeState == 4) result = true;
    // A connect flow state of 1 masks this flag here and in both later uses.
    const bool flagB = in.connectFlowState != 1 && Bit1(in.serviceFlagsB);
    if (in.inRoom == 1) {
        if (in.peerLost || in.serviceErrorB == 1 || in.serviceErrorA == 1 || Bit1(in.serviceFlagsA) || flagB)
            result = true;
        if (in.roomMemberState == -2 || in.roomLeaveRequest == 1) result = true;
    }
    if (g_notice.active) {
        int32_t kind = 0;
        // The order sets the priority: a lost peer together with flagB gives kind 2, not 4.
        if (in.peerLost || in.serviceErrorA == 1 || in.serviceErrorB == 1) kind = 2;
        else if (Bit1(in.serviceFlagsA)) kind = 3;
        else if (flagB) kind = 4;
        if (kind != 0) {
            g_notice.kind = kind;
            g_notice.posted = 1;
            result = true;
        }
    }
    // With a viewer request of 1 or 2, connection trouble interrupts even outside a room and
    // without an active notice.
    if (ReplayReturnApplies(in, GetSceneState().sceneId) &&
        (in.replayViewerRequest == 1 || in.replayViewerRequest == 2)) {
        if (in.storefrontConnectionError || Bit1(in.serviceFlagsA)) return true;
        if (flagB) result = true;
    }
    return result;
}

int32_t LeaveSceneForInterrupt()
{
    SceneState& scene = GetSceneState();
    SceneInterruptInputs& in = g_inputs;
    int32_t entry = 1;
    if (ReplayReturnApplies(in, scene.sceneId) && in.replayViewerRequest >= 0) {
        // Requests 0 and 1 go back to the viewer; 2 goes to the title with entry 100, and the
        // remaining cases use entry 1.
        if (in.replayViewerRequest <= 1) {
            scene.sceneId = kSceneReplayViewer;
            scene.entryParameter = 1;
            return 1;
        }
        if (in.replayViewerRequest == 2) entry = 100;
    }
    if (in.onlinePlay && in.onlineBattlePhase == 1) {
        in.onlineBattleWords[0] = in.onlineBattleWords[1] = in.onlineBattleWords[2] = 0;
        in.onlineBattleByte = 0;
    }
    CSceneControl::ReturnToTitle(entry);
    scene.titleEntryMode = 1;
    return 1;
}
