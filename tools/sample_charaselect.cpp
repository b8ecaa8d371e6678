#include "tools/sample_charaselect.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/testing/soundwriter.h"
#include "tools/charapalettewriter.h"
#include "tools/fntbuilder.h"
#include "tools/pixelcanvas.h"
#include "tools/sample_fighterface.h"
#include "tools/sample_shapes.h"
#include "tools/sampledata.h"

namespace {

std::string Numbered(const char* pattern, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// Slot 000 is the sample fighter, 099 the random slot beside it.
constexpr const char* kAnimTable =
    "; Thumbnail slots of the character select.\r\n"
    "[000]\r\nicon=csel_icon_sample\r\nhiddun_icon=csel_icon_sample\r\nposition_x=-90\r\nposition_y=-40\r\ndelay=6\r\n"
    "[099]\r\nicon=csel_icon_ran\r\nposition_x=90\r\nposition_y=-40\r\ndelay=12\r\nicon_animation_allpattern=2\r\n";

constexpr const char* kLayout = "[data]\r\nposition_1pX=340\r\nposition_1pY=670\r\nposition_2pX=940\r\nposition_2pY=670\r\n"
                                "brannwe_distance=100\r\n";

// Line 0 the selection, line 1 a re-entry (no cancel), line 2 an online room.
constexpr const char* kCharaSelectHelpText =
    "%DPAD_ON%Choose %OK%Decide %CANCEL%Back,%DPAD_ON%Choose %OK%Decide,%DPAD_ON%Choose %OK%Decide %CANCEL%Leave the room\r\n";

// Score, time (frames) and survival thresholds, best grade first.
constexpr const char* kRankText =
    "S,800000\r\nA,600000\r\nB,400000\r\nC,200000\r\nD,100000\r\n"
    "S,10800\r\nA,14400\r\nB,18000\r\nC,25200\r\nD,36000\r\n"
    "S,50\r\nA,30\r\nB,20\r\nC,10\r\nD,5\r\n";

void Run(std::vector<Shape>& out, const std::string& base, int first, int count, Shape shape, int grow = 0)
{
    for (int i = 0; i < count; ++i) {
        Shape s = shape;
        s.name = base + Numbered("%03d", first + i);
        s.width += grow * i;
        s.height += grow * i;
        out.push_back(s);
    }
}

// The common set: backgrounds, intro, name lines, colour windows, arrows, time digits, thumbnails,
// cursors and name plates. Positions are offsets from the screen centre.
std::vector<uint8_t> CommonSet()
{
    std::vector<Shape> s;
    Run(s, "csel_bg", 0, 1, {"", 0, -640, -360, 1280, 720, 0xFF101828u});
    Run(s, "csel_bg", 100, 12, {"", 0, -640, -360, 1280, 720, 0xFF121C2Eu});
    Run(s, "csel_building", 0, 11, {"", 0, -640, 120, 1280, 240, 0xFF1C2438u});
    Run(s, "csel_dust", 0, 1, {"", 1, -400, -200, 8, 8, 0x60FFFFFFu});
    Run(s, "csel_dust", 100, 10, {"", 1, -400, -200, 8, 8, 0x60FFFFFFu});
    Run(s, "cse_f_dust", 0, 1, {"", 1, 300, -180, 10, 10, 0x50FFFFFFu});
    Run(s, "cse_f_dust", 100, 10, {"", 1, 300, -180, 10, 10, 0x50FFFFFFu});
    Run(s, "csel_bgef", 0, 16, {"", 1, 0, -60, 420, 420, 0x203060C0u}, 2);
    Run(s, "csel_moji", 0, 11, {"", 0, -240, -340, 480, 40, 0xFF2A4A8Au});
    Run(s, "csel_intro_", 0, 34, {"", 0, -640, -360, 1280, 720, 0x00000000u});
    for (int side = 1; side <= 2; ++side) {
        const int x = side == 1 ? -620 : 360;
        const uint32_t colour = side == 1 ? 0xFFC04040u : 0xFF4060D0u;
        Run(s, Numbered("csel_nameline_%dp", side), 0, 6, {"", 0, x, 260, 260, 6, colour});
        Run(s, Numbered("misson_nameline_%dp", side), 0, 6, {"", 0, x, 250, 260, 6, 0xFF40C040u});
        const std::string win = Numbered("%dp_color_win", side);
        Run(s, win, 0, 3, {"", 0, x, -210, 260, 90, 0xC0202020u});
        Run(s, win, 10, 4, {"", 0, x, -210, 260, 90, 0xD0202830u});
        Run(s, win, 20, 2, {"", 0, x, -210, 260, 90, 0x60202020u});
        Run(s, Numbered("cursor_0_%dp_", side), 0, 3, {"", 0, -44, -44, 88, 88, colour});
        for (int i = 0; i < 3; ++i) s.push_back({Numbered("icon_?_%dp", side) + Numbered("%02d", i), 0, -44, -44, 88, 88, colour});
        Run(s, Numbered("name_chr000%dp", side), 0, 4, {"", 0, x, 200, 240, 36, colour});
    }
    Run(s, "cursor_0_3p_", 0, 3, {"", 0, -48, -48, 96, 96, 0xFFC060C0u});
    for (int i = 0; i < 3; ++i) s.push_back({Numbered("icon_?_3p%02d", i), 0, -48, -48, 96, 96, 0xFFC060C0u});
    Run(s, "arrow_flash_r", 0, 3, {"", 1, 0, 0, 24, 24, 0xFFFFE040u});
    Run(s, "arrow_flash_l", 0, 3, {"", 1, 0, 0, 24, 24, 0xFFFFE040u});
    Run(s, "time_parts", 0, 5, {"", 0, -50, -350, 100, 56, 0xC0000000u});
    for (int d = 0; d < 10; ++d) {
        // A digit's height shows its value, so a picture tells the numbers apart.
        s.push_back({Numbered("TM_01_%d", d), 0, 4, -342, 18, 10 + 3 * d, 0xFFFFFFFFu});
        s.push_back({Numbered("TM_10_%d", d), 0, -22, -342, 18, 10 + 3 * d, 0xFFFFFFFFu});
    }
    s.push_back({"TM_99", 1, 0, -322, 40, 20, 0xFFFFFFFFu});
    Run(s, "csel_icon_sample_", 0, 5, {"", 0, -40, -40, 80, 80, 0xFFD08040u});
    for (int i = 0; i < 5; ++i) s.push_back({Numbered("csel_icon_sample_%03dh", i), 0, -40, -40, 80, 80, 0xFF404040u});
    Run(s, "csel_icon_ran_", 0, 2, {"", 0, -40, -40, 80, 80, 0xFF8080A0u});
    return ShapeFile(s);
}

std::vector<uint8_t> FaceSet(bool random)
{
    std::vector<Shape> s;
    if (random) {
        s.push_back({"1p_face_ran", 1, -440, -100, 240, 240, 0x806080C0u});
        s.push_back({"2p_face_ran", 1, 440, -100, 240, 240, 0x806080C0u});
    } else {
        Run(s, "face_1p", 0, 5, {"", 1, -440, -100, 260, 260, 0xFFD08040u}, 4);
        Run(s, "face_2p", 0, 5, {"", 1, 440, -100, 260, 260, 0xFFD08040u}, 4);
    }
    if (random) return ShapeFile(s);
    // The single-player menu's face, left of the grid: entry, change to the mode page, change back.
    PixelCanvas page(512, 512, 0);
    DrawSampleFighterFace(page, 0, 0, 280);
    std::vector<PictureCut> cuts;
    const uint32_t fadeIn[4] = {0x60, 0x90, 0xC8, 0xFF}, fadeOut[4] = {0xC0, 0x90, 0x60, 0x30};
    for (int first : {0, 100, 200})
        for (int f = 0; f < 4; ++f)
            cuts.push_back({Numbered("face_sp%03d", first + f), 0, 0, 280, 280, -630, -250, (first == 200 ? fadeOut[f] : fadeIn[f]) << 24 | 0xFFFFFFu});
    return ShapeFile(s, page, cuts);
}

std::vector<uint8_t> Plain(int w, int h, uint32_t colour)
{
    return WriteTga32(w, h, std::vector<uint32_t>(size_t(w * h), colour));
}

// The colour swatch picture: a 32-pixel row at the top (frame at u 0, three swatch masks at u 32,
// 64, 96) and a 64-pixel row at v 176 (frame at u 0, masks at u 64, 128, 192). The masks are white
// so the draw tints them with a colour's three swatch colours; laid over one another they fill the
// frame's inside as a large left band, an upper right and a lower right block.
std::vector<uint8_t> ColorSwatchPicture()
{
    PixelCanvas c(256, 256);
    constexpr uint32_t kWhite = 0xFFFFFFFFu, kRim = 0xFFC8C8C8u;
    for (const auto& [size, top] : {std::pair{32, 0}, std::pair{64, 176}}) {
        const int rim = size / 16, inside = size - 2 * rim, left = inside * 3 / 5;
        c.Fill(0, top, size, size, kRim);
        c.Fill(rim, top + rim, inside, inside, 0);
        c.Fill(0, top, size, rim / 2 + 1, kWhite);
        c.Fill(size + rim, top + rim, left, inside, kWhite);
        c.Fill(2 * size + rim + left, top + rim, inside - left, inside / 2, kWhite);
        c.Fill(3 * size + rim + left, top + rim + inside / 2, inside - left, inside - inside / 2, kWhite);
    }
    return c.Tga();
}

}  // namespace

void AddCharaSelectSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("grpdat/CSel/CSelAnim.ini", kAnimTable);
    data.AddLooseText("grpdat/CSel/charaselect.txt", kLayout);
    data.AddLoose("grpdat/CSel/csel00.pat", CommonSet());
    data.AddLoose("grpdat/CSel/chara/cs_chr000.pat", FaceSet(false));
    data.AddLoose("grpdat/CSel/chara/cs__.pat", FaceSet(true));
    data.AddLoose("grpdat/CSel/csel_win00.tga", Plain(128, 128, 0xFF283040u));
    data.AddLoose("grpdat/CSel/csel_color_temp00.tga", Plain(128, 64, 0xFFFFFFFFu));
    data.AddLoose("grpdat/System/color_swatch00.tga", ColorSwatchPicture());
    for (const char* name : {"grpdat/CSel/csel_slidebg_a.tga", "grpdat/CSel/csel_slidebg00.tga", "grpdat/CSel/csel_slidebg01.tga"})
        data.AddLoose(name, Plain(64, 64, 0xFF182030u));
    data.AddLoose("grpdat/sys_card/csel_sysplate00.tga", Plain(368, 112, 0xC0203048u));
    // The player plate's four layers of plate 0 (the win panel's player graphic and side banners
    // come with the win demo's sample data).
    const std::pair<const char*, uint32_t> plateLayers[] = {
        {"fr", 0xFF8090B0u}, {"pa", 0x80304060u}, {"ch", 0x40A0A0C0u}, {"ba", 0xFF101828u}};
    for (const auto& [prefix, colour] : plateLayers)
        data.AddLoose(std::string("grpdat/Customize/plate/") + prefix + "_0000.tga", Plain(512, 176, colour));
    // The play-bonus table: play points per bonus and the player level curve.
    data.AddLooseText("System/PlayBonusTbl.txt",
                      "PlayBonus_Table <- {\r\n"
                      "  GameStart = 30, VsStart = 10, VsWin = 20, DayBonus = 5,\r\n"
                      "  LevelVal_Base = 100, LevelVal_Plus = 2\r\n"
                      "};\r\n");
    // The rank icon atlas: 32 x 32 icons in its upper rows, the rank gauge's frame and bar below.
    data.AddLoose("grpdat/Network/rank_icon00.tga", Plain(256, 256, 0xFF70A0E0u));
    // The select screen's full-size sample fighter: the fighter's own data seen from the preview
    // folder, with two palettes of its own.
    data.AddLooseText("data/_csel/csel_sample.txt",
                      "[System]\r\nProjectName = csel_sample\r\n"
                      "[DataFile]\r\nFileNum = 1\r\nFile00 = ../sample/sample.dat\r\n"
                      "[PicslcFile]\r\nFileNum = 1\r\nFile00 = ../sample/sample.pic\r\n");
    CharaPaletteColours cool{}, warm{};
    for (uint32_t i = 1; i < 256; ++i) {
        const uint32_t v = std::min<uint32_t>(255, i * 3);
        cool[i] = 0xFF000000u | (v / 3) << 16 | (v / 2) << 8 | v;
        warm[i] = 0xFF000000u | v << 16 | (v / 2) << 8 | (v / 3);
    }
    data.AddLoose("data/_csel/sample.pal", WriteCharaPalettePages({cool, warm}));
    data.AddLooseText("System/str_jp/CharaSelectHelpText.csv", kCharaSelectHelpText);
    data.AddLooseText("System/str_jp/SinglePlayRankText.csv", kRankText);
    for (int line = 0; line < 3; ++line)
        data.AddLoose(Numbered("se/charaselect_se/sample/sample_00_400%d.wav", line), soundfile::ToneWav(300.0 + 80.0 * line, 0.4, 0.3f));
}
