#include "code/scene/battle/battleobjectdraw.h"

#include <algorithm>
#include <climits>

#include "code/btlbg/jud6draw_stagelit.h"
#include "code/btlbg/stagelist.h"
#include "code/btlbg/stagereflection.h"
#include "code/btlfunc/effects/btlafterimage.h"
#include "code/btlfunc/effects/btlboundeff.h"
#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/objects/btlcolour.h"
#include "code/btlfunc/effects/btlcutin.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/effects/btllineprim.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/loadcharaset/charadataset.h"
#include "code/sceneproc/battle/matchslots.h"
#include "code/sceneproc/battle/battlesetup.h"
#include "code/scene/talkscene/talkscene.h"
#include "code/scene/battle/battlesprite.h"
#include "code/talk/talkplayer.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/graphics/jud6draw.h"
#include "librariesandsdks/dxtools/graphics/panimath.h"
#include "librariesandsdks/dxtools/graphics/spritetexcache.h"

namespace {

constexpr uint32_t kObjectSecondView = 0x800000u;  // drawn through the background view
constexpr uint32_t kPlayerHidden = 2u;             // the root fighter's state flag that hides it
constexpr int32_t kAfterImageLayer = 349;  // behind the fighters, whose layer is their priority + 256

D3DXMATRIX ToD3D(const SPRITE_MATRIX& m)
{
    D3DXMATRIX out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[r][c] = m[size_t(r)][size_t(c)];
    return out;
}

uint32_t Rgb(const std::array<int32_t, 3>& c)
{
    auto b = [](int32_t v) { return uint32_t(std::clamp(v, 0, 255)); };
    return b(c[0]) << 16 | b(c[1]) << 8 | b(c[2]);
}

// The side the running cut-in focuses on (-1 none) and its kind.
std::pair<int32_t, int32_t> CutInFocus()
{
    const CBtlCutInBlackOut& b = CutInBlackOut();
    if (b.active < 0 || size_t(b.active) >= b.requests.size()) return {-1, 0};
    const CUTIN_REQUEST& r = b.requests[size_t(b.active)];
    const int32_t side = r.player >= 0 && r.player < kFighterSlots ? Battle().Player(r.player).side : -1;
    return {side, r.kind};
}

// The draw position of the object's live frame: a tweening frame blends toward the next one.
void ApplyLiveTween(const CHARA_DATA& o, CJudraDrawPosition& position)
{
    if (position.pattern != o.player.pattern || position.frame != o.player.frame) return;
    FRAME_INFO info;
    GetFrameInfo(o.player, info);
    if (info.tween == 0) return;
    position.easeKind = info.tweenMode;
    position.blendPosition = info.blend;
    position.targetPattern = info.tweenPattern;
    position.targetFrame = info.tweenFrame;
}

// The screen x a frame queued plain carries (no stage lighting).
constexpr int32_t kUnlit = INT32_MIN;

// While a talk runs over the battle, its extra-character effect mode 1 or 2 has the battle's
// objects drawn lit by the stage; any other mode draws them plain.
bool TalkDrawsLit()
{
    const CTalkManager* talk = GetTalkManager();
    return talk != nullptr && (talk->npcEffectMode == 1 || talk->npcEffectMode == 2);
}

// Queues one frame of the object's data with a world matrix; the colour, added colour and blend
// mode apply to all five sprite layers. The object's live frame tweens as its frame asks. A frame
// given a screen x is drawn lit by the stage's light there.
void QueueFrame(const CHARA_DATA& o, int32_t pattern, int32_t frame, const D3DXMATRIX& world, int32_t layer,
                uint32_t colour, uint32_t addColour, uint8_t blendMode, bool live, int32_t litX = kUnlit)
{
    const CJudraData* data = o.player.data;
    if (!data) return;
    CCharaDataSet* set = FindObjectDataSet(data, o.dataOwner);
    if (!set || (!set->spriteSet && !set->pani)) return;
    const CBtlCamera& camera = GetBattleCamera();
    CJudraDrawRequest request;
    request.data = data;
    request.spriteSet = set->spriteSet;
    request.pani = set->pani;
    request.position.pattern = pattern;
    request.position.frame = frame;
    if (live) ApplyLiveTween(o, request.position);
    request.worldMatrix = &world;
    request.view = (o.objectFlags & kObjectSecondView) ? camera.matBgView : camera.matView;
    request.projection = camera.matProj;
    for (int i = 0; i < kJudraLayerCount; ++i) {
        request.layers[i] = layer;
        request.settings[i] = CJudraLayerSetting{blendMode, colour, addColour};
    }
    set->FillDrawPalette(request);
    if (litX != kUnlit) {
        DrawCharaFrameStageLit(request, nullptr, litX, o.charaNumber, IsBattleCameraZoomedIn() ? 1 : 0);
        return;
    }
    CJudraFrameDrawer drawer;
    drawer.Draw(request);
}

// The aura's layer: type 0 just behind the fighter (priority + 254, or 338 when its frame uses a
// layer of kind 2), type 1 just in front (priority + 258), any other type 349.
int32_t AuraLayer(const PLAYER_DATA& p)
{
    switch (p.aura->priorityType) {
    case 0:
        if (p.currentFrame)
            for (const CJudraLayer& l : p.currentFrame->layers)
                if (l.sprite >= 0 && l.kind == 2) return 338;
        return p.drawPriority + 254;
    case 1: return p.drawPriority + 258;
    default: return kAfterImageLayer;
    }
}

// The aura glows of fighters 0-3: two 640 x 360 targets each and the list the glow is drawn with.
// They belong to the drawing: made on first use, released with the battle's characters.
constexpr int32_t kGlowWidth = 640, kGlowHeight = 360;
constexpr uint8_t kBlendAdd = 2;
constexpr uint8_t kFilterLinear = 2;  // a stretched image is sampled smoothly
struct AURA_TARGETS {
    std::array<D3DTEX_ST*, 2> target{};
    CDrawList list;
    bool listMade = false;
};
std::array<AURA_TARGETS, kAuraRecordCount> g_auraTargets;

AURA_TARGETS* AuraTargetsOf(PC_EXTRA_DATA& aura)
{
    if (GetD3DDevice() == nullptr) return nullptr;
    for (int i = 0; i < kAuraRecordCount; ++i) {
        if (GetPcExtraData(i) != &aura) continue;
        AURA_TARGETS& t = g_auraTargets[size_t(i)];
        for (D3DTEX_ST*& target : t.target)
            if (!target) target = CreateRenderTargetTexture(kGlowWidth, kGlowHeight, D3DFMT_A8R8G8B8);
        if (!t.target[0] || !t.target[1]) return nullptr;
        if (!t.listMade) {
            InitDrawList(&t.list, 4, 64);
            t.listMade = true;
        }
        aura.targetsCreated = 1;
        return &t;
    }
    return nullptr;
}

// Blurs the glow horizontally, then vertically, each pass from one target into the other; the
// result ends in target [flip], which a second flip leaves where it started.
void RunBlurPasses(PC_EXTRA_DATA& aura, AURA_TARGETS& t)
{
    const float power[4] = {aura.currentPower * 0.0015625f, aura.currentPower * 0.0027777778f, 0.0028125f, 0.005f};
    for (const char* technique : {"CharaPointBlur_W", "CharaPointBlur_H"}) {
        ResetDrawList(&t.list);
        aura.flip = 1 - aura.flip;
        SetDeviceRenderTarget(0, GetTextureSurface(t.target[size_t(aura.flip)]));
        ClearTarget(D3DCLEAR_TARGET, 0);
        if (CDxEffTag* tag = CDxEffTag::CreateByName(technique)) tag->SetValue("g_fPower", power, 4);
        DrawTextureRect(&t.list, t.target[size_t(1 - aura.flip)], 0, 0, kGlowWidth, kGlowHeight, 0, 0, kGlowWidth,
                        kGlowHeight, 0xFFFFFFFFu, 0, 0, false);
        ClearCurrentEffectTag();
        FlushDrawList(&t.list);
    }
}

// The talk over the battle: its view word (-1 without a talk); 0 shows no floor passes, 1 and 2
// no floor-layer passes, 2 and 4 turn the floor images.
int32_t TalkViewWord()
{
    const CTalkManager* talk = GetTalkManager();
    return talk ? talk->npcShadowMode : -1;
}

SPRITE_PLACEMENT Placement(int32_t x, int32_t y, int32_t shake, bool mirror)
{
    const CBtlCamera& camera = GetBattleCamera();
    SPRITE_PLACEMENT place;
    place.positionX = x;
    place.positionY = y;
    place.shakeOffset = shake;
    place.facing = mirror;
    place.cameraScaleX = camera.invHalfWidth;
    place.cameraScaleY = camera.invHalfHeight;
    return place;
}

} // namespace

void ApplyPaletteAnimation(const CHARA_DATA& o, std::array<int32_t, 3>& flash)
{
    const BOUND_EFF_ENTRY* entry = BoundEffTable().Entry(o.boundEffectNumber);
    if (entry == nullptr) return;
    const int32_t colour = entry->GetColor(o);
    if (colour == -1 || (uint32_t(colour) & 0xFFFFFFu) == 0xFFFFFFu) return;
    flash = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};
}

CCharaDataSet* FindObjectDataSet(const CJudraData* data, uint8_t dataOwner)
{
    if (!data) return nullptr;
    // Two slots of one character share its data but each has its own colours: the owner's slot
    // comes first.
    if (dataOwner < kMatchSlots && GetMatchSlot(dataOwner).set.data == data) return &GetMatchSlot(dataOwner).set;
    for (int32_t s = 0; s < kMatchSlots; ++s) {
        CCharaDataSet& set = GetMatchSlot(s).set;
        if (set.data == data) return &set;
    }
    // Common effects play the common effect data set.
    CCharaDataSet* common = GetCommonEffectDataSet();
    return common != nullptr && common->data == data ? common : nullptr;
}

int IsObjectDrawn(const CHARA_DATA& o)
{
    OBJECT_DRAW_TEST t;
    t.flags = o.objectFlags;
    t.effect = o.IsEffect();
    t.side = o.side;
    t.cutInDimLevel = CutInBlackOut().GetDimLevel();
    const auto [focusSide, focusKind] = CutInFocus();
    t.cutInFocusActive = CutInBlackOut().active >= 0;
    t.focusedSide = focusSide;
    t.focusKind = focusKind;
    if (const PLAYER_DATA* root = o.GetRootPlayer()) t.rootStateFlags = root->playerFlags & kPlayerHidden;
    return IsObjectDrawn(t) ? 1 : 0;
}

std::array<int32_t, 3> ObjectFlashColour(const FLASH_STATE& flash) { return colour_effect::Add(flash); }
std::array<int32_t, 3> ObjectTintColour(const FLASH_STATE& tint) { return colour_effect::Multiply(tint); }

int DrawBattleObject(int beforeUpdate, int forced, CHARA_DATA& o)
{
    const bool drawable = IsObjectDrawn(o) != 0;
    if (!o.currentFrame || !o.player.data) return 0;
    BATTLE_SPRITE_PARAM p;
    p.object = &o;
    if (o.overrides.drawAlpha.Active()) p.alpha = o.overrides.drawAlpha.value;
    p.shakeOffset = GetCharaShakeOffset(o.hitShakeTime, o.facing);
    p.flash = ObjectFlashColour(o.flash);
    p.tint = ObjectTintColour(o.colour);
    if ((!beforeUpdate || forced) && drawable) {
        ApplyPaletteAnimation(o, p.flash);
        p.x = chara::WorldX(o);
        p.y = chara::WorldY(o);
        p.layer = o.drawPriority;
        p.pattern = o.player.pattern;
        p.frame = o.player.frame;
        p.mirror = o.facing != 0;
        DrawBattleObjectSprite(p);
        DrawFloorPasses(o, p);
    }
    return 1;
}

void DrawFloorPasses(const CHARA_DATA& o, const BATTLE_SPRITE_PARAM& sprite)
{
    STAGE_REFLECTION_STATE state;
    state.reflectionSetting = GetTalkWordC() != 0;
    state.dimLevel = CutInBlackOut().GetDimLevel();
    const int32_t view = TalkViewWord();
    state.talkWithoutFloor = view == 0;
    const STAGE_LIST_ENTRY* stage = ReflectingStage(state);
    const int32_t kind = ObjectReflectionKind(o.IsFighter(), o.objectFlags);
    if (stage == nullptr || kind == 0) return;
    // Each pass draws the sprite again in white scaled by the pass's colour and alpha.
    auto draw = [&](const STAGE_OBJECT_PASS& pass, bool projected) {
        BATTLE_SPRITE_PARAM p = sprite;
        for (size_t c = 0; c < 3; ++c) p.tint[c] = int32_t(255.0f * std::clamp(pass.colour[c], 0.0f, 1.0f));
        p.alpha = uint8_t(std::clamp(float(sprite.alpha) * pass.alpha, 0.0f, 255.0f));
        p.layer = pass.layer;
        SPRITE_PROJECTION projection;
        projection.mirror = pass.mirror;
        projection.yFactor = pass.yFactor;
        p.projection = projected ? &projection : nullptr;
        DrawBattleObjectSprite(p);
    };
    const STAGE_OBJECT_PASS reflection = StageReflectionPass(*stage, kind);
    draw(reflection, true);
    if (view != 1 && view != 2) {
        const CBtlCamera& camera = GetBattleCamera();
        const float focusX = float(camera.view.x) / 128.0f, offsetX = float(camera.offset.x) / 128.0f;
        for (int32_t i = 0; i < stage->floorLayerCount; ++i) {
            STAGE_OBJECT_PASS layer;
            if (ApplyStageLayerShade(*stage, i, focusX, offsetX, 1.0f, reflection.layer, layer)) draw(layer, true);
        }
    }
    STAGE_OBJECT_PASS glow;
    if (StageAfterImagePass(*stage, sprite.layer, glow)) draw(glow, false);
}

int DrawBattleObjectSprite(const BATTLE_SPRITE_PARAM& p)
{
    if (!p.object) return 1;
    const int32_t view = TalkViewWord();
    const D3DXMATRIX world =
        ToD3D(BuildSpriteWorldMatrix(Placement(p.x, p.y, p.shakeOffset, p.mirror), p.projection, view == 2 || view == 4));
    const bool hasParent = p.object->parent != 0 && p.object->parent != p.object->id;
    const SPRITE_LAYERS layers = SetObjectLayers(p.layer, hasParent);
    const uint32_t colour = uint32_t(p.alpha) << 24 | Rgb(p.tint);
    // A floor pass is drawn plain.
    const int32_t litX = TalkDrawsLit() && !p.projection ? (p.x >> 7) + p.shakeOffset : kUnlit;
    QueueFrame(*p.object, p.pattern, p.frame, world, layers.layer, colour, Rgb(p.flash), p.blendMode, true, litX);
    return 1;
}

void DrawBattleCharacter(PLAYER_DATA& p)
{
    if (!p.currentFrame || !IsObjectDrawn(p)) return;
    // The trail, newest first, on its layer behind the fighters.
    for (const AFTERIMAGE_DRAW& d : p.afterImage.Draw()) {
        const D3DXMATRIX world = ToD3D(BuildSpriteWorldMatrix(Placement(d.x, d.y, 0, d.mirrored), nullptr, false));
        QueueFrame(p, d.pattern, d.frame, world, kAfterImageLayer, d.argb, 0, uint8_t(d.blendKind), false);
    }
    if (p.aura) DrawAuraGlow(p);
}

void DrawAuraGlow(PLAYER_DATA& p)
{
    PC_EXTRA_DATA& aura = *p.aura;
    if (aura.mode < 0) return;
    AURA_TARGETS* t = AuraTargetsOf(aura);
    if (t == nullptr) return;
    // The fighter's frame in opaque white into the glow target, blurred, then laid over the scene
    // in the aura's colour, added.
    CDxTargetArray saved(0);
    saved.SaveTargets(1, false);
    ResetDrawList(&t->list);
    SetDeviceRenderTarget(0, GetTextureSurface(t->target[size_t(aura.flip)]));
    ClearTarget(D3DCLEAR_TARGET, 0);
    // The glow target is half the screen: the frame is placed at half the fighter's screen
    // position and scale.
    const CBtlCamera& camera = GetBattleCamera();
    const auto [sx, sy] = camera.WorldToScreen(chara::WorldX(p), chara::WorldY(p));
    const float zoom = 0.5f * camera.view.zoom;
    const D3DXMATRIX place = pani::Mul(pani::Scaling(p.facing ? -zoom : zoom, zoom, 1.0f),
                                       pani::Translation(0.5f * float(sx), 0.5f * float(sy), 0.0f));
    if (CCharaDataSet* set = FindObjectDataSet(p.player.data, p.dataOwner)) {
        CJudraDrawRequest request;
        request.drawList = &t->list;
        request.data = p.player.data;
        request.spriteSet = set->spriteSet;
        request.pani = set->pani;
        request.position.pattern = p.player.pattern;
        request.position.frame = p.player.frame;
        ApplyLiveTween(p, request.position);
        request.extraMatrix = &place;
        set->FillDrawPalette(request);
        request.Draw();
    }
    FlushDrawList(&t->list);
    RunBlurPasses(aura, *t);
    saved.RestoreTargets(false);
    saved.ReleaseAll();
    // The half-size image is stretched to the screen filtered; blend mode 1 adds it to the scene,
    // any other lays it over with its alpha.
    const uint8_t filter = SetDrawFilterMode(kFilterLinear);
    const uint8_t blend = aura.blendMode == 1 ? SetDrawBlendMode(kBlendAdd) : GetDrawBlendMode();
    DrawTextureRect(nullptr, t->target[size_t(aura.flip)], 0, 0, 1280, 720, 0, 0, kGlowWidth, kGlowHeight,
                    aura.currentColour, 0, AuraLayer(p), true);
    SetDrawBlendMode(blend);
    SetDrawFilterMode(filter);
}

void ReleaseAuraGlowTargets()
{
    for (int i = 0; i < kAuraRecordCount; ++i) {
        AURA_TARGETS& t = g_auraTargets[size_t(i)];
        for (D3DTEX_ST*& target : t.target) {
            if (target) ReleaseTexture(target);
            target = nullptr;
        }
        if (t.listMade) DestroyDrawList(&t.list);
        t.listMade = false;
        if (PC_EXTRA_DATA* aura = GetPcExtraData(i)) aura->targetsCreated = 0;
    }
}

void DrawObjectRibbon(const CHARA_DATA& o)
{
    if (!o.ribbon || !IsObjectDrawn(o)) return;
    const LINE_PRIM_LIST& ribbon = *o.ribbon;
    const CBtlCamera& camera = GetBattleCamera();
    // The picture: the chosen image of the ribbon's data set, its texture coordinates spanning the
    // image; without one the strip is drawn plain white.
    CCharaDataSet* set = ribbon.textureKind != 0 ? FindObjectDataSet(ribbon.data, o.dataOwner) : nullptr;
    const CSlicedSpriteSet* sprites = set ? set->spriteSet : nullptr;
    const CSlicedSpriteImage* image = sprites ? GetSpriteImage(sprites, ribbon.sourceImage) : nullptr;
    D3DTEX_ST* texture = image ? BuildSpriteImageTexture(sprites, ribbon.sourceImage, ribbon.sourceImage, 0) : nullptr;
    float spanU = 1.0f, spanV = 1.0f;
    if (texture && texture->tex) {
        spanU = float(image->Width()) * texture->tex->inverseWidth;
        spanV = float(image->Height()) * texture->tex->inverseHeight;
    }
    // "uv" 0 runs the strip's length along the texture's first axis, any other along the second.
    const bool alongV = ribbon.uv != 0;
    const std::vector<LINE_QUAD> quads = ribbon.BuildStrip(camera.view.zoom, alongV ? spanV : spanU);
    if (quads.empty()) {
        if (texture && !GetSpriteTextureCacheFirst()) ReleaseSpriteImageTexture(texture);
        return;
    }
    const float across = alongV ? spanU : spanV;
    const int32_t layer = SetObjectLayers(o.drawPriority, true).layer;
    // Strip corners are world positions: the same scales a sprite gets, then the camera.
    const D3DXMATRIX world = ToD3D(BuildSpriteWorldMatrix(Placement(0, 0, 0, false), nullptr, false));
    const D3DXMATRIX& view = (o.objectFlags & kObjectSecondView) ? camera.matBgView : camera.matView;
    QueueTransform(nullptr, D3DTS_WORLD, world, layer);
    QueueTransform(nullptr, D3DTS_VIEW, view, layer);
    QueueTransform(nullptr, D3DTS_PROJECTION, camera.matProj, layer);
    SetDrawFilterMode(kFilterLinear);
    SetDrawBlendMode(ribbon.blend == 2 ? kBlendAdd : uint8_t(1));
    if (texture && image->IsPalettised()) {
        // A palette-indexed picture is looked up through the data set's palette, as its sprites are.
        CJudraDrawRequest palette;
        set->FillDrawPalette(palette);
        CJudraSpriteLayerParams params;
        params.spriteSet = sprites;
        params.paletteOverride = palette.paletteOverride;
        params.view = &view;
        params.projection = &camera.matProj;
        ApplyCharaTechnique(SelectCharaWorldTechnique(params, world, 0.0f, 0.0f, float(image->Width()),
                                                      float(image->Height()), GetTextureWidth(texture),
                                                      GetTextureHeight(texture)));
    }
    for (const LINE_QUAD& q : quads) {
        DRAW_PRIM* prim = AllocWorldQuadPrim(nullptr);
        if (!prim) break;
        for (int i = 0; i < 4; ++i) {
            // Corners: start left, start right, end left, end right.
            const float along = i < 2 ? q.u0 : q.u1;
            const float side = (i & 1) ? across : 0.0f;
            prim->world[i] = WORLD_VERTEX{q.corners[size_t(2 * i)] / 128.0f, q.corners[size_t(2 * i + 1)] / 128.0f, 0.0f,
                                          0xFFFFFFFFu, 0, alongV ? side : along, alongV ? along : side};
        }
        prim->texture = GetTextureD3D(texture);
        InsertDrawPrim(nullptr, layer, prim);
    }
    SetCurrentEffectTag(CDxEffTag::CreateById(0));
    SetDrawBlendMode(1);
    SetDrawFilterMode(1);
    if (texture && !GetSpriteTextureCacheFirst()) ReleaseSpriteImageTexture(texture);
}

void DrawFullScreenColor(uint32_t colour, int32_t layer)
{
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, colour, layer + 256, true);
}

void DrawSmallGlyph(int32_t x, D3DTEX_ST* texture, int32_t sourceX, int32_t sourceY, int32_t layer)
{
    DrawTextureRect(nullptr, texture, x, 696, 16, 16, sourceX, sourceY, 16, 16, 0xFFFFFFFFu, 0, layer + 256, true);
}

void StepBattleObjectVisuals(bool /*logic*/, bool draw, CHARA_DATA& o)
{
    // The logic half (ribbon and 3-D part steps) runs in the object's own update.
    if (!draw) return;
    DrawBattleObject(0, 0, o);
    if (o.IsFighter()) DrawBattleCharacter(static_cast<PLAYER_DATA&>(o));
    DrawObjectRibbon(o);
}
