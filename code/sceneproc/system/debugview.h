// The debug view settings: switches and choices for debug displays and a few arcade settings, kept
// in ".\winsave\ViewSetDlg.ini" (section "Data", one key per setting, values written " %d"),
// loaded and applied when the main window is created and edited in the view-setting dialog.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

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

// The view-setting dialog as this platform holds it: the check state of every control by id.
class CDebugViewSetDlg {
public:
    enum Message { kInitDialog, kCommand, kRightButtonUp };
    static constexpr int32_t kOk = 1;
    static constexpr int32_t kCancel = 2;
    static constexpr int32_t kClearConsoleBox = 1014;

    [[nodiscard]] bool IsChecked(int32_t control) const;
    void SetChecked(int32_t control, bool checked);
    // -1 while open, else the result it was closed with.
    [[nodiscard]] int32_t GetEndResult() const { return endResult_; }
    void End(int32_t result) { endResult_ = result; }

private:
    std::map<int32_t, bool> checked_;
    int32_t endResult_ = -1;
};

// Copies the hit-box view setting to the battle, clears the debug console when
// the dialog's box 1014 is checked, and places the debug window.
void ApplyDebugViewSettings(CDebugViewSetDlg* dialog);
void LoadAndApplyDebugViewSettings();
// Check boxes from their integers, radio groups from the button at the integer's position.
void FillDebugViewSetDlg(CDebugViewSetDlg& dialog);
// The integers from the dialog: checked 1 / 0, a radio group the position of its checked button.
void ReadDebugViewSetDlg(const CDebugViewSetDlg& dialog);
// Creation fills the dialog; OK or a right click reads, applies and saves (closes with 1); Cancel
// closes with 0. Returns 1 when the message was handled.
int32_t DebugViewSetDlgProc(CDebugViewSetDlg& dialog, CDebugViewSetDlg::Message message, int32_t command);

// The debug window placed under the main window; this platform opens no second window, so the
// placement finds none, the release has nothing to free and there is no debug-window draw list.
void PlaceDebugWindow(int32_t showCommand);
void ReleaseDebugWindow();
CDrawList* GetDebugWindowDrawList();
