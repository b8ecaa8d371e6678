// The colour list panel of the character select: per side the chosen colour's number and name (or
// the custom colour line), three swatches and the position in the list of colours the character
// may wear, with an open and close fade.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "code/btlfunc/colorbar/colorbar.h"
#include "code/scene_sub/coloredit.h"

// Colour numbers 0-41 are fixed colours, 42-46 the five custom colours a side may wear.
constexpr int32_t kColorCount = 47;

// The 47 colour records of a character from the colour bar store; null for a character without a
// colour table row.
const CColourBarStore::Slot* GetColourBarSlot(int32_t chara);
// A record's three swatch colours as 0xRRGGBB words.
std::array<uint32_t, 3> SwatchColours(const COLOUR_BAR_RECORD& record);

struct ColorListSide {
    int32_t side = 0;
    int32_t chara = 0;
    int32_t color = 0;
    std::array<uint8_t, kColorCount> available{};
    std::array<int32_t, kColorCount> list{};
    int32_t count = 0;
    int32_t position = 0;
    int32_t page = 0;
    int32_t lastPage = 1;
    int32_t pageFrames = 0;
    int32_t lastColor = -1;
    int32_t alpha = 0;
    int32_t fadeState = 0;  // 0 closed, 1 opening, 100 open, 255 closing
    int32_t stateFrames = 0;
    std::array<int32_t, 2> selectionWords{};
};

struct COLOR_LIST_PANEL {
    std::array<ColorListSide, 2> sides;
    COLOR_LIST_PANEL* self = nullptr;
};

void ResetColorList(COLOR_LIST_PANEL& panel);
void ResetColorSide(ColorListSide& side);
void ClearColorSelection(ColorListSide& side);
void ClearColorFlags(ColorListSide& side);
void SetColorFadeState(ColorListSide& side, int32_t state);
int32_t RebuildColorList(ColorListSide& side);
void UpdateColorList(COLOR_LIST_PANEL& panel);
void DrawColorList(const ColorListSide& side);
// The base colour a custom colour (42-46) of the character is built on; other colours are their own.
int32_t BaseColorOf(int32_t chara, int32_t color);
// The swatch picture colour chips are cut from: loaded at start-up and kept for the run; the chips
// draw nothing while it is missing.
bool LoadColorSwatchTexture();
void ReleaseColorSwatchTexture();
// A colour's chip: three swatch layers tinted with the three colours under the picture's frame, one
// cell of 64 pixels (`large`) or 32 centred on (x, y), fully opaque.
void DrawColorSwatches(bool large, int32_t x, int32_t y, const std::array<uint32_t, 3>& colours);
// The chip of a character's colour; custom colours show the colour they are built on. Nothing for a
// character without a colour table row or a colour outside the table.
void DrawCharaColorSwatches(bool large, int32_t x, int32_t y, int32_t chara, int32_t color);
// The panel's name line: "%03d  %s" or "Custom Color %d".
std::string ColorNameLine(int32_t chara, int32_t color);
