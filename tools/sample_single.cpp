#include "tools/sample_single.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/pixelcanvas.h"
#include "tools/sample_fighterface.h"
#include "tools/sample_frontend.h"
#include "tools/sample_shapes.h"
#include "tools/sample_story.h"
#include "tools/sampledata.h"

namespace {

std::string Numbered(const char* pattern, int n)
{
    char name[48];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// Rows by number; the rows between are placeholders, so the numbers keep their meaning.
const std::map<int, const char*> kModeRows = {
    {1, "Fight your way through eight opponents to the last one."},
    {2, "Score as many points as you can over the course."},
    {3, "Clear the course in the shortest time."},
    {4, "Win as many fights in a row as your strength lasts."},
    {5, "Practise the moves of this fighter, lesson by lesson."},
    {6, "Back to the character grid."},
    {15, "Close"},
    {17, "Choose"},
    {18, "Decide"},
    {19, "Back"},
    {20, "Buttons"},
    {21, "Colour"},
    {35, "Arcade: not cleared yet"},
    {36, "Arcade: cleared"},
    {37, "Best"},
    {39, "ARCADE"},
    {40, "SCORE"},
    {41, "TIME"},
    {42, "SURVIVAL"},
    {43, "SKILL"},
};

// The pictures of single00.pat, on one 512 x 256 page:
// - the points balloon (0, 0, 176, 96): a white rounded body with a dark rim, a tail at its lower
//   left and "pts" at its right; its eight frames bob it up and down;
// - the balloon's digits (0, 100 + 36 row): ten seven-segment cells of 24 x 36, in three rows of
//   tints (left, centre, right digit) and the plus (240, 100, 20, 20);
// - the mode band (0, 216, 480, 40): a yellow band that fades out to the right between two rims,
//   brighter in each of its three frames;
// - the list's side cursor (480, 216, 32, 40): a chevron pointing left.
// The single-player menu's picture page and the patterns cut from it.
struct SinglePictures {
    PixelCanvas page;
    std::vector<PictureCut> cuts;
};

SinglePictures SingleMenuPictures()
{
    PixelCanvas c(512, 256);
    constexpr uint32_t kRim = 0xFF303848u, kBody = 0xFFFFFFFFu, kInk = 0xFF202840u;
    // The body: an ellipse, rim two pixels wide.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 176; ++x) {
            const float dx = (float(x) - 87.5f) / 88.0f, dy = (float(y) - 39.5f) / 40.0f;
            const float r = dx * dx + dy * dy;
            if (r <= 1.0f) c.px[size_t(y) * 512 + size_t(x)] = r > 0.9f ? kRim : kBody;
        }
    for (int k = 0; k < 16; ++k) c.Fill(36 + k, 76 + k, 16 - k, 1, kBody);  // the tail
    c.Text(124, 44, 18, "pts", kInk);
    for (int row = 0; row < 3; ++row)
        for (int d = 0; d < 10; ++d) c.SevenSegmentDigit(24 * d + 3, 100 + 36 * row + 2, 18, 32, 4, d, kInk);
    // Later rows a shade redder, so the three digits read as one number in steps.
    for (int row = 1; row < 3; ++row) c.Fill(0, 100 + 36 * row + 34, 240, 2, row == 1 ? 0xFF4060C0u : 0xFFC04040u);
    c.Fill(248, 108, 4, 20, kInk);
    c.Fill(240, 116, 20, 4, kInk);
    for (int x = 0; x < 480; ++x) {
        const uint32_t a = uint32_t(255 - x * 255 / 480);
        c.Fill(x, 216, 1, 40, (a * 3 / 4) << 24 | 0xFFE800u);
        c.Fill(x, 216, 1, 2, a << 24 | 0xFFFFFFu);
        c.Fill(x, 254, 1, 2, a << 24 | 0xFFFFFFu);
    }
    for (int y = 0; y < 40; ++y) {
        const int w = 20 - std::abs(y - 20);
        c.Fill(480 + 20 - w, 216 + y, 8, 1, 0xFFFFE800u);
    }
    // The episode list's level light: a warm glow that is brightest in its middle.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 240; ++x) {
            const float dx = (float(x) - 119.5f) / 120.0f, dy = (float(y) - 23.5f) / 24.0f;
            const float r = dx * dx + dy * dy;
            if (r < 1.0f) c.px[size_t(104 + y) * 512 + size_t(268 + x)] = uint32_t((1.0f - r) * 160.0f) << 24 | 0xFFF0B0u;
        }
    // Its head: a gold rule with a diamond in the middle.
    c.Fill(268, 162, 240, 2, 0xFFFFE800u);
    for (int y = 0; y < 8; ++y) {
        const int w = 4 - std::abs(y - 4);
        c.Fill(388 - w, 159 + y, 2 * w, 1, 0xFFFFE800u);
    }
    SinglePictures page{c, {}};
    static constexpr int kBob[8] = {0, -1, -2, -3, -3, -2, -1, 0};
    for (int f = 0; f < 8; ++f) page.cuts.push_back({Numbered("gal_bal%03d", f), 0, 0, 176, 96, -88, -48 + kBob[f]});
    static constexpr const char* kDigitPatterns[3] = {"gal_10_%d", "gal_00_%d", "gal_01_%d"};
    for (int i = 0; i < 3; ++i)
        for (int d = 0; d < 10; ++d)
            page.cuts.push_back({Numbered(kDigitPatterns[i], d), 24 * d, 100 + 36 * i, 24, 36, -44 + 28 * i, -26});
    page.cuts.push_back({"gal_plus00", 240, 100, 20, 20, -70, -18});
    const uint32_t kBandAlpha[3] = {0x60, 0xA0, 0xFF};
    const char* kBands[3] = {"mode_cursor100", "mode_cursor101", "mode_cursor110"};
    for (int i = 0; i < 3; ++i) page.cuts.push_back({kBands[i], 0, 216, 480, 40, 0, 0, kBandAlpha[i] << 24 | 0xFFFFFFu});
    for (int set : {0, 100})
        for (int f = 0; f < 4; ++f)
            page.cuts.push_back({Numbered("mode_cursor_%03d", set + f), 480, 216, 32, 40, -60 + 10 * (set / 100) - 2 * f, -20,
                                 uint32_t(0x80 + 0x20 * f) << 24 | 0xFFFFFFu});
    page.cuts.push_back({"level_head000", 268, 104, 240, 48, -120, -20});
    page.cuts.push_back({"level_head001", 268, 159, 240, 8, -120, -60});
    return page;
}

// The course menu's sheets. The list sheet (720 x 864): the highlight (a bright frame) at v 464
// and one row per course at v 544 + 80 j, its name on a dark band. The side panel sheet (640 x
// 436): per course j at v 96 j a title tab (208 x 32), a rule (640 x 16) and a line that says
// what the course is (512 x 64); the strip (640 x 36) at v 400. The backdrop: 320 x 180, a
// dusk gradient with a floor line.
const char* const kCourseNames[4] = {"ARCADE", "SCORE ATTACK", "TIME ATTACK", "TRAINING"};
const char* const kCourseLines[4] = {"Eight opponents, one after another.", "Every hit scores: go for the top.",
                                     "Beat the course against the clock.", "Train under arcade rules, with a clock."};

std::vector<uint8_t> CourseListSheet()
{
    PixelCanvas c(720, 864);
    c.Fill(0, 464, 720, 80, 0xFFFFE800u);
    c.Fill(4, 468, 712, 72, 0x00000000u);
    for (int j = 0; j < 4; ++j) {
        const int v = 544 + 80 * j;
        c.Fill(8, v + 8, 704, 64, 0xE0203050u);
        c.Fill(8, v + 8, 12, 64, 0xFFFFE800u);
        c.Text(40, v + 22, 36, kCourseNames[j], 0xFFFFFFFFu);
    }
    return c.Tga();
}

std::vector<uint8_t> CourseSideSheet()
{
    PixelCanvas c(640, 436);
    for (int j = 0; j < 4; ++j) {
        const int v = 96 * j;
        c.Fill(0, v, 208, 32, 0xFFFFE800u);
        c.Text(8, v + 6, 20, kCourseNames[j], 0xFF202840u);
        c.Fill(0, v + 38, 640, 4, 0xFFFFE800u);
        c.Fill(0, v + 48, 512, 64 - 16, 0xC0101828u);
        c.Text(12, v + 60, 22, kCourseLines[j], 0xFFFFFFFFu, 500);
    }
    c.Fill(0, 400, 640, 36, 0x80000000u);
    c.Text(12, 406, 22, "Up and down: course   Decide: start   Back: leave", 0xFFFFFFFFu, 620);
    return c.Tga();
}

// The opponents' portraits (the sample fighter in cell 0: a standing figure on a coloured card),
// then the frame round the chosen portrait and the two arrows beside it.
std::vector<uint8_t> CoursePortraitSheet()
{
    PixelCanvas c(1128, 416);
    c.Fill(0, 0, 76, 400, 0xFF283C64u);
    c.Fill(2, 2, 72, 396, 0xFF3C5A8Cu);
    c.Disc(38, 96, 20, 0xFFF0D0B0u);
    c.Fill(22, 118, 32, 150, 0xFFC83C3Cu);
    c.Fill(24, 268, 12, 110, 0xFF202020u);
    c.Fill(40, 268, 12, 110, 0xFF202020u);
    c.Text(6, 380, 14, "Sample", 0xFFFFFFFFu, 64);
    c.Fill(988, 0, 92, 416, 0xFFFFE800u);
    c.Fill(994, 6, 80, 404, 0x00000000u);
    // Each column of an arrow is as high as its distance from the tip allows.
    for (int d = 0; d < 32; ++d) {
        c.Fill(1088 + d, 31 - d, 1, 2 * d + 2, 0xFFFFE800u);       // pointing left: the tip at x 1088
        c.Fill(1119 - d, 64 + 31 - d, 1, 2 * d + 2, 0xFFFFE800u);  // pointing right: the tip at x 1119
    }
    return c.Tga();
}

std::vector<uint8_t> CourseBackdrop()
{
    PixelCanvas c(320, 180);
    for (int y = 0; y < 180; ++y) c.Fill(0, y, 320, 1, 0xFF000000u | uint32_t(16 + y / 6) << 16 | uint32_t(24 + y / 5) << 8 | uint32_t(48 + y / 3));
    c.Fill(0, 150, 320, 2, 0xFF6070A0u);
    return c.Tga();
}

}  // namespace

void AddSingleMenuSampleData(CSampleDataBuilder& data)
{
    std::string text;
    const int last = kModeRows.rbegin()->first;
    for (int row = 0; row <= last; ++row) {
        const auto it = kModeRows.find(row);
        text += it != kModeRows.end() ? it->second : "-";
        text += "\r\n";
    }
    data.AddLooseText("System/str_jp/SingleModeText.csv", text);
    // The secret character (row 24) waits for a clear of the sample fighter; other rows name nobody.
    std::string unlock = "chara";
    for (int c = 0; c < 28; ++c) unlock += "," + std::to_string(c);
    unlock += "\r\n";
    for (int r = 0; r < 28; ++r) {
        unlock += std::to_string(r);
        for (int c = 0; c < 28; ++c) unlock += r == 23 && c == 0 ? ",1" : ",0";
        unlock += "\r\n";
    }
    data.AddLooseText("System/str_jp/CharaUnlockCondition.csv", unlock);
    // Memory episodes of the sample fighter: one open from the start, one behind the first stage
    // cleared, one behind a win over itself, one that waits for the story; a row of a character the
    // save data does not keep is dropped.
    data.AddLooseText("System/str_jp/SingleModeMemoryEpisode.csv",
                      "chara,suffix,title,unlock kind,unlock value,talk variant\r\n"
                      "0,_ep00,The first lesson,2,0,1\r\n"
                      "0,_ep01,After the first stage,0,1,1\r\n"
                      "0,_ep02,Facing the mirror,1,0\r\n"
                      "0,_ep03,Before the story,2,0,0\r\n"
                      "-1,,,,,\r\n"
                      "40,_ep00,Nobody,2,0,1\r\n");
    // The open episode's talk: one page spoken by the fighter, chosen by the episode's talk
    // variant (the branch value the episode scene hands over); it plays with what every talk loads.
    AddStageTalkSampleData(data);
    data.AddLooseText("BattleRes/talk/script/chr000/talk_chr000_ep00.txt",
                      "// The first lesson.\r\n"
                      "\\@OVERRIDE_IF_GOTO_BRANCH@<0>\\@IF_GOTO@<2,0,\"stance\",\"guard\",-1>\r\n"
                      ":\"stance\"\r\nsample\r\nWatch your stance.\\k\r\n\\@RETURN@<>\r\n"
                      ":\"guard\"\r\nsample\r\nKeep your guard up.\\k\r\n");
    // The character grid: seven columns of 100 pixels, four rows of 104 pixels, neighbours
    // wrapping within a row and a column (a column the last row does not reach goes to row 0).
    std::string grid = "; Character grid of the single-player menu.\r\n";
    constexpr int kColumns = 7, kRows = 4;
    for (int i = 0; i < kColumns * kRows; ++i) {
        const int row = i / kColumns, column = i % kColumns;
        const int left = row * kColumns + (column + kColumns - 1) % kColumns;
        const int right = row * kColumns + (column + 1) % kColumns;
        const int up = ((row + kRows - 1) % kRows) * kColumns + column;
        const int down = ((row + 1) % kRows) * kColumns + column;
        char section[400];
        std::snprintf(section, sizeof section,
                      "[%03d]\r\nicon=sp_icon%02d // the icon strip\r\nicon_animation_allpattern=4\r\n"
                      "position_x=%d\r\nposition_y=%d\r\ndelay=%d\r\ncursor_left_icon=%d\r\n"
                      "cursor_right_icon=%d\r\ncursor_up_icon=%d\r\ncursor_down_icon=%d\r\n",
                      i, i, -300 + 100 * column, -170 + 104 * row, 6 + 2 * i, left, right, up, down);
        grid += section;
    }
    data.AddLooseText("grpdat/singleplay/SingleAnim.ini", grid);
    // The grid icons: four frames per entry lighting up, and the grey variant ("h") of a character
    // that cannot be chosen. The sample fighter's cell shows his face and name; a cell the
    // character table holds no fighter for shows an empty place.
    PixelCanvas cells(256, 128, 0);
    const auto cell = [&cells](int u, int shade, bool fighter) {
        cells.Fill(u, 0, 80, 80, 0xFFB0B8C8u);
        cells.Fill(u + 2, 2, 76, 76, fighter ? 0xFF182840u : 0xFF141820u);
        if (!fighter) {
            DrawUnknownFighter(cells, u + 4, 4, 72);
            return;
        }
        DrawSampleFighterFace(cells, u + 12, 2, 56, false, shade);
        cells.Fill(u + 2, 60, 76, 18, shade == 255 ? 0xE02858D0u : 0xE0303030u);
        const int w = PixelCanvas::TextWidth(15, "SAMPLE");
        cells.Text(u + (80 - w) / 2, 61, 15, "SAMPLE", shade == 255 ? 0xFFFFFFFFu : 0xFF909090u, 76);
    };
    cell(0, 255, true);
    cell(80, 110, true);
    cell(160, 255, false);
    std::vector<PictureCut> iconCuts;
    for (int i = 0; i < kColumns * kRows; ++i) {
        const int plain = i == 0 ? 0 : 160, grey = i == 0 ? 80 : 160;
        for (int f = 0; f < 4; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "sp_icon%02d_%03d", i, f);
            const uint32_t alpha = uint32_t(0x60 + 0x33 * f);
            iconCuts.push_back({name, plain, 0, 80, 80, -40, -40, alpha << 24 | 0xFFFFFFu});
            iconCuts.push_back({std::string(name) + "h", grey, 0, 80, 80, -40, -40, alpha << 24 | 0xB0B0B0u});
        }
    }
    std::vector<Shape> icons;
    // The screen around the grid: a light sweep, drifting dust, the name line under the profile
    // (drawn in, swept out towards the mode list and back), the info panel, and the red marker of
    // an unlock condition on its icon's corner, flashing in.
    for (int f = 0; f < 6; ++f)
        icons.push_back({Numbered("sp_bgef%03d", f), 0, -640 + 200 * f, -360, 160, 720, uint32_t(0x30 - 6 * f) << 24 | 0xA0C0FFu});
    for (int f = 0; f < 12; ++f)
        icons.push_back({Numbered("sp_dust%03d", f), 0, -600 + 97 * f, 300 - 40 * (f % 5), 6, 6, 0x80FFFFFFu});
    for (int set = 0; set < 3; ++set)
        for (int f = 0; f < (set == 0 ? 6 : 4); ++f)
            icons.push_back({Numbered("sp_name_line%03d", set * 100 + f), 0, 352, -34, set == 0 ? 280 * (f + 1) / 6 : 280 - 70 * f, 4,
                             0xFFFFE800u});
    icons.push_back({"sp_info000", 0, -620, 300, 560, 40, 0xC0000000u});
    icons.push_back({"single_help000", 0, -640, 310, 1280, 30, 0x80000000u});
    for (int f = 0; f < 4; ++f)
        icons.push_back({Numbered("cursor_sec_%03d", f), 0, 20, -40, 20, 20, uint32_t(0x40 + 0x40 * f - (f == 3)) << 24 | 0xFF4040u});
    // The grid cursor: a frame around the cell, its two glow steps and the flash.
    const uint32_t glow[3] = {0xC0FFE800u, 0x80FFE800u, 0xFFFFFFFFu};
    for (int f = 0; f < 3; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "cursor_0_1p_%03d", f);
        icons.push_back({name, 0, -46, -46, 92, 92, glow[f] & 0x70FFFFFFu});
    }
    // The list's line.
    for (const char* name : {"single_line000", "single_line001", "single_line010"})
        icons.push_back({name, 0, -640, -220, 480, 3, 0xC0FFE800u});
    // One picture page: the menu's pictures on top, the grid cells under them.
    SinglePictures pictures = SingleMenuPictures();
    PixelCanvas page(pictures.page.width, pictures.page.height + cells.height, 0);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const bool menu = y < pictures.page.height;
            const int cy = menu ? y : y - pictures.page.height;
            if (!menu && x >= cells.width) continue;
            page.px[size_t(y) * size_t(page.width) + size_t(x)] =
                menu ? pictures.page.px[size_t(cy) * size_t(pictures.page.width) + size_t(x)]
                     : cells.px[size_t(cy) * size_t(cells.width) + size_t(x)];
        }
    for (PictureCut cut : iconCuts) {
        cut.v += pictures.page.height;
        pictures.cuts.push_back(cut);
    }
    data.AddLoose("grpdat/singleplay/single00.pat", ShapeFile(icons, page, pictures.cuts));
    // The sample fighter's name plate and profile panel on the right of the grid: the entry frames,
    // the change to the mode page and back.
    PixelCanvas plates(512, 256, 0);
    plates.Fill(0, 0, 280, 48, 0xE0203C80u);
    plates.Fill(0, 44, 280, 4, 0xFFFFE800u);
    plates.Text(12, 8, 28, "Sample Fighter", 0xFFFFFFFFu, 260);
    plates.Fill(0, 48, 280, 200, 0xD0182030u);
    const char* const kProfile[] = {"An all-round fighter.",  "Punches high, low and", "in the air, throws up",
                                    "close, hurls fireballs", "and spends half his",   "gauge on Liberate."};
    for (int line = 0; line < 6; ++line) plates.Text(12, 58 + 30 * line, 20, kProfile[line], 0xFFE0E8F0u, 262);
    // The name plate stays; the profile panel is hidden on the mode page, where the records panel
    // takes its place, and fades back in on the way back to the grid.
    std::vector<PictureCut> profile;
    const uint32_t kFadeIn[4] = {0x60, 0x90, 0xC8, 0xFF}, kFadeOut[4] = {0x00, 0x00, 0x00, 0x00};
    for (int first : {0, 100, 200}) {
        for (int f = 0; f < 4; ++f) {
            char name[48];
            const uint32_t plate = first == 0 ? kFadeIn[f] : 0xFF;
            const uint32_t panel = first == 100 ? kFadeOut[f] : kFadeIn[f];
            std::snprintf(name, sizeof name, "sp_name_chr000_%03d", first + f);
            profile.push_back({name, 0, 0, 280, 48, 352, -300, plate << 24 | 0xFFFFFFu});
            std::snprintf(name, sizeof name, "sp_prof_chr000_%03d", first + f);
            profile.push_back({name, 0, 48, 280, 200, 352, -240, panel << 24 | 0xFFFFFFu});
        }
    }
    data.AddLoose("grpdat/singleplay/sp_prof00.pat", ShapeFile({}, plates, profile));
    // The mode list: six top items, each naming its own row of the label strip, and a closing row
    // without its last column that ends the reading.
    data.AddLooseText("System/str_jp/SingleMenuCSText.csv",
                      "text,position,unused,strip,value\r\n"
                      "Arcade,0,,0,0\r\n"
                      "Score attack,1,,1,1\r\n"
                      "Time attack,2,,2,2\r\n"
                      "Survival,3,,3,3\r\n"
                      "Skill training,4,,4,4\r\n"
                      "Back,5,,5,5\r\n"
                      "end,-1,,0\r\n");
    data.AddLoose("grpdat/AcMenu/acmenu_list00.tga", CourseListSheet());
    data.AddLoose("grpdat/AcMenu/acmenu_side00.tga", CourseSideSheet());
    data.AddLoose("grpdat/AcMenu/acmenu_bg00.tga", CourseBackdrop());
    data.AddLoose("grpdat/AcMenu/acmenu_face00.tga", CoursePortraitSheet());
    data.AddLoose("grpdat/singleplay/single_list00.tga", LabelStrip({"Arcade", "Score attack", "Time attack", "Survival", "Skill training", "Back"}));
}
