// The objects a guard-range test walks (btlguard.h): a scratch record of the battle.
#pragma once

#include <cstdint>
#include <vector>

#include "code/btlfunc/objects/btlobject.h"

// The objects a guard-range test can find near a fighter: present, on a frame, with a virtual-guard
// box or an attack that may still hit and allows a guard. The hit resolution gathers them once, at
// the first guard-range test of its pass, and its tests walk only them instead of every object's
// cold record; a hit it applies may run scripts that change any object, so the next test gathers
// again. Outside the hit resolution every test walks the whole character list. Scratch of the
// battle: not part of its state.
class GUARD_THREAT_LIST {
public:
    // Opens a hit resolution pass: the first test gathers.
    void Open() { state_ = State::ToGather; }
    // The objects may have changed: the next test of the open pass gathers again.
    void Stale()
    {
        if (state_ == State::Gathered) state_ = State::ToGather;
    }
    void Close() { state_ = State::Off; }
    // The gathered objects in character-list order, or null outside a hit resolution pass.
    const std::vector<const CHARA_DATA*>* Current();

private:
    enum class State : uint8_t { Off, ToGather, Gathered };
    State state_ = State::Off;
    std::vector<const CHARA_DATA*> objects_;
};
