// The selection table: one entry per side that the character select writes and the versus screen
// reads (control, colour, character, parameter word, owner side, tag base character).
#pragma once

#include <cstdint>

struct PLAYER_SELECT {
    int32_t control = 0;  // 0 a player, 1 the computer
    int32_t color = 0;
    int32_t chara = 0;
    int32_t param = 0;
    int32_t ownerSide = 0;
    int32_t baseChara = -1;
    int32_t word7 = 0;
};

constexpr int32_t kPlayerSelectCount = 2;

// Entry n (0 or 1); any other number gives a scratch entry that nothing reads.
PLAYER_SELECT& GetPlayerSelect(int32_t n);
// Control 0, colour 0, character 0 (n 0 or 1) or -1, param 0, owner n % 2, base -1, word 0.
void ResetPlayerSelect(int32_t n);
// The entry's character short name; null when n is not an entry or its character is not valid.
const char* GetPlayerSelectCharaName(int32_t n);
