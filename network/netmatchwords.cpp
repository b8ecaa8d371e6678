/*
 * Answers questions about the current match from one shared set of words, and keeps a fixed-size
 * queue of actions that fire after a number of confirmed frames. The narrower match queries build
 * on the online check, so leftover kind or side words count for nothing while network play is off.
 */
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

bool IsOnlineBattle()
{
    return g_words.networkPlay != 0;
}

bool IsRankMatch()
{
    return IsOnlineBattle() && g_words.matchKind == 1;
}

bool IsPlayerMatch()
{
    return IsOnlineBattle() && g_words.matchKind == 2;
}

bool IsRankMatchSubKind1()
{
    return IsRankMatch() && g_words.subKind == 1;
}

bool IsRankMatchSubKind2()
{
    return IsRankMatch() && g_words.subKind == 2;
}

bool IsOnlineSpectator()
{
    return IsOnlineBattle() && g_words.localOnlineSide < 0;
}

bool IsRemoteSide(int32_t side)
{
    // A spectator owns no side, so for one every side is remote.
    return IsOnlineBattle() && (g_words.localOnlineSide < 0 || side == g_words.remoteSide);
}

bool IsNetBattleRunning()
{
    if (g_words.sessionConnected == 0) return false;
    // Online, only match kind 2 counts, so a connected rank match reads false; otherwise having
    // joined a room decides.
    return IsOnlineBattle() ? g_words.matchKind == 2 : g_words.roomJoined != 0;
}

bool IsInRoomWithoutMatch()
{
    return g_words.roomJoined != 0 && g_words.roomMatchRunning == 0;
}

// Returns a cleared entry marked in use, or null when the queue is full, so callers must check.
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
        // A delay of 3 fires on the third step; 0 and 1 both fire on the next one.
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
