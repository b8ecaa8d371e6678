// The effect list: the order in which the battle processes its effect objects each frame. A fixed
// array of 2,000 slots referring to pool objects; removals leave holes that the next collision
// pass closes without changing the order. The battle keeps two: the live list and the copy taken
// when the last whole-battle snapshot was written.
#pragma once

#include <array>
#include <cstdint>

#include "base/bytestream.h"

class PL_EFFECT;
class CBattleWorld;
class CHARA_DATA;

constexpr int kEffectListCapacity = 2000;

class PL_EFFECT_LIST {
public:
    int32_t count = 0;
    // Pool indexes + 1; 0 is an empty slot.
    std::array<uint16_t, kEffectListCapacity> slots{};

    // Appends at count; false when all slots are used (holes included).
    bool Append(const PL_EFFECT& e);
    // Empties the first slot referring to the object; count drops by one when it was the last.
    // The object's in-use byte is cleared either way.
    void Remove(PL_EFFECT& e);
    void Compact();
    // Every listed object reset to class 255 and unlisted; count 0.
    void ReleaseAll();
    void CopyFrom(const PL_EFFECT_LIST& other);
    // The object of the first used slot at or after the cursor (cursor left behind it); null at
    // the end of the used slots.
    PL_EFFECT* NextEffect(int& cursor) const;
    PL_EFFECT* At(int slot) const;
    // The same for the walks that hold the running battle already (`world` is Battle()).
    PL_EFFECT* At(int slot, CBattleWorld& world) const;

    // Count and the slot references (big-endian). The objects themselves travel with the pool.
    void SaveState(bytes::ByteWriter& out) const;
    // False for a count past the capacity or a reference outside the pool.
    bool LoadState(bytes::ByteReader& in);
};
