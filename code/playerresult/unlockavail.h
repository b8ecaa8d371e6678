// Which characters, colours, packs, voices and BGM may be chosen, the per-character colour lists
// that the character select and the colour pages read, and the repairs of stored choices that
// the save flow runs after loading and before writing the system save.
#pragma once

#include <cstdint>

// What the queries read of other parts of the game (installed by the layers that own them).
struct UnlockDataSources {
    // The first clear counter of a battle character index.
    uint32_t (*charaClearCount)(int32_t chara) = nullptr;
    // The stage list: whether index 0-99 has an entry, may be chosen, and its two switches.
    bool (*stagePresent)(int32_t index) = nullptr;
    bool (*stageAvailable)(int32_t index) = nullptr;
    bool (*stageSelectDisable)(int32_t index) = nullptr;
    bool (*stageRandomDisable)(int32_t index) = nullptr;
    // The BGM list of the stage and BGM select: its entry count, an entry's BGM number and
    // whether the entry may be chosen now.
    int32_t (*bgmEntryCount)() = nullptr;
    int32_t (*bgmNumber)(int32_t entry) = nullptr;
    bool (*bgmEntryAvailable)(int32_t entry) = nullptr;
    // The flag tables and title words of the system save data.
    uint8_t* (*stageOffFlags)() = nullptr;  // 128 bytes
    uint8_t* (*bgmOffFlags)() = nullptr;  // 128 bytes
    uint8_t* (*titleWordStore)() = nullptr;  // 3 x 33 bytes
    // The menu characters' switches, one byte per slot 0-63: off (1 = off) and on (1 = on).
    uint8_t* (*menuCharaOffFlags)() = nullptr;
    uint8_t* (*menuCharaOnFlags)() = nullptr;
};
void SetUnlockDataSources(const UnlockDataSources& sources);

constexpr int32_t kSecretCharaIndex = 23;

bool IsSecretCharaPlayUnlocked();
bool IsSecretCharaAvailable();
bool IsCharaIndexAvailable(uint32_t index);
bool IsCharaColorAvailable(uint32_t index, uint32_t colour);
bool IsContentPackAvailable(int32_t pack);
bool IsBgmPackAvailable(int32_t pack);
bool IsAnnouncerVoiceAvailable(uint32_t voice);

// 28 lists of 42 colour numbers, 0xFF after the last; rebuilt by RebuildCharaColorAvailability.
const uint8_t* AvailableColorList(int32_t chara);
int32_t CountAvailableColors(int32_t chara);

void RebuildCharaColorAvailability();
void ValidateStageOffFlags();
void ValidateBgmOffFlags();
void ValidateSpecialTitle();
// Switches off every menu character whose announcer voice is missing (the off flag only); when no
// menu character with a present voice is left on, only slot 50 is on. Rows naming no slot below 64
// or no voice take no part.
void ValidateMenuCharaOffFlags();
// The repairs the save flow runs after loading and before writing: the stage exclusions, the BGM
// exclusions, then the menu character switches.
void ValidateStoredChoices();
