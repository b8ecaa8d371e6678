/*
 * Helpers for the setting lists: they turn a row description and its texts into a list item, put a
 * remembered option back, and tell whether a list is closed.
 */
#include "code/scene/networkmenucs/playermatch/playermatchsettingrows.h"

#include <string>
#include <vector>

#include "code/scene/networkmenucs/matching/networkconfigitemlist.h"
#include "code/scene/networkmenucs/resources/tables/netmenutexttables.h"

// Cell 0 of the text row is the label and the options follow from cell 1, so a count of 3 reads
// cells 1 to 3. A text row gets one empty option with value 1; other kinds without options pass
// empty lists.
void AddPlayerMatchSettingRow(CNetworkConfigItemList& list, const CNetworkTextTable& texts,
                              const PlayerMatchSettingRow& row)
{
    std::vector<std::string> options;
    std::vector<int32_t> values;
    if (row.kind == PlayerMatchSettingRow::kTextRow) {
        options.emplace_back();
        values.push_back(1);
    } else if (row.kind == PlayerMatchSettingRow::kOptions) {
        for (int32_t o = 0; o < row.count; ++o) options.emplace_back(texts.Text(row.textRow, 1 + o));
        values.assign(row.values.begin(), row.values.begin() + row.valueCount);
    }
    list.AddItem(texts.Text(row.textRow, 0), options, values, row.defaultOption, row.value,
                 row.kind != PlayerMatchSettingRow::kOptions);
}

void RestoreSettingOption(CNetworkConfigItemList& list, int32_t item, int32_t option)
{
    CNetworkConfigItem* row = list.Item(item);
    // An option outside the row's inclusive range is ignored and the row keeps its current one.
    if (row == nullptr || option < row->lowest || option > row->highest) return;
    row->optionIndex = option;
}

bool IsSettingListClosed(const CNetworkConfigItemList& list)
{
    return list.state == CNetworkConfigItemList::kClosed || list.state == CNetworkConfigItemList::kIdle;
}
