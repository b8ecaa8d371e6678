/*
 * Converts level 0 of a texture between pixel layouts on the CPU, with 8-bit BGRA as the common
 * form in between. CopyTexturePixels moves bytes directly when both formats match; otherwise it
 * runs the reader on the source and hands the result to the writer, which clips to the
 * destination. Block-compressed formats can be read but not written, so they work as a destination
 * only for a source of the same format.
 */
#include "librariesandsdks/dxtools/graphics/dxtex_pixels.h"

#include "host/dds_reader.h"
#include "base/bytestream.h"

#include <algorithm>
#include <cstring>

namespace {

// Scales a field of the given bit width to 0..255, rounded to nearest, so that a full field gives
// 255: with 5 bits, 16 becomes (4080 + 15) / 31 = 132.
uint8_t Expand(uint32_t v, uint32_t bits)
{
    const uint32_t max = (1u << bits) - 1;
    return uint8_t((v * 255 + max / 2) / max);
}

// Inverse of Expand, also rounded: in 5 bits, 132 goes back to (4092 + 127) / 255 = 16, so a value
// that came from a field of this width returns unchanged.
uint32_t Reduce(uint8_t v, uint32_t bits)
{
    const uint32_t max = (1u << bits) - 1;
    return (uint32_t(v) * max + 127) / 255;
}

}  // namespace

std::vector<uint8_t> ReadTexturePixelsBgra(const plx::GfxTexture& t)
{
    const D3DSURFACE_DESC& d = t.Desc();
    const auto& px = t.PixelVector();
    std::vector<uint8_t> out(size_t(d.Width) * d.Height * 4);
    if (px.empty()) return {};
    if (plx::GfxFormatIsCompressed(d.Format)) {
        if (!plx::DecodeDxt(d.Format, px.data(), px.size(), d.Width, d.Height, out.data())) return {};
        return out;
    }
    for (uint32_t y = 0; y < d.Height; ++y) {
        const uint8_t* row = px.data() + size_t(y) * t.Pitch();
        for (uint32_t x = 0; x < d.Width; ++x) {
            uint8_t* o = out.data() + (size_t(y) * d.Width + x) * 4;
            uint32_t v;
            switch (d.Format) {
            case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8:
                // The 32-bit formats already lie in memory as B, G, R, A. X8 carries no meaningful
                // alpha, so it is forced opaque.
                std::memcpy(o, row + x * 4, 4);
                if (d.Format == D3DFMT_X8R8G8B8) o[3] = 255;
                break;
            case D3DFMT_R5G6B5:
                v = bytes::LoadU16LE(row + x * 2);
                o[0] = Expand(v & 31, 5); o[1] = Expand((v >> 5) & 63, 6); o[2] = Expand(v >> 11, 5); o[3] = 255;
                break;
            case D3DFMT_A1R5G5B5: case D3DFMT_X1R5G5B5:
                v = bytes::LoadU16LE(row + x * 2);
                o[0] = Expand(v & 31, 5); o[1] = Expand((v >> 5) & 31, 5); o[2] = Expand((v >> 10) & 31, 5);
                // One alpha bit: set gives 255, clear gives 0, and X1 is opaque whatever the bit
                // holds.
                o[3] = d.Format == D3DFMT_X1R5G5B5 || (v & 0x8000) ? 255 : 0;
                break;
            case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4:
                v = bytes::LoadU16LE(row + x * 2);
                o[0] = Expand(v & 15, 4); o[1] = Expand((v >> 4) & 15, 4); o[2] = Expand((v >> 8) & 15, 4);
                o[3] = d.Format == D3DFMT_X4R4G4B4 ? 255 : Expand(v >> 12, 4);
                break;
            case D3DFMT_A8:
                o[0] = o[1] = o[2] = 0; o[3] = row[x];
                break;
            case D3DFMT_L8:
                o[0] = o[1] = o[2] = row[x]; o[3] = 255;
                break;
            default:
                return {};
            }
        }
    }
    return out;
}

bool WriteTexturePixelsBgra(plx::GfxTexture& t, const uint8_t* bgra, uint32_t srcWidth, uint32_t srcHeight)
{
    const D3DSURFACE_DESC& d = t.Desc();
    uint8_t* px = t.Pixels();
    if (!px || !bgra || plx::GfxFormatIsCompressed(d.Format)) return false;
    // Only the overlap is written, but the source still advances by srcWidth per row, because its
    // rows are packed without padding.
    const uint32_t rows = std::min(d.Height, srcHeight), cols = std::min(d.Width, srcWidth);
    for (uint32_t y = 0; y < rows; ++y) {
        uint8_t* row = px + size_t(y) * t.Pitch();
        for (uint32_t x = 0; x < cols; ++x) {
            const uint8_t* i = bgra + (size_t(y) * srcWidth + x) * 4;
            switch (d.Format) {
            case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8:
                std::memcpy(row + x * 4, i, 4);
                break;
            case D3DFMT_R5G6B5:
                bytes::StoreU16LE(row + x * 2, uint16_t(Reduce(i[0], 5) | (Reduce(i[1], 6) << 5) | (Reduce(i[2], 5) << 11)));
                break;
            case D3DFMT_A1R5G5B5: case D3DFMT_X1R5G5B5:
                bytes::StoreU16LE(row + x * 2, uint16_t(Reduce(i[0], 5) | (Reduce(i[1], 5) << 5) |
                                                        (Reduce(i[2], 5) << 10) | (i[3] >= 128 ? 0x8000 : 0)));
                break;
            case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4:
                bytes::StoreU16LE(row + x * 2, uint16_t(Reduce(i[0], 4) | (Reduce(i[1], 4) << 4) |
                                                        (Reduce(i[2], 4) << 8) | (Reduce(i[3], 4) << 12)));
                break;
            case D3DFMT_A8:
                row[x] = i[3];
                break;
            case D3DFMT_L8:
                // The weights add up to 256, so white stays 255 and a shift can replace the
                // division; pure green gives (38250 + 128) >> 8 = 149.
                row[x] = uint8_t((i[0] * 29 + i[1] * 150 + i[2] * 77 + 128) >> 8);
                break;
            default:
                // The format is the same for every pixel, so this is reached on the first one,
                // before anything has been written.
                return false;
            }
        }
    }
    t.MarkDirty();
    return true;
}

bool CopyTexturePixels(const plx::GfxTexture& source, plx::GfxTexture& dest)
{
    const D3DSURFACE_DESC& s = source.Desc();
    const D3DSURFACE_DESC& d = dest.Desc();
    if (!dest.Pixels() || source.PixelVector().empty()) return false;
    if (s.Format == d.Format) {
        const uint32_t rows = std::min(plx::GfxRowCount(s.Format, s.Height), plx::GfxRowCount(d.Format, d.Height));
        // The smaller pitch keeps each memcpy inside both rows when the two textures differ in
        // width.
        const uint32_t bytes = std::min(source.Pitch(), dest.Pitch());
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(dest.Pixels() + size_t(y) * dest.Pitch(), source.PixelVector().data() + size_t(y) * source.Pitch(), bytes);
        dest.MarkDirty();
        return true;
    }
    const std::vector<uint8_t> bgra = ReadTexturePixelsBgra(source);
    return !bgra.empty() && WriteTexturePixelsBgra(dest, bgra.data(), s.Width, s.Height);
}
