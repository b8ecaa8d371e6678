// A fighter of the sample character drawn by the battle's object drawing on the GL device: its
// pixels appear where the battle camera puts its position.
#include "code/scene/battle/battleobjectdraw.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/effects/btlafterimage.h"
#include "code/btlfunc/camera/btlcamera.h"
#include "code/scene/matchprep/matchprep.h"
#include "code/scene/battle/samplechara_gl_testfixture.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/effecttechniquetable.h"
#include "librariesandsdks/dxtools/formats/jud6files_project.h"
#include "librariesandsdks/dxtools/graphics/spritetexcache.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_battledata.h"
#include "tools/sample_character.h"
#include "tools/sampledata.h"

namespace {

using BattleObjectDrawGl = SampleCharacterOnGl;

// Slot 0 borrows the fixture's character data and sprites, and the fighter is drawn once alone and
// once with an aura. Each check reads pixels back, so the draw list has to be flushed before every
// read.
TEST_F(BattleObjectDrawGl, TheFighterShowsWhereTheCameraPutsIt)
{
    battletest::SyntheticBattle b;
    CCharaDataSet& set = GetMatchSlot(0).set;
    set.data = chara.data.get();
    set.spriteSet = chara.spriteSet.get();
    PLAYER_DATA& p = b.world.Player(0);
    // Positions are in 1/128 pixel, so the fighter stands 300 pixels left of the stage centre. The
    // mirrored place used as the empty control is 128 * 300.
    battletest::SetupFighter(b.world, 0, chara.data.get(), 0, -128 * 300);
    // No battle update runs here, so the current frame is taken from the player by hand; without
    // one DrawBattleObject returns 0 and queues nothing.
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
    // DrawBattleObject above drew the sprite alone. This call adds the fighter's extras, the aura
    // among them, and with logic false it is a drawn frame without a logic step.
    StepBattleObjectVisuals(false, true, p);
    FlushDrawList(nullptr);
    ASSERT_TRUE(screen.Read());
    EXPECT_GT(screen.CountDrawnAround(sx, sy - 80, 90), alone + 100) << alone;
    EXPECT_EQ(p.aura->targetsCreated, 1);
    // The targets are freed while the fighter is still alive, and the created mark on its aura has
    // to fall back to 0 with them.
    ReleaseAuraGlowTargets();
    EXPECT_EQ(p.aura->targetsCreated, 0);

    // The match slot is global and outlives the fixture, so its borrowed pointers are taken out
    // before their owners go.
    set.data = nullptr;
    set.spriteSet = nullptr;
    ResetDrawList(nullptr);
    ClearSpriteTextureCache();
    EndFrameEffectTags();
    FreeEffectTechniques();
}

// Two fighters of one character share its data; each is drawn in its own slot's colour. The
// sample palette's colour 0 is blue, colour 1 warm.
TEST_F(BattleObjectDrawGl, TwoFightersOfOneCharacterWearTheirOwnSlotsColours)
{
    {
        // The palette files have to be complete before LoadSlotPalettes reads them below, so the
        // builder finishes in a scope of its own.
        CSampleDataBuilder data(folder.path().string());
        AddBattleDataSampleData(data);
        std::string problem;
        ASSERT_TRUE(data.Finish(&problem)) << problem;
    }
    battletest::SyntheticBattle b;
    CBtlCamera& camera = GetBattleCamera();
    camera.Reset();
    camera.RebuildMatrices();
    struct Fighter {
        int32_t colour, x;
    };
    const Fighter fighters[] = {{0, -128 * 300}, {1, 128 * 300}};
    for (int32_t slot = 0; slot < 2; ++slot) {
        MATCH_SLOT& record = GetMatchSlot(slot);
        // Both records point at the same data and sprites, so a difference in colour can come only
        // from what each slot loads for itself.
        record.set.data = chara.data.get();
        record.set.spriteSet = chara.spriteSet.get();
        record.set.charaNo = 0;
        LoadSlotPalettes(record, "data/sample/sample", 0, fighters[slot].colour, slot);
        battletest::SetupFighter(b.world, slot, chara.data.get(), uint8_t(slot), fighters[slot].x);
        PLAYER_DATA& p = b.world.Player(slot);
        // Both sets hold the same data, so a search for the first matching slot would find slot 0
        // for both fighters and draw the second one blue. The data owner settles which slot's set
        // is used.
        p.dataOwner = uint8_t(slot);
        p.currentFrame = p.player.GetFrame();
        ASSERT_NE(p.currentFrame, nullptr);
    }
    ResetDrawList(nullptr);
    ClearTarget(D3DCLEAR_TARGET, 0xFF404040);
    // Both fighters are queued before the single flush, so a palette that one draw overwrote for
    // the other would show in the pixels.
    for (int32_t slot = 0; slot < 2; ++slot) ASSERT_EQ(DrawBattleObject(0, 0, b.world.Player(slot)), 1);
    FlushDrawList(nullptr);
    GreyClearedScreen screen;
    ASSERT_TRUE(screen.Read());
    for (int32_t slot = 0; slot < 2; ++slot) {
        const auto [sx, sy] = camera.WorldToScreen(fighters[slot].x, 0);
        int64_t red = 0, blue = 0;
        int drawn = 0;
        // The window is 80 x 80 pixels, from 100 to 20 above the feet, which keeps it on the body.
        for (int y = sy - 100; y < sy - 20; ++y)
            for (int x = sx - 40; x < sx + 40; ++x) {
                // Pixels outside the target are passed over, so the index below stays within the
                // image.
                if (x < 0 || y < 0 || x >= int(screen.width) || y >= int(screen.height)) continue;
                // Four bytes per pixel in the order blue, green, red, alpha: px[0] is blue and
                // px[2] is red.
                const uint8_t* px = screen.bgra.data() + (size_t(y) * screen.width + size_t(x)) * 4;
                if (px[0] == 0x40 && px[1] == 0x40 && px[2] == 0x40) continue;
                ++drawn;
                blue += px[0];
                red += px[2];
            }
        // More than 400 of the window's 6400 pixels must be drawn, so that a few stray ones cannot
        // decide the colour.
        ASSERT_GT(drawn, 400) << slot;
        if (fighters[slot].colour == 0) EXPECT_GT(blue, red * 2) << "slot " << slot << " is blue";
        else EXPECT_GT(red, blue * 2) << "slot " << slot << " is warm";
    }
    for (int32_t slot = 0; slot < 2; ++slot) {
        CCharaDataSet& set = GetMatchSlot(slot).set;
        set.data = nullptr;
        set.spriteSet = nullptr;
        // The borrowed pointers are nulled before Clear, so whatever it releases cannot include
        // the fixture's data.
        set.Clear();
    }
    ResetDrawList(nullptr);
    ClearSpriteTextureCache();
    EndFrameEffectTags();
    FreeEffectTechniques();
}

}  // namespace
