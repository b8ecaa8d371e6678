/*
 * Turns raw device, file and driver data into the values and texts a launcher shows. Input numbers
 * tie the pad functions together: detection yields one, the name table gives its text, and the key
 * configuration stores 24 of them for each slot. The report is made in two steps, first gathering
 * properties and then formatting them, with format support passed in as a function so that the
 * text can be built without a device. Nothing here keeps state between calls: slots, lists and
 * properties belong to the caller.
 */
#include "platform/devices/launcher.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/gl_device.h"
#include "host/machineinfo.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/files/inifile.h"
#include "librariesandsdks/dxtools/formats/strformat.h"
#include "platform/devices/input.h"

namespace {

// The position in this table is the input number, which is also what the key configuration file
// stores, so reordering it changes the meaning of saved files. Axis pairs start at 21, positive
// first, to match the arithmetic in DetectPressedInput.
constexpr const char* kInputNames[] = {
    "- None -", "Button01", "Button02", "Button03", "Button04", "Button05", "Button06", "Button07",
    "Button08", "Button09", "Button10", "Button11", "Button12", "Button13", "Button14", "Button15",
    "Button16", "POV_0", "POV_180", "POV_270", "POV_90", "Axis_X(+)", "Axis_X(-)", "Axis_Y(+)",
    "Axis_Y(-)", "Axis_Z(+)", "Axis_Z(-)", "Axis_RX(+)", "Axis_RX(-)", "Axis_RY(+)", "Axis_RY(-)",
    "Axis_RZ(+)", "Axis_RZ(-)", "Slider(+)", "Slider(-)",
};

// The values are indexes into kInputNames: 24 is Axis_Y(-) and 9 is Button09. An input may serve
// several rows, as 24, 23, 22 and 21 do in rows 0-3 and 16-19.
constexpr int32_t kDefaultAssignments[kKeyConfigRows] = {24, 23, 22, 21, 9, 10, 3, 2, 4, 1, 7, 8,
                                                         5, 6, 11, 12, 24, 23, 22, 21, 32, 31, 26, 25};
constexpr int32_t kLauncherAxisThreshold = 114;
constexpr const char* kKeyConfigSection = "KeyConfig";

constexpr D3DFORMAT kReportFormats[] = {
    D3DFMT_R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
    D3DFMT_A4R4G4B4, D3DFMT_R3G3B2, D3DFMT_A8, D3DFMT_A8R3G3B2, D3DFMT_X4R4G4B4, D3DFMT_A2B10G10R10,
    D3DFMT_G16R16, D3DFMT_A8P8, D3DFMT_P8, D3DFMT_L8, D3DFMT_L16, D3DFMT_A8L8, D3DFMT_A4L4, D3DFMT_V8U8,
    D3DFMT_Q8W8V8U8, D3DFMT_V16U16, D3DFMT_Q16W16V16U16, D3DFMT_CxV8U8, D3DFMT_L6V5U5, D3DFMT_X8L8V8U8,
    D3DFMT_A2W10V10U10, D3DFMT_MULTI2_ARGB8, D3DFMT_G8R8_G8B8, D3DFMT_R8G8_B8G8, D3DFMT_DXT1, D3DFMT_DXT2,
    D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5, D3DFMT_UYVY, D3DFMT_YUY2, D3DFMT_D16_LOCKABLE, D3DFMT_D32,
    D3DFMT_D15S1, D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D24X4S4, D3DFMT_D32F_LOCKABLE, D3DFMT_D24FS8, D3DFMT_D16,
    D3DFMT_VERTEXDATA, D3DFMT_INDEX16, D3DFMT_INDEX32, D3DFMT_R16F, D3DFMT_G16R16F, D3DFMT_A16B16G16R16F,
    D3DFMT_R32F, D3DFMT_G32R32F, D3DFMT_A32B32G32R32F,
};
// Catches an entry lost or added by mistake, but not a changed order, which would reorder the
// report's lines.
static_assert(std::size(kReportFormats) == 55);

}  // namespace

int32_t DetectPressedInput(const plx::DeviceInputRecord* record)
{
    if (record == nullptr) {
        return 0;
    }
    if (record->buttons != 0) {
        // For 0x9 there are 28 leading zeros, and 32 - 28 gives 4 for bit 3. A pressed button
        // returns here, so the axes are looked at only when no button is down.
        return 32 - std::countl_zero(record->buttons);  // highest set bit number + 1
    }
    const int32_t axes[7] = {record->x, record->y, record->z, record->rx, record->ry, record->rz, record->slider};
    for (int32_t k = 0; k < 7; ++k) {
        // Widened to 64 bits first because the absolute value of the lowest int32_t does not fit
        // in 32 bits. The comparison is strict: 114 is idle and 115 counts.
        if (std::abs(static_cast<int64_t>(axes[k])) > kLauncherAxisThreshold) {
            // The array order must match the name table: y is k = 1, so -115 gives 22 + 2 = 24,
            // Axis_Y(-).
            return axes[k] > 0 ? 21 + 2 * k : 22 + 2 * k;
        }
    }
    return 0;
}

const char* GetPadInputName(int32_t input)
{
    return input >= 0 && input <= 32 ? kInputNames[input] : kInputNames[0];
}

const int32_t* GetDefaultKeyAssignments()
{
    return kDefaultAssignments;
}

bool LoadKeyConfig(KeyConfigSlot (&slots)[kKeyConfigSlots])
{
    CIniFile ini;
    // This return comes before any slot is touched, which is what lets a caller keep its current
    // values when there is no file.
    if (!ini.Load(kKeyConfigFile)) {
        return false;
    }
    for (int32_t n = 0; n < kKeyConfigSlots; ++n) {
        KeyConfigSlot& slot = slots[n];
        slot.deviceSelection = ini.GetInt(kKeyConfigSection, StrFormat("P%01d_Num", n).c_str(), -1);
        // The name is read into the slot's own text, which a missing key leaves as it was.
        slot.deviceName = ini.GetString(kKeyConfigSection, StrFormat("P%01d_Name", n).c_str(), slot.deviceName);
        if (slot.deviceName.size() > 255) {
            slot.deviceName.resize(255);
        }
        for (int32_t v = 0; v < kKeyConfigRows; ++v) {
            const std::string key = StrFormat("P%01d_Val%02d", n, v);
            int32_t input = ini.GetInt(kKeyConfigSection, key.c_str(), -1);
            // -1 is a missing number; anything else outside the page's 35 input entries is refused.
            if (input != -1 && (input < 0 || input >= int32_t(std::size(kInputNames)))) {
                LogDataError("LoadKeyConfig", __LINE__, "%s: input %d is not one of 0-34, read as 0", key.c_str(), input);
                input = 0;
            }
            slot.assignments[v] = input;
        }
    }
    return true;
}

bool SaveKeyConfig(const KeyConfigSlot (&slots)[kKeyConfigSlots])
{
    // The pad page may be the first to write into the save folder.
    CreateDirectoryPath("./winsave");
    CIniFile ini;
    if (!ini.OpenForWrite(kKeyConfigFile)) {
        return false;
    }
    // All keys in one write: the file is read once, its other lines kept, and replaced in one step.
    std::vector<IniValue> values;
    // Writes the same key names that LoadKeyConfig reads, 26 values for each slot. The name goes
    // out at full length; the cut to 255 bytes happens on loading.
    for (int32_t n = 0; n < kKeyConfigSlots; ++n) {
        const KeyConfigSlot& slot = slots[n];
        values.push_back({kKeyConfigSection, StrFormat("P%01d_Num", n), CIniFile::FormatInt(slot.deviceSelection)});
        values.push_back({kKeyConfigSection, StrFormat("P%01d_Name", n), slot.deviceName});
        for (int32_t v = 0; v < kKeyConfigRows; ++v) {
            values.push_back({kKeyConfigSection, StrFormat("P%01d_Val%02d", n, v), CIniFile::FormatInt(slot.assignments[v])});
        }
    }
    return ini.WriteValues(values) != 0;
}

ResolutionList BuildResolutionList(const std::vector<D3DDISPLAYMODE>& modes, int32_t storedWidth, int32_t storedHeight)
{
    ResolutionList list;
    bool has720p = false;
    for (const D3DDISPLAYMODE& mode : modes) {
        if (mode.Width < 640 || mode.Height < 480) {
            continue;
        }
        bool seen = false;
        for (const D3DDISPLAYMODE& entry : list.entries) {
            seen = seen || (entry.Width == mode.Width && entry.Height == mode.Height);
        }
        // The first mode of a size wins, so its refresh rate and format are the ones kept in
        // entries. Texts and entries grow together and share one index.
        if (seen) {
            continue;
        }
        const bool is720p = mode.Width == 1280 && mode.Height == 720;
        has720p = has720p || is720p;
        list.texts.push_back(StrFormat("%d x %d", mode.Width, mode.Height) + (is720p ? " (default)" : ""));
        list.entries.push_back(mode);
    }
    int32_t nearest = -1;
    double best = 0.0;
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        // The score is how far the mean of the two size ratios is from 1. For 1024 x 768 it is
        // (1.067 + 0.8) / 2 - 1, about 0.067; for 1920 x 1080 it is 0.5, so the first is nearer.
        // Equal scores keep the earlier mode.
        const double score = std::fabs((list.entries[i].Height / 720.0 + list.entries[i].Width / 1280.0) / 2.0 - 1.0);
        if (nearest < 0 || score < best) {
            nearest = static_cast<int32_t>(i);
            best = score;
        }
    }
    // Added only after the nearest mode is chosen, since its score of 0 would otherwise always
    // win. It can still be selected through the stored size. With no usable mode and no match,
    // selected stays -1.
    if (!has720p) {
        list.texts.push_back("1280 x 720 (Window Mode only)");
        D3DDISPLAYMODE windowOnly{};
        windowOnly.Width = 1280;
        windowOnly.Height = 720;
        list.entries.push_back(windowOnly);
    }
    list.selected = nearest;
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        if (static_cast<int32_t>(list.entries[i].Width) == storedWidth &&
            static_cast<int32_t>(list.entries[i].Height) == storedHeight) {
            list.selected = static_cast<int32_t>(i);
            break;
        }
    }
    return list;
}

void AppendTextureFormatTable(std::string& text, const FormatSupportQuery& query)
{
    text += "[TextureFormat  (F)ull,(T)exture,(D)epth,(R)ender]\r\n";
    for (const D3DFORMAT format : kReportFormats) {
        const std::size_t lineStart = text.size();
        const char* name = GetFormatName(format);
        text += name != nullptr ? name : "";
        text += "  ";
        // Measured from lineStart because text already holds earlier lines. D3DFMT_A8R8G8B8 and
        // two spaces make 17 characters, so 5 more are added; a longer name is not cut.
        if (text.size() - lineStart < 22) {
            text.append(22 - (text.size() - lineStart), ' ');
        }
        // Calling an empty std::function throws, so without a query each format is shown as
        // "----".
        const FormatSupport support = query ? query(format) : FormatSupport{};
        text += support.fullScreen ? "F" : "-";
        text += support.texture ? "T" : "-";
        text += support.depth ? "D" : "-";
        text += support.renderTarget ? "R" : "-";
        text += "\r\n";
    }
    text += "\r\n";
}

std::string BuildSystemInfoReport(const SystemInfoProperties& p, const FormatSupportQuery& query)
{
    std::string text;
    const auto line = [&text](const std::string& s) { text += s + "\r\n"; };
    line("- SystemInformation -");
    line("");
    line(p.manufacturer);
    line(p.model);
    line("");
    line(p.os);
    line("");
    line("CPU : " + p.cpu);
    line("RAM : " + p.ram);
    line("");
    line("DisplayMode : " + p.displayMode);
    line("DirectX Version : " + p.graphicsApiVersion);
    line("");
    line("DisplayAdapter : " + p.adapter);
    line("VRAM : " + p.vram);
    line("Driver Version : " + p.driverVersion);
    line("");
    // The default major version is 0, so the notice also appears when no device has filled in the
    // shader fields.
    if (p.vertexShaderMajor < 3) {
        const std::string marks = [] {
            std::string s;
            for (int i = 0; i < 23; ++i) s += "※";
            return s;
        }();
        line(marks);
        line(marks);
        line("");
        line("ShaderModel 3.0 未満のビデオカードです。");
        line("");
        line(marks);
        line(marks);
    }
    line(StrFormat("VertexShader %d.%d", p.vertexShaderMajor, p.vertexShaderMinor));
    line(StrFormat("PixelShader %d.%d", p.pixelShaderMajor, p.pixelShaderMinor));
    line(StrFormat("MaxTextureSize : %dx%d", p.maxTextureWidth, p.maxTextureHeight));
    line(StrFormat("MaxTextureBlendStages : %d", p.maxTextureBlendStages));
    line(StrFormat("MaxPointSize : %d", p.maxPointSize));
    line(StrFormat("MaxPrimitiveCount : %d", p.maxPrimitiveCount));
    line("");
    AppendTextureFormatTable(text, query);
    return text;
}

SystemInfoProperties ReadSystemInfoProperties()
{
    SystemInfoProperties p;
    const host::MachineInfo machine = host::ReadMachineInfo();
    p.manufacturer = machine.manufacturer;
    p.model = machine.model;
    p.os = machine.os;
    p.cpu = machine.cpu;
    p.ram = machine.ram;
    // The graphics API lines name the GL driver the device runs on.
    const plx::GlDriverStrings driver = plx::GetGlDriverStrings();
    // Without a driver version these fields keep their empty or zero defaults, and the report then
    // prints the labels with nothing or 0 behind them.
    if (driver.majorVersion > 0) {
        p.graphicsApiVersion = StrFormat("OpenGL %d.%d (GLSL %s)", driver.majorVersion, driver.minorVersion,
                                      driver.shadingLanguage.c_str());
        p.adapter = driver.renderer;
        p.driverVersion = driver.vendor + " " + driver.version;
        p.maxTextureWidth = p.maxTextureHeight = driver.maxTextureSize;
        p.maxTextureBlendStages = driver.textureUnits;
        p.maxPointSize = driver.maxPointSize;
        if (driver.videoMemoryMegabytes > 0) p.vram = StrFormat("%d MB", driver.videoMemoryMegabytes);
    }
    CDxGraphicsDevice* device = GetGraphicsDevice();
    if (device != nullptr && device->hasDirect3D) {
        // The GL renderer name set above takes precedence; the device's own description only fills
        // the gap.
        if (p.adapter.empty()) {
            p.adapter = device->adapterDescription;
        }
        const D3DDISPLAYMODE& mode = device->displayModes.current;
        if (mode.Width != 0) {
            p.displayMode = StrFormat("%u x %u (%d bit) (%uHz)", mode.Width, mode.Height,
                                   GetFormatBits(mode.Format), mode.RefreshRate);
        }
        // The device runs the system's shaders as its own programs: shader model 3.0 level.
        p.vertexShaderMajor = p.pixelShaderMajor = 3;
    }
    return p;
}

FormatSupport QueryDeviceFormatSupport(D3DFORMAT format)
{
    const D3DFORMAT display = GetDisplayFormat();
    FormatSupport support;
    support.fullScreen = CheckFullScreenFormat(format) != 0;
    support.texture = CheckTextureFormat(display, format) != 0;
    support.depth = CheckDepthStencilFormat(display, format) != 0;
    support.renderTarget = CheckRenderTargetTextureFormat(display, format) != 0;
    return support;
}

std::string WriteSystemInfoReport()
{
    const std::string text = BuildSystemInfoReport(ReadSystemInfoProperties(), QueryDeviceFormatSupport);
    CDxFile file;
    if (file.OpenWrite("./_Sysinfo.txt")) {
        file.Write(text.data(), static_cast<uint32_t>(text.size()));
        file.Close();
    }
    return text;
}
