/*
 * Reads the four part CSV files into fixed lists of rows and answers lookups on them. The public
 * loaders share one routine, which takes the path and the kind keywords from a table indexed by
 * the layer value. Each list keeps its whole file text, because the row names point into it.
 * Loading a layer again replaces that text, so a name fetched earlier must not be used after a
 * reload.
 */
#include "code/scene_sub/playercard/customizeitems.h"

#include <cstdlib>
#include <cstring>

#include "code/toolfunc/csvrowlist.h"

namespace {

struct ItemListFile {
    const char* path;
    std::array<const char*, 3> keywords;  // kinds 0, 1, 2; null past the layer's last
};

// Frame, panel, character, base.
constexpr ItemListFile kItemListFiles[4] = {
    {"System/str_jp/FrameData.csv", {"fr_etc", nullptr, nullptr}},
    {"System/str_jp/PanelData.csv", {"pa_etc", "pa_sp1", nullptr}},
    {"System/str_jp/CharaData.csv", {"ch_ilu1", "ch_sd", "ch_cut1"}},
    {"System/str_jp/BaseData.csv", {"ba_etc", "ba_bg", nullptr}},
};

CustomizeItemList g_itemLists[4];

// For the character layer "ch_sd" gives 1; an unknown keyword gives -1 and its row is still kept.
int32_t ItemKind(const ItemListFile& file, const char* keyword)
{
    for (size_t k = 0; k < file.keywords.size(); ++k)
        if (file.keywords[k] != nullptr && std::strcmp(file.keywords[k], keyword) == 0) return int32_t(k);
    return -1;
}

uint32_t LoadItemList(PlayerBoardLayer layer)
{
    const ItemListFile& file = kItemListFiles[int32_t(layer)];
    CustomizeItemList& list = CustomizeItemListOf(layer);
    list.count = 0;
    list.text = ReadWholeFile(file.path);
    // The count is already 0 here, which hides rows left from an earlier load whose names pointed
    // into the replaced text.
    if (!list.text || list.text->size == 0) return 0;
    CCsvRowList rows(reinterpret_cast<char*>(list.text->data.get()), list.text->size);
    for (size_t line = 1; line <= list.rows.size(); ++line) {
        const char* id = rows.GetCell(0, line);
        const char* name = rows.GetCell(1, line);
        const char* kind = rows.GetCell(2, line);
        const char* price = rows.GetCell(3, line);
        const char* pack = rows.GetCell(4, line);
        if (id == nullptr || name == nullptr || kind == nullptr || price == nullptr || pack == nullptr) break;
        CustomizeItemRow& row = list.rows[list.count];
        row.index = int32_t(list.count);
        row.id = std::atoi(id);
        row.name = name;
        row.kind = ItemKind(file, kind);
        row.price = std::atoi(price);
        row.pack = std::atoi(pack);
        row.thumbnail = nullptr;
        ++list.count;
    }
    return list.count;
}

}  // namespace

// The mask keeps the index within the four lists.
CustomizeItemList& CustomizeItemListOf(PlayerBoardLayer layer) { return g_itemLists[int32_t(layer) & 3]; }

uint32_t LoadCustomizeFrameList() { return LoadItemList(PlayerBoardLayer::Frame); }
uint32_t LoadCustomizePanelList() { return LoadItemList(PlayerBoardLayer::Panel); }
uint32_t LoadCustomizeCharaList() { return LoadItemList(PlayerBoardLayer::Chara); }
uint32_t LoadCustomizeBaseList() { return LoadItemList(PlayerBoardLayer::Base); }

int32_t CustomizeItemKindCount(PlayerBoardLayer layer)
{
    int32_t count = 0;
    for (const char* keyword : kItemListFiles[int32_t(layer)].keywords)
        if (keyword != nullptr) ++count;
    return count;
}

const char* FindCustomizeItemName(PlayerBoardLayer layer, int32_t id)
{
    const CustomizeItemList& list = CustomizeItemListOf(layer);
    for (uint32_t i = 0; i < list.count; ++i)
        if (list.rows[i].id == id) return list.rows[i].name;
    return nullptr;
}
