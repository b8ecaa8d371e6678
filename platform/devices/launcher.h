// What the launcher offers on this platform: the pressed-input detection and the key configuration
// file of its pad page ("./winsave/_KeyConfig.ini"), its resolution list, and the system information
// report ("./_Sysinfo.txt") filled from what the graphics layer can tell.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/graphics/d3d_tools.h"

namespace plx {
struct DeviceInputRecord;
}

// The input number of the pad page for a device input record (0 = none, also for null): the
// highest pressed button + 1, else the first axis beyond 114 (21 + 2k positive, 22 + 2k otherwise).
int32_t DetectPressedInput(const plx::DeviceInputRecord* record);
// "- None -", "Button01".."Button16", "POV_0", ..., "Slider(-)"; numbers outside 0-34 (and above
// 32, as the page lists them) read "- None -".
const char* GetPadInputName(int32_t input);

constexpr int32_t kKeyConfigSlots = 4;
constexpr int32_t kKeyConfigRows = 24;
struct KeyConfigSlot {
    int32_t deviceSelection = -1;
    std::string deviceName;
    int32_t assignments[kKeyConfigRows] = {};
};
constexpr const char* kKeyConfigFile = "./winsave/_KeyConfig.ini";
// The default assignments of rows 0-23.
const int32_t* GetDefaultKeyAssignments();
// Reads the four slots; a missing file leaves them as they were, a missing number reads -1, an
// assignment outside the inputs 0-34 reads 0 (logged), a missing name leaves the slot's name and a
// name is cut to 255 bytes.
bool LoadKeyConfig(KeyConfigSlot (&slots)[kKeyConfigSlots]);
bool SaveKeyConfig(const KeyConfigSlot (&slots)[kKeyConfigSlots]);

// The resolution list: modes of at least 640 x 480, each size once; "(default)" after 1280 x 720;
// a window-only 1280 x 720 entry {1280, 720, 0, 0} when the adapter has no such mode.
struct ResolutionList {
    std::vector<std::string> texts;
    std::vector<D3DDISPLAYMODE> entries;
    int32_t selected = -1;
};
ResolutionList BuildResolutionList(const std::vector<D3DDISPLAYMODE>& modes, int32_t storedWidth, int32_t storedHeight);

// What the report says of the machine and the device; a value that cannot be read stays empty.
struct SystemInfoProperties {
    std::string manufacturer, model, os, cpu, ram, displayMode, graphicsApiVersion, adapter, vram, driverVersion;
    int32_t vertexShaderMajor = 0, vertexShaderMinor = 0, pixelShaderMajor = 0, pixelShaderMinor = 0;
    int32_t maxTextureWidth = 0, maxTextureHeight = 0, maxTextureBlendStages = 0, maxPointSize = 0,
            maxPrimitiveCount = 0;
};
// Support of one format: full screen, texture, depth-stencil, render target.
struct FormatSupport {
    bool fullScreen = false, texture = false, depth = false, renderTarget = false;
};
using FormatSupportQuery = std::function<FormatSupport(D3DFORMAT format)>;
// The 55 formats of the table in order, each "name  " padded to 22 columns and "FTDR" or "-".
void AppendTextureFormatTable(std::string& text, const FormatSupportQuery& query);
std::string BuildSystemInfoReport(const SystemInfoProperties& properties, const FormatSupportQuery& query);
// The properties and format support this platform can tell through the graphics layer.
SystemInfoProperties ReadSystemInfoProperties();
FormatSupport QueryDeviceFormatSupport(D3DFORMAT format);
// Builds the report and writes it to "./_Sysinfo.txt" (created anew); the text is returned also
// when the file cannot be written.
std::string WriteSystemInfoReport();
