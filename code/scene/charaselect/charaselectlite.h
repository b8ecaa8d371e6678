// The light character select (scene 42): a single-player mode starts without the character select
// screen. The single-player menu has already chosen the character and the mode; it writes them into
// the CCharaSelectLite record and changes to scene 42, which starts the game mode, runs a short
// loader, copies the choice into the records the full character select would fill and goes on to
// the course menu or the versus screen. The screen stays black meanwhile.
#pragma once

#include <array>
#include <cstdint>

struct CCharaSelectLite {
    // What the single-player menu chose for a side: {character, colour, control type, colour
    // page}.
    struct Choice {
        int32_t chara = 0;
        int32_t colour = 0;
        int32_t controlType = 0;
        int32_t colourPage = 0;
    };
    std::array<Choice, 2> choice{};
    int32_t side = -1;
    std::array<int32_t, 2> pad{-1, -1};
    // 0 arcade, 1 score attack, 2 time attack, 3 survival, 4 skill training; 5 and 6 two further
    // single-play kinds.
    int32_t modeIndex = 0;
    // Handed to the game-mode start as its value and its extra kind.
    int32_t startValue = 0;
    int32_t startExtra = 0;

    // Both choices zero, side 0, no pads, mode 0, no extra kind; the sound fades are held until the
    // scene's loader has ended.
    void Reset();
};

CCharaSelectLite& GetCharaSelectLite();

// The play type and mode code a mode index starts.
struct LightSelectMode {
    int32_t playType = 0;
    int32_t modeCode = 8;
};
[[nodiscard]] LightSelectMode LightSelectModeOf(int32_t modeIndex);

// The frame function of scene 42.
int32_t LightSelectSceneProc();
// One step of the scene's state machine: 0 start, 1 loading, 2 copying the choice, 1000 finished,
// -1 idle.
void LightSelectStep();
[[nodiscard]] int32_t GetLightSelectState();
