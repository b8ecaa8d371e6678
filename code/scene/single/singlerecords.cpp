/*
 * Builds the texts of the records panel from one character's stored numbers.
 * BuildSingleRecordLines picks a placeholder or a real value for each line and leaves the digits
 * to the two formatters, which keep no state.
 */
#include "code/scene/single/singlerecords.h"

#include <cstdio>

#include "code/scene/charaselect/playerplate.h"

std::string FormatGroupedNumber(uint64_t value)
{
    std::string digits = std::to_string(value);
    std::string out;
    // The leading group takes the digits left over, or three when the length divides evenly, so no
    // comma comes first: seven digits leave 1, giving 1,234,567.
    const size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out = digits.substr(0, first);
    for (size_t i = first; i < digits.size(); i += 3) out += "," + digits.substr(i, 3);
    return out;
}

std::string FormatRecordTime(int32_t frames)
{
    int32_t minutes = 99, seconds = 59, hundredths = 99;
    if (frames < 360001) {
        const int32_t f = frames < 0 ? 0 : frames;
        minutes = f / 3600;
        seconds = f / 60 % 60;
        // Multiplying before dividing keeps the fraction: 30 leftover frames give 3000 / 60 = 50.
        hundredths = f % 60 * 100 / 60;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02d'%02d\"%02d", minutes, seconds, hundredths);
    return text;
}

std::array<std::string, 5> BuildSingleRecordLines(const SingleCharaRecord& record, const SingleRecordTexts& texts)
{
    std::array<std::string, 5> lines;
    lines[0] = record.clearCount != 0 ? texts.cleared : texts.notCleared;
    const std::string prefix = texts.best + " ";
    lines[1] = prefix + (record.score == 0 && record.scorePlayed == 0 ? "----" : FormatGroupedNumber(record.score));
    lines[2] = prefix + (record.bestTimeFrames == 0 ? "--'--\"--" : FormatRecordTime(record.bestTimeFrames));
    // A played run without a win reads as zero wins instead of the placeholder for no record.
    if (record.survivalCount == 0 && record.survivalPlayed != 0)
        lines[3] = prefix + "0 " + texts.winPlural;
    else
        lines[3] = prefix + FormatWinRecordText(record.survivalCount, texts.winSingular, texts.winPlural);
    // Dividing by at least 1 lets a record without lessons read 0/0(0%).
    const int32_t lessons = record.lessonCount > 0 ? record.lessonCount : 1;
    char skill[48];
    std::snprintf(skill, sizeof skill, "%d/%d(%d%%)", record.lessonsCleared, record.lessonCount,
                  record.lessonsCleared * 100 / lessons);
    lines[4] = skill;
    return lines;
}
