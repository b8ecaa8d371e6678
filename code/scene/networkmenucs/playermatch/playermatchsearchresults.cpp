/*
 * Runs the list of found rooms as a state machine stepped once per Update: it opens, waits for
 * rooms in the result table, slides the rows in, lets the player browse, then closes with a joined
 * or back result. Rooms are copied out of the shared table, while requests and answers travel as
 * events through the search result switch. Start must come before Update, since an idle list does
 * nothing with input. A result is settled in pendingResult first and reaches result only when
 * closing ends. Draw reads what Update left behind.
 */
#include "code/scene/networkmenucs/playermatch/playermatchsearchresults.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/resources/chara/netmycharapanel.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/syswindow.h"

namespace {

// Events the search results post for the controller, and read from it.
enum : int32_t { kResultsPostCursor = 0, kResultsPostChosen = 1, kResultsPostJoined = 2, kResultsPostBack = 3, kResultsPostRefresh = 4 };
// The two directions number their kinds separately: 2 posted says the join finished the list,
// while 2 read says the join may go ahead.
enum : int32_t { kResultsReadSearchStarted = 0, kResultsReadReady = 1, kResultsReadJoinGoes = 2, kResultsReadJoinFailed = 3 };
constexpr int32_t kResultsDown = 2, kResultsUp = 8;
// The start button's mask: it asks for a new search.
constexpr uint32_t kResultsRefreshMask = 256;
// Held directions repeat on every 4th frame once the hold passed 20 frames.
constexpr int32_t kResultsRepeatAfter = 20, kResultsRepeatEvery = 4;
constexpr int32_t kResultsHelpMessage = 12, kResultsHelpLayer = 114;
constexpr float kResultsRowSlideFrom = -1280.0f, kResultsRowSlideFactor = 0.9f;
constexpr int32_t kResultsRowSlideFrames = 7;

}  // namespace

PlayerMatchListInput ReadPlayerMatchListInput()
{
    CPadState pad;
    ReadOnlineMenuPad(pad);
    PlayerMatchListInput input;
    input.direction = int32_t(pad.Direction() & 0xFF);
    input.confirm = pad.IsConfirm(1);
    input.cancel = pad.IsCancelPressed();
    input.refresh = pad.Test(kResultsRefreshMask, 1);
    return input;
}

// Also lets go of the borrowed panel and releases the row slots, so the list is unusable until
// Start loads the row cursors again.
void CPlayerMatchSearchResultProcess::Reset()
{
    state = kIdle;
    result = pendingResult = 0;
    cursor = topRow = count = 0;
    rooms.fill(CPlayerMatchSearchResultEntry{});
    visualState = Visual::kNone;
    partsStarted = 0;
    slide = 0;
    rowSlide.Clear();
    scrollBarMover.Clear();
    captionMover.Clear();
    holdCounter = heldDirection = 0;
    helpBar.Reset();
    for (CNetworkRoomListRow& row : rowSlots) row.Release();
    chosenRoom.Reset();
    infoPanel.Close();
    infoPanel.Clear();
    panel_ = nullptr;
}

void CPlayerMatchSearchResultProcess::Start(CNetworkMyCharacterPanel* panel)
{
    Reset();
    // Stored after Reset, which would otherwise set it back to null.
    panel_ = panel;
    for (CNetworkRoomListRow& row : rowSlots) row.LoadCursor();
    infoPanel.Open();
    Post(kResultsPostCursor, cursor);
    visualState = Visual::kOpening;
    state = kOpening;
}

void CPlayerMatchSearchResultProcess::Post(int32_t kind, int32_t value)
{
    GetSearchResultSwitch().PostEvent(CPlayerMatchSearchResultSwitch::kToController, kind, value);
}

void CPlayerMatchSearchResultProcess::CopyRooms()
{
    const CPlayerMatchSearchResultTable& table = GetSearchResultTable();
    // The count is held to 0-32 so the copy stays inside rooms; entries past the count keep old
    // contents and must not be read.
    count = std::clamp(table.GetCount(), 0, CPlayerMatchSearchResultTable::kRooms);
    std::copy_n(table.entries.begin(), count, rooms.begin());
}

void CPlayerMatchSearchResultProcess::FillChosenRoomInfo()
{
    // With no rooms the last filled record stays as it is. Otherwise the clamp keeps the index
    // valid when a fresh copy is shorter than the cursor expects: cursor 9 with 5 rooms shows
    // entry 4.
    if (count <= 0) return;
    chosenRoom.FillFrom(rooms[size_t(std::clamp(cursor, 0, count - 1))], 0);
}

void CPlayerMatchSearchResultProcess::Update(const PlayerMatchListInput& input)
{
    if (panel_ != nullptr) panel_->Update();
    UpdateState(input);
    // The information panel shows the room the cursor rests on after this frame's move.
    FillChosenRoomInfo();
    infoPanel.Update(chosenRoom);
}

void CPlayerMatchSearchResultProcess::UpdateState(const PlayerMatchListInput& input)
{
    switch (state) {
    case kOpening:
        AnimateParts();
        // AnimateParts turns the opening visual into shown in a single call, so this state lasts
        // one frame.
        if (visualState == Visual::kShown) state = kWaiting;
        return;
    case kWaiting: WaitForResults(input); return;
    case kSliding:
        AnimateParts();
        if (slide >= kSlideFrames) state = kBrowsing;
        return;
    case kBrowsing: UpdateBrowse(input); return;
    case kWrapToTop:
    case kWrapToBottom:
        // The rows jump to their new top in one step.
        state = kBrowsing;
        return;
    case kNewSearch: {
        PlayerMatchEvent e;
        // Kinds other than ready are taken out and dropped here. The old rows stay in view
        // meanwhile, as the copied rooms are untouched.
        while (GetSearchResultSwitch().PopEvent(CPlayerMatchSearchResultSwitch::kSearchReads, e)) {
            if (e.kind == kResultsReadReady) {
                state = kWaiting;
                return;
            }
        }
        AnimateParts();
        return;
    }
    case kClosing:
        AnimateParts();
        if (visualState != Visual::kClosed) return;
        // The controller is told exactly once, on the frame the visual becomes closed, because the
        // state moves to finished right after.
        if (pendingResult == kResultJoined) Post(kResultsPostJoined, 0);
        if (pendingResult == kResultBack) Post(kResultsPostBack, 0);
        result = pendingResult;
        state = kFinished;
        return;
    case kJoinWait: {
        PlayerMatchEvent e;
        // Input is not read while the join is pending; only one of these two answers leaves the
        // state.
        while (GetSearchResultSwitch().PopEvent(CPlayerMatchSearchResultSwitch::kSearchReads, e)) {
            if (e.kind == kResultsReadJoinGoes) {
                pendingResult = kResultJoined;
                BeginClose();
                return;
            }
            if (e.kind == kResultsReadJoinFailed) {
                // The cursor stays where it was.
                pendingResult = 0;
                state = kBrowsing;
                return;
            }
        }
        return;
    }
    default: return;
    }
}

bool CPlayerMatchSearchResultProcess::TakeNewSearchEvent()
{
    bool started = false;
    PlayerMatchEvent e;
    // Events ahead of the start event are discarded, but the loop stops at it, so a ready event
    // queued behind it is still there for the new search state to read.
    while (GetSearchResultSwitch().PopEvent(CPlayerMatchSearchResultSwitch::kSearchReads, e)) {
        if (e.kind == kResultsReadSearchStarted) {
            started = true;
            break;
        }
    }
    if (!started) return false;
    PlayDecideSe();
    state = kNewSearch;
    return true;
}

void CPlayerMatchSearchResultProcess::WaitForResults(const PlayerMatchListInput& input)
{
    // Checked before the pad, so a search that has started wins over a cancel pressed in the same
    // frame.
    if (TakeNewSearchEvent()) return;
    if (input.cancel) {
        pendingResult = kResultBack;
        PlayCancelSe();
        BeginClose();
        return;
    }
    if (input.refresh) Post(kResultsPostRefresh, 0);
    // An empty table keeps the list waiting, where cancel and refresh still work.
    if (GetSearchResultTable().GetCount() <= 0) return;
    CopyRooms();
    cursor = 0;
    topRow = 0;
    // The slide-in runs only for the first results after Start. After a later search slide already
    // stands at 4, so the sliding state passes on to browsing after one frame.
    if (partsStarted == 0) {
        slide = 0;
        rowSlide.Start(kResultsRowSlideFrom, 0.0f, kResultsRowSlideFrames, kResultsRowSlideFactor);
        scrollBarMover.Start(kScrollBarMoverFrom, kScrollBarMoverTo, kScrollBarMoverFrames);
        const int32_t captionWidth = MeasureCaption();
        // The mover carries the left edge, so half the width is taken off both ends: a caption 600
        // wide goes from -300 to 35.
        captionMover.Start(-captionWidth / 2, kCaptionCentreX - captionWidth / 2, kCaptionFrames);
        helpBar.Open(kResultsHelpMessage, kResultsHelpLayer, true, HelpBarAlign::kDefault);
        infoPanel.RequestOpen();
        partsStarted = 1;
    }
    state = kSliding;
}

// Wraps round only on a fresh press; a held direction stops at the end of the list. With 10 rooms
// the last top row is 4: stepping down from 5 to 6 scrolls the top from 0 to 1, and a new press on
// 9 returns both cursor and top to 0.
void CPlayerMatchSearchResultProcess::MoveCursor(int32_t direction)
{
    const int32_t before = cursor;
    const bool firstPress = holdCounter == 1;
    const int32_t lastTop = std::max(0, count - kVisibleRows);
    if (direction == kResultsDown) {
        if (cursor + 1 >= count) {
            if (firstPress) {
                cursor = 0;
                topRow = 0;
            } else {
                topRow = lastTop;
            }
        } else {
            ++cursor;
            if (cursor >= topRow + kVisibleRows) ++topRow;
        }
    } else {
        if (cursor - 1 < 0) {
            if (firstPress) {
                cursor = count - 1;
                topRow = lastTop;
            } else {
                topRow = 0;
            }
        } else {
            --cursor;
            if (cursor < topRow) topRow = std::max(0, topRow - 1);
            else if (cursor >= topRow + kVisibleRows) ++topRow;
        }
    }
    // Posted even when the cursor could not move; only the sound depends on a real change.
    Post(kResultsPostCursor, cursor);
    if (cursor != before) PlayCursorSe();
}

void CPlayerMatchSearchResultProcess::UpdateBrowse(const PlayerMatchListInput& input)
{
    CopyRooms();
    if (TakeNewSearchEvent()) return;
    const int32_t topBefore = topRow;
    if (count > 0 && (input.direction == kResultsDown || input.direction == kResultsUp)) {
        // A change of direction counts as a new press, so it moves at once and may wrap.
        if (input.direction != heldDirection) holdCounter = 0;
        heldDirection = input.direction;
        ++holdCounter;
        // A held direction therefore moves on frame 1, then on 24, 28, 32 and so on.
        if (holdCounter == 1 || (holdCounter > kResultsRepeatAfter && holdCounter % kResultsRepeatEvery == 0)) {
            MoveCursor(input.direction);
        }
    } else {
        holdCounter = heldDirection = 0;
    }
    const int32_t lastTop = std::max(0, count - kVisibleRows);
    // Catches a jump across the whole scroll range, such as top row 4 to 0 with 10 rooms. The
    // frame ends here, so a confirm or cancel pressed together with the wrap is not acted on.
    // Lists of six rooms or fewer have no range and skip this.
    if (topRow != topBefore && lastTop > 0 && (topRow == 0 || topRow == lastTop) &&
        std::abs(topRow - topBefore) == lastTop) {
        state = topRow == 0 ? kWrapToTop : kWrapToBottom;
        return;
    }
    if (input.confirm && count > 0) {
        const CPlayerMatchSearchResultEntry& room = rooms[size_t(cursor)];
        // Confirming an unavailable room does nothing, and it also hides a cancel or refresh
        // pressed in the same frame.
        if (room.IsAvailable()) {
            PlayDecideSe();
            Post(kResultsPostChosen, room.roomSlot);
            state = kJoinWait;
            return;
        }
    } else if (input.cancel) {
        pendingResult = kResultBack;
        PlayCancelSe();
        BeginClose();
        return;
    } else if (input.refresh) {
        // Only asks; the list keeps browsing until the controller's side answers that a search has
        // started.
        Post(kResultsPostRefresh, 0);
    }
    AnimateParts();
}

// Callers set pendingResult beforehand, as the closing state reads it to choose the event to post.
void CPlayerMatchSearchResultProcess::BeginClose()
{
    helpBar.Close();
    infoPanel.RequestLeave();
    // Leaving before any rooms came means the movers never started, so there is nothing to send
    // back.
    if (partsStarted != 0) {
        rowSlide.StartReturn();
        scrollBarMover.StartReturn();
        captionMover.StartReturn();
    }
    visualState = Visual::kClosing;
    state = kClosing;
}

void CPlayerMatchSearchResultProcess::Draw()
{
    // Relies on the numeric order of the states: idle, opening and finished fall outside the range
    // and draw nothing.
    if (state < kWaiting || state > kJoinWait) return;
    helpBar.Draw();
    // The rows stand 100 pixels apart below the list's top; the cursor row is the chosen room.
    constexpr int32_t kCursorX = 375, kFirstRowY = 142;
    const int32_t rowX = int32_t(rowSlide.position);
    for (int32_t k = 0; k < kVisibleRows && topRow + k < count; ++k) {
        const int32_t j = topRow + k;
        const CPlayerMatchSearchResultEntry& room = rooms[size_t(j)];
        CNetworkRoomListRowData row;
        row.connection = room.pingValue;
        row.dim = !room.IsAvailable();
        row.ownerValid = !room.ownerName.empty();
        row.ownerName = room.ownerName;
        row.avatarCharacter = room.ownerCharacter;
        row.avatarLook = room.ownerLook;
        row.roomName = room.roomName;
        row.members = room.members;
        row.memberLimit = room.memberLimit;
        row.cursorOn = j == cursor;
        // The top row cancels out, so slot k stands at 142 + 100 * k: with top row 4, room 6 is
        // drawn at 342.
        rowSlots[size_t(k)].Draw(rowX + kCursorX, rowX, -100 * topRow + 100 * j + kFirstRowY, k, row);
    }
    DrawCaption();
    if (count > 0 && chosenRoom.IsComplete()) infoPanel.Draw(chosenRoom);
    // The scroll bar beside the six rows fades in and out with the rows; its pulse advanced by each
    // drawing.
    constexpr int32_t kBarX = 870, kBarY = 110, kBarHeight = 544, kBarLayer = 112;
    if (count > 0)
        DrawScrollBar(kBarX, kBarY, topRow, kVisibleRows, count, kBarHeight, uint32_t(scrollBarMover.alpha), scrollPulse++,
                      kBarLayer);
}

namespace {

// The caption's texts: before the count, after it, and over the rows' member counts.
constexpr int32_t kCaptionRows[3] = {25, 26, 27};
constexpr int32_t kCaptionGap = 451;
constexpr int32_t kCaptionLayer = 112;

const char* CaptionText(int32_t part)
{
    return GetNetworkMenuResourceData().Table(NetworkTextTableId::RankMatch).Text(kCaptionRows[part]);
}

}  // namespace

int32_t CPlayerMatchSearchResultProcess::MeasureCaption()
{
    // The count is measured as two zeros, matching the two digits DrawCaption prints, so the width
    // does not change with the number.
    int32_t width = kCaptionGap + 2 * GetNetworkMenuNumberWidth("0");
    for (int32_t part = 0; part < 3; ++part) width += GetNetworkMenuTextWidth(CaptionText(part));
    return width;
}

void CPlayerMatchSearchResultProcess::DrawCaption() const
{
    if (captionMover.state == CDestinationMover::State::kIdle || captionMover.alpha <= 0) return;
    // The mover's alpha goes into the top byte over white: 128 gives 0x80FFFFFF.
    const uint32_t colour = (uint32_t(std::clamp(captionMover.alpha, 0, 255)) << 24) | 0x00FFFFFFu;
    char number[8];
    std::snprintf(number, sizeof number, "%02d", std::clamp(count, 0, 99));
    int32_t x = captionMover.position;
    SetNetworkMenuTextColor(colour);
    SetNetworkMenuNumberColor(colour);
    x += DrawNetworkMenuText(x, kCaptionY, CaptionText(0), kCaptionLayer);
    x += DrawNetworkMenuNumberMeasured(x, kCaptionY, number, kCaptionLayer);
    DrawNetworkMenuText(x, kCaptionY, CaptionText(1), kCaptionLayer);
    DrawNetworkMenuTextRight(captionMover.position + MeasureCaption(), kCaptionY, CaptionText(2), kCaptionLayer);
    // The text and number colours outlive this call, so they go back to opaque white to keep the
    // fade off later text.
    SetNetworkMenuTextColor(0xFFFFFFFFu);
    SetNetworkMenuNumberColor(0xFFFFFFFFu);
}

// Moves every part on by one frame. States that skip this call, such as the join wait, hold the
// parts still.
void CPlayerMatchSearchResultProcess::AnimateParts()
{
    helpBar.Update();
    rowSlide.Update();
    scrollBarMover.Update();
    captionMover.Update();
    for (CNetworkRoomListRow& row : rowSlots) row.UpdateCursor();
    switch (visualState) {
    case Visual::kOpening: visualState = Visual::kShown; return;
    case Visual::kShown:
        if (partsStarted != 0 && slide < kSlideFrames) ++slide;
        return;
    case Visual::kClosing: visualState = Visual::kClosed; return;
    default: return;
    }
}
