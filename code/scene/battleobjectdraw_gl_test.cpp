// A fighter of the sample character drawn by the battle's object drawing on the GL device: its
// pixels appear where the battle camera puts its position.
#include "code/scene/battleobjectdraw.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/effects/btlafterimage.h"
#include "code/btlfunc/camera/btlcamera.h"
#include "code/scene/matchprep.h"
#include "code/scene/samplechara_gl_testfixture.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/effecttechniquetable.h"
#include "librariesandsdks/dxtools/formats/jud6files_project.h"
#include "librariesandsdks/dxtools/graphics/spritetexcache.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_character.h"
#include "tools/sampledata.h"

namespace {

using BattleObjectDrawGl = SampleCharacterOnGl;

TEST_F(BattleObjectDrawGl, TheFighterShowsWhereTheCameraPutsIt)
{
    battletest::SyntheticBattle b;
    CCharaDataSet& set = GetMatchSlot(0).set;
    set.data = chara.data.get();
    set.spriteSet = chara.spriteSet.get();
    PLAYER_DATA& p = b.world.Player(0);
    battletest::SetupFighter(b.world, 0, chara.data.get(), 0, -128 * 300);
    p.currentFrame = p.player.GetFrame();
    ASSERT_NE(p.currentFrame, nullptr);
    CBtlCamera& camera = GetBattleCamera();
    camera.Reset();
    camera.RebuildMatrices();
    const auto [sx, sy] = camera.WorldToScreen(p.posX, p.posY);
    const auto [ox, oy] = camera.WorldToScreen(128 * 300, 0);

    ResetDrawList(nullptr);
    ClearTarget(D3DCLEAR_TARGET, 0xFF404040);
    ASSERT_EQ(DrawBattleObject(0, 0, p), 1);
    FlushDrawList(nullptr);
    GreyClearedScreen screen;
    ASSERT_TRUE(screen.Read());
    // The figure stands on its position: drawn above the feet, nothing at the mirrored place on
    // the other side of the stage.
    EXPECT_GT(screen.CountDrawnAround(sx, sy - 60, 40), 400) << "at " << sx << "," << sy;
    EXPECT_EQ(screen.CountDrawnAround(ox, oy - 60, 40), 0);

    // With an aura in front of it the fighter glows: the blurred halo lights pixels round the
    // figure that the sprite alone leaves grey, and the glow targets are made.
    const int alone = screen.CountDrawnAround(sx, sy - 80, 90);
    AURA_SETTINGS aura;
    aura.type = 0;
    aura.priorityType = 1;
    aura.power = 3.0f;
    aura.colour = aura.colourB = 0xFFFF2020u;
    ASSERT_EQ(SetPlayerAura(p, aura), 1);
    ASSERT_NE(p.aura, nullptr);
    ResetDrawList(nullptr);
    ClearTarget(D3DCLEAR_TARGET, 0xFF404040);
    StepBattleObjectVisuals(false, true, p);
    FlushDrawList(nullptr);
    ASSERT_TRUE(screen.Read());
    EXPECT_GT(screen.CountDrawnAround(sx, sy - 80, 90), alone + 100) << alone;
    EXPECT_EQ(p.aura->targetsCreated, 1);
    ReleaseAuraGlowTargets();
    EXPECT_EQ(p.aura->targetsCreated, 0);

    set.data = nullptr;
    set.spriteSet = nullptr;
    ResetDrawList(nullptr);
    ClearSpriteTextureCache();
    EndFrameEffectTags();
    FreeEffectTechniques();
}

}  // namespace
