// The spectator overlay of network battles: the match window a user who only watches an online
// player match sees over the battle. The battle intro sets it up once; a reset makes the next
// intro set it up again and shows it again.
#pragma once

#include <cstdint>

#include "code/panimanager/pani_frame.h"

class CWatchModeSubFunc {
public:
    // Loads the match window when it is wanted and not yet loaded, marks the overlay set up and
    // shows it unless the viewer hid it.
    void SetUp();
    // Clears the set-up mark and shows the overlay again.
    void Reset();

    uint8_t windowWanted = 1;
    uint8_t windowLoaded = 0;
    uint8_t setUp = 0;
    uint8_t visible = 0;
    // Set when the viewer hid the overlay; kept the opposite of the visible flag.
    uint8_t hidden = 0;
    CPaniData windowData;
    CPaniData_AnimeManager windows;
    CPaniData_Anime* window[2] = {};
};
CWatchModeSubFunc& GetWatchModeSubFunc();
