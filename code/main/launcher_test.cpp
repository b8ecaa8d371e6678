/*
 * Exercises the launcher's dialog, its two pages and the transfer of its settings to the
 * configuration, without a real display. OpenDialog plants a mode list in the graphics device,
 * makes the dialog from its registered template and sends WM_INITDIALOG; the tests then play the
 * user by setting controls and sending the matching messages by hand. The device, the settings
 * record and the page table are global, so SetUp prepares them before a dialog exists and TearDown
 * clears them once it is gone. Results are read back from the controls, the settings record and
 * the files in a temporary folder.
 */
#include "code/main/launcher.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host/input_fake.h"
#include "librariesandsdks/dxtools/graphics/d3d_lifecycle.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "platform/devices/input.h"
#include "platform/devices/launcher.h"

namespace {

D3DDISPLAYMODE LauncherMode(uint32_t width, uint32_t height)
{
    // Refresh rate and format are fixed, so the test modes differ in size alone.
    return D3DDISPLAYMODE{width, height, 60, D3DFMT_X8R8G8B8};
}

// The launcher's dialog without a display: the device holder with a given mode list, the
// templates, and the dialog made from its template with its procedure, as the toolkit would.
class LauncherDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.Write("winsave/_keep", "");
        CreateDirect3D();
        // Has to be set before a dialog opens, because filling the resolution list copies it into
        // item 1005.
        GetGraphicsDevice()->adapterDescription = "Test Adapter";
        RegisterLauncherTemplates();
        // The settings record outlives a test; without this the previous test's choices would
        // preset the next dialog.
        ResetLauncherSettings();
    }
    void TearDown() override
    {
        dialog_.reset();
        // The table outlives the dialog, so its window pointers would dangle. The record with id 0
        // ends the walk.
        for (LauncherPage* page = GetLauncherPages(); page->id != 0; ++page) page->window = nullptr;
        ShutdownDirect3D();
    }

    void OpenDialog(const std::vector<D3DDISPLAYMODE>& modes)
    {
        GetGraphicsDevice()->displayModes.modes = modes;
        GetGraphicsDevice()->displayModes.current = LauncherMode(1920, 1080);
        dialog_ = std::make_unique<CDlgWindow>(*FindDlgTemplate("IDD_LAUNCHER"), nullptr);
        // The procedure must be attached before WM_INITDIALOG is sent, or it would miss the
        // message that sets up the pages.
        dialog_->SetDialogProc(LauncherDialogProc);
        dialog_->Send(host::WM_INITDIALOG, 0, 0);
    }
    // The index is the position in the table, not the page number: 0 is page 101, 1 is page 104.
    CDlgWindow* Page(int index) const { return GetLauncherPages()[index].window; }
    void Command(CDlgWindow* window, int32_t id, uint32_t code = BN_CLICKED) const
    {
        window->Send(host::WM_COMMAND, MakeCommandParam(id, code), 0);
    }

    TempDataFolder folder_;
    std::unique_ptr<CDlgWindow> dialog_;
};

TEST_F(LauncherDialogTest, OpensWithCaptionPagesReportAndResolutions)
{
    OpenDialog({LauncherMode(800, 600), LauncherMode(1920, 1080), LauncherMode(1024, 768)});
    EXPECT_EQ(dialog_->GetCaption(), "ZARVENHOLD Ver.0.10.0 起動メニュー");
    EXPECT_EQ(dialog_->GetFocus(), IDOK);
    EXPECT_EQ(dialog_->FindControl(1003)->items, (std::vector<std::string>{"MainSetting", "PadConfig"}));
    ASSERT_NE(Page(0), nullptr);
    ASSERT_NE(Page(1), nullptr);
    EXPECT_TRUE(Page(0)->IsVisible());
    EXPECT_FALSE(Page(1)->IsVisible());

    // The report is in the page and in the file.
    const std::string report = Page(0)->GetDlgItemText(1006);
    // Searching backwards from position 0 can match at the very start only, so this is a prefix
    // test.
    EXPECT_EQ(report.rfind("- SystemInformation -\r\n", 0), 0u);
    EXPECT_EQ(folder_.Read("_Sysinfo.txt"), report);

    // The modes in their order, the window-only entry last; the window mode (1) checked by default.
    EXPECT_EQ(Page(0)->FindControl(1001)->items,
              (std::vector<std::string>{"800 x 600", "1920 x 1080", "1024 x 768", "1280 x 720 (Window Mode only)"}));
    EXPECT_EQ(Page(0)->GetCurSel(1001), 3);  // the stored 1280 x 720
    EXPECT_TRUE(Page(0)->IsDlgButtonChecked(1003));
    EXPECT_EQ(Page(0)->GetItemText(1005, 0), "Test Adapter");
    EXPECT_EQ(Page(0)->GetDlgItemInt(1081), 300);

    // Switching tabs shows the chosen page only.
    dialog_->SetCurSel(1003, 1);
    // The tab is selected before the notification goes out, the order a real tab control keeps.
    // The record is passed by address and has to live until Send returns.
    DlgNotify notify{dialog_.get(), 1003, TCN_SELCHANGE};
    dialog_->Send(host::WM_NOTIFY, 1003, reinterpret_cast<intptr_t>(&notify));
    EXPECT_FALSE(Page(0)->IsVisible());
    EXPECT_TRUE(Page(1)->IsVisible());
}

// Full screen with the window-only entry: the message, then the window mode; the dialog ends OK.
TEST_F(LauncherDialogTest, OkStoresTheChoicesAndFullScreenOfTheWindowOnlyEntryFallsBackToWindow)
{
    struct Case {
        const char* name;
        // Control id of the radio button: 1002, 1003 and 1004 stand for modes 0, 1 and 2.
        int32_t modeRadio;
        int32_t entry;
        // Text typed into 1081. Values from 1 to 300 are kept, as 120 and 1 show; 0 and 301 both
        // end as 300.
        const char* number;
        int32_t mode, width, height, storedNumber;
        bool message;
    };
    const Case cases[] = {
        {"full screen, window-only entry", 1002, 2, "0", 1, 1280, 720, 300, true},
        {"full screen, adapter mode", 1002, 1, "120", 0, 1920, 1080, 120, false},
        {"window, window-only entry", 1003, 2, "301", 1, 1280, 720, 300, false},
        {"full-screen window", 1004, 0, "1", 2, 1024, 768, 1, false},
    };
    for (const Case& c : cases) {
        ResetLauncherSettings();
        OpenDialog({LauncherMode(1024, 768), LauncherMode(1920, 1080)});
        CDlgWindow* page = Page(0);
        page->CheckRadioButton(1002, 1004, c.modeRadio);
        // Checking the button changes its mark; this sends the click message that goes with it.
        Command(page, c.modeRadio);
        page->SetCurSel(1001, c.entry);
        page->SetDlgItemText(1081, c.number);
        page->CheckDlgButton(1064, true);
        // The message's text is looked for on stderr, so the capture encloses just the OK click.
        testing::internal::CaptureStderr();
        Command(dialog_.get(), IDOK);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed.find("Fullscreen Mode では起動できません") != std::string::npos, c.message) << c.name;
        EXPECT_TRUE(dialog_->HasEnded()) << c.name;
        EXPECT_EQ(dialog_->GetEndResult(), IDOK) << c.name;
        const LauncherSettings& settings = GetLauncherSettings();
        EXPECT_EQ(settings.mode, c.mode) << c.name;
        EXPECT_EQ(settings.screenWidth, c.width) << c.name;
        EXPECT_EQ(settings.screenHeight, c.height) << c.name;
        EXPECT_EQ(settings.edit1081, c.storedNumber) << c.name;
        EXPECT_EQ(settings.item1064, 1) << c.name;
        EXPECT_EQ(settings.item1085, 1) << c.name;  // checked from its default
        EXPECT_EQ(settings.item1060, 0) << c.name;
        // Assigning a new dialog to the pointer would destroy the old one only after the new one
        // was constructed; this keeps the two from overlapping.
        dialog_.reset();
    }

    OpenDialog({});
    Command(dialog_.get(), IDCANCEL);
    // Cancel ends with 0, not with its button id, whereas OK ends with IDOK.
    EXPECT_EQ(dialog_->GetEndResult(), 0);
}

TEST_F(LauncherDialogTest, PadPageAssignsPressedInputsAndWritesTheSlotsOnClose)
{
    host::ScopedFakeInputBackend fake;
    const auto joystick = fake->AddJoystick(3, "Stick");
    plx::InputDeviceManager& manager = plx::GetInputDeviceManager();
    // The fake backend and its stick must be in place before this call, and the manager ready
    // before the page lists its devices.
    ASSERT_TRUE(manager.Initialize(nullptr));
    OpenDialog({});
    CDlgWindow* pad = Page(1);
    // No file: the slots keep their -1 and every row shows "- None -".
    EXPECT_EQ(pad->GetItemText(1008, 0), "- None -");
    EXPECT_EQ(pad->GetItemCount(1009), 35);
    EXPECT_EQ(pad->GetCurSel(1009), 0);
    EXPECT_TRUE(pad->IsDlgButtonChecked(1004));
    EXPECT_TRUE(pad->IsDlgButtonChecked(1018));
    EXPECT_TRUE(pad->IsTimerRunning(255));

    int32_t stick = -1;
    for (int32_t i = 0; i < pad->GetItemCount(1008); ++i) {
        if (pad->GetItemText(1008, i) == "Stick") stick = i;
    }
    // Entry 0 is "- None -", so a found stick is above 0; -1 means it was not listed.
    ASSERT_GT(stick, 0);
    pad->SetCurSel(1008, stick);
    Command(pad, 1008, CBN_SELCHANGE);

    // A button while the last row has the focus: assigned there, the check and focus wrap to row 0.
    pad->SetFocus(1057);
    // 0x80 marks a pressed button. Index 4 counts from zero, so it shows as Button05 and is entry
    // 5 in the row's list, after "- None -".
    joystick->state.buttons[4] = 0x80;
    pad->Send(host::WM_TIMER, 255, 0);
    EXPECT_EQ(pad->GetDlgItemText(1010), "Button05");
    EXPECT_EQ(pad->GetCurSel(1053), 5);
    EXPECT_TRUE(pad->IsDlgButtonChecked(1018));
    EXPECT_FALSE(pad->IsDlgButtonChecked(1057));
    EXPECT_EQ(pad->GetFocus(), 1018);
    // An axis on row 0 next; then released: nothing changes.
    joystick->state = host::JoystickState{};
    // The fresh state has let go of the button, leaving the axis as the one input this tick sees.
    joystick->state.x = 1000;
    pad->Send(host::WM_TIMER, 255, 0);
    EXPECT_EQ(pad->GetCurSel(1009), 21);
    joystick->state = host::JoystickState{};
    pad->Send(host::WM_TIMER, 255, 0);
    EXPECT_EQ(pad->GetDlgItemText(1010), "- None -");
    // The axis assignment moved the focus here; the idle tick leaves it in place.
    EXPECT_EQ(pad->GetFocus(), 1019);

    // Slot 2 gets the defaults; slot 0 keeps what was assigned.
    Command(pad, 1005);
    // 1005 selected slots[1]; this fills its rows with the defaults, the first of which is entry
    // 24.
    Command(pad, 1058);
    EXPECT_EQ(pad->GetCurSel(1009), 24);
    Command(pad, 1004);
    EXPECT_EQ(pad->GetCurSel(1009), 21);

    // Closing stops the timer and writes the slots. The dialog object still belongs to dialog_, so
    // pad stays usable for the next check.
    DestroyDlgWindow(*dialog_);
    EXPECT_FALSE(pad->IsTimerRunning(255));
    manager.Release();
    KeyConfigSlot slots[kKeyConfigSlots];
    ASSERT_TRUE(LoadKeyConfig(slots));
    // The stored number is one below the list position: entry 1 is stored as 0, "- None -" as -1.
    EXPECT_EQ(slots[0].deviceSelection, stick - 1);
    EXPECT_EQ(slots[0].deviceName, "Stick");
    EXPECT_EQ(slots[0].assignments[0], 21);
    EXPECT_EQ(slots[0].assignments[23], 5);
    // The defaults fill the rows but choose no device, and the stick picked for slots[0] does not
    // carry over.
    EXPECT_EQ(slots[1].deviceSelection, -1);
    EXPECT_TRUE(std::equal(slots[1].assignments, slots[1].assignments + kKeyConfigRows, GetDefaultKeyAssignments()));
    // An untouched slot is saved with 0, the "- None -" entry, in its first row.
    EXPECT_EQ(slots[2].assignments[0], 0);
}

TEST(LauncherSettingsToConfig, ModeAndResolution)
{
    struct Case {
        int32_t mode, width, height;
        // Modes 0 and 1 trade places in the configuration (0 gives 1, 1 gives 0), while 2 stays 2.
        int32_t fullScreen, resolutionType;
    };
    const Case cases[] = {
        {0, 1920, 1080, 1, 5},
        {1, 1280, 720, 0, 0},
        {2, 1366, 768, 2, 2},
        {1, 1024, 768, 0, 1},    // no such render size: the nearest, 1280 x 768
        {1, 3840, 2400, 0, 8},
    };
    for (const Case& c : cases) {
        LauncherSettings settings;
        settings.mode = c.mode;
        settings.screenWidth = c.width;
        settings.screenHeight = c.height;
        CAppConfig config;
        ApplyLauncherSettings(settings, config);
        EXPECT_EQ(config.GetFullScreen(), c.fullScreen) << c.width;
        EXPECT_EQ(config.GetResolutionType(), c.resolutionType) << c.width;
        LauncherSettings preset;
        PresetLauncherSettings(config, preset);
        // The resolution is not compared, since it need not survive the round trip: 1024 x 768 was
        // stored as 1280 x 768.
        EXPECT_EQ(preset.mode, c.mode) << c.width;
    }
}

}  // namespace
