#include "tools/sample_bgselect.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/fntbuilder.h"
#include "tools/patwriter.h"
#include "tools/sampledata.h"

namespace {

// Sections 00-05 with a gap at 03; section 02 has no "num" and plays track 1; section 04 carries
// a name too wide for the 500-pixel row, so the panel scrolls it.
constexpr const char* kBgmSelect =
    "// The tracks the stage and BGM select panel offers.\r\n"
    "[00]\r\nname = Opening_Theme\r\nnum = 2\r\n"
    "[01]\r\nname = Versus_Plains\r\nnum = 3\r\n"
    "[02]\r\nname = First_Light\r\n"
    "[04]\r\nname = A_Very_Long_Track_Name_That_Keeps_Going_Past_The_Right_Edge_Of_The_Row\r\nnum = 4\r\n"
    "[05]\r\nname = Night_Market\r\nnum = 5\r\n";

// Row 0: the help lines of a fixed panel, a cancellable panel, two unused texts and the online one.
constexpr const char* kHelpText =
    "%DPAD_ON%Select %OK%Decide %SQUARE%Random pool,"
    "%DPAD_ON%Select %OK%Decide %CANCEL%Back %SQUARE%Random pool,"
    "unused,unused,"
    "%DPAD_ON%Select %OK%Decide\r\n";

// The sample character (number 0): three parts over its palette indices with swatches and guide
// points, and eight default custom colours.
constexpr const char* kColorEditInfo =
    "// Colour-edit information of the sample characters.\r\n"
    "coloreditinfo <- {\r\n"
    "  chara00_default = {\r\n"
    "    color00 = [0, 1, 2, 3, 0, 0, 0, 0],\r\n"
    "    color01 = [1, 0, 1, 0, 0, 0, 0, 0],\r\n"
    "    color02 = [2, 3, 0, 1, 0, 0, 0, 0],\r\n"
    "    color03 = [3, 3, 3, 2, 0, 0, 0, 0],\r\n"
    "    color04 = [4, 5, 6, 7, 0, 0, 0, 0],\r\n"
    "    color05 = [5, 4, 7, 6, 0, 0, 0, 0],\r\n"
    "    color06 = [6, 1, 6, 1, 0, 0, 0, 0],\r\n"
    "    color07 = [7, 2, 5, 0, 0, 0, 0, 0],\r\n"
    "  },\r\n"
    "  chara00 = [\r\n"
    "    { ViewNo = [1], Position0 = [0, -120] },\r\n"
    "    { ViewNo = [2, 3], Position0 = [-10, -200, 12, -190], List = [2, 3, 4, 5] },\r\n"
    "    { ViewNo = [6], Position0 = [-20, -80], List_p0 = [6, 7, 8], List_p1 = [6, 7] },\r\n"
    "    { ViewNo = [9], Position0 = [0, -20, 10, -10], Position1 = [5, -40], List = [9, 10, 11] },\r\n"
    "  ],\r\n"
    "};\r\n";

// An image of w x h in one colour with a lighter frame, so cells and their edges show.
std::vector<uint32_t> Framed(int w, int h, uint32_t fill, uint32_t frame)
{
    std::vector<uint32_t> px(size_t(w * h), fill);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) px[size_t(y * w + x)] = frame;
    return px;
}

// The thumbnail sheet: eight 128 x 336 cells in a row, one hue each.
std::vector<uint8_t> ThumbnailSheet()
{
    constexpr int kW = 128 * 8, kH = 336;
    std::vector<uint32_t> px(size_t(kW * kH));
    for (int cell = 0; cell < 8; ++cell) {
        const uint32_t fill = 0xFF000000u | uint32_t(40 + cell * 25) << 16 | uint32_t(200 - cell * 20) << 8 | 0x60u;
        const auto one = Framed(128, kH, fill, 0xFFF0F0F0u);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < 128; ++x) px[size_t(y * kW + cell * 128 + x)] = one[size_t(y * 128 + x)];
    }
    return WriteTga32(kW, kH, px);
}

// A cross in a circle: the excluded mark.
std::vector<uint8_t> ExcludedMark(int size)
{
    std::vector<uint32_t> px(size_t(size * size), 0);
    const int c = size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int dx = x - c, dy = y - c;
            const int r2 = dx * dx + dy * dy;
            const bool ring = r2 <= c * c && r2 >= (c - size / 8) * (c - size / 8);
            const bool cross = std::abs(dx - dy) <= size / 16 || std::abs(dx + dy) <= size / 16;
            if (ring || (cross && r2 <= c * c)) px[size_t(y * size + x)] = 0xFFE03030u;
        }
    return WriteTga32(size, size, px);
}

// The panel's animations: a backdrop, two glowing bands and the four cursor arrows, each a
// pattern of one part in its own colour.
std::vector<uint8_t> StageSelectPat()
{
    CPatWriter w;
    w.AddDefaultRectShape();
    w.AddPage(0, "stsel", 0, 64, 64, Framed(64, 64, 0xFFFFFFFFu, 0xFFC0C0C0u));
    CPaniPart part;
    part.name = "block";
    part.width = part.height = 64;
    part.centreX = part.centreY = 32;
    part.sizeX = part.sizeY = 64;
    w.AddPart(0, part);

    struct Entry {
        std::string name;
        float zoomX, zoomY;
        int32_t x, y;
        uint32_t colour;
    };
    std::vector<Entry> entries = {{"stsel_bg000", 20.0f, 11.25f, 0, 360, 0xC0101828u}};
    for (int i = 0; i < 4; ++i) {
        const uint32_t glow = uint32_t(0x40 + i * 0x20) << 24;
        entries.push_back({"stsel_bg10" + std::to_string(i), 20.0f, 0.5f, 0, 220, glow | 0x3060C0u});
        // The music column: the whole height right of x 756, so every track name, scrolled or cut
        // at the 500-pixel row, stays inside it.
        entries.push_back({"stsel_bg20" + std::to_string(i), 524.0f / 64.0f, 11.25f, 378, 360, glow | 0x203040u});
    }
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        entries.push_back({"stsel_cursor00" + n, 0.5f, 1.0f, -600 - i * 4, 400, 0xFFFFE800u});
        entries.push_back({"stsel_cursor10" + n, 0.5f, 1.0f, -40 + i * 4, 400, 0xFFFFE800u});
        entries.push_back({"bgmsel_cursor00" + n, 1.0f, 0.3f, 378, 300 - i * 4, 0xFFFFE800u});
        entries.push_back({"bgmsel_cursor10" + n, 1.0f, 0.3f, 378, 400 + i * 4, 0xFFFFE800u});
    }
    int index = 0;
    for (const Entry& e : entries) {
        CPaniPattern p;
        p.name = e.name;
        auto pl = std::make_unique<CPaniPlacement>();
        pl->partId = 0;
        pl->zoomX = e.zoomX;
        pl->zoomY = e.zoomY;
        pl->x = e.x;
        pl->y = e.y;
        pl->colour = e.colour;
        pl->filter = 1;
        p.placements[0] = std::move(pl);
        w.AddPattern(index++, p);
    }
    return w.Finish();
}

}  // namespace

void AddBgSelectSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("grpdat/CSel/bgmselect.txt", kBgmSelect);
    data.AddLooseText("System/str_jp/BgSelectHelpText.csv", kHelpText);
    data.AddLooseText("grpdat/coloredit/coloreditinfo.txt", kColorEditInfo);
    // The loader finds a texture by its name plus the image file's extension.
    data.AddLoose("grpdat/CSel/stage_thumb00.tga", ThumbnailSheet());
    data.AddLoose("grpdat/CSel/stage_thumb10.tga", WriteTga32(128, 336, Framed(128, 336, 0xFF303030u, 0xFFFFFFFFu)));
    data.AddLoose("grpdat/CSel/stage_ignore00.tga", ExcludedMark(64));
    data.AddLoose("grpdat/CSel/stage_ignore01.tga", ExcludedMark(32));
    data.AddLoose("grpdat/CSel/stage_select00.pat", StageSelectPat());
}
