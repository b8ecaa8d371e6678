// The records panel of the single-player menu's mode page: five lines for the chosen character
// (arcade cleared or not, best score, best time, survival wins, skill-training lessons).
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct SingleCharaRecord {
    uint64_t score = 0;
    int32_t bestTimeFrames = 0;
    uint32_t survivalCount = 0;
    uint32_t clearCount = 0;
    uint8_t scorePlayed = 0;
    uint8_t survivalPlayed = 0;
    int32_t lessonsCleared = 0;
    int32_t lessonCount = 0;
};

// The texts the lines are made of: the two arcade texts (not cleared, cleared), the prefix of the
// score, time and survival lines, and the survival word for one win and for more.
struct SingleRecordTexts {
    std::string notCleared, cleared, best, winSingular, winPlural;
};

// A 64-bit number with a comma between groups of three digits.
[[nodiscard]] std::string FormatGroupedNumber(uint64_t value);
// Minutes'seconds"hundredths of a frame count at 60 per second; 360,001 frames or more show
// 99'59"99.
[[nodiscard]] std::string FormatRecordTime(int32_t frames);
[[nodiscard]] std::array<std::string, 5> BuildSingleRecordLines(const SingleCharaRecord& record,
                                                                const SingleRecordTexts& texts);
