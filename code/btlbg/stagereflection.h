// The floor passes of a battle object on the current stage: its mirror image under the floor line,
// one tinted image per floor layer the camera is near, and a glow copy behind it. The stage says
// what each pass looks like; the battle object drawing queues the sprites.
#pragma once

#include <array>
#include <cstdint>

struct STAGE_LIST_ENTRY;

// What the floor passes wait for besides the stage: the reflection setting (set by the battle
// flow, cleared by the ending), the cut-in blackout's dim level, and whether a talk over the
// battle shows its characters without a floor (view word 0).
struct STAGE_REFLECTION_STATE {
    bool reflectionSetting = false;
    float dimLevel = 0.0f;
    bool talkWithoutFloor = false;
};
// The stage whose floor the passes draw on: the current stage when one is loaded and its floor
// reflection is on with a reflection layer, the setting is on, the blackout is not full and no
// talk hides the floor; else null.
const STAGE_LIST_ENTRY* ReflectingStage(const STAGE_REFLECTION_STATE& state);

// How a battle object is reflected: 0 not at all, 1 mirrored under its feet (a fighter), 2 laid on
// the floor (an effect flagged for it).
constexpr uint32_t kObjectFloorImage = 0x10000u;
int32_t ObjectReflectionKind(bool fighter, uint32_t objectFlags);

// One extra draw of an object: mirrored or laid on the floor with a vertical factor, at a layer
// (the object layer, before the + 256 of the sprite layers), in a colour scale and alpha scale.
struct STAGE_OBJECT_PASS {
    bool mirror = true;
    float yFactor = 1.0f;
    int32_t layer = 0;
    std::array<float, 3> colour{1.0f, 1.0f, 1.0f};
    float alpha = 1.0f;
};
// The mirror-image pass of a reflection kind (1 or 2) on `stage`: under the stage's reflection
// layer (the object layer reflection layer - 257), white scaled by the stage's colour, the kind's
// alpha scale.
STAGE_OBJECT_PASS StageReflectionPass(const STAGE_LIST_ENTRY& stage, int32_t kind);

// A floor layer's pass for a camera looking at `focusX` (pixels; `cameraOffsetX` is subtracted for
// camera-relative layers): the shade 1 - |focus - centre| / range, gone below 0.001; the colour and
// alpha are the layer's, the alpha also times the object's and the shade. False when the layer is
// not drawn (no such layer, or the shade is gone).
bool ApplyStageLayerShade(const STAGE_LIST_ENTRY& stage, int32_t index, float focusX, float cameraOffsetX,
                          float objectAlpha, int32_t layer, STAGE_OBJECT_PASS& pass);

// The glow copy behind an object (its layer lowered by one, not below -256) in the colour scaled by
// the stage's after-image factors; false while the stage's after-image strength is not above 0.
bool StageAfterImagePass(const STAGE_LIST_ENTRY& stage, int32_t objectLayer, STAGE_OBJECT_PASS& pass);
