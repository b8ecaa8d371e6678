#include "tools/sample_acresult.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tools/pixelcanvas.h"
#include "tools/sampledata.h"

namespace {

// The result screen's script: it counts its frames and the rank stamp's pulse (a beat every 30
// frames once the totals are shown); the panels themselves are drawn by the scene.
constexpr const char* kResultScript = R"(// The result screen's presentation.
Scene_WinDemoFunc <- {
    frame = 0,
    pulse = 0,
    rendered = 0,
    finalized = 0,
    Initialize = function() {
        Scene_WinDemoFunc.frame = 0;
        Scene_WinDemoFunc.pulse = 0;
        Scene_WinDemoFunc.rendered = 0;
        Scene_WinDemoFunc.finalized = 0;
    },
    Update = function() {
        Scene_WinDemoFunc.frame += 1;
        if (Scene_WinDemoFunc.frame >= 220 && (Scene_WinDemoFunc.frame - 220) % 30 == 0) Scene_WinDemoFunc.pulse += 1;
    },
    Render = function() { Scene_WinDemoFunc.rendered += 1; },
    Finalize = function() { Scene_WinDemoFunc.finalized = 1; },
};
)";

// The number sheet: 32 x 48 cells; '0'-'7' on the first row, then '8', '9', the seconds mark '"',
// the minutes mark ''', the comma and a dash for every other character.
std::vector<uint8_t> NumberSheet()
{
    constexpr uint32_t kInk = 0xFFFFFFFFu;
    PixelCanvas c(256, 96);
    for (int d = 0; d < 8; ++d) c.SevenSegmentDigit(32 * d + 6, 6, 20, 36, 4, d, kInk);
    c.SevenSegmentDigit(6, 54, 20, 36, 4, 8, kInk);
    c.SevenSegmentDigit(38, 54, 20, 36, 4, 9, kInk);
    c.Fill(64 + 8, 54, 4, 12, kInk);   // "
    c.Fill(64 + 18, 54, 4, 12, kInk);
    c.Fill(96 + 14, 54, 4, 12, kInk);  // '
    c.Fill(128 + 12, 48 + 36, 6, 8, kInk);  // ,
    c.Fill(160 + 6, 48 + 22, 20, 4, kInk);  // -
    return c.Tga();
}

// An icon sheet: 48 x 48 cells, ten a row, one per character number, each a framed tile of its
// own shade.
std::vector<uint8_t> IconSheet(uint32_t frame)
{
    PixelCanvas c(480, 144);
    for (int n = 0; n < 30; ++n) {
        const int x = 48 * (n % 10), y = 48 * (n / 10);
        const uint32_t shade = 0xFF000000u | uint32_t(40 + 7 * n) << 16 | uint32_t(90 + 5 * n) << 8 | uint32_t(160 - 3 * n);
        c.Fill(x + 2, y + 2, 44, 44, frame);
        c.Fill(x + 6, y + 6, 36, 36, shade);
    }
    return c.Tga();
}

// The sample fighter's mode face: a 512 x 512 portrait plate, head and shoulders in flat shapes.
std::vector<uint8_t> Face()
{
    PixelCanvas c(512, 512);
    c.Fill(96, 320, 320, 192, 0xFF3050A0u);
    c.Fill(176, 96, 160, 200, 0xFFE0B090u);
    c.Fill(168, 72, 176, 48, 0xFF403020u);
    c.Fill(216, 180, 20, 12, 0xFF202020u);
    c.Fill(276, 180, 20, 12, 0xFF202020u);
    c.Fill(236, 250, 40, 6, 0xFF803030u);
    return c.Tga();
}

}  // namespace

void AddAcResultSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("grpdat/BattleResult/result_demo.txt", kResultScript);
    data.AddLoose("grpdat/BattleResult/result_m00.tga", NumberSheet());
    data.AddLoose("grpdat/BattleResult/result_icon00.tga", IconSheet(0xFFE0E0E0u));
    data.AddLoose("grpdat/BattleResult/result_icon01.tga", IconSheet(0xFFE0C040u));
    data.AddLoose("grpdat/AcMenu/face/mode_sample00.tga", Face());
}
