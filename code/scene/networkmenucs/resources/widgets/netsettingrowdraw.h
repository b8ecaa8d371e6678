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

// The config list's value colours: 1 and 3 yellow, 2 and 5 light blue, 4 grey, others white.
[[nodiscard]] uint32_t ConfigListValueColour(int32_t colourKind);
// The setting list's text colours: 1 and 4 light blue, 2 pale yellow, 3 grey, others white.
[[nodiscard]] uint32_t SettingListValueColour(int32_t colourKind);

// The arrow colours of an arrow mode: 0 none, 1 both grey, 2 right white, 3 both white, 4 left
// white (a grey arrow is 0x646464). 0 (no colour) for an arrow not drawn.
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
