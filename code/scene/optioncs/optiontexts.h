// The option pages' two text tables: "System/str_jp/OptionCSText.csv" (128 rows of up to 64
// cells: a caption in column 0 and the names of its values after it) and
// "System/str_jp/OptionCSHelp.csv" (help text N is the first cell of row N, N < 71). Both are
// loaded with the game data and again when the language changes; a file that cannot be read
// leaves its table empty.
#pragma once

#include <cstdint>

constexpr int32_t kOptionTextRows = 128;
constexpr int32_t kOptionTextColumns = 64;
constexpr int32_t kOptionHelpTexts = 71;
constexpr const char* kOptionTextFile = "System/str_jp/OptionCSText.csv";
constexpr const char* kOptionHelpFile = "System/str_jp/OptionCSHelp.csv";

// Cell C of row R, filled from column 0 up to the first missing or empty cell; null past it,
// outside the table, or when the table is not loaded.
[[nodiscard]] const char* GetOptionText(int32_t row, int32_t column);
// Help text N; null from the first missing or empty help row on.
[[nodiscard]] const char* GetOptionHelpText(int32_t index);
// The number of filled cells of a row (the caption and its value names).
[[nodiscard]] int32_t GetOptionTextCellCount(int32_t row);
void ReleaseOptionTexts();

// The fixed captions every page compares its command rows with: reset, back and accept.
constexpr int32_t kOptionResetTextRow = 0, kOptionBackTextRow = 1, kOptionAcceptTextRow = 2;
