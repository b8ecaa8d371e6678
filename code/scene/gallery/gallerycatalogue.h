// The catalogue of the gallery's extras: the items of "./System/str_jp/GalleryList.csv", the
// game-wide name map that lets a row of any of the three extras lists ("GalleryList.csv",
// "SoundList.csv", "WinnerDemoList.csv") follow the unlock state of another, and the unlock rules
// applied when the gallery and the sound test load. Every extra has a flag index into one space
// of 5,120 indexes, each with an unlocked and a seen flag kept in the system save data.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr int32_t kGalleryFlagCount = 5120;
constexpr int32_t kGalleryItemCount = 5120;
constexpr int32_t kGalleryCategoryCount = 12;

// The twelve category keys in their order ("main" ... "end").
const std::array<const char*, kGalleryCategoryCount>& GalleryCategoryKeys();

struct GALLERY_ITEM {
    int32_t index = -1;  // the row number; -1 for an empty or refused slot
    int32_t category = 0;
    int32_t number = 0;
    int32_t cell = 0;
    std::string title;
    int32_t pages = 0;
    int32_t hiddenTitle = 0;
    int32_t column6 = 0;
    int32_t unlockKind = 0;
    int32_t unlockParameter = 0;
    int32_t flagIndex = 0;
    std::string nameKey;
    int32_t registered = 0;
    int32_t charaCheck = 0;
    std::string pathPrefix;  // "./grpdat/Gallery/<key>/<number:03>_"
};

struct GalleryNameEntry {
    int32_t flagIndex = 0;
    std::string name;
};
using GalleryNameMap = std::map<std::string, GalleryNameEntry>;
const GalleryNameMap& GetGalleryNameMap();

// Empties the name map and fills it from the three lists; a list that cannot be read adds nothing.
bool LoadGalleryLists();
// False for no key or a key that is not registered, else whether its flag is unlocked.
[[nodiscard]] bool IsUnlockedByName(const std::string& key);
// Fills all 5,120 records from GalleryList.csv; the number of items made. A row whose category key
// is unknown or that lacks a number column becomes an empty slot (logged).
int32_t LoadGalleryItems(std::vector<GALLERY_ITEM>& items);
void ApplyGalleryUnlockRules(std::vector<GALLERY_ITEM>& items);

// The flag space. An index outside 0..5,119 reads as clear and stores nothing; setting a clear flag
// marks the system save data changed.
void SetGalleryUnlocked(int32_t index);
void SetGallerySeen(int32_t index);
[[nodiscard]] bool IsGalleryUnlocked(int32_t index);
[[nodiscard]] bool IsGallerySeen(int32_t index);

// The counters the unlock rules read: each character's arcade clears and all clears (the ending's
// counters by default), and the play record counters (0 until the play records keep them). A null
// source restores the default.
struct GalleryCounterSources {
    uint32_t (*charaClears)(int32_t chara) = nullptr;
    uint32_t (*totalClears)() = nullptr;
    uint32_t (*playRecord)(int32_t index) = nullptr;
};
void SetGalleryCounterSources(const GalleryCounterSources& sources);
