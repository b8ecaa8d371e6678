// The system save data: the header, the system setting record (CSystemSettingData) and the
// player's progress fields: statistics, customisation flags and lists, gallery counters and flags,
// unlock conditions, hidden-character flags, selection pools and replay save options. It is kept
// as the bytes it has in the system save image (little-endian words at fixed offsets), so that the
// image is a plain copy of it; every accessor below checks its index and never reads or writes
// outside its field. Setters that the rules name mark the data changed, which makes the next save
// opportunity write the image.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

constexpr size_t kSystemSaveDataSize = 84007;
constexpr size_t kSystemSettingOffset = 61;
constexpr size_t kSystemSettingSize = 139;

// The data-changed flag of the system save flow: 1 when the system save data changed since the
// last save.
void SetSystemDataChanged(int32_t value);
[[nodiscard]] int32_t GetSystemDataChanged();
// The same flag for the pages that edit it in place (the option pages' settings-changed flag).
int32_t& SystemDataChangedFlag();

// The player's system options: 139 bytes at offset 61 of the system save data.
class CSystemSettingData {
public:
    static constexpr int kPadCount = 4;
    static constexpr int kPadButtonBytes = 12;
    static constexpr int kKeyTable1Row = 14;
    static constexpr int kKeyTable2Row = 16;

    explicit CSystemSettingData(std::span<uint8_t, kSystemSettingSize> bytes) : bytes_(bytes) {}

    // Every field to its default; the language from the storefront (limited to 0..8, else 0).
    void ResetAll();

    [[nodiscard]] bool IsAutoSaveOn() const { return bytes_[1] != 0; }
    void SetAutoSave(uint8_t value) { bytes_[1] = value; }
    [[nodiscard]] bool GetSwitch2() const { return bytes_[2] != 0; }
    [[nodiscard]] bool GetSwitch3() const { return bytes_[3] != 0; }
    [[nodiscard]] uint8_t GetLanguage() const { return bytes_[4]; }
    // A language number of 9 or more is stored as 0.
    void SetLanguage(uint32_t language) { bytes_[4] = language < 9 ? uint8_t(language) : 0; }
    [[nodiscard]] uint8_t GetDifficultyPlusOne() const { return bytes_[6]; }
    [[nodiscard]] uint8_t GetWinCountSingle() const { return bytes_[7]; }
    [[nodiscard]] uint8_t GetWinCountVersus() const { return bytes_[8]; }
    [[nodiscard]] uint8_t GetTimerSpeedSingle() const { return bytes_[9]; }
    [[nodiscard]] uint8_t GetTimerSpeedVersus() const { return bytes_[10]; }
    // Versus pauses open only once the pause button has been held (the game page's option).
    [[nodiscard]] bool IsHoldToPauseOn() const { return bytes_[11] != 0; }
    void SetHoldToPause(uint8_t on) { bytes_[11] = on; }
    [[nodiscard]] uint8_t GetVersusOption12() const { return bytes_[12]; }
    [[nodiscard]] uint8_t GetOption13() const { return bytes_[13]; }
    void SetOption13(uint8_t value) { bytes_[13] = value; }
    [[nodiscard]] uint8_t GetBgmVolume() const { return bytes_[14]; }
    [[nodiscard]] uint8_t GetSeVolume() const { return bytes_[15]; }
    [[nodiscard]] uint8_t GetVoiceVolume() const { return bytes_[16]; }
    [[nodiscard]] uint8_t GetSystemVoiceChoice() const { return bytes_[17]; }
    void SetSystemVoiceChoice(uint8_t value) { bytes_[17] = value; }
    // Writes the default of byte n (0, 2, 3, 5..12, 14..18); other bytes are left alone.
    void SetDefaultByte(int n);

    // The 12-byte button table of one pad (null outside 0..3) and its defaults.
    [[nodiscard]] const uint8_t* PadButtons(int pad) const;
    uint8_t* PadButtons(int pad) { return const_cast<uint8_t*>(std::as_const(*this).PadButtons(pad)); }
    void ResetPadButtons(int pad);
    // Key table 1: per player eight key codes and six zero bytes. Key table 2, the battle key
    // bindings: per player fourteen key codes and two zero bytes. Null outside players 0..1.
    [[nodiscard]] const uint8_t* KeyTable1(int player) const;
    [[nodiscard]] const uint8_t* KeyTable2(int player) const;
    // The same rows to edit in place (the keyboard option page's own key slots).
    uint8_t* KeyTable1(int player) { return const_cast<uint8_t*>(std::as_const(*this).KeyTable1(player)); }
    uint8_t* KeyTable2(int player) { return const_cast<uint8_t*>(std::as_const(*this).KeyTable2(player)); }
    void SetKeyTable1(int player, const uint8_t (&codes)[8]);
    void SetKeyTable2(int player, const uint8_t (&codes)[14]);

    [[nodiscard]] uint32_t GetWord127() const;
    [[nodiscard]] uint32_t GetWord131() const;
    // Non-zero when player 2 has keyboard bindings.
    [[nodiscard]] uint32_t GetSecondKeyboardPlayer() const;
    void SetSecondKeyboardPlayer(uint32_t value);
    void ClearWord127();
    void ClearWord131();
    void ClearSecondKeyboardPlayer() { SetSecondKeyboardPlayer(0); }

    [[nodiscard]] std::span<const uint8_t, kSystemSettingSize> Bytes() const { return bytes_; }
    // The record's bytes for the option pages, which edit them in place.
    [[nodiscard]] std::span<uint8_t, kSystemSettingSize> MutableBytes() { return bytes_; }

private:
    std::span<uint8_t, kSystemSettingSize> bytes_;
};

class CSystemSaveData {
public:
    // Field offsets in the system save data.
    static constexpr size_t kStatistics = 200;
    // The two battle-start counters (characters 3, 5, 6, 9 and the others), in the statistics
    // record's free bytes so that the system save keeps them.
    static constexpr size_t kBattleStartCounters = 211;
    // The points spent in the customise screens (u32, at most 99,999,999), beside them.
    static constexpr size_t kPointsSpentTotal = 213;
    static constexpr size_t kCustomiseCount = 246;
    static constexpr size_t kT512 = 247, kT256a = 759, kT8192 = 1015, kT256b = 9207;
    static constexpr size_t kLists = 9463, kListCounts = 17373;
    static constexpr size_t kRowFlags = 13559;
    static constexpr size_t kC64a = 17143, kC64b = 17207;
    static constexpr size_t kSelectionTexts = 17271, kSelectionTextSize = 33;
    static constexpr size_t kSettingBytes = 17370;
    static constexpr size_t kG1 = 17389, kG2 = 17501;
    static constexpr size_t kF1Low = 17613, kF2Low = 20685, kF1High = 79910, kF2High = 81958;
    static constexpr size_t kWinDemoRows = 23757;
    static constexpr size_t kUnlockPairs = 27341;
    static constexpr size_t kLevelBytes = 27565;
    static constexpr size_t kVersusFlags = 27593;
    static constexpr size_t kTable16 = 28377;
    static constexpr size_t kHiddenFlags = 79577;
    static constexpr size_t kReplayOptions = 79585;
    static constexpr size_t kCharaFlags = 79590, kStageSelection = 79654, kStageEntry = 79782;
    static constexpr size_t kSingleByte = 84006;
    static constexpr int kCharaRows = 28;

    CSystemSaveData() = default;

    std::array<uint8_t, kSystemSaveDataSize> bytes{};

    CSystemSettingData Settings() { return CSystemSettingData(std::span<uint8_t, kSystemSaveDataSize>(bytes).subspan<kSystemSettingOffset, kSystemSettingSize>()); }

    // The defaults of the progress fields (the flags, lists and setting bytes that start set),
    // the character, stage-selection and stage-entry flags; marks the data changed.
    void ResetProgressDefaults();

    // Statistics record.
    void AddPointsTotal(uint32_t n);
    void AddStatisticsCount(uint32_t n);
    void CountStatisticsByte208();
    void CountStatisticsByte209();
    void CountStatisticsByte210();
    void AddStatisticsWord239(uint32_t n);
    [[nodiscard]] uint32_t GetPointsTotal() const { return Word(kStatistics); }
    [[nodiscard]] uint32_t GetStatisticsCount() const { return Word(kStatistics + 4); }
    [[nodiscard]] uint8_t GetStatisticsByte(int n) const;  // bytes 208..210
    [[nodiscard]] uint32_t GetStatisticsWord239() const { return Word(239); }
    uint8_t* BattleStartCounters() { return bytes.data() + kBattleStartCounters; }
    [[nodiscard]] uint32_t GetPointsSpentTotal() const { return Word(kPointsSpentTotal); }
    void SetPointsSpentTotal(uint32_t total) { SetWord(kPointsSpentTotal, total); }

    // Customisation fields.
    [[nodiscard]] uint8_t GetCustomiseCount() const { return bytes[kCustomiseCount]; }
    void SetCustomiseCount(uint8_t count);
    enum class FlagTable { T512, T256a, T8192, T256b, C64a, C64b, CharaFlags, StageSelection, StageEntry };
    [[nodiscard]] uint8_t GetFlag(FlagTable table, uint32_t n) const;
    void SetFlag(FlagTable table, uint32_t n, uint8_t value = 1);
    // C64a: sets the flag, marking the data changed when it was 0.
    void SetC64a(uint32_t n);
    // C64b: sets a value, marking the data changed when it differs.
    void SetC64b(uint32_t n, uint8_t value);
    // Lists 0..3 of 256 words.
    [[nodiscard]] uint32_t GetListEntry(int list, uint32_t n) const;
    [[nodiscard]] uint32_t GetListCount(int list) const;
    // Appends a word and counts it; a full list (256) takes nothing and returns false.
    bool AppendListEntry(int list, uint32_t value);
    // The 28 x 128 flag rows; flags 10..41 also set bit n - 10 of the row's colour mask.
    [[nodiscard]] uint8_t GetRowFlag(int row, uint32_t n) const;
    void SetRowFlag(int row, uint32_t n);
    [[nodiscard]] std::string GetSelectionText(int k) const;
    void ClearSelectionTexts();
    void SetSelectionText(int k, const std::string& text);
    [[nodiscard]] uint8_t GetSettingByte(int k) const;
    void SetSettingByte(int k, uint8_t value);

    // Gallery fields.
    [[nodiscard]] uint32_t GetG1(uint32_t n) const;
    void CountG1(uint32_t n);
    [[nodiscard]] uint32_t GetG2(uint32_t n) const;
    void CountG2(uint32_t n);
    [[nodiscard]] uint64_t GetG2Total() const;
    // Flag families F1 (family 0) and F2 (family 1), positions 0..5,119.
    [[nodiscard]] uint8_t GetGalleryFlag(int family, uint32_t p) const;
    void SetGalleryFlag(int family, uint32_t p);
    // The win-demo flag rows (28 x 128).
    [[nodiscard]] uint8_t GetWinDemoFlag(int row, uint32_t n) const;
    void SetWinDemoFlag(int row, uint32_t n);

    // Other fields.
    [[nodiscard]] bool IsUnlockConditionMet(int32_t n) const;
    void CountUnlockCondition(int32_t n);
    // The first word of character n's pair: its cleared single-player runs, up to 255 (0 outside 0-27).
    [[nodiscard]] uint32_t ClearedRunCount(int32_t n) const;
    [[nodiscard]] uint8_t GetLevel(int chara) const;
    void RaiseLevel(int chara, uint8_t value);
    [[nodiscard]] uint8_t GetVersusFlag(int a, int b) const;
    void SetVersusFlag(int a, int b);
    [[nodiscard]] uint16_t GetTable16(int row, int column) const;
    void SetTable16(int row, int column, uint16_t value);
    // A row of 256 16-bit values (512 bytes); empty outside rows 0..99.
    [[nodiscard]] std::span<const uint8_t> GetTable16Row(int row) const;
    [[nodiscard]] bool IsHiddenUnlocked(int k) const;
    void SetHiddenUnlocked(int k, uint8_t value = 1);
    [[nodiscard]] bool IsHiddenNew(int k) const;
    void SetHiddenNew(int k, uint8_t value = 1);
    [[nodiscard]] int FirstHiddenNew() const;
    [[nodiscard]] bool AnyHiddenNew() const;
    // Unlocks the hidden characters whose conditions are met; returns the number of character
    // table entries walked.
    int UpdateHiddenCharaUnlocks();
    [[nodiscard]] uint8_t GetReplayOption(int k) const;
    void SetReplayOption(int k, uint8_t value);
    void ClearReplayOptions();
    [[nodiscard]] uint8_t GetSingleByte() const { return bytes[kSingleByte]; }
    void SetSingleByte(uint8_t value) { bytes[kSingleByte] = value; }
    void ClearSingleByte() { bytes[kSingleByte] = 0; }
    void ResetSelectionFlags();
    void ClearGalleryHighFlags();

    [[nodiscard]] uint32_t Word(size_t offset) const;
    void SetWord(size_t offset, uint32_t value);
};

CSystemSaveData& GetSystemSaveData();
// The setting record of the global system save data.
CSystemSettingData& GetSystemSettingData();

// Every field of the system save data (header to the single byte) to its defaults; marks the data
// changed.
void ResetSystemSaveData();

// The language the storefront's interface uses, in the game's order; 1 for any other name.
int32_t LanguageIndexFromStorefront();
// The language number the game runs in (set by the start-up code).
int32_t GetCurrentLanguage();
void SetCurrentLanguage(int32_t language);

// Copies the 16 bytes of the player's row of key table 2; for player 1 sixteen zero bytes while
// player 2 has no keyboard bindings (and for a player outside 0..1).
void GetKeyboardBindings(uint8_t (&out)[16], int player);
uint8_t GetKeyboardBindingByte(int player, int n);

// The random system voice: with choice 1, one of the voice sets whose owner is a character not
// flagged in the character flags; 27 when none. Other choices change nothing.
void PickRandomSystemVoice();
[[nodiscard]] int32_t GetPickedSystemVoice();
// The owner character word of each of the 64 system voice sets (negative: no owner), given by the
// sound layer. Until it installs its list, no set has an owner.
using SystemVoiceOwnerFn = int32_t (*)(int entry);
void SetSystemVoiceOwnerQuery(SystemVoiceOwnerFn query);

// Colour lists of characters 0..27: the colours 0..41 available to each, then 0xFF.
void BuildCharaColorLists();
[[nodiscard]] int CountCharaColors(int chara);
[[nodiscard]] const uint8_t* GetCharaColorList(int chara);
[[nodiscard]] int IsCharaColorSelectable(int chara, int colour);

// The achievement unlock that does not mark the achievement table: queued during a battle that
// can roll back, else made at once.
void UnlockAchievementUnrecorded(int32_t id);
[[nodiscard]] bool IsAchievementDeferred();
// The done mark of achievement 27 in the achievement table.
[[nodiscard]] bool IsAchievement27Done();
