// The light character select record (scene 42): the single-player menu hands it the side, the
// side's choice {character, colour, 0, colour page}, the side's pad and the mode index (0 arcade,
// 1 score attack, 2 time attack, 3 survival, 4 skill training). Until the light select screen is
// built, the record is what it keeps.
#pragma once

#include <array>
#include <cstdint>

struct CCharaSelectLite {
    struct Choice {
        int32_t chara = -1;
        int32_t colour = 0;
        int32_t zero = 0;
        int32_t colourPage = 0;
    };
    int32_t side = 0;
    std::array<Choice, 2> choice{};
    std::array<int32_t, 2> pad{-1, -1};
    int32_t modeIndex = 0;

    void Init() { *this = CCharaSelectLite{}; }
};

CCharaSelectLite& GetCharaSelectLite();
