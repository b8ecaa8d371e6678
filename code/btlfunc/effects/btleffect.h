// Effect objects: how an effect comes into being from the pool (the spawn core and its creators),
// the flag operations and the reset between rounds. The per-frame passes over the effect list are
// in btleffectpasses.h.
#pragma once

#include <cstdint>
#include <string>

#include "code/btlfunc/objects/btlobject.h"

// Object flags the spawn core places by.
constexpr uint32_t kObjFlagPlaceFromPosition = 0x2;
constexpr uint32_t kObjFlagPlaceOnView = 0x10;
constexpr uint32_t kObjFlagPlaceHeight = 0x80;
constexpr uint32_t kObjFlagAddSpawnerAngle = 0x100;
constexpr uint32_t kObjFlagPlaceEdgeBehind = 0x200;
constexpr uint32_t kObjFlagPlaceEdgeFront = 0x400;
constexpr uint32_t kObjFlagNoCamera = 0x800000;
constexpr uint32_t kObjFlagPlaceTargetDistance = 0x1000000;
constexpr uint32_t kObjFlagPlaceScreenGrid = 0x2000000;
constexpr uint32_t kObjFlagLowDrawPriority = 0x4000000;
constexpr uint32_t kObjFlagFacingFromSide = 0x8000000;
// The bits the flag operations may set; of them, the effect-only bits dropped for a fighter.
constexpr uint32_t kObjFlagSettableMask = 0x30BDF069;
constexpr uint32_t kObjFlagEffectOnlyMask = 0x000CF029;

// What a script or another part asks to create.
struct OBJECT_CREATE_REQUEST {
    CHARA_DATA* parent = nullptr;
    int32_t x = 0, y = 0;
    int32_t dataKind = 0;  // 0 the parent's data, 1 the common effect data
    uint8_t flags = 0;     // 2: x and y are pixels
    std::string moveName;
    int32_t objectNumber = 0;
    int32_t unique = 0;
};

// The next free pool object from the cursor, once around; null when all are in use.
PL_EFFECT* AllocEffectObject();
// The spawn core: lists and places the object; returns the start pattern and frame.
struct SPAWN_START {
    int32_t pattern = 0, frame = 0;
};
SPAWN_START SpawnEffectObject(CHARA_DATA& spawner, const CJudraEffect& command, PL_EFFECT& e);
// An effect from the spawner's own data (commands 1, 101 and the scatter); null when the pool is
// exhausted.
PL_EFFECT* SpawnOwnEffect(CHARA_DATA& spawner, const CJudraEffect& command);
// A common effect (one that uses the system object's data); null without common data or a free
// object.
PL_EFFECT* SpawnCommonEffect(CHARA_DATA& spawner, const CJudraEffect& command);
// A common effect of `pattern` at a world point (relative to nothing: placed on the ground line
// grid of the spawner, then moved to the point).
PL_EFFECT* SpawnCommonEffectAt(CHARA_DATA& spawner, int32_t pattern, int32_t worldX, int32_t worldY);
PL_EFFECT* CreateEffectObject(const OBJECT_CREATE_REQUEST& request);

void SetObjectFlags(CHARA_DATA& o, uint32_t flags);
void ClearObjectFlags(CHARA_DATA& o, uint32_t flags);

// The system object plays the common effect data from here on; with none, common effects are not
// created. The data's owner keeps it for the whole run: effects may still refer to it.
void SetCommonEffectData(const CJudraData* data);

// Every pool object free, the list empty, the fighters' child lists emptied.
void ResetBattleEffects();
