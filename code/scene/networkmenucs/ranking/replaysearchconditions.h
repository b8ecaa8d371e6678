// The window in which the player narrows the profile's match statistics by four conditions: how
// many of the latest matches, which dates, which character and which results. Left and right
// change the selected row's option, up and down pick the row; confirm or start takes the
// conditions, cancel keeps the old ones. A changed row is drawn in the highlight colour.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "code/scene_sub/netwidgets/netfadewindow.h"
#include "code/scene_sub/scenedlgbase.h"

// The conditions in the form the profile keeps them.
struct ReplaySearchConditions {
    int32_t matchCount = 0;  // 0 the last 100, 1 the last 10, 2 the last one
    int32_t dates = 0;       // 0 any, 1 this month, 2 today
    int32_t oneCharacter = 0;
    // The character's place in the character display order (0 with all characters, -1 when the
    // chosen character has none).
    int32_t characterPosition = 0;
    int32_t results = 0;  // 0 all, 1 result 0, 2 results 1 and 2
};

enum class SearchConditionWindowState : int32_t { kClosed, kOpening, kInput, kClosing, kFinished };

class CReplaySearchConditionWindow {
public:
    using enum SearchConditionWindowState;
    // The rows, top to bottom.
    enum : int32_t { kMatchCountRow = 0, kDatesRow = 1, kCharacterRow = 2, kResultsRow = 3 };
    static constexpr int32_t kRows = 4;
    static constexpr int32_t kMaxCharacters = 32;
    static constexpr int32_t kCursorStyle = 2;
    // Row r's line: its texts sit 10 pixels above it.
    [[nodiscard]] static int32_t RowY(int32_t r) { return 287 + 32 * r; }
    SearchConditionWindowState state = kClosed;
    bool confirmed = false;
    bool inputLocked = false;
    int32_t row = 0;
    // The option each row shows, and the one it had when the window opened.
    std::array<int32_t, kRows> options{};
    std::array<int32_t, kRows> opening{};
    // The characters the character row offers after "all characters", in display order.
    int32_t characterCount = 0;
    std::array<int32_t, kMaxCharacters> characters{};
    ReplaySearchConditions result;
    CNetworkFadeWindow window;
    // The dialog cursor (style 2, 768 wide) on the selected row; drawing only shows its tracks.
    mutable CSceneDlgCursor cursor;

    // Ignored unless the window is closed; the rows take the given conditions.
    void Open(const ReplaySearchConditions& given);
    // True while opening, taking input or closing.
    bool Update();
    void Draw(int32_t layer) const;
    void Clear();
    // Back to a closed window with nothing chosen.
    void Reset();

    [[nodiscard]] int32_t OptionCount(int32_t r) const { return r == kCharacterRow ? characterCount + 1 : 3; }
    // Whether row r shows another option than when the window opened.
    [[nodiscard]] bool RowChanged(int32_t r) const { return options[size_t(r)] != opening[size_t(r)]; }

private:
    void BuildCharacters();
    void ReadInput();
    void CollectResult();
    [[nodiscard]] const char* OptionText(int32_t r) const;
};
