// The save blocks as the application core uses them: the system save image with its defaults,
// attaching the setting, record and sound blocks, the header descriptor every block carries, the
// game settings the frame reads, the save layer's frame countdown and the play-time block.
#pragma once

#include <cstdint>

// Descriptor passed to every save block: tag (6 bytes, NUL-ended), and three numbers.
struct SaveDataHeader {
    char tag[6] = {};
    uint16_t version = 0;
    uint32_t blockSize = 0;
    uint16_t slotCount = 0;
};
SaveDataHeader& GetSaveDataHeader();

struct GameSettings {
    int32_t filterOption = 0;          // 1 forces scaled composition
    int32_t soundInQuietState = 0;     // sound plays while the program is held
    int32_t secondKeyboardPlayer = 0;  // second keyboard player switch
    int32_t keyGuideKind = 0;          // first key-guide value of the system settings
    int32_t keyGuideSecond = 0;        // second key-guide value
};
GameSettings& GetGameSettings();

// Keyboard key maps of the game settings, as virtual-key codes (0 = none): the battle keys of the
// two keyboard players (14 each) and the keys of pads 0 and 1 (16 each). The settings reset writes
// the defaults; they hold from program load until the save block is read.
struct GameSettingKeyMaps {
    uint8_t battleKeys[2][14] = {};
    uint8_t padKeys[2][16] = {};
};
GameSettingKeyMaps& GetGameSettingKeyMaps();
void ResetGameSettingKeyMaps(GameSettingKeyMaps& maps);

void ResetSystemSaveImage();

class CSaveDataSet {
public:
    static void AttachSettingBlocks();
    static void AttachRecordBlocks();
    static void AttachSoundBlock();
};

struct SaveLayerCountdown {
    int32_t countdown = 0;
    int32_t frames = 0;
};
SaveLayerCountdown& GetSaveLayerCountdown();

struct PlayTimeBlock {
    bool exists = false;
    bool enabled = false;
    int64_t storedSeconds = 0;
    int64_t lastValue = 0;
    void Update() {}
};
PlayTimeBlock& GetPlayTimeBlock();

// The storefront's interface language as a language number; 1 (English) without a name.
int32_t LanguageIndexFromStorefront();
