/*
 * Shows a settings dialog and turns the choices into the saved configuration. RunLauncher loads
 * the configuration, presets the launcher settings from it, registers the dialog templates, starts
 * the graphics and input devices, runs the dialog and, after OK, applies and saves the result.
 * LauncherDialogProc creates one window per page and switches between them. The main page writes
 * radio choices into the shared settings at once, while its resolution, check boxes and number are
 * read on OK. The pad page collects its slots in g_padPage and saves them when its window is
 * destroyed, without looking at how the dialog ended.
 */
#include "code/main/launcher.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "code/main/apprunstate.h"
#include "code/sceneproc/system/debugview.h"
#include "librariesandsdks/dxtools/formats/strformat.h"
#include "librariesandsdks/dxtools/graphics/d3d_lifecycle.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "platform/devices/input.h"
#include "platform/devices/launcher.h"

namespace {

constexpr const char* kLauncherVersion = "Ver.0.10.0";
constexpr const char* kLauncherTemplate = "IDD_LAUNCHER";
// The main page uses 1003 as well, for its Window radio. The two do not clash because they belong
// to different templates and are looked up through different windows.
constexpr int32_t kLauncherTab = 1003;
constexpr int32_t kMainSettingPage = 101;
constexpr int32_t kPadConfigPage = 104;
constexpr int32_t kViewSettingsButton = 1090;  // opens the debug view-setting dialog

// Main setting page.
constexpr int32_t kResolutionList = 1001;
constexpr int32_t kModeRadioFirst = 1002;  // 1002 full screen, 1003 window, 1004 full-screen window
constexpr int32_t kModeRadioLast = 1004;
constexpr int32_t kAdapterList = 1005;
constexpr int32_t kReportBox = 1006;
constexpr int32_t kFlagRadioFirst = 1007;
constexpr int32_t kFlagRadioLast = 1008;
constexpr int32_t kNumberEdit = 1081;

// Pad configuration page.
constexpr int32_t kSlotRadioFirst = 1004;
constexpr int32_t kSlotRadioLast = 1007;
constexpr int32_t kDeviceList = 1008;
constexpr int32_t kDetectedInput = 1010;
constexpr int32_t kDefaultsButton = 1058;
constexpr uint32_t kPadTimer = 255;
// Each pair holds a row's radio button and then its input list; row 0 is radio 1018 with list
// 1009. The position in the table is also the index into a slot's assignments. The numbers have
// gaps (1010 is the detected-input label), so a row is found by searching the table, not by
// arithmetic.
constexpr int32_t kPadRows[kKeyConfigRows][2] = {
    {1018, 1009}, {1019, 1011}, {1020, 1012}, {1021, 1013}, {1022, 1014}, {1023, 1015}, {1024, 1016}, {1033, 1017},
    {1034, 1025}, {1035, 1026}, {1036, 1027}, {1037, 1028}, {1038, 1029}, {1039, 1030}, {1040, 1031}, {1041, 1032},
    {1046, 1042}, {1047, 1043}, {1048, 1044}, {1049, 1045}, {1054, 1050}, {1055, 1051}, {1056, 1052}, {1057, 1053},
};
// Entry 0 stands for no input: AssignDetectedInput ignores it, and a stored value outside 0 to 34
// is shown as entry 0.
constexpr int32_t kPadInputEntries = 35;

// The check boxes of the main page and the settings field each one stores.
struct LauncherCheckBox {
    int32_t id;
    int32_t LauncherSettings::*field;
};
// The member pointers let one loop create, fill or read the boxes, so a new box needs just a line
// here. The order is the order from top to bottom on the page.
constexpr LauncherCheckBox kLauncherCheckBoxes[] = {
    {1089, &LauncherSettings::item1089}, {1060, &LauncherSettings::item1060}, {1061, &LauncherSettings::item1061},
    {1064, &LauncherSettings::item1064}, {1062, &LauncherSettings::item1062}, {1063, &LauncherSettings::item1063},
    {1084, &LauncherSettings::item1084}, {1085, &LauncherSettings::item1085}, {1086, &LauncherSettings::item1086},
};

// The entry with id 0 ends the table and stops the loops over it, so a new page goes before it.
// The position of a page is also its tab index.
LauncherPage g_launcherPages[] = {
    {kMainSettingPage, "IDD_T_MAINDLG", "MainSetting", MainSettingPageProc, nullptr},
    {kPadConfigPage, "IDD_T_PADCONFIG", "PadConfig", PadConfigPageProc, nullptr},
    {0, nullptr, nullptr, nullptr, nullptr},
};

// The main page's resolution entries, in the order of list 1001.
ResolutionList g_resolutionList;

// The pad page's four slots and the one shown.
struct PadConfigPageState {
    KeyConfigSlot slots[kKeyConfigSlots];
    // The slot the controls are showing. Changes made on the page live in the controls until
    // StorePadPage copies them into this slot.
    int32_t current = 0;
};
PadConfigPageState g_padPage;

DlgControl MakeControl(int32_t id, DlgControlKind kind, const std::string& text, int32_t x, int32_t y, int32_t width,
                       int32_t height, int32_t group = 0)
{
    DlgControl control;
    control.id = id;
    control.kind = kind;
    control.text = text;
    control.x = x;
    control.y = y;
    control.width = width;
    control.height = height;
    control.group = group;
    return control;
}

LauncherPage* FindLauncherPage(int32_t id)
{
    for (LauncherPage* page = g_launcherPages; page->id != 0; ++page) {
        if (page->id == id) return page;
    }
    return nullptr;
}

// ---- pad page ----------------------------------------------------------------------------------

int32_t PadRowOfControl(int32_t id)
{
    for (int32_t row = 0; row < kKeyConfigRows; ++row) {
        if (kPadRows[row][0] == id || kPadRows[row][1] == id) return row;
    }
    return -1;
}

void CheckPadRow(CDlgWindow* page, int32_t row)
{
    // The rows are set one by one because their radio ids are not one unbroken range: 1024 is
    // followed by 1033, and ids in between belong to other controls.
    for (int32_t r = 0; r < kKeyConfigRows; ++r) page->CheckDlgButton(kPadRows[r][0], r == row);
}

void StorePadPage(CDlgWindow* page, KeyConfigSlot& slot)
{
    const int32_t device = page->GetCurSel(kDeviceList);
    // Entry 0 of the list is "no device" and entry n is device n - 1, so choosing entry 3 stores
    // 2, and entry 0 or no selection stores -1 with an empty name.
    slot.deviceSelection = device > 0 ? device - 1 : -1;
    slot.deviceName = device > 0 ? page->GetItemText(kDeviceList, device) : std::string();
    for (int32_t row = 0; row < kKeyConfigRows; ++row) {
        // A list without a selection reports a negative index, which is stored as 0, no input.
        slot.assignments[row] = std::max(page->GetCurSel(kPadRows[row][1]), 0);
    }
}

void ShowPadSlot(CDlgWindow* page, const KeyConfigSlot& slot)
{
    const int32_t device = slot.deviceSelection + 1;
    // The stored selection may not fit the devices present now. With two devices the list has
    // three entries; a stored 2 becomes entry 3, which is past the end, so entry 0 is shown.
    page->SetCurSel(kDeviceList, device >= 0 && device < page->GetItemCount(kDeviceList) ? device : 0);
    for (int32_t row = 0; row < kKeyConfigRows; ++row) {
        const int32_t input = slot.assignments[row];
        page->SetCurSel(kPadRows[row][1], input >= 0 && input < kPadInputEntries ? input : 0);
    }
}

void SelectPadSlot(CDlgWindow* page, int32_t slot)
{
    // The controls must be stored before current changes, or the edits would end up in the newly
    // chosen slot. Passing the current slot again is allowed and simply commits what the page
    // shows.
    StorePadPage(page, g_padPage.slots[g_padPage.current]);
    g_padPage.current = slot;
    page->CheckRadioButton(kSlotRadioFirst, kSlotRadioLast, kSlotRadioFirst + slot);
    ShowPadSlot(page, g_padPage.slots[slot]);
}

// An input pressed while a row has the focus is assigned to that row, and the check and the focus
// move on to the next row.
void AssignDetectedInput(CDlgWindow* page, int32_t input)
{
    const int32_t row = PadRowOfControl(page->GetFocus());
    // Nothing is assigned without a pressed input, or while the focus is outside the rows, for
    // example on the device list.
    if (input == 0 || row < 0) return;
    page->SetCurSel(kPadRows[row][1], input);
    // The remainder leads from the last row back to row 0.
    const int32_t next = (row + 1) % kKeyConfigRows;
    CheckPadRow(page, next);
    page->SetFocus(kPadRows[next][0]);
}

}  // namespace

LauncherPage* GetLauncherPages()
{
    return g_launcherPages;
}

void RegisterLauncherTemplates()
{
    using K = DlgControlKind;
    DlgTemplate dialog{kLauncherTemplate, "", 760, 600, {}};
    dialog.controls.push_back(MakeControl(kLauncherTab, K::kTab, "", 8, 8, 744, 30));
    dialog.controls.push_back(MakeControl(IDOK, K::kButton, "OK", 560, 560, 90, 30));
    dialog.controls.push_back(MakeControl(IDCANCEL, K::kButton, "Cancel", 660, 560, 90, 30));
    dialog.controls.push_back(MakeControl(kViewSettingsButton, K::kButton, "View settings...", 8, 560, 160, 30));
    RegisterDlgTemplate(dialog);

    DlgTemplate main{"IDD_T_MAINDLG", "", 744, 510, {}};
    main.controls.push_back(MakeControl(0, K::kLabel, "Screen mode", 8, 8, 200, 20));
    main.controls.push_back(MakeControl(kModeRadioFirst, K::kRadio, "Full screen", 8, 30, 200, 24, 1));
    main.controls.push_back(MakeControl(kModeRadioFirst + 1, K::kRadio, "Window", 8, 56, 200, 24, 1));
    main.controls.push_back(MakeControl(kModeRadioLast, K::kRadio, "Full-screen window", 8, 82, 200, 24, 1));
    main.controls.push_back(MakeControl(0, K::kLabel, "Resolution", 8, 116, 200, 20));
    main.controls.push_back(MakeControl(kResolutionList, K::kComboBox, "", 8, 138, 230, 28));
    main.controls.push_back(MakeControl(0, K::kLabel, "Display adapter", 8, 174, 200, 20));
    main.controls.push_back(MakeControl(kAdapterList, K::kComboBox, "", 8, 196, 230, 28));
    main.controls.push_back(MakeControl(kFlagRadioFirst, K::kRadio, "Switch 1007", 8, 236, 110, 24, 2));
    main.controls.push_back(MakeControl(kFlagRadioLast, K::kRadio, "Switch 1008", 120, 236, 110, 24, 2));
    // The nine boxes are 24 apart, so y ends at 266 + 9 * 24 = 482. The number field placed there
    // reaches down to 508 on a page 510 high; another box would push it off the page.
    int32_t y = 266;
    for (const LauncherCheckBox& box : kLauncherCheckBoxes) {
        main.controls.push_back(MakeControl(box.id, K::kCheckBox, StrFormat("Switch %d", box.id), 8, y, 230, 22));
        y += 24;
    }
    main.controls.push_back(MakeControl(0, K::kLabel, "Number (1-300)", 8, y + 4, 120, 22));
    main.controls.push_back(MakeControl(kNumberEdit, K::kEdit, "", 130, y, 80, 26));
    main.controls.push_back(MakeControl(kReportBox, K::kReportText, "", 250, 8, 486, 494));
    RegisterDlgTemplate(main);

    // The pad page has a template of its own: its control numbers 1004-1008 differ in kind from
    // the main page's.
    DlgTemplate pad{"IDD_T_PADCONFIG", "", 744, 510, {}};
    // The slot radios take consecutive ids from 1004, which SelectPadSlot and the command handler
    // count on. The fourth starts at x 308 and ends at 404, just before the device list at 420.
    for (int32_t slot = 0; slot < kKeyConfigSlots; ++slot) {
        pad.controls.push_back(
            MakeControl(kSlotRadioFirst + slot, K::kRadio, StrFormat("Player %d", slot + 1), 8 + 100 * slot, 8, 96, 24, 1));
    }
    pad.controls.push_back(MakeControl(kDeviceList, K::kComboBox, "", 420, 6, 316, 28));
    pad.controls.push_back(MakeControl(0, K::kLabel, "Pressed:", 8, 44, 70, 22));
    pad.controls.push_back(MakeControl(kDetectedInput, K::kLabel, "", 80, 44, 200, 22));
    pad.controls.push_back(MakeControl(kDefaultsButton, K::kButton, "Default", 646, 40, 90, 28));
    for (int32_t row = 0; row < kKeyConfigRows; ++row) {
        // Two columns of twelve rows: row 11 sits at y 78 + 11 * 35 = 463 in the left column, and
        // row 12 starts the right column at y 78.
        const int32_t x = row < 12 ? 8 : 376;
        const int32_t rowY = 78 + (row % 12) * 35;
        pad.controls.push_back(
            MakeControl(kPadRows[row][0], K::kRadio, StrFormat("Key %02d", row + 1), x, rowY, 120, 28, 2));
        pad.controls.push_back(MakeControl(kPadRows[row][1], K::kComboBox, "", x + 124, rowY, 230, 28));
    }
    RegisterDlgTemplate(pad);
}

intptr_t LauncherDialogProc(CDlgWindow* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case host::WM_INITDIALOG: {
        dialog->SetCaption(StrFormat("%s %s 起動メニュー", kProductTitle, kLauncherVersion));
        dialog->SetFocus(IDOK);
        const DlgControl* tab = dialog->FindControl(kLauncherTab);
        for (LauncherPage* page = GetLauncherPages(); page->id != 0; ++page) {
            // The tab is added before the window is tried, so tab indices keep matching the page
            // table even when a page could not be created.
            dialog->AddItem(kLauncherTab, page->name);
            page->window = CreateDialogParam(page->templateName, dialog, page->proc, 0);
            if (page->window == nullptr) continue;
            // The page fills the tab's display area, below the tab strip.
            const CDlgWindow::Rect rect = page->window->GetRect();
            // The page keeps its template's size. With the tab strip at y 8 and 30 high it starts
            // at 38 and ends at 548, above the buttons at 560.
            page->window->Move(tab->x, tab->y + tab->height, rect.width, rect.height);
            page->window->Show(false);
        }
        dialog->SetCurSel(kLauncherTab, 0);
        if (GetLauncherPages()[0].window != nullptr) GetLauncherPages()[0].window->Show(true);
        return 0;  // the focus was set here
    }
    case host::WM_NOTIFY: {
        const auto* notify = reinterpret_cast<const DlgNotify*>(lParam);
        if (notify == nullptr || notify->idFrom != uintptr_t(kLauncherTab) || notify->code != TCN_SELCHANGE) return 0;
        const int32_t selected = dialog->GetCurSel(kLauncherTab);
        for (int32_t i = 0; GetLauncherPages()[i].id != 0; ++i) {
            // Pages are hidden, not destroyed, so their entries survive a change of tab, and OK
            // can read the main page while the pad page is showing.
            if (GetLauncherPages()[i].window != nullptr) GetLauncherPages()[i].window->Show(i == selected);
        }
        return 1;
    }
    case host::WM_COMMAND:
        if (CommandControl(wParam) == IDOK) {
            LauncherSettings& settings = GetLauncherSettings();
            const LauncherPage* mainPage = FindLauncherPage(kMainSettingPage);
            CDlgWindow* page = mainPage != nullptr ? mainPage->window : nullptr;
            if (page != nullptr) {
                const int32_t selected = page->GetCurSel(kResolutionList);
                // Without a valid selection the width and height preset from the configuration
                // stay in force.
                if (selected >= 0 && selected < int32_t(g_resolutionList.entries.size())) {
                    const D3DDISPLAYMODE& entry = g_resolutionList.entries[size_t(selected)];
                    settings.screenWidth = int32_t(entry.Width);
                    settings.screenHeight = int32_t(entry.Height);
                    // An entry with Format 0 cannot be started full screen, so after the message
                    // the choice falls back to mode 1, the window. The full-screen window, mode 2,
                    // is accepted as it is.
                    if (settings.mode == 0 && entry.Format == 0) {
                        DlgMessageBox(dialog, "選択された解像度は Fullscreen Mode では起動できません、Window Mode で開始します。", "");
                        settings.mode = 1;
                    }
                }
                for (const LauncherCheckBox& box : kLauncherCheckBoxes) {
                    settings.*box.field = page->IsDlgButtonChecked(box.id) ? 1 : 0;
                }
                const int32_t number = page->GetDlgItemInt(kNumberEdit);
                // A number out of range is not moved to the nearest limit: 0 becomes 300 just as
                // 301 does.
                settings.edit1081 = number >= 1 && number <= 300 ? number : 300;
            }
            dialog->EndDialog(IDOK);
            return 1;
        }
        if (CommandControl(wParam) == IDCANCEL) {
            // Radio choices are already in the launcher settings by now, but RunLauncher carries
            // the settings into the configuration for IDOK alone.
            dialog->EndDialog(0);
            return 1;
        }
        if (CommandControl(wParam) == kViewSettingsButton) {
            RunDebugViewSetDlg();
            return 1;
        }
        return 0;
    case host::WM_PAINT:
        return 0;
    default:
        return 0;
    }
}

void BuildSystemInfoReport(CDlgWindow* page)
{
    page->SetDlgItemText(kReportBox, WriteSystemInfoReport());
}

void FillResolutionList(CDlgWindow* page)
{
    const DisplayModeInfo* modes = GetDisplayModeInfo();
    const LauncherSettings& settings = GetLauncherSettings();
    // Kept after the list is filled, because OK uses the selected index to find the width, height
    // and format in these entries. The texts must therefore be added in the same order as the
    // entries.
    g_resolutionList = BuildResolutionList(modes != nullptr ? modes->modes : std::vector<D3DDISPLAYMODE>{},
                                           settings.screenWidth, settings.screenHeight);
    page->ResetItems(kResolutionList);
    for (const std::string& text : g_resolutionList.texts) page->AddItem(kResolutionList, text);
    page->SetCurSel(kResolutionList, g_resolutionList.selected);
    const CDxGraphicsDevice* device = GetGraphicsDevice();
    page->ResetItems(kAdapterList);
    // The list holds the current device's adapter, or an empty text when there is no device. It is
    // for display: its selection is not read on OK.
    page->AddItem(kAdapterList, device != nullptr ? device->adapterDescription : std::string());
    page->SetCurSel(kAdapterList, 0);
}

intptr_t MainSettingPageProc(CDlgWindow* page, uint32_t message, uintptr_t wParam, intptr_t)
{
    LauncherSettings& settings = GetLauncherSettings();
    if (message == host::WM_INITDIALOG) {
        BuildSystemInfoReport(page);
        const DisplayModeInfo* modes = GetDisplayModeInfo();
        // On a desktop that does not use 32-bit colour, full screen is preselected and the Window
        // radio is disabled. This has to come before the radios are checked from settings.mode.
        if (modes != nullptr && GetFormatBits(modes->current.Format) != 32) {
            settings.mode = 0;
            page->EnableDlgItem(kModeRadioFirst + 1, false);
        }
        page->CheckRadioButton(kModeRadioFirst, kModeRadioLast, kModeRadioFirst + settings.mode);
        page->CheckRadioButton(kFlagRadioFirst, kFlagRadioLast, kFlagRadioFirst + settings.radio1007);
        page->SetDlgItemInt(kNumberEdit, settings.edit1081);
        FillResolutionList(page);
        for (const LauncherCheckBox& box : kLauncherCheckBoxes) page->CheckDlgButton(box.id, settings.*box.field != 0);
        const SystemInfoProperties properties = ReadSystemInfoProperties();
        // This is a warning; the dialog carries on and the settings can still be saved.
        if (properties.vertexShaderMajor < 3 || properties.pixelShaderMajor < 3) {
            DlgMessageBox(page,
                          "グラフィックカードが ShaderModel 3.0 以上に対応していません。\n"
                          "このPCでの動作はサポート対象外となりますので、ご了承下さい。\n"
                          "使用グラフィックカード : " + properties.adapter,
                          "Error");
        }
        return 1;
    }
    if (message == host::WM_COMMAND) {
        const int32_t id = CommandControl(wParam);
        // The radio ids follow the mode values, so 1004 gives mode 2. The OK handler reads
        // settings.mode and not the radios, so a click has to be stored here.
        if (id >= kModeRadioFirst && id <= kModeRadioLast) settings.mode = id - kModeRadioFirst;
        if (id >= kFlagRadioFirst && id <= kFlagRadioLast) settings.radio1007 = id - kFlagRadioFirst;
        return 1;
    }
    return 0;
}

intptr_t PadConfigPageProc(CDlgWindow* page, uint32_t message, uintptr_t wParam, intptr_t)
{
    switch (message) {
    case host::WM_INITDIALOG: {
        // The "no device" entry goes in first, which places device i at entry i + 1, the offset
        // that StorePadPage, ShowPadSlot and the timer rely on.
        page->AddItem(kDeviceList, GetPadInputName(0));
        const plx::InputDeviceManager& manager = plx::GetInputDeviceManager();
        for (unsigned i = 0; i < manager.DeviceCount(); ++i) page->AddItem(kDeviceList, manager.GetDevice(i)->GetName());
        page->CheckRadioButton(kSlotRadioFirst, kSlotRadioLast, kSlotRadioFirst);
        for (int32_t row = 0; row < kKeyConfigRows; ++row) {
            for (int32_t input = 0; input < kPadInputEntries; ++input) {
                page->AddItem(kPadRows[row][1], GetPadInputName(input));
            }
            page->SetCurSel(kPadRows[row][1], 0);
        }
        CheckPadRow(page, 0);
        // The state outlives the dialog, so it is cleared to make current agree with the first
        // slot radio checked above. The lists are filled by now, which ShowPadSlot needs to select
        // entries in them.
        g_padPage = PadConfigPageState{};
        LoadKeyConfig(g_padPage.slots);
        ShowPadSlot(page, g_padPage.slots[0]);
        page->SetTimer(kPadTimer, 50);
        return 1;
    }
    case host::WM_TIMER: {
        plx::PollInputDevices();
        // With "no device" chosen the index is -1; no record is read then, and input 0 assigns
        // nothing.
        const int32_t device = page->GetCurSel(kDeviceList) - 1;
        const int32_t input = device >= 0 ? DetectPressedInput(plx::GetDeviceInputRecord(unsigned(device))) : 0;
        page->SetDlgItemText(kDetectedInput, GetPadInputName(input));
        AssignDetectedInput(page, input);
        return 1;
    }
    case host::WM_COMMAND: {
        const int32_t id = CommandControl(wParam);
        if (id == kDeviceList && CommandCode(wParam) == CBN_SELCHANGE) {
            // After a change of device, selecting the current slot again stores the new choice in
            // it and refreshes the page.
            SelectPadSlot(page, g_padPage.current);
        } else if (id >= kSlotRadioFirst && id <= kSlotRadioLast) {
            SelectPadSlot(page, id - kSlotRadioFirst);
        } else if (id == kDefaultsButton) {
            KeyConfigSlot& slot = g_padPage.slots[g_padPage.current];
            // Storing first keeps the device chosen on the page; the copy then replaces the
            // assignments alone.
            StorePadPage(page, slot);
            std::copy(GetDefaultKeyAssignments(), GetDefaultKeyAssignments() + kKeyConfigRows, slot.assignments);
            ShowPadSlot(page, slot);
        } else if (const int32_t row = PadRowOfControl(id); row >= 0 && id == kPadRows[row][1]) {
            CheckPadRow(page, row);
        }
        return 1;
    }
    case host::WM_DESTROY:
        page->KillTimer(kPadTimer);
        // The shown slot's latest edits exist just in the controls, so they must be copied before
        // the slots are saved.
        StorePadPage(page, g_padPage.slots[g_padPage.current]);
        SaveKeyConfig(g_padPage.slots);
        return 1;
    default:
        return 0;
    }
}

int32_t ConfigFullScreenForLauncherMode(int32_t mode)
{
    // Launcher modes 0, 1 and 2 (full screen, window, full-screen window) become configuration
    // values 1, 0 and 2. PresetLauncherSettings does the reverse, so the two must change together.
    switch (mode) {
    case 0: return 1;
    case 2: return 2;
    default: return 0;
    }
}

void PresetLauncherSettings(const CAppConfig& config, LauncherSettings& settings)
{
    const int32_t fullScreen = config.GetFullScreen();
    // A configuration value other than 1 or 2 is shown as window mode.
    settings.mode = fullScreen == 1 ? 0 : fullScreen == 2 ? 2 : 1;
    const RenderSize size = GetRenderSizeForResolutionType(config.GetResolutionType());
    settings.screenWidth = size.width;
    settings.screenHeight = size.height;
}

void ApplyLauncherSettings(const LauncherSettings& settings, CAppConfig& config)
{
    config.SetFullScreen(ConfigFullScreenForLauncherMode(settings.mode));
    // The window renders at one of the configuration's render sizes: the one nearest the choice.
    constexpr int32_t kResolutionTypes = 9;
    int32_t best = 0;
    int64_t bestDistance = -1;
    for (int32_t type = 0; type < kResolutionTypes; ++type) {
        const RenderSize size = GetRenderSizeForResolutionType(type);
        // The distance is the difference in width plus the difference in height. For a choice of
        // 1366x768, a render size of 1280x720 would be 86 + 48 = 134 away and 1920x1080 would be
        // 554 + 312 = 866 away, so the first would win.
        const int64_t distance = std::llabs(int64_t(size.width) - settings.screenWidth) +
                                 std::llabs(int64_t(size.height) - settings.screenHeight);
        // The starting value of -1 makes type 0 the first candidate. The comparison is strict, so
        // of two equally near sizes the lower type is kept.
        if (bestDistance < 0 || distance < bestDistance) {
            best = type;
            bestDistance = distance;
        }
    }
    config.SetResolutionType(best);
}

int32_t RunLauncher()
{
    // Loaded before the presets are taken from it, and so that the save at the end starts from the
    // stored values.
    LoadAppConfig();
    PresetLauncherSettings(GetAppConfig(), ResetLauncherSettings());
    RegisterLauncherTemplates();
    // The device tells the report and the resolution list what the adapter offers.
    CreateDirect3D();
    GraphicsDeviceSettings deviceSettings;
    deviceSettings.width = 64;
    deviceSettings.height = 64;
    InitGraphicsDevice(deviceSettings);
    plx::GetInputDeviceManager().Initialize(nullptr);
    const int32_t result = DialogBoxParam(kLauncherTemplate, LauncherDialogProc, 0);
    // The windows went with the dialog, so the pointers are cleared before a later run could use
    // them.
    for (LauncherPage* page = GetLauncherPages(); page->id != 0; ++page) page->window = nullptr;
    plx::GetInputDeviceManager().Release();
    ShutdownDirect3D();
    // The result is looked at after the input devices and the graphics device are shut down, so
    // the early returns leave nothing open. The function returns 0 when the settings were saved, 1
    // when the dialog was left without OK and 2 when it could not be shown.
    if (result < 0) {
        std::fprintf(stderr, "The launcher needs a display to show its dialog.\n");
        return 2;
    }
    if (result != IDOK) return 1;
    ApplyLauncherSettings(GetLauncherSettings(), GetAppConfig());
    SaveAppConfig();
    return 0;
}
