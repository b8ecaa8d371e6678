// The cursor of the online menus' scrolling lists (room and member lists, setting lists, the
// room's extra menu, information pages, dialogs with choices): a cursor row inside a window of
// visible rows and a scroll offset into the items. It reads the menu input with its own repeat,
// wraps at the ends on a fresh press, stops at the ends while a press repeats, and plays the cursor
// sound when the selection changed. The visible row and item counts are arguments of every
// operation, so a list may grow or shrink between frames.
#pragma once

#include <cstdint>

class CPadState;

// A hold count that moves the cursor: the press itself (1), then every third frame above 20. With
// `repeatOut`, whether it is such a repeat.
bool IsListRepeatFrame(int32_t holdCount, bool* repeatOut);

class CNetworkListCursor {
public:
    // 1 vertical (down forward), 2 horizontal (right forward), 3 buttons (button 4 forward,
    // button 5 backward); any other value reads no input.
    int32_t inputMode = 0;
    uint8_t inputLocked = 0;
    // Row inside the visible window (-1 when the list is empty) and the first visible item.
    int32_t cursorRow = 0;
    int32_t scroll = 0;
    int32_t forwardHold = 0;
    int32_t backwardHold = 0;
    // +1 after a forward input, -1 after a backward one, 0 otherwise.
    int32_t lastDirection = 0;
    // Consecutive directed steps that changed nothing.
    int32_t stallCount = 0;
    uint8_t soundOn = 1;
    // With waitForNeutral set, a direction held when the list appears does nothing until released.
    uint8_t waitForNeutral = 0;
    uint8_t neutralSeen = 0;
    // The row at which a backward move starts scrolling.
    int32_t topRow = 0;

    void Init() { InitWithMode(0); }
    void InitWithMode(int32_t mode);
    void InitKeepPosition();
    void SetCursor(int32_t row)
    {
        cursorRow = row;
        scroll = 0;
    }
    void ResetPosition() { SetCursor(0); }
    void SetTopRow(int32_t row) { topRow = row; }
    void LockInput() { inputLocked = 1; }
    [[nodiscard]] int32_t Selected() const { return scroll + cursorRow; }

    // Reads the input, moves and clamps; true when neither the row nor the scroll changed.
    bool Update(int32_t visibleRows, int32_t itemCount);
    void ReadInput(int32_t visibleRows, int32_t itemCount);
    void ReadButtonInput(int32_t visibleRows, int32_t itemCount);
    void ReadDirectionInput(int32_t visibleRows, int32_t itemCount);
    // Keeps the position inside the list; true when it equals (oldRow, oldScroll), otherwise plays
    // the cursor sound when asked.
    bool Clamp(int32_t visibleRows, int32_t itemCount, int32_t oldRow, int32_t oldScroll, bool playSound);
    void StepForward(int32_t visibleRows, int32_t itemCount, bool forced);
    void StepBackward(int32_t visibleRows, int32_t itemCount, bool forced);
    // A forced move by the sign of `direction` and a silent clamp; true (and one more stall) when
    // nothing changed.
    bool StepInDirection(int32_t direction, int32_t visibleRows, int32_t itemCount);
    // After three stalls the last direction turns round; then one step that way.
    bool StepAfterStall(int32_t visibleRows, int32_t itemCount);
    [[nodiscard]] int32_t ForwardDirection() const;
    [[nodiscard]] int32_t BackwardDirection() const;

private:
    void ReadSnapshot(CPadState& pad) const;
    void MoveToLastItem(int32_t visibleRows, int32_t itemCount);
    void StopHolding();
};
