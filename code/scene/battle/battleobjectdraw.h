// Battle object drawing: once per drawn frame every battle object (fighter or effect) is tested
// for visibility, gets its shake offset, flash and tint colours, and its sprite is queued with a
// world matrix built from its position, facing and the battle camera's scales, through the
// camera's view and projection. A fighter also draws its after-image trail, its aura and a ribbon
// an object carries.
#pragma once

#include <array>
#include <cstdint>

class CHARA_DATA;
class PLAYER_DATA;
class CCharaDataSet;
struct CJudraData;
struct FLASH_STATE;
struct SPRITE_PROJECTION;

// What one sprite draw is made of.
struct BATTLE_SPRITE_PARAM {
    const CHARA_DATA* object = nullptr;
    int32_t x = 0, y = 0;  // world position, 1/128 pixel
    int32_t shakeOffset = 0;
    uint8_t alpha = 255;
    std::array<int32_t, 3> flash{0, 0, 0};        // added colour
    std::array<int32_t, 3> tint{255, 255, 255};   // multiplied colour
    int32_t layer = 0;
    int32_t pattern = 0, frame = 0;
    bool mirror = false;     // drawn facing left
    uint8_t blendMode = 0;   // 0: each sprite layer's own
    // A floor pass: the mirror image or the floor image of the sprite (null: the sprite itself).
    const SPRITE_PROJECTION* projection = nullptr;
};

// Whether the object is drawn this frame (hidden flags, cut-in dimming and focus, a fighter's
// hidden state).
int IsObjectDrawn(const CHARA_DATA& o);
// The object's added colour from its flash record and multiplied colour from its tint record.
std::array<int32_t, 3> ObjectFlashColour(const FLASH_STATE& flash);
std::array<int32_t, 3> ObjectTintColour(const FLASH_STATE& tint);
// 0 when the object has no current frame (nothing is drawn, also when forced), else 1. On a stage
// whose floor reflects, a drawn fighter (or an effect flagged for it) also gets its floor passes.
int DrawBattleObject(int beforeUpdate, int forced, CHARA_DATA& o);
// The palette animation of an object: while a bound effect runs on it, the effect's colour of the
// frame (white excepted) takes the place of its added colour.
void ApplyPaletteAnimation(const CHARA_DATA& o, std::array<int32_t, 3>& flash);
// The floor passes of a drawn object on a stage whose floor reflects (with the reflection
// setting on, no full blackout and no talk hiding the floor): its mirror image under the stage's
// reflection layer, an image per floor layer near the camera, and the after-image glow behind it.
void DrawFloorPasses(const CHARA_DATA& o, const BATTLE_SPRITE_PARAM& sprite);
// Builds the sprite's matrix and queues the frame; 1.
int DrawBattleObjectSprite(const BATTLE_SPRITE_PARAM& p);
// A fighter's extras: its after-image trail behind it and its aura glow.
void DrawBattleCharacter(PLAYER_DATA& p);
// The aura glow: the fighter's frame drawn into a 640 x 360 target, blurred across and down, laid
// over the scene in the aura's colour on its priority type's layer. Nothing without a device.
void DrawAuraGlow(PLAYER_DATA& p);
// Frees the glow targets (with the battle's characters).
void ReleaseAuraGlowTargets();
// The ribbon an object carries, as a strip of quads on the object's layer.
void DrawObjectRibbon(const CHARA_DATA& o);
// The battle's per-object visual step (drawing half): the object, a fighter's extras, its ribbon.
void StepBattleObjectVisuals(bool logic, bool draw, CHARA_DATA& o);

// The battle screen's small drawing helpers, on the object layers (layer + 256): a 1280 x 720
// rectangle in one colour, and a 16 x 16 glyph from a texture at (x, 696).
void DrawFullScreenColor(uint32_t colour, int32_t layer);
struct D3DTEX_ST;
void DrawSmallGlyph(int32_t x, D3DTEX_ST* texture, int32_t sourceX, int32_t sourceY, int32_t layer);

// The data set an object is drawn from: the set of its data-owner slot when that set holds the
// object's hit-box data, else the first match slot whose set does, or the common effect data set;
// null when none does (such an object has nothing to draw).
CCharaDataSet* FindObjectDataSet(const CJudraData* data, uint8_t dataOwner);
