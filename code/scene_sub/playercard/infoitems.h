// The entries an info line of the player card can show, read at data initialisation from
// "System/str_jp/CustomizePlayerInfoItemText.csv" (line 0 is a heading). An info line's choice is an
// entry index; entry 0 may stand on any number of lines, every other entry on one line at most.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "librariesandsdks/dxtools/files/dxfile.h"

struct PlayerInfoItem {
    const char* listText = nullptr;  // the page's list text; never null in a stored entry
    const char* text1 = nullptr;
    const char* label = nullptr;   // text 2: the card's line without values
    const char* format = nullptr;  // text 3: the printf format the card fills with the line's values
    int32_t group = 0;
};

constexpr uint32_t kPlayerInfoItemCapacity = 8192;

struct PlayerInfoItemTableData {
    std::array<PlayerInfoItem, kPlayerInfoItemCapacity> entries{};
    uint32_t count = 0;
    std::optional<WholeFile> text;  // the entries point into it
};

// (Re)fills the table: one entry per line from line 1 until a line whose cell 0 is missing or
// empty, at most 8,192. The entry count; 0 for a missing file.
uint32_t LoadPlayerInfoItemTable();
// The entry of an index; null outside the table.
const PlayerInfoItem* GetPlayerInfoItem(uint32_t index);

// `InfoLineChoices`: the entry each of the local card's three lines shows (system settings; 0 for
// a line outside 0-2).
uint8_t GetInfoLineChoice(int32_t line);
