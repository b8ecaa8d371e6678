// Logical battle buttons on pad device buttons: the fixed table of logical slots (weak, medium,
// strong and EX attack, the button combinations, restart and two function buttons) with their
// default device buttons and logical masks, one configuration record per pad 0-3 and a global
// default, the queries that turn a pad's button bytes into logical masks, the rebuild from the
// game settings' button bytes and the start-up load of "./winsave/_save_padsetting.dat".
#pragma once

#include <array>
#include <cstdint>
#include <memory>

class CPadState;

constexpr int kPadSlotCount = 32;
constexpr int kPadLiveSlots = 10;       // slots that the mask queries and live defaults use
constexpr int kPadSettingBytes = 12;    // button bytes per pad in the game settings

struct PadSlotInfo {
    int32_t kind;          // 0 battle button, 1 system button
    int32_t defaultButton; // -1 none
    int32_t logicalMask;   // 1 A, 2 B, 4 C, 8 D
    char name[32];         // Shift-JIS
    PadSlotInfo(int32_t k, int32_t d, int32_t m, const char* n);
};
const std::array<PadSlotInfo, kPadSlotCount>& PadSlotTable();

struct PadButtonNameRow {
    int32_t button;
    char name[32];
    PadButtonNameRow(int32_t b, const char* n);
};
const std::array<PadButtonNameRow, kPadSlotCount>& PadButtonNameTable();

// A device button as the configuration may hold it: 0-31, else none (-1).
int32_t SanitisePadButton(int32_t button);

class CPadConfigSys {
public:
    CPadConfigSys() { slots.fill(-1); }
    virtual ~CPadConfigSys() = default;
    // Slots 0-9 = the table's default buttons, 10-31 = -1.
    void ResetToDefaults();
    // Slot i for i in 0-9, else -1.
    [[nodiscard]] int32_t GetSlot(int i) const;
    [[nodiscard]] int32_t GetRestartButton() const { return slots[9]; }
    // Logical mask of the battle slots whose device button is held in the 32 button bytes.
    [[nodiscard]] int32_t GetButtonMask(const uint8_t* buttons) const;
    // The same for every live slot (no kind test) from a snapshot's held bits.
    [[nodiscard]] int32_t GetHeldMask(const CPadState& state) const;

    std::array<int32_t, kPadSlotCount> slots;
};

CPadConfigSys& GetDefaultPadConfig();
// The record of pad 0-3; null for any other pad.
CPadConfigSys* GetPadConfig(int pad);

// Non-zero logical mask when a listed slot was pressed this frame. Flags bit 0 skips slots on the
// confirm button, bit 1 slots on the cancel button (both under the confirm/cancel swap).
int32_t IsAnyListedButtonPressed(const CPadConfigSys* config, const CPadState& state, int32_t flags);

// Records of pads 0-3 from the button bytes of the system setting record (per pad, the device
// button of logical slots 0-11 read as signed bytes, -1 none; slots 12-31 -1; a byte outside
// -1..31 is none).
void RebuildPadConfigsFromSettings();

// One player's table of the pad-setting file.
struct PadSettingButtonTable {
    int32_t words[3] = {0, 0, 1};
    std::array<int32_t, kPadSlotCount> buttons{};
    PadSettingButtonTable() { ResetToDefaults(); }
    void ResetState() { words[0] = 0, words[1] = 0, words[2] = 1; }
    void ResetToDefaults();
    int SetSlot(int i, int32_t value);
};

class CPadSettingWindow {
public:
    virtual ~CPadSettingWindow() = default;
    int SetButtons(const int32_t* src);
    int GetButtons(int32_t* dst) const;
    PadSettingButtonTable table;
};

class CPadSetting_Manager {
public:
    static constexpr int kValueCount = 64;
    CPadSetting_Manager();
    virtual ~CPadSetting_Manager() = default;
    // Reads the file's 64 values into the two tables; a missing file leaves the defaults, a short
    // one leaves the slots it does not cover at their defaults (logged). Returns 64.
    int Load();
    int GetButtons(int player, int32_t* out) const;
    void ReleaseWindows();
    CPadSettingWindow* Window(int player) { return player == 0 || player == 1 ? windows_[player].get() : nullptr; }

private:
    std::unique_ptr<CPadSettingWindow> windows_[2];
};
int GetDefaultButtons(int32_t* out);

// Start-up: every record to defaults, then pads 0 and 1 from the pad-setting file (slots 0-9).
void InitPadConfigs();
