/*
 * Checks how held device buttons become logical battle masks, and where the global pad records
 * take their buttons from. The first test works mainly on a record of its own. The second drives
 * the global records through the start-up file and then through the system settings, and resets
 * what it changed at the end. The last one runs on a faked controller and steps frames, so that a
 * snapshot holds real presses before the confirm and cancel skipping is queried.
 */
#include "code/padinput/padsetting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "code/savedata/systemsavedata.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// Writes each value as four bytes, lowest first, whatever the host's byte order; -1 becomes four
// FF bytes.
std::vector<uint8_t> PadFile(const std::vector<int32_t>& values)
{
    std::vector<uint8_t> bytes;
    for (int32_t v : values)
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return bytes;
}

// Held indices must lie in 0-31, the size of the byte array. The value 1 sets just the held bit,
// with no press edge.
int32_t MaskOf(const CPadConfigSys& config, std::initializer_list<int> held)
{
    uint8_t buttons[32] = {};
    for (int b : held) buttons[b] = 1;
    return config.GetButtonMask(buttons);
}

TEST(PadConfig, SlotTableAndDefaultMasks)
{
    CPadConfigSys config;
    config.ResetToDefaults();
    // Buttons 0 and 3 together give 1 | 8 = 9. Button 9 gives 0 because its slot is a system one,
    // which the battle mask leaves out.
    const struct {
        std::initializer_list<int> held;
        int32_t mask;
    } cases[] = {{{0}, 1}, {{1}, 2}, {{2}, 4}, {{3}, 8}, {{9}, 0}, {{0, 3}, 9}, {{}, 0}};
    for (const auto& c : cases) EXPECT_EQ(MaskOf(config, c.held), c.mask);
    EXPECT_EQ(config.GetSlot(9), 9);
    // The write goes straight into the array, yet GetSlot still answers -1, since it covers slots
    // 0-9 only.
    config.slots[10] = 5;
    EXPECT_EQ(config.GetSlot(10), -1);
    EXPECT_EQ(config.GetSlot(-1), -1);
    EXPECT_EQ(PadSlotTable()[8].logicalMask, 15);
    EXPECT_EQ(PadSlotTable()[10].defaultButton, 11);
    EXPECT_EQ(PadSlotTable()[9].kind, 1);
    // A combination slot on a shoulder button adds several bits; a button above 31 is no button.
    config.slots[4] = 6;
    config.slots[5] = 40;
    EXPECT_EQ(MaskOf(config, {6}), 3);
    EXPECT_EQ(GetPadConfig(4), nullptr);
    EXPECT_NE(GetPadConfig(3), nullptr);
}

TEST(PadConfig, PadSettingFileAtStartUp)
{
    TempDataFolder folder;
    const struct {
        const char* what;
        std::vector<int32_t> values;  // empty: no file
        int32_t pad0Slot0, pad0Slot3, pad1Slot0;
    } cases[] = {
        {"no file", {}, 0, 3, 0},
        {"all -1", std::vector<int32_t>(64, -1), -1, -1, -1},
        {"a short file reads 0 for what it lacks", {7, 6}, 7, 0, 0},
        {"a 40 is no button", [] { std::vector<int32_t> v(64, 1); v[0] = 40; return v; }(), -1, 1, 1},
    };
    for (const auto& c : cases) {
        // Each case starts without the previous case's file, so an empty value list really tests a
        // missing one.
        std::filesystem::remove(folder.host_path("winsave/_save_padsetting.dat"));
        if (!c.values.empty()) folder.WriteBytes("winsave/_save_padsetting.dat", PadFile(c.values));
        InitPadConfigs();
        EXPECT_EQ(GetPadConfig(0)->slots[0], c.pad0Slot0) << c.what;
        EXPECT_EQ(GetPadConfig(0)->slots[3], c.pad0Slot3) << c.what;
        EXPECT_EQ(GetPadConfig(1)->slots[0], c.pad1Slot0) << c.what;
        EXPECT_EQ(GetPadConfig(0)->slots[10], -1) << c.what;
        EXPECT_EQ(GetPadConfig(2)->slots[0], 0) << "pads 2 and 3 keep the defaults";
    }
    std::vector<int32_t> withFn(64, -1);
    withFn[10] = 10;
    withFn[11] = 11;
    folder.WriteBytes("winsave/_save_padsetting.dat", PadFile(withFn));
    InitPadConfigs();
    EXPECT_EQ(GetPadConfig(0)->slots[10], -1) << "the file's slots 10 and 11 never reach the records";
    EXPECT_EQ(MaskOf(*GetPadConfig(0), {0, 1, 2, 3}), 0) << "no battle button until the settings apply";

    // The settings are global, so they are reset first; the slot values expected below are those
    // of the reset bytes.
    for (int pad = 0; pad < 4; ++pad) GetSystemSettingData().ResetPadButtons(pad);
    RebuildPadConfigsFromSettings();
    EXPECT_EQ(GetPadConfig(0)->slots[10], 10) << "the settings' bytes do reach slots 10 and 11";
    EXPECT_EQ(GetPadConfig(0)->slots[4], 6);
    EXPECT_EQ(GetPadConfig(0)->slots[8], -1);
    GetSystemSettingData().PadButtons(1)[0] = 40;
    RebuildPadConfigsFromSettings();
    EXPECT_EQ(GetPadConfig(1)->slots[0], -1);
    // Settings, file and records outlive this test, so all three are put back for whatever runs
    // next.
    GetSystemSettingData().ResetPadButtons(1);
    std::filesystem::remove(folder.host_path("winsave/_save_padsetting.dat"));
    InitPadConfigs();
}

}  // namespace

#include "code/padinput/padlayer_testfixture.h"

namespace {

using PadConfigOnPads = PadLayerTest;

TEST_F(PadConfigOnPads, ListedButtonsSkipConfirmAndCancelUnderTheSwap)
{
    // The first frame runs with nothing held, so A and B going down in the next one count as
    // presses and not as old holds.
    fake->controllers[0] = host::ControllerState{};
    Start();
    Frame();
    CPadConfigSys config;
    config.slots[0] = 3;  // button byte 3 (A)
    config.slots[1] = 2;  // button byte 2 (B)
    fake->controllers[0] = host::ControllerState{.buttons = host::kPadA | host::kPadB};
    Frame();
    CPadState s;
    s.ReadPadRaw(0);
    // The swap is looked up at query time, so one snapshot serves all the cases. With swap 1,
    // button 3 confirms: flag 1 drops slot 0 and leaves mask 2. With swap 0, button 2 confirms,
    // and the same flag leaves 1.
    const struct {
        int swap, flags;
        int32_t mask;
    } cases[] = {{1, 0, 3}, {1, 1, 2}, {1, 2, 1}, {1, 3, 0}, {0, 1, 1}, {0, 2, 2}};
    for (const auto& c : cases) {
        SetConfirmCancelSwap(c.swap);
        EXPECT_EQ(IsAnyListedButtonPressed(&config, s, c.flags), c.mask) << c.swap << "/" << c.flags;
    }
    EXPECT_EQ(config.GetHeldMask(s), 3);
    EXPECT_EQ(IsAnyListedButtonPressed(nullptr, s, 0), 0);
}

}  // namespace
