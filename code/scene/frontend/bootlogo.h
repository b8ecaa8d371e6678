// The boot screen's logo sequence: the logo table read from "grpdat/BootLogo/boot_logo.csv" and
// the timing of each logo (fades, cutting short, jumps to later logos).
#pragma once

#include <array>
#include <cstdint>

struct BootLogoEntry {
    char name[64] = {};        // picture file name; empty: end of the table
    int32_t duration = 0;      // frames the logo stays
    int32_t skipAfter = 0;     // frames after which it may be cut short
    int32_t jump = 0;          // entries to jump when cut short; kBootLogoEndJump ends the sequence
    int32_t sound = -1;        // "normal_se" element played on the logo's 30th frame; negative: none
};

constexpr int32_t kBootLogoCount = 8;
constexpr int32_t kBootLogoEndJump = 65565;
constexpr const char* kBootLogoTablePath = "grpdat/BootLogo/boot_logo.csv";

using BootLogoTable = std::array<BootLogoEntry, kBootLogoCount>;

// The table the boot screen plays.
BootLogoTable& GetBootLogoTable();
// Clears the table, then reads the current language's section of the logo file: cell 1 the name
// (cut to 63 bytes; "-1" ends the table), cells 2 to 5 the numbers. At most 8 rows. False when
// the file or its section is missing (the table stays empty and the sequence ends at once).
bool LoadBootLogoTable();
// The same from an already chosen path and language section number.
bool LoadBootLogoTableFrom(const char* path, int csvLanguage, BootLogoTable& table);

// Alpha of the black overlay on a logo's frame: fading in over the first 30 frames, out over the
// last 30 before its duration.
int32_t BootLogoOverlayAlpha(int32_t frame, int32_t duration);

// What one frame of the sequence asks of the screen.
struct BootLogoStep {
    bool loadPicture = false;   // load the current entry's picture (before drawing it)
    int32_t playSound = -1;     // sound element to play this frame; negative: none
    int32_t overlayAlpha = 0;   // black overlay over the picture
    bool releasePicture = false; // the logo ended: free its picture and stop the movie
    bool finished = false;      // the sequence has ended
};

// The logo sequence's counters, stepped once a frame by the boot screen.
struct BootLogoSequence {
    int32_t logoIndex = 0;
    int32_t frameCount = 1;
    bool logoSkipped = false;
    bool logoJumpIn = false;

    // Starts the sequence from its first logo.
    void Restart();
    // One frame: `pressed` is confirm or any button newly pressed, `bootCompleted` whether the
    // boot has been completed in this installation. The caller increments frameCount afterwards
    // (the boot screen counts its frames once, at the end of every frame).
    BootLogoStep Step(const BootLogoTable& table, bool pressed, bool bootCompleted);
};
