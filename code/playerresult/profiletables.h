// The player card's and customise menus' tables as game-data initialisation loads them, and the
// texts of the arcade card-service emulation.
#pragma once

#include <array>
#include <cstdint>

#include "code/playerresult/announcechara.h"

// "./System/PlayBonusTbl.txt": a script whose table PlayBonus_Table gives the play points of the
// bonus kinds and the level curve. A missing or broken file leaves the defaults; false then.
bool LoadPlayBonusTable();

// The play-bonus table: slot 0 GameStart, 1 VsWin, 2 VsStart, 3 DayBonus (points of each bonus
// kind), 4 LevelVal_Base and 5 LevelVal_Plus (the level curve).
using PlayBonusTable = std::array<uint32_t, 6>;
constexpr PlayBonusTable kDefaultPlayBonusTable = {24, 12, 0, 0, 100, 1};
PlayBonusTable& GetPlayBonusTable();
// The play points that reach level + 1 (level >= 1): base + plus x level x (level - 1) / 2, in
// 32-bit unsigned arithmetic.
uint32_t PlayLevelThreshold(uint32_t level);
// The smallest level whose threshold lies above the points (a zero threshold stops the search).
uint32_t CalcPlayerLevel(uint32_t points);

// The card-service emulation's text of a kind (5: hint line, 6: offline line); null for a kind
// without text.
const char* GetCardServiceText(int32_t kind);
