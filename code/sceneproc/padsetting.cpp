// The pad button configuration as the pad layer reads it: until the pad settings are loaded each
// logical button n sits on pad button byte n.
#include "code/sceneproc/padstate.h"
#include "code/sceneproc/sceneproc.h"

namespace {

constexpr int kLogicalButtons = 10;
constexpr int32_t kLogicalButtonMasks[kLogicalButtons] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512};
constexpr int32_t kDefaultConfiguration[1 + kLogicalButtons] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

}  // namespace

const int32_t* GetPadButtonConfiguration(int pad)
{
    return kDefaultConfiguration;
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
