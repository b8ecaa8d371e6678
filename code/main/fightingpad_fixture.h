// A pad that fights: the scenarios' way to end a battle by a knock-out.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/world/btlglobals.h"
#include "host/input_backend.h"

// One battle frame of `side`: walk to the opponent, punch every twelfth frame when close, stand
// once it is down.
inline uint16_t FightingPad(int32_t side, int frame)
{
    CBattleWorld& w = Battle();
    if (w.g.BattleCreated == 0) return 0;
    const PLAYER_DATA& me = w.Player(side);
    const PLAYER_DATA& them = w.Player(1 - side);
    if (them.health == 0) return 0;
    const int32_t gap = chara::WorldX(them) - chara::WorldX(me);
    if (std::abs(gap) > 64 * 128) return gap > 0 ? host::kPadRight : host::kPadLeft;
    return frame % 12 == 0 ? host::kPadX : 0;
}
