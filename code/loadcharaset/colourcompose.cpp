/*
 * Builds a palette for a character whose body parts draw on different standard palettes. FillLists
 * first obtains the indices each part owns, through a replaceable loader; Compose then copies the
 * base palette and overlays those indices from the other parts' palettes. Part colours must be set
 * and a palette set attached before Compose, which also moves that set's current selection.
 */
#include "code/loadcharaset/colourcompose.h"

namespace {

// Shared by every builder; while null, FillLists just empties the table.
ColourPartListLoader PartListLoader = nullptr;

}  // namespace

void SetColourPartListLoader(ColourPartListLoader loader) { PartListLoader = loader; }

void GetColorSlotData(const CHARA_COLOR_EDIT_DATA* data, int32_t chara, int32_t slot, int32_t out[8])
{
    for (int i = 0; i < 8; ++i) out[i] = 0;
    if (!data || chara < 0 || chara >= 64 || slot < 0 || slot >= 8) return;
    for (int i = 0; i < 8; ++i) out[i] = data->slots[chara][slot][i];
}

void ColorEditPaletteBuilder::Init()
{
    palettes_ = nullptr;
    Reset();
}

void ColorEditPaletteBuilder::Reset()
{
    for (Block& block : colourBlocks) block.fill(0);
    for (Block& block : secondBlocks) block.fill(0);
    partColours.fill(0);
    ClearLists();
}

void ColorEditPaletteBuilder::ClearLists()
{
    for (auto& table : lists) {
        for (auto& list : table) list.clear();
    }
}

bool ColorEditPaletteBuilder::AttachPalette(CCharaPalette* palettes)
{
    if (!palettes) return false;
    palettes_ = palettes;
    return true;
}

int32_t ColorEditPaletteBuilder::FillLists(int32_t chara, int32_t list)
{
    if (list < 0 || list >= kTables) return 1;
    auto& table = lists[static_cast<size_t>(list)];
    // Cleared before the loader runs, so old indices do not survive a missing loader.
    for (auto& part : table) part.clear();
    if (PartListLoader) PartListLoader(chara, list, table);
    table[0].clear();  // the base part takes the whole palette
    return 1;
}

bool ColorEditPaletteBuilder::Compose()
{
    if (!palettes_ || palettes_->GetCount() <= 0) return false;
    // SetPalette keeps the selection when the number is out of range, so a part colour outside
    // the set leaves the palette selected before.
    for (int t = 0; t < kTables; ++t) {
        palettes_->SetPalette(partColours[0], t);
        colourBlocks[t] = palettes_->GetRow(palettes_->GetNumber(), t);
        secondBlocks[t] = palettes_->GetRow(palettes_->GetNumber(), t + kTables);
    }
    for (int k = 1; k < kParts; ++k) {
        if (partColours[k] == partColours[0]) continue;
        for (int t = 0; t < kTables; ++t) {
            const auto& indices = lists[static_cast<size_t>(t)][static_cast<size_t>(k)];
            // Skipped before SetPalette, so a part without indices here does not move the
            // selection that a later refused number falls back on.
            if (indices.empty()) continue;
            palettes_->SetPalette(partColours[k], t);
            const Block& colours = palettes_->GetRow(palettes_->GetNumber(), t);
            const Block& seconds = palettes_->GetRow(palettes_->GetNumber(), t + kTables);
            for (const int32_t i : indices) {
                if (i < 0 || i >= 256) continue;
                // Parts run in ascending order, so where two lists share an index the later part's
                // colour wins.
                colourBlocks[t][i] = colours[i];
                secondBlocks[t][i] = seconds[i];
            }
        }
    }
    return true;
}
