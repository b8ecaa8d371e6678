// The record of a clash or catch check in progress (btlclash.h), which the battle holds.
#pragma once

#include <cstdint>

#include "code/btlfunc/objects/btlobject.h"

// What a character script may ask while the battle calls it to decide a clash or a catch: the
// event parameter character (the clash candidate while "CheckSousai" runs, the catch candidate while
// "CheckAttackCatch" runs); null outside those calls. The catch's overlap width is the argument of
// "CheckAttackCatch" itself. Each battle holds its own.
struct CLASH_SCRIPT_QUERY {
    CHARA_DATA* paramChara = nullptr;
};
