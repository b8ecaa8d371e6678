// What the player match's room list and its search results hand each other: the table of the
// found rooms as rows, and the mailbox of events between the room controller's side and the
// search results' side. Both are single global records of the game thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "code/scene/networkmenucs/networkmenumodeswitch.h"
#include "network/profile/networkprofile.h"

// One found room as the search results show it.
struct CPlayerMatchSearchResultEntry {
    // The room's unavailable marks: full, closed, and not reachable from here.
    enum : int32_t { kFull = 0, kClosed = 1, kUnreachable = 2 };

    int32_t roomSlot = -1;  // the room's position in the found rooms
    std::array<uint8_t, 3> unavailable{};
    std::string roomName;
    std::string ownerName;
    // The owner's character (-1 none) and its look, as the room's first place holds them.
    int32_t ownerCharacter = -1;
    CNetworkCharaRecord ownerLook;
    int32_t members = 0;
    int32_t memberLimit = 0;
    uint8_t ownRoom = 0;
    // The line to the owner: grade (-1 failed or unreachable, 0 not measured) and value (-1 none).
    int32_t pingGrade = 0;
    int32_t pingValue = -1;
    std::array<int32_t, 17> rules{};

    [[nodiscard]] bool IsAvailable() const { return unavailable[0] == 0 && unavailable[1] == 0 && unavailable[2] == 0; }
};

// The chosen room as the room information panel shows it: five parts, each with its set bit; the
// panel is drawn only once all five are set.
struct CPlayerMatchRoomInfo {
    enum : uint32_t { kKindSet = 1, kNameSet = 2, kOwnerSet = 4, kCountsSet = 8, kRulesSet = 16, kAllSet = 31 };
    static constexpr int32_t kRules = 13;
    static constexpr size_t kNameLimit = 255;

    void Reset() { *this = CPlayerMatchRoomInfo(); }
    void SetKind(uint8_t value);
    // Cut at 255 characters.
    void SetName(const std::string& text);
    void SetOwner(const std::string& name, int32_t grade, int32_t step, int32_t character = -1,
                  const CNetworkCharaRecord& look = CNetworkCharaRecord());
    void SetCounts(const std::array<int32_t, 4>& values);
    void SetRules(const int32_t* values);
    // Rebuilds every part from one found room.
    void FillFrom(const CPlayerMatchSearchResultEntry& room, uint8_t roomKind);
    [[nodiscard]] bool IsComplete() const { return (setFlags & kAllSet) == kAllSet; }

    uint32_t setFlags = 0;
    uint8_t kind = 0;
    std::string name;
    bool ownerValid = false;
    std::string ownerName;
    int32_t ownerRankGrade = -1;
    int32_t ownerRankStep = -1;
    int32_t ownerCharacter = -1;
    CNetworkCharaRecord ownerLook;
    std::array<int32_t, 4> counts{};
    // Rules 0-12 at their defaults.
    std::array<int32_t, kRules> rules{0, 0, 0, 0, 0, 0, 4, 0, 2, 2, 0, 1, 2};
};

class CPlayerMatchSearchResultTable {
public:
    static constexpr int32_t kRooms = 32;

    void Reset() { *this = CPlayerMatchSearchResultTable(); }
    // Copies at most 32 rows and keeps their number.
    void CopyFromList(const CPlayerMatchSearchResultEntry* rows, int32_t count);
    [[nodiscard]] int32_t GetCount() const { return count; }

    std::array<CPlayerMatchSearchResultEntry, kRooms> entries;
    int32_t count = 0;
    // The value the results' list visual opens with (2 when the list came from the room list's
    // own search).
    int32_t listVisualValue = 0;
};
CPlayerMatchSearchResultTable& GetSearchResultTable();

struct PlayerMatchEvent {
    int32_t kind = 0;
    int32_t value = 0;
};

// Four queues: 0 the controller's side posts for the search results, 1 the search results post for
// the controller; the pumps move what passes into 3 (read by the search results) and 2 (read by
// the controller). The state word (1 browsing, 2 a room chosen) says which kinds pass.
class CPlayerMatchSearchResultSwitch {
public:
    enum : int32_t { kToSearch = 0, kToController = 1, kControllerReads = 2, kSearchReads = 3 };

    void PostEvent(int32_t queue, int32_t kind, int32_t value);
    bool PopEvent(int32_t queue, PlayerMatchEvent& out);
    void ClearQueues();
    void ClearQueuesAndStart();
    void SetState(int32_t word) { state = word; }
    void PumpToController();
    void PumpToSearch();
    [[nodiscard]] size_t QueueSize(int32_t queue) const { return modeSwitch_.Queue(size_t(queue)).Size(); }

    int32_t state = 0;

private:
    // Moves every event of one queue on: `pass` gives the kind to forward (-1 to drop it) and may
    // change the state word.
    template <typename Pass>
    void Pump(int32_t from, int32_t to, Pass pass);

    // The online menu's one mode switch: its queues 0-3 are the switch's queues.
    CNetworkMenuModeSwitch modeSwitch_;
};
CPlayerMatchSearchResultSwitch& GetSearchResultSwitch();
