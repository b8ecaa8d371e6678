// The palette composer of the colour edit. A colour record names, for each of eight body parts of
// a character, the standard palette that part takes its colours from. The composer copies the
// base palette (part 0) whole and then, for every part that uses another palette, copies that
// palette's colours at the palette indices the colour-edit information lists for the part.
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

// Where the colour-edit information supplies the lists: list `list` (0-3) of part record k
// (1-7) of character `chara` into partLists[k]; partLists[0] stays unused. Null: no lists.
using ColourPartListLoader = void (*)(int32_t chara, int32_t list, std::array<std::vector<int32_t>, 8>& partLists);
void SetColourPartListLoader(ColourPartListLoader loader);

// One composed palette: colour tables 0-7 and their second tables, built from a colour record
// over a character's palette set.
class ColorEditPaletteBuilder {
public:
    static constexpr int kTables = 8;
    static constexpr int kParts = 8;
    using Block = CCharaPalette::Row;
    // List (table t, part k): the palette indices of part k in colour table t.
    using IndexLists = std::array<std::array<std::vector<int32_t>, kParts>, kTables>;

    ColorEditPaletteBuilder() { Init(); }

    // Palette set null, blocks, part colours and lists cleared.
    void Init();
    // Blocks, part colours and lists cleared; the palette set stays.
    void Reset();
    void ClearLists();
    // False for a null set.
    bool AttachPalette(CCharaPalette* palettes);
    // List (table list, part k) := list `list` of part record k of the character, k = 1-7.
    int32_t FillLists(int32_t chara, int32_t list);
    // Builds the 16 blocks; false without a palette set or with an empty one.
    bool Compose();

    // Block i: colour tables 0-7, then second tables 0-7, in the order the sprite and palette
    // texture builders take them.
    [[nodiscard]] const Block& GetBlock(int i) const { return i < kTables ? colourBlocks[i & 7] : secondBlocks[i & 7]; }
    [[nodiscard]] CCharaPalette* GetPaletteSet() const { return palettes_; }

    std::array<int32_t, kParts> partColours{};
    IndexLists lists;
    std::array<Block, kTables> colourBlocks{};
    std::array<Block, kTables> secondBlocks{};

private:
    CCharaPalette* palettes_ = nullptr;
};
