// The title words a player composes a card title from: one list read at data initialisation from
// "System/str_jp/TitleList.csv" (row 0 is a heading; row r fills slot r - 1). Each word has a title
// id (its owned flag in the system save), a text and one of 37 groups: the ten kana rows, the 26
// latin initials and one group for everything else.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "librariesandsdks/dxtools/files/dxfile.h"

constexpr uint32_t kTitleWordSlots = 8192;
constexpr int32_t kTitleGroupCount = 37;
constexpr int32_t kTitleGroupOther = 36;

struct TitleWordEntry {
    int32_t slot = 0;
    int32_t titleId = 0;
    const char* text = nullptr;  // null: the slot holds no word
    int32_t group = 0;
};

struct TitleWordTableData {
    std::array<TitleWordEntry, kTitleWordSlots> slots{};
    uint32_t count = 0;
    std::optional<WholeFile> text;  // the entries point into it
};

TitleWordTableData& TitleWordTable();
// Reads the list: stops at the first row lacking its text, kind or group keyword, or at 8,192
// slots. A title plate row (column 17 at 0 or more) and a "special" row not yet owned take a slot
// without a word. The slot count.
uint32_t LoadTitleWordTable();
// Two-letter kana rows "aa".."wa" give 0-9; "number", "symbol", "other", "medal" and "special"
// (first six characters) give 36; a latin initial gives 10-35. Any other keyword goes to 36, logged.
int32_t TitleGroupFromKeyword(const char* keyword);
