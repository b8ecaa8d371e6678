/*
 * Turns DDS bytes into a level 0 image, and unpacks DXT blocks to BGRA on the CPU. ReadDds checks
 * the header, then takes one of three paths: DXT blocks are copied unchanged, uncompressed layouts
 * the device knows are copied unchanged, and other masks are rebuilt texel by texel as A8R8G8B8.
 * DecodeDxt is separate: a caller passes it the blocks, for instance those ReadDds returned.
 */
#include "host/dds_reader.h"
#include "host/gl_device.h"
#include "host/gl_internal.h"
#include "base/bytestream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace plx {

namespace {

constexpr uint32_t kDdsMagic = MakeFourCC('D', 'D', 'S', ' ');
constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfAlpha = 0x2;
constexpr uint32_t kPfFourCC = 0x4;
constexpr uint32_t kPfRgb = 0x40;
constexpr uint32_t kPfLuminance = 0x20000;

struct PixelFormat {
    uint32_t flags, fourCC, bits, rMask, gMask, bMask, aMask;
};

// The uncompressed formats the device takes as they are, by bit count and masks.
struct KnownLayout {
    uint32_t bits, r, g, b, a;
    D3DFORMAT format;
};
// The alpha mask is part of the match: the same colour masks mean A8R8G8B8 with alpha and X8R8G8B8
// when it is 0.
constexpr KnownLayout kKnownLayouts[] = {
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
    {32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
    {16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0, D3DFMT_X1R5G5B5},
    {16, 0xF00, 0xF0, 0xF, 0xF000, D3DFMT_A4R4G4B4},
};

// Callers write `return Fail(...), std::nullopt`: the comma discards the bool and returns the
// empty optional.
bool Fail(std::string* error, const char* text)
{
    if (error) *error = text;
    return false;
}

// Value of the channel under `mask` scaled to 0..255 (255 when the mask is empty and
// `whenMissing` says so).
uint8_t Channel(uint32_t pixel, uint32_t mask, uint8_t whenMissing)
{
    if (mask == 0) return whenMissing;
    // In 64 bits: a channel wider than 24 bits would overflow v x 255.
    const uint32_t shift = std::countr_zero(mask);
    const uint64_t max = mask >> shift;
    const uint64_t v = (pixel & mask) >> shift;
    // Adding max / 2 rounds to the nearest value. For mask 0xF800, max is 31, and v = 16 gives
    // (4080 + 15) / 31 = 132.
    return uint8_t((v * 255 + max / 2) / max);
}

void Expand565(uint16_t c, uint8_t out[3])
{
    // The top bits are repeated in the low ones so that the full range is reached: 31 becomes 248
    // | 7 = 255, and 0 stays 0. Output order is blue, green, red.
    const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    out[0] = uint8_t((b << 3) | (b >> 2));
    out[1] = uint8_t((g << 2) | (g >> 4));
    out[2] = uint8_t((r << 3) | (r >> 2));
}

// Colour part of a block: 4 BGRA colours; `fourColour` forces the four-colour mode (DXT3/5).
void BlockColours(const uint8_t* block, bool fourColour, uint8_t colours[4][4])
{
    const uint16_t c0 = bytes::LoadU16LE(block), c1 = bytes::LoadU16LE(block + 2);
    Expand565(c0, colours[0]);
    Expand565(c1, colours[1]);
    colours[0][3] = colours[1][3] = 255;
    for (int i = 0; i < 3; ++i) {
        const int a = colours[0][i], b = colours[1][i];
        // The order of the two raw 16-bit colours selects the mode. Channel values 255 and 0 give
        // 170 and 85 in four-colour mode; otherwise they give the midpoint 127, and the last entry
        // is transparent black.
        if (fourColour || c0 > c1) {
            colours[2][i] = uint8_t((2 * a + b) / 3);
            colours[3][i] = uint8_t((a + 2 * b) / 3);
        } else {
            colours[2][i] = uint8_t((a + b) / 2);
            colours[3][i] = 0;
        }
    }
    colours[2][3] = 255;
    colours[3][3] = (fourColour || c0 > c1) ? 255 : 0;
}

}  // namespace

bool IsDdsData(std::span<const uint8_t> data)
{
    return data.size() >= 4 && bytes::LoadU32LE(data.data()) == kDdsMagic;
}

// `bgra` must have room for width x height x 4 bytes; its size is not passed, so it cannot be
// checked here.
bool DecodeDxt(D3DFORMAT format, const uint8_t* blocks, size_t size, uint32_t width,
               uint32_t height, uint8_t* bgra)
{
    if (!GfxFormatIsCompressed(format) || !blocks || !bgra) return false;
    const uint32_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
    // Partial blocks are stored whole, so counts round up: 5 x 4 texels take 2 x 1 blocks.
    const uint32_t bw = std::max(1u, (width + 3) / 4), bh = std::max(1u, (height + 3) / 4);
    if (size < size_t(bw) * bh * blockBytes) return false;
    for (uint32_t by = 0; by < bh; ++by) {
        for (uint32_t bx = 0; bx < bw; ++bx) {
            const uint8_t* block = blocks + (size_t(by) * bw + bx) * blockBytes;
            uint8_t alpha[16];
            std::fill(alpha, alpha + 16, uint8_t(255));
            const uint8_t* colourBlock = block;
            if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
                for (int i = 0; i < 16; ++i) {
                    // Two texels share a byte, low nibble first. Times 17 spreads 0..15 over
                    // 0..255: byte 0x8F gives 255 for texel 0 and 136 for texel 1.
                    const uint8_t nibble = (block[i / 2] >> ((i & 1) * 4)) & 0xF;
                    alpha[i] = uint8_t(nibble * 17);
                }
                colourBlock = block + 8;
            } else if (format == D3DFMT_DXT4 || format == D3DFMT_DXT5) {
                uint8_t a[8];
                a[0] = block[0];
                a[1] = block[1];
                // The order of the end values selects the table. 255 and 0 give six steps between,
                // the first (6 x 255) / 7 = 218; 0 and 255 give four, the first 255 / 5 = 51, plus
                // fixed 0 and 255.
                if (a[0] > a[1]) {
                    for (int i = 1; i <= 6; ++i) a[i + 1] = uint8_t(((7 - i) * a[0] + i * a[1]) / 7);
                } else {
                    for (int i = 1; i <= 4; ++i) a[i + 1] = uint8_t(((5 - i) * a[0] + i * a[1]) / 5);
                    a[6] = 0;
                    a[7] = 255;
                }
                // The sixteen 3-bit indices fill 48 bits and cross byte borders, so they are
                // gathered in one 64-bit value; texel 10 uses bits 30 to 32.
                uint64_t bits = 0;
                for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
                for (int i = 0; i < 16; ++i) alpha[i] = a[(bits >> (3 * i)) & 7];
                colourBlock = block + 8;
            }
            uint8_t colours[4][4];
            // Only DXT1 lets the colour order choose the mode; the other formats keep alpha in the
            // first 8 bytes.
            BlockColours(colourBlock, format != D3DFMT_DXT1, colours);
            const uint32_t indices = bytes::LoadU32LE(colourBlock + 4);
            for (int i = 0; i < 16; ++i) {
                const uint32_t x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                // Edge blocks reach past the image: at width 5 the second block keeps only its
                // first column, x = 4.
                if (x >= width || y >= height) continue;
                uint8_t* out = bgra + (size_t(y) * width + x) * 4;
                const uint8_t* c = colours[(indices >> (2 * i)) & 3];
                out[0] = c[0];
                out[1] = c[1];
                out[2] = c[2];
                out[3] = format == D3DFMT_DXT1 ? c[3] : alpha[i];
            }
        }
    }
    return true;
}

std::optional<DdsImage> ReadDds(std::span<const uint8_t> data, std::string* error)
{
    bytes::ByteReader r(data);
    if (r.u32le() != kDdsMagic) return Fail(error, "not a DDS file"), std::nullopt;
    const uint32_t headerSize = r.u32le();
    r.u32le();  // flags
    const uint32_t height = r.u32le();
    const uint32_t width = r.u32le();
    r.skip(4 + 4 + 4 + 44);  // pitch or linear size, depth, mip count, reserved
    PixelFormat pf{};
    const uint32_t pfSize = r.u32le();
    pf.flags = r.u32le();
    pf.fourCC = r.u32le();
    pf.bits = r.u32le();
    pf.rMask = r.u32le();
    pf.gMask = r.u32le();
    pf.bMask = r.u32le();
    pf.aMask = r.u32le();
    // This ends at byte 128, 4 of magic and 124 of header, where level 0 starts. The r.ok() test
    // below covers all the header reads at once.
    r.skip(20);  // caps, reserved
    if (!r.ok() || headerSize != 124 || pfSize != 32)
        return Fail(error, "DDS header truncated or malformed"), std::nullopt;
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize)
        return Fail(error, "DDS size out of range"), std::nullopt;

    DdsImage img;
    img.width = width;
    img.height = height;
    if (pf.flags & kPfFourCC) {
        // The compressed D3DFORMAT values are the FourCC codes themselves, so a cast is enough.
        const auto format = D3DFORMAT(pf.fourCC);
        if (!GfxFormatIsCompressed(format)) return Fail(error, "DDS block format not supported"), std::nullopt;
        img.format = format;
        // The pitch is computed from the width, as the header's own was skipped. An 8 x 8 DXT5
        // image has 2 rows of 32 bytes, 64 in all.
        img.pitch = GfxRowPitch(format, width);
        const size_t bytesNeeded = size_t(img.pitch) * GfxRowCount(format, height);
        auto level = r.span(bytesNeeded);
        if (!r.ok()) return Fail(error, "DDS pixel data truncated"), std::nullopt;
        img.data.assign(level.begin(), level.end());
        return img;
    }

    const uint32_t bpp = pf.bits / 8;
    if ((pf.bits % 8) != 0 || bpp == 0 || bpp > 4) return Fail(error, "DDS pixel size not supported"), std::nullopt;
    // Rows are taken as tightly packed: 3 texels of 24 bits are 9 bytes, with no padding.
    const size_t srcPitch = size_t(width) * bpp;
    auto level = r.span(srcPitch * height);
    if (!r.ok()) return Fail(error, "DDS pixel data truncated"), std::nullopt;

    // Layouts the device takes directly.
    const uint32_t aMask = (pf.flags & (kPfAlphaPixels | kPfAlpha)) ? pf.aMask : 0;
    D3DFORMAT direct = D3DFMT_UNKNOWN;
    // An alpha mask without an alpha flag was zeroed above, so such a file can still match a
    // layout without alpha.
    if ((pf.flags & kPfRgb) != 0) {
        for (const KnownLayout& k : kKnownLayouts)
            if (k.bits == pf.bits && k.r == pf.rMask && k.g == pf.gMask && k.b == pf.bMask && k.a == aMask)
                direct = k.format;
    } else if ((pf.flags & kPfAlpha) && pf.bits == 8 && pf.aMask == 0xFF) {
        direct = D3DFMT_A8;
    } else if ((pf.flags & kPfLuminance) && pf.bits == 8 && !(pf.flags & kPfAlphaPixels)) {
        direct = D3DFMT_L8;
    }
    if (direct != D3DFMT_UNKNOWN) {
        img.format = direct;
        img.pitch = uint32_t(srcPitch);
        img.data.assign(level.begin(), level.end());
        return img;
    }
    if (!(pf.flags & (kPfRgb | kPfLuminance | kPfAlpha)))
        return Fail(error, "DDS pixel layout not supported"), std::nullopt;

    // Any other mask layout is converted to A8R8G8B8.
    img.format = D3DFMT_A8R8G8B8;
    img.pitch = width * 4;
    img.data.resize(size_t(img.pitch) * height);
    const bool luminance = (pf.flags & kPfLuminance) != 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* s = level.data() + y * srcPitch + x * bpp;
            uint32_t p = 0;
            // Texels are little-endian: bytes 10 20 30 (hex) give 0x302010.
            for (uint32_t i = 0; i < bpp; ++i) p |= uint32_t(s[i]) << (8 * i);
            uint8_t* d = img.data.data() + (size_t(y) * width + x) * 4;
            if (luminance) {
                // Luminance files keep their one channel in the red mask; it is copied to all
                // three colours.
                d[0] = d[1] = d[2] = Channel(p, pf.rMask, 0);
            } else {
                d[0] = Channel(p, pf.bMask, 0);
                d[1] = Channel(p, pf.gMask, 0);
                d[2] = Channel(p, pf.rMask, 0);
            }
            // Without an alpha mask the texel becomes opaque, whereas a missing colour channel
            // becomes 0.
            d[3] = Channel(p, aMask, 255);
        }
    }
    return img;
}

}  // namespace plx
