#include "tools/sample_customize.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/testing/soundwriter.h"
#include "tools/pixelcanvas.h"
#include "tools/sample_shapes.h"
#include "tools/sampledata.h"

namespace {

// Columns: id, name, kind keyword, price, pack number.
constexpr const char* kPartLists[4][2] = {
    {"System/str_jp/FrameData.csv", "id,name,kind,price,pack\r\n0,Plain frame,fr_etc,0,0\r\n1,Silver frame,fr_etc,300,0\r\n2,Gold frame,fr_etc,1200,0\r\n"},
    {"System/str_jp/PanelData.csv", "id,name,kind,price,pack\r\n0,Plain panel,pa_etc,0,0\r\n1,Blue panel,pa_etc,200,0\r\n2,Striped panel,pa_sp1,800,0\r\n"},
    {"System/str_jp/CharaData.csv", "id,name,kind,price,pack\r\n0,No figure,ch_ilu1,0,0\r\n1,Sample fighter,ch_sd,500,0\r\n2,Sample fighter (night),ch_cut1,900,0\r\n"},
    {"System/str_jp/BaseData.csv", "id,name,kind,price,pack\r\n0,Plain base,ba_etc,0,0\r\n1,Dusk base,ba_etc,100,0\r\n2,Dawn base,ba_bg,700,0\r\n"},
};
constexpr const char* kLayerPrefixes[4] = {"fr", "pa", "ch", "ba"};
// Per layer the picture of ids 0, 1 and 2 (id 0 as the select screen's plate layers).
constexpr uint32_t kLayerColours[4][3] = {{0xFF8090B0u, 0xFFC0C8D8u, 0xFFE0C040u},
                                          {0x80304060u, 0x803060C0u, 0x80604020u},
                                          {0x40A0A0C0u, 0x80E0A060u, 0x806080E0u},
                                          {0xFF101828u, 0xFF402030u, 0xFF203048u}};

// Columns 0 id, 1 word, 3 kind, 4 group keyword, 17 plate id (negative: a title word).
std::string TitleRow(int id, const char* word, const char* kind, const char* group, int plate)
{
    char row[160];
    std::snprintf(row, sizeof row, "%d,%s,,%s,%s,,,,,,,,,,,,,%d\r\n", id, word, kind, group, plate);
    return row;
}

std::string TitleList()
{
    std::string text = "id,word,-,kind,group,-,-,-,-,-,-,-,-,-,-,-,-,plate\r\n";
    text += TitleRow(0, "Brave", "normal", "Brave", -1);
    text += TitleRow(1, "Bold", "normal", "Bold", -1);
    text += TitleRow(2, "Swift", "normal", "Swift", -1);
    text += TitleRow(3, "Storm", "normal", "Storm", -1);
    text += TitleRow(4, "Champion", "special", "special", -1);
    text += TitleRow(5, "Silver plate", "normal", "other", 1);
    text += TitleRow(6, "Rookie", "normal", "Rookie", -1);
    return text;
}

// Columns: list text, -, label (line without values), format (line with values), for kinds 0-10.
constexpr const char* kInfoItems =
    "list,-,label,format\r\n"
    "(none),,,\r\n"
    "Rank points,,Rank points,\r\n"
    "Win rate,,Wins / matches,%d matches %d wins (%.0f%%)\r\n"
    "Matches,,Matches,%d matches\r\n"
    "Best streak,,Best streak,%d in a row\r\n"
    "Rate only,,Win rate,%.1f%%\r\n"
    "Last results,,Last results,%s\r\n"
    "Level,,Player level,Level %d\r\n"
    "Wins of matches,,Wins of matches,%d of %d\r\n"
    "Best time,,Best time,%s\r\n"
    "Title,,Title,%s\r\n";

// Rows 0-36: the labels of the title word groups (ten kana rows, the latin initials, the rest);
// rows 37 and 38: the texts around a word in the title page's questions.
std::string CustomizeTitleTexts()
{
    std::string text;
    constexpr const char* kKanaRows[10] = {"a", "ka", "sa", "ta", "na", "ha", "ma", "ya", "ra", "wa"};
    for (const char* row : kKanaRows) text += std::string(row) + " row\r\n";
    for (char letter = 'A'; letter <= 'Z'; ++letter) text += std::string(1, letter) + "\r\n";
    text += "Other\r\n[\r\n]\r\n";
    return text;
}

// The customise pages' shared texts, by row: questions and notices of the shops, the title and
// colour pages, the price column's words, the shops' category names (frame 80-81, panel 82-84,
// figure 85-88, base 89-92) and the key-guide words.
std::string CustomizeTexts()
{
    static const std::map<int, const char*> kRows = {
        {0, "Customise"}, {1, "Player card"}, {2, "Colours"},
        {3, "It costs 50 points."},
        {4, "Buy this frame?"}, {5, "Buy this panel?"}, {6, "Buy this figure?"}, {7, "Buy this base?"},
        {8, "Buy this menu character for 5000 points?"},
        {9, "The card shows the new title."}, {10, "A title holds at most three words."},
        {11, "(no title)"}, {12, "Title"}, {13, "Info line"}, {14, "(empty)"},
        {15, "Choose what the line shows."}, {16, "Choose the words of your title."},
        {17, "You own no frame of this kind yet."}, {18, "You own no panel of this kind yet."},
        {19, "You own no figure of this kind yet."}, {20, "You own no base of this kind yet."},
        {21, "Owned"}, {22, "You do not have enough points."}, {23, "Words:"},
        {24, "Buy every part left in this list?"}, {25, "Bought."}, {26, "Saved."}, {27, "Saving..."},
        {28, "Buy every word left in this group?"}, {29, "You own every word of this group."},
        {30, "Buy this word?"}, {31, "You own every frame of this kind."},
        {32, "Buy every panel left in this list?"}, {33, "You own every panel of this kind."},
        {34, "Buy every figure left in this list?"}, {35, "You own every figure of this kind."},
        {36, "Buy every base left in this list?"}, {37, "You own every base of this kind."},
        {38, "Title words"}, {39, "This colour is not yours yet."}, {40, "Colour"}, {41, "Default colour"},
        {42, "points"}, {43, "Points"}, {44, "Wallet"}, {45, "Set "}, {46, " as your card's title?"},
        {47, "points"}, {48, "Price"}, {49, "Not for sale"}, {50, "Not in use"}, {51, "In use as the default"},
        {52, "Switched on"}, {53, "Choose"}, {54, "Decide"}, {55, "Back"}, {56, "Buy"}, {57, "Listen"},
        {58, "Owned only"}, {59, "Buy all"}, {60, "Show all"}, {61, "Set the title"}, {62, "Remove a word"},
        {63, "Change kind"}, {64, "Turn"}, {65, "Lock"}, {66, "Random"},
        {80, "Frames"}, {81, "Special frames"}, {82, "Panels"}, {83, "Striped panels"}, {84, "Special panels"},
        {85, "Illustrations"}, {86, "Small figures"}, {87, "Cut-ins"}, {88, "Special figures"},
        {89, "Bases"}, {90, "Backgrounds"}, {91, "Special bases"}, {92, "Event bases"},
        {97, "%DPAD_V% Choose  %OK% Decide  %CANCEL% Back"},
        {98, "Choose a fighter to set the colour it starts with."}, {99, "Custom colour"},
        {100, "Menu character"}, {101, "Voice"}, {102, "Menu characters"},
        {103, "%DPAD_V% Choose  %OK% Buy or switch  %TRIANGLE% Listen  %CANCEL% Back"},
        {104, "At least one menu character stays switched on."}, {105, "Not sold"},
    };
    std::string text;
    for (int row = 0; row < 106; ++row) {
        const auto found = kRows.find(row);
        // Rows no page reads keep a word of their area, so that no row is left empty.
        text += found != kRows.end() ? found->second : "Customise";
        text += "\r\n";
    }
    return text;
}

// Column 0 the help line, column 1 the code: below 100 a top-level item, 100 x (item + 1) + k its
// sub-item k.
constexpr const char* kMenuText =
    "Decorate your player card.,0\r\n"
    "Choose the plate parts of your card.,100\r\n"
    "Choose the info lines and title of your card.,101\r\n"
    "Choose the colours of the fighters.,1\r\n"
    "Choose each fighter's default colour.,200\r\n"
    "Mix a colour of your own.,201\r\n"
    "Choose who speaks in the menus.,2\r\n"
    "Back to the main menu.,3\r\n";

// The card menus: column 0 the caption, column 1 the help line.
constexpr const char* kPlateMenuText =
    "Frame,The frame around your card.\r\n"
    "Panel,The panel behind your name.\r\n"
    "Figure,The figure on your card.\r\n"
    "Base,The base of your card.\r\n"
    "Back,Back to the customise menu.\r\n";
constexpr const char* kInfoMenuText =
    "Info line 1,What your card's first line shows.\r\n"
    "Info line 2,What your card's second line shows.\r\n"
    "Info line 3,What your card's third line shows.\r\n"
    "Title,Compose the title of your card from words.\r\n"
    "Back,Back to the customise menu.\r\n";

std::vector<uint8_t> Plate(uint32_t colour, int id)
{
    PixelCanvas canvas(512, 176, colour);
    canvas.SevenSegmentDigit(460, 20, 24, 40, 4, id, 0xFFFFFFFFu);
    return canvas.Tga();
}

// The captions: strips 0-3 the top-level items, 4 + s the sub-item of serial s, each the item's
// name in words.
std::vector<uint8_t> CaptionList()
{
    static constexpr const char* kCaptions[8] = {"Player card", "Colours",      "Menu characters", "Back",
                                                 "Card plate",  "Card info",    "Default colour",  "Custom colour"};
    PixelCanvas canvas(512, 32 * 8, 0);
    for (int strip = 0; strip < 8; ++strip) {
        const uint32_t colour = strip < 4 ? 0xE0304870u : 0xE0486030u;
        canvas.Fill(0, 32 * strip + 2, 300, 28, colour);
        canvas.Text(12, 32 * strip + 5, 20, kCaptions[strip], 0xFFFFFFFFu, 280);
    }
    return canvas.Tga();
}

std::vector<uint8_t> MenuPatterns()
{
    std::vector<Shape> shapes{
        {"cus_bg000", 0, -640, -360, 1280, 720, 0xFF182030u},
        {"cus_info_4line000", 0, -460, 200, 920, 100, 0xC0101820u},
        {"cus_ip000", 0, 360, -330, 260, 40, 0xC0303848u},
        {"cus_preview_000", 0, 96, -224, 528, 192, 0x80283848u},
        {"cus_listbg000", 0, -540, -280, 440, 40, 0xC0203040u},
        {"cus_listbg100", 0, -540, -280, 440, 40, 0xC0302040u},
        {"cus_listbg200", 0, -540, -280, 440, 40, 0xC0204030u},
        {"submenu_listbg000", 0, -250, -260, 320, 260, 0x40304050u},
        {"submenu_listbg001", 0, -250, -260, 320, 260, 0x80304050u},
        {"submenu_listbg002", 0, -250, -260, 320, 260, 0xC0304050u},
        {"submenu_listbg100", 0, -250, -260, 320, 260, 0x80304050u},
        {"submenu_listbg101", 0, -250, -260, 320, 260, 0x40304050u},
        // The colour pages: two-line help box, headers and the fighter's shadow.
        {"cus_info_2line000", 0, -460, 220, 920, 60, 0xC0101820u},
        {"cus_listbg300", 0, -600, -300, 560, 40, 0xC0403020u},
        {"cus_listbg400", 0, -600, -300, 560, 40, 0xC0302840u},
        {"cus_listbg401", 0, -600, -300, 560, 40, 0xC0284030u},
        {"cus_listbg500", 0, -600, -300, 560, 40, 0xC0402840u},
        {"cus_shadow_000", 0, 250, 210, 200, 24, 0x80000000u},
        {"cus_shadow_001", 0, 252, 211, 196, 22, 0x78000000u},
        {"cus_shadow_002", 0, 254, 212, 192, 20, 0x70000000u},
        {"cus_shadow_003", 0, 252, 211, 196, 22, 0x78000000u},
        {"cus_shadow_004", 0, 250, 210, 200, 24, 0x80000000u},
    };
    // The custom colour editor: the window behind the part lines and the colour list, the list's
    // row underlays (plain, chosen), its square cursor (intro, pulse, decide flash), the round
    // line markers (short, wide) and the list's scroll arrows.
    shapes.push_back({"cus_palewin_000", 0, -610, -290, 650, 560, 0x80202838u});
    shapes.push_back({"cus_palewin_001", 0, -610, -290, 650, 560, 0xC0202838u});
    shapes.push_back({"pale_cursor_na_000", 0, -88, -18, 176, 36, 0x60101820u});
    shapes.push_back({"pale_cursor_na_100", 0, -88, -18, 176, 36, 0xC0806020u});
    const uint32_t alphas[3][4] = {{0x30, 0x60, 0x90, 0xC0}, {0xC0, 0xD8, 0xF0, 0xD8}, {0xE0, 0xA0, 0x60, 0x20}};
    for (int set = 0; set < 3; ++set)
        for (int i = 0; i < 4; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "pale_cursor_ac_%03d", set * 100 + i);
            shapes.push_back({name, 0, -90, -20, 180, 40, alphas[set][i] / 2 << 24 | 0xFFE800u});
        }
    for (int i = 0; i < 4; ++i) {
        const uint32_t pulse = uint32_t(0xA0 + 0x18 * (i % 2 == 0 ? i : 4 - i)) << 24;
        char name[32];
        std::snprintf(name, sizeof name, "cursor_color01%d", i);
        shapes.push_back({name, 0, -8, -8, 16, 16, pulse | 0xF0C040u});
        std::snprintf(name, sizeof name, "cursor_color02%d", i);
        shapes.push_back({name, 0, -12, -12, 24, 24, pulse | 0xF0C040u});
        std::snprintf(name, sizeof name, "arrow_ef0%02d", i);
        shapes.push_back({name, 0, -12, -6 - 2 * i, 24, 12, uint32_t(0xF0 - 0x30 * i) << 24 | 0xFFFFFFu});
        std::snprintf(name, sizeof name, "arrow_ef1%02d", i);
        shapes.push_back({name, 0, -12, -6 + 2 * i, 24, 12, uint32_t(0xF0 - 0x30 * i) << 24 | 0xFFFFFFu});
    }
    return ShapeFile(shapes);
}

// The character icon grid of the colour pages: cell 0 of the select grid (128, 196) holds the
// sample fighter.
constexpr const char* kColourIconGrid =
    "[000]\r\nicon=cus_icon_sample\r\nposition_x=-512\r\nposition_y=-164\r\ndelay=6\r\nicon_animation_allpattern=5\r\n";

// A thumbnail sheet of the colour list: 15 cells of 96 x 168 (3 rows of 5), each a shade with its
// colour number (from 1) in digits.
std::vector<uint8_t> ColourThumbSheet(int sheet)
{
    PixelCanvas canvas(480, 504, 0);
    for (int cell = 0; cell < 15; ++cell) {
        const int colour = 15 * sheet + cell;
        const int x = 96 * (cell % 5), y = 168 * (cell / 5);
        const uint32_t shade = 0xFF000000u | uint32_t(40 + 5 * colour) << 16 | uint32_t(200 - 4 * colour) << 8 | 0x60u;
        canvas.Fill(x + 4, y + 4, 88, 160, shade);
        canvas.SevenSegmentDigit(x + 20, y + 120, 20, 36, 4, (colour + 1) / 10 % 10, 0xFFFFFFFFu);
        canvas.SevenSegmentDigit(x + 52, y + 120, 20, 36, 4, (colour + 1) % 10, 0xFFFFFFFFu);
    }
    return canvas.Tga();
}

// The colour list's frames (not choosable, choosable, the default) and the five custom colours.
std::vector<uint8_t> ColourThumbBase()
{
    PixelCanvas canvas(480, 338, 0);
    const uint32_t frames[3] = {0xFF505050u, 0xFFC0C0C0u, 0xFFE0B030u};
    for (int f = 0; f < 3; ++f) {
        canvas.Fill(96 * f, 0, 96, 4, frames[f]);
        canvas.Fill(96 * f, 164, 96, 4, frames[f]);
        canvas.Fill(96 * f, 0, 4, 168, frames[f]);
        canvas.Fill(96 * f + 92, 0, 4, 168, frames[f]);
    }
    for (int c = 0; c < 5; ++c) {
        canvas.Fill(96 * c + 4, 174, 88, 160, 0xFF604080u);
        canvas.SevenSegmentDigit(96 * c + 36, 290, 20, 36, 4, c + 1, 0xFFFFFFFFu);
    }
    return canvas.Tga();
}

// The menu character page's icons: icon n of the layout list is the voice n + 2's; in its plain,
// locked ("l") and switched-on ("c") forms.
std::string MenuCharaIconGrid()
{
    std::string text;
    for (int n = 0; n <= 20; ++n) {
        char section[96];
        std::snprintf(section, sizeof section, "[%03d]\r\nicon=menucha_icon\r\nicon_animation_allpattern=1\r\n", n);
        text += section;
    }
    return text;
}

std::vector<uint8_t> MenuCharaIcons()
{
    return ShapeFile({
        {"menucha_icon_000", 0, -24, -60, 48, 120, 0xFF80A0C0u},
        {"menucha_icon_000l", 0, -24, -60, 48, 120, 0xFF404040u},
        {"menucha_icon_000c", 0, -24, -60, 48, 120, 0xFFE0C040u},
    });
}

std::vector<uint8_t> MenuCharaPicture(uint32_t colour)
{
    return ShapeFile({{"menu_preview000", 0, 200, -280, 360, 480, colour}});
}

}  // namespace

void AddCustomizeSampleData(CSampleDataBuilder& data)
{
    for (int layer = 0; layer < 4; ++layer) {
        data.AddLooseText(kPartLists[layer][0], kPartLists[layer][1]);
        for (int id = 0; id < 3; ++id) {
            char path[64];
            std::snprintf(path, sizeof path, "grpdat/Customize/plate/%s_%04d.tga", kLayerPrefixes[layer], id);
            data.AddLoose(path, Plate(kLayerColours[layer][id], id));
        }
    }
    data.AddLooseText("System/str_jp/TitleList.csv", TitleList());
    data.AddLooseText("System/str_jp/CustomizePlayerInfoItemText.csv", kInfoItems);
    data.AddLooseText("System/str_jp/CustomizeText.csv", CustomizeTexts());
    data.AddLooseText("System/str_jp/CustomizeTitleText.csv", CustomizeTitleTexts());
    data.AddLooseText("System/str_jp/CustomizeMenuText.csv", kMenuText);
    data.AddLooseText("System/str_jp/CustomizePlayerCardMenuText.csv", kPlateMenuText);
    data.AddLooseText("System/str_jp/CustomizePlayerInfoMenuText.csv", kInfoMenuText);
    data.AddLoose("grpdat/Customize/customize00.pat", MenuPatterns());
    data.AddLoose("grpdat/Customize/customize_list00.tga", CaptionList());
    data.AddLoose("grpdat/Customize/submenu_arrow.tga", PixelCanvas(32, 32, 0xFFE0E0F0u).Tga());
    data.AddLoose("grpdat/Customize/customize_navi00.tga", PixelCanvas(1024, 736, 0xC0202838u).Tga());
    // The colour pages: the icon grid, the sample fighter's thumbnail sheets and the frames.
    data.AddLooseText("grpdat/Customize/CharaSelAnim.ini", kColourIconGrid);
    for (int sheet = 0; sheet < 3; ++sheet) {
        char path[96];
        std::snprintf(path, sizeof path, "grpdat/Customize/color_thum/color_thum_chr000_%02d.tga", sheet);
        data.AddLoose(path, ColourThumbSheet(sheet));
    }
    data.AddLoose("grpdat/Customize/color_thum/color_thum_base00.tga", ColourThumbBase());
    // The menu characters: the voice sets the menus speak with, in the main menu navigators'
    // folders. Slot 50 is the one switched on in fresh save data; the second is sold for points,
    // the third never sold and its voice missing.
    data.AddLooseText("grpdat/Customize/AnnounceCharaList.csv",
                      "name,picture,kind,folder,slot,voice\r\n"
                      "Navigator,0,3,sample,50,3\r\n"
                      "Herald,1,1,chr100,51,4\r\n"
                      "Echo,2,2,nav02,52,22\r\n");
    // The menu character page: icons, a picture per row and the second clip of each voice folder
    // (the first comes with the main menu's navigators).
    data.AddLooseText("grpdat/Customize/CustomizeMainMenuCharaSelAnim.ini", MenuCharaIconGrid());
    data.AddLoose("grpdat/Customize/customize_icon00.pat", MenuCharaIcons());
    const uint32_t pictures[3] = {0xFF6080C0u, 0xFFC08060u, 0xFF60C080u};
    for (int picture = 0; picture < 3; ++picture) {
        char path[96];
        std::snprintf(path, sizeof path, "grpdat/MainMenuCS/menucha/menucha_chr%03d.pat", picture);
        data.AddLoose(path, MenuCharaPicture(pictures[picture]));
    }
    for (const char* folder : {"sample", "chr100"})
        data.AddLoose(std::string("se/mainmenu_se/") + folder + "/sys_010_s_0900.wav", soundfile::ToneWav(520.0, 0.4, 0.3f));
    // The menu background behind the pages ("MenuCommon/menu_bg00.pat") comes with the online menus' backgrounds.
}
