// The main menu's item table: row 0 is a header, rows 1 to 24 are items. Cells: 0 text, 1
// placement id (a top-level item's position, or group x 100 + index for a sub-item), 2 label
// image, 3 voice number (-1 when missing). Reading stops at the first row with an empty first
// cell or without cell 1 or 2; the last row read closes the table and is neither shown nor
// reachable.
#include "code/scene/mainmenu/mainmenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

void MainMenuItems::Clear()
{
    *this = MainMenuItems{};
    rowId.fill(-1);
    rowImage.fill(-1);
    rowVoice.fill(-1);
    topRow.fill(-1);
    topImage.fill(-1);
    for (auto& group : subRow) group.fill(-1);
    for (auto& group : subImage) group.fill(-1);
}

int32_t MainMenuItems::FindRow(int32_t id) const
{
    for (int32_t row = 0; row < rowCount && row < kMainMenuRows; ++row)
        if (rowId[size_t(row)] == id) return row;
    return -1;
}

bool LoadMainMenuItems(const char* path, MainMenuItems& items)
{
    items.Clear();
    std::optional<WholeFile> file = ReadWholeFile(path);
    if (!file) return false;
    CCsvRowList rows(reinterpret_cast<char*>(file->data.get()), file->size);
    int32_t read = 0;
    int32_t tops = 0;
    for (int32_t row = 0; row < kMainMenuRows; ++row) {
        const size_t fileRow = size_t(row) + 1;
        const char* text = rows.GetCell(0, fileRow);
        const char* id = rows.GetCell(1, fileRow);
        const char* image = rows.GetCell(2, fileRow);
        // The row count is that of the rows read, however reading stopped (a full table or a row
        // without an id or image included), so such tables still show their items.
        if (text == nullptr || id == nullptr || image == nullptr) break;
        const char* voice = rows.GetCell(3, fileRow);
        const size_t r = size_t(row);
        items.itemText[r] = text;
        items.rowId[r] = std::atoi(id);
        items.rowImage[r] = std::atoi(image);
        items.rowVoice[r] = voice != nullptr ? std::atoi(voice) : -1;
        const int32_t placement = items.rowId[r];
        if (placement >= 0 && placement < 100) {
            if (placement < kMainMenuTopSlots) {
                items.topRow[size_t(placement)] = row;
                items.topImage[size_t(placement)] = items.rowImage[r];
                items.rowShown[r] = 1;
            } else {
                std::fprintf(stderr, "%s: row %d: position %d lies outside the menu; not shown\n", path, row + 1,
                             placement);
            }
            ++tops;
        } else if (placement >= 100) {
            const int32_t group = placement / 100;
            const int32_t index = placement % 100;
            if (group < kMainMenuTopSlots && index < kMainMenuSubSlots && group + index < kMainMenuSubSlots) {
                items.subRow[size_t(group)][size_t(index)] = row;
                items.subImage[size_t(group)][size_t(index)] = items.rowImage[r];
                items.subCount[size_t(group)] = std::max(items.subCount[size_t(group)], index + 1);
                items.rowShown[r] = 1;
                ++items.subTotal;
            } else {
                std::fprintf(stderr, "%s: row %d: sub-item %d lies outside the menu; not shown\n", path, row + 1,
                             placement);
            }
        }
        ++read;
    }
    // The closing row: the last one read is neither shown nor reachable.
    items.rowCount = read > 0 ? read - 1 : 0;
    items.topCount = tops > 0 ? tops - 1 : 0;
    if (read > 0) {
        const size_t last = size_t(read - 1);
        items.rowShown[last] = 0;
        if (items.rowId[last] >= 0 && items.rowId[last] < kMainMenuTopSlots)
            items.topRow[size_t(items.rowId[last])] = -1;
        items.rowId[last] = -1;
    }
    return true;
}
