/*
 * Keeps the table of session peers current and answers from it whether a network battle has lost
 * its opponent or host. Session events come in through one callback, which finds the entry by the
 * event's player handle and changes its state, progress or timing. The disconnect query then reads
 * those states together with the scene query and the online mode. A spectator's disconnection also
 * reaches into the relay, where sending to that peer is stopped.
 */
#include "network/rollback/rollbackpeers.h"

#include <chrono>
#include <thread>

#include "network/match/matchsession.h"
#include "network/rollback/rollbackrelay.h"

namespace {

// Installed once by the program's battle scene.
BattleSceneQuery g_battleScene = nullptr;

// Milliseconds from a steady clock, so changes to the system time do not disturb it. Cut to 32
// bits it wraps after about 49.7 days, so times should be compared by unsigned difference.
uint32_t RollbackPeerNowMs()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Swaps the two bytes whatever the host: 7001 is 0x1B59 and becomes 0x591B.
uint16_t ToNetworkOrder(uint16_t port) { return uint16_t((port >> 8) | (port << 8)); }

// The in-use entry of a handle among the first `limit` entries; null when none.
RollbackPeerEntry* FindEntry(RollbackPeerTable& t, int32_t handle, int32_t limit)
{
    // Callers pass the table's count to reach the players alone, or kEntries to include
    // spectators. The second bound keeps a large count inside the array.
    for (int32_t i = 0; i < limit && i < RollbackPeerTable::kEntries; ++i) {
        RollbackPeerEntry& e = t.entries[size_t(i)];
        if (e.inUse && e.handle == handle) return &e;
    }
    return nullptr;
}

// The cast comes before the shift, so the upper word is moved in 64 bits and not lost; identity
// {5, 0} gives 5.
uint64_t IdentityKey(const RollbackPeerEntry& e) { return uint64_t(e.identity[1]) << 32 | e.identity[0]; }

}  // namespace

void RollbackPeerTable::Clear()
{
    entries.fill(RollbackPeerEntry{});
    count = 0;
    localHandle = -1;
}

// A position outside the table is ignored. The count and the local handle are left to the caller.
void RollbackPeerTable::Enter(int32_t i, GGPOPlayerType kind, int32_t handle, int32_t progress, uint16_t port)
{
    if (i < 0 || i >= kEntries) return;
    RollbackPeerEntry& e = entries[size_t(i)];
    // Wipes what an earlier occupant left, identity included, so an identity has to be set after
    // this call.
    e = RollbackPeerEntry{};
    e.inUse = 1;
    e.kind = kind;
    e.handle = handle;
    e.progress = progress;
    e.addressFamily = 2;
    e.portNetworkOrder = ToNetworkOrder(port);
}

bool OnRollbackEvent(const GGPOEvent& e)
{
    RollbackPeerTable& t = GetRollbackPeerTable();
    switch (e.code) {
    case GGPO_EVENTCODE_CONNECTED_TO_PEER:
        if (RollbackPeerEntry* p = FindEntry(t, e.player, RollbackPeerTable::kEntries)) p->state = kPeerConnected;
        break;
    case GGPO_EVENTCODE_SYNCHRONIZING_WITH_PEER:
        if (RollbackPeerEntry* p = FindEntry(t, e.player, t.count); p != nullptr && e.total != 0) {
            // Multiplied in 64 bits so that a large count cannot overflow; 3 of 5 gives 60.
            p->progress = int32_t(int64_t(e.count) * 100 / e.total);
        }
        break;
    case GGPO_EVENTCODE_SYNCHRONIZED_WITH_PEER:
        if (RollbackPeerEntry* p = FindEntry(t, e.player, t.count)) p->progress = 100;
        break;
    case GGPO_EVENTCODE_RUNNING:
        // The event's player is not looked at: every position below the count becomes running.
        for (int32_t i = 0; i < t.count && i < RollbackPeerTable::kEntries; ++i) t.entries[size_t(i)].state = kPeerRunning;
        break;
    case GGPO_EVENTCODE_DISCONNECTED_FROM_PEER:
        if (RollbackPeerEntry* p = FindEntry(t, e.player, RollbackPeerTable::kEntries)) {
            if (p->kind == GGPO_PLAYERTYPE_SPECTATOR) {
                const uint64_t key = IdentityKey(*p);
                // Stopping only marks a peer that exists, so one is created first and a spectator
                // who was never sent anything is still barred from later sending. With an identity
                // of zero both calls do nothing.
                FindOrCreateRelayPeer(key);
                StopRelayPeerById(key);
            }
            p->state = kPeerDisconnected;
        }
        break;
    case GGPO_EVENTCODE_TIMESYNC:
        // Blocks the calling thread for the lead at 60 frames a second, so the other side can
        // catch up: 3 frames ahead sleeps 50 ms.
        if (e.frames_ahead > 0) std::this_thread::sleep_for(std::chrono::milliseconds(e.frames_ahead * 1000 / 60));
        break;
    case GGPO_EVENTCODE_CONNECTION_INTERRUPTED:
        if (RollbackPeerEntry* p = FindEntry(t, e.player, t.count)) {
            // The time and the timeout stay in the entry after a resumption, which changes the
            // state alone.
            p->interruptedAt = RollbackPeerNowMs();
            p->disconnectTimeout = e.disconnect_timeout;
            p->state = kPeerInterrupted;
        }
        break;
    case GGPO_EVENTCODE_CONNECTION_RESUMED:
        if (RollbackPeerEntry* p = FindEntry(t, e.player, RollbackPeerTable::kEntries)) p->state = kPeerRunning;
        break;
    }
    return true;
}

int32_t GetRollbackDisconnectState()
{
    if (g_battleScene == nullptr || !g_battleScene() || !GetMatchStream().networkBattle) return 0;
    const RollbackPeerTable& t = GetRollbackPeerTable();
    const int32_t mode = GetMatchSession().onlineMode;
    if (mode == 1) {
        for (size_t i = 0; i < 2; ++i) {
            const RollbackPeerEntry& e = t.entries[i];
            // No inUse check is needed, because a cleared entry has state 0 and cannot match.
            if (e.handle != t.localHandle && e.state == kPeerDisconnected) return 1;
        }
        return 0;
    }
    if (mode != 2) return 0;
    for (size_t i = 0; i < 2; ++i) {
        const RollbackPeerEntry& e = t.entries[i];
        if (e.inUse && e.handle != t.localHandle && e.kind != GGPO_PLAYERTYPE_SPECTATOR && e.state == kPeerDisconnected) {
            return 2;
        }
    }
    for (const RollbackPeerEntry& e : t.entries) {
        if (!e.inUse || e.handle != t.localHandle) continue;
        // The local side is a player, and the loop above has already found no lost opponent.
        if (e.kind != GGPO_PLAYERTYPE_SPECTATOR) return 0;
        if (e.state == kPeerDisconnected) return 2;  // a spectator who lost the host
    }
    return 0;
}

void SetBattleSceneQuery(BattleSceneQuery query) { g_battleScene = query; }
