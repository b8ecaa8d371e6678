#include "tools/sample_frontend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/font_raster.h"
#include "librariesandsdks/dxtools/testing/soundwriter.h"
#include "tools/fntbuilder.h"
#include "tools/patwriter.h"
#include "tools/pixelcanvas.h"
#include "tools/sampledata.h"
#include "tools/sample_shapes.h"

namespace {

// Navigator folders the sample data carries: the sample fighter and the fallback voice set.
const char* const kNavigators[] = {"sample", "chr100"};

std::string FrontEndNumbered(const char* pattern, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// The title: the game's name, pulsing between two shades, with a bar under it, drawn by the title
// script. The name is lettered into the picture page.
std::vector<uint8_t> TitleLogoFile()
{
    constexpr int kPageWidth = 1024, kPageHeight = 256, kLetters = 140;
    const std::string name = "ZARVENHOLD";
    PixelCanvas page(kPageWidth, kPageHeight, 0);
    const int width = std::min(PixelCanvas::TextWidth(kLetters, name), kPageWidth - 16);
    const int left = (kPageWidth - width) / 2;
    // A shadow under the letters, then the letters.
    page.Text(left + 6, 46, kLetters, name, 0xC0000000u, width);
    page.Text(left, 40, kLetters, name, 0xFFFFFFFFu, width);
    const std::vector<PictureCut> cuts = {{"title_logo000", 0, 0, kPageWidth, kPageHeight, 640 - kPageWidth / 2, 180, 0xFF8FB0F0u},
                                          {"title_logo001", 0, 0, kPageWidth, kPageHeight, 640 - kPageWidth / 2, 180, 0xFFD8E4FFu}};
    return ShapeFile({{"title_bar000", 0, 440, 430, 400, 12, 0xFFE0E0E0u}}, page, cuts);
}

// The title script runs its functions with the root table as "this", so its objects live in
// root slots of their own.
constexpr const char* kTitleScript = R"(// The title screen: the logo pulses above a bar.
Scene_TitleFunc <- {
    function Initialize() {
        ::TitleLogoData <- tPAni.CDat();
        ::TitleLogoData.Load("./grpdat/Title/title_logo.pat");
        ::TitleLogoManager <- tPAni.CAniManager();
        local logo = ::TitleLogoManager.Add(::TitleLogoData, "Logo");
        logo.AddFrame("title_logo000", 0.5);
        logo.AddFrame("title_logo001", 0.5);
        logo.AddJump(0);
        logo.SetPrio(300);
        local bar = ::TitleLogoManager.Add(::TitleLogoData, "Bar");
        bar.AddFrame("title_bar000", 1.0);
        bar.AddJump(0);
        bar.SetPrio(300);
    }
    function Update() {
        ::TitleLogoManager.Update();
    }
    function Render() {
        ::TitleLogoManager.Render();
    }
    function Finalize() {
        ::TitleLogoManager.Finalize();
        ::TitleLogoManager <- null;
        ::TitleLogoData <- null;
    }
};
)";

// The menu's background set: the backdrop, a light band, the list panel and the submenu panel,
// and the options screen's band and list panel (placed round the screen's centre).
std::vector<uint8_t> MenuBackgroundFile()
{
    std::vector<Shape> shapes;
    // The backdrop reaches a screen's width and height past each edge, so it fills the screen
    // whether a screen places the set at its top-left corner (the main menu) or at its centre (the
    // options screen).
    for (int i = 0; i < 12; ++i)
        shapes.push_back({FrontEndNumbered("menu_bg%03d", i), 0, -1280, -720, 3840, 2160, 0xFF101828u + uint32_t(i) * 0x020200u});
    shapes.push_back({"mainmenu_bgef000", 0, 0, 560, 1280, 100, 0x30FFFFFFu});
    shapes.push_back({"mainmenu_listbg000", 0, 100, 80, 320, 600, 0xA0000000u});
    shapes.push_back({"option_bgef000", 0, -640, 560 - 360, 1280, 100, 0x30FFFFFFu});
    shapes.push_back({"option_listbg000", 0, 40 - 640, 84 - 360, 340, 456, 0xA0000000u});
    // The submenu panel is placed round the screen's centre.
    for (int i : {0, 1, 2})
        shapes.push_back({FrontEndNumbered("submenu_listbg%03d", i), 0, 410 - 640, 80 - 360, 300, 300, 0x60000000u + uint32_t(i) * 0x20000000u});
    for (int i : {100, 101}) shapes.push_back({FrontEndNumbered("submenu_listbg%03d", i), 0, 410 - 640, 80 - 360, 300, 300, 0x40000000u});
    return ShapeFile(shapes);
}

std::vector<uint8_t> NavigatorFile()
{
    std::vector<Shape> shapes;
    for (int i = 0; i < 6; ++i)
        shapes.push_back({FrontEndNumbered("menucha%03d", i), 1, 980 - 640, 400 - 360 - i * 4, 360, 520, 0xFFD08060u});
    return ShapeFile(shapes);
}

}  // namespace

// The list cursors: bars of 384 (left) and 288 (right) pixels, active brighter than inactive.
std::vector<uint8_t> SystemCursorAnimationFile()
{
    struct Base {
        const char* name;
        int32_t width;
        uint32_t colour;
    };
    const Base bases[] = {{"Lcursor384_ac", 384, 0xC0F0C040u},
                          {"Lcursor384_na", 384, 0x80A08030u},
                          {"Rcursor288_ac", 288, 0xC040C0F0u},
                          {"Rcursor288_na", 288, 0x803080A0u}};
    std::vector<Shape> shapes;
    // Frame 000 is the faint rest look; 001-003 light up, 100-103 pulse, 200-203 fade back.
    const uint32_t alphas[3][4] = {{0x18, 0x50, 0x88, 0xC0}, {0xC0, 0xD0, 0xE0, 0xD0}, {0x88, 0x50, 0x30, 0x18}};
    for (const Base& b : bases)
        for (int set = 0; set < 3; ++set)
            for (int i = 0; i < 4; ++i)
                shapes.push_back({std::string(b.name) + FrontEndNumbered("_%03d", set * 100 + i), 0, 0, -16, b.width, 32,
                                  (alphas[set][i] << 24) | (b.colour & 0xFFFFFFu)});
    // The gallery's category cursors and its thumbnail frame (centred on the thumbnail).
    for (const Base& b : {Base{"Lcursor352_ac", 352, 0xC0F0C040u}, Base{"Lcursor352_na", 352, 0x80A08030u}})
        for (int set = 0; set < 3; ++set)
            for (int i = 0; i < 4; ++i)
                shapes.push_back({std::string(b.name) + FrontEndNumbered("_%03d", set * 100 + i), 0, 0, -16, b.width, 32,
                                  (alphas[set][i] << 24) | (b.colour & 0xFFFFFFu)});
    // The custom colour editor's part line cursors: the same sets, and frame 300 the rest look.
    for (const Base& b : {Base{"Rcursor352_ac", 352, 0xC040C0F0u}, Base{"Rcursor352_na", 352, 0x803080A0u}})
        for (int set = 0; set < 3; ++set)
            for (int i = 0; i < 4; ++i)
                shapes.push_back({std::string(b.name) + FrontEndNumbered("_%03d", set * 100 + i), 0, 0, -16, b.width, 32,
                                  (alphas[set][i] << 24) | (b.colour & 0xFFFFFFu)});
    shapes.push_back({"Rcursor352_na_300", 0, 0, -16, 352, 32, 0x18000000u | 0x3080A0u});
    // The single-player mode list's item cursors and their decide flash.
    for (int set = 0; set < 3; ++set)
        for (int i = 0; i < 4; ++i)
            shapes.push_back({"Lcursor480_ac" + FrontEndNumbered("_%03d", set * 100 + i), 0, 0, -20, 480, 40,
                              (alphas[set][i] << 24) | 0xF0C040u});
    for (int i = 0; i < 4; ++i)
        shapes.push_back({"Lcursor_ketteief" + FrontEndNumbered("_%03d", i), 0, -8 * i, -20 - 4 * i, 480 + 16 * i, 40 + 8 * i,
                          (uint32_t(0xE0 - 0x38 * i) << 24) | 0xFFFFFFu});
    // The sound test's row cursor and the strip behind each row.
    shapes.push_back({"Rcursor592_na_000", 0, 0, -14, 592, 36, 0x60000000u});
    for (int set = 0; set < 3; ++set)
        for (int i = 0; i < 4; ++i)
            shapes.push_back({"Rcursor592_ac" + FrontEndNumbered("_%03d", set * 100 + i), 0, 0, -14, 592, 36,
                              (alphas[set][i] * 2 / 3 << 24) | 0xFFE800u});
    for (int set = 0; set < 3; ++set)
        for (int i = 0; i < 4; ++i)
            shapes.push_back({"gal_cursor_ac" + FrontEndNumbered("_%03d", set * 100 + i), 0, -68, -132, 136, 264,
                              (alphas[set][i] / 2 << 24) | 0xFFE800u});
    // The message dialogs' choice cursors and the bookmark, one style per window width, centred on
    // the choice: four frames that breathe.
    const Base dialogStyles[] = {{"cursor384_ac", 384, 0xF0C040u}, {"cursor576_ac", 576, 0xF0C040u},
                                 {"cursor768_ac", 768, 0xF0C040u}, {"cursor960_ac", 960, 0xF0C040u},
                                 {"comm_cursor_ac", 960, 0xF0C040u}, {"Rcursor800_ac", 800, 0x40C0F0u},
                                 {"Rcursor848_ac", 848, 0x40C0F0u}};
    for (const Base& b : dialogStyles)
        for (int i = 0; i < 4; ++i)
            shapes.push_back({std::string(b.name) + FrontEndNumbered("_%03d", 100 + i), 0, -b.width / 2, -16, b.width, 32,
                              (alphas[1][i] << 24) | b.colour});
    shapes.push_back({"shiori_ac_100", 0, -50, -16, 100, 32, 0xC0F0C040u});
    // The online lists' cursors, centred on their rows: the sliding ranking and replay bars (with
    // the replay list's small marks), the member rows' highlight that lights up, pulses and fades,
    // and the on/off row marks of the start, match and rank lists.
    for (const Base& b : {Base{"ranking_cursor_ac", 960, 0xF0C040u}, Base{"replay_cursor_ac", 960, 0x40C0F0u}})
        for (int i = 0; i < 4; ++i)
            shapes.push_back({std::string(b.name) + FrontEndNumbered("_%03d", 100 + i), 0, -b.width / 2, -30, b.width, 60,
                              (alphas[1][i] / 2 << 24) | b.colour});
    shapes.push_back({"replay_cursor_na_000", 1, -600, 0, 12, 12, 0xFFFFE800u});
    for (int set = 0; set < 3; ++set)
        for (int i = 0; i < 4; ++i)
            shapes.push_back({"member_cursor_ac" + FrontEndNumbered("_%03d", set * 100 + i), 0, 0, -28, 420, 56,
                              (alphas[set][i] << 24) | 0x40F0C0u});
    for (const char* family : {"start_cursor", "match_cursor", "rank_cursor"}) {
        shapes.push_back({std::string(family) + "_na_000", 0, 0, -16, 512, 32, 0x60303030u});
        for (int first : {0, 100})
            for (int i = 0; i < 4; ++i)
                shapes.push_back({std::string(family) + FrontEndNumbered("_ac_%03d", first + i), 0, 0, -16, 512, 32,
                                  (alphas[1][i] << 24) | 0xF0C040u});
    }
    return ShapeFile(shapes);
}


// The label strip: column 0 top-level labels, column 256 sub-item labels, one 32-pixel row per
// label image; each label is a coloured plate with its words.
std::vector<uint8_t> LabelStrip(const std::vector<std::string>& labels)
{
    const int rows = int(labels.size());
    const int width = 512, height = rows * 32;
    std::vector<uint32_t> px(size_t(width) * height, 0);
    const std::string ttf = host::FindSystemJapaneseFont();
    host::FontRasterizer font;
    const bool hasFont = !ttf.empty() && font.Open(ttf, 18);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < 2; ++column) {
            const uint32_t plate = 0xE0000000u | (uint32_t(40 + row * 9) << 16) | (uint32_t(60 + column * 60) << 8) | 0x90u;
            const int left = column * 256;
            for (int y = 2; y < 30; ++y)
                for (int x = 4; x < 252; ++x) {
                    const bool stripe = !hasFont && y >= 12 && y < 20 && x >= 20 && x < 60 + (row * 37) % 150;
                    px[size_t(row * 32 + y) * width + size_t(left + x)] = stripe ? 0xFFF0F0F0u : plate;
                }
            if (!hasFont) continue;
            int pen = left + 20;
            for (const char ch : labels[size_t(row)]) {
                host::GlyphBitmap g;
                if (!font.Render(uint32_t(uint8_t(ch)), g)) continue;
                for (int gy = 0; gy < g.height; ++gy)
                    for (int gx = 0; gx < g.width; ++gx) {
                        const int x = pen + g.left + gx, y = row * 32 + 6 + font.ascender() - g.top + gy;
                        const uint8_t a = g.coverage[size_t(gy * g.width + gx)];
                        if (a > 96 && x < left + 250 && y >= row * 32 + 2 && y < row * 32 + 30)
                            px[size_t(y) * width + size_t(x)] = 0xFFF0F0F0u;
                    }
                pen += g.advance;
            }
        }
    return WriteTga32(width, height, px);
}

namespace {

std::vector<uint8_t> Arrow()
{
    std::vector<uint32_t> px(32 * 32, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (x >= 8 && x - 8 < 16 - std::abs(y - 16)) px[size_t(y * 32 + x)] = 0xFFF0E060u;
    return WriteTga32(32, 32, px);
}

std::vector<uint8_t> SplashPicture()
{
    std::vector<uint32_t> px(size_t(1280) * 720);
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) px[size_t(y) * 1280 + x] = 0xFF000000u | (uint32_t(y * 255 / 720) << 8) | 0x40u;
    return WriteTga32(1280, 720, px);
}

// The demo battle's logo: a light band with a darker frame on a clear ground, 512 x 256.
std::vector<uint8_t> DemoLogoPicture()
{
    std::vector<uint32_t> px(size_t(512) * 256, 0u);
    for (int y = 88; y < 168; ++y)
        for (int x = 32; x < 480; ++x) {
            const bool frame = y < 94 || y >= 162 || x < 38 || x >= 474;
            px[size_t(y) * 512 + x] = frame ? 0xFF203060u : 0xC0D0E0FFu;
        }
    return WriteTga32(512, 256, px);
}

// Rows are the menu's actions (row 0 single-player ... row 18 score attack); ids place them: the
// versus group at position 1 and the practice group at position 3, each with sub-items.
constexpr const char* kItemTable =
    "text,id,image,voice\r\n"
    "Fight through the single-player modes.,0,0,0\r\n"
    "Play against a friend or the computer.,1,1,1\r\n"
    "Two players on two pads; one pad plays the computer.,100,2,2\r\n"
    "Play against the computer.,101,3,3\r\n"
    "Watch the computer fight itself.,102,4,4\r\n"
    "Watch saved replays.,103,5,5\r\n"
    "Fight players online.,2,6,6\r\n"
    "Practise your moves.,3,7,7\r\n"
    "Free training.,300,8,8\r\n"
    "Learn the basics.,301,9,9\r\n"
    "Practise combinations.,302,10,10\r\n"
    "Customise your player card.,4,11,11\r\n"
    "Pictures and music.,5,12,12\r\n"
    "Change the settings.,6,13,13\r\n"
    "Back to the title screen.,7,14,14\r\n"
    "End,8,15\r\n";

}  // namespace

void AddFrontEndSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("grpdat/Title/title.txt", kTitleScript);
    data.AddLoose("grpdat/Title/title_logo.pat", TitleLogoFile());
    data.AddLoose("grpdat/MainMenuCS/mainmenu_list00.tga", LabelStrip({"Single play", "Versus", "Player vs player", "Player vs computer", "Computer vs computer", "Replays",
                         "Online", "Practice", "Training", "Lessons", "Combo trials", "Player card", "Gallery",
                         "Options", "Title", "End"}));
    data.AddLoose("grpdat/MainMenuCS/submenu_arrow.tga", Arrow());
    data.AddLoose("grpdat/MainMenuCS/mainmenu_bg00.pat", MenuBackgroundFile());
    data.AddLoose("grpdat/System/cursor_ef00.pat", SystemCursorAnimationFile());
    data.AddLoose("grpdat/System/_ZIV.tga", SplashPicture());
    data.AddLoose("grpdat/System/demo_logo00.tga", DemoLogoPicture());
    data.AddLooseText("System/str_jp/MainMenuCSText.csv", kItemTable);
    data.AddLooseText("System/str_jp/MainMenuCSHelpText.csv", "%DPAD_V% Choose  %OK% Decide  %CANCEL% Back\r\n");
    for (const char* navigator : kNavigators) {
        data.AddLoose(std::string("grpdat/MainMenuCS/menucha/menucha_") + navigator + ".pat", NavigatorFile());
        const std::string folder = std::string("se/mainmenu_se/") + navigator + "/";
        data.AddLoose(folder + "sys_010_s_0600.wav", soundfile::ToneWav(330.0, 0.6, 0.3f));
        for (int voice = 0; voice <= 14; ++voice)
            data.AddLoose(folder + FrontEndNumbered("sys_010_s_07%02d.wav", voice), soundfile::ToneWav(400.0 + 20.0 * voice, 0.3, 0.3f));
    }
}
