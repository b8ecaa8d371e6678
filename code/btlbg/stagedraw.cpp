/*
 * Owns the stage's render surfaces and turns the stage into the battle's background picture each
 * frame. CreateStageTargets builds the surfaces from the current stage list entry and must come
 * before drawing. UpdateStage advances the blackout and the objects, subject to the pause hooks.
 * DrawBattleStage decides whether the stage is visible, then the picture goes from the model scene
 * through texture A, bloom and optional FXAA into texture B, which is queued tinted on the default
 * draw list. Battle state and the blackout are reached only through installed hooks.
 */
#include "code/btlbg/stagedraw.h"

#include <algorithm>

#include "code/btlbg/stagecolor.h"
#include "code/btlbg/stagelist.h"
#include "code/btlbg/stageload.h"
#include "code/btlbg/stageobjects.h"
#include "code/btlbg/stagepost.h"
#include "code/btlfunc/camera/btlcamera.h"
#include "code/fbxex/fbxexrender.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/graphics/panimath.h"
#include "librariesandsdks/gamelibrary/dxlostres_d3dsurface.h"

namespace {

constexpr int32_t kStageWidth = 1280;
constexpr int32_t kStageHeight = 720;
// Radians in a degree, rounded: 180 degrees come out as 3.14154.
constexpr float kDegrees = 0.017453f;
// Blend presets of the draw list: 2 adds the source times its alpha, 5 copies.
constexpr uint8_t kBlendAdd = 2;
constexpr uint8_t kBlendCopy = 5;
constexpr uint8_t kFilterLinear = 2;

// The scene is drawn into color and depth, which may be multisampled. Texture A receives the
// resolved copy and the bloom, and texture B the finished picture. The listMade flag records
// whether the draw list has been initialised and so needs releasing.
struct StageSurfaces {
    CDrawList drawList;
    bool listMade = false;
    DxSurfaceRecord color;
    DxSurfaceRecord depth;
    D3DTEX_ST* textureA = nullptr;
    D3DTEX_ST* textureB = nullptr;
    int32_t samples = 0;
    float width = static_cast<float>(kStageWidth);
    float height = static_cast<float>(kStageHeight);
};
StageSurfaces Surfaces;

// Held apart from the other surfaces because a stage whose bloom texture size is 0 has none; a
// null texture means no bloom.
struct BloomTarget {
    D3DTEX_ST* texture = nullptr;
    CDrawList drawList;
    bool listMade = false;
};
BloomTarget Bloom;

StageBattleSource BattleSource;
StageBlackoutHooks Blackout;

// An uninstalled hook gives the fallback, so callers choose what a missing answer means.
bool Ask(bool (*hook)(), bool fallback) { return hook ? hook() : fallback; }

void ReleaseTextureHandle(D3DTEX_ST*& handle)
{
    // The handle is nulled as well, because the rest of the code tests these pointers to see
    // whether a surface exists.
    ReleaseTexture(handle);
    handle = nullptr;
}

void ReleaseList(CDrawList& list, bool& made)
{
    if (made) ReleaseDrawList(&list);
    made = false;
}

// Queues the whole of `source` onto a w x h target at (0, 0) of `list`'s layer 0.
void QueueWholeTexture(CDrawList* list, D3DTEX_ST* source, int32_t w, int32_t h, uint32_t diffuse)
{
    DrawTextureRect(list, source, 0, 0, w, h, 0, 0, GetTextureUsedWidth(source), GetTextureUsedHeight(source), diffuse,
                    0, 0, false);
}

// Without a blackout connected the level is 0, undimmed, so the stage is still drawn.
float DimLevel() { return Blackout.dimLevel ? Blackout.dimLevel() : 0.0f; }

}  // namespace

// The whole set of hooks is replaced, so passing an empty one disconnects them all.
void SetStageBattleSource(const StageBattleSource& source) { BattleSource = source; }
const StageBattleSource& GetStageBattleSource() { return BattleSource; }
void SetStageBlackoutHooks(const StageBlackoutHooks& hooks) { Blackout = hooks; }
const StageBlackoutHooks& GetStageBlackoutHooks() { return Blackout; }

// ---- Surfaces -------------------------------------------------------------------------------

int CreateStageTargets()
{
    const STAGE_LIST_ENTRY* entry = GetStageListEntry(GetCurrentStageIndex());
    // An index without a list entry leaves the surfaces of the previous stage in place, as the
    // release comes after this check.
    if (entry == nullptr) return 0;
    ReleaseStageSurfaces();
    InitDrawList(&Surfaces.drawList, 1, 10);
    Surfaces.listMade = true;
    // The wanted sample count is lowered until the device supports it. If the entry asks for 4 and
    // only 2 is supported, 4 and 3 are turned down and 2 is kept; at 0 the loop ends without
    // asking. Negative counts start at 0.
    int32_t m = std::max(entry->msaa, 0);
    while (m != 0 && GetMultiSampleQuality(D3DFMT_A8R8G8B8, m) == 0) --m;
    Surfaces.samples = m;
    Surfaces.depth.Init();
    Surfaces.depth.width = kStageWidth;
    Surfaces.depth.height = kStageHeight;
    Surfaces.depth.format = D3DFMT_D16;
    // Direct3D 9 needs colour and depth surfaces used together to have the same multisampling, so
    // both records take m.
    Surfaces.depth.multisample = m;
    CreateDepthStencil(&Surfaces.depth, false);
    Surfaces.textureA = CreateRenderTargetTexture(kStageWidth, kStageHeight, D3DFMT_A8R8G8B8);
    Surfaces.textureB = CreateRenderTargetTexture(kStageWidth, kStageHeight, D3DFMT_A8R8G8B8);
    Surfaces.color.Init();
    Surfaces.color.width = kStageWidth;
    Surfaces.color.height = kStageHeight;
    Surfaces.color.format = D3DFMT_A8R8G8B8;
    Surfaces.color.multisample = m;
    CreateRecordRenderTarget(&Surfaces.color, false);
    Surfaces.width = static_cast<float>(kStageWidth);
    Surfaces.height = static_cast<float>(kStageHeight);
    ApplyStageBloomSettings(*entry);
    ApplyStageFxaaSettings(*entry);
    if (entry->bloomTextureSize > 0) CreateBloomTarget(entry->bloomTextureSize);
    return 1;
}

void ReleaseStageSurfaces()
{
    ReleaseSurface(&Surfaces.color);
    ReleaseSurface(&Surfaces.depth);
    ReleaseTextureHandle(Surfaces.textureA);
    ReleaseTextureHandle(Surfaces.textureB);
    ReleaseBloomTarget();
    ReleaseList(Surfaces.drawList, Surfaces.listMade);
    Surfaces.samples = 0;
}

bool HaveStageSurfaces() { return Surfaces.textureA != nullptr; }
int32_t GetStageMultisampleCount() { return Surfaces.samples; }
D3DTEX_ST* GetStageTextureB() { return Surfaces.textureB; }
float GetStageRenderWidth() { return Surfaces.width; }

int CreateBloomTarget(int32_t size)
{
    // The old target goes first, so a size of 0 or less works as a plain release and returns 0.
    ReleaseBloomTarget();
    if (size <= 0) return 0;
    Bloom.texture = CreateRenderTargetTexture(size, size, D3DFMT_A8R8G8B8);
    if (Bloom.texture == nullptr) return 0;
    if (IDirect3DDevice9* device = GetD3DDevice()) {
        CDxTargetArray saved(0);
        saved.SaveTargets(3, false);
        SetDeviceRenderTarget(0, GetTextureSurface(Bloom.texture));
        // A new render target's contents are undefined, so it starts as opaque black. The caller's
        // targets are saved around the clear.
        device->Clear(D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        saved.RestoreTargets(false);
        saved.ReleaseAll();
    }
    InitDrawList(&Bloom.drawList, 10, 64);
    Bloom.listMade = true;
    return 1;
}

void ReleaseBloomTarget()
{
    ReleaseTextureHandle(Bloom.texture);
    ReleaseList(Bloom.drawList, Bloom.listMade);
}

D3DTEX_ST* GetBloomTarget() { return Bloom.texture; }
int32_t GetBloomTextureSize() { return Bloom.texture ? GetTextureWidth(Bloom.texture) : 0; }

int DrawStageBloom(D3DTEX_ST* target)
{
    // Works in two passes: the target is filtered into the bloom texture, then that texture is
    // added back onto the target. A return of 0 means the target was not touched.
    if (!IsBloomEnabled() || Bloom.texture == nullptr || target == nullptr) return 0;
    const StageBloomSettings& s = GetStageBloomSettings();
    const int32_t size = GetTextureWidth(Bloom.texture);
    // Blend and filter modes are shared drawing state, so they are kept here and put back at the
    // end.
    const uint8_t blend = GetDrawBlendMode();
    const uint8_t filter = GetDrawFilterMode();
    ResetDrawList(&Bloom.drawList);
    CDxEffTag* tag = CDxEffTag::CreateByName(GetBloomTechnique());
    CDxTargetArray saved(0);
    saved.SaveTargets(3, false);
    if (tag) {
        // One texel in texture coordinates: a 256 texture gives 1 / 256 = 0.00390625.
        const float onePixel = size > 0 ? 1.0f / static_cast<float>(size) : 0.0f;
        tag->SetValue("g_Blightness", &s.brightness, 1);
        tag->SetValue("g_Power", &s.power, 1);
        tag->SetValue("g_BiassR", &s.biasR, 1);
        tag->SetValue("g_BiassG", &s.biasG, 1);
        tag->SetValue("g_BiassB", &s.biasB, 1);
        tag->SetValue("g_BlurRadius", &s.blurRadius, 1);
        tag->SetValue("g_OnePixelUV", &onePixel, 1);
    }
    // Bright parts of the target, blurred, into the bloom texture.
    SetDeviceRenderTarget(0, GetTextureSurface(Bloom.texture));
    SetDrawBlendMode(kBlendCopy);
    SetDrawFilterMode(kFilterLinear);
    QueueWholeTexture(&Bloom.drawList, target, size, size, 0xFFFFFFFFu);
    // Quads are drawn to the target bound at the flush, so this must happen before the target
    // changes for the second pass.
    FlushDrawList(&Bloom.drawList);
    // Cleared so the second pass adds the texture plainly, without the bloom technique.
    ClearCurrentEffectTag();
    // The bloom texture added back onto the target at the bloom's opacity.
    ResetDrawList(&Bloom.drawList);
    SetDeviceRenderTarget(0, GetTextureSurface(target));
    // The fraction is cut off: an opacity of 0.5 gives 127.5, then 127, and a diffuse colour of
    // 0x7FFFFFFF.
    const uint32_t alpha = static_cast<uint32_t>(static_cast<int32_t>(s.alpha * 255.0f)) & 0xFFu;
    SetDrawBlendMode(kBlendAdd);
    QueueWholeTexture(&Bloom.drawList, Bloom.texture, GetTextureUsedWidth(target), GetTextureUsedHeight(target),
                      alpha << 24 | 0xFFFFFFu);
    FlushDrawList(&Bloom.drawList);
    ResetDrawList(&Bloom.drawList);
    SetDrawBlendMode(blend);
    SetDrawFilterMode(filter);
    saved.RestoreTargets(false);
    saved.ReleaseAll();
    return 1;
}

// ---- Per-frame update -----------------------------------------------------------------------

int32_t GetStageAnimationHalt()
{
    // An ordinary pause is reported ahead of the replay viewer's when both hold. DrawStageScene
    // looks only at the sign.
    if (Ask(BattleSource.paused, false)) return -1;
    if (Ask(BattleSource.replayViewerPaused, false)) return -2;
    return 0;
}

int UpdateStage()
{
    // The view matrix is refreshed even when paused. After that, a pause stops blackout and
    // objects, the replay viewer's pause lets the blackout run on but holds the objects, and a
    // full stop holds both.
    UpdateStageObjectViewMatrix();
    if (Ask(BattleSource.paused, false)) return 1;
    if (Ask(BattleSource.replayViewerPaused, false)) {
        if (Blackout.update) Blackout.update();
        return 1;
    }
    if (Ask(BattleSource.fullStop, false)) return 1;
    if (Blackout.update) Blackout.update();
    UpdateStageObjects();
    return 1;
}

void SetBattleCameraStageView()
{
    const STAGE_LIST_ENTRY* entry = GetStageListEntry(GetCurrentStageIndex());
    if (entry == nullptr) return;
    const float w = static_cast<float>(kStageWidth);
    const float h = static_cast<float>(kStageHeight);
    CBtlCamera& camera = GetBattleCamera();
    // Kept at one degree or more, so a stage entry with 0 cannot give the camera an empty view.
    camera.fieldOfView = std::max(1.0f, entry->fov);
    camera.eyeHeight = entry->vanishingPoint;
    camera.halfWidth = w / 2.0f;
    camera.halfHeight = h / 2.0f;
    // The inverses turn pixels into units of half a screen: 640 x 2 / 1280 = 1. The aspect below
    // is height over width, 0.5625, not the usual width over height.
    camera.invHalfWidth = 2.0f / w;
    camera.invHalfHeight = 2.0f / h;
    camera.aspect = h / w;
}

// ---- Drawing --------------------------------------------------------------------------------

void DrawStageScene()
{
    const STAGE_LIST_ENTRY* entry = GetStageListEntry(GetCurrentStageIndex());
    IDirect3DDevice9* device = GetD3DDevice();
    if (entry == nullptr || device == nullptr) return;
    const float fov = entry->fov * kDegrees;
    SetCamera(static_cast<float>(kStageWidth), static_cast<float>(kStageHeight), fov);
    CBtlCamera& camera = GetBattleCamera();
    SetStage3DFog(entry->isFog, entry->fogStart, entry->fogEnd, entry->fogColor);
    // The light position follows the camera: the translation row of the view matrix, negated in x
    // and y, with z fixed at 0.
    const float light[3] = {-camera.matView.m[3][0], -camera.matView.m[3][1], 0.0f};
    SetStage3DLight(entry->lightType, light, entry->lightColor);
    SetStage3DCullMode(D3DCULL_NONE);
    SetStage3DTargets(Surfaces.color.surface, Surfaces.depth.surface);

    CDxTargetArray saved(0);
    saved.SaveTargets(4, true);
    device->SetRenderState(D3DRS_ZENABLE, 1);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);

    camera.SetStageWidth(entry->stageWidth);
    SetStage3DViewMatrices(camera.matView, camera.matProj);
    // Applied from the inside out: scale, move, turn about X, turn about Y. Since the move comes
    // before the turns, the model swings around the world's origin and not its own centre. The x
    // scale is also multiplied by the camera's aspect, so with 0.5625 a scale of 1 becomes 0.5625.
    const D3DXMATRIX world =
        pani::Mul(pani::Mul(pani::Mul(pani::Scaling(entry->scale[0] * camera.aspect, entry->scale[1], entry->scale[2]),
                                      pani::Translation(entry->position[0], entry->position[1], entry->position[2])),
                            pani::RotationX(entry->viewRotationX * kDegrees)),
                  pani::RotationY(entry->viewRotationY * kDegrees));
    CFbxExp_Renderer& renderer = GetFbxExpRenderer();
    renderer.SetMatrix(3, world);  // the base every node matrix is carried by
    renderer.SetTarget(Surfaces.color.surface);
    renderer.SetDepth(Surfaces.depth.surface);
    renderer.SetView(static_cast<float>(kStageWidth), static_cast<float>(kStageHeight), fov);
    // The scene's animation moves on only while the battle runs.
    DrawStage3DFrame(entry->viewGrid != 0, GetStageAnimationHalt() >= 0);

    saved.RestoreTargets(true);
    saved.ReleaseAll();
}

// Renders the scene and its objects, then filters the scene through textures A and B. The finished
// picture is only queued on the default list at the given layer, so it appears when that list is
// flushed. Returns 0 with nothing drawn while the stage is not ready.
int ApplyStagePostEffects(int32_t layer, int32_t objectLayer, float objectScale)
{
    if (!IsStageReady()) return 0;
    SetStage3DAfterDraw(nullptr);
    DrawStageScene();

    // Handed over each frame before the objects are drawn, so a tint set by a battle script shows
    // on them in the same frame as on the picture.
    SetStageObjectColor(GetStageBgColor());
    SetStageObjectSpecular(GetStageBgSpecular());
    DrawStageObjects(objectScale, objectLayer);

    // The passes below change both modes; the final quad must be queued with the ones the caller
    // had set.
    const uint8_t blend = GetDrawBlendMode();
    const uint8_t filter = GetDrawFilterMode();
    if (Surfaces.textureA != nullptr) {
        // The copy also resolves multisampling: the colour surface cannot be sampled as a texture,
        // while texture A can.
        if (IDirect3DDevice9* device = GetD3DDevice())
            device->StretchRect(Surfaces.color.surface, GetTextureSurface(Surfaces.textureA));
        // Bloom is added to A before the copy into B, so FXAA smooths the bloomed picture.
        DrawStageBloom(Surfaces.textureA);
        CDxTargetArray saved(0);
        saved.SaveTargets(3, false);
        SetDeviceRenderTarget(0, GetTextureSurface(Surfaces.textureB));
        ResetDrawList(&Surfaces.drawList);
        const bool fxaa = IsFxaaEnabled();
        if (fxaa) {
            // If the technique cannot be had, the pass still copies A to B, only unsmoothed.
            if (CDxEffTag* tag = CDxEffTag::CreateByName("TinyFXAA")) {
                const float threshold = GetFxaaThreshold();
                const float lerp = GetFxaaLerp();
                // One texel across: 1 / 1280 = 0.00078125.
                const float onePixel = 1.0f / static_cast<float>(GetTextureWidth(Surfaces.textureA));
                tag->SetValue("g_Threshold", &threshold, 1);
                tag->SetValue("g_LerpT", &lerp, 1);
                tag->SetValue("g_OnePixelU", &onePixel, 1);
            }
        }
        SetDrawBlendMode(kBlendCopy);
        SetDrawFilterMode(kFilterLinear);
        QueueWholeTexture(&Surfaces.drawList, Surfaces.textureA, kStageWidth, kStageHeight, 0xFFFFFFFFu);
        if (fxaa) ClearCurrentEffectTag();
        FlushDrawList(&Surfaces.drawList);
        saved.RestoreTargets(false);
        saved.ReleaseAll();
    }

    const uint32_t specular = GetStageBgSpecular();
    // The specular technique is chosen only when a background specular colour is set; 0 means
    // none.
    CDxEffTag* tag = CDxEffTag::CreateByName(specular != 0 ? "TecBgSpeculer" : "TecBgNoSpeculer");
    if (tag && Surfaces.textureB != nullptr) {
        tag->SetTexture("tex_Base", Surfaces.textureB->tex);
        const float grey = Ask(BattleSource.greyScale, false) ? 1.0f : 0.0f;
        tag->SetValue("g_GrayScale", &grey, 1);
    }
    // The picture is tinted by the background colour at 0.6708 of its strength.
    const uint32_t bg = GetStageBgColor();
    // Scales one colour byte and puts it back in its place: 255 x 0.6708 = 171.05, cut to 171
    // (0xAB), so the default white gives 0xFFABABAB. Alpha is passed through unscaled.
    auto channel = [bg](int shift) {
        return static_cast<uint32_t>(static_cast<float>((bg >> shift) & 0xFFu) * 0.6708f) << shift;
    };
    const uint32_t diffuse = (bg & 0xFF000000u) | channel(16) | channel(8) | channel(0);
    SetDrawBlendMode(blend);
    SetDrawFilterMode(filter);
    if (Surfaces.textureB != nullptr)
        DrawTextureRect(nullptr, Surfaces.textureB, 0, 0, kStageWidth, kStageHeight, 0, 0,
                        GetTextureUsedWidth(Surfaces.textureB), GetTextureUsedHeight(Surfaces.textureB), diffuse,
                        specular, layer, false);
    // Cleared even when no picture was queued, so the background technique does not carry over to
    // whatever is drawn next.
    ClearCurrentEffectTag();
    return 1;
}

int DrawBattleStage()
{
    // The shadow and blackout hooks run before the visibility checks, so they are called even on
    // frames where the stage itself is skipped.
    if (BattleSource.shadowComposite) BattleSource.shadowComposite(StageHasShadows());
    if (Blackout.draw) Blackout.draw();
    // A dim level of 1 or more means the stage is fully covered, so the rendering is saved. An
    // uninstalled stageDrawSwitch counts as on. The result is 1 whether or not the stage was
    // drawn.
    if (GetCurrentStageIndex() < 0 || !IsStageSceneLoaded() || !Ask(BattleSource.stageDrawSwitch, true) ||
        !(DimLevel() < 1.0f) || !AreStageResourcesLoaded() || !AreStageTargetsCreated())
        return 1;
    const bool grey = Ask(BattleSource.greyScale, false);
    SetStageObjectMono(grey);
    // Turned on again after the blackout has drawn, so a render flag of 0 lasts for one drawn
    // stage frame and has to be set anew to hide the next.
    if (Blackout.setRenderFlag) Blackout.setRenderFlag(1);
    ApplyStagePostEffects(250, -1, 1.0f);
    // Switched off again so that objects drawn later by other callers keep their colours.
    if (grey) SetStageObjectMono(false);
    return 1;
}
