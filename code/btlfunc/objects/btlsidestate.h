// A side's team record (btlside.h), which the battle holds one of per side.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// What the side queries read of a side's team: team mode 1 is a tag side whose active fighter is
// the member slot at the active member index. The battle holds one per side (set by the round
// set-up, changed by a tag switch) and keeps them in its image.
struct SIDE_TEAM_INFO {
    static constexpr size_t kImageSize = 4 * 4;

    int32_t teamMode = 0;
    std::array<int32_t, 2> memberSlots{0, 0};
    int32_t activeMember = 0;

    template <class Fn>
    void ForEachWord(Fn&& fn)
    {
        for (int32_t* w : {&teamMode, &memberSlots[0], &memberSlots[1], &activeMember}) fn(*w);
    }
};
