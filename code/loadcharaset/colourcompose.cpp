#include "code/loadcharaset/colourcompose.h"

namespace {

ColourPartListLoader PartListLoader = nullptr;

// Reads a row through the palette's current number and row, as the colour edit does: the
// palette is left at the last number and variant read.
const CCharaPalette::Row& ReadThrough(CCharaPalette& palette, int32_t number, int variant, bool alternate)
{
    palette.SetPalette(number, variant);
    return palette.GetRow(palette.GetNumber(), palette.GetCurrentRow() + (alternate ? 8 : 0));
}

}  // namespace

void SetColourPartListLoader(ColourPartListLoader loader) { PartListLoader = loader; }

void GetColorSlotData(const CHARA_COLOR_EDIT_DATA* data, int32_t chara, int32_t slot, int32_t out[8])
{
    for (int i = 0; i < 8; ++i) out[i] = 0;
    if (!data || chara < 0 || chara >= 64 || slot < 0 || slot >= 8) return;
    for (int i = 0; i < 8; ++i) out[i] = data->slots[chara][slot][i];
}

void COLOUR_COMPOSITION::Init()
{
    for (auto& part : lists) {
        for (auto& row : part) row.clear();
    }
    for (auto& row : rows) row.fill(0);
}

void COLOUR_COMPOSITION::LoadPartLists(int32_t chara, int variant)
{
    if (PartListLoader) PartListLoader(chara, variant, lists);
}

void COLOUR_COMPOSITION::Compose()
{
    if (!source) return;
    for (int r = 0; r < 8; ++r) {
        rows[r] = ReadThrough(*source, parts[0], r, false);
        rows[r + 8] = ReadThrough(*source, parts[0], r, true);
    }
    for (int p = 1; p < 8; ++p) {
        if (parts[p] == parts[0]) continue;
        for (int r = 0; r < 8; ++r) {
            const auto& indexes = lists[static_cast<size_t>(p)][static_cast<size_t>(r)];
            if (indexes.empty()) continue;
            const CCharaPalette::Row main = ReadThrough(*source, parts[p], r, false);
            const CCharaPalette::Row alt = ReadThrough(*source, parts[p], r, true);
            for (const uint8_t k : indexes) {
                rows[r][k] = main[k];
                rows[r + 8][k] = alt[k];
            }
        }
    }
}
