/*
 * Runs a column of icon entries through appearing, popping out and back, and fading away. The list
 * steps its entries first and then reads their states to decide whether it has finished opening or
 * closing itself. Requests travel the other way as flags: the list or its owner sets them, and an
 * entry acts on them only in its resting states, so a move that has begun runs to its end.
 */
#include "code/scene_sub/netwidgets/neteightitemlist.h"

#include <iterator>

namespace {

constexpr int32_t kItemX = 130;
constexpr int32_t kItemTop = 92;
constexpr int32_t kItemStep = 40;
constexpr int32_t kSlideIn = 30;
constexpr int32_t kMoveFrames = 4;
constexpr int32_t kPopDistance = 15;
constexpr int32_t kPopFrames = 5;
// Indexed by entry, not by kind: entry 0 shows kind 2 and entry 1 kind 0.
constexpr int32_t kKindOrder[CNetworkEightItemList::kItems] = {2, 0, 1, 3, 4, 5, 6, 7};

}  // namespace

void CNetworkIconListItem::Open(int32_t delay, int32_t atX, int32_t atY, int32_t iconKind)
{
    // Also drops an earlier selection and puts the pop back to 0, so DrawX starts from the slide
    // alone.
    Clear();
    startDelay = delay;
    delayCounter = delay;
    x = atX;
    y = atY;
    kind = iconKind;
    slide.StartInt(atX - kSlideIn, atX, kMoveFrames, 1.0f);
    fade.StartInt(0, 255, kMoveFrames, 1.0f);
    state = kAppearing;
}

void CNetworkIconListItem::Clear()
{
    state = kIdle;
    startDelay = delayCounter = 0;
    x = y = kind = 0;
    closeFlag = selected = false;
    slide.Clear();
    fade.Clear();
    pop.Clear();
}

int32_t CNetworkIconListItem::Alpha() const
{
    const int32_t a = int32_t(fade.position);
    return a < 0 ? 0 : a > 255 ? 255 : a;
}

void CNetworkIconListItem::Update()
{
    switch (state) {
    case kAppearing:
        // A delay of 2 uses up two updates on the countdown, and the slide and fade first step in
        // the third.
        if (delayCounter > 0) {
            --delayCounter;
            break;
        }
        slide.Update();
        fade.Update();
        if (slide.IsDone() && fade.IsDone()) state = kShown;
        break;
    case kShown:
        // Closing is tested before the selection, so an entry with both flags set fades out
        // without popping.
        if (closeFlag) {
            fade.StartReturn();
            state = kDisappearing;
        } else if (selected) {
            pop.StartInt(0, kPopDistance, kPopFrames, 1.0f);
            state = kPoppingOut;
        }
        break;
    // Neither flag is read here. A deselect or close that arrives during the pop waits for
    // kPoppedOut.
    case kPoppingOut:
        pop.Update();
        if (pop.IsDone()) state = kPoppedOut;
        break;
    case kPoppedOut:
        if (closeFlag) {
            // The pop is left as it is, so a selected entry fades out at its shifted place, x 145.
            fade.StartReturn();
            state = kDisappearing;
        } else if (!selected) {
            pop.StartReturn();
            state = kPoppingBack;
        }
        break;
    case kPoppingBack:
        pop.Update();
        if (pop.IsDone()) state = kShown;
        break;
    case kDisappearing:
        fade.Update();
        if (fade.IsDone()) state = kGone;
        break;
    default: break;
    }
}

void CNetworkEightItemList::Open(int32_t itemCount)
{
    Clear();
    // A count of -1 becomes 0 and 12 becomes 8. An empty list has nothing to wait for and reaches
    // kShown at its first update.
    count = itemCount < 0 ? 0 : itemCount > kItems ? kItems : itemCount;
    // Entry 3, for example, waits 6 frames and stands at y 92 + 120 = 212.
    for (int32_t i = 0; i < count; ++i) items[size_t(i)].Open(2 * i, kItemX, kItemTop + kItemStep * i, kKindOrder[i]);
    state = kAppearing;
}

void CNetworkEightItemList::Update()
{
    if (!IsRunning()) return;
    for (int32_t i = 0; i < count; ++i) items[size_t(i)].Update();
    bool all = true;
    switch (state) {
    case kAppearing:
        // An entry in the middle of a pop is not settled, so an early selection can hold the list
        // in kAppearing a little longer.
        for (int32_t i = 0; i < count; ++i) all = all && items[size_t(i)].IsSettled();
        if (all) state = kShown;
        break;
    case kShown:
        if (closeRequest) {
            closeRequest = false;
            // The entries have already stepped in this update, so they see the flag in the next
            // one.
            for (int32_t i = 0; i < count; ++i) items[size_t(i)].closeFlag = true;
            state = kClosing;
        }
        break;
    case kClosing:
        for (int32_t i = 0; i < count; ++i) all = all && items[size_t(i)].state == IconListItemState::kGone;
        if (all) state = kClosed;
        break;
    default: break;
    }
}

void CNetworkEightItemList::Select(int32_t item)
{
    // The bound is the array size, not count; a flag on an entry beyond count has no effect, as
    // that entry is not stepped.
    if (item >= 0 && item < kItems) items[size_t(item)].selected = true;
}

void CNetworkEightItemList::Deselect(int32_t item)
{
    if (item >= 0 && item < kItems) items[size_t(item)].selected = false;
}

void CNetworkEightItemList::Clear()
{
    state = kIdle;
    count = 0;
    closeRequest = false;
    for (CNetworkIconListItem& item : items) item.Clear();
}

int32_t CNetworkEightItemList::IconCell(int32_t kind)
{
    // The cells of the online menu's icon sheet, by icon kind.
    constexpr int32_t kCells[] = {102, 103, 104, 105, 106, 108, 107, 109};
    if (kind < 0 || kind >= int32_t(std::size(kCells))) return -1;
    return kCells[kind];
}

bool CNetworkEightItemList::IsItemShown(int32_t item) const
{
    if (!IsRunning() || item < 0 || item >= count) return false;
    return items[size_t(item)].IsVisible();
}
