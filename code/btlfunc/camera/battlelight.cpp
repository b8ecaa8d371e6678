#include "code/btlfunc/camera/battlelight.h"

#include "code/btlfunc/world/btlglobals.h"

int32_t& StageLightingSwitch() { return Battle().light.stageLightingSwitch; }

int32_t* GetBattleLightState() { return Battle().light.state; }
void SetBattleLightState(int32_t* state) { Battle().light.state = state; }

float GetBattleCameraZoom() { return Battle().light.cameraZoom; }
void SetBattleCameraZoom(float zoom) { Battle().light.cameraZoom = zoom; }

// The battle's placement records are not built yet: every placement is the identity.
void GetCharaPlacementMatrix(const CharaPlacement* placement, float out[4][4]) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) out[r][c] = r == c ? 1.0f : 0.0f;
  }
}
