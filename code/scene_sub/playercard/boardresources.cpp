/*
 * Loads the pictures of the four player board layers into one table per layer and finds them by
 * id. A layer's CSV list names the ids; each is turned into a picture path, loaded and entered,
 * and the table is then sorted because lookups use a binary search. The tables own their textures,
 * so a texture found in one is valid until that table is released or loaded again.
 * LoadPlateTexture also works without the tables and hands back a texture that no table holds.
 */
#include "code/scene_sub/playercard/boardresources.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {

struct BoardLayerFiles {
    const char* listPath;
    const char* pictureFormat;
};

// Frame, panel, character, base.
constexpr BoardLayerFiles kBoardLayerFiles[4] = {
    {"System/str_jp/FrameData.csv", "./grpdat/Customize/plate/fr_%04d"},
    {"System/str_jp/PanelData.csv", "./grpdat/Customize/plate/pa_%04d"},
    {"System/str_jp/CharaData.csv", "./grpdat/Customize/plate/ch_%04d"},
    {"System/str_jp/BaseData.csv", "./grpdat/Customize/plate/ba_%04d"},
};

PlayerBoardResourceTable g_boardTables[4];

using PlateLoader = D3DTEX_ST* (*)(int32_t id, bool fallback);
// Indexed by layer like kBoardLayerFiles, so both arrays must keep the same order.
constexpr PlateLoader kPlateLoaders[4] = {&LoadPlateTextureFr, &LoadPlateTexturePa, &LoadPlateTextureCh, &LoadPlateTextureBa};

// Moves id and texture together, so an entry never ends up with another id's picture. Equal
// indices are fine and change nothing.
void ExchangeBoardEntries(PlayerBoardResourceTable& table, int32_t a, int32_t b)
{
    CPlayerBoardResourceDataBase& first = table.entries[size_t(a)];
    CPlayerBoardResourceDataBase& second = table.entries[size_t(b)];
    const std::pair<int32_t, D3DTEX_ST*> held{first.id, first.texture};
    first.Set(second.id, second.texture);
    second.Set(held.first, held.second);
}

int32_t LoadBoardTable(PlayerBoardLayer layer)
{
    PlayerBoardResourceTable& table = PlayerBoardTableOf(layer);
    // Frees the textures of an earlier load before the entries are overwritten. It runs ahead of
    // the file read, so a missing or empty list leaves the table empty and returns 0.
    ReleasePlayerBoardTable(table);
    std::optional<WholeFile> file = ReadWholeFile(kBoardLayerFiles[int32_t(layer)].listPath);
    if (!file || file->size == 0) return 0;
    CCsvRowList rows(reinterpret_cast<char*>(file->data.get()), file->size);
    // Row 0 is skipped. Reading stops at the first row without a cell or when the table is full.
    for (size_t row = 1; row <= kPlayerBoardTableSize; ++row) {
        const char* cell = rows.GetCell(0, row);
        if (cell == nullptr) break;
        const int32_t id = std::atoi(cell);
        // No fallback picture here: an id whose file cannot be loaded still takes an entry, with a
        // null texture.
        table.entries[table.count].Set(id, kPlateLoaders[int32_t(layer)](id, false));
        ++table.count;
    }
    SortPlayerBoardResourceEntries(table, 0, kPlayerBoardTableSize - 1);
    return int32_t(table.count);
}

}  // namespace

void CPlayerBoardResourceDataBase::Release()
{
    if (texture != nullptr) ReleaseTexture(texture);
    // Dropping the pointer keeps a second Release from freeing the texture twice.
    texture = nullptr;
    Clear();
}

// The mask keeps the index within the four tables whatever value is cast to the layer type.
PlayerBoardResourceTable& PlayerBoardTableOf(PlayerBoardLayer layer) { return g_boardTables[int32_t(layer) & 3]; }

int32_t LoadPlayerBoardFrameTable() { return LoadBoardTable(PlayerBoardLayer::Frame); }
int32_t LoadPlayerBoardPanelTable() { return LoadBoardTable(PlayerBoardLayer::Panel); }
int32_t LoadPlayerBoardCharaTable() { return LoadBoardTable(PlayerBoardLayer::Chara); }
int32_t LoadPlayerBoardBaseTable() { return LoadBoardTable(PlayerBoardLayer::Base); }

bool LoadPlayerBoardResourceTables()
{
    LoadPlayerBoardFrameTable();
    LoadPlayerBoardPanelTable();
    LoadPlayerBoardCharaTable();
    // The return value speaks for the base table alone; the other three are loaded whatever their
    // count.
    return LoadPlayerBoardBaseTable() != 0;
}

void ReleasePlayerBoardTable(PlayerBoardResourceTable& table)
{
    for (uint32_t i = 0; i < table.count; ++i) table.entries[i].Release();
    table.count = 0;
}

void ReleasePlayerBoardResourceTables()
{
    for (PlayerBoardLayer layer : {PlayerBoardLayer::Frame, PlayerBoardLayer::Panel, PlayerBoardLayer::Chara, PlayerBoardLayer::Base})
        ReleasePlayerBoardTable(PlayerBoardTableOf(layer));
}

// Quicksort by ascending id over the inclusive range, with the leftmost id as pivot. For 30, 10,
// 40, 20 the scans stop at 40 and 20 and swap them, then cross; the pivot is exchanged with the
// last smaller id, giving 20, 10, 30, 40. The pivot's place is final and is left out of both
// recursive calls, so the ranges keep shrinking.
void SortPlayerBoardResourceEntries(PlayerBoardResourceTable& table, int32_t left, int32_t right)
{
    if (left >= right) return;
    const auto idAt = [&table](int32_t i) { return table.entries[size_t(i)].id; };
    const int32_t pivot = idAt(left);
    int32_t i = left;
    int32_t j = right + 1;
    while (true) {
        // The bound is tested before the id is read, so the scan cannot run past the range when
        // every id is smaller than the pivot.
        do ++i; while (i <= right && idAt(i) < pivot);
        do --j; while (j >= left && pivot < idAt(j));
        if (i >= j) break;
        ExchangeBoardEntries(table, i, j);
    }
    ExchangeBoardEntries(table, left, j);
    SortPlayerBoardResourceEntries(table, left, j - 1);
    SortPlayerBoardResourceEntries(table, j + 1, right);
}

// Needs the table sorted by ascending id. An empty table makes hi -1 and returns -1 at once; among
// equal ids it returns whichever the halving meets first.
int32_t FindPlayerBoardResourceIndex(const PlayerBoardResourceTable& table, int32_t id)
{
    int32_t lo = 0;
    int32_t hi = int32_t(table.count) - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t found = table.entries[size_t(mid)].id;
        if (found < id) lo = mid + 1;
        else if (found > id) hi = mid - 1;
        else return mid;
    }
    return -1;
}

// Null means either an unknown id or a listed id whose picture did not load. The table keeps
// ownership, so the caller must not release the result.
D3DTEX_ST* FindPlayerBoardResourceTexture(const PlayerBoardResourceTable& table, int32_t id)
{
    const int32_t index = FindPlayerBoardResourceIndex(table, id);
    if (index < 0 || uint32_t(index) >= table.count || index >= kPlayerBoardTableSize) return nullptr;
    return table.entries[size_t(index)].texture;
}

D3DTEX_ST* LoadPlateTexture(PlayerBoardLayer layer, int32_t id, bool fallback)
{
    // A negative id gives null even when a fallback is allowed.
    if (id < 0) return nullptr;
    const char* format = kBoardLayerFiles[int32_t(layer) & 3].pictureFormat;
    char path[64];
    std::snprintf(path, sizeof path, format, int(id));
    D3DTEX_ST* texture = LoadTextureFile(path);
    // The fallback is the layer's picture 0: a frame id of 12 tries fr_0012 and then fr_0000. If
    // that is missing too, the result is null.
    if (texture == nullptr && fallback) {
        std::snprintf(path, sizeof path, format, 0);
        texture = LoadTextureFile(path);
    }
    return texture;
}

D3DTEX_ST* LoadPlateTextureFr(int32_t id, bool fallback) { return LoadPlateTexture(PlayerBoardLayer::Frame, id, fallback); }
D3DTEX_ST* LoadPlateTexturePa(int32_t id, bool fallback) { return LoadPlateTexture(PlayerBoardLayer::Panel, id, fallback); }
D3DTEX_ST* LoadPlateTextureCh(int32_t id, bool fallback) { return LoadPlateTexture(PlayerBoardLayer::Chara, id, fallback); }
D3DTEX_ST* LoadPlateTextureBa(int32_t id, bool fallback) { return LoadPlateTexture(PlayerBoardLayer::Base, id, fallback); }
