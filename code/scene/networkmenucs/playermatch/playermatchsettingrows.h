// The rows of the player-match setting menus as their setting lists hold them: each row's label
// and option texts come from one row of the menu's text table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CNetworkConfigItemList;
class CNetworkTextTable;

struct PlayerMatchSettingRow {
    enum : int32_t { kOptions = 0, kStartRow = 1, kTextRow = 2 };
    int32_t kind = kOptions;
    int32_t textRow = 0;        // the text table row: cell 0 the label, cells 1.. the options
    int32_t count = 0;          // options of a kOptions row
    int32_t defaultOption = 0;
    int32_t value = 0;          // the caller value the drawing receives
    int32_t valueCount = 0;     // option values, when the options stand for other values
    std::array<int32_t, 4> values{};
};

// Clears the list and adds the rows: a start row has no options, a text row one empty option
// (the text shown there) of value 1; both are decided with confirm, the option rows are not.
template <size_t N>
void BuildPlayerMatchSettingRows(CNetworkConfigItemList& list, const CNetworkTextTable& texts,
                                 const std::array<PlayerMatchSettingRow, N>& rows);
void AddPlayerMatchSettingRow(CNetworkConfigItemList& list, const CNetworkTextTable& texts,
                              const PlayerMatchSettingRow& row);

template <size_t N>
void BuildPlayerMatchSettingRows(CNetworkConfigItemList& list, const CNetworkTextTable& texts,
                                 const std::array<PlayerMatchSettingRow, N>& rows)
{
    list.Clear();
    for (const PlayerMatchSettingRow& row : rows) AddPlayerMatchSettingRow(list, texts, row);
}

// A remembered option put back on a row; one outside the row's options leaves the row as it is.
void RestoreSettingOption(CNetworkConfigItemList& list, int32_t item, int32_t option);
// The list has finished closing (or was never opened): its rows have slid out.
[[nodiscard]] bool IsSettingListClosed(const CNetworkConfigItemList& list);
