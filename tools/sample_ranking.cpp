/*
 * Paints the ranking screen's sample pictures with simple fills and seven-segment digits, and
 * builds its background animation from coloured rectangles. The picture helpers each draw on their
 * own canvas and return it as TGA bytes; BackgroundFile collects shapes and has ShapeFile turn
 * them into an animation. AddRankingSampleData calls them with the sizes and colours of each file
 * and stores the results.
 */
#include "tools/sample_ranking.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/pixelcanvas.h"
#include "tools/sample_shapes.h"
#include "tools/sampledata.h"

namespace {

// Character cells of 48 x 40 from code 32 on: digits as seven-segment figures, the other codes as
// a pattern of their bits; then the digit strip at y 440.
std::vector<uint8_t> FontTexture()
{
    PixelCanvas c(512, 512);
    constexpr uint32_t kInk = 0xFFF8F8F8u;
    // Ten cells to a row, counted from code 32, whose own cell stays blank. '0' is code 48, so n
    // is 16 and its cell starts at (288, 40). The last code, 130, ends at y 400, clear of the
    // digit strip.
    for (int code = 33; code <= 130; ++code) {
        const int n = code - 32, x = 48 * (n % 10), y = 40 * (n / 10);
        if (code >= '0' && code <= '9') {
            c.SevenSegmentDigit(x + 12, y + 6, 24, 28, 3, code - '0', kInk);
        } else {
            // Bits 0 to 3 form the upper row of boxes and bits 4 to 7 the lower. 'A' is 65, bits 0
            // and 6, so it gets the first box above and the third below.
            for (int bit = 0; bit < 8; ++bit)
                if ((code >> bit) & 1) c.Fill(x + 6 + 9 * (bit % 4), y + 8 + 14 * (bit / 4), 7, 10, kInk);
        }
    }
    for (int d = 0; d < 10; ++d) c.SevenSegmentDigit(24 * d + 4, 444, 16, 24, 2, d, kInk);
    c.Fill(24 * 11 + 9, 462, 6, 6, kInk);                 // the point
    c.Fill(24 * 12 + 4, 446, 6, 6, kInk);                 // the percent sign
    c.Fill(24 * 12 + 14, 462, 6, 6, kInk);
    for (int i = 0; i < 16; ++i) c.Fill(24 * 12 + 4 + i, 466 - i, 2, 2, kInk);
    c.Fill(24 * 13 + 4, 450, 40, 12, 0xFFF0C040u);  // the count label
    return c.Tga();
}

// A page title: the caption strip (0, 0, 1024 x 64), its second piece at (640, 64) and the row
// band at (0, 96, 640 x 32), in the page's colour.
std::vector<uint8_t> TitleTexture(int page)
{
    // Over pages 0 to 7 red rises from 40 to 215 and green falls from 200 to 60. From page 9 on
    // red would no longer fit its byte.
    const uint32_t colour = 0xFF000000u | uint32_t(40 + 25 * page) << 16 | uint32_t(200 - 20 * page) << 8 | 0xB0u;
    PixelCanvas c(1024, 128);
    c.Fill(0, 8, 700, 48, colour);
    // Page n shows n + 1 white squares, which tells the titles apart without text.
    for (int i = 0; i <= page; ++i) c.Fill(24 + 40 * i, 20, 24, 24, 0xFFFFFFFFu);
    c.Fill(640, 72, 384, 48, colour);
    // Same colour with alpha 0x80, so the band is half transparent.
    c.Fill(0, 96, 640, 32, (colour & 0x00FFFFFFu) | 0x80000000u);
    return c.Tga();
}

std::vector<uint8_t> Board(int width, int height, uint32_t colour)
{
    PixelCanvas c(width, height, colour);
    c.Fill(0, 0, width, 2, 0xFFFFFFFFu);
    c.Fill(0, height - 2, width, 2, 0xFF404040u);
    return c.Tga();
}

std::vector<uint8_t> RankingPicture(int width, int height, uint32_t colour)
{
    PixelCanvas c(width, height, 0);
    // The block is at most four heights wide: 184 pixels on a 512 x 48 picture, 56 on a 64 x 32
    // one. The rest stays transparent.
    c.Fill(4, 4, std::min(width, 4 * height) - 8, height - 8, colour);
    return c.Tga();
}

std::vector<uint8_t> BackgroundFile()
{
    // Makes 24 backgrounds, 4 dark strips and 12 noise lines. The colour step is small enough that
    // even the 24th background carries nothing from one colour byte into the next.
    std::vector<Shape> shapes;
    const char* parts[4] = {"a", "b", "c", "d"};
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 6; ++i)
            shapes.push_back({std::string("bg_") + parts[p] + "00" + std::to_string(i), 0, -640, -360, 1280, 720,
                              0xFF102030u + uint32_t(p * 6 + i) * 0x00020103u});
    for (int i = 0; i < 4; ++i) shapes.push_back({"cinesco_0" + std::to_string(i), 0, -640, -360 + 4 * i, 1280, 60, 0xE0000000u});
    const char* noise[5] = {"a", "b", "c", "d", "e"};
    for (int n = 0; n < 5; ++n)
        for (int i = 0; i < (n == 4 ? 4 : 2); ++i)
            shapes.push_back({std::string("noise_") + noise[n] + "0" + std::to_string(i), 0, -640, -360 + 140 * n + 20 * i, 1280, 6,
                              0x60FFFFFFu});
    return ShapeFile(shapes);
}

}  // namespace

void AddRankingSampleData(CSampleDataBuilder& data)
{
    data.AddLoose("grpdat/Ranking/name_font00.tga", FontTexture());
    // The name appends the page number to "rank_t00", which gives three digits as long as there
    // are no more than ten pages.
    for (int page = 0; page < 8; ++page)
        data.AddLoose("grpdat/Ranking/rank_t00" + std::to_string(page) + ".tga", TitleTexture(page));
    data.AddLoose("grpdat/Ranking/score_Board00.tga", Board(896, 48, 0x90203050u));
    data.AddLoose("grpdat/Ranking/diagram_Board00.tga", Board(1120, 32, 0x90304020u));
    data.AddLoose("grpdat/Ranking/rank_BG00.pat", BackgroundFile());
    data.AddLoose("grpdat/Ranking/score_face/score_face_sample.tga", RankingPicture(512, 48, 0xFFC06040u));
    data.AddLoose("grpdat/Ranking/rip_face/rip_face_sample.tga", RankingPicture(512, 48, 0xFF40A0C0u));
    data.AddLoose("grpdat/Ranking/diagram_face/diagram_sample_00.tga", RankingPicture(392, 32, 0xFFA0C040u));
    data.AddLoose("grpdat/Ranking/diagram_face/diagram_sample_01.tga", RankingPicture(64, 32, 0xFFE0E040u));
}
