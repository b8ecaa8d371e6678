// The process-wide cache of character data (hit boxes, sprite set, animation data) shared by name
// among character data sets: each set that loads a name registers a user id on its entry, and the
// entry's data is freed when its last user is released. A lock guards the entry array and the id
// counter; a second one serialises the registration of users, as loader threads of several
// screens load sets at the same time.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/formats/jud6files.h"
#include "librariesandsdks/dxtools/formats/panifile.h"
#include "librariesandsdks/dxtools/formats/picslcfiles.h"

struct CHARA_DATA_CACHE_ENTRY {
    std::string name;
    std::vector<int32_t> users;
    CJudraDataPtr data;
    std::unique_ptr<CSlicedSpriteSet> spriteSet;
    std::unique_ptr<CPaniFileData> pani;
};

// The three data pointers a set takes from an entry.
struct CharaCacheData {
    CJudraData* data = nullptr;
    CSlicedSpriteSet* spriteSet = nullptr;
    CPaniFileData* pani = nullptr;
};

// Both locks: the array's, and the registration's (taken before the array's when both are held).
std::mutex& CharaDataCacheLock();
std::mutex& CharaDataCacheRegistrationLock();

// A new user id on entry `index` (the caller holds the registration lock); -1 for no entry.
int32_t AddCacheUser(int32_t index);
// Removes the id from every entry; entries left without users lose their data and are removed.
void ReleaseCacheUser(int32_t id);
// Removes the id from one entry; its data is freed when no user is left (the entry stays).
void ReleaseCacheEntryData(int32_t index, int32_t id);
// Entry 0 <= index < count, or null. The entry belongs to the cache: read it while no loader runs.
CHARA_DATA_CACHE_ENTRY* GetCacheEntry(int32_t index);
int32_t GetCacheEntryCount();
// Index of the entry named exactly `name`, or -1.
int32_t FindCacheEntry(const char* name);
// Appends an entry owning the data and registers a first user on it; returns the user id.
int32_t AddCacheEntry(const char* name, CJudraDataPtr data, std::unique_ptr<CSlicedSpriteSet> spriteSet,
                      std::unique_ptr<CPaniFileData> pani);
// In one step under the array's lock: finds the entry named `name`, gives it `hitboxData` when it
// has none (hit-box data loaded for it by the caller; dropped otherwise), takes its data pointers
// and registers a new user on it. False (nothing registered) when there is no such entry.
bool ShareCacheEntry(const char* name, CJudraDataPtr hitboxData, CharaCacheData& out, int32_t& userId);
// Frees the hit-box data of every entry the id uses.
void DropHitboxDataOfUser(int32_t id);
void ClearCharaDataCache();
void ReserveCharaDataCache();
void FreeCharaDataCache();
// The data pointers of an entry (all null for no entry).
CharaCacheData GetCacheEntryData(int32_t index);
// Users of the entry named `name` (0 when there is none).
int32_t CountCacheUsers(const char* name);
