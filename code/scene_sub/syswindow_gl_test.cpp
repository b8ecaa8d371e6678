// A window with a key-guide line on the real GL device (llvmpipe headless).
#include "code/scene_sub/syswindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "code/scene_sub/keyguidetext.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "tools/fntwriter.h"

namespace {

D3DTEX_ST* SolidSheet(int width, int height, uint32_t colour)
{
    std::vector<uint32_t> pixels(std::size_t(width * height), colour);
    return CreateTextureFromPixels(width, height, D3DFMT_A8R8G8B8, pixels.data(), uint32_t(width * 4));
}

void ExpectNear(GlGraphics::Rgba got, GlGraphics::Rgba want)
{
    EXPECT_LE(std::abs(got.r - want.r), 2) << got.r << " vs " << want.r;
    EXPECT_LE(std::abs(got.g - want.g), 2) << got.g << " vs " << want.g;
    EXPECT_LE(std::abs(got.b - want.b), 2) << got.b << " vs " << want.b;
}

TEST(SystemWindowPixels, WindowWithAKeyGuideIcon)
{
    TempDataFolder folder;
    folder.WriteBytes("font.fnt", WriteFnt(MakeGridFntDesc(10, {}, "page.png")));
    LoadBMFontSlot("font.fnt", 0, 0, 0);
    GetBMFont(0)->letterSpacing = 0;
    GlGraphics gl(1280, 720);
    ASSERT_TRUE(gl.ok()) << "no GL device";
    D3DTEX_ST* windowB = SolidSheet(512, 256, 0xFF204080);
    // The button sheet: black, with the cross icon's rectangle (32, 0, 32, 32) in yellow.
    std::vector<uint32_t> buttons(256 * 256, 0xFF000000);
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x) buttons[std::size_t(y * 256 + x)] = 0xFFFFE000;
    D3DTEX_ST* buttonSheet = CreateTextureFromPixels(256, 256, D3DFMT_A8R8G8B8, buttons.data(), 256 * 4);
    SetSystemSheet(kSheetWindowB, windowB);
    SetSystemSheet(kSheetButtonType1, buttonSheet);
    KeyGuidePhase() = 0;

    ClearTarget(D3DCLEAR_TARGET, 0xFF000000);
    DrawNinePatchWindow(640, 360, 400, 200, 0xFFFFFFFF, 10);
    // A key-guide line in a font without page images: its glyphs are plain boxes in the colour.
    int width = 0;
    DrawKeyGuideText(600, 348, "A%OK%", GetKeyGuideButtonSheet(), 0xFFFFFFFF, 11, GetBMFont(0), &width, 0, -1, -1, 0);
    FlushDrawList(nullptr);

    EXPECT_EQ(width, 42);
    ExpectNear(gl.Pixel(500, 300), {0x20, 0x40, 0x80, 255});  // window body
    ExpectNear(gl.Pixel(604, 359), {0xFF, 0xFF, 0xFF, 255});  // the letter
    ExpectNear(gl.Pixel(626, 360), {0xFF, 0xE0, 0x00, 255});  // the cross icon after it
    ExpectNear(gl.Pixel(600, 400), {0x20, 0x40, 0x80, 255});  // below the line, the window again
    ExpectNear(gl.Pixel(100, 100), {0, 0, 0, 255});           // outside the window

    ResetDrawList(nullptr);
    SetSystemSheet(kSheetWindowB, nullptr);
    SetSystemSheet(kSheetButtonType1, nullptr);
    ReleaseTexture(windowB);
    ReleaseTexture(buttonSheet);
    ReleaseAllBMFontSlots();
}

}  // namespace
