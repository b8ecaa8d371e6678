// Which idle line the credit overlay shows while a game mode runs: the insert-coin (ready) line
// where a second player may walk in, the status line where the mode leaves no room for one.
#pragma once

#include <cstdint>

#include "network/room/roomstate.h"

// The idle line kinds of CAppCredit::SetCreditTextKind.
constexpr int32_t kCreditLineReady = 0;
constexpr int32_t kCreditLineStatus = 1;

// What the choice reads of the online room: its state word, its re-entry wait and the kind of the
// match it shows (-1 while none).
struct CreditLineRoomView {
    RoomState state = RoomState::kIdle;
    bool reentryWait = false;
    int32_t matchKind = -1;
};

// What the choice reads of the battle status and the room.
struct CreditLineInputs {
    int32_t battleMode = 0;
    int32_t playKind = -1;
    int32_t requestedKind = -1;
    CreditLineRoomView room;
};

// Versus and training show the ready line, lessons the status line. Single play shows the status
// line in the modes a challenger cannot join (score and time attack, survival, story) and while the
// room is busy with a match of its own; the ready line otherwise.
[[nodiscard]] int32_t ChooseCreditTextKind(const CreditLineInputs& in);
// The choice for the running battle status and the calling thread's room, handed to the overlay.
void SelectCreditTextKind();
