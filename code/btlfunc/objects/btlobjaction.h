// Object actions: effect command type 6, a family of small actions an object performs on
// itself, its root fighter or the battle (camera shake and focus, slow motion and stops, facing,
// motion set-ups, placement, health and gauge, counters and flags, drawing scale and angle). Also
// the push-box-limited horizontal move, the two vector-angle functions and the health routines.
#pragma once

#include <cstdint>

#include "code/btlfunc/objects/btlobject.h"

// 1 for every `no`.
int ExecObjectAction(CHARA_DATA& o, const CJudraEffect& c);
// The fade layer's render flag (set by the scripts and by action 302; read by the fade drawing).
int32_t& FadeLayerRenderFlag();
int32_t ClipMoveByPushBoxes(CHARA_DATA& o, int32_t dx);
// Degrees, 0 to below 360 (0 along +x, 90 along +y).
float AngleOf(int32_t dx, int32_t dy);
// Turn fraction, 0 to below 1 (0 up, 0.25 right).
float TurnFractionOf(int32_t dx, int32_t dy);
int32_t GetMaxHp(const CHARA_DATA& o);
void ClampHealth(CHARA_DATA& o);
void StartRegenDelay(CHARA_DATA& o);
// The object's root fighter, or the object itself when it has none.
CHARA_DATA& RootOrSelf(CHARA_DATA& o);
// The first in-use fighter slot, in slot order, that is the active fighter of its side and on
// another side than the object; null when none.
CHARA_DATA* FirstActiveEnemyFighter(const CHARA_DATA& o);
