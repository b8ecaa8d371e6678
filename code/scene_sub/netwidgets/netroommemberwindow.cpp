/*
 * Runs a sliding list of room members as a state machine. Open loads the frame and waits;
 * showRequest slides the window in, input then moves a cursor over the rows, and closing slides it
 * out and returns to waiting. A confirm or profile press stores an action and leaves the input
 * state; the owner collects it with TakeAction, and Update gives input back once the action is
 * taken and the owner is not busy. Rows are drawn from the records given to SetRow, largely
 * through a shared table of drawing callbacks.
 */
#include "code/scene_sub/netwidgets/netroommemberwindow.h"

#include <cstdio>

#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/scene_sub/netwidgets/netfixedtexts.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/netwidgets/nettextstyle.h"
#include "code/scene_sub/scenehelpers.h"

namespace {

constexpr int32_t kWindowLayer = 550;
constexpr int32_t kRowHeight = 60, kFirstRowY = 144;
constexpr int32_t kInfoButton = 5, kSelectButton = 9;
constexpr int32_t kCentreX = 640, kCentreY = 360;

bool AnyOccupied(const std::array<bool, CNetworkRoomVisual::kRows>& occupied)
{
    for (const bool o : occupied)
        if (o) return true;
    return false;
}

int32_t RowY(int32_t slot)
{
    return slot * kRowHeight + kFirstRowY;
}

// A row's parts, from the slot's top (slot * 60): the status icons, the avatar cell, the rank icon
// and name, and the date or status text below them.
constexpr int32_t kMemberRowLayer = 560;
constexpr int32_t kMemberStatusX = 36, kMemberStatusY = 114;
constexpr int32_t kMemberAvatarX = 76, kMemberAvatarY = 120;
constexpr int32_t kMemberRankX = 125, kMemberRankY = 117, kMemberNameX = 159, kMemberNameY = 121;
constexpr int32_t kMemberLineX = 129, kMemberLineY = 147, kMemberSlotTextY = 149;

}  // namespace

// One table for every window; a callback may be null, and the rows then leave that part out.
RoomMemberRowDrawers& GetRoomMemberRowDrawers()
{
    static RoomMemberRowDrawers drawers;
    return drawers;
}

void CNetworkRoomVisual::SetRow(int32_t slot, const RoomMemberRowRecord& row)
{
    if (slot < 0 || slot >= kRows) return;
    rows_[size_t(slot)] = row;
}

void CNetworkRoomVisual::DrawMemberRow(int32_t slot, const RoomMemberRowRecord& row) const
{
    const RoomMemberRowDrawers& d = GetRoomMemberRowDrawers();
    const int32_t sx = SlideX(), top = slot * kRowHeight;
    if (d.statusIcons != nullptr) d.statusIcons(sx + kMemberStatusX, top + kMemberStatusY, row.status, row.statusIcon, kMemberRowLayer);
    if (d.avatarFrame != nullptr) d.avatarFrame(sx + kMemberAvatarX, top + kMemberAvatarY, kMemberRowLayer);
    // kLookIcon gets the plain slot icon, another look of 0 or more gets the avatar, and any other
    // negative look leaves the cell's frame empty. The picture goes one layer above its frame.
    if (row.look == RoomMemberRowRecord::kLookIcon) {
        if (d.slotIcon != nullptr) d.slotIcon(sx + kMemberAvatarX, top + kMemberAvatarY, kMemberRowLayer + 1);
    } else if (row.look >= 0 && d.avatar != nullptr) {
        d.avatar(slot, row, sx + kMemberAvatarX, top + kMemberAvatarY, kMemberRowLayer + 1);
    }
    if (row.rankValid) {
        if (d.rankIcon != nullptr) d.rankIcon(sx + kMemberRankX, top + kMemberRankY, row.grade, row.step, kMemberRowLayer);
        DrawPlayerNameText(sx + kMemberNameX, top + kMemberNameY, row.name, 0xFFFFFFFFu, kMemberRowLayer);
    }
    // The status text and the date share one position, so the status text appears only in a row
    // without a date.
    if (!row.dateValid) {
        DrawPlayerMatchStatusText(sx + kMemberLineX, top + kMemberLineY, row.statusTextKind);
        return;
    }
    CNetworkTextStyle style;
    style.SetYellowCaption();
    CNetworkTextStyleScope scope;
    scope.Begin(&style);
    scope.Apply();
    char date[32];
    // The remainders cap the width of each field, so the text has 19 characters whatever the
    // record holds and fits the buffer.
    std::snprintf(date, sizeof date, "%04u/%02u/%02u %02u:%02u:%02u", unsigned(row.date[0]) % 10000u,
                  unsigned(row.date[1]) % 100u, unsigned(row.date[2]) % 100u, unsigned(row.date[3]) % 100u,
                  unsigned(row.date[4]) % 100u, unsigned(row.date[5]) % 100u);
    DrawNetworkMenuText(sx + kMemberLineX, top + kMemberLineY, date, kMemberRowLayer);
    scope.End();
}

void CNetworkRoomVisual::DrawEmptySlot(int32_t slot) const
{
    const RoomMemberRowDrawers& d = GetRoomMemberRowDrawers();
    const int32_t x = SlideX() + kMemberAvatarX, y = slot * kRowHeight + kMemberAvatarY;
    if (d.avatarFrame != nullptr) d.avatarFrame(x, y, kMemberRowLayer);
    if (d.slotIcon != nullptr) d.slotIcon(x, y, kMemberRowLayer + 1);
    DrawPlayerMatchGreyText31(SlideX() + kMemberLineX, slot * kRowHeight + kMemberSlotTextY);
}

void CNetworkRoomVisual::DrawClosedSlot(int32_t slot) const
{
    const RoomMemberRowDrawers& d = GetRoomMemberRowDrawers();
    if (d.avatarFrame != nullptr) d.avatarFrame(SlideX() + kMemberAvatarX, slot * kRowHeight + kMemberAvatarY, kMemberRowLayer);
    DrawPlayerMatchGreyText30(SlideX() + kMemberLineX, slot * kRowHeight + kMemberSlotTextY);
}

void CNetworkRoomVisual::DrawRows() const
{
    for (int32_t slot = 0; slot < kRows; ++slot) {
        const RoomMemberRowRecord& row = rows_[size_t(slot)];
        switch (row.kind) {
        case RoomMemberRowRecord::kMember: DrawMemberRow(slot, row); break;
        case RoomMemberRowRecord::kEmpty: DrawEmptySlot(slot); break;
        case RoomMemberRowRecord::kClosed: DrawClosedSlot(slot); break;
        default: break;
        }
    }
}

// Leaves the rows, the state, the requests and the pending action as they are; Reset covers those
// as well.
void CNetworkRoomVisual::Clear()
{
    slideMover.Clear();
    if (frameLoaded) frame.Finalize();
    frameLoaded = false;
    listCursor.InitKeepPosition();
}

void CNetworkRoomVisual::Reset()
{
    rows_.fill(RoomMemberRowRecord{});
    state = kIdle;
    showRequest = closeRequest = false;
    visible = false;
    allowProfile = false;
    listCursor.InitKeepPosition();
    if (frameLoaded) frame.Finalize();
    frameLoaded = false;
    slideMover.Clear();
    ownerBusy_ = false;
    action_ = kActionNone;
    actionSlot_ = -1;
}

void CNetworkRoomVisual::StartSlideIn()
{
    slideMover.Start(float(kSlideFrom), 0.0f, kSlideFrames, 1.0f);
}

void CNetworkRoomVisual::Open(CPaniData* windowData, bool allowProfileDialog)
{
    Clear();
    // This also puts the rows back to their defaults and drops both requests, so SetRow and
    // showRequest take effect only when they come after Open.
    Reset();
    if (CPaniData_Anime* window = AddNamedAnime(frame, windowData, "Window", 1)) {
        AddNumberedFrames("room_memlist%02d", *window, 0, 1, 1);
        frameLoaded = true;
    }
    listCursor.InitWithMode(1);
    allowProfile = allowProfileDialog;
    layer = kWindowLayer;
    visible = false;
    // The waiting state does not update the mover, so the window stays at the start of its slide
    // until showRequest starts it afresh.
    StartSlideIn();
    state = kWaiting;
}

void CNetworkRoomVisual::StepFrame()
{
    if (frameLoaded) frame.Update();
}

void CNetworkRoomVisual::BeginClose()
{
    slideMover.StartReturn();
    state = kClosing;
}

// Hands the pending action over once: a second call returns kActionNone with slot -1. Until it is
// called, Update stays in the menu or profile state.
int32_t CNetworkRoomVisual::TakeAction(int32_t* slot)
{
    const int32_t taken = action_;
    if (slot != nullptr) *slot = actionSlot_;
    action_ = kActionNone;
    actionSlot_ = -1;
    return taken;
}

// The cursor stands only on occupied slots: from an empty one it goes on in the direction it
// moved, wrapping round on a fresh press; a held press stops at the end and comes back instead.
void CNetworkRoomVisual::SkipEmptySlots(const std::array<bool, kRows>& occupied)
{
    if (!AnyOccupied(occupied) || occupied[size_t(listCursor.Selected())]) return;
    // A lastDirection of 0 counts as forward.
    const int32_t direction = listCursor.lastDirection < 0 ? -1 : 1;
    const bool fresh = listCursor.forwardHold <= 1 && listCursor.backwardHold <= 1;
    const int32_t from = listCursor.Selected();
    for (int32_t step = 1; step < kRows; ++step) {
        int32_t slot = from + direction * step;
        if (slot < 0 || slot >= kRows) {
            if (!fresh) break;
            // Adding kRows first keeps the remainder from going negative: -1 becomes kRows - 1,
            // and kRows becomes 0. One wrap is enough because step stays below kRows.
            slot = (slot + kRows) % kRows;
        }
        if (occupied[size_t(slot)]) {
            listCursor.SetCursor(slot);
            return;
        }
    }
    // Only a held press gets this far, since a fresh one tries every other slot above and at least
    // one is occupied. Moving from 0 to an empty 1 with nothing occupied beyond it leads back to
    // 0.
    for (int32_t step = 1; step < kRows; ++step) {
        const int32_t slot = from - direction * step;
        if (slot >= 0 && slot < kRows && occupied[size_t(slot)]) {
            listCursor.SetCursor(slot);
            return;
        }
    }
}

void CNetworkRoomVisual::StepInput(const std::array<bool, kRows>& occupied, const CPadState& pad)
{
    StepFrame();
    // Handled before the pad is read, so a press in the same frame has no effect. The other states
    // do not look at this flag, so a request made during the slide waits until input begins.
    if (closeRequest) {
        closeRequest = false;
        memberCursor.RequestClose();
        BeginClose();
        return;
    }
    const int32_t before = listCursor.Selected();
    const int32_t oldRow = listCursor.cursorRow, oldScroll = listCursor.scroll;
    listCursor.ReadInput(kRows, kRows);
    (void)listCursor.Clamp(kRows, kRows, oldRow, oldScroll, false);
    // Has to run before the comparison with the old slot: a held press sent back to where it began
    // then counts as no move and plays no sound.
    SkipEmptySlots(occupied);
    const int32_t slot = listCursor.Selected();
    if (slot != before) {
        PlayCursorSe();
        memberCursor.MoveToX(kCursorX);
        memberCursor.MoveToRow(RowY(slot));
    }
    memberCursor.Update();
    if (pad.IsConfirm(1)) {
        action_ = kActionMemberMenu;
        // A confirm on an unoccupied slot still asks for the menu, with -1 in place of a slot.
        actionSlot_ = occupied[size_t(slot)] ? slot : -1;
        state = kMemberMenu;
        PlayDecideSe();
    } else if (pad.IsCancelPressed() || (pad.Button(kInfoButton) & kPadButtonPressed) != 0) {
        memberCursor.RequestClose();
        BeginClose();
        PlayCancelSe();
    } else if ((pad.Button(kSelectButton) & kPadButtonPressed) != 0 && allowProfile) {
        action_ = kActionProfile;
        actionSlot_ = slot;
        state = kProfile;
        PlayDecideSe();
    }
}

void CNetworkRoomVisual::Update(const std::array<bool, kRows>& occupied, const CPadState& pad)
{
    switch (state) {
    case kWaiting:
        StepFrame();
        if (!showRequest) return;
        showRequest = false;
        visible = true;
        memberCursor.Open(kCursorX, RowY(listCursor.Selected()));
        StartSlideIn();
        state = kSliding;
        return;
    // The pad is not read during the slide, so presses made then are ignored.
    case kSliding:
        StepFrame();
        slideMover.Update();
        if (slideMover.IsDone()) state = kInput;
        return;
    case kInput: StepInput(occupied, pad); return;
    case kMemberMenu:
    case kProfile:
        StepFrame();
        memberCursor.Update();
        // Testing ownerBusy_ alone would give input back before the owner had taken the action.
        if (!ownerBusy_ && action_ == kActionNone) state = kInput;
        return;
    case kClosing: {
        StepFrame();
        memberCursor.Update();
        slideMover.Update();
        // A cursor whose frames never loaded is not shown and counts as closed.
        const bool cursorClosed = memberCursor.state == SlideCursorState::kClosed || !MemberCursorAnime().IsReady();
        if (cursorClosed && slideMover.IsDone()) {
            visible = false;
            // Puts the window back at the start of its slide. The frame stays loaded, so another
            // showRequest shows it again without a new Open.
            StartSlideIn();
            state = kWaiting;
        }
        return;
    }
    default: return;
    }
}

// drawLayer places only the window's frame and, one above it, the cursor. The row callbacks are
// given the fixed layers 560 and 561, so a caller's layer has to fit with those.
void CNetworkRoomVisual::Draw(int32_t drawLayer)
{
    if (state == kIdle) return;
    const int32_t sx = SlideX();
    if (frameLoaded) {
        if (CPaniData_Anime* window = frame.GetCAnime("Window")) {
            window->SetPosition(sx + kCentreX, kCentreY);
            window->SetPrio(drawLayer);
            window->SetView(1);
        }
        frame.Render();
    }
    // The rows slide with the window (off screen while it waits to be shown).
    DrawRows();
    if (state == kWaiting) return;
    memberCursor.layer = drawLayer + 1;
    // The slide offset is passed on so that the cursor moves with the window.
    if (memberCursor.IsShown()) memberCursor.Draw(sx);
}
