// The launcher dialog's settings record: what the player chose before the game started. The
// device creation and the battle loader read its switches.
#pragma once

#include <cstdint>

struct LauncherSettings {
    int32_t item1060 = 0;
    int32_t radio1007 = 0;
    int32_t item1063 = 0;
    int32_t item1089 = 0;
    int32_t item1064 = 0;
    int32_t screenHeight = 720;
    int32_t item1061 = 0;
    int32_t screenWidth = 1280;
    int32_t mode = 1;
    int32_t item1086 = 0;
    int32_t item1062 = 0;
    int32_t item1084 = 0;  // the file layer's search roots while a battle loads
    int32_t edit1081 = 300;
    int32_t item1085 = 1;
};
// Writes the defaults (items 1089 and 1064 kept) and returns the record.
LauncherSettings& ResetLauncherSettings();
LauncherSettings& GetLauncherSettings();
