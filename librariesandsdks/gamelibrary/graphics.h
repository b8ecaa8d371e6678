// The screen's off-screen drawing objects: the screen target set (four 1280 x 720 render
// targets, one current, and a capture texture) and the depth overlay layer (a 1024 x 1024
// target with its own depth surface and draw list, laid over the screen with the stage's
// opacity), with the multisample search, the depth-test shortcut and the model shader's
// device-loss element.
#pragma once

#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxlostres.h"
#include "librariesandsdks/gamelibrary/dxlostres_d3dsurface.h"

#include <cstdint>

struct D3DTEX_ST;

struct SCREEN_TARGET_SET {
    bool created = false;
    D3DTEX_ST* targets[4] = {};
    int32_t width = 1280;
    int32_t height = 720;
    int32_t currentIndex = 0;
    bool captureRequested = false;
    D3DTEX_ST* captureTexture = nullptr;
    int32_t captureWidth = 0;
    int32_t captureHeight = 0;

    void Create1280x720();
    void Create();
    void Release();
    void Capture();
    int DrawCapture(uint32_t color, int32_t layer);
    D3DTEX_ST* Current() const { return created ? targets[currentIndex & 3] : nullptr; }
};

// What the overlay layer reads of the stage records (filled by the stage code).
struct StageLayerRecord {
    float layerOpacity = 1.0f;
};
struct StageRecordTableView {
    int32_t currentStage = -1;                       // negative: none
    const StageLayerRecord* const* records = nullptr;  // indexed by stage number; null = no record
    int32_t recordCount = 0;
    const StageLayerRecord* defaultRecord = nullptr;
};
StageRecordTableView& StageRecordTable();
// 0-255: the current stage's layer opacity x 255 (180 for a stage without record).
int32_t DepthOverlayOpacity(const StageRecordTableView& table);

struct DEPTH_OVERLAY_LAYER {
    bool created = false;
    D3DTEX_ST* colorTexture = nullptr;
    DxSurfaceRecord depth;
    CDrawList drawList;
    int32_t displayWidth = 1280;
    int32_t displayHeight = 720;
    bool enabled = true;

    void Create1280x720();
    void Create();
    void Render();
    void Release();
};

SCREEN_TARGET_SET& GetScreenTargetSet();
DEPTH_OVERLAY_LAYER& GetDepthOverlayLayer();

int FindMultisampleLevel(D3DFORMAT format, int count);
void DisableDepthTest();

// The model shader's device-loss element (kind 3): the handle is the address of the cell that
// holds the shader object, whose first member is its effect.
struct FbxShaderEffectHead {
    ID3DXEffect* effect;
};
class DxLostResEle_CFbxExpShaderEffect : public DxLostResEle_Base<DxLostResEle_CFbxExpShaderEffect, 3> {
public:
    DxLostResEle_CFbxExpShaderEffect() = default;
    explicit DxLostResEle_CFbxExpShaderEffect(FbxShaderEffectHead** cell) : DxLostResEle_Base(cell) {}
    int NeedsRestore() const override { return 1; }
    void OnDeviceLost() override;
    void OnDeviceReset() override;
};
