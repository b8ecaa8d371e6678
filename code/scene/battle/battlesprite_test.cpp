#include "code/scene/battle/battlesprite.h"

#include <gtest/gtest.h>

namespace {

SPRITE_PLACEMENT Placement(bool facing)
{
    SPRITE_PLACEMENT p;
    p.positionX = 300 * 128 + 64;  // the fraction is dropped
    p.positionY = 40 * 128;
    p.shakeOffset = -4;
    p.facing = facing;
    p.cameraScaleX = 2.0f;
    p.cameraScaleY = 0.5f;
    p.drawOffset[0] = 3.0f;
    p.drawOffset[1] = 5.0f;
    p.drawOffset[2] = 7.0f;
    return p;
}

TEST(BattleSprite, FacingMirrorsTheXColumnAndTheCameraScalesPlaceIt)
{
    for (bool facing : {false, true}) {
        const SPRITE_MATRIX m = BuildSpriteWorldMatrix(Placement(facing), nullptr, false);
        EXPECT_FLOAT_EQ(m[0][0], facing ? -2.0f : 2.0f);
        EXPECT_FLOAT_EQ(m[1][1], -0.5f);
        EXPECT_FLOAT_EQ(m[2][2], 1.0f);
        // The translation row: the draw offset scaled like its columns, plus the pixel position.
        EXPECT_FLOAT_EQ(m[3][0], 296.0f * 2.0f + (facing ? -6.0f : 6.0f));
        EXPECT_FLOAT_EQ(m[3][1], -40.0f * 0.5f - 2.5f);
        EXPECT_FLOAT_EQ(m[3][2], 7.0f);
    }
}

TEST(BattleSprite, ProjectionRecordsTurnTheSpriteOntoTheFloor)
{
    const SPRITE_PLACEMENT p = Placement(false);
    SPRITE_PROJECTION mirror{true, 3.0f};
    SPRITE_MATRIX m = BuildSpriteWorldMatrix(p, &mirror, false);
    EXPECT_FLOAT_EQ(m[1][1], 0.5f);  // negated once more, the factor unused

    // Three quarters of a turn: every row's (y, z) becomes (z, -y).
    SPRITE_PROJECTION floor{false, 2.0f};
    m = BuildSpriteWorldMatrix(p, &floor, false);
    EXPECT_NEAR(m[1][1], 0.0f, 1e-5f);
    EXPECT_NEAR(m[1][2], 1.0f, 1e-5f);  // y: -0.5 x 2 = -1, turned onto z
    EXPECT_NEAR(m[2][1], 1.0f, 1e-5f);  // z 1 turned onto y
    EXPECT_NEAR(m[2][2], 0.0f, 1e-5f);

    // A talk scene viewing the floor: 0.24 and half a turn (y and z negated).
    m = BuildSpriteWorldMatrix(p, &floor, true);
    EXPECT_NEAR(m[1][1], 0.12f, 1e-5f);
    EXPECT_NEAR(m[2][2], -1.0f, 1e-5f);
}

TEST(BattleSprite, ObjectLayers)
{
    struct Case { int32_t layer; bool parent; int32_t out; std::array<int32_t, 4> extra; } cases[] = {
        {10, false, 266, {403, 338, 268, 264}},
        {2, false, 258, {403, 338, 260, 256}},
        {1, false, 257, {0, 0, 0, 0}},
        {-5, false, 251, {0, 0, 0, 0}},
        {10, true, 266, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const SPRITE_LAYERS l = SetObjectLayers(c.layer, c.parent);
        EXPECT_EQ(l.layer, c.out) << c.layer;
        EXPECT_EQ(l.extra, c.extra) << c.layer << c.parent;
    }
}

TEST(BattleSprite, ShakeOffsetAndObjectVisibility)
{
    EXPECT_EQ(GetCharaShakeOffset(2, 1), 0);
    EXPECT_EQ(GetCharaShakeOffset(1, 1), 4);
    EXPECT_EQ(GetCharaShakeOffset(1, 0), -4);
    EXPECT_EQ(GetCharaShakeOffset(9, 1), 9);
    EXPECT_EQ(GetCharaShakeOffset(33, 2), -20);

    OBJECT_DRAW_TEST o;
    EXPECT_TRUE(IsObjectDrawn(o));
    o.secondTextEmpty = false;
    EXPECT_FALSE(IsObjectDrawn(o));
    o.firstTextEmpty = false;  // a named object takes the other tests
    EXPECT_TRUE(IsObjectDrawn(o));
    o = {};
    o.rootStateFlags = 2;
    EXPECT_FALSE(IsObjectDrawn(o));
    o.flags = kObjectHidden;
    o.rootStateFlags = 0;
    EXPECT_FALSE(IsObjectDrawn(o));

    // Effects during a cut-in: the focused-side flag shows only the focused side's effects.
    o = {};
    o.effect = true;
    o.flags = kObjectFocusedSideOnly;
    o.cutInFocusActive = true;
    o.side = 1;
    struct Focus { int32_t focused, kind; uint32_t extra; bool drawn; } focus[] = {
        {1, 0, 0, true}, {0, 0, 0, false}, {-1, 0, 0, false}, {1, 1, kObjectHiddenForFocusKind1, false},
        {1, 2, kObjectHiddenForFocusKind1, true},
    };
    for (const Focus& f : focus) {
        o.focusedSide = f.focused;
        o.focusKind = f.kind;
        o.flags = kObjectFocusedSideOnly | f.extra;
        EXPECT_EQ(IsObjectDrawn(o), f.drawn) << f.focused << " " << f.kind;
    }
    o = {};
    o.effect = true;
    o.flags = kObjectHiddenWhileDimmed;
    o.cutInDimLevel = 0.99f;
    EXPECT_TRUE(IsObjectDrawn(o));
    o.cutInDimLevel = 1.0f;
    EXPECT_FALSE(IsObjectDrawn(o));
    // A character ignores the effect flags.
    o.effect = false;
    EXPECT_TRUE(IsObjectDrawn(o));
}

} // namespace
