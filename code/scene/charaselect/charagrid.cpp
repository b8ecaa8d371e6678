/*
 * Walks and searches the character table's select grid and keeps one cursor per side, along with
 * the generator behind the random pick. Cells are read from the table on each call, so a released
 * table simply gives an empty grid. Cursors are plain indexes, row * columns + column, and mean
 * something only for the column count they were made with.
 */
#include "code/scene/charaselect/charagrid.h"

#include <vector>

#include "code/loadcharaset/btlcharatbl.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"

namespace {

CRandomGenerator g_random;
int32_t g_cursors[2] = {};

// A character the cursor may stop on: a living table entry with a short name that can be chosen.
bool IsGridChara(int32_t chara)
{
    if (chara < 0) return false;
    const BTL_CHARA_ENTRY* entry = GetBtlCharaTable().GetLiving(uint32_t(chara));
    return entry != nullptr && !entry->name_short.empty() && IsCharaSelectable(uint32_t(chara));
}

// Enough for moves of one cell: a step past either end lands on the opposite end, and anything
// further out is not carried over as a remainder.
int32_t Wrap(int32_t value, int32_t count)
{
    if (value >= count) return 0;
    if (value < 0) return count - 1;
    return value;
}

}  // namespace

CRandomGenerator& GetCharaSelectRandom()
{
    return g_random;
}

int32_t& CharaSelectCursor(int32_t side)
{
    return g_cursors[side == 1 ? 1 : 0];
}

bool MoveCharaGridCursor(int32_t direction, int32_t& cursor)
{
    const CBtlCharaTable& table = GetBtlCharaTable();
    const int32_t columns = table.GetColumnCount();
    const int32_t rows = table.GetRowCount();
    int32_t dRow = 0, dColumn = 0;
    switch (direction) {
    case 2: dRow = 1; break;
    case 8: dRow = -1; break;
    case 4: dColumn = -1; break;
    case 6: dColumn = 1; break;
    default: return false;
    }
    if (columns <= 0 || rows <= 0) return false;
    // With 3 columns, cursor 5 is column 2 of row 1.
    int32_t column = cursor % columns;
    int32_t row = cursor / columns;
    const int32_t start = cursor;
    // At most one full lap: the walk comes back to the start cell at the latest.
    for (int32_t step = 0; step < rows * columns; ++step) {
        row = Wrap(row + dRow, rows);
        column = Wrap(column + dColumn, columns);
        const int32_t cell = table.GetSelectCell(row, column);
        // The start cell ends the walk even when it could not be chosen itself, which is how a
        // line with no other stop reports no move.
        if (row * columns + column == start || cell == kRandomCell || IsGridChara(cell)) break;
    }
    cursor = row * columns + column;
    return cursor != start;
}

int32_t FindCharaGridCell(int32_t chara, int32_t* column, int32_t* row)
{
    const CBtlCharaTable& table = GetBtlCharaTable();
    const int32_t columns = table.GetColumnCount();
    for (int32_t r = 0; r < table.GetRowCount(); ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            if (table.GetSelectCell(r, c) != chara) continue;
            if (column != nullptr) *column = c;
            if (row != nullptr) *row = r;
            return r * columns + c;
        }
    }
    return -1;
}

int32_t SetSideCursorToChara(int32_t side, int32_t chara)
{
    int32_t& cursor = CharaSelectCursor(side);
    if (chara >= 0 && IsCharaEntryValid(uint32_t(chara)) && IsCharaSelectable(uint32_t(chara))) {
        const int32_t cell = FindCharaGridCell(chara, nullptr, nullptr);
        if (cell >= 0) {
            cursor = cell;
            return chara;
        }
    }
    // The fallback number is returned even if it has no cell; only the cursor then drops to cell
    // 0.
    const int32_t fallback = side != 0 ? 1 : 0;
    const int32_t cell = FindCharaGridCell(fallback, nullptr, nullptr);
    cursor = cell >= 0 ? cell : 0;
    return fallback;
}

int32_t PickRandomChara(int32_t excluded)
{
    const CBtlCharaTable& table = GetBtlCharaTable();
    std::vector<int32_t> candidates;
    for (int32_t r = 0; r < table.GetRowCount(); ++r) {
        for (int32_t c = 0; c < table.GetColumnCount(); ++c) {
            const int32_t chara = table.GetSelectCell(r, c);
            if (chara < 0 || chara == kRandomCell || chara == excluded) continue;
            const BTL_CHARA_ENTRY* entry = table.GetValid(uint32_t(chara));
            // Stricter than the cursor walk: a character marked norandom can be stopped on by hand
            // but is not drawn here.
            if (entry == nullptr || entry->unselect != 0 || entry->norandom != 0) continue;
            if (!IsCharaSelectable(uint32_t(chara))) continue;
            candidates.push_back(chara);
        }
    }
    if (candidates.empty()) return 0;
    // Candidates are gathered per cell, so a character standing in two cells is twice as likely to
    // come up.
    return candidates[size_t(g_random.Next() % int32_t(candidates.size()))];
}
