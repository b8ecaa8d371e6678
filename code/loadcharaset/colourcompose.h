// The colour composition of the colour edit: eight part palette numbers over one palette source;
// each part that differs from part 0 brings its own colours for the colour indexes listed for it.
// The part lists come from the colour-edit information; until that is read, no part lists any
// index and a composition is part 0's palette.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "code/loadcharaset/charapalette.h"

// The player's edited colours: eight palette numbers per slot, eight slots per character 0-63.
struct CHARA_COLOR_EDIT_DATA {
    int32_t slots[64][8][8] = {};
};
// The slot's eight palette numbers; all 0 for a character or slot out of range or without data.
void GetColorSlotData(const CHARA_COLOR_EDIT_DATA* data, int32_t chara, int32_t slot, int32_t out[8]);

struct COLOUR_COMPOSITION {
    using PartLists = std::array<std::array<std::vector<uint8_t>, 8>, 8>;  // [part][row]

    int32_t parts[8] = {};
    CCharaPalette* source = nullptr;
    PartLists lists;
    CCharaPalette::Row rows[16] = {};

    void Init();
    // The part lists of a character (0-63; above that the default table) and variant 0-3.
    void LoadPartLists(int32_t chara, int variant);
    void Compose();
};

// Where the colour-edit information supplies part lists (null: none).
using ColourPartListLoader = void (*)(int32_t chara, int variant, COLOUR_COMPOSITION::PartLists& lists);
void SetColourPartListLoader(ColourPartListLoader loader);
