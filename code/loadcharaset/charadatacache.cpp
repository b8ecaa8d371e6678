/*
 * Keeps character data in a lock-guarded array of named entries, each with the ids of its users. A
 * set joins through ShareCacheEntry when the name is present and through AddCacheEntry otherwise;
 * both return a user id that ReleaseCacheUser takes back. Pointers handed out are borrowed and
 * stay good only while that id is registered and nobody drops or clears the data.
 */
#include "code/loadcharaset/charadatacache.h"

#include <algorithm>

namespace {

constexpr int32_t kLastUserId = 0x7FFFFFFF;

// The cache stays until the process has ended: screens whose resources are statics release their
// users while the program exits, after statics made later than theirs are gone.
std::vector<std::unique_ptr<CHARA_DATA_CACHE_ENTRY>>& Entries()
{
    // Only the pointer is static, so no destructor runs for the array at exit.
    static auto* const entries = [] {
        auto* e = new std::vector<std::unique_ptr<CHARA_DATA_CACHE_ENTRY>>;
        e->reserve(12);
        return e;
    }();
    return *entries;
}

// Guarded by the array's lock. The first id is 1, which leaves -1 free to mean "no user".
int32_t UserCounter = 0;

void FreeEntryData(CHARA_DATA_CACHE_ENTRY& entry)
{
    entry.pani.reset();
    entry.spriteSet.reset();
    entry.data.reset();
}

// The caller holds the array's lock.
int32_t AddUserLocked(CHARA_DATA_CACHE_ENTRY& entry)
{
    // Restarts at 1 after 0x7FFFFFFF, since adding one more would overflow a signed integer.
    UserCounter = UserCounter >= kLastUserId ? 1 : UserCounter + 1;
    entry.users.push_back(UserCounter);
    return UserCounter;
}

// Null for an index out of range, so the -1 of a failed FindCacheEntry can be passed straight in.
// The caller holds the array's lock.
CHARA_DATA_CACHE_ENTRY* EntryAt(int32_t index)
{
    auto& entries = Entries();
    return index >= 0 && static_cast<size_t>(index) < entries.size() ? entries[static_cast<size_t>(index)].get()
                                                                      : nullptr;
}

void RemoveId(std::vector<int32_t>& users, int32_t id)
{
    users.erase(std::remove(users.begin(), users.end(), id), users.end());
}

}  // namespace

std::mutex& CharaDataCacheLock()
{
    static std::mutex lock;
    return lock;
}

std::mutex& CharaDataCacheRegistrationLock()
{
    static std::mutex lock;
    return lock;
}

int32_t AddCacheUser(int32_t index)
{
    std::lock_guard guard(CharaDataCacheLock());
    CHARA_DATA_CACHE_ENTRY* entry = EntryAt(index);
    return entry ? AddUserLocked(*entry) : -1;
}

// Sweeps the whole array, so it also removes entries that ReleaseCacheEntryData left without
// users. Removal shifts later entries down: with entries 0 and 1, erasing 0 makes the other one 0,
// so indexes must not be kept across this call.
void ReleaseCacheUser(int32_t id)
{
    std::lock_guard guard(CharaDataCacheLock());
    auto& entries = Entries();
    for (auto it = entries.begin(); it != entries.end();) {
        CHARA_DATA_CACHE_ENTRY& entry = **it;
        RemoveId(entry.users, id);
        if (entry.users.empty()) {
            FreeEntryData(entry);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

void ReleaseCacheEntryData(int32_t index, int32_t id)
{
    std::lock_guard guard(CharaDataCacheLock());
    CHARA_DATA_CACHE_ENTRY* entry = EntryAt(index);
    if (!entry) return;
    RemoveId(entry->users, id);
    // The entry keeps its place, so the indexes of the others still hold.
    if (entry->users.empty()) FreeEntryData(*entry);
}

CHARA_DATA_CACHE_ENTRY* GetCacheEntry(int32_t index)
{
    std::lock_guard guard(CharaDataCacheLock());
    return EntryAt(index);
}

int32_t GetCacheEntryCount()
{
    std::lock_guard guard(CharaDataCacheLock());
    return static_cast<int32_t>(Entries().size());
}

int32_t FindCacheEntry(const char* name)
{
    if (!name) return -1;
    std::lock_guard guard(CharaDataCacheLock());
    const auto& entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t AddCacheEntry(const char* name, CJudraDataPtr data, std::unique_ptr<CSlicedSpriteSet> spriteSet,
                      std::unique_ptr<CPaniFileData> pani)
{
    auto entry = std::make_unique<CHARA_DATA_CACHE_ENTRY>();
    entry->name = name ? name : "";
    entry->data = std::move(data);
    entry->spriteSet = std::move(spriteSet);
    entry->pani = std::move(pani);
    std::lock_guard guard(CharaDataCacheLock());
    // Registered before the entry joins the array: one without users would go in the next
    // ReleaseCacheUser sweep.
    const int32_t id = AddUserLocked(*entry);
    Entries().push_back(std::move(entry));
    return id;
}

bool ShareCacheEntry(const char* name, CJudraDataPtr hitboxData, CharaCacheData& out, int32_t& userId)
{
    if (!name) return false;
    std::lock_guard guard(CharaDataCacheLock());
    for (auto& entry : Entries()) {
        if (entry->name != name) continue;
        // Fills the gap for this and later sharers; sets that copied a null pointer earlier keep
        // it.
        if (!entry->data) entry->data = std::move(hitboxData);
        out = {entry->data.get(), entry->spriteSet.get(), entry->pani.get()};
        userId = AddUserLocked(*entry);
        return true;
    }
    return false;
}

// Other users of the same entry lose the hit boxes too, so each must forget its copied pointer.
// Sprite set, animation data and registrations stay.
void DropHitboxDataOfUser(int32_t id)
{
    std::lock_guard guard(CharaDataCacheLock());
    for (auto& entry : Entries()) {
        if (std::find(entry->users.begin(), entry->users.end(), id) != entry->users.end()) entry->data.reset();
    }
}

void ClearCharaDataCache()
{
    std::lock_guard guard(CharaDataCacheLock());
    for (auto& entry : Entries()) FreeEntryData(*entry);
    Entries().clear();
}

void ReserveCharaDataCache()
{
    std::lock_guard guard(CharaDataCacheLock());
    Entries().reserve(12);
}

void FreeCharaDataCache()
{
    // Must come before the guard below, because ClearCharaDataCache takes the same non-recursive
    // lock.
    ClearCharaDataCache();
    std::lock_guard guard(CharaDataCacheLock());
    // Swapping with an empty vector gives the storage back, which clear() alone would not do.
    std::vector<std::unique_ptr<CHARA_DATA_CACHE_ENTRY>>().swap(Entries());
}

CharaCacheData GetCacheEntryData(int32_t index)
{
    std::lock_guard guard(CharaDataCacheLock());
    const CHARA_DATA_CACHE_ENTRY* entry = EntryAt(index);
    if (!entry) return {};
    return {entry->data.get(), entry->spriteSet.get(), entry->pani.get()};
}

int32_t CountCacheUsers(const char* name)
{
    // Looked up before the guard, as FindCacheEntry locks for itself. A null or unknown name gives
    // -1 and so 0 users.
    const int32_t index = FindCacheEntry(name);
    std::lock_guard guard(CharaDataCacheLock());
    const CHARA_DATA_CACHE_ENTRY* entry = EntryAt(index);
    return entry ? static_cast<int32_t>(entry->users.size()) : 0;
}
