// The member window of the player-match room screen: nine member rows in a window that slides in
// from the left, a member cursor that skips the empty rows, and the member's menu (confirm), the
// profile of another member (select) or the window's closing (cancel, or game button 5). The room
// screen owns it, asks it to show, and acts on the member it hands over.
#pragma once

#include <array>
#include <cstdint>

#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/netlistcursor.h"
#include "code/scene_sub/netwidgets/netslidecursors.h"
#include "code/scene_sub/netwidgets/posmover.h"
#include "network/profile/networkprofile.h"

class CPadState;

// What the room screen tells the window of one of its nine slots.
struct RoomMemberRowRecord {
    // A member, a free slot, or a slot beyond the room's member limit.
    enum : int32_t { kNone = 0, kMember = 1, kEmpty = 2, kClosed = 3 };
    // The look that shows an icon instead of the member's avatar.
    static constexpr int32_t kLookIcon = 0x7fffffff;

    int32_t kind = kNone;
    int32_t status = 0;
    int32_t statusIcon = -1;
    // The avatar's character (negative: none) and the member's colours.
    int32_t look = -1;
    CNetworkCharaRecord colours;
    bool rankValid = false;
    int32_t grade = 0;
    int32_t step = 0;
    CNetworkPlayerNameInfo name;
    bool dateValid = false;
    std::array<uint16_t, 6> date{};
    int32_t statusTextKind = 0;
};

// What the rows draw through the online menu's resources, which live above this layer: the room
// screen installs them (nothing is drawn for a missing one).
struct RoomMemberRowDrawers {
    void (*statusIcons)(int32_t x, int32_t y, int32_t status, int32_t icon, int32_t layer) = nullptr;
    // The 48 x 48 avatar frame of a slot.
    void (*avatarFrame)(int32_t x, int32_t y, int32_t layer) = nullptr;
    // The 48 x 48 icon that stands for an icon look and for an empty slot.
    void (*slotIcon)(int32_t x, int32_t y, int32_t layer) = nullptr;
    // The slot's avatar in the row's look.
    void (*avatar)(int32_t slot, const RoomMemberRowRecord& row, int32_t x, int32_t y, int32_t layer) = nullptr;
    void (*rankIcon)(int32_t x, int32_t y, int32_t grade, int32_t step, int32_t layer) = nullptr;
};
RoomMemberRowDrawers& GetRoomMemberRowDrawers();

class CNetworkRoomVisual {
public:
    // 0 idle, 1 waiting to open, 2 sliding in, 3 taking input, 4 member menu open, 5 profile
    // dialog open, 6 sliding out.
    enum : int32_t { kIdle = 0, kWaiting = 1, kSliding = 2, kInput = 3, kMemberMenu = 4, kProfile = 5, kClosing = 6 };
    // What the input step hands the owner: the member menu or the profile of a slot.
    enum : int32_t { kActionNone = 0, kActionMemberMenu = 1, kActionProfile = 2 };
    static constexpr int32_t kRows = 9;
    static constexpr int32_t kSlideFrom = -2000;
    static constexpr int32_t kSlideFrames = 10;
    static constexpr int32_t kCursorX = 400;

    CNetworkRoomVisual() { Reset(); }
    ~CNetworkRoomVisual() { Clear(); }
    CNetworkRoomVisual(const CNetworkRoomVisual&) = delete;
    CNetworkRoomVisual& operator=(const CNetworkRoomVisual&) = delete;

    void Clear();
    void Reset();
    // The window's frame comes from the online menu's window animation data.
    void Open(CPaniData* windowData, bool allowProfile);
    void RequestShow() { showRequest = true; }
    void RequestClose() { closeRequest = true; }
    // One step with the nine occupied flags and this frame's pad.
    void Update(const std::array<bool, kRows>& occupied, const CPadState& pad);
    void Draw(int32_t drawLayer);
    void BeginClose();
    // The owner's member menu or profile dialog still runs: the window waits in state 4 or 5.
    void SetOwnerBusy(bool busy) { ownerBusy_ = busy; }
    // The slots' rows, told by the room screen every frame; drawn with the window.
    void SetRow(int32_t slot, const RoomMemberRowRecord& row);
    [[nodiscard]] const RoomMemberRowRecord& Row(int32_t slot) const { return rows_[size_t(slot)]; }
    void DrawMemberRow(int32_t slot, const RoomMemberRowRecord& row) const;
    void DrawEmptySlot(int32_t slot) const;
    void DrawClosedSlot(int32_t slot) const;
    // The action of this frame's input and its slot; taking it clears it.
    int32_t TakeAction(int32_t* slot);
    [[nodiscard]] int32_t SlideX() const { return int32_t(slideMover.position); }
    [[nodiscard]] int32_t Slot() const { return listCursor.Selected(); }

    int32_t state = kIdle;
    bool showRequest = false;
    bool closeRequest = false;
    bool visible = false;
    bool allowProfile = false;
    int32_t layer = 0;
    CNetworkListCursor listCursor;
    CNetworkMemberCursor memberCursor;
    CPaniData_AnimeManager frame;
    bool frameLoaded = false;
    CNetworkMenuCommonMover slideMover;

private:
    void StepInput(const std::array<bool, kRows>& occupied, const CPadState& pad);
    void SkipEmptySlots(const std::array<bool, kRows>& occupied);
    void StepFrame();
    void StartSlideIn();

    void DrawRows() const;

    std::array<RoomMemberRowRecord, kRows> rows_{};
    bool ownerBusy_ = false;
    int32_t action_ = kActionNone;
    int32_t actionSlot_ = -1;
};
