// Bitmap-font text into draw lists.
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

// Queues text into draw lists: each list overload of the font wraps its list in a local sink and
// runs the sink overload, which calls back here for every glyph quad. The filter mode is state
// shared with other drawing, so those overloads set it to point once their text is queued.
void CDrawListGlyphSink::DrawGlyphQuad(const BMGlyphQuad& quad)
{
    // Has to precede the queuing call, which picks up the current mode: unscaled text under filter
    // 3 stays 3, while text scaled from 20 to 40 pixels gets 2.
    if (quad.filterMode != 0) SetDrawFilterMode(static_cast<uint8_t>(quad.filterMode));
    if (quad.uvOffset) {
        DrawTextureRectUV(list_, quad.texture, quad.x, quad.y, quad.width, quad.height, quad.srcX,
                          quad.srcY, quad.srcWidth, quad.srcHeight, quad.color, 0, quad.layer,
                          quad.scaled, quad.uvOffset);
    } else {
        DrawTextureRect(list_, quad.texture, quad.x, quad.y, quad.width, quad.height, quad.srcX,
                        quad.srcY, quad.srcWidth, quad.srcHeight, quad.color, 0, quad.layer,
                        quad.scaled);
    }
}

unsigned CBMFont::DrawText(CDrawList* list, int x, int y, const char* text, std::uint32_t color,
                           int layer)
{
    CDrawListGlyphSink sink(list);
    const unsigned width = DrawText(sink, x, y, text, color, layer);
    // After any text the filter mode is point again, even when the font drew nothing.
    SetDrawFilterMode(1);
    return width;
}

void CBMFont::DrawTextRightAligned(CDrawList* list, int x, int y, const char* text,
                                   std::uint32_t color, int layer)
{
    CDrawListGlyphSink sink(list);
    // x is the right edge: "AB", 19 wide, at 100 starts at 81.
    DrawTextRightAligned(sink, x, y, text, color, layer);
    SetDrawFilterMode(1);
}

void CBMFont::DrawTextCentered(CDrawList* list, int x, int y, const char* text, std::uint32_t color,
                               int layer)
{
    CDrawListGlyphSink sink(list);
    // Half the width is rounded down: 19 wide at x 100 starts at 91.
    DrawTextCentered(sink, x, y, text, color, layer);
    SetDrawFilterMode(1);
}
