// Effect commands: the small instructions of a frame's command list (and of the scripts' direct
// command call): spawn effects, act on the held character, play sounds, place and release a held
// character. Command type 6 hands over to the object actions.
#pragma once

#include <cstdint>

#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/objects/btlobject.h"

// 1 when the type is handled, else 0 (also for a null command).
int ExecEffectCommand(CHARA_DATA& o, const CJudraEffect& c);
inline int ExecEffectCommand(CHARA_DATA& o, const CJudraEffect* c) { return c ? ExecEffectCommand(o, *c) : 0; }
// The latch that lets one sound command of a frame's list silence the others; cleared before an
// object's list runs.
void ClearCommandSoundLatch();
int PlayCommandSound(CHARA_DATA& o, const CJudraEffect& c);
// An element of the object's player list, or of "normal_se" without an object.
void PlayListSound(const CHARA_DATA* o, int32_t element);
void PlayPlayerListSound99(CHARA_DATA& o);
void SpawnScatteredEffects(CHARA_DATA& o, const CJudraEffect& c);
int PlaceCapturedChara(CHARA_DATA& o, const CJudraEffect& c);
void ReleaseCapturedChara(CHARA_DATA& held, CHARA_DATA& holder, HIT_VECTOR_REQUEST request, int mode);
