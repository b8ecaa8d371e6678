// The per-frame overlay: the credit overlay and, with the arcade card service switched on, the hint
// or offline line and the closing-time notice at the bottom of the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CDrawList;

struct FrameOverlayState {
    bool entryLock = false;     // character select's play-entry lock
    bool hold = false;          // the run state's hold flag
    int32_t serviceOn = 0;
    int32_t noticesOn = 0;
    int32_t offlineCounter = 0;
    int32_t minutesToClosing = 0;  // negative: closed; 0: no notice
};

// One notice line: its text centred on x 640 at textY, over a 1280 x 28 band at bandY.
struct FrameOverlayLine {
    std::string text;
    int32_t textY = 0;
    int32_t bandY = 0;
};

// The entry-lock flag of character select's play entry (the fifth word of the play-entry flags):
// set by the play-entry reset, cleared by its initialisation; while set the frame overlay shows no
// card-service lines.
int32_t& PlayEntryLockFlag();

// The notice lines the overlay draws for a state.
std::vector<FrameOverlayLine> ChooseFrameOverlayLines(const FrameOverlayState& state);
// The state from the card-service state, the entry lock and the run state's hold flag.
FrameOverlayState CurrentFrameOverlayState(bool hold);
// Makes the screen texture the render target, resets the overlay list, lets the credit overlay
// queue its lines, queues the notice lines with the current bitmap font and flushes the list; 1.
int32_t DrawFrameOverlay(CDrawList* overlay, bool hold);
