// The found-room list of the matching in its least form: it opens, shows the rows its owner fills,
// moves a cursor over them and reports what the player did (1 a room confirmed, 2 cancelled, 3
// closed with a code: 1 cancelled, 2 refresh (start), 5 host (game button 0)). The owner's
// requests hide it for room activity, bring it back, close it (leave) or close it for good.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/networkresultentries.h"
#include "code/scene/networkmenucs/resources/netconfigresultlistvisual.h"
#include "code/scene_sub/netwidgets/netlistcursor.h"

class CNetworkMenuHelpBar;
class CNetworkMyCharacterPanel;

class CNetworkConfigResultList {
public:
    enum : int32_t { kIdle = 0, kOpen = 1, kRows = 4, kHidden = 6, kClosing = 7, kLeft = 8, kFinished = 10 };
    enum : int32_t { kActionNone = 0, kActionConfirmed = 1, kActionCancelled = 2, kActionClosed = 3 };
    static constexpr int32_t kMaxRows = CNetworkResultEntryList::kCapacity;
    static constexpr int32_t kVisibleRows = 8;

    void Reset();
    // The found entries emptied (the list linked to itself) and the cursor back on the first.
    void ResetRows()
    {
        entries.Attach(nullptr);
        cursor.InitWithMode(1);
    }
    [[nodiscard]] int32_t RowCount() const { return entries.List().Count(); }
    void Setup();
    void CloseWithCode(int32_t code);
    // One frame: the player's action.
    int32_t Update();
    // The page on screen; each row's own texts come from the owner's drawer (called with the
    // row's entry number, not its position on the page).
    void Draw(const NetworkResultRowDrawer& drawRow);

    int32_t state = kIdle;
    int32_t subListState = 0;  // 7 or 9 once the list has closed
    // The found entries: an entry's id is what the owner's row drawer and the chosen row name.
    CNetworkResultListView entries;
    CNetworkListCursor cursor;
    int32_t chosenRow = -1;
    int32_t closeCode = 0;
    // Requests written by the owner.
    uint8_t closeRequest = 0;
    uint8_t closeValue = 0;
    uint8_t openRowsRequest = 0;
    uint8_t roomActivityRequest = 0;
    uint8_t returnRequest = 0;
    uint8_t finishRequest = 0;
    uint8_t button0Request = 0;
    uint8_t returned = 0;
    uint8_t keepOpen = 0;
    // Flags read by the owner.
    uint8_t closed = 0;
    uint8_t finished = 0;
    CNetworkMenuHelpBar* helpBar = nullptr;
    CNetworkMyCharacterPanel* panel = nullptr;
    CNetworkConfigResultListVisual visual;

private:
    // Turns the list's state changes into the visual's requests.
    void FollowState(int32_t before);
    int32_t StepList();
    int32_t StepRows();
    bool firstRowsFrame_ = false;
};
