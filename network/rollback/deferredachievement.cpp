/*
 * Holds achievement and statistic requests for a number of logic frames before passing them to the
 * registered actions. A request takes a slot through Alloc, counts down in Step, is carried out by
 * Fire, and gives its slot back through Free after enough drawn frames. Slots are named by index,
 * and freeList keeps the indexes ready for reuse. Save and Load move the queue in and out of a
 * snapshot but leave the fired state in memory, so a request already carried out stays marked when
 * its countdown is wound back.
 */
#include "network/rollback/deferredachievement.h"

void DEFERRED_ACHIEVEMENT_ENTRY::Empty()
{
    inUse = 0;
    achievementId = -1;
    reserved = 0;
    statIndex = 0;
    value = 0;
    countdown = -1;
    fired = 0;
    afterFire = 0;
}

// Takes the most recently freed index first and grows the vector when none is left. The slot is
// not marked in use here; Queue does that.
int32_t CDeferredAchievementQueue::Alloc()
{
    if (!freeList.empty()) {
        const int32_t index = freeList.back();
        freeList.pop_back();
        return index;
    }
    entries.emplace_back();
    return int32_t(entries.size() - 1);
}

void CDeferredAchievementQueue::Queue(DeferredAchievementKind kind, int32_t id, int32_t stat, int16_t value)
{
    const int32_t index = Alloc();
    if (index < 0 || size_t(index) >= entries.size()) return;
    // The reference is taken after Alloc, because growing the vector can move its entries.
    DEFERRED_ACHIEVEMENT_ENTRY& e = entries[size_t(index)];
    e.kind = kind;
    e.achievementId = id;
    e.statIndex = stat;
    e.value = value;
    e.fired = 0;
    e.afterFire = 0;
    e.inUse = 1;
    e.countdown = kDelay;
}

void CDeferredAchievementQueue::QueueUnlock(int32_t id) { Queue(DeferredAchievementKind::kUnlock, id, 0, 0); }
void CDeferredAchievementQueue::QueueStatIncrement(int32_t index)
{
    Queue(DeferredAchievementKind::kStatIncrement, -1, index, 0);
}
void CDeferredAchievementQueue::QueueStatSet(int32_t index, int16_t value)
{
    Queue(DeferredAchievementKind::kStatSet, -1, index, value);
}
void CDeferredAchievementQueue::QueueStatAdd(int32_t index, int16_t value)
{
    Queue(DeferredAchievementKind::kStatAdd, -1, index, value);
}

void CDeferredAchievementQueue::Fire(int32_t index)
{
    if (index < 0 || size_t(index) >= entries.size()) return;
    DEFERRED_ACHIEVEMENT_ENTRY& e = entries[size_t(index)];
    // The fired check makes a second call harmless, including one from a countdown that was
    // restored and reached zero again.
    if (!e.inUse || e.fired) return;
    switch (e.kind) {
    case DeferredAchievementKind::kUnlock:
        if (actions_.unlock) actions_.unlock(e.achievementId);
        break;
    case DeferredAchievementKind::kStatIncrement:
        if (actions_.statIncrement) actions_.statIncrement(e.statIndex);
        break;
    case DeferredAchievementKind::kStatSet:
        // The cast keeps the 16 bits: -1 arrives as 65535, which in a 16-bit sum takes one away.
        if (actions_.statSet) actions_.statSet(e.statIndex, uint16_t(e.value));
        break;
    case DeferredAchievementKind::kStatAdd:
        if (actions_.statAdd) actions_.statAdd(e.statIndex, uint16_t(e.value));
        break;
    }
    // Set even when no action is registered, so the entry still ages and frees its slot.
    e.fired = 1;
}

// Call once per use of a slot: an index pushed twice would be handed to two requests.
void CDeferredAchievementQueue::Free(int32_t index)
{
    if (index < 0 || size_t(index) >= entries.size()) return;
    entries[size_t(index)].Empty();
    freeList.push_back(index);
}

// Pending requests are carried out early, whatever their countdown; those already fired are just
// freed, since Fire skips them.
void CDeferredAchievementQueue::Flush()
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].inUse) continue;
        Fire(int32_t(i));
        Free(int32_t(i));
    }
}

// Drops waiting requests without carrying them out; the registered actions stay.
void CDeferredAchievementQueue::Clear()
{
    entries.clear();
    freeList.clear();
}

void CDeferredAchievementQueue::Step(bool logic, bool draw)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        DEFERRED_ACHIEVEMENT_ENTRY& e = entries[i];
        if (!e.inUse) continue;
        // The countdown runs on below zero after firing, so the test for exactly 0 is met once per
        // countdown.
        if (logic && --e.countdown == 0) Fire(int32_t(i));
        // Only drawn frames age a fired entry. With both flags set, the frame that fires it
        // already counts as its first.
        if (draw && e.fired && ++e.afterFire > kKeepDrawn) Free(int32_t(i));
    }
}

// Two entries with one free index take 8 + 4 + 2 * 19 = 50 bytes. Load reads the fields in this
// same order, so change both together with kEntryBytes.
template <class Writer>
void CDeferredAchievementQueue::Save(Writer& out) const
{
    out.u32be(uint32_t(entries.size()));
    out.u32be(uint32_t(freeList.size()));
    for (int32_t index : freeList) out.i32be(index);
    for (const DEFERRED_ACHIEVEMENT_ENTRY& e : entries) {
        out.u8(e.inUse);
        out.i32be(e.achievementId);
        out.i32be(e.reserved);
        out.i32be(e.statIndex);
        out.i16be(e.value);
        out.i32be(e.countdown);
    }
}
// The template's body is in this source file, so the writers used elsewhere must be instantiated
// here.
template void CDeferredAchievementQueue::Save(bytes::ByteWriter&) const;
template void CDeferredAchievementQueue::Save(bytes::SpanWriter&) const;

bool CDeferredAchievementQueue::Load(bytes::ByteReader& in)
{
    const uint32_t count = in.u32be();
    const uint32_t freeCount = in.u32be();
    // Each free index takes 4 bytes and each entry 19: counts past the image are not an image.
    if (!in.ok() || freeCount > in.remaining() / 4) return in.fail();
    const size_t need = size_t(freeCount) * 4;
    // Dividing avoids an overflow that count * 19 could cause. With one free index and 41 bytes
    // left, (41 - 4) / 19 = 1, so a count of 2 is refused.
    if (count > (in.remaining() - need) / kEntryBytes) return in.fail();
    std::vector<int32_t> frees(freeCount);
    for (int32_t& index : frees) {
        index = in.i32be();
        if (index < 0 || uint32_t(index) >= count) return in.fail();
    }
    // From here on the queue changes, after the checks have passed. Resizing keeps the surviving
    // entries, and with them the kind and fired state that the image lacks.
    entries.resize(count);
    freeList = std::move(frees);
    for (DEFERRED_ACHIEVEMENT_ENTRY& e : entries) {
        e.inUse = in.u8();
        e.achievementId = in.i32be();
        e.reserved = in.i32be();
        e.statIndex = in.i32be();
        e.value = in.i16be();
        e.countdown = in.i32be();
    }
    return in.ok();
}
