/*
 * Runs a two-phase ready exchange as small state machines that the caller steps. Role 0 announces
 * over the match channel, role 1 by room messages to the other rows in use. A room member listed
 * at position 2 or later sends nothing and only watches for the messages of positions 0 and 1.
 * Received room messages just set flags, which a later Step acts on.
 */
#include "network/match/peerhandshake.h"

#include "network/match/matchsession.h"
#include "network/transport/reliablechannel.h"

namespace {

// The room messages of the two phases, carrying the sender's play-order position.
constexpr uint16_t kRoomMsgReady1 = 147, kRoomMsgReady2 = 148;


constexpr uint16_t kNotListed = 0xFFFF;

// The local member's play-order position; 0xFFFF when it is not listed.
uint16_t LocalPlayPosition()
{
    const ROOM_HANDSHAKE_VIEW& room = GetRoomHandshakeView();
    for (int32_t i = 0; i < room.playOrderCount && i < ROOM_HANDSHAKE_VIEW::kRows; ++i) {
        if (room.playOrder[i] == room.localMember) return uint16_t(i);
    }
    return kNotListed;
}

// Sends the ready message of the given phase by the route the role selects; roles other than 0 and
// 1 send nothing.
void Announce(int32_t role, int32_t phase)
{
    if (role == 0) {
        const uint8_t message[2] = {phase == 1 ? kMsgMatchReady1 : kMsgMatchReady2, 0};
        GetMatchChannel().Send(message, sizeof message);
        return;
    }
    if (role != 1) return;
    const ROOM_HANDSHAKE_VIEW& room = GetRoomHandshakeView();
    if (room.sendToRow == nullptr) return;
    const uint16_t code = phase == 1 ? kRoomMsgReady1 : kRoomMsgReady2;
    const uint16_t position = LocalPlayPosition();
    // Both values go high byte first: phase 1 from position 1 is sent as 0, 147, 0, 1.
    const uint8_t message[4] = {uint8_t(code >> 8), uint8_t(code), uint8_t(position >> 8), uint8_t(position)};
    for (int32_t row = 0; row < ROOM_HANDSHAKE_VIEW::kRows; ++row) {
        if (row == room.localMember || !room.rowInUse[row]) continue;
        room.sendToRow(row, message, sizeof message);
    }
}

}  // namespace

// answer1 and answer2 are left alone, so an answer that arrived before Start still counts.
void CMemberHandshake::Start(int32_t newRole)
{
    role = newRole;
    done = start1 = start2 = 0;
    state = kSendPhase1;
}

// Moves on by at most one state per call, so at least four calls lie between Start and done. The
// result is false only when idle; completion is read from done.
bool CMemberHandshake::Step()
{
    switch (state) {
    case kSendPhase1:
        if (start1) {
            Announce(role, 1);
            state = kAwaitAnswer1;
        }
        return true;
    case kAwaitAnswer1:
        if (answer1) state = kSendPhase2;
        return true;
    case kSendPhase2:
        if (start2) {
            Announce(role, 2);
            state = kAwaitAnswer2;
        }
        return true;
    case kAwaitAnswer2:
        if (answer2) {
            done = 1;
            state = kDone;
        }
        return true;
    case kDone: return true;
    case kIdle: return false;
    }
    return false;
}

void CRoomHandshakeWatch::Start()
{
    done = 0;
    state = kAwaitPhase1;
}

// The call that completes the watch returns true and later ones return false, so completion must
// be read from done. A phase 2 message that comes early stays in phase2Seen until phase 1 is
// complete.
bool CRoomHandshakeWatch::Step()
{
    switch (state) {
    case kAwaitPhase1:
        if (phase1Seen[0] && phase1Seen[1]) state = kAwaitPhase2;
        return true;
    case kAwaitPhase2:
        if (phase2Seen[0] && phase2Seen[1]) {
            done = 1;
            state = kDone;
        }
        return true;
    default: return false;
    }
}

void StartMatchHandshake()
{
    GetMatchHandshake().Start(0);
}

bool IsLocalRoomSpectator()
{
    const uint16_t p = LocalPlayPosition();
    // An unlisted member's 0xFFFF would also pass the >= 2 test, so it is excluded first and such
    // a member counts as a player.
    return p != kNotListed && p >= 2;
}

// The room functions look up the local position again on each call, so the play order must hold
// still from Start to done; otherwise they would turn to the machine that was not started.
void StartRoomHandshake()
{
    if (IsLocalRoomSpectator()) {
        GetRoomHandshakeWatch().Start();
        return;
    }
    GetRoomHandshake().Start(1);
}

void SetRoomPhase1Ready()
{
    // Only permits the announcement; the next step in the sending state makes it.
    if (!IsLocalRoomSpectator()) GetRoomHandshake().start1 = 1;
}

void SetRoomPhase2Ready()
{
    if (!IsLocalRoomSpectator()) GetRoomHandshake().start2 = 1;
}

void StepRoomHandshake()
{
    if (IsLocalRoomSpectator()) GetRoomHandshakeWatch().Step();
    else GetRoomHandshake().Step();
}

bool IsRoomHandshakeDone()
{
    return IsLocalRoomSpectator() ? GetRoomHandshakeWatch().done != 0 : GetRoomHandshake().done != 0;
}

void ResetRoomHandshake()
{
    // Both are reset, whichever one the local member was using.
    GetRoomHandshake().Reset();
    GetRoomHandshakeWatch().Reset();
}

void OnRoomReadyMessage(int32_t phase, uint16_t position)
{
    if (phase != 1 && phase != 2) return;
    if (IsLocalRoomSpectator()) {
        // The bound keeps the index inside the two players' flags; phase 2 from position 1 sets
        // phase2Seen[1].
        if (position < 2) (phase == 1 ? GetRoomHandshakeWatch().phase1Seen : GetRoomHandshakeWatch().phase2Seen)[position] = 1;
        return;
    }
    (phase == 1 ? GetRoomHandshake().answer1 : GetRoomHandshake().answer2) = 1;
}
