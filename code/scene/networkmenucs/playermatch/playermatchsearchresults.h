// The found rooms of a player-match search as the player browses them: a cursor over at most 32
// rooms with six rows in view, a new search on request, and the choice of a room to join. It talks
// to the room controller only through the search results' mailbox: it posts the cursor, the
// chosen room, a new-search request and how it finished, and reads when a new search started,
// when its results are ready and whether the join may go ahead.
#pragma once

#include <array>
#include <cstdint>

#include "code/scene/networkmenucs/netroominfopanel.h"
#include "code/scene/networkmenucs/netroomlistrow.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchrecords.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/posmover.h"

class CNetworkMyCharacterPanel;

// The pad as the list reads it in one frame: the held direction and this frame's presses.
struct PlayerMatchListInput {
    int32_t direction = 0;  // 2 down, 8 up, anything else none
    bool confirm = false;
    bool cancel = false;
    bool refresh = false;   // the start button asks for a new search
};
// The online menu's pad as the list reads it.
[[nodiscard]] PlayerMatchListInput ReadPlayerMatchListInput();

class CPlayerMatchSearchResultProcess {
public:
    static constexpr int32_t kVisibleRows = 6;
    enum : int32_t { kIdle = 0, kOpening = 1, kWaiting = 2, kSliding = 3, kBrowsing = 4, kWrapToTop = 5,
                     kWrapToBottom = 6, kNewSearch = 7, kClosing = 8, kJoinWait = 9, kFinished = 10 };
    enum : int32_t { kResultJoined = 1, kResultBack = 2 };
    // The slide-in of the list and the room panel.
    static constexpr int32_t kSlideFrames = 4;

    void Reset();
    // The character panel is lent (may be null) and stepped every frame.
    void Start(CNetworkMyCharacterPanel* panel);
    void Update(const PlayerMatchListInput& input);
    // The key guide and the rooms in view with the cursor on the chosen one.
    void Draw();

    int32_t state = kIdle;
    int32_t result = 0;
    int32_t pendingResult = 0;
    int32_t cursor = 0;
    int32_t topRow = 0;
    int32_t count = 0;
    std::array<CPlayerMatchSearchResultEntry, CPlayerMatchSearchResultTable::kRooms> rooms;
    // Where the rows' parts are: they open and show, then close and are closed.
    enum class Visual : int32_t { kNone, kOpening, kShown, kClosing, kClosed };
    Visual visualState = Visual::kNone;
    uint8_t partsStarted = 0;
    // Frames of the slide-in so far.
    int32_t slide = 0;
    // The rows' x offset: they slide in from the left edge when the rooms first show and back out
    // when the list closes.
    CNetworkMenuCommonMover rowSlide;
    // The scroll bar's mover: its alpha rises from 0 to 255 over 4 frames as the rows show.
    CDestinationMover scrollBarMover;
    static constexpr int32_t kScrollBarMoverFrom = 970, kScrollBarMoverTo = 690, kScrollBarMoverFrames = 4;
    // The member-count caption over the rows: the mover carries its left edge (from -w/2 to
    // 335 - w/2, so its centre ends on x 335) and its alpha, in and out with the rows.
    CDestinationMover captionMover;
    static constexpr int32_t kCaptionCentreX = 335, kCaptionY = 100, kCaptionFrames = 4;
    // The caption's width: its three texts, two digits of the count and the gap of 451 pixels
    // that puts the last text over the rows' member counts.
    [[nodiscard]] static int32_t MeasureCaption();
    int32_t holdCounter = 0;
    int32_t heldDirection = 0;
    int32_t scrollPulse = 0;
    // The list's own key guide and its rows in view.
    CNetworkMenuHelpBar helpBar;
    std::array<CNetworkRoomListRow, kVisibleRows> rowSlots;
    // The room under the cursor and the panel beside the rows that shows it.
    CPlayerMatchRoomInfo chosenRoom;
    CNetworkRoomInfoPanel infoPanel;

private:
    void Post(int32_t kind, int32_t value);
    void UpdateState(const PlayerMatchListInput& input);
    void CopyRooms();
    // The chosen room rebuilt from the cursor's entry while rooms are held.
    void FillChosenRoomInfo();
    void WaitForResults(const PlayerMatchListInput& input);
    void UpdateBrowse(const PlayerMatchListInput& input);
    // A kind-0 event (a new search started) in queue 3: true when it came.
    bool TakeNewSearchEvent();
    void MoveCursor(int32_t direction);
    void BeginClose();
    void AnimateParts();
    void DrawCaption() const;

    CNetworkMyCharacterPanel* panel_ = nullptr;
};
