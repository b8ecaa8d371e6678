/*
 * Turns one frame of pad input into at most one change of a menu list, either a cursor move or an
 * option step, and tells the caller only of a decision or a cancel. The cursor walks the rows in
 * the order they were added.
 */
#include "code/scene/networkmenucs/playermatch/playermatchmenurows.h"

#include "code/padinput/padstate.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

bool IsMenuStartPressed(const CPadState& pad)
{
    constexpr int kStartButton = 8;
    return (pad.Button(kStartButton) & kPadButtonPressed) != 0;
}

void CPlayerMatchMenuRows::Clear()
{
    rows_.clear();
    cursor_ = 0;
}

void CPlayerMatchMenuRows::AddRow(int32_t count, int32_t option, bool action)
{
    PlayerMatchMenuRow row;
    row.count = count;
    row.option = option;
    // The limit starts at the last option: 8 options give 7, and a row without options gets 0.
    row.highest = count > 0 ? count - 1 : 0;
    row.action = action;
    rows_.push_back(row);
}

void CPlayerMatchMenuRows::SetOption(int32_t row, int32_t option)
{
    if (row < 0 || row >= Count()) return;
    PlayerMatchMenuRow& r = rows_[size_t(row)];
    // Checked against count and not highest, so an option above a lowered limit is still taken
    // here.
    if (option >= 0 && option < r.count) r.option = option;
}

int32_t CPlayerMatchMenuRows::Step(const CPadState& pad)
{
    if (rows_.empty()) return kNone;
    // Cancel is tested before confirm, so it wins when both come in one frame.
    if (pad.IsCancelPressed()) {
        PlayCancelSe();
        return kCancelled;
    }
    PlayerMatchMenuRow& row = rows_[size_t(cursor_)];
    if (pad.IsConfirm(1) && row.action) {
        PlayDecideSe();
        return kDecided;
    }
    // Numpad directions of this frame's presses and repeats.
    const uint32_t direction = (pad.Direction() >> 8) & 0xFF;
    if (direction == 8 || direction == 2) {
        // Adding Count() - 1 steps back without going negative: from row 0 of 5, up gives (0 + 4)
        // % 5 = 4.
        cursor_ = (cursor_ + (direction == 8 ? Count() - 1 : 1)) % Count();
        PlayCursorSe();
    } else if ((direction == 4 || direction == 6) && !row.action && row.count > 1) {
        const int32_t next = row.option + (direction == 6 ? 1 : -1);
        if (next >= 0 && next <= row.highest) {
            row.option = next;
            PlayCursorSe();
        }
    }
    return kNone;
}
