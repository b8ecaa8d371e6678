// Story mode's tables as game-data initialisation loads them: the talk message configurations
// (8 ini slots, one current) with their layout numbers and the stage positions built from them,
// the ending CG, talk font and talk ending tables, and the native function the battle script VM
// offers the talk scripts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "librariesandsdks/dxtools/files/inifile.h"
#include "librariesandsdks/squirrel/squirrel.h"

constexpr int32_t kTalkConfigSlots = 8;

// The sections of a configuration, by section index.
enum TalkConfigSection : int32_t {
    TalkConfig_Character = 0,
    TalkConfig_Name = 1,
    TalkConfig_Message = 2,
    TalkConfig_WinDemo = 3,
    TalkConfig_BackLog = 4,
};
// The 33 keys, by key index (the section index is given separately).
enum TalkConfigKey : int32_t {
    TalkKey_CharaIn = 0,
    TalkKey_CharaOut = 1,
    TalkKey_CharaBack = 2,
    TalkKey_CharaFront = 3,
    TalkKey_ShakeSizeH = 4,
    TalkKey_NameNormalFontH = 5,
    TalkKey_NameSubFontH = 6,
    TalkKey_NameEmphasisFontH = 7,
    TalkKey_NameLrSpace = 8,
    TalkKey_NamePosYBase = 9,
    TalkKey_MessageNormalFontH = 10,
    TalkKey_MessageRubyFontH = 11,
    TalkKey_MessageEmphasisFontH = 12,
    TalkKey_MessageCorrectLineH = 14,
    TalkKey_MessagePosX = 16,
    TalkKey_MessagePosY = 17,
    TalkKey_BackLogDrawOffsetY = 24,
    TalkKey_Count = 33,
};

// The talk screen's layout files: each slot holds one ini file by name; a talk selects the one it
// uses, and every layout number is read from the current slot.
class CTalkMessageConfig {
public:
    CTalkMessageConfig() = default;
    virtual ~CTalkMessageConfig() { UnloadAll(); }
    CTalkMessageConfig(const CTalkMessageConfig&) = delete;
    CTalkMessageConfig& operator=(const CTalkMessageConfig&) = delete;

    // The slot holding the file name, -1 when none does.
    [[nodiscard]] int32_t FindConfig(const char* fileName) const;
    // Reloads a slot of the same name, else takes the first free slot, and makes it current;
    // false (current slot unchanged) when no slot is free or the file does not read.
    bool Load(const char* fileName);
    void Unload(const char* fileName);
    // Unloads every slot; the current index stays.
    void UnloadAll();
    // No slot current, every slot marked free.
    void Reset();
    // The slot of the name becomes current; its index or -1.
    int32_t Select(const char* fileName);
    [[nodiscard]] int32_t GetCurrent() const { return current_; }
    void SetCurrent(int32_t slot) { current_ = slot; }
    // The file of a loaded slot; null for a slot outside 0-7 or not loaded.
    [[nodiscard]] const char* GetSlotName(int32_t slot) const;
    // The file of the current slot, also when it has been unloaded since; null without one.
    [[nodiscard]] const char* GetCurrentName() const;
    // The integer of a key in the current configuration; 0 without one or for a missing key.
    int32_t GetInt(int32_t sectionIndex, int32_t keyIndex);
    // The same by section and key name (the message set-up and the back-log read keys so).
    int32_t GetInt(const char* section, const char* key);

private:
    struct Slot {
        std::string fileName;
        CIniFile ini;
        uint8_t loaded = 0;
    };
    std::array<Slot, kTalkConfigSlots> slots_;
    int32_t current_ = -1;
};

// The one configuration object of the process.
CTalkMessageConfig& TalkMessageConfig();

// Loads a configuration ini into a slot and makes it current; false when all slots are taken or
// the file does not read.
bool LoadTalkMessageConfig(const char* path);
// Slot 0-7 of a loaded configuration, -1 when not loaded.
int32_t FindTalkMessageConfig(const char* path);
int32_t SelectTalkMessageConfig(const char* path);
bool IsTalkMessageConfigLoaded(const char* path);
void SetCurrentTalkMessageConfig(int32_t slot);
// The arcade's talk configuration, which also lays out the win quotes.
inline constexpr const char* kArcadeTalkMessageConfigPath = "BattleRes/talk/script/ArcadeTalkMessageConfig.ini";
// Makes the arcade configuration current; false (nothing changed) when it is not loaded.
bool SelectArcadeTalkMessageConfig();
int32_t GetCurrentTalkMessageConfig();
// False when no slot is current; else the current file name (up to 255 characters), also when
// that file has been unloaded since (a talk then loads it again).
bool GetTalkMessageConfigName(std::string& out);
// The file of a loaded slot; null for a slot outside 0-7 or not loaded.
const char* GetTalkMessageConfigPath(int32_t slot);
// Every slot unloaded and none current.
void UnloadTalkMessageConfigs();
int32_t GetTalkConfigInt(int32_t sectionIndex, int32_t keyIndex);

// The characters' stage x positions and the layout values built from the current configuration
// (IN, OUT, BACK and FRONT are the CHARACTER section's offsets; a missing key counts 0).
int32_t GetTalkPosX_LeftStanding();
int32_t GetTalkPosX_RightStanding();
int32_t GetTalkPosX_LeftFront();
int32_t GetTalkPosX_RightFront();
int32_t GetTalkPosX_LeftBack();
int32_t GetTalkPosX_RightBack();
int32_t GetTalkPosX_Centre();
int32_t GetTalkPosX_CentreLeft();
int32_t GetTalkPosX_CentreRight();
int32_t GetTalkPosX_LeftOutside();
int32_t GetTalkPosX_RightOutside();
int32_t GetTalkPosX_LeftOutsideBack();
int32_t GetTalkPosX_RightOutsideBack();
int32_t GetTalkPosBaseY();
int32_t GetTalkNamePlateY();
int32_t GetTalkNamePlateSpace();
int32_t GetTalkNamePlateRightX();
// The name plate's text height: NAME's NORMAL_FONT_H plus SUB_FONT_H.
int32_t GetTalkNameFontHeight();
int32_t GetTalkMessageLineHeight();
