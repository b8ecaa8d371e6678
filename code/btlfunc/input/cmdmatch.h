// Command notation ("236A", "2+A+B", "@R,1@A") compiled once into step lists, and the matcher that
// decides on a frame whether a fighter's input history satisfies one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code/btlfunc/input/btlinput.h"

struct CMD_STEP {
    uint32_t bits = 0;
    uint32_t bits2 = 0;
    uint16_t type = 0;
    uint16_t param = 0;
};

// Step types: 0 plain input, 10-20 groups, 255 always true.
enum : uint16_t {
    kCmdPlain = 0,
    kCmdSustain = 10,     // @T,set,n@
    kCmdRotation = 11,    // @R,n@
    kCmdHold = 12,        // @H,set@
    kCmdNeutral = 13,     // @Nn@
    kCmdDefaultWin = 14,  // @Dn@
    kCmdRelease = 15,     // @X,set[,set2]@
    kCmdHoldTime = 16,    // @B,set,n@
    kCmdContinuous = 17,  // @C,set,n@
    kCmdLastWindow = 18,  // @Ln@, @L,n@, @L,n,m@
    kCmdHalfFloor = 19,   // @Mn@
    kCmdFreshFirst = 20,  // @Fn@
    kCmdAlways = 255,     // "!" as the first character
};

// A compiled command. Steps run from the last input written in the text to the first.
struct CMD_PATTERN {
    int valid = 0;
    std::vector<CMD_STEP> steps;
    int final_buttons = 0;
    std::string text;
};

// Returns 1 when the text gave at least one step. A null or empty text leaves the pattern as it was.
int CompileCommand(CMD_PATTERN& pattern, const char* text);

// A position in one history, one frame at a time towards the past.
struct CMD_CURSOR {
    const INPUT_HISTORY* history = nullptr;
    int index = 0;
    int entries_back = 0;
    int offset = 0;
    int entry_duration = 0;
    int frames_back = 0;

    static CMD_CURSOR AtNewest(const INPUT_HISTORY& history);
    const INPUT_HISTORY_ENTRY& Entry() const { return history->entries[size_t(index)]; }
    // One frame back; 0 when already on the oldest entry (the cursor then cycles in it).
    int StepBack();
    void StepForward();
};

struct CMD_MATCH_PARAM {
    int flags = 0;  // 1024: stick hold extension; 2048: button hold extension
    int mirror = 0;
    int first_custom = 0;
    int window1 = 0;
    int window2 = 0;
};

constexpr int kCmdFlagStickHoldEx = 1024;
constexpr int kCmdFlagButtonHoldEx = 2048;

class CMD_MATCHER {
public:
    CMD_MATCHER(const INPUT_HISTORY& history, int scale) : history_(&history), scale_(scale) {}

    int ScaleWindow(int value) const;
    // 1 when the history from the cursor backwards satisfies every step; moves the cursor.
    int Match(const CMD_PATTERN& pattern, CMD_CURSOR& cursor, const CMD_MATCH_PARAM& param) const;

private:
    const INPUT_HISTORY* history_;
    int scale_;
};

// The check the character record makes: scale 100, windows 0, first step custom, no mirror.
int MatchCommandOnHistory(const INPUT_HISTORY& history, const CMD_PATTERN& pattern);

// Patterns compiled once for the program's life: the recovery buttons and the three rotation levels.
struct CMD_BUILTIN_PATTERNS {
    CMD_PATTERN air_recovery[3];
    CMD_PATTERN ground_recovery[4];
    CMD_PATTERN rotation[3][8];
};
const CMD_BUILTIN_PATTERNS& BuiltinCommandPatterns();
