#include "tools/sample_single.h"

#include <cstdio>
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
    const auto Numbered = [](const char* pattern, int n) {
        char name[48];
        std::snprintf(name, sizeof name, pattern, n);
        return std::string(name);
    };
    // The screen around the grid: a light sweep, drifting dust, the name line under the profile panel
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
    // The mode list: the band under the item the page opened on (faint at rest), the list's two
    // side cursors and its line.
    const std::pair<const char*, uint32_t> bands[] = {{"mode_cursor100", 0x10u}, {"mode_cursor101", 0x30u}, {"mode_cursor110", 0x50u}};
    for (const auto& [name, alpha] : bands) icons.push_back({name, 0, 0, 0, 480, 40, alpha << 24 | 0xFFE800u});
    for (int set : {0, 100})
        for (int f = 0; f < 4; ++f)
            icons.push_back({Numbered("mode_cursor_%03d", set + f), 0, -60 + 10 * (set / 100), -20, 40, 40,
                             uint32_t(0x60 + 0x20 * f) << 24 | 0xFFE800u});
    for (const char* name : {"single_line000", "single_line001", "single_line010"})
        icons.push_back({name, 0, -640, -220, 480, 3, 0xC0FFE800u});
    data.AddLoose("grpdat/singleplay/single00.pat", ShapeFile(icons, cells, iconCuts));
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
    std::vector<PictureCut> profile;
    const uint32_t kFadeIn[4] = {0x60, 0x90, 0xC8, 0xFF}, kFadeOut[4] = {0xC0, 0x90, 0x60, 0x30};
    for (int first : {0, 100, 200}) {
        for (int f = 0; f < 4; ++f) {
            char name[48];
            const uint32_t alpha = first == 200 ? kFadeOut[f] : kFadeIn[f];
            std::snprintf(name, sizeof name, "sp_name_chr000_%03d", first + f);
            profile.push_back({name, 0, 0, 280, 48, 352, -300, alpha << 24 | 0xFFFFFFu});
            std::snprintf(name, sizeof name, "sp_prof_chr000_%03d", first + f);
            profile.push_back({name, 0, 48, 280, 200, 352, -240, alpha << 24 | 0xFFFFFFu});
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
    data.AddLoose("grpdat/singleplay/single_list00.tga", LabelStrip({"Arcade", "Score attack", "Time attack", "Survival", "Skill training", "Back"}));
}
