// The stage's 2-D background objects: animated sprites of one ".pat" file, described by the
// script file "object.txt" of the stage folder (table "BgObject": "panidata" and the objects
// "data000".."data099", each an array of tag tables), played by one animation manager.
#pragma once

#include <cstdint>

#include "host/gl_d3dtypes.h"

class CPaniData;
class CPaniData_AnimeManager;

// What the cut-in blackout tells the object pass: how far the screen is dimmed (0..1), the layer
// of its fill (objects above it are darkened) and whether a background-priority word is set (the
// objects then draw at their extra priority).
struct StageObjectDim {
    float level = 0.0f;
    int32_t baseLayer = 0;
    bool bgPriority = false;
};
using StageObjectDimSource = StageObjectDim (*)();
// The blackout registers itself here; without a source nothing is dimmed.
void SetStageObjectDimSource(StageObjectDimSource source);

// Reads "bg/<folder>/object.txt" of the current stage. 1 when the file existed and was read (also
// when it holds no objects or fails to run), 0 with no current stage or no file.
int LoadStageObjects();
int ReleaseStageObjects();
// Release, object colours and dimming back to their defaults, then load.
int ReloadStageObjects();
// One animation tick of every object.
int UpdateStageObjects();

// Draws the objects into the draw list: scale 1 and layer -1 in battle (dimmed by the blackout),
// a layer of 0 or more places every object on that layer. Returns 1.
int DrawStageObjects(float scale, int32_t layer);

// The matrix that takes an object's pattern pixels (y down, placed at 640, 640) onto a plane of
// the 3-D camera space: y flipped, depth over 720, half screen sizes, then view, projection and
// screen matrices. Recomputed by every stage update and given to the object animation data.
D3DXMATRIX StageObjectViewMatrix(const D3DXMATRIX& view, const D3DXMATRIX& projection, const D3DXMATRIX& screen,
                                 float invHalfWidth, float invHalfHeight);
void SetStageObjectViewMatrix(const D3DXMATRIX& m);
// From the current battle camera.
void UpdateStageObjectViewMatrix();

void SetStageObjectMono(bool mono);
void SetStageObjectSpecular(uint32_t rgb);
void SetStageObjectColor(uint32_t argb);
uint32_t GetStageObjectColor();
uint32_t GetStageObjectSpecular();

CPaniData_AnimeManager& GetStageObjectManager();
CPaniData& GetStageObjectData();
