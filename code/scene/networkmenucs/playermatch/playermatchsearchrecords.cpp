/*
 * Holds what a room search found and passes events between the search and its controller. Found
 * rooms sit in a fixed-size table, and one of them can be expanded into a room description whose
 * setFlags bits record which parts were filled. The event switch pumps events from the sending
 * queues to the reading queues, and its state word decides which kinds get through. The table and
 * the switch are single shared objects, created on first use.
 */
#include "code/scene/networkmenucs/playermatch/playermatchsearchrecords.h"

#include <algorithm>

void CPlayerMatchSearchResultTable::CopyFromList(const CPlayerMatchSearchResultEntry* rows, int32_t rowCount)
{
    count = std::clamp(rowCount, 0, kRooms);
    // Slots past the count are emptied, so no room from an earlier, longer list remains. With a
    // rowCount of zero or less, rows is not read at all.
    for (int32_t i = 0; i < kRooms; ++i) entries[size_t(i)] = i < count ? rows[i] : CPlayerMatchSearchResultEntry{};
}

void CPlayerMatchRoomInfo::SetKind(uint8_t value)
{
    kind = value;
    setFlags |= kKindSet;
}

void CPlayerMatchRoomInfo::SetName(const std::string& text)
{
    name = text.substr(0, kNameLimit);
    setFlags |= kNameSet;
}

// An empty owner name still sets kOwnerSet; ownerValid is what tells a named owner from an empty
// one.
void CPlayerMatchRoomInfo::SetOwner(const std::string& owner, int32_t grade, int32_t step, int32_t character,
                                    const CNetworkCharaRecord& look)
{
    ownerValid = !owner.empty();
    ownerName = owner;
    ownerRankGrade = grade;
    ownerRankStep = step;
    ownerCharacter = character;
    ownerLook = look;
    setFlags |= kOwnerSet;
}

void CPlayerMatchRoomInfo::SetCounts(const std::array<int32_t, 4>& values)
{
    counts = values;
    setFlags |= kCountsSet;
}

void CPlayerMatchRoomInfo::SetRules(const int32_t* values)
{
    // The pointer must reach at least kRules values, as nothing here can check its length.
    std::copy_n(values, kRules, rules.begin());
    setFlags |= kRulesSet;
}

// The found room carries the room's setting words in the order the room was created with; the
// first thirteen are the room's rules 0-12.
void CPlayerMatchRoomInfo::FillFrom(const CPlayerMatchSearchResultEntry& room, uint8_t roomKind)
{
    static_assert(std::tuple_size_v<decltype(room.rules)> >= size_t(kRules));
    // Clears the flags and fields of the previous room before the setters mark the new ones.
    Reset();
    SetKind(roomKind);
    SetName(room.roomName);
    SetOwner(room.ownerName, -1, -1, room.ownerCharacter, room.ownerLook);
    // A room with 3 members and a limit of 8 gives {3, 8, 0, 0}.
    SetCounts({room.members, room.memberLimit, 0, 0});
    SetRules(room.rules.data());
}

CPlayerMatchSearchResultTable& GetSearchResultTable()
{
    static CPlayerMatchSearchResultTable table;
    return table;
}

// Puts an event straight into a queue, past the pumps' filter, and drops it if the queue number is
// out of range.
void CPlayerMatchSearchResultSwitch::PostEvent(int32_t queue, int32_t kind, int32_t value)
{
    if (queue < 0 || queue > kSearchReads) return;
    modeSwitch_.Queue(size_t(queue)).Push(kind, value);
    // As the pumps do when they move these kinds.
    if (queue == kControllerReads && kind == 1) state = 2;
    if (queue == kSearchReads && kind == 3) state = 1;
}

// When it returns false, out is left untouched.
bool CPlayerMatchSearchResultSwitch::PopEvent(int32_t queue, PlayerMatchEvent& out)
{
    if (queue < 0 || queue > kSearchReads) return false;
    intptr_t kind = 0;
    int32_t value = 0;
    if (!modeSwitch_.Queue(size_t(queue)).Pop(&kind, &value)) return false;
    out = {int32_t(kind), value};
    return true;
}

void CPlayerMatchSearchResultSwitch::ClearQueues()
{
    modeSwitch_.ClearAll();
    // In state 0 both pumps discard whatever they take out, until the state becomes 1 or 2.
    state = 0;
}

void CPlayerMatchSearchResultSwitch::ClearQueuesAndStart()
{
    ClearQueues();
    state = 1;
}

// The state word is read once: its rules hold for every event of the call.
template <typename Pass>
void CPlayerMatchSearchResultSwitch::Pump(int32_t from, int32_t to, Pass pass)
{
    // In state 1, kind 1 followed by kind 2 for the controller moves only the first: the state
    // becomes 2, but word is still 1 for this call.
    const int32_t word = state;
    PlayerMatchEvent e;
    while (PopEvent(from, e)) {
        const PlayerMatchEvent moved = pass(word, e);
        // A negative kind means drop: the event has already left its queue and is lost, not kept
        // for later.
        if (moved.kind >= 0) modeSwitch_.Queue(size_t(to)).Push(moved.kind, moved.value);
    }
}

// State 1 passes kinds 0 and 1 whole and 3 and 4 with their value zeroed; state 2 passes only kind
// 2. Kind 1 moves the state from 1 to 2.
void CPlayerMatchSearchResultSwitch::PumpToController()
{
    Pump(kToController, kControllerReads, [this](int32_t word, const PlayerMatchEvent& e) -> PlayerMatchEvent {
        if (word == 1) {
            if (e.kind == 0) return e;
            if (e.kind == 1) {
                state = 2;
                return e;
            }
            if (e.kind == 3 || e.kind == 4) return {e.kind, 0};
        } else if (word == 2 && e.kind == 2) {
            return {2, 0};
        }
        return {-1, 0};
    });
}

// The counterpart that leads back: in state 2, kind 3 returns the state to 1. Values are always
// zeroed here, so the search gets only the kind.
void CPlayerMatchSearchResultSwitch::PumpToSearch()
{
    Pump(kToSearch, kSearchReads, [this](int32_t word, const PlayerMatchEvent& e) -> PlayerMatchEvent {
        if (word == 1 && (e.kind == 0 || e.kind == 1)) return {e.kind, 0};
        if (word == 2 && (e.kind == 2 || e.kind == 3)) {
            if (e.kind == 3) state = 1;
            return {e.kind, 0};
        }
        return {-1, 0};
    });
}

CPlayerMatchSearchResultSwitch& GetSearchResultSwitch()
{
    static CPlayerMatchSearchResultSwitch mailbox;
    return mailbox;
}
