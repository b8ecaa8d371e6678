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
#include "code/btlfunc/motion/btlpushstate.h"

BTL_POSITION_BUFFERS& PositionBuffers();
// o's rank in buffer 0 or 1 (12 when o is not a ranked fighter).
int32_t PositionBufferRank(const CHARA_DATA& o, int buffer);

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
