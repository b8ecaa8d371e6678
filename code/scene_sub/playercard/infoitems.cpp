/*
 * Loads the info line entries from their CSV file into one table and hands them out by index. The
 * entries hold pointers into the file text kept beside them, so a reload makes all texts fetched
 * before it invalid.
 */
#include "code/scene_sub/playercard/infoitems.h"

#include <memory>

#include "code/savedata/systemsavedata.h"
#include "code/toolfunc/csvrowlist.h"

namespace {

PlayerInfoItemTableData& InfoItemTableData()
{
    // Created on first use and not freed, so the table's address stays the same until the program
    // ends.
    static auto* table = new PlayerInfoItemTableData();
    return *table;
}

}  // namespace

uint32_t LoadPlayerInfoItemTable()
{
    PlayerInfoItemTableData& table = InfoItemTableData();
    table.count = 0;
    table.entries.fill(PlayerInfoItem{});
    table.text = ReadWholeFile("System/str_jp/CustomizePlayerInfoItemText.csv");
    if (!table.text || table.text->size == 0) return 0;
    CCsvRowList rows(reinterpret_cast<char*>(table.text->data.get()), table.text->size);
    for (size_t line = 1; line < rows.GetRowCount() && table.count < kPlayerInfoItemCapacity; ++line) {
        const char* list = rows.GetCell(0, line);
        // Stopping instead of skipping keeps entry n equal to line n + 1, which stored choices
        // rely on.
        if (list == nullptr) break;
        PlayerInfoItem& item = table.entries[table.count++];
        item.listText = list;
        item.text1 = rows.GetCell(1, line);
        item.label = rows.GetCell(2, line);
        item.format = rows.GetCell(3, line);
        item.group = 0;
    }
    return table.count;
}

const PlayerInfoItem* GetPlayerInfoItem(uint32_t index)
{
    const PlayerInfoItemTableData& table = InfoItemTableData();
    return index < table.count ? &table.entries[index] : nullptr;
}

uint8_t GetInfoLineChoice(int32_t line)
{
    return GetSystemSaveData().GetSettingByte(line);
}
