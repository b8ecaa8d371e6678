#include "code/scene/networkmenucs/playermatch/playermatchsearchrecords.h"

#include <algorithm>

void CPlayerMatchSearchResultTable::CopyFromList(const CPlayerMatchSearchResultEntry* rows, int32_t rowCount)
{
    count = std::clamp(rowCount, 0, kRooms);
    for (int32_t i = 0; i < kRooms; ++i) entries[size_t(i)] = i < count ? rows[i] : CPlayerMatchSearchResultEntry{};
}

CPlayerMatchSearchResultTable& GetSearchResultTable()
{
    static CPlayerMatchSearchResultTable table;
    return table;
}

void CPlayerMatchSearchResultSwitch::PostEvent(int32_t queue, int32_t kind, int32_t value)
{
    if (queue < 0 || queue > kSearchReads) return;
    queues_[size_t(queue)].push_back({kind, value});
    // As the pumps do when they move these kinds.
    if (queue == kControllerReads && kind == 1) state = 2;
    if (queue == kSearchReads && kind == 3) state = 1;
}

bool CPlayerMatchSearchResultSwitch::PopEvent(int32_t queue, PlayerMatchEvent& out)
{
    if (queue < 0 || queue > kSearchReads || queues_[size_t(queue)].empty()) return false;
    out = queues_[size_t(queue)].front();
    queues_[size_t(queue)].pop_front();
    return true;
}

void CPlayerMatchSearchResultSwitch::ClearQueues()
{
    for (std::deque<PlayerMatchEvent>& queue : queues_) queue.clear();
    state = 0;
}

void CPlayerMatchSearchResultSwitch::ClearQueuesAndStart()
{
    ClearQueues();
    state = 1;
}

// The state word is read once: its rules hold for every event of the call.
void CPlayerMatchSearchResultSwitch::PumpToController()
{
    const int32_t word = state;
    std::deque<PlayerMatchEvent>& from = queues_[kToController];
    std::deque<PlayerMatchEvent>& to = queues_[kControllerReads];
    while (!from.empty()) {
        const PlayerMatchEvent e = from.front();
        from.pop_front();
        if (word == 1) {
            if (e.kind == 0 || e.kind == 1) to.push_back(e);
            if (e.kind == 3 || e.kind == 4) to.push_back({e.kind, 0});
            if (e.kind == 1) state = 2;
        } else if (word == 2 && e.kind == 2) {
            to.push_back({2, 0});
        }
    }
}

void CPlayerMatchSearchResultSwitch::PumpToSearch()
{
    const int32_t word = state;
    std::deque<PlayerMatchEvent>& from = queues_[kToSearch];
    std::deque<PlayerMatchEvent>& to = queues_[kSearchReads];
    while (!from.empty()) {
        const PlayerMatchEvent e = from.front();
        from.pop_front();
        if (word == 1) {
            if (e.kind == 0 || e.kind == 1) to.push_back({e.kind, 0});
        } else if (word == 2) {
            if (e.kind == 2 || e.kind == 3) to.push_back({e.kind, 0});
            if (e.kind == 3) state = 1;
        }
    }
}

CPlayerMatchSearchResultSwitch& GetSearchResultSwitch()
{
    static CPlayerMatchSearchResultSwitch mailbox;
    return mailbox;
}
