// The parts the customise shops sell, one list per card layer, read at data initialisation from the
// layer's CSV (line 0 a heading; then id, name, kind keyword, price, pack number). The card plate
// menu shows the names of the parts set now from these lists.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "code/scene_sub/playercard/boardresources.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

struct CustomizeItemRow {
    int32_t index = 0;
    int32_t id = 0;
    const char* name = nullptr;  // into the list's file text
    int32_t kind = -1;           // position of the kind keyword in the layer's list; -1 none
    int32_t price = 0;
    int32_t pack = 0;
    D3DTEX_ST* thumbnail = nullptr;
};

struct CustomizeItemList {
    std::array<CustomizeItemRow, 256> rows{};
    uint32_t count = 0;
    std::optional<WholeFile> text;
};

CustomizeItemList& CustomizeItemListOf(PlayerBoardLayer layer);
// Each fills its list: rows until the first line lacking its id, name, kind, price or pack cell, at
// most 256; the row count (0 for a missing file).
uint32_t LoadCustomizeFrameList();
uint32_t LoadCustomizePanelList();
uint32_t LoadCustomizeCharaList();
uint32_t LoadCustomizeBaseList();
// The number of kind keywords of the layer (its shop shows this many categories besides "all").
int32_t CustomizeItemKindCount(PlayerBoardLayer layer);
// The name of the first row with the id; null when no row has it.
const char* FindCustomizeItemName(PlayerBoardLayer layer, int32_t id);
