/*
 * Serialises palettes as a header followed by the colours; the two forms differ only in the
 * header.
 */
#include "tools/charapalettewriter.h"

#include "base/bytestream.h"

namespace {

// Takes the buffer out of the writer, so the header must already be written. Each palette adds 256
// * 4 = 1024 bytes.
std::vector<uint8_t> Finish(bytes::ByteWriter& out, const std::vector<CharaPaletteColours>& palettes)
{
    for (const CharaPaletteColours& p : palettes) {
        for (const uint32_t c : p) out.u32le(c);
    }
    return out.take();
}

}  // namespace

std::vector<uint8_t> WriteCharaPaletteFile(const std::vector<CharaPaletteColours>& palettes)
{
    bytes::ByteWriter out;
    out.u32le(static_cast<uint32_t>(palettes.size()));
    return Finish(out, palettes);
}

std::vector<uint8_t> WriteCharaPaletteFileExtended(const std::vector<CharaPaletteColours>& palettes, bool split)
{
    bytes::ByteWriter out;
    // Stands where the plain form has its count.
    out.u32le(0xFFFF);
    out.u32le(split ? 1 : 0);
    out.u32le(0);
    out.u32le(static_cast<uint32_t>(palettes.size()));
    return Finish(out, palettes);
}

std::vector<uint8_t> WriteCharaPalettePages(const std::vector<CharaPaletteColours>& pages)
{
    // Three pages become six palettes, with page 1 at positions 1 and 4.
    std::vector<CharaPaletteColours> both = pages;
    both.insert(both.end(), pages.begin(), pages.end());
    return WriteCharaPaletteFile(both);
}
