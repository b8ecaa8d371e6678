#include "network/netmatchwords.h"

namespace {
NetMatchWords g_words;
}  // namespace

NetMatchWords& GetNetMatchWords()
{
    return g_words;
}

bool IsRollbackPossible()
{
    return g_words.rollbackFlags[0] != 0 || g_words.rollbackFlags[1] != 0;
}

DeferredEntry* CDeferredQueue::Acquire()
{
    for (DeferredEntry& entry : entries_) {
        if (entry.inUse == 0) {
            entry = DeferredEntry{};
            entry.inUse = 1;
            return &entry;
        }
    }
    return nullptr;
}

void CDeferredQueue::StepConfirmedFrame()
{
    for (DeferredEntry& entry : entries_) {
        if (entry.inUse == 0) continue;
        if (--entry.delay > 0) continue;
        // Freed before it is applied, so a handler that queues again finds room.
        const DeferredEntry fired = entry;
        entry = DeferredEntry{};
        if (fired.apply != nullptr) fired.apply(fired);
    }
}

void CDeferredQueue::Clear()
{
    entries_.fill(DeferredEntry{});
}

int32_t CDeferredQueue::CountInUse() const
{
    int32_t n = 0;
    for (const DeferredEntry& entry : entries_) n += entry.inUse != 0 ? 1 : 0;
    return n;
}

CDeferredQueue& GetDeferredQueue()
{
    static CDeferredQueue queue;
    return queue;
}
