// The debug view settings: switches and choices for debug displays and a few arcade settings, kept
// in ".\winsave\ViewSetDlg.ini" (section "Data", one key per setting, values written " %d"),
// loaded and applied when the main window is created and edited in the view-setting dialog.
#pragma once

#include <cstdint>
#include <vector>

#include "librariesandsdks/dxtools/window/wndbase.h"

class CDrawList;

// One dialog control and the integer it edits.
struct DEBUG_VIEW_SETTING {
    const char* type = "Button";  // "Button" (check box) or "Radio"
    int32_t groupSize = 0;        // on a radio group's first button: its button count; else 0
    int32_t controlId = 0;
    const char* key = "";
    int32_t* value = nullptr;
    int32_t skip = 0;
};

struct DebugViewSettings {
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    int32_t debugWords = 0;
    int32_t objectView = 0;
    int32_t charaStatusView = 0;
    int32_t charaVectors = 0;
    int32_t hitBoxView = 0;
    int32_t playerStatus2 = 0;
    int32_t cameraPosition = 0;
    int32_t mouseGrid = 0;
    int32_t console = 0;
    int32_t debugWindow = 0;
    int32_t commandKeyBuffer = 0;
    int32_t stopList = 0;
    int32_t consoleView = 0;
    int32_t appTimer = 0;
    int32_t memory = 0;
    int32_t roundInfo = 0;
    int32_t boundBar = 0;
    int32_t usedSkill = 0;
    int32_t damageSkill = 0;
    int32_t computerPlayer = 0;
    int32_t replayInfo = 0;
    int32_t pointInfo = 0;
    int32_t skillLog2 = 0;
    int32_t forceComboPointMin = 0;
    int32_t gaugeView = 0;
    int32_t bg99Color = 0;
    int32_t freePlay = 0;
    int32_t chuteType = 1;
    int32_t cardServiceAdvertise = 0;
    int32_t closingTime = 0;
    int32_t skillLog = 0;
    std::vector<DEBUG_VIEW_SETTING> entries;
};
DebugViewSettings& GetDebugViewSettings();
// 1 to 9 select a view-rectangle adjustment of the debug view; other values none. Applying the
// options turns it off.
int32_t& ViewAdjustMode();

constexpr const char* kDebugViewSettingsFile = ".\\winsave\\ViewSetDlg.ini";

// Builds the 45 entries (at program start); the release empties them (at exit).
void InitDebugViewSettings();
void ReleaseDebugViewSettings();
// Reads the ini file; an unreadable file changes nothing, a missing key reads 0.
bool LoadDebugViewSettings();
bool SaveDebugViewSettings();

// The view-setting dialog: a window of the dialog toolkit bound to this object, which routes its
// messages to DebugViewSetDlgProc.
class CDebugViewSetDlg : public CWndBase {
public:
    static constexpr const char* kTemplate = "IDD_VIEWSETDLG";
    static constexpr int32_t kOk = IDOK;
    static constexpr int32_t kCancel = IDCANCEL;
    static constexpr int32_t kClearConsoleBox = 1014;

    intptr_t WindowProc(CDlgWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    // The check state of a box or radio button of the bound window (false without one).
    [[nodiscard]] bool IsChecked(int32_t control) const;
};

// Registers the dialog's template (a box or button per setting, the console-clear box, OK and
// Cancel); the entries must be built.
void RegisterDebugViewSetDlgTemplate();
// Opens the dialog modally over the settings read from the ini file: 1 after OK, 0 after Cancel,
// -1 when no dialog can be shown.
int32_t RunDebugViewSetDlg();

// Copies the hit-box view setting to the battle, clears the debug console when
// the dialog's box 1014 is checked, and places the debug window.
void ApplyDebugViewSettings(CDebugViewSetDlg* dialog);
void LoadAndApplyDebugViewSettings();
// Check boxes from their integers, radio groups from the button at the integer's position.
void FillDebugViewSetDlg(CDlgWindow& window);
// The integers from the dialog: checked 1 / 0, a radio group the position of its checked button.
void ReadDebugViewSetDlg(const CDlgWindow& window);
// Creation fills the dialog; OK or a right click reads, applies and saves (closes with 1); Cancel
// closes with 0. Returns 1 when the message was handled.
intptr_t DebugViewSetDlgProc(CDebugViewSetDlg& dialog, uint32_t message, uintptr_t wParam);

// The debug window placed under the main window; this platform opens no second window, so the
// placement finds none, the release has nothing to free and there is no debug-window draw list.
void PlaceDebugWindow(int32_t showCommand);
void ReleaseDebugWindow();
CDrawList* GetDebugWindowDrawList();
