/*
 * Draws one row of a setting list from two inputs: a layout with places, base colours and alpha,
 * and a row text with the strings, font, arrow mode and icon kind. The kind and mode functions
 * give colours without alpha, and the alpha is added just before a colour goes to a draw call.
 * Both row functions share the arrow drawing and differ in how they place the text. Text and
 * number colours are state kept by the menu text code, so they are set before a draw and put back
 * to opaque white after it.
 */
#include "code/scene/networkmenucs/resources/widgets/netsettingrowdraw.h"

#include <string>

#include "code/scene/networkmenucs/resources/widgets/netconfigmenulist.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/syswindow.h"

namespace {

constexpr uint32_t kRowWhite = 0xFFFFFFu;
constexpr uint32_t kRowGreyArrow = 0x646464u;
constexpr int32_t kRowIconRoom = 32;

// Alpha is cut to its low byte, not clamped, so it has to be within 0 to 255: 256 would come out
// as 0. Alpha 255 with 0xFFE800 gives 0xFFFFE800.
uint32_t RowColourWithAlpha(uint32_t rgb, int32_t alpha)
{
    return (uint32_t(alpha & 0xFF) << 24) | (rgb & 0xFFFFFFu);
}

void DrawRowText(int32_t font, int32_t x, int32_t y, const char* text, uint32_t colour, int32_t layer)
{
    SetNetworkMenuTextColor(colour);
    DrawNetworkMenuTextByFont(font, x, y, text, layer);
    // The colour outlasts this call, so without the reset the next text drawn elsewhere would take
    // this row's colour.
    SetNetworkMenuTextColor(0xFFFFFFFFu);
}

void DrawRowValueIcon(const NetworkSettingRowLayout& layout, int32_t kind, int32_t x)
{
    const uint32_t colour = RowColourWithAlpha(kRowWhite, layout.alpha);
    // Kinds 12 to 14 become list states 1 to 3 and do not depend on the icon table.
    if (kind >= 12 && kind <= 14) {
        DrawListStateIcon(x, layout.iconY, kind - 11, colour, layout.layer);
    } else if (layout.iconTable && kind >= 2 && kind <= 11) {
        DrawNetworkIconTwice(x, layout.iconY, kind - 2, colour, layout.layer);
    }
    // Otherwise the room stays empty: the rank icon asked without a step draws nothing.
}

}  // namespace

uint32_t ConfigListValueColour(int32_t colourKind)
{
    switch (colourKind) {
    case kConfigColourStartRow:
    case kConfigColourYellow: return 0xFFE800u;
    case kConfigColourChanged:
    case kConfigColourMarked: return 0x64FFFFu;
    case kConfigColourLocked: return 0x606060u;
    default: return kRowWhite;
    }
}

// The numbers do not match the config list's kinds: 2 is light blue there and pale yellow here, 3
// is yellow there and grey here.
uint32_t SettingListValueColour(int32_t colourKind)
{
    switch (colourKind) {
    case kSettingColourChanged:
    case kSettingColourMarked: return 0x64FFFFu;
    case kSettingColourPaleYellow: return 0xFFFF80u;
    case kSettingColourLocked: return 0x606060u;
    default: return kRowWhite;
    }
}

NetworkSettingArrowColours SettingArrowColours(int32_t arrowMode)
{
    switch (arrowMode) {
    case kArrowsGrey: return {kRowGreyArrow, kRowGreyArrow};
    case kArrowsRightOnly: return {kRowGreyArrow, kRowWhite};
    case kArrowsBoth: return {kRowWhite, kRowWhite};
    case kArrowsLeftOnly: return {kRowWhite, kRowGreyArrow};
    // An unknown mode acts like kArrowsNone, with neither arrow drawn.
    default: return {};
    }
}

void DrawSettingRowArrows(const NetworkSettingRowLayout& layout, int32_t arrowMode)
{
    const NetworkSettingArrowColours colours = SettingArrowColours(arrowMode);
    // The test for "no arrow" needs the colour before alpha is added; with alpha 255 a 0 would
    // already be 0xFF000000.
    if (colours.left != 0) DrawLeftArrowIcon(layout.leftArrowX, layout.arrowY, RowColourWithAlpha(colours.left, layout.alpha), layout.layer);
    if (colours.right != 0)
        DrawRightArrowIcon(layout.rightArrowX, layout.arrowY, RowColourWithAlpha(colours.right, layout.alpha), layout.layer);
}

void DrawSettingRowWithValue(const NetworkSettingRowLayout& layout, const NetworkConfigRowText& text)
{
    // The label is drawn in font 0, while the value uses the row's own font.
    DrawRowText(0, layout.labelX, layout.labelY, text.label, RowColourWithAlpha(layout.labelColour, layout.alpha), layout.layer);
    DrawSettingRowArrows(layout, text.arrowMode);
    const char* value = text.value != nullptr ? text.value : "";
    const int32_t width = GetNetworkMenuTextWidthByFont(text.font, value);
    int32_t valueX = layout.valueCentreX - width / 2;
    // The icon and the value are centred as one block. With centre 300 and a text width of 50 the
    // icon starts at 259 and the text at 291, ending at 341. The room is kept even when
    // DrawRowValueIcon draws nothing.
    if (text.iconKind >= 2) {
        const int32_t iconX = layout.valueCentreX - (width + kRowIconRoom) / 2;
        DrawRowValueIcon(layout, text.iconKind, iconX);
        valueX = iconX + kRowIconRoom;
    }
    DrawRowText(text.font, valueX, layout.textY, value, RowColourWithAlpha(layout.valueColour, layout.alpha), layout.layer);
}

void DrawSettingRowWithoutValue(const NetworkSettingRowLayout& layout, const NetworkConfigRowText& text,
                                SettingLabelPlace place)
{
    DrawSettingRowArrows(layout, text.arrowMode);
    const char* label = text.label != nullptr ? text.label : "";
    if (place == SettingLabelPlace::kAtLabel) {
        // Here the label takes the label colour; in the other two places it stands in for the
        // value and takes the value colour.
        DrawRowText(text.font, layout.labelX, layout.labelY, label, RowColourWithAlpha(layout.labelColour, layout.alpha), layout.layer);
        return;
    }
    const uint32_t colour = RowColourWithAlpha(layout.valueColour, layout.alpha);
    // A range with no entries is left out, and the label is then centred by itself.
    if (place == SettingLabelPlace::kCentred || text.rangeCount <= 0) {
        DrawRowText(text.font, layout.labelCentreX - GetNetworkMenuTextWidthByFont(text.font, label) / 2, layout.labelY, label,
                 colour, layout.layer);
        return;
    }
    // rangeFirst counts from 0 and is shown from 1: first 0 of 9 gives "1 / 9".
    const std::string range = std::to_string(text.rangeFirst + 1) + " / " + std::to_string(text.rangeCount);
    const int32_t labelWidth = GetNetworkMenuTextWidthByFont(text.font, label);
    const int32_t total = labelWidth + GetNetworkMenuNumberWidth(range.c_str());
    // Label and range are centred together: widths 60 and 40 around 640 put the label at 590 and
    // the range at 650.
    const int32_t left = layout.labelCentreX - total / 2;
    DrawRowText(text.font, left, layout.labelY, label, colour, layout.layer);
    SetNetworkMenuNumberColor(colour);
    DrawNetworkMenuNumber(left + labelWidth, layout.labelY, range.c_str(), layout.layer);
    SetNetworkMenuNumberColor(0xFFFFFFFFu);
}
