/*
 * Keeps one global set of debug switches and choices in step with an ini file, a dialog and the
 * running program. Static tables describe the check boxes and radio groups; InitDebugViewSettings
 * turns them into a flat list of entries, each pointing at an integer inside the global settings.
 * Loading, saving, filling the dialog and reading it back walk that list, so it has to be built
 * first; with an empty list they touch no setting. On OK or a right click the values go from the
 * dialog to the settings, then to the program, then to the file.
 */
#include "code/sceneproc/system/debugview.h"

#include <cstdlib>

#include "code/btlfunc/world/btltables.h"
#include "librariesandsdks/dxtools/files/inifile.h"
#include "librariesandsdks/dxtools/formats/strformat.h"
#include "host/events.h"

namespace {

constexpr const char* kSection = "Data";

// The entries in this object point at its own integers. A copy's entries would still point here,
// and assigning a fresh DebugViewSettings empties the list, so InitDebugViewSettings must run
// again after that.
DebugViewSettings g_settings;

// The field names a member without an object; InitDebugViewSettings applies it to g_settings to
// get the integer's address.
struct CheckBox {
    int32_t controlId;
    const char* key;
    int32_t DebugViewSettings::*field;
    const char* label;  // the dialog's caption of the box
};

// Buttons have consecutive ids from firstId, and a button's position is the value stored: with
// firstId 1062 and count 3, button 1064 stands for 2. The count must not exceed the six label
// slots, since the template code indexes them up to count - 1.
struct RadioGroup {
    int32_t firstId;
    int32_t count;
    const char* key;
    int32_t DebugViewSettings::*field;
    const char* label;             // the group's caption
    const char* buttonLabels[6];   // one per button
};

// The second skill-log switch has a key of its own: sharing "m_bSkiilLogCheck" with the first made
// the later write win and both switches read back one value.
constexpr CheckBox kFirstBoxes[] = {
    {1025, "m_bViewDebugWord", &DebugViewSettings::debugWords, "Debug words"},
    {1034, "m_bPcStatus2", &DebugViewSettings::playerStatus2, "Player status 2"},
    {1013, "m_bViewCharaVector", &DebugViewSettings::charaVectors, "Fighter vectors"},
    {1016, "m_bViewCameraPos", &DebugViewSettings::cameraPosition, "Camera position"},
    {1011, "m_bViewConsole", &DebugViewSettings::console, "Console"},
    {1012, "m_bViewMouseGrid", &DebugViewSettings::mouseGrid, "Mouse grid"},
    {1015, "m_bViewDebugWindow", &DebugViewSettings::debugWindow, "Debug window"},
    {1017, "m_bViewCommandKeyBuf", &DebugViewSettings::commandKeyBuffer, "Command key buffer"},
    {1020, "m_bViewStopList", &DebugViewSettings::stopList, "Stop list"},
    {1018, "m_bViewKXT", &DebugViewSettings::gaugeView, "Gauge values"},
    {1021, "m_bIfConsoleView", &DebugViewSettings::consoleView, "Console view"},
    {1022, "m_bViewAppTimer", &DebugViewSettings::appTimer, "Application timer"},
    {1019, "m_bViewMemory", &DebugViewSettings::memory, "Memory"},
    {1028, "m_bViewRoundInfo", &DebugViewSettings::roundInfo, "Round information"},
    {1035, "m_bViewBoundBar", &DebugViewSettings::boundBar, "Bound bar"},
    {1023, "m_bViewUseSkill", &DebugViewSettings::usedSkill, "Used skill"},
    {1024, "m_bViewDamSkill", &DebugViewSettings::damageSkill, "Damage skill"},
    {1026, "m_bViewCOM", &DebugViewSettings::computerPlayer, "Computer player"},
    {1029, "m_bViewPointInfo", &DebugViewSettings::pointInfo, "Point information"},
    {131, "m_bViewReplayInfo", &DebugViewSettings::replayInfo, "Replay information"},
    {1027, "m_bSkiilLogCheck", &DebugViewSettings::skillLog, "Skill log"},
    {1032, "m_bSkiilLogCheck2", &DebugViewSettings::skillLog2, "Skill log 2"},
    {1033, "m_bForceComboPointMin", &DebugViewSettings::forceComboPointMin, "Minimum combo points"},
};

// The id ranges must stay clear of each other and of the check boxes, because controls are looked
// up by id alone: 1062 to 1064, 1065 to 1068, 1069 to 1072 and so on.
constexpr RadioGroup kRadioGroups[] = {
    {1078, 6, "m_iViewObject", &DebugViewSettings::objectView, "Object view", {"Off", "1", "2", "3", "4", "5"}},
    {1062, 3, "m_iViewJudra", &DebugViewSettings::hitBoxView, "Hit-box view", {"Off", "1", "2"}},
    {1065, 4, "m_iViewCharaStatus", &DebugViewSettings::charaStatusView, "Fighter status view", {"Off", "1", "2", "3"}},
    {1069, 4, "m_iBg99Color", &DebugViewSettings::bg99Color, "Background 99 colour", {"0", "1", "2", "3"}},
    {1073, 2, "m_iChuteType", &DebugViewSettings::chuteType, "Chute type", {"0", "1"}},
};

// Being a separate table puts these three entries after the radio groups in the list, at 42 to 44,
// while the dialog shows them straight after the first boxes.
constexpr CheckBox kLastBoxes[] = {
    {1010, "m_bFreePlay", &DebugViewSettings::freePlay, "Free play"},
    {1030, "m_bKardoAdvertise", &DebugViewSettings::cardServiceAdvertise, "Card service notice"},
    {1031, "m_bAcCloseTime", &DebugViewSettings::closingTime, "Closing time notice"},
};

// Only the pointers type, key and value are stored, so what they point at must outlive the list,
// as string literals and the global settings do.
void AddDebugViewSetting(const char* type, int32_t groupSize, int32_t controlId, const char* key, int32_t* value)
{
    g_settings.entries.push_back(DEBUG_VIEW_SETTING{type, groupSize, controlId, key, value, 0});
}

// Picks one entry per ini key. The buttons of a radio group share one key and one integer, but
// only the first has a nonzero groupSize, so the object view is written once and not six times.
bool IsStored(const DEBUG_VIEW_SETTING& entry)
{
    return entry.value != nullptr && (std::string_view(entry.type) == "Button" || entry.groupSize > 0);
}

}  // namespace

DebugViewSettings& GetDebugViewSettings()
{
    return g_settings;
}

// The mode lives outside the entries list, so loading and saving leave it alone. Callers change it
// through the returned reference.
int32_t& ViewAdjustMode()
{
    static int32_t mode = 0;
    return mode;
}

void InitDebugViewSettings()
{
    // Without this a second call would append all the entries again.
    g_settings.entries.clear();
    for (const CheckBox& box : kFirstBoxes) {
        AddDebugViewSetting("Button", 0, box.controlId, box.key, &(g_settings.*box.field));
    }
    for (const RadioGroup& group : kRadioGroups) {
        for (int32_t i = 0; i < group.count; ++i) {
            // Only the first button carries the count; the 0 on the others makes loops over the
            // list pass them by. The hit-box group yields sizes 3, 0, 0 for ids 1062, 1063, 1064.
            AddDebugViewSetting("Radio", i == 0 ? group.count : 0, group.firstId + i, group.key,
                                &(g_settings.*group.field));
        }
    }
    for (const CheckBox& box : kLastBoxes) {
        AddDebugViewSetting("Button", 0, box.controlId, box.key, &(g_settings.*box.field));
    }
}

// Drops the entries but leaves the integers they point at. Clearing alone keeps the vector's
// capacity, so shrink_to_fit asks for that memory back.
void ReleaseDebugViewSettings()
{
    g_settings.entries.clear();
    g_settings.entries.shrink_to_fit();
}

bool LoadDebugViewSettings()
{
    CIniFile ini;
    if (!ini.Load(kDebugViewSettingsFile)) {
        return false;
    }
    for (const DEBUG_VIEW_SETTING& entry : g_settings.entries) {
        if (IsStored(entry)) {
            // atoi skips leading blanks and yields 0 for text that does not start with a number.
            // No range is checked here; FillDebugViewSetDlg copes with a radio value outside its
            // group.
            const char* value = ini.FindValue(kSection, entry.key);
            *entry.value = value != nullptr ? std::atoi(value) : 0;
        }
    }
    return true;
}

bool SaveDebugViewSettings()
{
    CIniFile ini;
    if (!ini.OpenForWrite(kDebugViewSettingsFile)) {
        return false;
    }
    bool ok = true;
    for (const DEBUG_VIEW_SETTING& entry : g_settings.entries) {
        if (IsStored(entry)) {
            // The write stands left of && so that it runs even after an earlier one failed; the
            // other way round, one failure would skip the remaining keys.
            ok = ini.WriteInt(kSection, entry.key, *entry.value) != 0 && ok;
        }
    }
    return ok;
}

bool CDebugViewSetDlg::IsChecked(int32_t control) const
{
    return GetWindow() != nullptr && GetWindow()->IsDlgButtonChecked(control);
}

// DebugViewSetDlgProc sees the message first; what it does not handle goes on to the base class.
intptr_t CDebugViewSetDlg::WindowProc(CDlgWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (DebugViewSetDlgProc(*this, message, wParam) != 0) return 1;
    return CWndBase::WindowProc(window, message, wParam, lParam);
}

void RegisterDebugViewSetDlgTemplate()
{
    using K = DlgControlKind;
    const auto control = [](int32_t id, K kind, const char* text, int32_t x, int32_t y, int32_t width, int32_t group) {
        DlgControl c;
        c.id = id;
        c.kind = kind;
        c.text = text;
        c.x = x;
        c.y = y;
        c.width = width;
        c.height = 22;
        c.group = group;
        return c;
    };
    DlgTemplate dialog{CDebugViewSetDlg::kTemplate, "View settings", 640, 560, {}};
    // Check boxes in two columns on the left, the radio groups on the right.
    int32_t row = 0;
    const auto addBox = [&](const CheckBox& box) {
        // Columns hold 14 boxes, 200 apart, with 26 per row. The sixteenth box has row 15 and
        // lands at x 208, y 34. The row count runs on across both tables.
        dialog.controls.push_back(control(box.controlId, K::kCheckBox, box.label, 8 + 200 * (row / 14), 8 + 26 * (row % 14), 190, 0));
        ++row;
    };
    for (const CheckBox& box : kFirstBoxes) addBox(box);
    for (const CheckBox& box : kLastBoxes) addBox(box);
    // This box has no entry in the list, so it is neither filled from a setting nor saved;
    // ApplyDebugViewSettings asks the dialog for it.
    dialog.controls.push_back(control(CDebugViewSetDlg::kClearConsoleBox, K::kCheckBox, "Clear the console", 8 + 200 * (row / 14),
                                      8 + 26 * (row % 14), 190, 0));
    int32_t y = 8;
    // Radio groups are numbered from 1 because the other controls pass 0.
    int32_t group = 1;
    for (const RadioGroup& radios : kRadioGroups) {
        dialog.controls.push_back(control(0, K::kLabel, radios.label, 410, y, 220, 0));
        y += 24;
        for (int32_t i = 0; i < radios.count; ++i) {
            dialog.controls.push_back(control(radios.firstId + i, K::kRadio, radios.buttonLabels[i], 420 + 70 * (i % 3), y, 66, group));
            // Three buttons go on a line. One test covers both a full line and the last button, so
            // a group of 3 or 6 does not step down twice at its end.
            if (i % 3 == 2 || i + 1 == radios.count) y += 24;
        }
        y += 6;
        ++group;
    }
    dialog.controls.push_back(control(CDebugViewSetDlg::kOk, K::kButton, "OK", 440, 520, 90, 0));
    dialog.controls.push_back(control(CDebugViewSetDlg::kCancel, K::kButton, "Cancel", 540, 520, 90, 0));
    RegisterDlgTemplate(dialog);
}

int32_t RunDebugViewSetDlg()
{
    // The list must exist before loading, or the file's values would reach no setting.
    if (g_settings.entries.empty()) InitDebugViewSettings();
    RegisterDebugViewSetDlgTemplate();
    // This replaces values changed in memory but not saved. If the file can't be read, the dialog
    // shows the values in memory.
    LoadDebugViewSettings();
    CDebugViewSetDlg dialog;
    return DialogBoxParam(CDebugViewSetDlg::kTemplate, CWndBaseSharedProc, reinterpret_cast<intptr_t>(&dialog));
}

// A null dialog, as passed after loading, counts as the clear-console box being unchecked.
void ApplyDebugViewSettings(CDebugViewSetDlg* dialog)
{
    BattleHitBoxViewMode() = g_settings.hitBoxView;
    // This platform has no separate console window to show or hide.
    if (dialog != nullptr && dialog->IsChecked(CDebugViewSetDlg::kClearConsoleBox)) {
        ClearDebugConsole();
    }
    PlaceDebugWindow(g_settings.debugWindow);
}

// Applies even when the load fails, using the values already in memory.
void LoadAndApplyDebugViewSettings()
{
    LoadDebugViewSettings();
    ApplyDebugViewSettings(nullptr);
}

void FillDebugViewSetDlg(CDlgWindow& window)
{
    const std::vector<DEBUG_VIEW_SETTING>& entries = g_settings.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DEBUG_VIEW_SETTING& entry = entries[i];
        if (std::string_view(entry.type) == "Button") {
            window.CheckDlgButton(entry.controlId, *entry.value != 0);
        } else if (entry.groupSize > 0 && i + entry.groupSize <= entries.size()) {
            // For hitBoxView 2 the first button is entry 29 with size 3, so last is entry 31, id
            // 1064, and the chosen button is that same one.
            const int32_t last = entries[i + entry.groupSize - 1].controlId;
            // A value outside the group, such as 5 in a group of 3, becomes -1 and is passed on as
            // id 0, which no button of the group has.
            const int32_t chosen = *entry.value >= 0 && *entry.value < entry.groupSize ? *entry.value : -1;
            if (chosen >= 0) window.CheckRadioButton(entry.controlId, last, entries[i + chosen].controlId);
            else window.CheckRadioButton(entry.controlId, last, 0);
        }
    }
}

void ReadDebugViewSetDlg(const CDlgWindow& window)
{
    const std::vector<DEBUG_VIEW_SETTING>& entries = g_settings.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DEBUG_VIEW_SETTING& entry = entries[i];
        if (std::string_view(entry.type) == "Button") {
            *entry.value = window.IsDlgButtonChecked(entry.controlId) ? 1 : 0;
        } else if (entry.groupSize > 0) {
            // If no button is checked the integer keeps its value, so an out-of-range number is
            // not replaced by 0.
            for (int32_t k = 0; k < entry.groupSize && i + k < entries.size(); ++k) {
                if (window.IsDlgButtonChecked(entries[i + k].controlId)) {
                    *entry.value = k;
                }
            }
        }
    }
}

intptr_t DebugViewSetDlgProc(CDebugViewSetDlg& dialog, uint32_t message, uintptr_t wParam)
{
    CDlgWindow* window = dialog.GetWindow();
    if (window == nullptr) return 0;
    if (message == host::WM_INITDIALOG) {
        FillDebugViewSetDlg(*window);
        return 1;
    }
    // The parameter is decoded as a command only when the message is WM_COMMAND.
    const bool command = message == host::WM_COMMAND && CommandCode(wParam) == BN_CLICKED;
    if (message == host::WM_RBUTTONUP || (command && CommandControl(wParam) == CDebugViewSetDlg::kOk)) {
        // The order matters: reading puts the choices into g_settings, which applying and saving
        // then use. Applying also asks the window about the clear-console box, so the dialog is
        // ended last.
        ReadDebugViewSetDlg(*window);
        ApplyDebugViewSettings(&dialog);
        SaveDebugViewSettings();
        window->EndDialog(1);
        return 1;
    }
    if (command && CommandControl(wParam) == CDebugViewSetDlg::kCancel) {
        window->EndDialog(0);
        return 1;
    }
    return 0;
}

void PlaceDebugWindow(int32_t)
{
    // No debug window exists on this platform: nothing to place.
}

void ReleaseDebugWindow()
{
    // No debug window exists on this platform: nothing to release.
}

CDrawList* GetDebugWindowDrawList()
{
    return nullptr;
}
