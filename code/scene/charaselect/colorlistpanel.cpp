/*
 * Keeps and draws a two-sided panel showing which colour each side's character wears, and cuts the
 * colour chips used there and elsewhere from one shared picture. UpdateColorList advances the
 * fade, then rebuilds the compact list from the availability flags and the page from that list.
 * DrawColorList only reads the result, so flags and colour must be set before the update for a
 * frame to show them. Custom colours have no swatches of their own here and are resolved to a
 * fixed colour first. Chips need the picture loaded beforehand.
 */
#include "code/scene/charaselect/colorlistpanel.h"

#include <algorithm>
#include <cstdio>

#include "code/scene_sub/coloredit.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

constexpr const char* kSwatchPicturePath = "./grpdat/System/color_swatch00";
D3DTEX_ST* g_swatchTexture = nullptr;

uint32_t WithAlpha(uint32_t rgb, int32_t alpha)
{
    // The clamp keeps an out-of-range alpha from spilling into other bits, and the mask drops any
    // top byte already in the colour.
    return uint32_t(std::clamp(alpha, 0, 255)) << 24 | (rgb & 0xFFFFFFu);
}

// One chip of `size` pixels with its top-left at (x, y): the picture's row at `v` holds the frame
// at u 0 and the three swatch masks after it, one cell each. The masks are laid over one another
// in the three colours, the frame in white.
void QueueSwatchChip(int32_t x, int32_t y, int32_t size, int32_t v, const std::array<uint32_t, 3>& colours,
                     int32_t alpha, int32_t swatchLayer, int32_t frameLayer)
{
    if (g_swatchTexture == nullptr) return;
    CDrawList* list = GetDefaultDrawList();
    // With size 32 the masks are read at u 32, 64 and 96; with size 64 at 64, 128 and 192.
    for (int32_t i = 0; i < 3; ++i)
        DrawTextureRect(list, g_swatchTexture, x, y, size, size, size * (i + 1), v, size, size,
                        WithAlpha(colours[size_t(i)], alpha), 0, swatchLayer, true);
    DrawTextureRect(list, g_swatchTexture, x, y, size, size, 0, v, size, size, WithAlpha(0xFFFFFF, alpha), 0, frameLayer,
                    true);
}

}  // namespace

const CColourBarStore::Slot* GetColourBarSlot(int32_t chara)
{
    return GetColourBarStore().GetColourBarSlot(chara);
}

std::array<uint32_t, 3> SwatchColours(const COLOUR_BAR_RECORD& record)
{
    std::array<uint32_t, 3> words{};
    for (size_t i = 0; i < 3; ++i) {
        const auto& c = record.colours[i];
        // The first component lands in the red byte: 255, 128, 0 becomes 0xFF8000.
        words[i] = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
    }
    return words;
}

void ResetColorSide(ColorListSide& side)
{
    // The side number survives the reset because drawing picks the left or right layout from it.
    const int32_t number = side.side;
    side = ColorListSide{};
    side.side = number;
}

void ResetColorList(COLOR_LIST_PANEL& panel)
{
    for (int32_t s = 0; s < 2; ++s) {
        panel.sides[size_t(s)].side = s;
        ResetColorSide(panel.sides[size_t(s)]);
    }
    // Points at this very object, so a copied panel would still hold the address of its source
    // until it is reset itself.
    panel.self = &panel;
}

void ClearColorSelection(ColorListSide& side)
{
    side.position = 0;
    side.selectionWords = {};
    ClearColorFlags(side);
    side.fadeState = 0;
}

void ClearColorFlags(ColorListSide& side)
{
    side.count = 0;
    side.available.fill(0);
    side.list.fill(0);
}

// Alpha is left alone, so a close begun while opening continues from the current value: 124 goes
// to 39, then 0.
void SetColorFadeState(ColorListSide& side, int32_t state)
{
    side.fadeState = state;
    side.stateFrames = 0;
}

// Packs the available colours in ascending order and finds the worn one among them. With 0, 3 and
// 42 available and colour 3 worn, the list is 0, 3, 42, count 3 and position 1. A worn colour that
// isn't available gives position 0. Entries from count onwards are stale and must not be read.
int32_t RebuildColorList(ColorListSide& side)
{
    side.count = 0;
    side.position = 0;
    for (int32_t c = 0; c < kColorCount; ++c) {
        if (side.available[size_t(c)] == 0) continue;
        if (c == side.color) side.position = side.count;
        side.list[size_t(side.count++)] = c;
    }
    return side.position;
}

void UpdateColorList(COLOR_LIST_PANEL& panel)
{
    for (ColorListSide& side : panel.sides) {
        const int32_t before = side.fadeState;
        switch (side.fadeState) {
        case 0: side.alpha = 0; break;
        case 1:
            // From 0 this reaches 248 after eight updates and is capped at 255 on the ninth;
            // closing from 255 takes three.
            side.alpha += 31;
            if (side.alpha >= 255) {
                side.alpha = 255;
                side.fadeState = 100;
            }
            break;
        case 100: side.alpha = 255; break;
        case 255:
            side.alpha -= 85;
            if (side.alpha <= 0) {
                side.alpha = 0;
                side.fadeState = 0;
            }
            break;
        default: break;
        }
        if (side.fadeState != before) side.stateFrames = 0;
        ++side.stateFrames;
        RebuildColorList(side);
        // Must follow the rebuild, since the page comes from the fresh position. lastColor starts
        // at -1, so the first update with a valid colour passes here.
        if (side.color != side.lastColor) {
            side.lastColor = side.color;
            side.page = side.position / 100;
            if (side.page != side.lastPage) {
                side.lastPage = side.page;
                side.pageFrames = 0;
            }
        }
        ++side.pageFrames;
    }
}

int32_t BaseColorOf(int32_t chara, int32_t color)
{
    if (color < kFirstCustomColor) return color;
    ColorRecord record{};
    LoadPlayerColorSlotData(chara, color, record);
    // The stored base is forced into 0-41, so callers can index the record table with it and never
    // get another custom colour.
    return std::clamp(record[0], 0, kFirstCustomColor - 1);
}

std::string ColorNameLine(int32_t chara, int32_t color)
{
    const auto* records = GetColourBarSlot(chara);
    if (records == nullptr || color < 0 || color >= kColorCount) return {};
    char text[96];
    // Custom colours are numbered from 1: 42 gives 1 and 46 gives 5.
    if (color >= kFirstCustomColor)
        std::snprintf(text, sizeof text, "Custom Color %d", color - 41);
    else
        std::snprintf(text, sizeof text, "%03d  %s", color + 1, (*records)[size_t(color)].name);
    return text;
}

bool LoadColorSwatchTexture()
{
    // Released first so that loading again doesn't leak the previous texture.
    ReleaseColorSwatchTexture();
    g_swatchTexture = LoadTextureFile(kSwatchPicturePath);
    return g_swatchTexture != nullptr;
}

void ReleaseColorSwatchTexture()
{
    ReleaseTexture(g_swatchTexture);
    g_swatchTexture = nullptr;
}

void DrawColorSwatches(bool large, int32_t x, int32_t y, const std::array<uint32_t, 3>& colours)
{
    const int32_t size = large ? 64 : 32;
    // Turns the centre into a top-left corner: a large chip at (100, 100) starts at (68, 68).
    QueueSwatchChip(x - size / 2, y - size / 2, size, large ? 176 : 0, colours, 255, 43, 42);
}

void DrawCharaColorSwatches(bool large, int32_t x, int32_t y, int32_t chara, int32_t color)
{
    const auto* records = GetColourBarSlot(chara);
    if (records == nullptr || color < 0 || color >= kColorCount) return;
    DrawColorSwatches(large, x, y, SwatchColours((*records)[size_t(BaseColorOf(chara, color))]));
}

void DrawColorList(const ColorListSide& side)
{
    const auto* records = GetColourBarSlot(side.chara);
    if (side.alpha <= 0 || records == nullptr) return;
    CDrawList* list = GetDefaultDrawList();
    const bool right = side.side == 1;
    if (CBMFont* font = GetBMFont(GetBMFontCurrentSlot()); font != nullptr && font->loaded()) {
        char text[32];
        std::snprintf(text, sizeof text, "(%03d/%03d)", side.position + 1, side.count);
        font->DrawText(list, right ? 1182 : 250, 203, text, WithAlpha(0xFFFFFF, side.alpha), 501);
        font->scaleA = font->sizeB = font->scaleC = font->sizeD = 100;
    }
    // A colour outside the table has no record: no swatches and no name.
    if (side.color < 0 || side.color >= kColorCount) return;
    // The first entry of the current page, or -1 when the list has none there, which also
    // suppresses the chip.
    const int32_t first = side.page * 100 < side.count ? side.list[size_t(side.page * 100)] : -1;
    if (first >= 0 && first < kFirstCustomColor) {
        const auto colours = SwatchColours((*records)[size_t(BaseColorOf(side.chara, side.color))]);
        QueueSwatchChip(right ? 976 : 44, 162, 32, 0, colours, side.alpha, 756, 500);
    }
    const std::string line = ColorNameLine(side.chara, side.color);
    if (!line.empty() && GetSysGrpFont().loaded())
        GetSysGrpFont().DrawText(0, list, right ? 1015 : 83, 169, line.c_str(), 16, 22, WithAlpha(0xFFFFFF, side.alpha),
                                 500);
}
