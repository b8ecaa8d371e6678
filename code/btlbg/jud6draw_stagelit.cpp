#include "code/btlbg/jud6draw_stagelit.h"

#include <algorithm>

#include "code/btlbg/stagelight.h"
#include "code/btlfunc/camera/battlelight.h"
#include "code/btlfunc/effects/btlcutin.h"
#include "code/btlfunc/world/btlglobals.h"
#include "librariesandsdks/dxtools/graphics/jud6draw.h"
#include "librariesandsdks/dxtools/graphics/panimath.h"

int UpdateStageLightMode() {
  const int32_t* state = GetBattleLightState();
  int32_t& mode = Battle().light.mode;
  // While a super move's cut-in shows its own background the fighters stand in front of it, so
  // they take the common stage's light (slot 1) instead of the stage's.
  const bool cutInBackground = CutInBlackOut().backgroundOn != 0;
  mode = StageLightingSwitch() != 0 || (state && *state == 2) || cutInBackground ? 1 : 0;
  return mode;
}

int GetStageLightMode() { return Battle().light.mode; }

void ClearStageLightMode() { Battle().light.mode = 0; }

bool IsBattleCameraZoomedIn() { return GetBattleCameraZoom() > 1.0f; }

void DrawCharaFrameStageLit(CJudraDrawRequest& request, const CharaPlacement* placement, int32_t screenX,
                            int32_t charaIndex, uint8_t filterFlag) {
  const int mode = UpdateStageLightMode();
  CCharaBgColorParam bg;
  bg.passMode = 0;
  bg.filterFlag = filterFlag;
  SampleStageLightColors(mode, static_cast<float>(screenX), bg.specularBase, bg.specularHeight);

  bg.blurAlpha = SampleStageBlurAlpha(mode, screenX);
  // A character outside the stage's table, or a stage without one, stands at the default height.
  bg.standardPixelHeight = static_cast<float>(GetStageCharaHeight(mode, charaIndex));
  bg.localMatrix = pani::Identity();
  if (placement) GetCharaPlacementMatrix(placement, bg.localMatrix.m);

  // The record lives for this draw only: the request gets its own record back afterwards.
  CCharaBgColorParam* previous = request.bgColor;
  request.bgColor = &bg;
  request.Draw();
  request.bgColor = previous;
}
