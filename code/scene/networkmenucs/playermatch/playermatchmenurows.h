// The rows of the player-match setting menus: each row has its options and the option chosen, a
// cursor walks the rows, left and right step the cursor row's option. Action rows (start, the
// texts) are decided with confirm; the list is cancelled with cancel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CPadState;

// The start button (game button 8) pressed this frame: it confirms a setting menu on any row.
[[nodiscard]] bool IsMenuStartPressed(const CPadState& pad);

struct PlayerMatchMenuRow {
    int32_t count = 0;    // options of the row
    int32_t option = 0;   // the chosen option
    int32_t highest = 0;  // the highest option the row may take now
    bool action = false;  // decided with confirm instead of stepped
    std::string text;     // the option text of a text row
};

class CPlayerMatchMenuRows {
public:
    enum : int32_t { kNone = 0, kDecided = 1, kCancelled = 2 };

    void Clear();
    void AddRow(int32_t count, int32_t option, bool action);
    // One frame of input: the cursor moves (wrapping), options step within the row's highest,
    // confirm on an action row decides, cancel cancels. Returns what the list did.
    int32_t Step(const CPadState& pad);

    [[nodiscard]] int32_t Count() const { return int32_t(rows_.size()); }
    [[nodiscard]] int32_t Cursor() const { return cursor_; }
    void SetCursor(int32_t row) { cursor_ = row >= 0 && row < Count() ? row : 0; }
    PlayerMatchMenuRow& Row(int32_t row) { return rows_[size_t(row)]; }
    [[nodiscard]] const PlayerMatchMenuRow& Row(int32_t row) const { return rows_[size_t(row)]; }
    [[nodiscard]] int32_t Option(int32_t row) const { return row >= 0 && row < Count() ? rows_[size_t(row)].option : 0; }
    // Sets a row's option; one outside the row's options keeps the row as it is.
    void SetOption(int32_t row, int32_t option);

private:
    std::vector<PlayerMatchMenuRow> rows_;
    int32_t cursor_ = 0;
};
