// The training a room member leaves the room screen for. The room keeps the kind while the member
// trains; the online menus read it to choose where the member goes and what the owner is told on
// the way back.
#pragma once

#include <cstdint>

enum class RoomTrainingKind : int32_t {
    kNone = -1,          // the member does not train
    kWhileWaiting = 0,   // the room screen's own training, while the member waits (118)
    kFromExtraMenu = 1,  // the training the room's extra menu asked for, with a fighter (119)
};
