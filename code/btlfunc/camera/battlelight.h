// What character drawing reads of the running battle: the stage-lighting switch, the battle's
// light state, the camera zoom and a character's placement matrix. The first three, and the
// stage-light mode they give, are the current battle's (CBattleWorld::light).
#pragma once

#include <cstdint>

struct BATTLE_LIGHT {
    // Non-zero makes the stage-light mode 1 for character drawing (set by the draw-priority code).
    int32_t stageLightingSwitch = 0;
    // The light state of the running battle object; null while none is attached. The value 2
    // makes the stage-light mode 1.
    int32_t* state = nullptr;
    // Zoom of the battle camera element (1.0 = not zoomed).
    float cameraZoom = 1.0f;
    // The stage-light mode the last character drawn was lit with (0 or 1).
    int32_t mode = 0;
};

int32_t& StageLightingSwitch();

int32_t* GetBattleLightState();
void SetBattleLightState(int32_t* state);

float GetBattleCameraZoom();
void SetBattleCameraZoom(float zoom);

// A character's placement (position, facing, scale) as a row-vector 4 x 4 matrix.
struct CharaPlacement;
void GetCharaPlacementMatrix(const CharaPlacement* placement, float out[4][4]);
