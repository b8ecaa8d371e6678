// Characters drawn lit by the stage: the stage-light mode, and a draw request drawn with the
// stage's light colours, light strip and standard height for the character.
#pragma once

#include <cstdint>

class CJudraDrawRequest;
struct CharaPlacement;

// Stage-light mode 1 while the stage-lighting switch is on, the battle's light state is 2 or the
// cut-in blackout shows its background, else 0; stored as the current mode.
int UpdateStageLightMode();
int GetStageLightMode();
void ClearStageLightMode();
bool IsBattleCameraZoomedIn();

// Draws the request with a background-colour record for the stage at screen x. The placement
// (or none) gives the record's local matrix; the character index selects the stage's standard
// height. The request is left as it was given.
void DrawCharaFrameStageLit(CJudraDrawRequest& request, const CharaPlacement* placement, int32_t screenX,
                            int32_t charaIndex, uint8_t filterFlag);
