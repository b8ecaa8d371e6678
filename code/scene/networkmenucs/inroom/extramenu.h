// The menu of in-room actions that a room member opens over whatever screen the room shows (the
// room screen, character select, versus, the battle and its result): the member list, training,
// the room's rules and their change, the invitation overlay, removing a member, the room music,
// the pad and keyboard settings, leaving the seats and leaving the room. Each slot can be hidden
// for the current context; its sub-windows run one at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "code/scene/networkmenucs/inroom/memberlist.h"
#include "code/scene/networkmenucs/inroom/roomsettingchange.h"
#include "code/scene/networkmenucs/inroom/roomsettinglist.h"
#include "code/scene/networkmenucs/inroom/roomsettingwindow.h"
#include "code/scene/networkmenucs/networkbgmselectwindow.h"
#include "code/scene_sub/netwidgets/netfadewindow.h"
#include "code/scene_sub/netwidgets/netlistcursor.h"
#include "code/scene_sub/scenedlgbase.h"

class CNetworkRoom;
class CPadSetCS;
class CKeyboardSetCS;
class CPlayerMatchStartTrainingWait;

constexpr int32_t kExtraMenuSlots = 12;

// The slot that shows an item id (-1 for an unknown id), and the item id of a slot.
[[nodiscard]] int32_t ExtraMenuSlotOfItem(int32_t item);
[[nodiscard]] int32_t ExtraMenuItemOfSlot(int32_t slot);
// Every row of the room is empty or admitted (phase 3), and the room's match kind allows a change.
[[nodiscard]] bool RoomSettingsMayChange(const CNetworkRoom& room);

// The extra menu's leave: the twelve exit bytes the room keeps for the way out.
[[nodiscard]] std::array<uint8_t, 12> ExtraMenuExitParams(const CNetworkRoom& room);

class CPlayerMatchExtraMenu {
public:
    enum : int32_t { kCloseNone = 0, kCloseChosen = 1, kCloseCancel = 2 };
    enum : int32_t { kItemLeaveSeats = 3, kItemLeaveRoom = 4, kItemTraining = 10 };
    static constexpr int32_t kLayer = 500;
    static constexpr int32_t kRaisedLayer = 1106, kRaisedDialogLayer = 1116;
    static constexpr int32_t kSlotHeight = 32;
    static constexpr int32_t kCentreY = 360;

    CPlayerMatchExtraMenu();
    ~CPlayerMatchExtraMenu();
    CPlayerMatchExtraMenu(const CPlayerMatchExtraMenu&) = delete;
    CPlayerMatchExtraMenu& operator=(const CPlayerMatchExtraMenu&) = delete;

    void Reset();
    // `sceneState` is the scene state at opening: when it changes, every sub-window closes.
    void Open(int32_t sceneState);
    // One frame over the room; the training item starts `training`.
    void Update(CNetworkRoom& room, CPlayerMatchStartTrainingWait& training, int32_t sceneState);
    void Draw(const CNetworkRoom& room);
    // The chosen item once closed with a choice, else -1.
    [[nodiscard]] int32_t GetResult() const;
    void Close();
    void CloseAll();
    void HideItem(int32_t item);
    // The draw layers of the menu and of its setting window: 500 and 1116 after a reset; over the
    // after-battle screens and after a return into the room, 1106 and 1116.
    void SetLayers(int32_t menuLayer, int32_t dialogLayer);
    void ClearHiddenItems() { hidden_.fill(0); }

    [[nodiscard]] int32_t FadeState() const { return window_.state; }
    [[nodiscard]] const CNetworkFadeWindow& Window() const { return window_; }
    [[nodiscard]] int32_t SelectedSlot() const { return cursor_.Selected(); }
    [[nodiscard]] int32_t CloseRequest() const { return closeRequest_; }
    [[nodiscard]] bool IsHidden(int32_t slot) const { return hidden_[size_t(slot)] != 0; }
    // A sub-window or dialog of the menu is open.
    [[nodiscard]] bool HasSubWindow() const;
    CPlayerMatchMemberList& MemberList() { return memberList_; }
    CPlayerMatchRoomSetingWindow& SettingWindow() { return settingWindow_; }
    CNetworkRoomSettingList& SettingList() { return settingList_; }
    [[nodiscard]] const CNetworkRoomSettingChangeDialog& SettingChange() const { return change_; }
    // The sub-window flags, for the owner's tests of what runs.
    [[nodiscard]] bool LeaveDialogOpen() const { return leaveDialog_ != 0; }
    [[nodiscard]] bool SettingChangeOpen() const { return settingChange_ != 0; }
    [[nodiscard]] bool ClosingForTraining() const { return closingForTraining_ != 0; }

    // The menu step's parts, open for the room glue and tests: one cursor walk past hidden slots
    // (at most one lap), the input and the choice of a slot.
    void SkipHiddenSlots(int32_t direction);
    void MenuInput(CNetworkRoom& room, CPlayerMatchStartTrainingWait& training);
    void Choose(int32_t slot, CNetworkRoom& room, CPlayerMatchStartTrainingWait& training);

private:
    void ReleaseSettingScreens(bool applyAssignments);
    // The strip above the menu's band, growing and fading with it.
    void DrawFrameBar() const;
    void CloseSharedDialog();
    void StepLeaveDialog(CNetworkRoom& room);
    void StepSettingChange(CNetworkRoom& room);
    [[nodiscard]] int32_t VisibleIndex(int32_t slot) const;

    CNetworkFadeWindow window_;
    int32_t closeRequest_ = kCloseNone;
    CNetworkListCursor cursor_;
    // The dialog cursor over the selected item, shown from the open.
    CSceneDlgCursor cursorAnime_;
    int32_t chosenSlot_ = -1;
    uint8_t closing_ = 0;
    uint8_t closingForTraining_ = 0;
    uint8_t leaveDialog_ = 0;
    uint8_t settingChange_ = 0;
    uint8_t overlay_ = 0;
    // A shared dialog of the menu's own (72, 73) is up.
    uint8_t sharedDialog_ = 0;
    uint16_t dialogSerial_ = 0;
    int32_t sceneStateAtOpen_ = 0;
    CPlayerMatchMemberList memberList_;
    CPlayerMatchRoomSetingWindow settingWindow_;
    CNetworkRoomSettingList settingList_;
    CNetworkRoomSettingChangeDialog change_;
    mutable CNetworkBgmSelectWindow musicWindow_;
    std::unique_ptr<CPadSetCS> padSetting_;
    std::unique_ptr<CKeyboardSetCS> keyboardSetting_;
    std::array<uint8_t, kExtraMenuSlots> hidden_{};
};
