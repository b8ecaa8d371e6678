// A fighter of the sample character drawn by the battle's object drawing on the GL device: its
// pixels appear where the battle camera puts its position.
#include "code/scene/battleobjectdraw.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "code/btlfunc/battlefixture.h"
#include "code/btlfunc/btlafterimage.h"
#include "code/btlfunc/btlcamera.h"
#include "code/scene/matchprep.h"
#include "librariesandsdks/dxtools/drawlist.h"
#include "librariesandsdks/dxtools/dxeffect.h"
#include "librariesandsdks/dxtools/effecttechniquetable.h"
#include "librariesandsdks/dxtools/jud6files_project.h"
#include "librariesandsdks/dxtools/spritetexcache.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_character.h"
#include "tools/sampledata.h"

namespace {

struct Screen {
    std::vector<uint8_t> bgra;
    uint32_t width = 0, height = 0;

    // Pixels of the square of half size `r` round (x, y) that differ from the cleared grey.
    int CountDrawn(int x, int y, int r) const
    {
        int drawn = 0;
        for (int py = y - r; py < y + r; ++py)
            for (int px = x - r; px < x + r; ++px) {
                if (px < 0 || py < 0 || uint32_t(px) >= width || uint32_t(py) >= height) continue;
                const uint8_t* p = bgra.data() + (size_t(py) * width + size_t(px)) * 4;
                if (p[0] != 0x40 || p[1] != 0x40 || p[2] != 0x40) ++drawn;
            }
        return drawn;
    }
};

TEST(BattleObjectDrawGl, TheFighterShowsWhereTheCameraPutsIt)
{
    TempDataFolder folder;
    folder.Write("Shader/sh_chara.txt", "the palette techniques");
    {
        CSampleDataBuilder data(folder.path().string());
        AddCharacterSampleData(data);
        std::string problem;
        ASSERT_TRUE(data.Finish(&problem)) << problem;
    }
    GlGraphics gl(1280, 720);
    ASSERT_TRUE(gl.ok());
    InitEffectTechniqueTable();
    RegisterCharaTechniques();
    std::unique_ptr<CJudraProject> project = CJudraProject::Load("data/sample/sample.txt");
    ASSERT_TRUE(project);
    CJudraCharaGraphics chara;
    ASSERT_TRUE(LoadJudraCharaGraphics(chara, *project));
    CSpritePalette* palettes[2] = {&chara.spriteSet->palettes[0], &chara.spriteSet->palettes[1]};
    ASSERT_EQ(BuildSpritePages(chara.spriteSet.get(), palettes, 2), 1);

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
    Screen screen;
    ASSERT_TRUE(plx::ReadGlBackBuffer(GetD3DDevice(), screen.bgra, screen.width, screen.height));
    // The figure stands on its position: drawn above the feet, nothing at the mirrored place on
    // the other side of the stage.
    EXPECT_GT(screen.CountDrawn(sx, sy - 60, 40), 400) << "at " << sx << "," << sy;
    EXPECT_EQ(screen.CountDrawn(ox, oy - 60, 40), 0);

    // With an aura in front of it the fighter glows: the blurred halo lights pixels round the
    // figure that the sprite alone leaves grey, and the glow targets are made.
    const int alone = screen.CountDrawn(sx, sy - 80, 90);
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
    ASSERT_TRUE(plx::ReadGlBackBuffer(GetD3DDevice(), screen.bgra, screen.width, screen.height));
    EXPECT_GT(screen.CountDrawn(sx, sy - 80, 90), alone + 100) << alone;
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
