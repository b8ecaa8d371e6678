/*
 * Builds the gallery and sound test sample files in memory and hands each one to the data builder
 * under its path. The item lists are fixed CSV strings, the screen texts are arrays joined into
 * rows, and the pictures are plain patterns computed pixel by pixel. AddGallerySampleData is the
 * single entry point and the file-local helpers keep no state, so each result depends on the
 * arguments alone. The lists and the generated files are tied together only by matching keys,
 * numbers and names, so a change on one side needs the same change on the other.
 */
#include "tools/sample_gallery.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/testing/soundwriter.h"
#include "tools/fntbuilder.h"
#include "tools/sample_shapes.h"
#include "tools/sample_frontend.h"
#include "tools/sampledata.h"

namespace {

// Columns: category, number, cell, title, pages, hidden title, -, unlock kind, unlock value, flag,
// name key, -, registered, character check.
constexpr const char* kGalleryList =
    "category,number,cell,title,pages,hidden,-,kind,value,flag,name,-,registered,chara\r\n"
    "main,0,0,Fighter sketch,2,0,0,0,0,1,gal_sketch,,1\r\n"
    "main,1,1,Stage study,1,0,0,2,1,2\r\n"
    "main,2,2,Night study,1,1,0,1,500,3\r\n"
    "movie,0,0,Opening movie,1,0,0,0,0,4\r\n"
    "csel,0,0,Select screen,1,0,0,0,0,5\r\n"
    "sd,0,0,Small figure,1,0,0,4,0,6\r\n"
    "dot,0,0,Pixel sketch,1,0,0,9,0,7,gal_sketch\r\n"
    "voice,0,0,Voices of the sample fighter,1,0,0,0,0,8\r\n"
    "bgm,0,1,Music,1,0,0,0,0,9\r\n"
    "windemo,0,2,Winner demos,1,0,0,0,0,10\r\n";

// Columns: -, list key, number, name key, title, file or BGM number, hidden title, -, unlock kind,
// unlock value, registered, description.
constexpr const char* kSoundList =
    "-,key,number,name,title,file,hidden,-,kind,value,registered,description\r\n"
    "-,-,-,-,-,-,-,-,-,-,-,-\r\n"
    "v,0,0,snd_greeting,Greeting,gallery/sample_v00,0,,0,0,1,What the fighter says at the start.\r\n"
    "v,0,1,,Battle cry,gallery/sample_v01,0,,1,300,,A shout in the middle of a fight.\r\n"
    "v,0,2,,Quiet line,gallery/sample_v02,1,,1,200,,Said only once.\r\n"
    "b,-1,0,,Menu theme,40,0,,0,0,,The music of the menus.\r\n"
    "b,-1,1,,Title theme,1,0,,1,1000,,The music of the title screen.\r\n";

// Columns: -, character, -, number, name key, title, demo kind, quote, stage, registered, -,
// description.
constexpr const char* kWinnerDemoList =
    "-,chara,-,number,name,title,kind,quote,stage,registered,-,description\r\n"
    "-,-,-,-,-,-,-,-,-,-,-,-\r\n"
    "d,0,,0,,First win quote,0,0,-1,,,The first thing the fighter says after a win.\r\n"
    "d,0,,1,,Second win quote,1,1,-1,,,Another one.\r\n";

// An entry's position is its row number in the file, so the "-" fillers must stay to hold later
// texts in place. Entries 23 to 33 follow the category bars 0 to 10 in order: bar 8, "Voices", has
// its help at 23 + 8 = 31. Entry 23 is quoted because it contains a line break, which makes it one
// CSV field spread over two physical lines.
constexpr const char* kGalleryTexts[] = {
    " pts",                                   // 0
    "Not enough points.",                     // 1
    "%DPAD_V% Choose  %OK% Decide  %CANCEL% Back",
    "%OK% Next page  %CANCEL% Back",          // 3
    "%CANCEL% Back",                          // 4
    "-", "-",
    "???",                                    // 7
    "Locked",                                 // 8
    "Open",                                   // 9
    "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-",
    "Earn points in battle and buy it again.",  // 22
    "\"Pictures of the fighters.\r\nSketches and studies.\"",
    "Movies.", "Select screen pictures.", "Talk pictures.", "Ending pictures.", "Small figures.",
    "Web pictures.", "Pixel pictures.", "Voices of the fighters.", "Music.", "Winner demos.",
    "Back to the main menu.",                 // 34
};

// Position is the row number here too, so entries that look alike, such as 2 and 3 or 0 and 8, are
// separate rows and can't be merged without moving the ones after them.
constexpr const char* kSoundTexts[] = {
    " pts",                       // 0
    "Not enough points.",         // 1
    "%OK% Play  %CANCEL% Back",   // 2
    "%OK% Play  %CANCEL% Back",   // 3
    "-",
    "???",                        // 5
    "LOCKED",                     // 6
    "PLAY",                       // 7
    " pts",                       // 8
    "%OK% Watch  %CANCEL% Back",  // 9
    "-",
    "Buy every locked line?",     // 11
    "pts",                        // 12
    "-",
    "Nothing left to buy.",       // 14
    "Earn points in battle.",     // 15
};

// Joins the texts in array order, one CSV row each, with a line end after the last one as well.
// Nothing is quoted or escaped, so a text holding a comma, quote or line break must bring its own
// quotes.
std::string Rows(const char* const* texts, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        out += texts[i];
        out += "\r\n";
    }
    return out;
}

// Fills the picture with near-black, then paints every other 32-pixel square in the given colour,
// starting with the top-left one. At x = 40, y = 10 the square indices are 1 and 0, an odd sum, so
// that pixel stays dark. Sizes that aren't multiples of 32 end in cut-off squares: 900 rows leave
// a last strip 4 pixels high.
std::vector<uint8_t> Picture(int width, int height, uint32_t colour)
{
    std::vector<uint32_t> px(size_t(width) * size_t(height), 0xFF101010u);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x / 32 + y / 32) % 2 == 0) px[size_t(y) * size_t(width) + size_t(x)] = colour;
    return WriteTga32(width, height, px);
}

// A thumbnail sheet: four 128 x 256 cells a row, each a frame in the sheet's colour.
std::vector<uint8_t> ThumbSheet(uint32_t colour)
{
    // Starts fully transparent, so what isn't painted below stays see-through. Taking x modulo 128
    // repeats one design over the four cells: a 4-pixel border and a solid block over columns 17
    // to 111 and rows 33 to 199.
    std::vector<uint32_t> px(size_t(512) * 256, 0u);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x)
            if (x % 128 < 4 || x % 128 > 123 || y < 4 || y > 251 || (x % 128 > 16 && x % 128 < 112 && y > 32 && y < 200))
                px[size_t(y) * 512 + size_t(x)] = colour;
    return WriteTga32(512, 256, px);
}

}  // namespace

namespace {

// The gallery's parts: the side panel behind the category column, the info panel behind the two
// info lines, the viewer's backdrop and title bar, and eight shades of the moving background.
std::vector<uint8_t> GalleryParts()
{
    std::vector<Shape> shapes = {
        {"gallery_side00", 0, -600, -300, 400, 560, 0xC0182030u},
        {"gallery_info00", 0, -470, 250, 1000, 96, 0xC0102028u},
        {"gallery_viewbg00", 0, -640, -360, 1280, 720, 0xFF000000u},
        {"gallery_titlebar00", 0, 0, 0, 1280, 48, 0xC0000000u},
        // The sound test: its list panel, the now-playing panel of the voice and BGM lists and of
        // the winner demos, the description panel, and the play and loop marks (faint when off).
        {"gallery_side01", 0, -600, -260, 640, 530, 0xA0182030u},
        {"gallery_side10", 0, 80, -220, 520, 180, 0xA0203048u},
        {"gallery_side11", 0, 80, -220, 520, 180, 0xA0302038u},
        {"gallery_info01", 0, -470, 278, 1000, 48, 0xC0102028u},
        {"button_play_000", 0, -16, -16, 32, 32, 0x40FFFFFFu},
        {"button_loop_000", 0, -16, -16, 32, 32, 0x40FFFFFFu},
        {"button_loop_100", 0, -16, -16, 32, 32, 0xFF40C0FFu},
    };
    // The lit play mark has four frames, numbered 100 to 103, that differ only in alpha: 0xC0,
    // 0xD0, 0xE0 and 0xF0. The sum is shifted before the colour is OR-ed in, so frame 103 becomes
    // 0xF040FF40.
    for (int i = 0; i < 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "button_play_%03d", 100 + i);
        shapes.push_back({name, 0, -16, -16, 32, 32, uint32_t(0xC0 + 0x10 * i) << 24 | 0x40FF40u});
    }
    for (int i = 0; i < 8; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "gallery_bg%03d", i);
        // Each step brightens the background by 3, with green 8 and blue 24 above red. The last
        // one, i = 7, has red 53, green 61 and blue 77, or 0xFF353D4D. Every channel must stay
        // below 256, or it would spill into its neighbour when the parts are combined.
        const uint32_t shade = uint32_t(0x20 + 3 * i);
        shapes.push_back({name, 0, -640, -360, 1280, 720, 0xFF000000u | shade << 16 | (shade + 8) << 8 | (shade + 24)});
    }
    return ShapeFile(shapes);
}

}  // namespace

void AddGallerySampleData(CSampleDataBuilder& data)
{
    data.AddLoose("grpdat/Gallery/gallery00.pat", GalleryParts());
    data.AddLooseText("System/str_jp/GalleryList.csv", kGalleryList);
    data.AddLooseText("System/str_jp/SoundList.csv", kSoundList);
    data.AddLooseText("System/str_jp/WinnerDemoList.csv", kWinnerDemoList);
    // The three lists above already contain their line ends, while these arrays get theirs from
    // Rows. The count comes from the array itself, so an appended text is written without further
    // changes.
    data.AddLooseText("System/str_jp/GalleryText.csv", Rows(kGalleryTexts, std::size(kGalleryTexts)));
    data.AddLooseText("System/str_jp/GallerySoundText.csv", Rows(kSoundTexts, std::size(kSoundTexts)));
    // The category column: one bar per category (rows 0 to 10), the exit bar in row 12.
    data.AddLoose("grpdat/Gallery/gallery_list00.tga",
                  LabelStrip({"Illustrations", "Movies", "Select screen", "Conversations", "Endings", "Small art",
                              "Web art", "Pixel art", "Voices", "Music", "Win demos", "", "Back"}));
    // Every key gets both sheets, including "talk", "aced" and "web", which have no item in the
    // gallery list. The highest cell the list uses is 2, so one sheet of four cells is enough per
    // key.
    for (const char* key : {"main", "movie", "csel", "talk", "aced", "sd", "web", "dot", "voice", "bgm", "windemo", "end"}) {
        data.AddLoose(std::string("grpdat/Gallery/gal_thumb_") + key + "_0.tga", ThumbSheet(0xFFE0E0FFu));
        data.AddLoose(std::string("grpdat/Gallery/gal_thumb_") + key + "_1.tga", ThumbSheet(0xFF505050u));
    }
    // The path is made of the category key, the item's three-digit number and a two-digit page.
    // Item 0 of "main" declares two pages and therefore needs 000_00 and 000_01. The sizes differ
    // on purpose across the items, from 320 x 180 up to 1600 x 900, with a square one under "sd".
    data.AddLoose("grpdat/Gallery/main/000_00.tga", Picture(1600, 900, 0xFF80A0E0u));
    data.AddLoose("grpdat/Gallery/main/000_01.tga", Picture(1600, 900, 0xFFE0A080u));
    data.AddLoose("grpdat/Gallery/main/001_00.tga", Picture(640, 360, 0xFF80E0A0u));
    data.AddLoose("grpdat/Gallery/main/002_00.tga", Picture(1280, 720, 0xFF303080u));
    data.AddLoose("grpdat/Gallery/csel/000_00.tga", Picture(1280, 720, 0xFFC0C040u));
    data.AddLoose("grpdat/Gallery/sd/000_00.tga", Picture(512, 512, 0xFFC040C0u));
    data.AddLoose("grpdat/Gallery/dot/000_00.tga", Picture(320, 180, 0xFF40C0C0u));
    // The names must match the file column of the sound list, which holds "gallery/sample_v00"
    // without the "se/" folder and the extension.
    data.AddLoose("se/gallery/sample_v00.wav", soundfile::ToneWav(330.0, 0.5, 0.3f));
    data.AddLoose("se/gallery/sample_v01.wav", soundfile::ToneWav(440.0, 0.5, 0.3f));
    data.AddLoose("se/gallery/sample_v02.wav", soundfile::ToneWav(550.0, 0.5, 0.3f));
}
