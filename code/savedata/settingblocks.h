// The three setting blocks: game options, extended options (arcade training times) and sound
// volumes. Each record lists its fields once (Fields), in file order; its check and repair follow
// the rules of the block.
#pragma once

#include <cstdint>

#include "code/savedata/saveblock.h"

// Record of CSaveData_GameSetting; file 512 bytes, pattern at byte 68.
struct GameSettingBlock {
    static constexpr const char* kFilePath = "./winsave/_save_gamesetting.dat";
    static constexpr uint32_t kFileSize = 512;
    static constexpr uint32_t kPatternAt = 68;

    uint32_t reserved = 0;
    uint32_t headWord = SaveBlockHeadWord;
    uint32_t difficulty = 2;       // "Difficulty" 0..4
    uint32_t winCount = 2;         // "WinCount" 1..3
    uint32_t winCountVs = 2;       // "WinCountVS" 1..3
    uint32_t timeSpeed = 2;        // "TimeSpeed" 0..4
    uint32_t damageLevel = 2;      // "DamageLevel" 0..4
    uint32_t charaSelectTime = 4;  // "CharaSelectTime" 0..5
    uint32_t reserved32 = 0;       // not reset, never read
    uint32_t reserved36 = 0;       // not reset, never read
    uint32_t demoSound = 1;        // "DemoSound" 0..1
    uint32_t vsModeType = 0;       // "VS MODE TYPE" 0..5
    uint32_t switch48 = 0;         // 0..1, never read
    uint32_t gameSpeed = 0;        // "GameSpeed" 0..4
    uint32_t screenFilter = 0;     // "ScreenFilter" 0..1
    uint32_t aspectRatio = 0;      // "Display AspectRatio" 0..8
    uint32_t unlockedSecretMask = 0;
    uint8_t pattern[kCheckPatternSize] = {};

    GameSettingBlock() { Reset(); }
    // Defaults and pattern; bytes 32..39 keep their values.
    void Reset();
    // 0 for a wrong head word or pattern; otherwise each ranged field is tested in table order, a
    // field out of range is set to its default, and the result is 1 only when all were in range.
    int Validate();
    bool Check() { return Validate() == 1; }
    void Repair() {}

    template <class Io, class R>
    static void Fields(Io& io, R& r)
    {
        for (auto* w : {&r.reserved, &r.headWord, &r.difficulty, &r.winCount, &r.winCountVs, &r.timeSpeed,
                        &r.damageLevel, &r.charaSelectTime, &r.reserved32, &r.reserved36, &r.demoSound,
                        &r.vsModeType, &r.switch48, &r.gameSpeed, &r.screenFilter, &r.aspectRatio,
                        &r.unlockedSecretMask})
            io.u32(*w);
        io.raw(r.pattern, kFileSize - kPatternAt);
    }
};

// Record of CSaveData_GameSettingEx; file 4096 bytes, pattern at byte 4088.
struct GameSettingExBlock {
    static constexpr const char* kFilePath = "./winsave/_save_gamesettingEx.dat";
    static constexpr uint32_t kFileSize = 4096;
    static constexpr uint32_t kPatternAt = 4088;
    static constexpr uint32_t kZeroAreaSize = 4068;

    uint32_t reserved = 0;
    uint32_t headWord = SaveBlockHeadWord;
    uint32_t switch8 = 1;             // reset to 1, never read
    uint32_t trainingStartIndex = 4;  // "AcTraining Start Time" 1..9
    uint32_t trainingBonusIndex = 4;  // "AcTraining Time Bonus" 1..9
    // Kept as read: nothing of ours is stored here, and a fresh block fills it with zeros.
    uint8_t zeroArea[kZeroAreaSize] = {};
    uint8_t pattern[kCheckPatternSize] = {};

    GameSettingExBlock() { Reset(); }
    void Reset();
    bool Check() const { return headWord == SaveBlockHeadWord && HasCheckPattern(pattern); }
    void Repair() { Clamp(false); }
    // The switch back to 1 when above 1, each time index back to 4 outside 1..9.
    void Clamp(bool force);
    // Seconds of arcade training at start and of its bonus; an index of 0 is first rewritten to 4.
    uint32_t GetTrainingStartSeconds();
    uint32_t GetTrainingBonusSeconds();

    template <class Io, class R>
    static void Fields(Io& io, R& r)
    {
        for (auto* w : {&r.reserved, &r.headWord, &r.switch8, &r.trainingStartIndex, &r.trainingBonusIndex})
            io.u32(*w);
        io.raw(r.zeroArea, kZeroAreaSize);
        io.raw(r.pattern, kFileSize - kPatternAt);
    }
};

uint32_t TrainingStartSecondsOf(uint32_t index);
uint32_t TrainingBonusSecondsOf(uint32_t index);

// Record of CSaveData_SoundSetting; file 512 bytes, pattern at byte 488.
struct SoundSettingBlock {
    static constexpr const char* kFilePath = "./winsave/_save_soundsetting.dat";
    static constexpr uint32_t kFileSize = 512;
    static constexpr uint32_t kPatternAt = 488;
    static constexpr int kChannelCount = 8;
    static constexpr uint32_t kZeroAreaSize = 440;

    uint32_t reserved = 0;
    uint32_t headWord = SaveBlockHeadWord;
    uint32_t overallVolume = 100;  // exactly 100
    uint32_t bgmVolume = 100;      // percent
    // Sound effects, voices, then six further channels (stored and tested, not read).
    uint32_t channelVolumes[kChannelCount] = {80, 80, 80, 80, 80, 80, 80, 80};
    uint8_t zeroArea[kZeroAreaSize] = {};
    uint8_t pattern[kCheckPatternSize] = {};

    SoundSettingBlock() { Reset(); }
    void Reset();
    bool Check() { return headWord == SaveBlockHeadWord && HasCheckPattern(pattern) && Clamp(false) == 1; }
    void Repair() {}
    // An overall volume other than 100 becomes 100 and forces the rest: the BGM volume to 100 and
    // every channel to 80 when above 100 or forced. Returns 1.
    int Clamp(bool force);
    [[nodiscard]] uint32_t GetSeVolume() const { return channelVolumes[0]; }
    [[nodiscard]] uint32_t GetVoiceVolume() const { return channelVolumes[1]; }

    template <class Io, class R>
    static void Fields(Io& io, R& r)
    {
        for (auto* w : {&r.reserved, &r.headWord, &r.overallVolume, &r.bgmVolume}) io.u32(*w);
        for (auto& w : r.channelVolumes) io.u32(w);
        io.raw(r.zeroArea, kZeroAreaSize);
        io.raw(r.pattern, kFileSize - kPatternAt);
    }
};

class CSaveData_GameSetting : public CSaveDataBlockOf<GameSettingBlock> {};
class CSaveData_GameSettingEx : public CSaveDataBlockOf<GameSettingExBlock> {};
class CSaveData_SoundSetting : public CSaveDataBlockOf<SoundSettingBlock> {};
