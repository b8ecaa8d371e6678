// The room controller's side of the found rooms: it grades the rooms of the last search, turns
// each into a row of the search result table, and reads what the search results decided through
// the mailbox (a room chosen, back, or a new search asked for). It ends with a result the
// controller reads.
#pragma once

#include <array>
#include <cstdint>

#include "code/scene/networkmenucs/playermatch/playermatchkinds.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchrecords.h"

// Where the rooms of the last search come from: graded one after another, then listed in their
// display order.
class CPlayerMatchFoundRooms {
public:
    virtual ~CPlayerMatchFoundRooms() = default;
    virtual void Start() = 0;
    // One grading step.
    virtual void Update() = 0;
    // The grading has ended and nothing is left to list.
    [[nodiscard]] virtual bool HasEnded() = 0;
    // The found-room indexes to list, in order (at most 32): their number.
    virtual int32_t DisplayOrder(std::array<int32_t, CPlayerMatchSearchResultTable::kRooms>& order) = 0;
    [[nodiscard]] virtual int32_t FoundCount() = 0;
    // The row of a found room; false when it cannot be read.
    virtual bool ReadRoom(int32_t index, CPlayerMatchSearchResultEntry& out) = 0;
    // Marks a found room with a row status (9: it can no longer be joined).
    virtual void SetRowStatus(int32_t index, int32_t status) = 0;
};
// The rooms of the session client's last search.
CPlayerMatchFoundRooms& GameFoundRooms();

class CNetworkPlayerMatchRoomList {
public:
    enum : int32_t { kSearching = 1, kListing = 2, kEndedEarly = 3, kEndedEmpty = 4, kFinished = 5 };
    enum : int32_t { kResultNone = 0, kResultChosen = 1, kResultBack = 2, kResultSearchAgain = 3 };

    void Reset();
    // `listFlag` opens the results' list with its value 2.
    void Start(CPlayerMatchFoundRooms& rooms, bool listFlag);
    // Starts over after a new search (its rows are read again), or on the rooms of the same one.
    void Restart(PlayerMatchRoomListRestart how);
    void Update(bool refreshPressed);

    int32_t state = 0;
    int32_t result = kResultNone;
    int32_t cursor = -1;
    int32_t shownRow = -1;
    int32_t rowCount = -1;
    // The found-room index of each listed row.
    std::array<int32_t, CPlayerMatchSearchResultTable::kRooms> rowRoom{};
    // The room the player chose (its found-room index), -1 none.
    int32_t chosenRoom = -1;

private:
    void ChooseFirstState();
    void HandleEvents();
    void BuildRows();
    void Finish(int32_t code);

    CPlayerMatchFoundRooms* rooms_ = nullptr;
};
