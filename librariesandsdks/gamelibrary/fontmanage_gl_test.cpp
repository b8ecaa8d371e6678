// One line of text rendered on the real GL device (llvmpipe headless) into a render target, read
// back and compared with the glyph coverage FreeType gave.
#include "librariesandsdks/gamelibrary/fontmanageex.h"

#include "host/font_raster.h"
#include "librariesandsdks/dxtools/graphics/d3d_lifecycle.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/fntbuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// Surrounds a test with a device, the draw lists and a scratch data folder; ttf_ also tells
// TearDown whether SetUp got past the font search.
class GlText : public ::testing::Test {
protected:
    void SetUp() override
    {
        ttf_ = host::FindSystemJapaneseFont();
        if (ttf_.empty()) GTEST_SKIP() << "no Japanese system font";
        ASSERT_EQ(CreateDirect3D(), 1);
        GraphicsDeviceSettings settings;
        settings.width = 128;
        settings.height = 64;
        ASSERT_EQ(InitGraphicsDevice(settings), 1) << "no GL device";
        InitDefaultDrawList();
        InitGlyphDrawList();
        SetDrawBlendMode(1);
        SetDrawFilterMode(1);
    }
    void TearDown() override
    {
        ReleaseAllBMFontSlots();
        // Without a font, SetUp skips before it creates the device, so there is nothing further to
        // shut down. With one, the font slots are released first, while the device and draw lists
        // still exist.
        if (ttf_.empty()) return;
        ReleaseGlyphDrawList();
        ShutdownDefaultDrawList();
        ShutdownDirect3D();
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(folder_.path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    TempDataFolder folder_;
    std::string ttf_;
};

TEST_F(GlText, RenderedLineMatchesTheGlyphCoverage)
{
    BuiltFont font;
    // The page holds 0x3042 because the bytes 0x82 0xA0 drawn below are its Shift-JIS form.
    ASSERT_TRUE(BuildBitmapFont(ttf_, 24, {'A', 'g', 0x3042}, "line", font));
    Write("line.fnt", WriteFnt(font.desc));
    Write("line_0.tga", WriteTga32(font.pageWidth, font.pageHeight, font.pages[0]));
    LoadBMFontSlot("line.fnt", 0, 0, 0);
    ASSERT_TRUE(GetBMFont(0)->loaded());
    ASSERT_NE(GetBMFont(0)->pages[0], nullptr);

    D3DTEX_ST* target = CreateRenderTargetTexture(128, 64, D3DFMT_A8R8G8B8);
    ASSERT_NE(target, nullptr);
    CD3DXFontManage manager;
    manager.SetRenderTexture(target);
    manager.mainStyle().size = 24;
    manager.ClearTarget();
    manager.BeginRender();
    ASSERT_TRUE(manager.rendering());
    manager.DrawText(4, 8, "A\x82\xA0", 0xFFFFFFFF, 0);
    manager.EndRender();

    // GetRenderTargetData copies into a system-memory texture, which must match the target in size
    // and format.
    IDirect3DTexture9* copy = CreateSystemMemD3DTexture(128, 64, D3DFMT_A8R8G8B8);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(GetD3DDevice()->GetRenderTargetData(GetTextureSurface(target), copy), D3D_OK);
    const uint8_t* pixels = copy->Pixels();
    const uint32_t pitch = copy->Pitch();
    // An A8R8G8B8 texel lies in memory as B, G, R, A, so alpha is byte 3. Rows are pitch bytes
    // apart, which may be more than 128 * 4.
    auto alphaAt = [&](int x, int y) { return int(pixels[size_t(y) * pitch + size_t(x) * 4 + 3]); };

    // Every texel of 'A' lands at pen + x offset, line top + y offset, with its coverage as alpha
    // (glyphs are copied opaquely, point filtered, unscaled).
    host::FontRasterizer raster;
    ASSERT_TRUE(raster.Open(ttf_, 24));
    host::GlyphBitmap a;
    ASSERT_TRUE(raster.Render('A', a));
    const int left = 4 + a.left;
    // a.top counts upwards from the baseline, so taking it from the baseline row, 8 + base, gives
    // the first row of the bitmap.
    const int top = 8 + font.desc.base - a.top;
    int checked = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const int want = a.coverage[size_t(y * a.width + x)];
            EXPECT_LE(std::abs(alphaAt(left + x, top + y) - want), 2) << x << "," << y;
            ++checked;
        }
    // An empty bitmap would leave the loop without one comparison; this count rules that out.
    EXPECT_GT(checked, 50);
    // The hiragana follows; the far right stays transparent.
    int inked = 0;
    // The 24-pixel line covers rows 8 to 31. The columns start one advance and one pixel of letter
    // spacing after the pen at 4.
    for (int y = 8; y < 32; ++y)
        for (int x = 4 + a.advance + 1; x < 4 + a.advance + 26; ++x) inked += alphaAt(x, y) > 128 ? 1 : 0;
    EXPECT_GT(inked, 20);
    for (int y = 0; y < 64; ++y) EXPECT_EQ(alphaAt(120, y), 0);
    copy->Release();
    ReleaseTexture(target);
}

}  // namespace
