// Movement of battle objects: frame motion, the per-update movement step with landing, the
// pending displacements and the maximum fighter distance, wall bounces, the screen clamp with the
// attacker's corner push-back, turning toward the enemy, facing hand-down to children, parent
// links and erasing objects with their children.
#pragma once

#include <cstdint>

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlobjecttree.h"
#include "code/btlfunc/objects/btlpatterncalls.h"

// Object flags ("_ObjFlags_"), exist flags ("_Exist_") and process flags read by movement.
constexpr uint32_t kObjFlagNoGround = 0x40;
constexpr uint32_t kExistFlagNoCamera = 1;
constexpr uint32_t kExistFlagNoWall = 2;
constexpr uint32_t kExistFlagNoKasanariJudra = 256;


// The greatest distance between two fighters (1,400 pixels).
constexpr int32_t kMaxFighterDistance = 179200;

// The motion record of a frame: mode byte (high nibble x, low nibble y; 1 sets, other non-zero
// modes add), velocities and accelerations.
struct FRAME_MOTION {
    uint8_t mode = 0;
    int16_t vx = 0, vy = 0, ax = 0, ay = 0;
};
struct FRAME_SINE {
    uint8_t mode = 0;
    int16_t amplitudeX = 0, amplitudeY = 0, periodX = 0, periodY = 0;
    float startX = 0, startY = 0;
};

namespace chara {

// Frame motion, applied when a frame with a motion record is entered.
void ApplyFrameMotion(CHARA_DATA& o, const FRAME_MOTION& m, int16_t vxLimit, const FRAME_SINE* sine);
void StartWave(WAVE_RECORD& w, uint8_t mode, int32_t amplitude, int32_t period, float start);
void StepWave(WAVE_RECORD& w);

void MoveStep(CHARA_DATA& o);
bool ApplyPendingDisplacement(CHARA_DATA& o, bool secondSweep);
void CheckWallBound(CHARA_DATA& o);
void ClampToScreen(CHARA_DATA& o, bool accumulate);
bool TurnToEnemy(CHARA_DATA& o);
// The facing toward an enemy standing at the object's own x: the fighters' ranks decide.
uint8_t FacingAtSameX(const CHARA_DATA& o, const CHARA_DATA& enemy);
// TurnToEnemy with the nearest enemy already found (null: none). Inline: every object turns every
// frame.
inline bool TurnToward(CHARA_DATA& o, const CHARA_DATA* e)
{
    bool result = false;
    if (e) {
        const int32_t ox = WorldX(o), ex = WorldX(*e);
        const uint8_t target = ex < ox ? 1 : ex > ox ? 0 : FacingAtSameX(o, *e);
        if (target != o.facing) {
            o.requestedFacing = o.facing ? 0 : 1;
            result = true;
        } else if (target != o.requestedFacing) {
            o.requestedFacing = target;
        }
        o.enemyFacing = target;
    }
    if (o.framesSinceTurn < 200) ++o.framesSinceTurn;
    return result;
}

} // namespace chara

void ApplyPendingMoves(bool onlyNew);
void PropagateFacingToChildren(CHARA_DATA& parent);
void SetOwnedEffectsFacing(CHARA_DATA& owner);

void FollowParentMove(CHARA_DATA& o);

// Round start, after the round set-up has placed the fighters: the camera is reset and the
// position buffers are rebuilt from the fighters' positions.
void StartRoundView();
