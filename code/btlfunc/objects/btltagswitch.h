// The change of fighters within a tag side: the waiting partner comes into play where the fighter
// in play stood, and the fighter in play steps out to wait.
#pragma once

#include <cstdint>

class PLAYER_DATA;

// The waiting flag of the player flags and the frames a change-over lasts.
constexpr uint32_t kPlayerWaiting = 4u;
constexpr int32_t kTagChangeOverFrames = 16;

// Only for two fighters of one side, `active` in play and `partner` waiting: `partner` comes into
// play and `active` waits, each with a change-over of 16 frames; the side's active member toggles;
// `partner` takes over `active`'s battle state (position, pattern playback, facing, motion,
// special gauge, value table and second skill-check record). Returns 1 when it switched, else 0.
int32_t SwitchTagCharacter(PLAYER_DATA& active, PLAYER_DATA& partner);

// The frames left of a fighter's change-over (kept in the player's saved change-over word).
int32_t& TagChangeOverTimer(PLAYER_DATA& player);
