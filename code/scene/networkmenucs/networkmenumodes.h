// The mode processes the online menu opens from its top menu (the top menu itself, the lobby-match
// mode, lives in topmenu/; matching in matching/; the player match in playermatch/), in their
// least form until each is built: the ranking lists go back with their back byte.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/matching/networkmatchingmode.h"
#include "code/scene/networkmenucs/playermatch/playermatchmode.h"
#include "code/scene/networkmenucs/topmenu/lobbymatchmode.h"

class CNetworkRankingMode {
public:
    void Open(int32_t group);
    bool Update();
    void Draw() const {}
    void Reset();
    int32_t group = 0;
    int32_t state = 0;     // 7: a replay of the list is to be watched
    uint8_t backByte = 0;  // 1: back to the top menu
};
