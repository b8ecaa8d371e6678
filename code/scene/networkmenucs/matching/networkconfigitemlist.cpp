/*
 * Runs a vertical list of setting rows as a small state machine. The owner adds rows, calls Open,
 * waits until IsIdle reports that they have arrived, then calls StartInput, because Update does
 * not leave the opening state for input by itself. During input one pad reading serves both the
 * list's confirm and cancel checks and the rows' option stepping. A decision leaves the rows
 * standing until the owner restarts the list or a requested close slides them back.
 */
#include "code/scene/networkmenucs/matching/networkconfigitemlist.h"

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/matching/matchingcommon.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/resources/widgets/netsettingrowdraw.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

void CNetworkConfigItem::Setup(int32_t rowNumber, const std::string& text, const std::vector<std::string>& optionTexts,
                               const std::vector<int32_t>& values, int32_t defaultIndex, int32_t callerValue)
{
    row = rowNumber;
    SetOptions(text, optionTexts, values, defaultIndex);
    value = callerValue;
    listLock = 1;
    // Each row starts its slide one frame after the one above it.
    delay = rowNumber;
    xMover.StartInt(-32, 0, 3, 1.0f);
    alphaMover.StartInt(0, 255, 2, 1.0f);
}

void CNetworkConfigItem::Update(const CPadState& pad)
{
    // Row 2 spends its first two updates here and starts moving on the third.
    if (delay > 0) {
        --delay;
        return;
    }
    xMover.Update();
    alphaMover.Update();
    if (!IsIdle() || listLock != 0) return;
    (void)StepOption(pad);
}

int32_t CNetworkConfigItem::OptionIcon() const
{
    // This also covers a row without values, where even index 0 is out of range.
    if (optionIndex < 0 || optionIndex >= int32_t(optionValues.size())) return 0;
    return optionValues[size_t(optionIndex)];
}

int32_t CNetworkConfigItem::ColourCode(bool startRow) const
{
    // The order sets the priority: a row both marked and locked shows the marked colour.
    if (startRow) return kConfigColourStartRow;
    if (marked != 0) return kConfigColourMarked;
    if (locked != 0 || hasFixedText != 0) return kConfigColourLocked;
    return optionIndex == defaultOption ? kConfigColourPlain : kConfigColourChanged;
}

void CNetworkConfigItem::SetLowest(int32_t option)
{
    lowest = option;
    if (highest < lowest) highest = lowest;
    if (optionIndex < lowest) optionIndex = lowest;
}

void CNetworkConfigItem::SetHighest(int32_t option)
{
    // With bounds 1 to 3 and index 2, a highest of 0 turns all three into 0; raising it to 3 again
    // moves only the upper bound.
    highest = option;
    if (lowest > highest) lowest = highest;
    if (optionIndex > highest) optionIndex = highest;
}

void CNetworkConfigItemList::Reset()
{
    state = kIdle;
    result = kResultNone;
    lockInput = 0;
    closeRequest = 0;
}

void CNetworkConfigItemList::Clear()
{
    items.clear();
    selectableRows = 0;
}

void CNetworkConfigItemList::AddItem(const std::string& label, const std::vector<std::string>& options,
                                     const std::vector<int32_t>& values, int32_t defaultOption, int32_t value,
                                     bool selectable)
{
    const int32_t row = int32_t(items.size());
    items.emplace_back();
    items.back().Setup(row, label, options, values, defaultOption, value);
    // The mask has one bit per row for 32 rows; later rows are still added, but confirm ignores
    // them.
    if (row < 32) {
        if (selectable) selectableRows |= 1u << row;
        else selectableRows &= ~(1u << row);
    }
}

void CNetworkConfigItemList::Open(int32_t message)
{
    Reset();
    helpLayer = 100;
    helpMessage = message;
    const int32_t selectedItem = cursor.Selected();
    // The slides were already started by each row's Setup, so opening only refreshes the marks and
    // the state.
    for (size_t i = 0; i < items.size(); ++i) items[i].selected = int32_t(i) == selectedItem ? 1 : 0;
    cursor.InitKeepPosition();
    cursor.inputMode = 1;
    fixedRows = 0;
    state = kOpening;
}

void CNetworkConfigItemList::StartInput()
{
    SetItemsLocked(false);
    state = kInput;
}

void CNetworkConfigItemList::SetItemsLocked(bool itemsLocked)
{
    for (CNetworkConfigItem& item : items) item.listLock = itemsLocked ? 1 : 0;
}

void CNetworkConfigItemList::SelectRow(int32_t row, int32_t fixed)
{
    cursor.SetCursor(row);
    fixedRows = fixed;
    cursor.SetTopRow(fixed);
    for (size_t i = 0; i < items.size(); ++i) items[i].selected = int32_t(i) == row ? 1 : 0;
}

int32_t CNetworkConfigItemList::GetOption(int32_t item) const
{
    // An unknown row answers 0, the same as a row on its first option.
    return item >= 0 && item < int32_t(items.size()) ? items[item].optionIndex : 0;
}

void CNetworkConfigItemList::Restart(bool reopen)
{
    result = kResultNone;
    state = reopen ? kOpening : kInput;
}

void CNetworkConfigItemList::Close()
{
    if (state == kIdle) return;
    // This replaces an earlier confirmed result too, so the owner reads the result before asking
    // for the close.
    result = kResultCancelled;
    for (CNetworkConfigItem& item : items) {
        item.listLock = 1;
        item.xMover.StartReturn();
        item.alphaMover.StartReturn();
    }
    state = kClosing;
}

bool CNetworkConfigItemList::IsIdle() const
{
    for (const CNetworkConfigItem& item : items) {
        // A row still counting down its delay has its slide ahead of it, so it keeps the list
        // busy.
        if (!item.IsIdle() || item.delay > 0) return false;
    }
    return true;
}

void CNetworkConfigItemList::StepItems(const CPadState& pad)
{
    const int32_t selectedItem = cursor.Selected();
    for (size_t i = 0; i < items.size(); ++i) {
        // Marked again each frame, after the cursor moved, so left and right reach the row it now
        // stands on.
        items[i].selected = int32_t(i) == selectedItem ? 1 : 0;
        items[i].Update(pad);
    }
}

void CNetworkConfigItemList::StepInput()
{
    if (closeRequest != 0) {
        Close();
        return;
    }
    CPadState pad;
    // With input locked the pad stays empty, so the rows keep updating without seeing a press.
    if (lockInput == 0) ReadOnlineMenuPad(pad);
    if (lockInput == 0) cursor.Update(kVisibleRows, int32_t(items.size()));
    // An unsettled header holds back confirm and cancel only; the cursor and the options still
    // react.
    if (lockInput == 0 && IsNetworkMenuHeaderSettled()) {
        const int32_t row = cursor.Selected();
        if (pad.IsConfirm(1)) {
            if (row >= 0 && row < 32 && (selectableRows & (1u << row)) != 0) {
                result = kResultConfirmed;
                PlayDecideSe();
                state = kDecided;
            }
        } else if (pad.IsCancelPressed()) {
            result = kResultCancelled;
            PlayCancelSe();
            state = kDecided;
        }
    }
    StepItems(pad);
}

void CNetworkConfigItemList::Update()
{
    const CPadState noInput;
    switch (state) {
    case kOpening:
        StepItems(noInput);
        // A close asked for during the slide-in waits until every row has arrived.
        if (IsIdle() && closeRequest != 0) Close();
        return;
    case kInput: StepInput(); return;
    case kClosing:
        StepItems(noInput);
        if (IsIdle()) state = kClosed;
        return;
    case kDecided:
        if (closeRequest != 0) Close();
        return;
    default: return;
    }
}
