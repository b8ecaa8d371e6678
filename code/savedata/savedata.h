// The save block set: the seven fixed-size blocks of options and records, each mirrored in one
// file under "./winsave", attached in three groups at start-up and written again at exit. Also the
// save-storage descriptor every block carries, the game settings the frame reads and the save
// layer's frame countdown.
#pragma once

#include <cstdint>

#include "code/savedata/recordblocks.h"
#include "code/savedata/saveloadflow.h"
#include "code/savedata/savedatanetwork.h"
#include "code/savedata/settingblocks.h"
#include "code/savedata/systemsavedata.h"
#include "code/savedata/systemsaveimage.h"
#include "code/savedata/trainingsetting.h"

// The save-storage descriptor: tag (6 bytes, NUL-ended) and three numbers, filled once at start
// ("SDCM", 112, 2560, 16). Blocks hand it to their file descriptions, which ignore it.
struct SaveDataHeader {
    char tag[6] = {};
    uint16_t version = 0;
    uint32_t blockSize = 0;
    uint16_t slotCount = 0;
};
SaveDataHeader& GetSaveDataHeader();

struct GameSettings {
    int32_t filterOption = 0;       // 1 forces scaled composition
    int32_t soundInQuietState = 0;  // sound plays while the program is held
    int32_t keyGuideSecond = 0;     // second key-guide value
    // A room spectator's replay reservation starts on (no option page sets it).
    uint8_t watchReservationDefault = 0;
};
GameSettings& GetGameSettings();

// The seven blocks, in this order. One global set serves the program (GetSaveDataSet); its
// destructor writes every attached block, in reverse order.
class CSaveDataSet {
public:
    CSaveDataSet() = default;
    CSaveDataSet(const CSaveDataSet&) = delete;
    CSaveDataSet& operator=(const CSaveDataSet&) = delete;
    ~CSaveDataSet() { ReleaseAll(); }

    // Game setting, then extended setting: 0 as soon as the extended block had to be reset, else
    // the game-setting result.
    int AttachSettingBlocks();
    // Play time, score ranking, versus win ranking, character results (all four always run); 1
    // when all four stored blocks were taken.
    int AttachRecordBlocks();
    int AttachSoundBlock();
    int AttachAll();

    void WriteSettingBlocks();
    void WriteRecordBlocks();
    void WriteSoundBlock();
    // Writes every attached block in reverse order (sound setting first, play time last) and
    // leaves them detached: what the program does at exit.
    void ReleaseAll();

    // "VS MODE TYPE" 1.
    [[nodiscard]] bool IsEventMode() const;
    // "VS MODE TYPE" 2..5 give 3, 5, 8, 10; every other value 0.
    [[nodiscard]] uint32_t GetVsWinLimit() const;

    CSaveData_PlayTime playTime;
    CSaveData_GameSetting gameSetting;
    CSaveData_ScoreRank scoreRank;
    CSaveData_VsWinRank vsWinRank;
    CSaveData_CharaResult charaResult;
    CSaveData_GameSettingEx gameSettingEx;
    CSaveData_SoundSetting soundSetting;
};

// The program's set, built with every block holding its defaults on first use.
CSaveDataSet& GetSaveDataSet();

struct SaveLayerCountdown {
    int32_t countdown = 0;
    int32_t frames = 0;
};
SaveLayerCountdown& GetSaveLayerCountdown();
