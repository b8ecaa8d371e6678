/*
 * Works out how a battle object is drawn again on the stage floor: mirrored or laid flat, tinted
 * by a floor layer, or as a glow copy. ReflectingStage gives the stage or null,
 * ObjectReflectionKind the kind, and StageReflectionPass takes both; the last two functions fill a
 * caller's pass and return whether to draw it.
 */
#include "code/btlbg/stagereflection.h"

#include <algorithm>
#include <cmath>

#include "code/btlbg/stagelist.h"

const STAGE_LIST_ENTRY* ReflectingStage(const STAGE_REFLECTION_STATE& state)
{
    if (!state.reflectionSetting || state.dimLevel >= 1.0f || state.talkWithoutFloor || !HasCurrentStage())
        return nullptr;
    const STAGE_LIST_ENTRY* stage = GetCurrentStageEntry();
    if (stage == nullptr || stage->floorReflection == 0 || stage->reflectionLayer < 0) return nullptr;
    return stage;
}

int32_t ObjectReflectionKind(bool fighter, uint32_t objectFlags)
{
    if (fighter) return 1;
    return (objectFlags & kObjectFloorImage) ? 2 : 0;
}

STAGE_OBJECT_PASS StageReflectionPass(const STAGE_LIST_ENTRY& stage, int32_t kind)
{
    STAGE_OBJECT_PASS pass;
    pass.mirror = kind == 1;
    // A reflection layer of 300 gives object layer 43.
    pass.layer = stage.reflectionLayer - 257;
    for (size_t c = 0; c < 3; ++c) pass.colour[c] = stage.reflectionColor[c];
    // A fighter (kind 1) uses the first alpha scale, any other kind the second.
    pass.alpha = stage.reflectionAlpha[kind == 1 ? 0 : 1];
    return pass;
}

bool ApplyStageLayerShade(const STAGE_LIST_ENTRY& stage, int32_t index, float focusX, float cameraOffsetX,
                          float objectAlpha, int32_t layer, STAGE_OBJECT_PASS& pass)
{
    if (index < 0 || index >= stage.floorLayerCount) return false;
    const STAGE_FLOOR_LAYER& l = stage.floorLayers[index];
    float shade = 1.0f;
    // Dividing by a range this small would blow up, so such a layer keeps full shade wherever the
    // camera is.
    if (l.range > 0.001f) {
        const float focus = l.cameraRelative ? focusX - cameraOffsetX : focusX;
        const float d = (focus - l.centre) / l.range;
        shade = 1.0f - std::min(std::fabs(d), 1.0f);
        // Returns before the pass is written, so a faded-out layer leaves the caller's values
        // alone.
        if (shade < 0.001f) return false;
    }
    pass.mirror = true;
    pass.yFactor = l.value;
    pass.layer = layer;
    for (size_t c = 0; c < 3; ++c) pass.colour[c] = l.colour[c];
    pass.alpha = objectAlpha * l.colour[3] * shade;
    return true;
}

bool StageAfterImagePass(const STAGE_LIST_ENTRY& stage, int32_t objectLayer, STAGE_OBJECT_PASS& pass)
{
    // The negated test also refuses a NaN strength.
    if (!(stage.afterImage[0] > 0.0f)) return false;
    pass.mirror = false;
    pass.yFactor = 1.0f;
    pass.layer = std::max(objectLayer - 1, -256);
    for (size_t c = 0; c < 3; ++c) pass.colour[c] = stage.afterImage[c + 1];
    pass.alpha = std::min(stage.afterImage[0], 1.0f);
    return true;
}
