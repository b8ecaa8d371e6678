// The pad button configurations and the pad-settings file read at start-up. Each logical button
// names the pad button byte that triggers it.
#include "code/sceneproc/padstate.h"
#include "code/sceneproc/sceneproc.h"
#include "librariesandsdks/dxtools/bytestream.h"
#include "librariesandsdks/dxtools/dxfile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kLogicalButtons = 10;
constexpr int kSlots = CPadSetting_Manager::kSlotCount;
constexpr int32_t kLogicalButtonMasks[kLogicalButtons] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512};
// The default button of every slot: the four attack buttons on bytes 0-3, the combinations
// unassigned, restart on byte 9 and the two function buttons on bytes 11 and 10.
constexpr int32_t kDefaultButtons[kSlots] = {0,  1,  2,  3,  -1, -1, -1, -1, -1, 9,  11,
                                             10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
constexpr const char* kPadSettingFile = "./winsave/_save_padsetting.dat";

// Word 0, then the 32 slots.
using Configuration = int32_t[1 + kSlots];

// Pads 0-3, then the default configuration.
Configuration g_configurations[5];
bool g_configured = false;

// The first 10 slots from `buttons`, the others unassigned.
void SetLogicalButtons(Configuration& configuration, const int32_t* buttons)
{
    configuration[0] = 0;
    std::fill(configuration + 1, configuration + 1 + kSlots, -1);
    std::copy(buttons, buttons + kLogicalButtons, configuration + 1);
}

void ResetConfigurations()
{
    for (Configuration& c : g_configurations) SetLogicalButtons(c, kDefaultButtons);
    g_configured = true;
}

}  // namespace

CPadSetting_Manager::CPadSetting_Manager()
{
    for (auto& player : slots_) GetDefaultButtons(player);
}

int32_t CPadSetting_Manager::Load()
{
    constexpr int32_t kValues = 2 * kSlots;
    uint8_t data[kValues * 4] = {};
    CDxFile file;
    if (!file.OpenRead(kPadSettingFile)) return kValues;
    // A short file leaves the values it does not hold at 0.
    (void)file.Read(data, sizeof data, sizeof data);
    file.Close();
    bytes::ByteReader in(data, sizeof data);
    for (auto& player : slots_) {
        for (int32_t& slot : player) slot = in.i32le();
    }
    return kValues;
}

int32_t CPadSetting_Manager::GetButtons(int player, int32_t* out) const
{
    if (out) std::copy(slots_[player == 0 ? 0 : 1], slots_[player == 0 ? 0 : 1] + kSlots, out);
    return kSlots;
}

void GetDefaultButtons(int32_t* out)
{
    std::copy(kDefaultButtons, kDefaultButtons + kSlots, out);
}

void InitPadConfigs()
{
    ResetConfigurations();
    CPadSetting_Manager padSettings;
    padSettings.Load();
    for (int player = 0; player < 2; ++player) {
        int32_t buttons[kSlots];
        padSettings.GetButtons(player, buttons);
        SetLogicalButtons(g_configurations[player], buttons);
    }
}

const int32_t* GetPadButtonConfiguration(int pad)
{
    if (!g_configured) ResetConfigurations();
    return g_configurations[pad >= 0 && pad < 4 ? pad : 4];
}

int32_t IsAnyListedButtonPressed(const int32_t* configuration, const CPadState& snapshot, int32_t flags)
{
    if (!configuration) return 0;
    int32_t mask = 0;
    for (int n = 0; n < kLogicalButtons; ++n) {
        const int32_t button = configuration[1 + n];
        if (button < 0 || button >= 32) continue;
        if ((flags & 1) && snapshot.IsConfirmButton(button)) continue;
        if ((flags & 2) && snapshot.IsCancelButton(button)) continue;
        if (snapshot.Button(button) & kPadButtonPressed) mask |= kLogicalButtonMasks[n];
    }
    return mask;
}
