/*
 * Moves a list cursor from pad input or by steps the caller asks for. Update remembers the old
 * position, lets ReadInput pick the button or direction reader, and ends in Clamp, which repairs
 * the position and reports whether it changed. The readers turn a held input into StepForward or
 * StepBackward, whose hold counts decide which frames move and whether an end wraps.
 * StepInDirection takes the same steps without input.
 */
#include "code/scene_sub/netwidgets/netlistcursor.h"

#include <algorithm>

#include "code/padinput/controllingpad.h"
#include "code/padinput/padscreenwords.h"
#include "code/padinput/padstate.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

namespace {

constexpr int32_t kReplayViewerScene = 46;

}  // namespace

// Count 1 moves without being a repeat, so a fresh press can wrap at an end; 21 is the first
// repeat, then 24.
bool IsListRepeatFrame(int32_t holdCount, bool* repeatOut)
{
    const bool repeat = holdCount > 20 && holdCount % 3 == 0;
    if (repeatOut != nullptr) *repeatOut = repeat;
    return holdCount == 1 || repeat;
}

void CNetworkListCursor::InitWithMode(int32_t mode)
{
    InitKeepPosition();
    inputMode = mode;
    cursorRow = 0;
    scroll = 0;
}

// All but the row and scroll returns to its default, including input mode 0, which reads nothing,
// and top row 0, so set those afterwards.
void CNetworkListCursor::InitKeepPosition()
{
    const int32_t row = cursorRow;
    const int32_t first = scroll;
    *this = CNetworkListCursor();
    cursorRow = row;
    scroll = first;
}

// Directions are laid out like a number pad; -1 matches no input, since the reader masks the
// direction to 0-255.
int32_t CNetworkListCursor::ForwardDirection() const
{
    return inputMode == 1 ? 2 : inputMode == 2 ? 6 : -1;
}

int32_t CNetworkListCursor::BackwardDirection() const
{
    return inputMode == 1 ? 8 : inputMode == 2 ? 4 : -1;
}

// 12 items in 5 rows give row 4, scroll 7; 3 items give row 2, scroll 0; none give row -1, scroll
// 0.
void CNetworkListCursor::MoveToLastItem(int32_t visibleRows, int32_t itemCount)
{
    cursorRow = std::min(visibleRows, itemCount) - 1;
    scroll = std::max(itemCount - visibleRows, 0);
}

void CNetworkListCursor::StopHolding()
{
    forwardHold = 0;
    backwardHold = 0;
    lastDirection = 0;
}

void CNetworkListCursor::StepForward(int32_t visibleRows, int32_t itemCount, bool forced)
{
    // A forced step leaves the hold count alone, but the count left from input still decides
    // between staying and wrapping.
    if (!forced) ++forwardHold;
    bool repeat = false;
    const bool triggered = IsListRepeatFrame(forwardHold, &repeat);
    if (!forced && !triggered) return;
    const int32_t oldRow = cursorRow++;
    // Inside the window only the row moves. From the bottom row or the last item the scroll
    // advances instead and is then checked: 12 items in 5 rows allow 7, so 8 is past the end.
    if (oldRow < visibleRows - 1 && cursorRow <= itemCount - 1) return;
    ++scroll;
    cursorRow = visibleRows - 1;
    if (scroll <= itemCount - visibleRows) return;
    // Past the last item: a repeating press stays on it, a fresh one wraps to the first.
    if (repeat) {
        MoveToLastItem(visibleRows, itemCount);
    } else {
        cursorRow = 0;
        scroll = 0;
    }
}

void CNetworkListCursor::StepBackward(int32_t visibleRows, int32_t itemCount, bool forced)
{
    if (!forced) ++backwardHold;
    bool repeat = false;
    const bool triggered = IsListRepeatFrame(backwardHold, &repeat);
    if (!forced && !triggered) return;
    --cursorRow;
    if (cursorRow >= topRow) return;
    --scroll;
    if (scroll >= 0) {
        cursorRow = topRow;
        return;
    }
    // Before the first item: a repeating press stays on it, a fresh one wraps to the last.
    if (repeat) {
        cursorRow = 0;
        scroll = 0;
    } else if (cursorRow >= 0) {
        // With topRow 2, a step from row 2 at scroll 0 ends here: row 1 is a real item, so only
        // the scroll is put back.
        scroll = 0;
    } else {
        MoveToLastItem(visibleRows, itemCount);
    }
}

void CNetworkListCursor::ReadSnapshot(CPadState& pad) const
{
    if (inputLocked) {
        pad.Clear();
        return;
    }
    // Until the player has chosen the pad that drives the online menus, every pad does.
    if (PadScreenSceneId() == kReplayViewerScene || OnlineMenuControllingPad() < 0)
        pad.ReadAll();
    else
        pad.ReadPad(OnlineMenuControllingPad(), 0);
}

void CNetworkListCursor::ReadButtonInput(int32_t visibleRows, int32_t itemCount)
{
    CPadState pad;
    ReadSnapshot(pad);
    if (pad.Button(4) & 1) {
        StepForward(visibleRows, itemCount, false);
        lastDirection = 1;
    } else if (pad.Button(5) & 1) {
        StepBackward(visibleRows, itemCount, false);
        lastDirection = -1;
    } else {
        StopHolding();
    }
}

void CNetworkListCursor::ReadDirectionInput(int32_t visibleRows, int32_t itemCount)
{
    CPadState pad;
    ReadSnapshot(pad);
    int32_t direction = int32_t(pad.Direction() & 0xFF);
    if (waitForNeutral) {
        // Once set this stays set, so only the direction held at the start is ignored.
        if (direction == 0) neutralSeen = 1;
        if (!neutralSeen) direction = 0;
    }
    if (direction == ForwardDirection()) {
        StepForward(visibleRows, itemCount, false);
        lastDirection = 1;
    } else if (direction == BackwardDirection()) {
        StepBackward(visibleRows, itemCount, false);
        lastDirection = -1;
    } else {
        StopHolding();
    }
}

void CNetworkListCursor::ReadInput(int32_t visibleRows, int32_t itemCount)
{
    if (inputMode == 3)
        ReadButtonInput(visibleRows, itemCount);
    else if (inputMode == 1 || inputMode == 2)
        ReadDirectionInput(visibleRows, itemCount);
}

bool CNetworkListCursor::Clamp(int32_t visibleRows, int32_t itemCount, int32_t oldRow, int32_t oldScroll,
                               bool playSound)
{
    // In an empty list row -1 is raised to 0 here and put back to -1 by the next check, so nothing
    // counts as changed and no sound plays.
    if (cursorRow + scroll < 0) {
        cursorRow = 0;
        scroll = 0;
    }
    if (cursorRow + scroll > itemCount - 1) MoveToLastItem(visibleRows, itemCount);
    if (cursorRow > visibleRows - 1) cursorRow = visibleRows - 1;
    if (cursorRow == oldRow && scroll == oldScroll) return true;
    if (playSound) PlayCursorSe();
    return false;
}

bool CNetworkListCursor::Update(int32_t visibleRows, int32_t itemCount)
{
    const int32_t oldRow = cursorRow;
    const int32_t oldScroll = scroll;
    ReadInput(visibleRows, itemCount);
    return Clamp(visibleRows, itemCount, oldRow, oldScroll, soundOn != 0);
}

bool CNetworkListCursor::StepInDirection(int32_t direction, int32_t visibleRows, int32_t itemCount)
{
    const int32_t oldRow = cursorRow;
    const int32_t oldScroll = scroll;
    if (direction > 0) StepForward(visibleRows, itemCount, true);
    if (direction < 0) StepBackward(visibleRows, itemCount, true);
    if (Clamp(visibleRows, itemCount, oldRow, oldScroll, false)) {
        ++stallCount;
        return true;
    }
    stallCount = 0;
    return false;
}

bool CNetworkListCursor::StepAfterStall(int32_t visibleRows, int32_t itemCount)
{
    // Three stalls bring the count to 3, so the fourth call turns round; while nothing moves, each
    // later call turns again.
    if (stallCount > 2) lastDirection = -lastDirection;
    if (itemCount == 0) return true;
    return StepInDirection(lastDirection, visibleRows, itemCount);
}
