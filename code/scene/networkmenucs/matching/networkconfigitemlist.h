// The logic of the online modes' vertical setting menus: setting rows whose options the player
// steps through with left and right (a fresh press wraps at the ends, a held press repeats and
// stops there), and action rows that react to confirm. The list keeps a cursor over 11 visible
// rows, slides its rows in one after another, and hands each row's texts and codes to its drawer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code/scene/networkmenucs/networkoptionrow.h"
#include "code/scene_sub/netwidgets/netlistcursor.h"
#include "code/scene_sub/netwidgets/posmover.h"

class CPadState;

class CNetworkConfigItem : public CNetworkOptionRow {
public:
    void Setup(int32_t rowNumber, const std::string& text, const std::vector<std::string>& optionTexts,
               const std::vector<int32_t>& values, int32_t defaultIndex, int32_t callerValue);
    // One frame: the slide-in, then left and right on the selected row.
    void Update(const CPadState& pad);
    [[nodiscard]] bool IsIdle() const { return IsMoverResting(xMover) && IsMoverResting(alphaMover); }
    // The value the shown option stands for when the options stand for values (the create and
    // search menus' platform rows: the platform's icon); 0 for a row whose option index is its value.
    [[nodiscard]] int32_t OptionIcon() const;
    // 1 start row, 5 marked, 4 locked or fixed text, 0 on the default, 2 changed.
    [[nodiscard]] int32_t ColourCode(bool startRow) const;
    // Moving one bound pulls the index (and the other bound when it would cross) along.
    void SetLowest(int32_t option);
    void SetHighest(int32_t option);

    int32_t row = 0;
    uint32_t optionFlags = 0;
    uint8_t listLock = 0;
    int32_t delay = 0;
    CPosMover xMover;
    CPosMover alphaMover;

private:
    static bool IsMoverResting(const CPosMoverBase& mover)
    {
        return mover.IsSettled();
    }
};

class CNetworkConfigItemList {
public:
    static constexpr int32_t kVisibleRows = 11;
    enum : int32_t { kIdle = 0, kOpening = 1, kInput = 2, kClosing = 3, kClosed = 4, kDecided = 5 };
    enum : int32_t { kResultNone = 0, kResultConfirmed = 1, kResultCancelled = 2 };

    void Reset();
    void Clear();
    void AddItem(const std::string& label, const std::vector<std::string>& options, const std::vector<int32_t>& values,
                 int32_t defaultOption, int32_t value, bool selectable);
    void Open(int32_t helpMessage);
    void StartInput();
    void SetItemsLocked(bool locked);
    void SelectRow(int32_t row, int32_t fixedRows);
    [[nodiscard]] int32_t GetOption(int32_t item) const;
    void RequestClose() { closeRequest = 1; }
    // Nothing decided and no close asked, the list in `nextState` (a menu entered or resumed).
    void Rearm(int32_t nextState)
    {
        result = kResultNone;
        closeRequest = 0;
        state = nextState;
    }
    void Restart(bool reopen);
    void Close();
    [[nodiscard]] bool IsIdle() const;
    void Update();
    [[nodiscard]] bool HasScrollBar() const { return int32_t(items.size()) > kVisibleRows; }
    [[nodiscard]] int32_t CursorItem() const { return cursor.Selected(); }
    CNetworkConfigItem* Item(int32_t index) { return index >= 0 && index < int32_t(items.size()) ? &items[index] : nullptr; }

    std::vector<CNetworkConfigItem> items;
    uint32_t selectableRows = 0;
    CNetworkListCursor cursor;
    int32_t fixedRows = 0;
    int32_t result = kResultNone;
    int32_t state = kIdle;
    int32_t helpMessage = 0;
    int32_t helpLayer = 100;
    uint8_t lockInput = 0;
    uint8_t closeRequest = 0;

private:
    void StepItems(const CPadState& pad);
    void StepInput();
};
