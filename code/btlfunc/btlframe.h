// The battle as the frame sees it: the keep-screen flag, the credit overlay's per-frame step and
// the play-time stopwatches.
#pragma once

#include <cstdint>

#include "librariesandsdks/dxtools/dxfile.h"

class CDrawList;

// Set by the battle while it draws the whole screen itself.
uint8_t& KeepScreenFlag();

// The credit overlay shown over every screen: per side, an idle line (credit line, alternative
// line or a status line) and its timers.
class CAppCredit {
public:
    // Per-frame timers of both sides; called each stepping frame.
    static void Update();
    // Selects the idle line both sides show: 0 the credit line, 1 the alternative line, any other
    // value a status line.
    void SetCreditTextKind(int32_t kind);
    // The idle line kind side 0 or 1 shows; -1 for another side.
    [[nodiscard]] int32_t GetCreditTextKind(int32_t side) const;
    // Queues the credit lines into the given list (the frame's overlay list); the overlay's lines
    // are not built yet, so nothing is queued.
    void Draw(CDrawList* list);

private:
    int32_t idleLineKind_[2] = {0, 0};
};
// The one credit overlay of the program.
CAppCredit& GetAppCredit();

// The play-time stopwatch, whose elapsed time the frame adds to the stored play time.
struct PlayTimeStopwatch {
    int32_t running = 0;
    CStopwatch watch;
};
PlayTimeStopwatch& GetPlayTimeStopwatch();
// Not running, reset, then running again.
void RestartPlayTimeStopwatch();
// Elapsed whole seconds of the play-time stopwatch when it runs, else 0.
int64_t GetPlayTimeStopwatchSeconds();
// Resets the four play timers (play time, versus play time and two session timers); whether the
// play-time stopwatch runs is left as it is.
void ResetPlayTimers();

// Tutorial character list: room for at least the given number of entries.
void ReserveTutorialCharacters(int32_t count);
