// Online interruption of offline scenes: while a screen declares itself interruptible, events of
// the online layers (a match error, a storefront join request, the loss of the room, a sign-in or
// connection problem, a request to return to the replay viewer) take the player away from it, to
// the title or back to the replay viewer. The notice record carries the reason to the title and
// the online menus.
#pragma once

#include <cstdint>

// What the check reads of the online layers, the storefront and the replay viewer. Offline
// everything stays at its idle value.
struct SceneInterruptInputs {
    int32_t matchErrorCode = 0;
    uint8_t joinRequest = 0;
    uint8_t onlinePlay = 0;
    int32_t localSide = -1;
    int32_t onlineBattlePhase = 0;
    int32_t networkNoticeState = 0;
    uint8_t inRoom = 0;
    uint8_t roomLeaveRequest = 0;
    int32_t roomMemberState = 0;
    uint8_t peerLost = 0;
    uint8_t serviceErrorA = 0, serviceErrorB = 0;
    uint32_t serviceFlagsA = 0, serviceFlagsB = 0;
    int32_t connectFlowState = 0;
    uint8_t storefrontConnectionError = 0;
    int32_t replayMode = 0;
    int32_t replayViewerRequest = -1;
    // The online battle state's fields cleared when a running online battle is left.
    int32_t onlineBattleWords[3] = {};
    uint8_t onlineBattleByte = 0;
};
SceneInterruptInputs& GetSceneInterruptInputs();
// Where the online layers bring the inputs up to date before each check, and where a join request
// that the check took for the running online match is handed back to its owner to be dropped (the
// program installs both); without them the inputs stay as they were written.
void SetSceneInterruptSource(void (*refresh)(SceneInterruptInputs& in), void (*dropJoinRequest)() = nullptr);

struct InterruptNotice {
    uint8_t active = 0;
    uint8_t value = 0;
    uint8_t third = 0;
    uint8_t posted = 0;
    int32_t kind = 0;

    void Post(uint8_t newValue);
    InterruptNotice& Clear();
    void SetKind(int32_t newKind) { kind = newKind; }
    void MarkPosted() { posted = 1; }
};
InterruptNotice& GetInterruptNotice();

// True when a pending online event must pull the current offline scene away; false at once while
// the scene has not declared itself interruptible (nothing is consumed then).
bool CheckSceneInterrupt();
// Writes the next scene: the replay viewer or the title. Returns 1.
int32_t LeaveSceneForInterrupt();
