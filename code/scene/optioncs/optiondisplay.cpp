/*
 * Shows the display settings as rows and keeps the chosen values in the rows until a confirm
 * press. Build appends the resolution texts and loads the current values through the read hook.
 * Update runs the rows every frame, and on a confirm it gathers their indices into one struct for
 * the apply hook. The hooks are a file-wide copy, so they must be installed before a page is built
 * for it to show the real configuration.
 */
#include "code/scene/optioncs/optiondisplay.h"

#include "code/scene/optioncs/optiontexts.h"
#include "code/sceneproc/system/appmovie.h"
#include "code/padinput/padstate.h"

namespace {

enum : int32_t {
    kRowResolution = 0,
    kRowScreenMode,
    kRowVSync,
    kRowAntialias,
    kRowBrightness,
    kRowAspect,
    kRowQuality,
    kRowReset,
};

// The value index of every row is the configuration value itself; nothing is stored per row.
constexpr OptionRowSpec Value(int32_t textRow, int32_t count, int32_t help, int32_t y, int32_t defaultIndex)
{
    return {OptionRowKind::Value, textRow, count, help, y, OptionStore::None, 0, defaultIndex};
}

// The order must match the enum above, because loading and applying address the rows by those
// names. Back comes last, as row 8, and has no name there.
constexpr OptionRowSpec kDisplayRows[] = {
    Value(62, 0, 59, 0, 0),  // resolution texts are the sizes themselves
    Value(63, 3, 60, 32, 0),
    Value(50, 2, 8, 64, 1),
    Value(68, 3, 65, 96, 0),
    Value(70, 10, 67, 128, 4),
    Value(71, 4, 68, 160, 0),
    Value(72, 2, 69, 192, 1),
    {OptionRowKind::Reset, kOptionResetTextRow, 0, 19, 256, OptionStore::None, 0, 0},
    {OptionRowKind::Back, kOptionBackTextRow, 0, 20, 288, OptionStore::None, 0, 0},
};
const OptionPageLayout kDisplayLayout{kDisplayRows, 480, 39, 0, 0, 44, -1};

constexpr const char* kResolutionTexts[] = {"1280 x 720",  "1280 x 768",  "1366 x 768",  "1440 x 864", "1600 x 900",
                                            "1920 x 1080", "1920 x 1152", "2560 x 1440", "3840 x 2160"};

OptionDisplayHooks g_hooks;

}  // namespace

void SetOptionDisplayHooks(const OptionDisplayHooks& hooks)
{
    g_hooks = hooks;
}

COptionDisplay::COptionDisplay() : COptionValuePage(kDisplayLayout) {}

void COptionDisplay::Build()
{
    COptionValuePage::Build();
    // The row starts with no values, so a text's place in the list becomes the resolution type:
    // index 5 is "1920 x 1080".
    for (const char* text : kResolutionTexts) AddRowValue(kRowResolution, text);
    LoadFromSettings();
}

void COptionDisplay::LoadFromSettings()
{
    const OptionDisplayValues v = g_hooks.read != nullptr ? g_hooks.read() : OptionDisplayValues{};
    // A fixed-resolution storefront shows the first screen mode and quality whatever is configured.
    const bool fixed = IsStorefrontFixedResolution();
    SetRowValueIndex(kRowResolution, v.resolutionType);
    SetRowValueIndex(kRowScreenMode, fixed ? 0 : v.fullScreen);
    SetRowValueIndex(kRowVSync, v.vsync);
    SetRowValueIndex(kRowAntialias, v.antialias);
    SetRowValueIndex(kRowBrightness, v.brightness);
    SetRowValueIndex(kRowAspect, v.aspectRatio);
    SetRowValueIndex(kRowQuality, fixed ? 0 : v.characterQualityUp);
}

int32_t COptionDisplay::Update()
{
    if (UpdateRows() == -1) return -1;
    StoreToSettings();
    CPadState pad;
    pad.ReadAll();
    const int32_t row = GetCursorRow();
    // Back lies beyond kRowReset, so confirming it applies nothing.
    if (!pad.IsConfirm(1) || row < kRowResolution || row > kRowReset) return 0;
    // Reset carries on into the code below, so the same press also applies the values it has just
    // put in the rows.
    if (row == kRowReset) ResetToDefaults();
    OptionDisplayValues v;
    v.resolutionType = GetRowValueIndex(kRowResolution);
    v.fullScreen = GetRowValueIndex(kRowScreenMode);
    v.vsync = GetRowValueIndex(kRowVSync);
    v.antialias = GetRowValueIndex(kRowAntialias);
    v.brightness = GetRowValueIndex(kRowBrightness);
    v.aspectRatio = GetRowValueIndex(kRowAspect);
    v.characterQualityUp = GetRowValueIndex(kRowQuality);
    if (g_hooks.apply != nullptr) g_hooks.apply(v);
    return 0;
}
