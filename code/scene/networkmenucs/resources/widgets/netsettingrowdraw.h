// The row drawing the online setting lists share: a label, a value between a left and a right
// arrow (each white while the value can still move that way, grey otherwise), an optional value
// icon before the value, or, for a row without a value, its label alone or followed by a range
// "first / count". The two lists differ only in where these go and in their colours.
#pragma once

#include <cstdint>

struct NetworkConfigRowText;

struct NetworkSettingRowLayout {
    int32_t labelX = 0, labelY = 0;
    int32_t textY = 0, iconY = 0, arrowY = 0;
    int32_t leftArrowX = 0, rightArrowX = 0;
    // The value's centre (rows with a value) and the label's centre (rows without).
    int32_t valueCentreX = 0, labelCentreX = 0;
    int32_t layer = 0;
    int32_t alpha = 255;
    // Colours without alpha; the row's alpha is put in front.
    uint32_t labelColour = 0xFFFFFFu;
    uint32_t valueColour = 0xFFFFFFu;
    // Value icons 2-11 draw cells 0-9 of the icon table (the config list); without it, the icons
    // 10 and 11 keep their room empty (the setting list).
    bool iconTable = true;
};

// The config list's colour kinds of a row: plain (white), the start row (yellow), a value off
// its default (light blue), a yellow value no row asks for at present, a locked or fixed row
// (grey), and a marked row (light blue).
enum : int32_t { kConfigColourPlain = 0, kConfigColourStartRow = 1, kConfigColourChanged = 2, kConfigColourYellow = 3,
                 kConfigColourLocked = 4, kConfigColourMarked = 5 };
// The setting list's colour kinds: plain (white), a value off its default (light blue), a pale
// yellow no row asks for at present, a locked or fixed row (grey), and a marked row (light blue).
enum : int32_t { kSettingColourPlain = 0, kSettingColourChanged = 1, kSettingColourPaleYellow = 2, kSettingColourLocked = 3,
                 kSettingColourMarked = 4 };
[[nodiscard]] uint32_t ConfigListValueColour(int32_t colourKind);
[[nodiscard]] uint32_t SettingListValueColour(int32_t colourKind);

// Which arrows a row shows: none, both grey (the value cannot move), only the right one white (at
// the lowest option), both white, or only the left one white (at the highest option).
enum : int32_t { kArrowsNone = 0, kArrowsGrey = 1, kArrowsRightOnly = 2, kArrowsBoth = 3, kArrowsLeftOnly = 4 };
// The arrow colours of an arrow mode (a grey arrow is 0x646464); 0 (no colour) for an arrow not
// drawn.
struct NetworkSettingArrowColours {
    uint32_t left = 0, right = 0;
};
[[nodiscard]] NetworkSettingArrowColours SettingArrowColours(int32_t arrowMode);

void DrawSettingRowArrows(const NetworkSettingRowLayout& layout, int32_t arrowMode);
// The label, the arrows and the value (with its icon).
void DrawSettingRowWithValue(const NetworkSettingRowLayout& layout, const NetworkConfigRowText& text);
// A row without value: the arrows, then the label at its place, centred, or followed by the range.
enum class SettingLabelPlace { kAtLabel, kCentred, kWithRange };
void DrawSettingRowWithoutValue(const NetworkSettingRowLayout& layout, const NetworkConfigRowText& text,
                                SettingLabelPlace place);
