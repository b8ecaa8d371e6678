/*
 * Translates pad button bytes into logical button masks through a list of slots kept for each pad.
 * The slot table gives each slot its default button and its mask, and a pad's record says which
 * button the slot uses now. InitPadConfigs sets all four records to defaults and then overwrites
 * the first two from the saved file, while RebuildPadConfigsFromSettings replaces all four from
 * the system settings, so the later call wins. The mask functions check each button number again
 * before they index with it, and a slot holding -1 is skipped.
 */
#include "code/padinput/padsetting.h"

#include <cstdio>
#include <cstring>

#include "code/savedata/systemsavedata.h"
#include "code/padinput/padstate.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

PadSlotInfo::PadSlotInfo(int32_t k, int32_t d, int32_t m, const char* n) : kind(k), defaultButton(d), logicalMask(m), name{}
{
    // snprintf cuts a long name to the buffer and still ends it with a zero.
    std::snprintf(name, sizeof name, "%s", n);
}

PadButtonNameRow::PadButtonNameRow(int32_t b, const char* n) : button(b), name{}
{
    std::snprintf(name, sizeof name, "%s", n);
}

// The table is a local static because the global records below call this function while they are
// being initialised; it is built on first use. Masks of the combinations are the sums of the
// single bits A 1, B 2, C 4 and D 8, so A+D is 9. Rows of kind 1 have mask 0 and add nothing to a
// button mask.
const std::array<PadSlotInfo, kPadSlotCount>& PadSlotTable()
{
    // Names are Shift-JIS: weak (A), medium (B), strong (C), EX (D), the combinations, restart.
    static const std::array<PadSlotInfo, kPadSlotCount> table = [] {
        const PadSlotInfo none(0, -1, 0, "");
        std::array<PadSlotInfo, kPadSlotCount> t{none, none, none, none, none, none, none, none,
                                                 none, none, none, none, none, none, none, none,
                                                 none, none, none, none, none, none, none, none,
                                                 none, none, none, none, none, none, none, none};
        t[0] = PadSlotInfo(0, 0, 1, "\x8e\xe3\x81\x69\x82\x60\x81\x6a");
        t[1] = PadSlotInfo(0, 1, 2, "\x92\x86\x81\x69\x82\x61\x81\x6a");
        t[2] = PadSlotInfo(0, 2, 4, "\x8b\xad\x81\x69\x82\x62\x81\x6a");
        t[3] = PadSlotInfo(0, 3, 8, "EX\x81\x69\x82\x63\x81\x6a");
        t[4] = PadSlotInfo(0, -1, 3, "\x82\x60+\x82\x61");
        t[5] = PadSlotInfo(0, -1, 9, "\x82\x60+\x82\x63");
        t[6] = PadSlotInfo(0, -1, 6, "\x82\x61+\x82\x62");
        t[7] = PadSlotInfo(0, -1, 7, "\x82\x60+\x82\x61+\x82\x62");
        t[8] = PadSlotInfo(0, -1, 15, "\x82\x60+\x82\x61+\x82\x62+\x82\x63");
        t[9] = PadSlotInfo(1, 9, 0, "\x83\x8a\x83\x58\x83\x5e\x81\x5b\x83\x67");
        t[10] = PadSlotInfo(1, 11, 0, "FN1");
        t[11] = PadSlotInfo(1, 10, 0, "FN2");
        return t;
    }();
    return table;
}

// A row's index is not its button number: row 8 names button 10 and row 10 names button 9. Look a
// name up by the button field; rows with -1 are empty.
const std::array<PadButtonNameRow, kPadSlotCount>& PadButtonNameTable()
{
    static const std::array<PadButtonNameRow, kPadSlotCount> table = [] {
        const PadButtonNameRow none(-1, "");
        std::array<PadButtonNameRow, kPadSlotCount> t{none, none, none, none, none, none, none, none,
                                                      none, none, none, none, none, none, none, none,
                                                      none, none, none, none, none, none, none, none,
                                                      none, none, none, none, none, none, none, none};
        // Square, triangle, circle, cross, R1, L1, R2, L2, R3, L3 buttons and BACK.
        t[0] = PadButtonNameRow(0, "\x81\xa0\x83\x7b\x83\x5e\x83\x93");
        t[1] = PadButtonNameRow(1, "\x81\xa2\x83\x7b\x83\x5e\x83\x93");
        t[2] = PadButtonNameRow(2, "\x81\x9b\x83\x7b\x83\x5e\x83\x93");
        t[3] = PadButtonNameRow(3, "\x81\x7e\x83\x7b\x83\x5e\x83\x93");
        t[4] = PadButtonNameRow(4, "\x82\x71\x82\x50\x83\x7b\x83\x5e\x83\x93");
        t[5] = PadButtonNameRow(5, "\x82\x6b\x82\x50\x83\x7b\x83\x5e\x83\x93");
        t[6] = PadButtonNameRow(6, "\x82\x71\x82\x51\x83\x7b\x83\x5e\x83\x93");
        t[7] = PadButtonNameRow(7, "\x82\x6b\x82\x51\x83\x7b\x83\x5e\x83\x93");
        t[8] = PadButtonNameRow(10, "\x82\x71\x82\x52\x83\x7b\x83\x5e\x83\x93");
        t[9] = PadButtonNameRow(11, "\x82\x6b\x82\x52\x83\x7b\x83\x5e\x83\x93");
        t[10] = PadButtonNameRow(9, "BACK");
        return t;
    }();
    return table;
}

// Keeps 0 to kPadSlotCount - 1 and turns everything else into -1, the value for no button, so
// callers need only test for a negative number before indexing.
int32_t SanitisePadButton(int32_t button)
{
    return button >= 0 && button < kPadSlotCount ? button : -1;
}

void CPadConfigSys::ResetToDefaults()
{
    for (int i = 0; i < kPadSlotCount; ++i) slots[std::size_t(i)] = i < kPadLiveSlots ? PadSlotTable()[std::size_t(i)].defaultButton : -1;
}

int32_t CPadConfigSys::GetSlot(int i) const
{
    return i >= 0 && i < kPadLiveSlots ? slots[std::size_t(i)] : -1;
}

// Ors together the masks of the kind 0 slots whose button is held; null gives 0. With the default
// slots and bytes 0 and 3 held, slots 0 and 3 give 1 | 8 = 9, the same mask as a single button
// assigned to the A+D slot.
int32_t CPadConfigSys::GetButtonMask(const uint8_t* buttons) const
{
    if (!buttons) return 0;
    int32_t mask = 0;
    for (int i = 0; i < kPadLiveSlots; ++i) {
        const PadSlotInfo& row = PadSlotTable()[std::size_t(i)];
        const int32_t b = SanitisePadButton(slots[std::size_t(i)]);
        if (row.kind == 0 && b >= 0 && (buttons[b] & 1)) mask |= row.logicalMask;
    }
    return mask;
}

// Does not test the slot's kind, but the result agrees with GetButtonMask because the rows of kind
// 1 have mask 0.
int32_t CPadConfigSys::GetHeldMask(const CPadState& state) const
{
    int32_t mask = 0;
    for (int i = 0; i < kPadLiveSlots; ++i) {
        const int32_t b = SanitisePadButton(slots[std::size_t(i)]);
        if (b >= 0 && (state.Button(b) & kPadButtonHeld)) mask |= PadSlotTable()[std::size_t(i)].logicalMask;
    }
    return mask;
}

namespace {
// The records hold the defaults from the start, so the pad layer reads sound masks even before
// the start-up load runs.
CPadConfigSys DefaultRecord()
{
    CPadConfigSys config;
    config.ResetToDefaults();
    return config;
}
CPadConfigSys g_defaultConfig = DefaultRecord();
CPadConfigSys g_padConfigs[4] = {DefaultRecord(), DefaultRecord(), DefaultRecord(), DefaultRecord()};
}  // namespace

CPadConfigSys& GetDefaultPadConfig()
{
    return g_defaultConfig;
}

// Returns the shared record itself, so a write through the pointer changes that pad's buttons at
// once. Null for a pad outside 0-3.
CPadConfigSys* GetPadConfig(int pad)
{
    return pad >= 0 && pad < 4 ? &g_padConfigs[pad] : nullptr;
}

// Returns the logical mask of the slots whose button went down this frame, not a plain yes or no.
// Bit 0 of flags leaves out the confirm button and bit 1 the cancel button, so 3 leaves out both.
// A null config gives 0.
int32_t IsAnyListedButtonPressed(const CPadConfigSys* config, const CPadState& state, int32_t flags)
{
    if (!config) return 0;
    int32_t mask = 0;
    for (int i = 0; i < kPadLiveSlots; ++i) {
        const int32_t b = SanitisePadButton(config->slots[std::size_t(i)]);
        if (b < 0) continue;
        if ((flags & 1) && state.IsConfirmButton(b)) continue;
        if ((flags & 2) && state.IsCancelButton(b)) continue;
        if (state.Button(b) & kPadButtonPressed) mask |= PadSlotTable()[std::size_t(i)].logicalMask;
    }
    return mask;
}

void RebuildPadConfigsFromSettings()
{
    for (int pad = 0; pad < 4; ++pad) {
        CPadConfigSys& config = g_padConfigs[pad];
        // Cleared first so that slots past the setting bytes hold no button instead of an old one.
        config.slots.fill(-1);
        const uint8_t* bytes = GetSystemSettingData().PadButtons(pad);
        // The byte is read as signed, so a stored 0xFF becomes -1, no button.
        for (int i = 0; i < kPadSettingBytes; ++i) config.slots[std::size_t(i)] = SanitisePadButton(int8_t(bytes[i]));
    }
}

void PadSettingButtonTable::ResetToDefaults()
{
    for (int i = 0; i < kPadSlotCount; ++i) buttons[std::size_t(i)] = PadSlotTable()[std::size_t(i)].defaultButton;
}

// A slot number out of range is ignored, yet i is returned either way, so the result does not tell
// whether the value was stored. The value is kept unchecked.
int PadSettingButtonTable::SetSlot(int i, int32_t value)
{
    if (i >= 0 && i < kPadSlotCount) buttons[std::size_t(i)] = value;
    return i;
}

// src must hold kPadSlotCount values. Null copies nothing, and the count is returned all the same.
int CPadSettingWindow::SetButtons(const int32_t* src)
{
    if (src) std::memcpy(table.buttons.data(), src, sizeof(int32_t) * kPadSlotCount);
    return kPadSlotCount;
}

int CPadSettingWindow::GetButtons(int32_t* dst) const
{
    if (dst) std::memcpy(dst, table.buttons.data(), sizeof(int32_t) * kPadSlotCount);
    return kPadSlotCount;
}

int GetDefaultButtons(int32_t* out)
{
    if (out)
        for (int i = 0; i < kPadSlotCount; ++i) out[i] = PadSlotTable()[std::size_t(i)].defaultButton;
    return kPadSlotCount;
}

CPadSetting_Manager::CPadSetting_Manager()
{
    windows_[0] = std::make_unique<CPadSettingWindow>();
    windows_[1] = std::make_unique<CPadSettingWindow>();
}

void CPadSetting_Manager::ReleaseWindows()
{
    windows_[0].reset();
    windows_[1].reset();
}

// Returns kValueCount whether or not the file opens, so the result is no sign of success; without
// a file the windows keep what they had.
int CPadSetting_Manager::Load()
{
    CDxFile file;
    if (!file.OpenRead("./winsave/_save_padsetting.dat")) return kValueCount;
    uint8_t bytes[kValueCount * 4] = {};
    file.Read(bytes, sizeof bytes, sizeof bytes);
    const uint32_t done = file.GetBytesDone();
    file.Close();
    // The read buffer starts zeroed and is copied whole: values a short file does not cover read
    // as 0 (device button 0).
    if (done < sizeof bytes)
        std::fprintf(stderr, "pad settings: the file holds %u of %d values; the rest read as 0\n", done / 4,
                     kValueCount);
    for (int v = 0; v < kValueCount; ++v) {
        // Values are stored low byte first and put together by hand, so the machine's byte order
        // does not matter; four 0xFF bytes give -1.
        const int32_t value = int32_t(uint32_t(bytes[v * 4]) | uint32_t(bytes[v * 4 + 1]) << 8 |
                                      uint32_t(bytes[v * 4 + 2]) << 16 | uint32_t(bytes[v * 4 + 3]) << 24);
        // The file holds one player's slots after the other's: with 32 slots, value 33 is slot 1
        // of the second player. A released window is skipped.
        if (CPadSettingWindow* window = windows_[v / kPadSlotCount].get())
            window->table.SetSlot(v % kPadSlotCount, value);
    }
    return kValueCount;
}

// Returns 0 and leaves out untouched for another player number or after ReleaseWindows.
int CPadSetting_Manager::GetButtons(int player, int32_t* out) const
{
    if ((player != 0 && player != 1) || !windows_[player]) return 0;
    return windows_[player]->GetButtons(out);
}

// Defaults come first because the file covers only two players: pads 2 and 3 keep them. The
// manager is local, so its windows go when this returns and only the copied records remain.
void InitPadConfigs()
{
    g_defaultConfig.ResetToDefaults();
    for (CPadConfigSys& config : g_padConfigs) config.ResetToDefaults();
    CPadSetting_Manager manager;
    manager.Load();
    for (int player = 0; player < 2; ++player) {
        // Left unset here and filled by GetButtons, which succeeds for both players because the
        // manager's constructor has just made both windows.
        int32_t buttons[kPadSlotCount];
        manager.GetButtons(player, buttons);
        CPadConfigSys& config = g_padConfigs[player];
        // Slots past the live ones are forced to -1 whatever was saved, and unusable button
        // numbers become -1 as well.
        for (int i = 0; i < kPadSlotCount; ++i) config.slots[std::size_t(i)] = i < kPadLiveSlots ? SanitisePadButton(buttons[i]) : -1;
    }
}
