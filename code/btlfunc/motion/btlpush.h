// Push boxes: objects of opposite sides may not stand inside each other. After the characters
// have moved, every object's push box is measured against those of the other side, the overlap
// is split between the two and both move apart, the pair kept inside the stage. Fighters are
// first ranked left to right in the two position buffers, the tie-break for equal positions.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/world/btlcharalist.h"
#include "code/btlfunc/objects/btlside.h"
#include "base/bytestream.h"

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
BTL_POSITION_BUFFERS& PositionBuffers();
// o's rank in buffer 0 or 1 (12 when o is not a ranked fighter).
int32_t PositionBufferRank(const CHARA_DATA& o, int buffer);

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

void ResolvePushBoxes();
void UpdatePositionBuffers(bool roundStart);
bool IsPushSolid(const CHARA_DATA& o);
bool CanPushAgainst(const CHARA_DATA& a, const CHARA_DATA& b);
int32_t GetRectOverlapX(const WORLD_RECT& a, const WORLD_RECT& b);
// The two shares of an overlap, before their direction is applied.
struct PUSH_SHARES {
    int32_t a = 0, b = 0;
};
PUSH_SHARES ComputePushShares(int32_t overlap, int32_t weightA, int32_t weightB);
void SplitPushOverlap(CHARA_DATA& a, CHARA_DATA& b, int32_t overlap);
// The fighters in draw-priority order: GetFightersByDrawPriority of the battle process.
