#include "code/scene/charaselect/colorlistpanel.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene_sub/coloredit.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

uint32_t WithAlpha(uint32_t rgb, int32_t alpha)
{
    return uint32_t(std::clamp(alpha, 0, 255)) << 24 | (rgb & 0xFFFFFFu);
}

// Generated colours: a hue walk per colour number, lighter and darker shades for the other two
// swatches.
std::array<ColourBarRecord, kColorCount> MakeRecords()
{
    std::array<ColourBarRecord, kColorCount> records;
    for (int32_t c = 0; c < kColorCount; ++c) {
        ColourBarRecord& r = records[size_t(c)];
        r.valid = 1;
        const uint32_t red = uint32_t(60 + (c * 53) % 190), green = uint32_t(60 + (c * 97) % 190),
                       blue = uint32_t(60 + (c * 31) % 190);
        const uint32_t base = red << 16 | green << 8 | blue;
        r.rgb = {base, (std::min(255u, red + 50) << 16) | (std::min(255u, green + 50) << 8) | std::min(255u, blue + 50),
                 (red / 2) << 16 | (green / 2) << 8 | blue / 2};
        char name[32];
        std::snprintf(name, sizeof name, "Colour %d", c + 1);
        r.name = name;
    }
    return records;
}

}  // namespace

const std::array<ColourBarRecord, kColorCount>* GetColourBarSlot(int32_t chara)
{
    static const std::array<ColourBarRecord, kColorCount> records = MakeRecords();
    if (chara < 0 || GetBtlCharaTable().GetLiving(uint32_t(chara)) == nullptr) return nullptr;
    return &records;
}

void ResetColorSide(ColorListSide& side)
{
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

void SetColorFadeState(ColorListSide& side, int32_t state)
{
    side.fadeState = state;
    side.stateFrames = 0;
}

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
    return std::clamp(record[0], 0, kFirstCustomColor - 1);
}

std::string ColorNameLine(int32_t chara, int32_t color)
{
    const auto* records = GetColourBarSlot(chara);
    if (records == nullptr || color < 0 || color >= kColorCount) return {};
    char text[96];
    if (color >= kFirstCustomColor)
        std::snprintf(text, sizeof text, "Custom Color %d", color - 41);
    else
        std::snprintf(text, sizeof text, "%03d  %s", color + 1, (*records)[size_t(color)].name.c_str());
    return text;
}

void DrawCharaColorIcon(bool large, int32_t x, int32_t y, int32_t chara, int32_t color, int32_t layer)
{
    const auto* records = GetColourBarSlot(chara);
    if (records == nullptr || color < 0 || color >= kColorCount) return;
    const ColourBarRecord& r = (*records)[size_t(BaseColorOf(chara, color))];
    if (r.valid == 0) return;
    CDrawList* list = GetDefaultDrawList();
    const int32_t cell = large ? 64 : 32;
    const int32_t inset = cell / 16;
    const int32_t left = x - cell / 2, top = y - cell / 2;
    const int32_t swatch = (cell - 2 * inset) / 3;
    DrawColorRectSolid(list, left, top, cell, cell, 0xFFFFFFFFu, layer, true);
    for (int32_t i = 0; i < 3; ++i)
        DrawColorRectSolid(list, left + inset + i * swatch, top + inset, swatch, cell - 2 * inset, 0xFF000000u | r.rgb[size_t(i)],
                           layer + 1, true);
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
    const int32_t first = side.page * 100 < side.count ? side.list[size_t(side.page * 100)] : -1;
    if (first >= 0 && first < kFirstCustomColor) {
        const ColourBarRecord& r = (*records)[size_t(BaseColorOf(side.chara, side.color))];
        const int32_t x = right ? 976 : 44;
        for (int32_t i = 0; i < 3; ++i)
            DrawColorRectSolid(list, x + 2 + i * 10, 164, 10, 28, WithAlpha(r.rgb[size_t(i)], side.alpha), 756, true);
        DrawColorRectSolid(list, x, 162, 32, 32, WithAlpha(0xFFFFFF, side.alpha / 2), 500, true);
    }
    const std::string line = ColorNameLine(side.chara, side.color);
    if (!line.empty() && GetSysGrpFont().loaded())
        GetSysGrpFont().DrawText(0, list, right ? 1015 : 83, 169, line.c_str(), 16, 22, WithAlpha(0xFFFFFF, side.alpha),
                                 500);
}
