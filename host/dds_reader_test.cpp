// DDS headers written by hand from the layout, DXT blocks decoded to known colours, and the
// other image kinds from small files made here.
#include "host/dds_reader.h"
#include "host/image_decode.h"
#include "base/bytestream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// "DDS " + 124-byte header. Pixel format: flags, fourCC, bits, r, g, b, a masks.
std::vector<uint8_t> DdsHeader(uint32_t width, uint32_t height, uint32_t pfFlags, uint32_t fourCC, uint32_t bits,
                               uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    bytes::ByteWriter w;
    w.bytes("DDS ", 4);
    w.u32le(124);
    w.u32le(0x1007);  // caps, height, width, pixel format
    w.u32le(height);
    w.u32le(width);
    w.u32le(0);
    w.u32le(0);
    w.u32le(1);
    w.zeros(44);
    w.u32le(32);
    w.u32le(pfFlags);
    w.u32le(fourCC);
    w.u32le(bits);
    w.u32le(r);
    w.u32le(g);
    w.u32le(b);
    w.u32le(a);
    w.u32le(0x1000);
    w.zeros(16);
    return w.take();
}

uint32_t TexelAt(const std::vector<uint8_t>& bgra, uint32_t width, uint32_t x, uint32_t y)
{
    return bytes::LoadU32LE(bgra.data() + (size_t(y) * width + x) * 4);
}

}  // namespace

TEST(DdsReader, Dxt1BlockDecodesToItsFourColours)
{
    std::vector<uint8_t> file = DdsHeader(4, 4, 0x4, D3DFMT_DXT1, 0, 0, 0, 0, 0);
    ASSERT_EQ(file.size(), 128u);
    // c0 = pure red (0xF800) > c1 = pure blue (0x001F): four-colour mode. Row 0 indices 0,1,2,3.
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0b11100100, 0, 0, 0};
    file.insert(file.end(), block, block + 8);
    auto img = plx::ReadDds(file);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->format, D3DFMT_DXT1);
    EXPECT_EQ(img->width, 4u);
    std::vector<uint8_t> bgra(4 * 4 * 4);
    ASSERT_TRUE(plx::DecodeDxt(img->format, img->data.data(), img->data.size(), 4, 4, bgra.data()));
    EXPECT_EQ(TexelAt(bgra, 4, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(TexelAt(bgra, 4, 1, 0), 0xFF0000FFu);
    EXPECT_EQ(TexelAt(bgra, 4, 2, 0), 0xFFAA0055u);  // (2 red + blue) / 3
    EXPECT_EQ(TexelAt(bgra, 4, 3, 0), 0xFF5500AAu);
    EXPECT_EQ(TexelAt(bgra, 4, 0, 3), 0xFFFF0000u);  // index 0 elsewhere
}

TEST(DdsReader, Dxt1ThreeColourModeHasTransparentBlack)
{
    // c0 <= c1: index 3 is transparent black, index 2 the midpoint.
    const uint8_t block[8] = {0x1F, 0x00, 0x00, 0xF8, 0b11100100, 0, 0, 0};
    std::vector<uint8_t> bgra(16 * 4);
    ASSERT_TRUE(plx::DecodeDxt(D3DFMT_DXT1, block, 8, 4, 4, bgra.data()));
    EXPECT_EQ(TexelAt(bgra, 4, 2, 0), 0xFF7F007Fu);
    EXPECT_EQ(TexelAt(bgra, 4, 3, 0), 0x00000000u);
}

TEST(DdsReader, Dxt3AndDxt5Alpha)
{
    // DXT3: explicit 4-bit alpha, texel 0 = 0xF, texel 1 = 0x8; colour block all c0 white.
    const uint8_t dxt3[16] = {0x8F, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> bgra(16 * 4);
    ASSERT_TRUE(plx::DecodeDxt(D3DFMT_DXT3, dxt3, 16, 4, 4, bgra.data()));
    EXPECT_EQ(TexelAt(bgra, 4, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(TexelAt(bgra, 4, 1, 0), 0x88FFFFFFu);
    EXPECT_EQ(TexelAt(bgra, 4, 2, 0) >> 24, 0u);
    // DXT5: a0 = 255, a1 = 0 (eight-value mode); texel 0 index 0 (255), texel 1 index 1 (0),
    // texel 2 index 2 ((6 x 255 + 0) / 7 = 218).
    const uint8_t dxt5[16] = {255, 0, 0b10001000, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(plx::DecodeDxt(D3DFMT_DXT5, dxt5, 16, 4, 4, bgra.data()));
    EXPECT_EQ(TexelAt(bgra, 4, 0, 0) >> 24, 255u);
    EXPECT_EQ(TexelAt(bgra, 4, 1, 0) >> 24, 0u);
    EXPECT_EQ(TexelAt(bgra, 4, 2, 0) >> 24, 218u);
}

TEST(DdsReader, UncompressedLayouts)
{
    // A8R8G8B8 is taken as it is; A8B8G8R8 is converted; 24-bit R8G8B8 is converted.
    auto argb = DdsHeader(1, 1, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    for (uint8_t b : {0x11, 0x22, 0x33, 0x44}) argb.push_back(b);
    auto img = plx::ReadDds(argb);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(bytes::LoadU32LE(img->data.data()), 0x44332211u);

    auto abgr = DdsHeader(1, 1, 0x41, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    for (uint8_t b : {0x11, 0x22, 0x33, 0x44}) abgr.push_back(b);  // R 11, G 22, B 33, A 44
    img = plx::ReadDds(abgr);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(bytes::LoadU32LE(img->data.data()), 0x44112233u);

    auto rgb = DdsHeader(1, 1, 0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    for (uint8_t b : {0x10, 0x20, 0x30}) rgb.push_back(b);
    img = plx::ReadDds(rgb);
    ASSERT_TRUE(img);
    EXPECT_EQ(bytes::LoadU32LE(img->data.data()), 0xFF302010u);
}

TEST(DdsReader, ChannelsWiderThan24BitsScaleWithoutOverflow)
{
    // A 32-bit luminance mask: full white must stay 255, half must be about 128.
    for (const auto& [pixel, expected] : {std::pair{0xFFFFFFFFu, 255}, {0x80000000u, 128}, {0u, 0}}) {
        auto lum = DdsHeader(1, 1, 0x20000, 0, 32, 0xFFFFFFFF, 0, 0, 0);
        for (int i = 0; i < 4; ++i) lum.push_back(uint8_t(pixel >> (8 * i)));
        auto img = plx::ReadDds(lum);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->data[0], expected) << std::hex << pixel;
        EXPECT_EQ(img->data[3], 255);
    }
}

TEST(DdsReader, DamagedFilesAreRefused)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    };
    auto truncated = DdsHeader(8, 8, 0x4, D3DFMT_DXT5, 0, 0, 0, 0, 0);
    truncated.resize(truncated.size() + 40);  // 4 blocks of 16 bytes needed
    auto huge = DdsHeader(100000, 4, 0x4, D3DFMT_DXT1, 0, 0, 0, 0, 0);
    auto badHeader = DdsHeader(4, 4, 0x4, D3DFMT_DXT1, 0, 0, 0, 0, 0);
    badHeader[4] = 100;
    auto unknownFourCC = DdsHeader(4, 4, 0x4, MakeFourCC('A', 'T', 'I', '2'), 0, 0, 0, 0, 0);
    unknownFourCC.resize(unknownFourCC.size() + 16);
    const Case cases[] = {
        {"not DDS", {'B', 'M', 0, 0}},
        {"header cut", std::vector<uint8_t>(truncated.begin(), truncated.begin() + 60)},
        {"pixels cut", truncated},
        {"size too large", huge},
        {"header size wrong", badHeader},
        {"unknown block format", unknownFourCC},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(plx::ReadDds(c.data, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    std::vector<uint8_t> out(16);
    const uint8_t block[8] = {};
    EXPECT_FALSE(plx::DecodeDxt(D3DFMT_DXT1, block, 8, 8, 8, out.data()));  // needs 4 blocks
}

TEST(ImageDecode, BmpTgaAndGarbage)
{
    // A 2 x 1 BMP written by our encoder decodes back to the same texels.
    const uint8_t bgra[8] = {1, 2, 3, 255, 10, 20, 30, 128};
    const auto bmp = plx::EncodeBmp32(bgra, 2, 1, 8);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(plx::ReadImageInfo(bmp, w, h));
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 1u);
    auto img = plx::DecodeImage(bmp);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixels[0], 1);
    EXPECT_EQ(img->pixels[2], 3);
    EXPECT_EQ(img->pixels[6], 30);

    // An uncompressed 24-bit TGA of 1 x 2, written by hand: bottom-up rows (blue, green, red).
    std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 24, 0,
                                0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    img = plx::DecodeImage(tga);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->height, 2u);
    EXPECT_EQ(bytes::LoadU32LE(img->pixels.data()), 0xFF605040u);  // top row is the second stored
    EXPECT_EQ(bytes::LoadU32LE(img->pixels.data() + 4), 0xFF302010u);

    std::string error;
    const std::vector<uint8_t> garbage = {'x', 'y', 'z', 0, 1, 2, 3};
    EXPECT_FALSE(plx::DecodeImage(garbage, &error));
    EXPECT_FALSE(plx::DecodeImage({}, &error));
}

TEST(ImageDecode, ClaimsLargerThanTheDataAreRefused)
{
    // A PNG whose data chunk claims about 2 GB within a 60-byte file, and a 54-byte BMP header
    // that claims 8192 x 8192 texels: both refused before anything that size is reserved.
    bytes::ByteWriter png;
    png.bytes("\x89PNG\r\n\x1A\n", 8);
    png.u32be(13);
    png.bytes("IHDR", 4);
    png.u32be(2);
    png.u32be(2);
    for (uint8_t b : {8, 2, 0, 0, 0}) png.u8(b);
    png.u32be(0);  // CRC (not checked)
    png.u32be(0x7FFFFF00);
    png.bytes("IDAT", 4);
    png.zeros(16);
    std::string error;
    EXPECT_FALSE(plx::DecodeImage(png.take(), &error));
    EXPECT_EQ(error, "PNG chunk runs past the end of the data");

    const uint8_t bgra[4] = {1, 2, 3, 4};
    auto bmp = plx::EncodeBmp32(bgra, 1, 1, 4);
    bmp.resize(54);
    for (size_t at : {18u, 22u}) {  // width and height
        bmp[at] = 0;
        bmp[at + 1] = 0x20;
    }
    EXPECT_FALSE(plx::DecodeImage(bmp, &error));
    EXPECT_EQ(error, "image size larger than its data can hold");

    // BMPs stored top-down (a negative height word). A 58-byte one claiming 8192 x 8192 reads as
    // that size but is refused before it is decoded; one whose height word is the lowest int is
    // refused by both readers; a small valid one loads with its first stored row on top.
    const auto withSize = [&](uint32_t width, uint32_t heightWord) {
        auto file = plx::EncodeBmp32(bgra, 1, 1, 4);
        bytes::StoreU32LE(file.data() + 18, width);
        bytes::StoreU32LE(file.data() + 22, heightWord);
        return file;
    };
    uint32_t w = 0, h = 0;
    const auto huge = withSize(8192, uint32_t(-8192));
    ASSERT_EQ(huge.size(), 58u);
    ASSERT_TRUE(plx::ReadImageInfo(huge, w, h));
    EXPECT_EQ(h, 8192u);
    EXPECT_FALSE(plx::DecodeImage(huge, &error));
    EXPECT_EQ(error, "image size larger than its data can hold");
    const auto lowest = withSize(8, 0x80000000u);
    EXPECT_FALSE(plx::ReadImageInfo(lowest, w, h));
    EXPECT_FALSE(plx::DecodeImage(lowest, &error));
    EXPECT_EQ(error, "image size out of range");

    const uint8_t rows[8] = {1, 2, 3, 255, 10, 20, 30, 255};  // written bottom-up: the second row first
    auto topDown = plx::EncodeBmp32(rows, 1, 2, 4);
    bytes::StoreU32LE(topDown.data() + 22, uint32_t(-2));
    ASSERT_TRUE(plx::ReadImageInfo(topDown, w, h));
    EXPECT_EQ(w, 1u);
    EXPECT_EQ(h, 2u);
    const auto upright = plx::DecodeImage(topDown, &error);
    ASSERT_TRUE(upright) << error;
    EXPECT_EQ(upright->height, 2u);
    EXPECT_EQ(bytes::LoadU32LE(upright->pixels.data()), 0xFF1E140Au);  // the first stored row on top
    EXPECT_EQ(bytes::LoadU32LE(upright->pixels.data() + 4), 0xFF030201u);

    // A run-length TGA that claims 4096 x 4096 in 100 bytes is refused; one of 64 x 64 still loads.
    for (const auto& [side, loads] : {std::pair{4096, false}, {64, true}}) {
        const uint8_t lo = uint8_t(side), hi = uint8_t(side >> 8);
        std::vector<uint8_t> tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, lo, hi, lo, hi, 24, 0};
        while (tga.size() < 100) {
            for (uint8_t b : {0xFF, 1, 2, 3}) tga.push_back(b);  // a run of 128 texels
        }
        EXPECT_EQ(bool(plx::DecodeImage(tga, &error)), loads) << side;
    }
}
