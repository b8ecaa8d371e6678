// The list in which the room's owner changes the room's rules while the room is open: ten rule
// rows, each with a closed set of options, and the apply and cancel buttons, held in a pick list
// in which only the buttons can be taken. The list edits nothing itself; when it has finished, its
// owner reads each row's rule value back.
#pragma once

#include <array>
#include <cstdint>

#include "code/scene/networkmenucs/networkoptionlist.h"
#include "code/scene/networkmenucs/resources/widgets/netmenutitlepanels.h"
#include "code/scene/networkmenucs/resources/widgets/netsettinglistvisual.h"

class CPlayerMatchRoomSettings;

constexpr int32_t kRoomSettingRuleRows = 10;
constexpr int32_t kRoomSettingListRows = 12;
constexpr int32_t kRoomSettingApplyRow = 10, kRoomSettingCancelRow = 11;

// The rule word a row edits (-1 for the buttons).
[[nodiscard]] int32_t RoomSettingRowRuleWord(int32_t row);
// The option a rule row shows for the settings: its default when the word is outside the row's
// values.
[[nodiscard]] int32_t RoomSettingOptionFromRule(int32_t row, const CPlayerMatchRoomSettings& settings);
// The rule word value of an option of a rule row.
[[nodiscard]] int32_t RoomSettingRuleFromOption(int32_t row, int32_t option);
// The number of options a row offers under the settings (row 5's last only while rule word 1 is 0).
[[nodiscard]] int32_t RoomSettingOptionCount(int32_t row, const CPlayerMatchRoomSettings& settings);

class CNetworkRoomSettingList {
public:
    enum : int32_t { kIdle = 0, kOpening = 1, kActive = 2, kClosing = 5, kAborting = 6, kFinished = 7 };
    // Results: 0 aborted, 1 apply, 2 cancel.
    enum : int32_t { kResultNone = 0, kResultApply = 1, kResultCancel = 2 };

    CNetworkRoomSettingList() { Reset(); }
    ~CNetworkRoomSettingList() { Close(); }
    CNetworkRoomSettingList(const CNetworkRoomSettingList&) = delete;
    CNetworkRoomSettingList& operator=(const CNetworkRoomSettingList&) = delete;

    // Shows the rows with the options of `settings` at the draw layer.
    void Open(int32_t drawLayer, const CPlayerMatchRoomSettings& settings);
    // One frame over `settings` (row 5's range follows its rule word 1); true while open.
    bool Update(const CPlayerMatchRoomSettings& settings);
    void Draw();
    // Hides everything at once.
    void Close();
    void Reset();
    void Abort() { abortRequest_ = 1; }

    [[nodiscard]] int32_t GetItemValue(int32_t row) const;
    [[nodiscard]] int32_t GetRuleValue(int32_t row) const { return RoomSettingRuleFromOption(row, GetItemValue(row)); }
    [[nodiscard]] int32_t Result() const { return result_; }
    [[nodiscard]] int32_t State() const { return state_; }
    [[nodiscard]] int32_t CursorRow() const { return list_.CursorEntry(); }
    [[nodiscard]] const CNetworkOptionList& List() const { return list_; }
    [[nodiscard]] const CNetworkSettingListVisual& Visual() const { return visual_; }

private:
    void StepInput();
    // The cursor and the help panel follow the list's cursor.
    void FollowList();
    void StartClosing(int32_t pending);

    int32_t state_ = kIdle;
    uint8_t abortRequest_ = 0;
    int32_t result_ = 0;
    int32_t pending_ = 0;
    CNetworkOptionList list_;
    // The window the rows are drawn in, with its cursor and key guide.
    CNetworkSettingListVisual visual_;
    // The help panel of the row under the cursor; this list shows no help text in it and leaves the
    // screen's header as it is.
    CNetworkMenuTitlePanel panel_;
    int32_t layer_ = 0;
};
