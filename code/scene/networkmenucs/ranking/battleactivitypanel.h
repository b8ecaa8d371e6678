// The battle activity page of the player information panel: up to thirty rows of label and value
// (the latest match's date and character, the last ten results as marks, counts, averages and
// shares) from "battle_activity.csv", drawn once into a tall off-screen page of which a 600 x 430
// window shows, scrolled with up and down, buttons 4 and 6 jumping to the ends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "code/scene_sub/netwidgets/netactivityvalue.h"
#include "code/scene_sub/netwidgets/netrendertarget.h"

class CNetworkMatchLog;

// The match log of a profile as the activity rows read it: the same 256 lines of the 100 newest
// values and their totals; the two line maxima are the extra values.
void FillActivityStatistics(const CNetworkMatchLog& log, CNetworkActivityStatistics* out);

// Turns a row kind into its value text: a date in local time, a character name, the result marks
// or the row's number format filled in.
class CNetworkActivityValueText {
public:
    explicit CNetworkActivityValueText(const CNetworkActivityStatistics* statistics) : statistics_(statistics) {}
    // False (nothing written) when a number row has no format or the text does not fit.
    bool Format(char* buffer, size_t size, int32_t rowKind);

private:
    const CNetworkActivityStatistics* statistics_;
    CNetworkNumberPlaceholder placeholder_;
};

class CNetworkBattleActivityPanel {
public:
    static constexpr int32_t kTop = 10;
    static constexpr int32_t kBottom = -760;
    static constexpr int32_t kRows = 30;
    static constexpr int32_t kRowPitch = 40;

    CNetworkBattleActivityPanel() = default;

    // A player's page opens: the block and the mode (2: row 2 takes its alternate label) kept,
    // the page drawn again at the next draw.
    void Reset(const CNetworkActivityStatistics* statistics, const int32_t* mode);
    void ScrollToTop() { scroll = kTop; }
    void Clear();
    // Once a frame while shown: up and down scroll 8 px, button 4 jumps to the top, 6 to the bottom.
    void HandleInput();
    void Draw(int32_t x, int32_t y, int32_t top, int32_t layer);
    // The label a loaded row is drawn with: row 2 takes its alternate label in mode 2.
    const char* RowLabel(int32_t row) const;

    int32_t scroll = kTop;
    bool rendered = false;
    const CNetworkActivityStatistics* statistics = nullptr;
    const int32_t* mode = nullptr;
    CNetworkRenderTarget target;
    int32_t pulse = 0;

private:
    void Render();
};
