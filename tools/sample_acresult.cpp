#include "tools/sample_acresult.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tools/fntbuilder.h"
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

struct Canvas {
    int width, height;
    std::vector<uint32_t> px;
    Canvas(int w, int h, uint32_t fill = 0) : width(w), height(h), px(size_t(w) * size_t(h), fill) {}
    void Fill(int x, int y, int w, int h, uint32_t colour)
    {
        for (int yy = std::max(0, y); yy < y + h && yy < height; ++yy)
            for (int xx = std::max(0, x); xx < x + w && xx < width; ++xx) px[size_t(yy) * size_t(width) + size_t(xx)] = colour;
    }
};

// Seven-segment figures: segments a-g as bits 0-6.
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void Digit(Canvas& c, int x, int y, int digit, uint32_t ink)
{
    const int w = 20, h = 36, t = 4, mid = y + h / 2;
    const uint8_t s = kSegments[digit];
    if (s & 0x01) c.Fill(x, y, w, t, ink);
    if (s & 0x02) c.Fill(x + w - t, y, t, h / 2, ink);
    if (s & 0x04) c.Fill(x + w - t, mid, t, h / 2, ink);
    if (s & 0x08) c.Fill(x, y + h - t, w, t, ink);
    if (s & 0x10) c.Fill(x, mid, t, h / 2, ink);
    if (s & 0x20) c.Fill(x, y, t, h / 2, ink);
    if (s & 0x40) c.Fill(x, mid - t / 2, w, t, ink);
}

// The number sheet: 32 x 48 cells; '0'-'7' on the first row, then '8', '9', the seconds mark '"',
// the minutes mark ''', the comma and a dash for every other character.
std::vector<uint8_t> NumberSheet()
{
    constexpr uint32_t kInk = 0xFFFFFFFFu;
    Canvas c(256, 96);
    for (int d = 0; d < 8; ++d) Digit(c, 32 * d + 6, 6, d, kInk);
    Digit(c, 6, 54, 8, kInk);
    Digit(c, 38, 54, 9, kInk);
    c.Fill(64 + 8, 54, 4, 12, kInk);   // "
    c.Fill(64 + 18, 54, 4, 12, kInk);
    c.Fill(96 + 14, 54, 4, 12, kInk);  // '
    c.Fill(128 + 12, 48 + 36, 6, 8, kInk);  // ,
    c.Fill(160 + 6, 48 + 22, 20, 4, kInk);  // -
    return WriteTga32(c.width, c.height, c.px);
}

// An icon sheet: 48 x 48 cells, ten a row, one per character number, each a framed tile of its
// own shade.
std::vector<uint8_t> IconSheet(uint32_t frame)
{
    Canvas c(480, 144);
    for (int n = 0; n < 30; ++n) {
        const int x = 48 * (n % 10), y = 48 * (n / 10);
        const uint32_t shade = 0xFF000000u | uint32_t(40 + 7 * n) << 16 | uint32_t(90 + 5 * n) << 8 | uint32_t(160 - 3 * n);
        c.Fill(x + 2, y + 2, 44, 44, frame);
        c.Fill(x + 6, y + 6, 36, 36, shade);
    }
    return WriteTga32(c.width, c.height, c.px);
}

// The sample fighter's mode face: a 512 x 512 portrait plate, head and shoulders in flat shapes.
std::vector<uint8_t> Face()
{
    Canvas c(512, 512);
    c.Fill(96, 320, 320, 192, 0xFF3050A0u);
    c.Fill(176, 96, 160, 200, 0xFFE0B090u);
    c.Fill(168, 72, 176, 48, 0xFF403020u);
    c.Fill(216, 180, 20, 12, 0xFF202020u);
    c.Fill(276, 180, 20, 12, 0xFF202020u);
    c.Fill(236, 250, 40, 6, 0xFF803030u);
    return WriteTga32(c.width, c.height, c.px);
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
