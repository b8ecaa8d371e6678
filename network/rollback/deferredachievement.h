// The deferred achievement queue: during a battle that can be rolled back, an achievement unlock
// or statistic change waits 60 logic frames before it is carried out, so a frame that is later
// simulated again cannot unlock something twice or for a result that did not stand. The queue is
// part of the battle snapshot; a rollback to a frame before a request takes the request back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/bytestream.h"

// What a request does when it fires.
enum class DeferredAchievementKind : int32_t { kUnlock = 0, kStatIncrement = 1, kStatSet = 2, kStatAdd = 3 };

struct DEFERRED_ACHIEVEMENT_ENTRY {
    uint8_t inUse = 0;
    DeferredAchievementKind kind = DeferredAchievementKind::kUnlock;
    int32_t achievementId = -1;
    int32_t reserved = 0;
    int32_t statIndex = 0;
    int16_t value = 0;
    int32_t countdown = -1;
    uint8_t fired = 0;
    int32_t afterFire = 0;

    // Empty: every field but the kind back to its empty value.
    void Empty();
};

// What a fired request does; unset actions do nothing.
struct DEFERRED_ACHIEVEMENT_ACTIONS {
    void (*unlock)(int32_t id) = nullptr;
    void (*statIncrement)(int32_t index) = nullptr;
    void (*statSet)(int32_t index, uint16_t value) = nullptr;
    void (*statAdd)(int32_t index, uint16_t value) = nullptr;
};

class CDeferredAchievementQueue {
public:
    static constexpr int32_t kDelay = 60;
    static constexpr int32_t kKeepDrawn = 30;
    static constexpr size_t kEntryBytes = 19;

    std::vector<DEFERRED_ACHIEVEMENT_ENTRY> entries;
    std::vector<int32_t> freeList;

    void SetActions(const DEFERRED_ACHIEVEMENT_ACTIONS& actions) { actions_ = actions; }

    int32_t Alloc();
    void QueueUnlock(int32_t id);
    void QueueStatIncrement(int32_t index);
    void QueueStatSet(int32_t index, int16_t value);
    void QueueStatAdd(int32_t index, int16_t value);
    void Fire(int32_t index);
    void Free(int32_t index);
    // Fires and frees every entry in use (a battle's release).
    void Flush();
    void Clear();
    // One battle frame: logic counts the requests down and fires them; drawing frees fired
    // entries after their 31st drawn frame.
    void Step(bool logic, bool draw);

    // Snapshot form: entry count, free count, free indexes, 19 bytes per entry (kind, fired flag
    // and after-fire count stay as they are in memory).
    template <class Writer> void Save(Writer& out) const;
    // False for a short image or a free index outside the stored entries (queue unchanged).
    bool Load(bytes::ByteReader& in);

private:
    void Queue(DeferredAchievementKind kind, int32_t id, int32_t stat, int16_t value);
    DEFERRED_ACHIEVEMENT_ACTIONS actions_;
};

CDeferredAchievementQueue& DeferredAchievements();
