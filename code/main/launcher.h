// The launcher: a dialog run before the game that lets the player pick the screen mode, the
// resolution and the launcher's switches, shows the system information report (also written to
// "./_Sysinfo.txt") and offers the pad configuration page ("./winsave/_KeyConfig.ini"). OK writes
// the chosen screen mode and resolution into the configuration file the game reads at start.
#pragma once

#include <cstdint>

#include "code/main/appconfig.h"
#include "platform/devices/launchersettings.h"
#include "librariesandsdks/dxtools/window/dlgwindow.h"

// One tab of the launcher: page number, template, tab name, procedure and, once made, its window.
struct LauncherPage {
    int32_t id;
    const char* templateName;
    const char* name;
    WndProc proc;
    CDlgWindow* window;
};
// The two pages ("MainSetting" 101, "PadConfig" 104) and the empty record that ends the table.
LauncherPage* GetLauncherPages();

// The templates of the dialog and its pages.
void RegisterLauncherTemplates();

intptr_t LauncherDialogProc(CDlgWindow* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t MainSettingPageProc(CDlgWindow* page, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t PadConfigPageProc(CDlgWindow* page, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Puts the report into the page's box 1006 and writes it to "./_Sysinfo.txt".
void BuildSystemInfoReport(CDlgWindow* page);
// The adapter's display modes into list 1001 (with the window-only 1280 x 720 entry when the
// adapter lacks it), the stored resolution (else the nearest to 1280 x 720) selected; the adapter
// description into 1005.
void FillResolutionList(CDlgWindow* page);

// Launcher mode 0 full screen, 1 window, 2 full-screen window, as the configuration's FullScreen.
int32_t ConfigFullScreenForLauncherMode(int32_t mode);
// The settings record preset from the configuration: mode and resolution.
void PresetLauncherSettings(const CAppConfig& config, LauncherSettings& settings);
// The chosen mode and resolution into the configuration (the render size nearest the resolution).
void ApplyLauncherSettings(const LauncherSettings& settings, CAppConfig& config);

// Runs the launcher in the data folder: 0 after OK (the configuration file written), 1 after
// Cancel, 2 when no dialog can be shown.
int32_t RunLauncher();
