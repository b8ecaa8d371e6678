/*
 * Resets, checks and repairs the three setting records and turns the stored training indices into
 * seconds. Reset writes the defaults and then the check pattern; checking compares head word and
 * pattern and brings stray fields back to a default. The seconds come from two ten-entry tables
 * that share one lookup.
 */
#include "code/savedata/settingblocks.h"

#include <cstring>

namespace {

constexpr uint32_t kStartSeconds[10] = {0, 240, 360, 480, 600, 720, 900, 1200, 1500, 1800};
constexpr uint32_t kBonusSeconds[10] = {0, 0, 10, 15, 30, 45, 60, 90, 120, 240};

// An index of 0 reads as 4 (it is rewritten in the record); any other index outside 1..9 also
// reads as 4, so a value set in memory never reads outside the table.
uint32_t SecondsAt(const uint32_t (&table)[10], uint32_t& index)
{
    // The reference lets the repair reach the caller's variable, but just for 0: an index of 12
    // also gives entry 4 (600 seconds at start, 30 as bonus) and stays 12.
    if (index == 0) index = 4;
    return table[index <= 9 ? index : 4];
}

}  // namespace

void GameSettingBlock::Reset()
{
    reserved = 0;
    headWord = SaveBlockHeadWord;
    difficulty = 2;
    winCount = 2;
    winCountVs = 2;
    timeSpeed = 2;
    damageLevel = 2;
    charaSelectTime = 4;
    demoSound = 1;
    vsModeType = 0;
    switch48 = 0;
    gameSpeed = 0;
    screenFilter = 0;
    aspectRatio = 0;
    unlockedSecretMask = 0;
    FillCheckPattern(pattern);
}

int GameSettingBlock::Validate()
{
    if (headWord != SaveBlockHeadWord || !HasCheckPattern(pattern)) return 0;
    struct Range {
        uint32_t GameSettingBlock::*field;
        uint32_t low, high, defaultValue;
    };
    static constexpr Range kRanges[] = {
        {&GameSettingBlock::difficulty, 0, 4, 2},      {&GameSettingBlock::winCount, 1, 3, 2},
        {&GameSettingBlock::winCountVs, 1, 3, 2},      {&GameSettingBlock::timeSpeed, 0, 4, 2},
        {&GameSettingBlock::damageLevel, 0, 4, 2},     {&GameSettingBlock::charaSelectTime, 0, 5, 4},
        {&GameSettingBlock::demoSound, 0, 1, 1},       {&GameSettingBlock::vsModeType, 0, 5, 0},
        {&GameSettingBlock::switch48, 0, 1, 0},        {&GameSettingBlock::gameSpeed, 0, 4, 0},
        {&GameSettingBlock::screenFilter, 0, 1, 0},    {&GameSettingBlock::aspectRatio, 0, 8, 0},
    };
    int result = 1;
    // The loop goes on after a bad field, so one pass repairs them all: winCount 0 and gameSpeed 9
    // become 2 and 0, and the result is 0.
    for (const Range& range : kRanges) {
        if (ClampSettingRange(this->*range.field, range.low, range.high, range.defaultValue, false) == 0) result = 0;
    }
    return result;
}

void GameSettingExBlock::Reset()
{
    reserved = 0;
    headWord = SaveBlockHeadWord;
    switch8 = 1;
    trainingStartIndex = 4;
    trainingBonusIndex = 4;
    std::memset(zeroArea, 0, sizeof(zeroArea));
    FillCheckPattern(pattern);
}

void GameSettingExBlock::Clamp(bool force)
{
    if (switch8 > 1 || force) switch8 = 1;
    ClampSettingRange(trainingStartIndex, 1, 9, 4, force);
    ClampSettingRange(trainingBonusIndex, 1, 9, 4, force);
}

uint32_t TrainingStartSecondsOf(uint32_t index)
{
    // The index is a by-value parameter, so rewriting 0 to 4 stays local; the block's own getters
    // pass their field and change the record.
    return SecondsAt(kStartSeconds, index);
}

uint32_t TrainingBonusSecondsOf(uint32_t index)
{
    return SecondsAt(kBonusSeconds, index);
}

uint32_t GameSettingExBlock::GetTrainingStartSeconds()
{
    return SecondsAt(kStartSeconds, trainingStartIndex);
}

uint32_t GameSettingExBlock::GetTrainingBonusSeconds()
{
    return SecondsAt(kBonusSeconds, trainingBonusIndex);
}

void SoundSettingBlock::Reset()
{
    headWord = SaveBlockHeadWord;
    overallVolume = 0;
    bgmVolume = 0;
    for (uint32_t& volume : channelVolumes) volume = 0;
    std::memset(zeroArea, 0, sizeof(zeroArea));
    // Forced clamping replaces the zeros above with the real defaults: 100, 100 and 80 for each
    // channel.
    Clamp(true);
    FillCheckPattern(pattern);
}

int SoundSettingBlock::Clamp(bool force)
{
    if (overallVolume != 100) {
        overallVolume = 100;
        // Raising force here drops the other volumes too: overall 90 with BGM 50 ends as 100 and
        // 100, while overall 100 keeps the 50.
        force = true;
    }
    ClampPercent(bgmVolume, 100, force);
    for (uint32_t& volume : channelVolumes) ClampPercent(volume, 80, force);
    return 1;
}
