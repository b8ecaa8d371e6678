#include "code/sceneproc/system/debugview.h"

#include <cstdlib>

#include "code/btlfunc/world/btltables.h"
#include "librariesandsdks/dxtools/files/inifile.h"
#include "librariesandsdks/dxtools/formats/strformat.h"

namespace {

constexpr const char* kSection = "Data";

DebugViewSettings g_settings;

struct CheckBox {
    int32_t controlId;
    const char* key;
    int32_t DebugViewSettings::*field;
};

struct RadioGroup {
    int32_t firstId;
    int32_t count;
    const char* key;
    int32_t DebugViewSettings::*field;
};

// The second skill-log switch has a key of its own: sharing "m_bSkiilLogCheck" with the first made
// the later write win and both switches read back one value.
constexpr CheckBox kFirstBoxes[] = {
    {1025, "m_bViewDebugWord", &DebugViewSettings::debugWords},
    {1034, "m_bPcStatus2", &DebugViewSettings::playerStatus2},
    {1013, "m_bViewCharaVector", &DebugViewSettings::charaVectors},
    {1016, "m_bViewCameraPos", &DebugViewSettings::cameraPosition},
    {1011, "m_bViewConsole", &DebugViewSettings::console},
    {1012, "m_bViewMouseGrid", &DebugViewSettings::mouseGrid},
    {1015, "m_bViewDebugWindow", &DebugViewSettings::debugWindow},
    {1017, "m_bViewCommandKeyBuf", &DebugViewSettings::commandKeyBuffer},
    {1020, "m_bViewStopList", &DebugViewSettings::stopList},
    {1018, "m_bViewKXT", &DebugViewSettings::gaugeView},
    {1021, "m_bIfConsoleView", &DebugViewSettings::consoleView},
    {1022, "m_bViewAppTimer", &DebugViewSettings::appTimer},
    {1019, "m_bViewMemory", &DebugViewSettings::memory},
    {1028, "m_bViewRoundInfo", &DebugViewSettings::roundInfo},
    {1035, "m_bViewBoundBar", &DebugViewSettings::boundBar},
    {1023, "m_bViewUseSkill", &DebugViewSettings::usedSkill},
    {1024, "m_bViewDamSkill", &DebugViewSettings::damageSkill},
    {1026, "m_bViewCOM", &DebugViewSettings::computerPlayer},
    {1029, "m_bViewPointInfo", &DebugViewSettings::pointInfo},
    {131, "m_bViewReplayInfo", &DebugViewSettings::replayInfo},
    {1027, "m_bSkiilLogCheck", &DebugViewSettings::skillLog},
    {1032, "m_bSkiilLogCheck2", &DebugViewSettings::skillLog2},
    {1033, "m_bForceComboPointMin", &DebugViewSettings::forceComboPointMin},
};

constexpr RadioGroup kRadioGroups[] = {
    {1078, 6, "m_iViewObject", &DebugViewSettings::objectView},
    {1062, 3, "m_iViewJudra", &DebugViewSettings::hitBoxView},
    {1065, 4, "m_iViewCharaStatus", &DebugViewSettings::charaStatusView},
    {1069, 4, "m_iBg99Color", &DebugViewSettings::bg99Color},
    {1073, 2, "m_iChuteType", &DebugViewSettings::chuteType},
};

constexpr CheckBox kLastBoxes[] = {
    {1010, "m_bFreePlay", &DebugViewSettings::freePlay},
    {1030, "m_bKardoAdvertise", &DebugViewSettings::cardServiceAdvertise},
    {1031, "m_bAcCloseTime", &DebugViewSettings::closingTime},
};

void AddDebugViewSetting(const char* type, int32_t groupSize, int32_t controlId, const char* key, int32_t* value)
{
    g_settings.entries.push_back(DEBUG_VIEW_SETTING{type, groupSize, controlId, key, value, 0});
}

bool IsStored(const DEBUG_VIEW_SETTING& entry)
{
    return entry.value != nullptr && (std::string_view(entry.type) == "Button" || entry.groupSize > 0);
}

}  // namespace

DebugViewSettings& GetDebugViewSettings()
{
    return g_settings;
}

int32_t& ViewAdjustMode()
{
    static int32_t mode = 0;
    return mode;
}

void InitDebugViewSettings()
{
    g_settings.entries.clear();
    for (const CheckBox& box : kFirstBoxes) {
        AddDebugViewSetting("Button", 0, box.controlId, box.key, &(g_settings.*box.field));
    }
    for (const RadioGroup& group : kRadioGroups) {
        for (int32_t i = 0; i < group.count; ++i) {
            AddDebugViewSetting("Radio", i == 0 ? group.count : 0, group.firstId + i, group.key,
                                &(g_settings.*group.field));
        }
    }
    for (const CheckBox& box : kLastBoxes) {
        AddDebugViewSetting("Button", 0, box.controlId, box.key, &(g_settings.*box.field));
    }
}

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
            ok = ini.WriteInt(kSection, entry.key, *entry.value) != 0 && ok;
        }
    }
    return ok;
}

bool CDebugViewSetDlg::IsChecked(int32_t control) const
{
    const auto found = checked_.find(control);
    return found != checked_.end() && found->second;
}

void CDebugViewSetDlg::SetChecked(int32_t control, bool checked)
{
    checked_[control] = checked;
}

void ApplyDebugViewSettings(CDebugViewSetDlg* dialog)
{
    BattleHitBoxViewMode() = g_settings.hitBoxView;
    // This platform has no separate console window to show or hide.
    if (dialog != nullptr && dialog->IsChecked(CDebugViewSetDlg::kClearConsoleBox)) {
        ClearDebugConsole();
    }
    PlaceDebugWindow(g_settings.debugWindow);
}

void LoadAndApplyDebugViewSettings()
{
    LoadDebugViewSettings();
    ApplyDebugViewSettings(nullptr);
}

void FillDebugViewSetDlg(CDebugViewSetDlg& dialog)
{
    const std::vector<DEBUG_VIEW_SETTING>& entries = g_settings.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DEBUG_VIEW_SETTING& entry = entries[i];
        if (std::string_view(entry.type) == "Button") {
            dialog.SetChecked(entry.controlId, *entry.value != 0);
        } else if (entry.groupSize > 0) {
            for (int32_t k = 0; k < entry.groupSize && i + k < entries.size(); ++k) {
                dialog.SetChecked(entries[i + k].controlId, *entry.value == k);
            }
        }
    }
}

void ReadDebugViewSetDlg(const CDebugViewSetDlg& dialog)
{
    const std::vector<DEBUG_VIEW_SETTING>& entries = g_settings.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DEBUG_VIEW_SETTING& entry = entries[i];
        if (std::string_view(entry.type) == "Button") {
            *entry.value = dialog.IsChecked(entry.controlId) ? 1 : 0;
        } else if (entry.groupSize > 0) {
            for (int32_t k = 0; k < entry.groupSize && i + k < entries.size(); ++k) {
                if (dialog.IsChecked(entries[i + k].controlId)) {
                    *entry.value = k;
                }
            }
        }
    }
}

int32_t DebugViewSetDlgProc(CDebugViewSetDlg& dialog, CDebugViewSetDlg::Message message, int32_t command)
{
    const bool accept = message == CDebugViewSetDlg::kRightButtonUp ||
                        (message == CDebugViewSetDlg::kCommand && command == CDebugViewSetDlg::kOk);
    if (message == CDebugViewSetDlg::kInitDialog) {
        FillDebugViewSetDlg(dialog);
        return 1;
    }
    if (accept) {
        ReadDebugViewSetDlg(dialog);
        ApplyDebugViewSettings(&dialog);
        SaveDebugViewSettings();
        dialog.End(1);
        return 1;
    }
    if (message == CDebugViewSetDlg::kCommand && command == CDebugViewSetDlg::kCancel) {
        dialog.End(0);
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
