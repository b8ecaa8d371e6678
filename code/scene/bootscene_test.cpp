// The boot screen drawn on the GL device from a data folder holding the sample character.
#include "code/scene/bootscene.h"
#include "code/scene/bootlogo.h"
#include "code/sceneproc/nowloading.h"

#include "code/sceneproc/sceneproc.h"
#include "librariesandsdks/dxtools/drawlist.h"
#include "librariesandsdks/dxtools/dxeffect.h"
#include "librariesandsdks/dxtools/effecttechniquetable.h"
#include "librariesandsdks/dxtools/spritetexcache.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_boot.h"
#include "tools/sample_character.h"
#include "tools/sampledata.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct BackBuffer {
    std::vector<uint8_t> bgra;
    uint32_t width = 0, height = 0;

    // Pixels of the rectangle that differ from the cleared grey.
    int CountDrawn(uint32_t left, uint32_t top, uint32_t w, uint32_t h) const
    {
        int drawn = 0;
        for (uint32_t y = top; y < top + h && y < height; ++y)
            for (uint32_t x = left; x < left + w && x < width; ++x) {
                const uint8_t* p = bgra.data() + (size_t(y) * width + x) * 4;
                if (p[0] != 0x40 || p[1] != 0x40 || p[2] != 0x40) ++drawn;
            }
        return drawn;
    }
};

TEST(BootScreen, SampleCharacterStandsOnItsOrigin)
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

    // No logos: the screen goes straight to what follows them.
    GetBootLogoTable() = BootLogoTable{};
    GetSceneState().entryParameter = 1;
    EXPECT_EQ(BootSceneFrame(), 1);
    ResetDrawList(nullptr);
    // The screen fades in from black; the figure is looked at once the fade is over.
    StartScreenFadeIn(0);
    ClearTarget(D3DCLEAR_TARGET, 0xFF404040);
    EXPECT_EQ(BootSceneFrame(), 1);
    FlushDrawList(nullptr);
    BackBuffer screen;
    ASSERT_TRUE(plx::ReadGlBackBuffer(GetD3DDevice(), screen.bgra, screen.width, screen.height));

    // The figure stands with its feet on the origin (640, 560): its body is in the 160 pixels
    // above it, and nothing is drawn where the origin would be if the sprites' own offset from
    // the canvas corner were taken off twice (512, 336).
    EXPECT_GT(screen.CountDrawn(610, 400, 60, 160), 800);
    EXPECT_EQ(screen.CountDrawn(482, 176, 60, 160), 0);
    EXPECT_EQ(screen.CountDrawn(610, 562, 60, 40), 0);  // below the feet

    ReleaseBootScene();
    ResetDrawList(nullptr);
    ClearSpriteTextureCache();
    EndFrameEffectTags();
    FreeEffectTechniques();
}

TEST(BootScreen, LogosRunThroughTheSceneSwitchAndEnd)
{
    TempDataFolder folder;
    {
        CSampleDataBuilder data(folder.path().string());
        AddBootSampleData(data);
        std::string problem;
        ASSERT_TRUE(data.Finish(&problem)) << problem;
    }
    GlGraphics gl(1280, 720);
    ASSERT_TRUE(gl.ok());
    ASSERT_TRUE(LoadBootLogoTable());
    const BootLogoTable& table = GetBootLogoTable();
    // Both logos play in full: each lasts its duration plus the short tail after its fade-out.
    const int firstEnds = table[0].duration + 8;
    const int logosEnd = firstEnds + table[1].duration + 8;

    ClearSceneFrameFunctions();
    ASSERT_TRUE(SetSceneFrameFunction(kSceneBoot, &BootSceneFrame));
    StartScreenFadeIn(0);
    ChangeScene(kSceneBoot);
    auto frame = [] {
        ResetDrawList(nullptr);
        ClearTarget(D3DCLEAR_TARGET, 0xFF404040);
        EXPECT_EQ(SceneProc(1), 1);
    };
    auto drawnNow = [] {
        FlushDrawList(nullptr);
        BackBuffer screen;
        EXPECT_TRUE(plx::ReadGlBackBuffer(GetD3DDevice(), screen.bgra, screen.width, screen.height));
        return screen.CountDrawn(0, 0, screen.width, screen.height);
    };
    const int fullScreen = 1280 * 720;
    for (int f = 1; f < 100; ++f) frame();
    // Mid-way through the first logo: the picture covers the screen and nothing fades it.
    EXPECT_GT(drawnNow(), fullScreen * 9 / 10);
    EXPECT_EQ(GetScreenFade().colour >> 24, 0u);
    for (int f = 100; f < firstEnds + 100; ++f) frame();
    EXPECT_GT(drawnNow(), fullScreen * 9 / 10) << "the second logo shows";
    EXPECT_EQ(GetSceneState().sceneId, kSceneBoot);
    for (int f = firstEnds + 100; f <= logosEnd + 2; ++f) frame();
    // The logos have ended: the screen has moved on to what follows them, coming out of black.
    EXPECT_NE(GetScreenFade().colour >> 24, 0u);
    EXPECT_EQ(GetSceneState().sceneId, kSceneBoot);

    ReleaseBootScene();
    ResetDrawList(nullptr);
    ClearSceneFrameFunctions();
    GetBootLogoTable() = BootLogoTable{};
}

}  // namespace
