/*
 * Serialises a bitmap font description into a binary ".fnt" file and builds simple grid fonts to
 * feed it. WriteFnt fills a separate ByteWriter for each block and passes it to Block, because the
 * block's length has to precede its content. MakeGridFntDesc only computes a description; its
 * result goes through WriteFnt like any other.
 */
#include "tools/fntwriter.h"

#include "base/bytestream.h"

namespace {

// The length counts the content alone, not the five bytes of type and length before it.
void Block(bytes::ByteWriter& out, uint8_t type, const bytes::ByteWriter& content)
{
    out.u8(type);
    out.u32le(static_cast<uint32_t>(content.data().size()));
    out.bytes(content.data().data(), content.data().size());
}

}  // namespace

std::vector<uint8_t> WriteFnt(const FntDesc& d)
{
    bytes::ByteWriter out;
    out.bytes("BMF\3", 4);
    bytes::ByteWriter info;
    info.u16le(static_cast<uint16_t>(d.fontSize));
    info.u8(0);
    info.u8(0);
    info.u16le(d.stretchH);
    info.u8(1);
    info.u8(d.paddingUp);
    info.u8(d.paddingRight);
    info.u8(d.paddingDown);
    info.u8(d.paddingLeft);
    info.u8(d.spacingH);
    info.u8(d.spacingV);
    info.u8(0);
    // The terminating zero is written too: with the name "font" this block holds 14 fixed bytes
    // plus 5, so its length is 19.
    info.bytes(d.name.c_str(), d.name.size() + 1);
    Block(out, 1, info);
    bytes::ByteWriter common;
    common.u16le(d.lineHeight);
    common.u16le(d.base);
    common.u16le(d.scaleW);
    common.u16le(d.scaleH);
    common.u16le(static_cast<uint16_t>(d.pages.size()));
    for (int i = 0; i < 5; ++i) common.u8(0);
    Block(out, 2, common);
    bytes::ByteWriter pages;
    for (const std::string& page : d.pages) pages.bytes(page.c_str(), page.size() + 1);
    Block(out, 3, pages);
    bytes::ByteWriter chars;
    // Each glyph takes 20 bytes and no glyph count is stored, so a reader gets it from the block
    // length: 40 bytes are two glyphs.
    for (const FntGlyph& g : d.glyphs) {
        chars.u32le(g.id);
        chars.u16le(g.x);
        chars.u16le(g.y);
        chars.u16le(g.width);
        chars.u16le(g.height);
        chars.u16le(static_cast<uint16_t>(g.xOffset));
        chars.u16le(static_cast<uint16_t>(g.yOffset));
        chars.u16le(static_cast<uint16_t>(g.xAdvance));
        chars.u8(g.page);
        chars.u8(g.channel);
    }
    Block(out, 4, chars);
    return out.data();
}

// The cell size must lie in 1..256: zero divides by zero, and a larger one makes perRow zero.
FntDesc MakeGridFntDesc(int cell, const std::vector<uint32_t>& extraIds, const std::string& page)
{
    FntDesc d;
    d.fontSize = static_cast<int16_t>(cell);
    d.lineHeight = static_cast<uint16_t>(cell);
    d.base = static_cast<uint16_t>(cell * 4 / 5);
    d.pages = {page};
    std::vector<uint32_t> ids;
    for (uint32_t c = 32; c < 127; ++c) ids.push_back(c);
    // The extras follow the 95 ASCII characters. With a cell of 16 the first has index 95 and
    // lands at x = 15 * 16 = 240, y = 5 * 16 = 80. An id given twice gets two glyphs.
    ids.insert(ids.end(), extraIds.begin(), extraIds.end());
    const int perRow = 256 / cell;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        FntGlyph g;
        g.id = ids[i];
        g.x = static_cast<uint16_t>((i % perRow) * cell);
        g.y = static_cast<uint16_t>((i / perRow) * cell);
        g.width = static_cast<uint16_t>(cell - 1);  // drawn one texel larger
        g.height = static_cast<uint16_t>(cell - 1);
        g.xAdvance = static_cast<int16_t>(cell);
        d.glyphs.push_back(g);
    }
    return d;
}
