// Textures: the extension search through the file layer, images from memory and their padding,
// alpha copies, locks, the loss list membership and the debug font.
#include "librariesandsdks/dxtools/graphics/dxtex.h"

#include "host/image_decode.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/graphics/dxlostres.h"
#include "librariesandsdks/dxtools/graphics/dxlostres_d3dtexst.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Every pixel gets the same value; little-endian storage puts it in memory as B, G, R, A, in rows
// of w * 4 bytes without gaps.
std::vector<uint8_t> Bmp(uint32_t w, uint32_t h, uint32_t argb)
{
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < size_t(w) * h; ++i) bytes::StoreU32LE(px.data() + i * 4, argb);
    return plx::EncodeBmp32(px.data(), w, h, w * 4);
}

// Builds a complete DDS file by hand: 4 magic bytes, 124 header bytes (28 + 44 + 32 + 4 + 16) and
// one DXT1 block, whose 8 bytes cover the whole 4 x 4 image.
std::vector<uint8_t> Dxt1Dds4x4()
{
    bytes::ByteWriter w;
    w.bytes("DDS ", 4);
    // Header size, the flags for caps, height, width and pixel format, then height, width, linear
    // size, depth and mip count.
    const uint32_t header[] = {124, 0x1007, 4, 4, 8, 0, 1};
    for (uint32_t v : header) w.u32le(v);
    w.zeros(44);
    const uint32_t pf[] = {32, 0x4, D3DFMT_DXT1, 0, 0, 0, 0, 0};
    for (uint32_t v : pf) w.u32le(v);
    w.u32le(0x1000);
    w.zeros(16);
    // The endpoints are 0xF800 (red) and 0x001F (blue) in R5G6B5; the zero index bits pick the
    // first, so all 16 pixels are red.
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    w.bytes(block, 8);
    return w.take();
}

// Runs a test inside a fresh folder that holds the data files.
class TextureFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = fs::current_path();
        // The clock count gives each test its own folder name. Names such as "a/b" are relative,
        // so the current path has to move here too.
        dir_ = fs::temp_directory_path() / ("zv_tex_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(dir_ / "a");
        fs::current_path(dir_);
    }
    void TearDown() override
    {
        // The folder must be left before it is deleted, since Windows refuses to remove a current
        // directory.
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    static void Write(const char* path, const std::vector<uint8_t>& data)
    {
        // Binary mode stops Windows from expanding 0x0A bytes, and the temporary stream closes at
        // the end of the statement, so the file is complete before a test loads it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    fs::path old_, dir_;
    RecordingGraphics gfx_;
};

}  // namespace

// Both files share a base name and the format tells them apart: DXT1 can only come from the DDS,
// A8R8G8B8 from the bitmap once the DDS is gone.
TEST_F(TextureFiles, ExtensionSearchPrefersDdsAndNeverTriesTheBareName)
{
    Write("a/b.png", Bmp(2, 2, 0xFF00FF00));  // a BMP under a .png name: decoded by content
    Write("a/b.dds", Dxt1Dds4x4());
    char resolved[32] = {};
    EXPECT_EQ(ResolveImageFileName("a/b", resolved), 1);
    EXPECT_STREQ(resolved, "a/b.dds");
    D3DTEX_ST* tex = LoadTextureFile("a/b");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(GetTextureFormat(tex), D3DFMT_DXT1);
    EXPECT_EQ(GetTextureUsedWidth(tex), 4);
    ReleaseTexture(tex);

    fs::remove("a/b.dds");
    EXPECT_EQ(LoadTextureFile("a/b.png"), nullptr);  // tries a/b.png.dds ... a/b.png.tga
    tex = LoadTextureFile("a/b");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(GetTextureFormat(tex), D3DFMT_A8R8G8B8);
    ReleaseTexture(tex);
    EXPECT_EQ(LoadTextureFile("a/missing"), nullptr);
}

TEST_F(TextureFiles, ImagesArePaddedToPowersOfTwo)
{
    const auto bmp = Bmp(300, 200, 0x80112233);
    D3DTEX_ST* tex = CreateTextureFromFileInMemory(bmp.data(), bmp.size());
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(GetTextureUsedWidth(tex), 300);
    EXPECT_EQ(GetTextureUsedHeight(tex), 200);
    EXPECT_EQ(GetTextureWidth(tex), 512);
    EXPECT_EQ(GetTextureHeight(tex), 256);
    const auto* px = static_cast<const uint8_t*>(LockTexture(tex, 0));
    ASSERT_NE(px, nullptr);
    const int32_t pitch = GetTexturePitch(tex);
    // The last image pixel is row 199, column 299. Rows are 512 pixels wide, so the offset goes by
    // pitch; the mask leaves alpha out of the comparison.
    EXPECT_EQ(bytes::LoadU32LE(px + 199 * pitch + 299 * 4) & 0xFFFFFF, 0x112233u);
    EXPECT_EQ(bytes::LoadU32LE(px + 199 * pitch + 300 * 4), 0u);  // padding is zero
    EXPECT_EQ(LockTexture(tex, 0), px);  // a second lock gives the same pointer
    UnlockTexture(tex);
    ReleaseTexture(tex);
}

TEST_F(TextureFiles, SizeZeroIsTakenFromABmpHeaderOnly)
{
    const auto bmp = Bmp(4, 4, 0xFFFFFFFF);
    // A BMP header stores the total file size, so a length of 0 can be filled in from it; a DDS
    // header has no such field.
    EXPECT_EQ(GetBmpFileSize(bmp.data()), bmp.size());
    D3DTEX_ST* tex = CreateTextureFromFileInMemory(bmp.data(), 0);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(GetTextureUsedWidth(tex), 4);
    ReleaseTexture(tex);
    const auto dds = Dxt1Dds4x4();
    EXPECT_EQ(CreateTextureFromFileInMemory(dds.data(), 0), nullptr);
    const uint8_t junk[16] = {'n', 'o', 't'};
    EXPECT_EQ(CreateTextureFromFileInMemory(junk, sizeof junk), nullptr);
    // Without data: the 2 x 2 placeholder.
    D3DTEX_ST* placeholder = CreateTextureFromFileInMemory(nullptr, 0);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(GetTextureWidth(placeholder), 2);
    ReleaseTexture(placeholder);
}

TEST(Textures, CopyAlphaFromMaskImages)
{
    RecordingGraphics gfx;
    D3DTEX_ST* dest = CreateManagedTexture(2, 1, D3DFMT_A8R8G8B8);
    const uint32_t colors[2] = {0xFF102030, 0xFF405060};
    // A 2 x 1 texture is a single row of 8 bytes, so the pitch does not matter here.
    std::memcpy(LockTexture(dest, 0), colors, 8);
    UnlockTexture(dest);

    D3DTEX_ST* wrong = CreateManagedTexture(2, 1, D3DFMT_R5G6B5);
    // The size equals that of dest, so the format alone accounts for the 0.
    EXPECT_EQ(dest->tex->CopyAlphaFrom(wrong->tex), 0);

    const uint8_t mask[2] = {0x11, 0xEE};
    D3DTEX_ST* a8 = CreateTextureFromPixels(2, 1, D3DFMT_A8, mask, 2);
    EXPECT_EQ(dest->tex->CopyAlphaFrom(a8->tex), 1);
    const auto* px = static_cast<const uint8_t*>(LockTexture(dest, 0));
    EXPECT_EQ(bytes::LoadU32LE(px), 0x11102030u);
    EXPECT_EQ(bytes::LoadU32LE(px + 4), 0xEE405060u);
    UnlockTexture(dest);

    // An A8R8G8B8 mask gives its blue channel as alpha.
    const uint32_t grey[2] = {0xFF000077, 0xFF000099};
    // Both mask pixels have alpha 0xFF, so the 0x77 and 0x99 found below can only come from the
    // lowest byte, blue.
    D3DTEX_ST* argb = CreateTextureFromPixels(2, 1, D3DFMT_A8R8G8B8, grey, 8);
    EXPECT_EQ(dest->tex->CopyAlphaFrom(argb->tex), 1);
    px = static_cast<const uint8_t*>(LockTexture(dest, 0));
    EXPECT_EQ(px[3], 0x77);
    EXPECT_EQ(px[7], 0x99);
    UnlockTexture(dest);
    for (D3DTEX_ST* t : {dest, wrong, a8, argb}) ReleaseTexture(t);
}

TEST(Textures, OnlyDefaultPoolTexturesJoinTheLossList)
{
    RecordingGraphics gfx;
    // The list is one shared instance, so the counts are compared with its starting value and not
    // with zero.
    const size_t base = DxLostResList::Instance().Count();
    D3DTEX_ST* target = CreateRenderTargetTexture(8, 8, D3DFMT_A8R8G8B8);
    D3DTEX_ST* managed = CreateManagedTexture(8, 8, D3DFMT_A8R8G8B8);
    D3DTEX_ST* system = CreateSystemMemTexture(8, 8, D3DFMT_A8R8G8B8);
    EXPECT_EQ(DxLostResList::Instance().Count(), base + 1);
    ReleaseTexture(target);
    EXPECT_EQ(DxLostResList::Instance().Count(), base);
    ReleaseTexture(managed);
    ReleaseTexture(system);
    ReleaseTexture(nullptr);
    EXPECT_EQ(DxLostResList::Instance().Count(), base);
    // Sizes the device cannot hold fail cleanly.
    EXPECT_EQ(CreateManagedTexture(100000, 4, D3DFMT_A8R8G8B8), nullptr);
    EXPECT_EQ(CreateManagedTexture(0, 4, D3DFMT_A8R8G8B8), nullptr);
}

TEST(Textures, DebugFontCellsAndGlyphs)
{
    RecordingGraphics gfx;
    ASSERT_NE(GetDebugFontTexture(), nullptr);
    EXPECT_EQ(GetTextureFormat(GetDebugFontTexture()), D3DFMT_A1R5G5B5);
    float u = -1, v = -1;
    GetDebugGlyphUV('A', &u, &v);  // entry 33: x 264 mod 256 = 8, row 1 -> y 10
    EXPECT_FLOAT_EQ(u, 8.0f / 256);
    EXPECT_FLOAT_EQ(v, 10.0f / 256);
    // u still holds 8 / 256 from the call above, so the 0 shows that this code resets it instead
    // of leaving it alone.
    GetDebugGlyphUV(200, &u, &v);
    EXPECT_EQ(u, 0.0f);
    uint32_t cell[7][8] = {};
    // The glyph is passed as its distance from the space character, 92 for '|', and the last
    // argument is the row pitch in bytes: 8 pixels of 4 bytes.
    DrawDebugGlyph(reinterpret_cast<uint8_t*>(cell), '|' - 32, 32);
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(cell[row][2], 0xFFFFFFFFu);  // the bar in the middle column
        EXPECT_EQ(cell[row][0], 0u);
    }
}
