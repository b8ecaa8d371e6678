// What the matching's screens share: the draw priority of their network dialogs, the pad's start
// button and the menu sounds of the "normal_se" list by number.
#pragma once

#include <cstdint>

#include "librariesandsdks/gamelibrary/sound.h"

constexpr int32_t kMatchingDialogPriority = 200;
constexpr int32_t kMatchingStartButton = 8;

inline void PlayMatchingSe(int32_t element) { CSoundEffect_Manager::Play("normal_se", element); }
