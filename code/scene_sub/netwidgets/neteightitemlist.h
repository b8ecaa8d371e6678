// The column of up to eight mode icons at the left of the lobby-match menu: the entries slide in
// one after another and fade in, a selected entry pops 15 pixels out to the right, and on a close
// every entry fades out. The owner draws the icons from the entries' places, kinds and alphas.
#pragma once

#include <array>
#include <cstdint>

#include "code/scene_sub/netwidgets/posmover.h"

enum class IconListItemState : int32_t {
    kIdle,
    kAppearing,
    kShown,
    kPoppingOut,
    kPoppedOut,
    kPoppingBack,
    kDisappearing,
    kGone,
};

class CNetworkIconListItem {
public:
    using enum IconListItemState;
    IconListItemState state = kIdle;
    int32_t startDelay = 0;
    int32_t delayCounter = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t kind = 0;
    bool closeFlag = false;
    bool selected = false;
    CPowPosMover slide;
    CPowPosMover fade;
    CPosMover pop;

    // Waits `delay` frames, then slides in from x - 30 and fades in over 4 frames.
    void Open(int32_t delay, int32_t atX, int32_t atY, int32_t iconKind);
    void Update();
    void Clear();
    [[nodiscard]] int32_t DrawX() const { return int32_t(slide.position) + int32_t(pop.position); }
    [[nodiscard]] int32_t Alpha() const;
    [[nodiscard]] bool IsSettled() const { return state == kShown || state == kPoppedOut; }
    // Drawn from the start of its appearance to the end of its fade-out.
    [[nodiscard]] bool IsVisible() const { return state != kIdle && state != kGone; }
};

enum class IconListState : int32_t { kIdle, kAppearing, kShown, kClosing, kClosed };

class CNetworkEightItemList {
public:
    using enum IconListState;
    static constexpr int32_t kItems = 8;
    IconListState state = kIdle;
    int32_t count = 0;
    bool closeRequest = false;
    std::array<CNetworkIconListItem, kItems> items;

    // Entry i at (130, 92 + 40 i), appearing 2 i frames after the first, with the icon kinds in the
    // order 2, 0, 1, 3, 4, 5, 6, 7.
    void Open(int32_t itemCount);
    void Update();
    void RequestClose() { closeRequest = true; }
    void Select(int32_t item);
    void Deselect(int32_t item);
    void Clear();
    // The icon cell of a kind: 102 + kind, with kinds 5 and 6 swapped; -1 outside 0-7.
    [[nodiscard]] static int32_t IconCell(int32_t kind);
    // Icons show while the list appears, stays or closes, and while the entry itself is visible.
    [[nodiscard]] bool IsItemShown(int32_t item) const;

private:
    [[nodiscard]] bool IsRunning() const { return state == kAppearing || state == kShown || state == kClosing; }
};
