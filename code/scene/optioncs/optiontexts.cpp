/*
 * Keeps captions and help texts in two tables behind bounds-checked lookups that give null for
 * whatever is not there. The usable help rows are counted once at load, while a caption row's
 * cells are counted again on every lookup.
 */
#include "code/scene/optioncs/optiontexts.h"

#include "code/scene/frontend/frontendtables.h"
#include "code/toolfunc/csvrowlist.h"

namespace {

CCsvTable& TextTable()
{
    static CCsvTable table;
    return table;
}

CCsvTable& HelpTable()
{
    static CCsvTable table;
    return table;
}

int32_t g_helpCount = 0;

}  // namespace

bool LoadOptionTexts()
{
    TextTable().Close();
    return TextTable().Open(kOptionTextFile);
}

bool LoadOptionHelpTexts()
{
    CCsvTable& table = HelpTable();
    table.Close();
    g_helpCount = 0;
    const bool ok = table.Open(kOptionHelpFile);
    // Filling stops at the first missing or empty row.
    while (g_helpCount < kOptionHelpTexts && table.GetCell(0, size_t(g_helpCount)) != nullptr) ++g_helpCount;
    return ok;
}

void ReleaseOptionTexts()
{
    TextTable().Close();
    HelpTable().Close();
    g_helpCount = 0;
}

int32_t GetOptionTextCellCount(int32_t row)
{
    if (row < 0 || row >= kOptionTextRows) return 0;
    int32_t count = 0;
    while (count < kOptionTextColumns && TextTable().GetCell(size_t(count), size_t(row)) != nullptr) ++count;
    return count;
}

const char* GetOptionText(int32_t row, int32_t column)
{
    // The count ends at the first gap: with cells 0, 1 and 3 filled it is 2, so column 3 gives
    // null. GetCell takes the column before the row, the reverse of this function.
    if (column < 0 || column >= GetOptionTextCellCount(row)) return nullptr;
    return TextTable().GetCell(size_t(column), size_t(row));
}

const char* GetOptionHelpText(int32_t index)
{
    if (index < 0 || index >= g_helpCount) return nullptr;
    return HelpTable().GetCell(0, size_t(index));
}
