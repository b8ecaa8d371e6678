// The records of the push step (btlpush.h) the battle holds: the fighters' rank tables and the
// push pass's scratch.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/bytestream.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/world/btlcharalist.h"

constexpr int32_t kNotRanked = 12;
// One push candidate per character list entry at most.
constexpr int kPushCandidateCapacity = kCharaListCapacity;

// The two rank tables by fighter slot; they persist between frames and reset to 12 with the
// battle status.
struct BTL_POSITION_BUFFERS {
    std::array<std::array<int32_t, 12>, 2> rank{};

    BTL_POSITION_BUFFERS() { Reset(); }
    void Reset();
    // 2 x 12 big-endian words.
    void SaveState(bytes::ByteWriter& out) const;
    bool LoadState(bytes::ByteReader& in);
};
// The objects that can push in a push pass (listed, valid, with a frame, solid, with a push box),
// their push boxes, and the pass's overlap sweep: frame scratch that the battle owns, so a pass
// allocates nothing once the battle has run a while. Not part of the battle's state.
struct PUSH_CANDIDATES {
    std::array<CHARA_DATA*, kPushCandidateCapacity> objects;
    std::array<WORLD_RECT, kPushCandidateCapacity> rects;
    std::array<int16_t, kPushCandidateCapacity> byLeft;
    int count = 0;
    // The x span each side's push boxes cover together (side, least left, greatest right).
    struct SIDE_SPAN {
        uint8_t side = 0;
        int32_t left = 0, right = 0;
    };
    std::vector<SIDE_SPAN> sideSpans;
    // The overlap sweep's open boxes, by side.
    std::vector<std::pair<uint8_t, std::vector<int16_t>>> openBySide;
};
