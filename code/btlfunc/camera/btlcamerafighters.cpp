/*
 * Feeds the battle camera and measures objects against its stage limits. UpdateBattleCamera
 * rebuilds the camera's points from the fighters and then updates it. The two stage functions only
 * read the limit the camera holds.
 */
#include "code/btlfunc/camera/btlcamerafighters.h"

#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/world/btlglobals.h"

namespace {

// "_Exist_NoCamera".
constexpr uint32_t kExistNoCamera = 1;

} // namespace

int UpdateBattleCamera(bool skipWhenPaused)
{
    CBattleWorld& w = Battle();
    if (skipWhenPaused && (w.g.PauseFlag || w.g.NetworkStop)) return 0;
    CBtlCamera& cam = GetBattleCamera();
    // Cleared only after the pause test, so a skipped frame keeps the points of the last one.
    cam.ClearPoints();
    // Only fighters are framed: the walk takes the list's fighter entries, in list order.
    for (int16_t i : w.charaList.FighterEntries()) {
        CHARA_DATA* o = w.charaList.Valid(i, w);
        if (!o || !o->IsFighter()) continue;
        const PLAYER_DATA* p = o->GetRootPlayer();
        if (p && (p->playerFlags & 4)) continue;
        if (o->existFlags & kExistNoCamera) continue;
        if (o->held && !(o->held & 32)) continue;
        cam.AddPoint(chara::WorldX(*o) + o->cameraShiftX, chara::WorldY(*o) + o->cameraShiftY);
    }
    return cam.Update();
}

int32_t GetStageOverrun(const CHARA_DATA& o)
{
    // 64 bits keep the sums with the limit from overflowing.
    const int64_t p = chara::WorldX(o);
    const int64_t limit = GetBattleCamera().StageLimit();
    if (p + limit < 0) return int32_t(p + limit);
    if (p - limit > 0) return int32_t(p - limit);
    return 0;
}

int GetStageEdgeSide(const CHARA_DATA& o)
{
    const int32_t p = chara::WorldX(o);
    const int32_t limit = GetBattleCamera().StageLimit();
    if (p < -limit) return 2;
    // With a limit of 1000, position 1000 gives side 1 here while GetStageOverrun returns 0.
    if (p >= limit) return 1;
    return 0;
}
