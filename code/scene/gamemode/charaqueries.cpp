/*
 * Looks characters up in the character table and in the local side's selection, and turns a
 * negative index, a missing entry or a cell off the grid into null, 0 or -1, so callers can test
 * the result instead of the range.
 */
#include "code/scene/gamemode/charaqueries.h"

#include "code/btlfunc/info/btlstatus.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/loadcharaset/btlcharatbl.h"

bool SplitTagCharacter(int32_t chara, int32_t out[2])
{
    const BTL_CHARA_ENTRY* entry = chara >= 0 ? GetBtlCharaTable().GetLiving(uint32_t(chara)) : nullptr;
    if (entry != nullptr && entry->tag == 1) {
        out[0] = entry->tag_chara_no0;
        out[1] = entry->tag_chara_no1;
        return true;
    }
    // Only out[0] is written here; out[1] keeps the caller's value and means something only after
    // a true result.
    out[0] = chara;
    return false;
}

const BTL_CHARA_ENTRY* GetCharaEntry(int32_t index)
{
    return index >= 0 ? GetBtlCharaTable().GetValid(uint32_t(index)) : nullptr;
}

int32_t GetSelectedCharaNo()
{
    return GetPlayerSelect(GetBtlStatus().localSide & 1).chara;
}

int32_t GetSelectedCharaPartFlag(int32_t kind)
{
    if (kind == 1) return 2;
    const BTL_CHARA_ENTRY* entry = GetCharaEntry(GetSelectedCharaNo());
    return entry != nullptr && entry->CPartFlag != 0 ? 1 : 0;
}

int32_t GetGridCell(int32_t cell)
{
    const CBtlCharaTable& table = GetBtlCharaTable();
    const int32_t columns = table.GetColumnCount();
    // Cells run row by row: with two columns and two rows, cell 3 is row 1, column 1, while cell 4
    // falls in row 2 and gives -1. The column test comes first because it guards the division.
    if (columns <= 0 || cell < 0 || cell / columns >= table.GetRowCount()) return -1;
    return table.GetSelectCell(cell / columns, cell % columns);
}
