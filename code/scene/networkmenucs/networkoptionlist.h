// The pick list of the online menus: a column of entries, each a label that may carry a row of
// option texts stepped with left and right, from which the player takes one entry with confirm or
// leaves with cancel. Only entries marked selectable can be taken; the others only show or step
// their options. The list draws into a setting-list window that its owner keeps (a caption box, the
// rows, a scroll bar when not every entry fits, the window's key guide); it decides once and waits
// until its owner restarts or resets it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code/scene/networkmenucs/networkoptionrow.h"
#include "code/scene_sub/netwidgets/netlistcursor.h"

class CPadState;
class CNetworkSettingListVisual;

class CNetworkOptionEntry : public CNetworkOptionRow {
public:
    // A value of 1 given together with options is kept as 0.
    void Setup(const std::string& text, const std::vector<std::string>& optionTexts,
               const std::vector<int32_t>& values, int32_t defaultIndex, int32_t callerValue);
    void Update(const CPadState& pad) { (void)StepOption(pad); }
    // The row on the owner's window at `row` (a screen row).
    void Draw(int32_t row);

    // 4 marked, 3 locked or fixed text, 1 off its default, 0 on it.
    [[nodiscard]] int32_t ColourCode() const;
    // The option value under the index, 0 without option values.
    [[nodiscard]] int32_t OptionValue() const;

    CNetworkSettingListVisual* visual = nullptr;
};

class CNetworkOptionList {
public:
    enum : int32_t { kIdle = 0, kInput = 1, kDecided = 2 };
    enum : int32_t { kResultNone = 0, kResultChosen = 1, kResultCancelled = 2 };
    // The selectable set has one bit an entry: entries past it show but cannot be taken.
    static constexpr int32_t kMaxSelectable = 32;

    CNetworkOptionList() { Reset(); }

    void Reset();
    void Clear();
    void AddEntry(const std::string& label, const std::vector<std::string>& optionTexts,
                  const std::vector<int32_t>& optionValues, int32_t defaultOption, int32_t value, bool selectable);
    // Places the owner's window by the layout kind (0, 1, 2 or other) and opens it with its key
    // guide; the list takes input.
    void Open(int32_t kind, CNetworkSettingListVisual* window, int32_t message, const char* captionText,
              int32_t drawLayer);
    void Update();
    void Draw();
    // Nothing decided, input again.
    void Restart();

    struct Size {
        int32_t entries;
        int32_t shown;
    };
    [[nodiscard]] Size GetSize() const;
    // 13 rows in layout kind 2, 12 in the others.
    [[nodiscard]] int32_t VisibleRows() const { return layoutKind == 2 ? 13 : 12; }
    [[nodiscard]] int32_t CursorEntry() const { return cursor.Selected(); }
    [[nodiscard]] bool IsSelectable(int32_t entry) const;
    [[nodiscard]] int32_t EntryCount() const { return int32_t(entries.size()); }

    std::vector<CNetworkOptionEntry> entries;
    std::string caption;
    uint32_t selectableEntries = 0;
    CNetworkListCursor cursor;
    uint8_t autoConfirm = 0;
    int32_t result = kResultNone;
    // The result as the list decided it, kept when the owner clears `result`.
    int32_t decidedResult = kResultNone;
    int32_t layoutKind = 0;
    CNetworkSettingListVisual* visual = nullptr;
    int32_t helpMessage = 0;
    int32_t layer = 0;
    int32_t state = kIdle;

private:
    void Layout();
    void Decide(int32_t decision);
};
