/*
 * Renders glyphs from a TrueType font, packs them into 512 by 512 pages and records where each one
 * lies. Page images and page names are added together, so a glyph's page number indexes both
 * lists. WriteTga32 separately turns such pixels into the bytes of an image file.
 */
#include "tools/fntbuilder.h"

#include "host/font_raster.h"

#include <algorithm>

bool BuildBitmapFont(const std::string& ttfPath, int pixelHeight, const std::vector<uint32_t>& codepoints,
                     const std::string& pagePrefix, BuiltFont& out)
{
    host::FontRasterizer raster;
    if (!raster.Open(ttfPath, pixelHeight)) return false;
    out = BuiltFont();
    out.pageWidth = 512;
    out.pageHeight = 512;
    FntDesc& d = out.desc;
    d.fontSize = static_cast<int16_t>(pixelHeight);
    d.lineHeight = static_cast<uint16_t>(pixelHeight);
    // An ascender of 40 at a pixel height of 32 gives a base of 32, so the baseline stays within
    // the line.
    d.base = static_cast<uint16_t>(std::min(raster.ascender(), pixelHeight));
    d.scaleW = static_cast<uint16_t>(out.pageWidth);
    d.scaleH = static_cast<uint16_t>(out.pageHeight);
    d.name = "sample";
    // Glyphs are packed in rows with a gap of two texels: the drawn quads are one texel larger
    // than the stored boxes.
    int x = 0, y = 0, rowHeight = 0;
    auto newPage = [&] {
        // Pages start white with zero alpha, so drawing a glyph changes only the alpha.
        out.pages.emplace_back(static_cast<std::size_t>(out.pageWidth * out.pageHeight), 0x00FFFFFFu);
        d.pages.push_back(pagePrefix + "_" + std::to_string(out.pages.size() - 1) + ".tga");
        x = y = rowHeight = 0;
    };
    newPage();
    for (const uint32_t cp : codepoints) {
        host::GlyphBitmap g;
        // A code point that does not render takes no space and gets no entry.
        if (!raster.Render(cp, g)) continue;
        // At x = 500 a glyph 12 wide needs 514 and moves to the next row, below the tallest glyph
        // of this one. This comes before the page check because it changes y.
        if (x + g.width + 2 > out.pageWidth) {
            x = 0;
            y += rowHeight + 2;
            rowHeight = 0;
        }
        if (y + g.height + 2 > out.pageHeight) newPage();
        // Taken after the page check, since adding a page may move the existing ones in memory.
        std::vector<uint32_t>& page = out.pages.back();
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                page[static_cast<std::size_t>((y + gy) * out.pageWidth + x + gx)] =
                    (uint32_t(g.coverage[static_cast<std::size_t>(gy * g.width + gx)]) << 24) | 0x00FFFFFFu;
        FntGlyph glyph;
        glyph.id = cp;
        glyph.x = static_cast<uint16_t>(x);
        glyph.y = static_cast<uint16_t>(y);
        glyph.width = static_cast<uint16_t>(g.width);
        glyph.height = static_cast<uint16_t>(g.height);
        glyph.xOffset = static_cast<int16_t>(g.left);
        // Distance from the top of the line down to the glyph: base 26 and top 20 give 6. It is
        // negative for a glyph that rises above the line.
        glyph.yOffset = static_cast<int16_t>(d.base - g.top);
        glyph.xAdvance = static_cast<int16_t>(g.advance);
        glyph.page = static_cast<uint8_t>(out.pages.size() - 1);
        d.glyphs.push_back(glyph);
        x += g.width + 2;
        rowHeight = std::max(rowHeight, g.height);
    }
    return true;
}

std::vector<uint8_t> WriteTga32(int width, int height, const std::vector<uint32_t>& argb)
{
    // The header is 18 bytes; those left zero mean no image ID and no colour map.
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;  // uncompressed true colour
    // Sizes are stored low byte first: 512 becomes 0x00, 0x02.
    out[12] = static_cast<uint8_t>(width & 0xFF);
    out[13] = static_cast<uint8_t>(width >> 8);
    out[14] = static_cast<uint8_t>(height & 0xFF);
    out[15] = static_cast<uint8_t>(height >> 8);
    out[16] = 32;
    out[17] = 0x28;  // 8 alpha bits, top-down rows
    out.reserve(out.size() + argb.size() * 4);
    // The pixel count comes from the list, not the header, so it must hold width * height entries.
    for (const uint32_t p : argb) {
        out.push_back(static_cast<uint8_t>(p));        // blue
        out.push_back(static_cast<uint8_t>(p >> 8));   // green
        out.push_back(static_cast<uint8_t>(p >> 16));  // red
        out.push_back(static_cast<uint8_t>(p >> 24));  // alpha
    }
    return out;
}
