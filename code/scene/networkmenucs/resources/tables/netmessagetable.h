// The fixed chat messages of the online rooms, read from "grpdat/Network/csv/message.csv": up to
// 32 categories of up to 64 messages, each message with an optional sound number of the chat
// sound lists. Loaded with the game data and again on a language reload.
#pragma once

#include <array>
#include <cstdint>

#include "code/scene/networkmenucs/resources/tables/netmenutexttables.h"

constexpr int32_t kNetworkMessageCategories = 32;
constexpr int32_t kNetworkMessagesPerCategory = 64;
constexpr int32_t kNetworkMessageTextBytes = 64;

struct NetworkMessageRecord {
    char text[kNetworkMessageTextBytes + 1] = {};
    int32_t sound = -1;
};

struct NetworkMessageCategory {
    char name[kNetworkMessageTextBytes + 1] = {};
    std::array<NetworkMessageRecord, kNetworkMessagesPerCategory> messages{};
    int32_t messageCount = 0;
};

struct NetworkMessageTable {
    std::array<NetworkMessageCategory, kNetworkMessageCategories> categories{};
    int32_t categoryCount = 0;
};

// The one table the room menus read.
NetworkMessageTable& GetNetworkMessageTable();

// Empties the table: names and texts empty, sounds -1, counts 0.
void ClearNetworkMessageTable();
// Clears the table and fills it from the file; false when the file is missing or short (the table
// stays empty).
bool LoadNetworkMessageCsv();
// Fills `table` from a parsed file (`text` NUL-terminated at `size`, split in place).
void ParseNetworkMessages(NetworkMessageTable& table, char* text, uint32_t size);
