// Forward pressure: each side follows the midpoint between its fighter and the nearest enemy. A
// fighter that keeps pushing that midpoint toward the enemy gains break (KXT) gauge, one that keeps
// giving ground loses it. One record per side; both travel with the whole-battle state as twelve
// big-endian words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include "code/btlfunc/hits/btlpressurestate.h"

class CHARA_DATA;

constexpr size_t kPressureImageSize = 48;

// The records of the current battle.
std::array<PRESSURE_RECORD, 2>& PressureRecords();
void ResetPressureRecords();
// 48 bytes, side 0 first; both answer 48, or 0 (nothing done) for a shorter buffer.
size_t SavePressureRecords(std::span<uint8_t> out);
size_t LoadPressureRecords(std::span<const uint8_t> in);

// One frame of a fighter's pressure with its side's record; 1 when the record moved.
int UpdatePressure(PRESSURE_RECORD& record, CHARA_DATA& fighter);
