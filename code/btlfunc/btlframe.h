// The battle as the frame sees it: the keep-screen flag, the credit overlay's per-frame step and
// the play-time stopwatches.
#pragma once

#include <cstdint>

// Set by the battle while it draws the whole screen itself.
uint8_t& KeepScreenFlag();

class CAppCredit {
public:
    static void Update();
};

// Elapsed whole seconds of the play-time stopwatch when it runs, else 0.
int64_t GetPlayTimeStopwatchSeconds();
void ResetPlayTimers();

// Tutorial character list: room for at least the given number of entries.
void ReserveTutorialCharacters(int32_t count);
