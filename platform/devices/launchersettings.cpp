/*
 * Keeps one settings record for the whole process, built on first use; a reset rewrites it in
 * place, so references already handed out stay valid.
 */
#include "platform/devices/launchersettings.h"

LauncherSettings& GetLauncherSettings()
{
    static LauncherSettings settings;
    return settings;
}

LauncherSettings& ResetLauncherSettings()
{
    LauncherSettings& settings = GetLauncherSettings();
    const int32_t keep1089 = settings.item1089;
    const int32_t keep1064 = settings.item1064;
    settings = LauncherSettings{};
    settings.item1089 = keep1089;
    settings.item1064 = keep1064;
    return settings;
}
