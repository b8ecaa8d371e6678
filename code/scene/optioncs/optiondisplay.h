// The display page: resolution, screen mode, vertical sync, anti-aliasing, brightness, aspect
// ratio and character quality. Unlike the other value pages it stores nothing while the player
// browses: confirm on a value row or on reset hands the values to the program, which posts the
// display-mode change to the main thread and writes the picture values at once.
#pragma once

#include <cstdint>

#include "code/scene/optioncs/optionvaluepages.h"

// The display values of the program's configuration.
struct OptionDisplayValues {
    int32_t resolutionType = 0;
    int32_t fullScreen = 0;
    int32_t vsync = 1;
    int32_t antialias = 0;
    int32_t brightness = 4;
    int32_t aspectRatio = 0;
    int32_t characterQualityUp = 1;
};

// The program installs how the page reads the configuration and how confirmed values take effect.
// Without them the page shows the defaults and applies nothing.
struct OptionDisplayHooks {
    OptionDisplayValues (*read)() = nullptr;
    void (*apply)(const OptionDisplayValues& values) = nullptr;
};
void SetOptionDisplayHooks(const OptionDisplayHooks& hooks);

class COptionDisplay : public COptionValuePage {
public:
    COptionDisplay();
    void Build() override;
    void LoadFromSettings() override;
    void StoreToSettings() override {}
    int32_t Update() override;
};
