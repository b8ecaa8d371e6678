// Where the online menus' information window reads its texts: the menu whose items it explains.
// A menu opens its window (and its rows) with the source of its own texts.
#pragma once

#include <cstdint>

enum class NetworkMenuInfoSource : int32_t {
    kRootMenu = 0,
    kRankMatchSettings = 1,
    kRankMatchSearchModes = 2,
    kPlayerMatchRoot = 3,
    kPlayerMatchSearch = 4,
    kPlayerMatchCreate = 5,
};
