// How a battle object's sprite is placed and whether it is drawn: the world matrix from the
// object's draw offset, the camera's scales, the facing mirror and the floor-projection record of
// reflections; its draw layers; the shake offset of a character; the visibility test.
#pragma once

#include <array>
#include <cstdint>

using SPRITE_MATRIX = std::array<std::array<float, 4>, 4>;  // row vectors: row 3 is the translation

struct SPRITE_PLACEMENT {
    int32_t positionX = 0, positionY = 0;  // 1/128 pixel
    int32_t shakeOffset = 0;
    bool facing = false;  // set: mirrored horizontally
    float cameraScaleX = 1.0f, cameraScaleY = 1.0f;
    float drawOffset[3] = {0.0f, 0.0f, 0.0f};
};

// The floor-projection record of a reflection pass.
struct SPRITE_PROJECTION {
    bool mirror = false;
    float yFactor = 1.0f;
};

// Builds the sprite's world matrix. With a projection record: a mirror record negates the y column
// once more; otherwise the y column is scaled by the record's factor and every row's (y, z) pair is
// turned by 0.75 of a turn about the x axis, or, while a talk scene views the floor (`talkFloorView`),
// scaled by 0.24 and turned by half a turn.
SPRITE_MATRIX BuildSpriteWorldMatrix(const SPRITE_PLACEMENT& p, const SPRITE_PROJECTION* projection,
                                     bool talkFloorView);

// The draw layers of a battle object's sprite: its layer + 256, and the four extra layer words
// {403, 338, layer + 258, layer + 254} of its passes, all 0 for a child object or a layer below 2.
struct SPRITE_LAYERS {
    int32_t layer = 0;
    std::array<int32_t, 4> extra{};
};
SPRITE_LAYERS SetObjectLayers(int32_t layer, bool hasParent);

// 0 unless the shake byte is odd; then the byte clamped to 4..20, negative unless facing is 1.
int32_t GetCharaShakeOffset(uint8_t shake, uint8_t facing);

// What decides whether a battle object is drawn this frame.
struct OBJECT_DRAW_TEST {
    bool firstTextEmpty = true, secondTextEmpty = true;
    uint32_t flags = 0;
    bool effect = false;
    int32_t side = 0;
    float cutInDimLevel = 0.0f;
    bool cutInFocusActive = false;
    int32_t focusedSide = -1;
    int32_t focusKind = 0;
    uint32_t rootStateFlags = 0;  // a character's root character's state flags
};
constexpr uint32_t kObjectHidden = 0x20000000u;
constexpr uint32_t kObjectHiddenWhileDimmed = 0x200000u;
constexpr uint32_t kObjectFocusedSideOnly = 0x100000u;
constexpr uint32_t kObjectHiddenForFocusKind1 = 0x40000000u;
bool IsObjectDrawn(const OBJECT_DRAW_TEST& object);
