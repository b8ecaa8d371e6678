// Opponent and side queries: the active fighter of a side, the nearest enemy, the aim of an
// effect, the general-interrupt event, whether a side may gain KXT gauge, and when an enemy
// projectile will reach a character.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlsidestate.h"

SIDE_TEAM_INFO& SideTeamInfo(int side);

// The fighter slot a side fights with now (its team's active member in team play).
PLAYER_DATA* GetActivePlayerOfSide(int side);
PLAYER_DATA* GetSideActivePlayer(const CHARA_DATA* object);
bool IsSideActivePlayer(const CHARA_DATA& object);
bool IsStandbyPartner(const CHARA_DATA& object);
// mode 0: horizontal distance; 1: planar. limit 0: none.
CHARA_DATA* FindNearestEnemy(const CHARA_DATA& object, int mode, int32_t limit);
// The fighters a nearest enemy is chosen from: listed fighters that are their side's active
// player and present, in list order. A walk whose steps change no fighter finds them once and
// asks NearestEnemyAmong for each of its objects.
struct ENEMY_CANDIDATES {
    static constexpr int kCapacity = 16;
    std::array<CHARA_DATA*, kCapacity> fighters{};
    int count = 0;
    // False when more were listed than fit: NearestEnemyAmong then asks FindNearestEnemy.
    bool complete = true;
    // For an object of side 0 or 1: whether at most one candidate stands on another side, and
    // that one (null for none). The nearest enemy is then that candidate wherever the object
    // stands, and no distance is measured.
    std::array<bool, 2> enemyOfSideFixed{};
    std::array<CHARA_DATA*, 2> enemyOfSide{};
};
ENEMY_CANDIDATES FindEnemyCandidates();
// NearestEnemyAmong where the distance decides: every candidate is measured.
CHARA_DATA* NearestEnemyByDistance(const ENEMY_CANDIDATES& candidates, const CHARA_DATA& object);
// FindNearestEnemy(object, 0, 0) among the candidates: the nearest by horizontal distance, with
// no limit (what an object turns toward every frame). Inline: asked for every object every frame,
// and mostly answered by the side's one enemy, found with the candidates.
inline CHARA_DATA* NearestEnemyAmong(const ENEMY_CANDIDATES& candidates, const CHARA_DATA& object)
{
    if (candidates.complete && object.side < 2 && candidates.enemyOfSideFixed[object.side])
        return candidates.enemyOfSide[object.side];
    return NearestEnemyByDistance(candidates, object);
}
CHARA_DATA* GetSpawnTarget(const CHARA_DATA& object, int32_t& distance);
// The "GeneralInterrupt" event to the active fighters of a side (every side when side < 0); the
// script host calls it with the value as its argument.
void SendGeneralInterrupt(int side, int32_t value);
bool IsSideKxtGainAllowed(int side);
int PredictIncomingHit(const CHARA_DATA& object);

// A frame box (pixels, relative to the object) as a world rectangle, mirrored for left facing.
// Inline: the push and hit tests ask it for every object every frame.
inline WORLD_RECT BoxToWorldRect(const CHARA_DATA& o, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (o.facing == 1) {
        x1 = -x1;
        x2 = -x2;
    }
    const int32_t wx = chara::WorldX(o), wy = chara::WorldY(o);
    WORLD_RECT r{wx + x1 * 128, wy + y1 * 128, wx + x2 * 128, wy + y2 * 128};
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}
