/*
 * Turns the three extras lists into a name map and a table of gallery items, then works out which
 * items are open. LoadGalleryLists must run before ApplyGalleryUnlockRules, or no item can follow
 * another through its key. The item table has one slot per row of the list, so a row number is
 * also a slot number. The rules read the counters and the name map, and write their outcome as
 * flags in the system save data.
 */
#include "code/scene/gallery/gallerycatalogue.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/ending/endingbook.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

constexpr const char* kGalleryListPath = "./System/str_jp/GalleryList.csv";
constexpr const char* kSoundListPath = "./System/str_jp/SoundList.csv";
constexpr const char* kWinnerDemoListPath = "./System/str_jp/WinnerDemoList.csv";
// The last slot of the 5,120 items; rows beyond it are not read.
constexpr int32_t kLastRow = 5119;
constexpr int32_t kUnlockedFamily = 0, kSeenFamily = 1;

// The position of a key is its category number. The scene compares these numbers and uses the keys
// in file names, so the order must not change.
constexpr std::array<const char*, kGalleryCategoryCount> kCategoryKeys = {
    "main", "movie", "csel", "talk", "aced", "sd", "web", "dot", "voice", "bgm", "windemo", "end"};

GalleryNameMap g_names;

uint32_t NoCounter(int32_t) { return 0; }
uint32_t CharaClears(int32_t chara) { return GetCharaClearCount(chara); }
// No pointer in here is ever null, so the rules call them unchecked.
GalleryCounterSources g_counters{&CharaClears, &GetTotalClearCount, &NoCounter};

// A whole decimal number in a cell; false for a missing cell or one that is not a number.
bool GalleryCatalogueReadNumber(const CCsvTable& table, size_t column, size_t row, int32_t& out)
{
    const char* cell = table.GetCell(column, row);
    if (cell == nullptr) return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(cell, &end, 10);
    // The cell must begin with a number; text after it is ignored, so "12x" reads as 12. errno
    // catches values too big for long, the range test those too big for 32 bits where long is
    // wider. On failure out keeps its old value.
    if (end == cell || errno != 0 || value < INT32_MIN || value > INT32_MAX) return false;
    out = int32_t(value);
    return true;
}

// Where one list keeps its columns, counted from 0, and how its numbers map into the shared flag
// space.
struct NameListLayout {
    const char* path;
    size_t firstRow, presentColumn, registeredColumn, keyColumn, flagColumn, nameColumn;
    int32_t (*flagOf)(int32_t number);
};

int32_t SameFlag(int32_t n) { return n; }
// Sounds fill two ranges around the winner demos: number 1023 becomes flag 2047, and number 1024
// jumps to 3072, which leaves 2048 to 3071 for demos 0 to 1023.
int32_t SoundFlag(int32_t n) { return n < 1024 ? n + 1024 : n + 2048; }
int32_t WinnerDemoFlag(int32_t n) { return n + 2048; }

void AddNames(const NameListLayout& list)
{
    CCsvTable table;
    if (!table.Open(list.path)) return;
    const size_t rows = table.GetRowCount();
    for (size_t r = list.firstRow; r < rows && r <= size_t(kLastRow); ++r) {
        if (table.GetCell(list.presentColumn, r) == nullptr) continue;
        const char* registered = table.GetCell(list.registeredColumn, r);
        // Only the exact text "1" registers a row; "01" or a missing cell does not.
        if (registered == nullptr || std::strcmp(registered, "1") != 0) continue;
        const char* key = table.GetCell(list.keyColumn, r);
        int32_t number = 0;
        if (key == nullptr) continue;
        if (!GalleryCatalogueReadNumber(table, list.flagColumn, r, number)) {
            LogDataError("LoadGalleryLists", __LINE__, "%s row %zu: no flag number, not registered", list.path, r);
            continue;
        }
        const char* name = table.GetCell(list.nameColumn, r);
        // The first registration of a key decides its flag.
        g_names.emplace(key, GalleryNameEntry{list.flagOf(number), name != nullptr ? name : ""});
    }
}

int32_t CategoryOf(const char* key)
{
    for (int32_t i = 0; i < kGalleryCategoryCount; ++i)
        if (std::strcmp(kCategoryKeys[size_t(i)], key) == 0) return i;
    return -1;
}

}  // namespace

const std::array<const char*, kGalleryCategoryCount>& GalleryCategoryKeys()
{
    return kCategoryKeys;
}

const GalleryNameMap& GetGalleryNameMap()
{
    return g_names;
}

bool LoadGalleryLists()
{
    g_names.clear();
    // The order is a priority: a key found in the gallery list keeps that flag even when the sound
    // list registers it again. The gallery list has one header row, the other two have two.
    const NameListLayout lists[] = {
        {kGalleryListPath, 1, 0, 12, 10, 9, 3, &SameFlag},
        {kSoundListPath, 2, 1, 10, 3, 2, 4, &SoundFlag},
        {kWinnerDemoListPath, 2, 1, 9, 4, 3, 5, &WinnerDemoFlag},
    };
    for (const NameListLayout& list : lists) AddNames(list);
    return true;
}

bool IsUnlockedByName(const std::string& key)
{
    if (key.empty()) return false;
    const auto it = g_names.find(key);
    return it != g_names.end() && IsGalleryUnlocked(it->second.flagIndex);
}

int32_t LoadGalleryItems(std::vector<GALLERY_ITEM>& items)
{
    // Every slot is reset first, so nothing of an earlier load survives. Slot 0 stands for the
    // header row and is never an item.
    items.assign(size_t(kGalleryItemCount), GALLERY_ITEM{});
    for (int32_t i = 0; i < kGalleryItemCount; ++i) items[size_t(i)].index = i;
    items[0].index = -1;
    CCsvTable table;
    const bool readable = table.Open(kGalleryListPath);
    int32_t made = 0;
    // The loop runs over all slots, not just the rows present: a missing row, or a list that did
    // not open, gives a null key and an empty slot.
    for (int32_t r = 1; r <= kLastRow; ++r) {
        GALLERY_ITEM& item = items[size_t(r)];
        const char* key = readable ? table.GetCell(0, size_t(r)) : nullptr;
        if (key == nullptr) {
            item.index = -1;
            continue;
        }
        item.category = CategoryOf(key);
        bool complete = item.category >= 0;
        const size_t row = size_t(r);
        // The chain stops at the first column that fails, so a refused record may be half filled;
        // it is replaced by a default one, whose index is -1.
        complete = complete && GalleryCatalogueReadNumber(table, 1, row, item.number) && GalleryCatalogueReadNumber(table, 2, row, item.cell) &&
                   GalleryCatalogueReadNumber(table, 4, row, item.pages) && GalleryCatalogueReadNumber(table, 5, row, item.hiddenTitle) &&
                   GalleryCatalogueReadNumber(table, 7, row, item.unlockKind) && GalleryCatalogueReadNumber(table, 8, row, item.unlockParameter) &&
                   GalleryCatalogueReadNumber(table, 9, row, item.flagIndex);
        if (!complete) {
            LogDataError("LoadGalleryItems", __LINE__, "GalleryList.csv row %d: unknown category or missing number, left empty", r);
            item = GALLERY_ITEM{};
            continue;
        }
        item.hiddenTitle = item.hiddenTitle != 0 ? 1 : 0;
        if (const char* title = table.GetCell(3, row)) item.title = title;
        // This column is optional: when it cannot be read the value stays 0 and the row is kept.
        GalleryCatalogueReadNumber(table, 6, row, item.column6);
        if (const char* name = table.GetCell(10, row)) item.nameKey = name;
        const char* registered = table.GetCell(12, row);
        item.registered = registered != nullptr && std::strcmp(registered, "1") == 0 ? 1 : 0;
        if (!GalleryCatalogueReadNumber(table, 13, row, item.charaCheck)) item.charaCheck = 0;
        // With a check value of 1 the item's number is also a character id. The sign is tested
        // before the cast, since a negative number would turn into a huge id.
        const bool present = item.charaCheck != 1 || (item.number >= 0 && IsCharaSelectableNow(uint32_t(item.number)) &&
                                                      IsCharaEntryAllowed(uint32_t(item.number)));
        if (!present) {
            item.index = -1;
            continue;
        }
        char prefix[256];
        // Category "main" with number 1 gives "./grpdat/Gallery/main/001_"; the scene adds the
        // two-digit page.
        std::snprintf(prefix, sizeof prefix, "./grpdat/Gallery/%s/%03d_", key, item.number);
        item.pathPrefix = prefix;
        ++made;
    }
    return made;
}

void ApplyGalleryUnlockRules(std::vector<GALLERY_ITEM>& items)
{
    for (GALLERY_ITEM& item : items) {
        if (item.index == -1) continue;
        bool unlock = false;
        switch (item.unlockKind) {
        // Kind 1 has no case here: such an item is bought with points in the scene, which sets the
        // flag itself.
        case 0: unlock = true; break;
        // A negative parameter is raised to 0 before the cast; otherwise it would ask for billions
        // of clears.
        case 2: unlock = g_counters.totalClears() >= uint32_t(std::max(item.unlockParameter, 0)); break;
        case 3: unlock = g_counters.playRecord(item.unlockParameter) >= 1; break;
        // Character ids 0 to 27 count; the range is tested before the counter is called.
        case 4: unlock = item.unlockParameter >= 0 && item.unlockParameter < 28 && g_counters.charaClears(item.unlockParameter) >= 1; break;
        default: break;
        }
        // An unregistered row opens when the entry that owns its key is open. Flags set earlier in
        // this pass count already, so a row that stands before its owner opens one pass later.
        if (item.registered != 1 && IsUnlockedByName(item.nameKey)) unlock = true;
        // Flags are only set here, never cleared, so an item once open stays open when its rule no
        // longer holds.
        if (unlock) SetGalleryUnlocked(item.flagIndex);
        // Voice, music and winner demo items are marked seen even while they are locked.
        if (item.category >= 8 && item.category <= 10) SetGallerySeen(item.flagIndex);
    }
}

void SetGalleryUnlocked(int32_t index)
{
    if (index >= 0 && index < kGalleryFlagCount) GetSystemSaveData().SetGalleryFlag(kUnlockedFamily, uint32_t(index));
}

void SetGallerySeen(int32_t index)
{
    if (index >= 0 && index < kGalleryFlagCount) GetSystemSaveData().SetGalleryFlag(kSeenFamily, uint32_t(index));
}

bool IsGalleryUnlocked(int32_t index)
{
    return index >= 0 && index < kGalleryFlagCount && GetSystemSaveData().GetGalleryFlag(kUnlockedFamily, uint32_t(index)) != 0;
}

bool IsGallerySeen(int32_t index)
{
    return index >= 0 && index < kGalleryFlagCount && GetSystemSaveData().GetGalleryFlag(kSeenFamily, uint32_t(index)) != 0;
}

void SetGalleryCounterSources(const GalleryCounterSources& sources)
{
    g_counters.charaClears = sources.charaClears != nullptr ? sources.charaClears : &CharaClears;
    g_counters.totalClears = sources.totalClears != nullptr ? sources.totalClears : &GetTotalClearCount;
    g_counters.playRecord = sources.playRecord != nullptr ? sources.playRecord : &NoCounter;
}
