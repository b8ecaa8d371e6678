// The battle's online neighbour in the running program: whether the battle is a network battle,
// the kind of online match, and where a decided online match is reported (the match layer's result
// report). Connected to the program's battle at start-up.
#pragma once

#include <cstdint>

#include "code/btlfunc/btlservices.h"

class CBattleWorld;

class CBattleOnlineLink : public IBattleOnlineServices {
public:
    bool IsNetworkBattle() override;
    int32_t LobbyKind() override;
    void ReportMatchResult(int32_t winner, int32_t chara0, int32_t chara1) override;
};

void ConnectBattleOnline(CBattleWorld& battle);
