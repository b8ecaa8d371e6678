// What the matching's screens share: the draw priority of their network dialogs, the pad's start
// button and the "normal_se" sounds that have no named player of their own (cursor, decide,
// cancel and notice sounds play through the online menus' shared ones).
#pragma once

#include <cstdint>

#include "code/padinput/padstate.h"
#include "librariesandsdks/gamelibrary/sound.h"

constexpr int32_t kMatchingDialogPriority = 200;
constexpr int32_t kMatchingStartButton = 8;

// The start button pressed this frame: it confirms a setting menu or a list on any row.
[[nodiscard]] inline bool IsMenuStartPressed(const CPadState& pad)
{
    return (pad.Button(kMatchingStartButton) & kPadButtonPressed) != 0;
}

inline void PlayMatchingSe(int32_t element) { CSoundEffect_Manager::Play("normal_se", element); }
