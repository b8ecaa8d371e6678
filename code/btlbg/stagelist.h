// The stage list: up to 100 stages (indices 0-99) read once at game-data initialisation from the
// script file "./bg/BgList.txt" (table "BgList", entries "Bg_001".."Bg_099"), with display names
// from "./bg/BgList_str.txt". Entry 0 is the built-in random-select entry. The list also keeps the
// stage-select order, the stage chosen for the next battle and the stage whose model is loaded.
#pragma once

#include <cstdint>

constexpr int32_t kStageListSize = 100;
constexpr int32_t kStageShadowLights = 8;
// The common stage: no list entry, only its folder "bg65535" and its height-table column.
constexpr int32_t kCommonStageNo = 65535;

struct STAGE_SHADOW_LIGHT {
    int32_t type = 0;
    float position = 0.0f;
    float power = 0.0f;
    float color[4] = {};
};

// A floor layer of a stage: a band of the floor that mirrors the fighters in its own colour,
// brightest while the camera looks at its centre and gone once the camera is `range` pixels away
// (`cameraRelative`: the centre moves with the camera). `value` squashes the mirror image
// vertically.
constexpr int32_t kStageFloorLayers = 4;
struct STAGE_FLOOR_LAYER {
    int32_t cameraRelative = 0;
    float centre = 0.0f;
    float range = 0.0f;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float value = 1.0f;
};

struct STAGE_LIST_ENTRY {
    char dataFile[32] = {};
    char name[64] = {};
    int32_t selectDisable = 1;
    int32_t randomDisable = 1;
    int32_t vsDisable = 1;
    float scale[3] = {};
    float position[3] = {};
    float fov = 0.0f;
    float vanishingPoint = 0.0f;
    float viewRotationX = 0.0f;
    float viewRotationY = 0.0f;
    int32_t isFog = 0;
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    float fogColor[4] = {};
    int32_t isBloom = 0;
    int32_t bloomEnable = 0;
    float bloomBrightness = 1.0f;
    float bloomPower = 1.0f;
    float bloomBiasR = 1.0f;
    float bloomBiasG = 1.0f;
    float bloomBiasB = 1.0f;
    float bloomBlurRadius = 3.0f;
    int32_t bloomTextureSize = 256;
    float bloomAlpha = 0.5f;
    int32_t fxaaEnable = 0;
    float fxaaThreshold = 0.2f;
    float fxaaLerp = 0.5f;
    int32_t viewGrid = 0;
    int32_t msaa = 0;
    int32_t targetW = 1280;
    int32_t targetH = 720;
    int32_t shadowLightType = 0;
    int32_t shadowLightCount = 0;
    STAGE_SHADOW_LIGHT shadowLights[kStageShadowLights];
    float shadowReflexColor[4] = {};
    int32_t lightType = 0;
    float lightColor[4] = {};
    int32_t stageWidth = 2560;
    int32_t branchStage = -1;
    int32_t branchChara = 0;
    float charaColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float shadowScale = 0.6f;
    float shadowAlpha = 0.7f;
    int32_t selectTexture = -1;
    // The fighters' mirror image on the floor: on/off, the layer it lies under (-1 none), its alpha
    // scales (a fighter's image, an effect's image) and its colour scale; the floor layers; the
    // after-image glow drawn behind each object (strength, then red, green and blue factors).
    int32_t floorReflection = 0;
    int32_t reflectionLayer = -1;
    float reflectionAlpha[2] = {0.7f, 0.6f};
    float reflectionColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t floorLayerCount = 0;
    STAGE_FLOOR_LAYER floorLayers[kStageFloorLayers];
    float afterImage[4] = {};
};

// Builds the list and the select order, then reads the display names; the names' result, or 0
// when "./bg/BgList.txt" does not exist.
int LoadStageList();
// Re-reads the display names (also on a language reload); 1 when the names file was read.
int LoadStageDisplayNames();
void FreeStageList();
int ReloadStageList();
void InitStageListEntry(STAGE_LIST_ENTRY* entry);

// Null for an index outside 0-99 or without an entry.
STAGE_LIST_ENTRY* GetStageListEntry(int32_t index);
bool StageListEntryExists(int32_t index);
bool IsStageAvailable(int32_t index);
bool IsStageSelectable(int32_t index);
bool IsStageRandomSelectable(int32_t index);
bool IsStageVsSelectable(int32_t index);
// Writes the display name into `buffer` (room for 64 bytes): nothing for a negative index, the
// random-select text for index 0.
void GetStageDisplayName(char* buffer, int32_t index);
// The random-select entry's name text; the system strings install theirs. "" until then.
void SetStageRandomSelectNameSource(const char* (*source)());
int32_t GetStageSelectTexture(int32_t index);
int32_t GetStageSelectOrderCount();
int32_t GetStageSelectOrderAt(int32_t position);
// The stage fought on when `index` is chosen and the sides play charaA and charaB; -1 for none.
int32_t GetStageBranch(int32_t index, int32_t charaA, int32_t charaB);
// The entry that branches to `stage` (the stage as chosen), or `stage` itself.
int32_t FindStageIndexByNo(int32_t stage);
// "bg\<dataFile>\" (for 65535 "bg\bg65535\") into `out` of `capacity` bytes.
void FormatStageFolderPath(int32_t index, char* out, int capacity);
const char* GetStageRootFolder();

void SetBattleStageIndex(int32_t index);
int32_t GetBattleStageIndex();
int32_t GetCurrentStageIndex();
void SetCurrentStageIndex(int32_t index);
bool HasCurrentStage();
// The current entry, or the default entry when no stage is current.
const STAGE_LIST_ENTRY* GetCurrentStageEntry();
bool StageHasShadows();
// Records the folder of the stage whose model was loaded ("" on release).
void SetLoadedStageFolder(const char* folder);
bool IsStageFolderLoaded(int32_t index);
