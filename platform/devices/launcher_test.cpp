/*
 * Checks the launcher functions at their boundaries, first on values built in the tests and then
 * against files, a scripted joystick and a GL device. File tests create a TempDataFolder first,
 * and the relative paths used by the launcher then lead into it. The joystick test runs the whole
 * path from backend state through the device poll and the record to the detected input number.
 * That test uses the process-wide input manager, so it must release it before its fake backend
 * goes away.
 */
#include "platform/devices/launcher.h"

#include <gtest/gtest.h>

#include "host/input_fake.h"
#include "host/machineinfo.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "platform/devices/input.h"

namespace {

D3DDISPLAYMODE Mode(uint32_t width, uint32_t height)
{
    // Refresh rate and format are non-zero so that an adapter mode differs from the window-only
    // entry, where both are 0.
    D3DDISPLAYMODE mode{};
    mode.Width = width;
    mode.Height = height;
    mode.RefreshRate = 60;
    mode.Format = D3DFMT_X8R8G8B8;
    return mode;
}

}  // namespace

TEST(Launcher, DetectPressedInput)
{
    struct Case {
        const char* name;
        plx::DeviceInputRecord record;
        int32_t expected;
    };
    const auto with = [](auto set) {
        plx::DeviceInputRecord r;
        set(r);
        return r;
    };
    // In 0x9 bits 0 and 3 are set, so the answer is 3 + 1 = 4 and x = 500 is ignored. With z at
    // -200 and rz at 900 the earlier axis wins although it is smaller: z is k = 2, so 22 + 4 = 26.
    // The slider is k = 6, giving 33 and 34.
    const Case cases[] = {
        {"nothing", {}, 0},
        {"button 1", with([](auto& r) { r.buttons = 1; }), 1},
        {"highest button wins", with([](auto& r) { r.buttons = 0x9; r.x = 500; }), 4},
        {"button 32", with([](auto& r) { r.buttons = 0x80000000u; }), 32},
        {"x positive", with([](auto& r) { r.x = 115; }), 21},
        {"x at the threshold is idle", with([](auto& r) { r.x = 114; r.y = -114; }), 0},
        {"y negative", with([](auto& r) { r.y = -115; }), 24},
        {"first axis in order wins", with([](auto& r) { r.rz = 900; r.z = -200; }), 26},
        {"slider positive", with([](auto& r) { r.slider = 1000; }), 33},
        {"slider negative", with([](auto& r) { r.slider = -1000; }), 34},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DetectPressedInput(&c.record), c.expected) << c.name;
    }
    EXPECT_EQ(DetectPressedInput(nullptr), 0);
    EXPECT_STREQ(GetPadInputName(21), "Axis_X(+)");
    EXPECT_STREQ(GetPadInputName(33), "- None -");  // numbers above 32 show as none
    EXPECT_STREQ(GetPadInputName(-1), "- None -");
}

TEST(Launcher, KeyConfigRoundTripAndMissingKeys)
{
    TempDataFolder folder;
    folder.Write("winsave/_keep", "");
    KeyConfigSlot slots[kKeyConfigSlots];
    slots[0].deviceSelection = 2;
    slots[0].deviceName = "Pad A";
    std::copy(GetDefaultKeyAssignments(), GetDefaultKeyAssignments() + kKeyConfigRows, slots[0].assignments);
    slots[3].assignments[23] = 34;
    slots[3].deviceName.assign(300, 'n');  // a device name holds at most 255 bytes
    ASSERT_TRUE(SaveKeyConfig(slots));
    EXPECT_NE(folder.Read("winsave/_KeyConfig.ini").find("P0_Val00= 24"), std::string::npos);

    KeyConfigSlot loaded[kKeyConfigSlots];
    ASSERT_TRUE(LoadKeyConfig(loaded));
    EXPECT_EQ(loaded[0].deviceSelection, 2);
    EXPECT_EQ(loaded[0].deviceName, "Pad A");
    EXPECT_EQ(loaded[0].assignments[0], 24);
    EXPECT_EQ(loaded[0].assignments[23], 25);
    EXPECT_EQ(loaded[1].deviceSelection, -1);
    EXPECT_EQ(loaded[3].assignments[23], 34);
    EXPECT_EQ(loaded[3].deviceName, std::string(255, 'n'));

    // This file holds only two keys, and loaded still carries the first load's values. Row 5 was
    // 10 and becomes -1, which shows that missing numbers overwrite while missing names do not.
    folder.Write("winsave/_KeyConfig.ini", "[KeyConfig]\r\nP0_Num= 1\r\nP1_Name=Pad B\r\n");
    loaded[2].deviceName = "kept";
    ASSERT_TRUE(LoadKeyConfig(loaded));
    EXPECT_EQ(loaded[0].deviceSelection, 1);
    EXPECT_EQ(loaded[0].assignments[5], -1);  // a missing number reads -1
    EXPECT_EQ(loaded[1].deviceSelection, -1);
    EXPECT_EQ(loaded[1].deviceName, "Pad B");
    EXPECT_EQ(loaded[2].deviceName, "kept");  // a missing name leaves the slot's text

    // The newer folder takes over the relative paths, so the file written above is no longer
    // found.
    TempDataFolder empty;
    loaded[2].deviceSelection = 7;
    EXPECT_FALSE(LoadKeyConfig(loaded));
    EXPECT_EQ(loaded[2].deviceSelection, 7);  // a missing file leaves the slots as they were
}

// A joystick's state reaches the pad page's detection through the device poll: a button, an axis
// beyond the threshold, and a hat, which the detection does not read.
TEST(Launcher, PollFillsJoystickRecordsForDetection)
{
    host::ScopedFakeInputBackend fake;
    const auto joystick = fake->AddJoystick(7, "Stick");
    plx::InputDeviceManager& manager = plx::GetInputDeviceManager();
    ASSERT_TRUE(manager.Initialize(nullptr));
    // Looks the joystick up by name because controllers are listed ahead of joysticks and its
    // number is not fixed. The assertion after the loop stops the test if it was not found.
    unsigned index = 0;
    while (index < manager.DeviceCount() && manager.GetDevice(index)->GetName() != "Stick") ++index;
    ASSERT_LT(index, manager.DeviceCount());

    struct Case {
        const char* name;
        void (*press)(host::JoystickState&);
        int32_t expected;
        uint16_t word;
    };
    const Case cases[] = {
        {"button 3", [](host::JoystickState& s) { s.buttons[2] = 0x80; }, 3, 0xFFFF},
        {"axis Y down", [](host::JoystickState& s) { s.y = -1000; }, 24, 0xFFFF},
        {"hat right", [](host::JoystickState& s) { s.pov[0] = 9000; }, 0, 9000},
        {"released", [](host::JoystickState&) {}, 0, 0xFFFF},
    };
    for (const Case& c : cases) {
        // Each case starts from an idle joystick, so a press cannot carry over. The hat case
        // leaves buttons and axes at rest and shows only in word, where 9000 is 90 degrees, to the
        // right.
        joystick->state = host::JoystickState{};
        c.press(joystick->state);
        plx::PollInputDevices();
        const plx::DeviceInputRecord* record = plx::GetDeviceInputRecord(index);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(DetectPressedInput(record), c.expected) << c.name;
        EXPECT_EQ(record->word, c.word) << c.name;
    }
    manager.Release();
}

TEST(Launcher, KeyConfigAssignmentOutsideTheInputsReadsZero)
{
    TempDataFolder folder;
    // The values sit on both sides of each limit: 34 is the last input and 35 the first refused,
    // while -1 passes as a missing number and -7 does not.
    folder.Write("winsave/_KeyConfig.ini", "[KeyConfig]\r\nP0_Val00= 35\r\nP0_Val01= -7\r\nP0_Val02= 34\r\nP0_Val03= -1\r\n");
    KeyConfigSlot loaded[kKeyConfigSlots];
    ASSERT_TRUE(LoadKeyConfig(loaded));
    EXPECT_EQ(loaded[0].assignments[0], 0);
    EXPECT_EQ(loaded[0].assignments[1], 0);
    EXPECT_EQ(loaded[0].assignments[2], 34);
    EXPECT_EQ(loaded[0].assignments[3], -1);
}

TEST(Launcher, ResolutionList)
{
    // 640 x 400 fails on its height alone and the second 800 x 600 is a repeat, so three entries
    // remain. The stored size 0 x 0 matches none of them, which leaves the choice to the nearest
    // mode.
    const ResolutionList withDefault =
        BuildResolutionList({Mode(640, 400), Mode(800, 600), Mode(800, 600), Mode(1280, 720), Mode(1920, 1080)}, 0, 0);
    EXPECT_EQ(withDefault.texts, (std::vector<std::string>{"800 x 600", "1280 x 720 (default)", "1920 x 1080"}));
    EXPECT_EQ(withDefault.selected, 1);  // nearest to 1280 x 720

    const ResolutionList windowOnly = BuildResolutionList({Mode(1024, 768), Mode(1920, 1080)}, 1920, 1080);
    ASSERT_EQ(windowOnly.texts.size(), 3u);
    EXPECT_EQ(windowOnly.texts[2], "1280 x 720 (Window Mode only)");
    EXPECT_EQ(windowOnly.entries[2].Format, 0);
    EXPECT_EQ(windowOnly.selected, 1);  // the stored resolution
    EXPECT_EQ(BuildResolutionList({Mode(1024, 768), Mode(1920, 1080)}, 1, 1).selected, 0);
    // Equally far from 1280 x 720 (half again as large): the first one is the nearest.
    EXPECT_EQ(BuildResolutionList({Mode(2560, 720), Mode(1280, 1440)}, 0, 0).selected, 0);
}

TEST(Launcher, SystemInfoReport)
{
    SystemInfoProperties p;
    p.adapter = "llvmpipe";
    p.cpu = "cpu0";
    p.vertexShaderMajor = 2;
    const std::string report = BuildSystemInfoReport(p, [](D3DFORMAT format) {
        FormatSupport s;
        s.texture = format == D3DFMT_A8R8G8B8;
        s.renderTarget = format == D3DFMT_A8R8G8B8;
        return s;
    });
    EXPECT_EQ(report.rfind("- SystemInformation -\r\n\r\n", 0), 0u);
    EXPECT_NE(report.find("CPU : cpu0\r\nRAM : \r\n"), std::string::npos);
    EXPECT_NE(report.find("DisplayAdapter : llvmpipe\r\n"), std::string::npos);
    EXPECT_NE(report.find("ShaderModel 3.0 未満のビデオカードです。"), std::string::npos);
    EXPECT_NE(report.find("[TextureFormat  (F)ull,(T)exture,(D)epth,(R)ender]\r\n"), std::string::npos);
    const std::size_t argb = report.find("D3DFMT_A8R8G8B8");
    ASSERT_NE(argb, std::string::npos);
    // The 28 characters are 22 columns of padded name, four marks and the line end.
    EXPECT_EQ(report.substr(argb, 28), "D3DFMT_A8R8G8B8       -T-R\r\n");
    // One line end closes the last format's line and the other is the blank line after the table.
    EXPECT_EQ(report.substr(report.size() - 4), "\r\n\r\n");

    p.vertexShaderMajor = 3;
    EXPECT_EQ(BuildSystemInfoReport(p, nullptr).find("ShaderModel 3.0"), std::string::npos);
}

TEST(Launcher, WritesTheReportFile)
{
    TempDataFolder folder;
    const std::string text = WriteSystemInfoReport();
    EXPECT_EQ(folder.Read("_Sysinfo.txt"), text);
}

TEST(Launcher, MachineFactsFromTheSystemFiles)
{
    EXPECT_EQ(host::OsNameFromOsRelease("NAME=\"X\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    // The key has to match as a whole; one that merely begins with PRETTY_NAME does not count.
    EXPECT_EQ(host::OsNameFromOsRelease("PRETTY_NAME_EXTRA=1\n"), "");
    EXPECT_EQ(host::CpuFromCpuInfo("processor\t: 0\nmodel name\t: Some CPU @ 3.00GHz\nmodel name\t: second\n"),
              "Some CPU @ 3.00GHz");
    // 24682148 / 1024 is about 24103.66, so the result is cut down, not rounded to 24104. MemTotal
    // is found although it is not the first line.
    EXPECT_EQ(host::RamFromMemInfo("MemFree: 1 kB\nMemTotal:       24682148 kB\n"), "24103MB RAM");
    EXPECT_EQ(host::RamFromMemInfo("MemTotal: lots\n"), "");
    EXPECT_EQ(host::RamFromMemInfo(""), "");

    // On this machine the report's operating-system and memory lines are filled.
    const SystemInfoProperties p = ReadSystemInfoProperties();
    EXPECT_FALSE(p.os.empty());
    EXPECT_NE(p.ram.find("MB RAM"), std::string::npos);
}

TEST(Launcher, ReportNamesTheGlDriverOnceADeviceExists)
{
    GlGraphics graphics;
    // The driver strings need a working GL device, so a machine without one skips the test instead
    // of failing it.
    if (!graphics.ok()) {
        GTEST_SKIP() << "no GL device here";
    }
    const SystemInfoProperties p = ReadSystemInfoProperties();
    EXPECT_EQ(p.graphicsApiVersion.rfind("OpenGL ", 0), 0u) << p.graphicsApiVersion;
    EXPECT_FALSE(p.adapter.empty());
    EXPECT_FALSE(p.driverVersion.empty());
    EXPECT_GE(p.maxTextureWidth, 2048);
    EXPECT_GE(p.maxTextureBlendStages, 16);  // GL 3.3 guarantees 16 texture units
    EXPECT_GE(p.maxPointSize, 1);
    EXPECT_NE(BuildSystemInfoReport(p, nullptr).find("DisplayAdapter : " + p.adapter + "\r\n"), std::string::npos);
}
