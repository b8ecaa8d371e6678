#include "tools/sample_screenparts.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "code/scene_sub/keyguidetext.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/scene_sub/syswindow.h"
#include "code/padinput/keyboardbuttons.h"
#include "tools/fntbuilder.h"
#include "tools/patwriter.h"
#include "tools/pixelcanvas.h"
#include "tools/sample_frontend.h"
#include "tools/sampledata.h"

namespace {

struct Rect {
    int x, y, w, h;
};

class Image {
public:
    Image(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width * height), 0) {}
    // A filled rectangle with a lighter one-pixel rim, so that every piece shows where it starts.
    void Panel(const Rect& r, uint32_t colour)
    {
        for (int y = r.y; y < r.y + r.h && y < height_; ++y)
            for (int x = r.x; x < r.x + r.w && x < width_; ++x) {
                const bool rim = x == r.x || y == r.y || x == r.x + r.w - 1 || y == r.y + r.h - 1;
                pixels_[std::size_t(y * width_ + x)] = rim ? (colour | 0x00404040u) : colour;
            }
    }
    // A filled rectangle, no rim.
    void Fill(const Rect& r, uint32_t colour)
    {
        for (int y = std::max(r.y, 0); y < r.y + r.h && y < height_; ++y)
            for (int x = std::max(r.x, 0); x < r.x + r.w && x < width_; ++x) pixels_[std::size_t(y * width_ + x)] = colour;
    }
    // A window block: the fill inside a border `thickness` wide, the corners left open so the frame
    // reads as rounded.
    void Frame(const Rect& r, uint32_t fill, uint32_t border, int thickness)
    {
        Fill(r, fill);
        Fill({r.x + thickness, r.y, r.w - 2 * thickness, thickness}, border);
        Fill({r.x + thickness, r.y + r.h - thickness, r.w - 2 * thickness, thickness}, border);
        Fill({r.x, r.y + thickness, thickness, r.h - 2 * thickness}, border);
        Fill({r.x + r.w - thickness, r.y + thickness, thickness, r.h - 2 * thickness}, border);
        for (const Rect& corner : {Rect{r.x, r.y, thickness, thickness}, Rect{r.x + r.w - thickness, r.y, thickness, thickness},
                                   Rect{r.x, r.y + r.h - thickness, thickness, thickness},
                                   Rect{r.x + r.w - thickness, r.y + r.h - thickness, thickness, thickness}})
            Fill(corner, 0);
    }
    // A horizontal rule through the middle of the rectangle, fading out towards both ends.
    void Rule(const Rect& r, uint32_t colour)
    {
        const int thickness = std::max(r.h / 4, 1);
        const int top = r.y + (r.h - thickness) / 2;
        for (int x = 0; x < r.w; ++x) {
            const int edge = std::min(x, r.w - 1 - x);
            const uint32_t alpha = uint32_t(std::min(255, edge * 255 / std::max(r.w / 6, 1)));
            Fill({r.x + x, top, 1, thickness}, (alpha << 24) | (colour & 0xFFFFFFu));
        }
    }
    // A filled disc inside the rectangle (button faces).
    void Disc(const Rect& r, uint32_t colour)
    {
        const float cx = float(r.x) + float(r.w) / 2.0f, cy = float(r.y) + float(r.h) / 2.0f;
        const float radius = float(std::min(r.w, r.h)) / 2.0f - 1.0f;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
                if (std::sqrt(dx * dx + dy * dy) <= radius) pixels_[std::size_t(y * width_ + x)] = colour;
            }
    }
    // A line of text in the colour, its top-left at (x, y), clipped to `maxWidth`.
    void Text(int x, int y, int pixelHeight, const std::string& text, uint32_t colour, int maxWidth)
    {
        PixelCanvas glyphs(maxWidth, pixelHeight + pixelHeight / 2, 0);
        glyphs.Text(0, 0, pixelHeight, text, colour, maxWidth);
        for (int gy = 0; gy < glyphs.height; ++gy)
            for (int gx = 0; gx < glyphs.width; ++gx) {
                const uint32_t c = glyphs.px[std::size_t(gy * glyphs.width + gx)];
                if ((c >> 24) >= 0x80 && x + gx < width_ && y + gy < height_) pixels_[std::size_t((y + gy) * width_ + x + gx)] = c;
            }
    }
    std::vector<uint8_t> Tga() const { return WriteTga32(width_, height_, pixels_); }

private:
    int width_, height_;
    std::vector<uint32_t> pixels_;
};

// A colour of its own for the i-th piece of a sheet.
uint32_t Hue(int i)
{
    static const uint32_t kColours[] = {0xFF3A6EA5, 0xFFC0504D, 0xFF9BBB59, 0xFF8064A2, 0xFF4BACC6,
                                        0xFFF79646, 0xFF2C4D75, 0xFF772C2A, 0xFF5F7530, 0xFF4D3B62};
    return kColours[i % 10];
}

void AddSheet(CSampleDataBuilder& data, int sheet, const Image& image)
{
    data.AddLoose(std::string(GetSystemSheetName(sheet)) + ".tga", image.Tga());
}

// The window sheets' colours: a dark see-through fill, a lighter header and a pale border.
constexpr uint32_t kWindowFill = 0xE0141C2Cu;
constexpr uint32_t kHeaderFill = 0xF0283C5Cu;
constexpr uint32_t kWindowBorder = 0xFFA8B8D8u;
constexpr uint32_t kAccent = 0xFF3A5A8Au;

// The first window sheet. Its pieces are cut from blocks that each read as one framed window, so a
// piece stretched by its drawer keeps a plain fill and straight edges:
// - the band rows of the menu, pause and info windows (top 0-64, middle 64-96, lower 96-128 and the
//   bottom line 128-136, each the sheet's width);
// - the balloon window (columns 368, 496, 528; rows from 144 to 432);
// - the help panel (columns 0, 16, 32; rows 192, 208, 304) under the side panel's top bar (0, 146)
//   and its rule (0, 320);
// - the side panel (columns 656, 976, 1008; rows 144-512);
// - the ornament of the lower band (544, 448) and the separator line (384, 440).
// With `menuBar` the sheet is twice as tall and carries the in-room menu's top strip (256 x 32 at
// (768, 800)).
Image WindowSheetA(bool menuBar = false)
{
    Image im(1024, menuBar ? 1024 : 512);
    if (menuBar) {
        im.Panel({768, 800, 256, 32}, 0xF0202838u);
        im.Panel({776, 812, 240, 8}, 0xFF6080B0u);
    }
    im.Fill({0, 0, 1024, 128}, kWindowFill);
    im.Fill({0, 0, 1024, 3}, kWindowBorder);
    im.Fill({0, 0, 3, 128}, kWindowBorder);
    im.Fill({1021, 0, 3, 128}, kWindowBorder);
    im.Fill({0, 128, 1024, 8}, kWindowBorder);
    im.Frame({368, 144, 288, 288}, kWindowFill, kWindowBorder, 3);
    im.Fill({0, 146, 256, 48}, kHeaderFill);
    im.Fill({0, 190, 256, 4}, kWindowBorder);
    im.Frame({0, 194, 256, 126}, kWindowFill, kWindowBorder, 2);
    im.Fill({0, 326, 368, 4}, kWindowBorder);
    im.Frame({656, 144, 368, 368}, kWindowFill, kWindowBorder, 3);
    im.Rule({384, 440, 272, 8}, kWindowBorder);
    im.Frame({544, 448, 120, 64}, kAccent, kWindowBorder, 2);
    im.Disc({564, 460, 40, 40}, kWindowBorder);
    im.Panel({480, 448, 32, 32}, 0xFFFFD040);
    im.Panel({512, 448, 32, 32}, 0xFFFFD040);
    return im;
}

// The second sheet: the title band (left cap 0, stretched middle 32, right cap 480; 48 high) and the
// nine-part window (columns 0, 192, 320; rows 64, 144, 176), whose centre also gives the help band of
// the pause window (256, 144). It also carries the page dots of the room's message picker: 16 x 16 at
// (480, 496) for a page, at (496, 496) for the page shown.
Image WindowSheetB()
{
    Image im(512, 512);
    im.Disc({480, 496, 16, 16}, 0xFF8890A0u);
    im.Disc({496, 496, 16, 16}, 0xFFFFE860u);
    im.Frame({0, 0, 512, 48}, kHeaderFill, kWindowBorder, 2);
    im.Frame({0, 64, 512, 160}, kWindowFill, kWindowBorder, 3);
    return im;
}

Image Banners(int rows)
{
    Image im(256, 256);
    for (int r = 0; r < rows; ++r) im.Panel({0, r * 32, 256, 32}, Hue(r + 3));
    return im;
}

// A banner sheet whose named rows carry their word, centred.
struct BannerWord {
    int row;
    const char* word;
};
Image Banners(int rows, std::initializer_list<BannerWord> words)
{
    Image im = Banners(rows);
    constexpr int kHeight = 20;
    for (const BannerWord& w : words) {
        const int width = std::min(PixelCanvas::TextWidth(kHeight, w.word), 240);
        im.Text((256 - width) / 2, w.row * 32 + (32 - kHeight) / 2, kHeight, w.word, 0xFFFFFFFFu, 240);
    }
    return im;
}

// The lesson pieces: the title box (left cap, middle, right cap), the category box, the filter
// icons 1-8, the item-type labels of bits 0-3, the step boxes of the four states (pending,
// current, done, failed) and the group-start cap, the open and cleared marks and the portrait bar.
Image LessonSheet()
{
    Image im(512, 512);
    im.Panel({0, 0, 64, 48}, 0xE0203040);
    im.Panel({64, 0, 384, 48}, 0xE0203040);
    im.Panel({448, 0, 64, 48}, 0xE0203040);
    im.Panel({0, 48, 224, 32}, 0xE0402818);
    for (int n = 1; n <= 8; ++n) im.Panel({0, 48 + 32 * n, 80, 32}, 0xFF000000u | (Hue(n) & 0xFFFFFF));
    for (int bit = 0; bit < 4; ++bit) im.Panel({112, 80 + 32 * bit, 144, 32}, 0xFF000000u | (Hue(bit + 5) & 0xFFFFFF));
    static const uint32_t kStates[] = {0xC0303030, 0xC0306090, 0xC0309040, 0xC0903030, 0xC0505050};
    for (int row = 0; row < 5; ++row) im.Panel({256, 80 + 32 * row, 128, 32}, kStates[row]);
    im.Disc({448, 144, 32, 32}, 0xFFFFD040);
    im.Disc({480, 144, 32, 32}, 0xFF606060);
    im.Panel({0, 336, 368, 16}, 0xC0808080);
    return im;
}

Image ButtonSheet(uint32_t face)
{
    Image im(256, 256);
    for (int icon = 0; icon < kButtonIconCount; ++icon) {
        const ButtonIconRect r = GetButtonIconRect(icon);
        im.Panel({r.srcX, r.srcY, r.width, r.height}, 0xFF202020);
        im.Disc({r.srcX, r.srcY, r.width, r.height}, face ^ (uint32_t(icon) * 0x00070B0Du));
    }
    // The key-guide bar: left cap, stretched middle, right cap.
    im.Panel({96, 96, 32, 32}, 0xC0101830);
    im.Panel({128, 96, 64, 32}, 0xC0101830);
    im.Panel({192, 96, 64, 32}, 0xC0101830);
    return im;
}

// The key caps: each cap of the key-guide texture shows its key's name, so that a key guide drawn
// for a keyboard says which key acts (a long name in a smaller size, cut at the cap's edge).
Image KeyCapSheet()
{
    Image im(512, 512);
    for (int entry = 0; entry < kKeyIconCount; ++entry) {
        const Rect r{GetKeyIconX(entry), GetKeyIconY(entry), GetKeyIconWidth(entry), GetKeyIconHeight(entry)};
        im.Panel(r, 0xFF303030);
        im.Panel({r.x + 3, r.y + 3, r.w - 6, r.h - 8}, 0xFFE0E0E0 - uint32_t(entry % 8) * 0x00101010u);
    }
    for (int vk = 1; vk < 256; ++vk) {
        const int entry = KeyToIcon(vk);
        const char* name = GetKeyName(vk);
        if (entry < 0 || name == nullptr) continue;
        const Rect r{GetKeyIconX(entry), GetKeyIconY(entry), GetKeyIconWidth(entry), GetKeyIconHeight(entry)};
        const size_t length = std::strlen(name);
        const int size = length <= 2 ? 18 : length <= 4 ? 11 : 8;
        im.Text(r.x + 5, r.y + (r.h - 5 - size) / 2, size, name, 0xFF101010u, r.w - 8);
    }
    return im;
}

std::vector<uint8_t> GlowAnimation(const std::vector<std::string>& frames)
{
    CPatWriter w;
    w.AddDefaultRectShape();
    std::vector<uint32_t> page(64 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t a = uint32_t(200 - std::abs(y - 16) * 12);
            page[std::size_t(y * 64 + x)] = (a << 24) | 0x00FFC040u;
        }
    w.AddPage(0, "cursor", 0, 64, 32, page);
    CPaniPart part;
    part.name = "glow";
    part.width = 64, part.height = 32;
    part.centreX = 32, part.centreY = 16;
    part.sizeX = 64, part.sizeY = 32;
    w.AddPart(0, part);
    for (std::size_t n = 0; n < frames.size(); ++n) {
        const int i = int(n % 4);
        CPaniPattern p;
        p.name = frames[n];
        auto pl = std::make_unique<CPaniPlacement>();
        pl->partId = 0;
        pl->zoomX = 6.0f;
        pl->zoomY = 1.0f + 0.05f * float(i);
        pl->colour = 0xFFFFFFFF - uint32_t(i) * 0x20000000u;
        pl->filter = 1;
        p.placements[0] = std::move(pl);
        w.AddPattern(int32_t(n), p);
    }
    return w.Finish();
}

// The controller pictures of the pad select: four pads' label strips and number tags, the
// controller in its open and decided looks, and the panel with its arrows.
Image ControllerSheet(uint32_t body)
{
    Image im(512, 512);
    im.Panel({0, 0, 256, 160}, body);
    im.Disc({64, 40, 48, 48}, 0xFF202020);
    im.Disc({160, 40, 48, 48}, 0xFF202020);
    im.Panel({0, 160, 256, 160}, body | 0x00303030);
    for (int pad = 0; pad < 5; ++pad) im.Panel({256, 48 * pad, 160, 48}, Hue(pad));
    for (int pad = 0; pad < 4; ++pad) im.Panel({416, 16 * pad, 48, 16}, Hue(pad + 5));
    return im;
}

Image ControllerPanel()
{
    Image im(1024, 512);
    im.Panel({0, 0, 448, 352}, 0xC0203050);
    im.Panel({0, 352, 384, 48}, 0xE0304070);
    im.Panel({0, 400, 384, 48}, 0xE0703040);
    im.Disc({0, 448, 64, 64}, 0xFFFFFFFF);
    im.Disc({64, 448, 64, 64}, 0xFFFFFFFF);
    return im;
}

// Readable captions for the keys: a few chosen texts, the rest from the key's own words.
std::string Caption(const std::string& key)
{
    static const std::map<std::string, std::string> kChosen = {
        {"YES", "Yes"}, {"NO", "No"}, {"ACCEPT", "Accept"}, {"CANCEL", "Cancel"},
        // The message dialog draws its choices as plain text, without button icons.
        {"YES_E", "Yes"}, {"NO_E", "No"}, {"ACCEPT_E", "Accept"},
        {"CANCEL_E", "Cancel"}, {"OK_E", "OK"}, {"SELECT", "Select"}, {"RETURN", "Back"},
        // The player card's record line: "12 matches 8 wins (rate 66.6%)", and the win streak.
        {"CARD_MATCHES", "matches"}, {"CARD_WINS", "wins"}, {"CARD_WINRATE", "rate"},
        {"CARD_WINRATE_LEFT", " ("}, {"CARD_WINRATE_RIGHT", "%)"},
        {"CARD_WINSTREAK_NOW_SINGLE", "win in a row"}, {"CARD_WINSTREAK_NOW_MULTI", "wins in a row"},
        {"KEYGUIDE", "%DPAD_V%Select %OK%Decide %CANCEL%Back"},
        {"JOINPADWAIT", "Connect the controller of player %d."},
        {"JOINPADWAIT_ALL", "Connect a controller."}, {"CONTROLPADWAIT", "Press a button on the controller."},
        {"EN_PRESSSTARTBUTTON", "PRESS %START% BUTTON"}, {"EN_GAMEOVER", "GAME OVER"},
        {"EN_ARCADEMODE", "Arcade"}, {"EN_SCOREATTACKMODE", "Score attack"}, {"EN_TIMEATTACKMODE", "Time attack"},
        {"EN_SURVIVALMODE", "Survival"}, {"EN_TRAININGMODE", "Training"},
        {"TUTO_SELCOURSEMES", "Choose a course"}, {"TUTO_SELBGM", "Music"}, {"TUTO_SELCOURSE", "Course"},
        {"TUTO_MVCATE", "Category"}, {"TUTO_MESSKIP", "Skip"}, {"TUTO_MESNEXT", "Next"}, {"TUTO_MESBACK", "Back"},
        {"TUTO_MENU", "Menu"}, {"TUTO_NEXT", "Next lesson"}, {"MISSION_SAMPLE", "Demonstration"},
        {"MISSION_SAMPLEPLAY", "DEMONSTRATION"}, {"MISSION_ASSISTPLAY", "ASSIST"},
        {"WORDPERIOD", "\x81\x42\x81\x41"}, {"PAGENEXTICON", ">>"},
        // The menus after a match, the replay controls and the training menu name their items in
        // words, not by the key.
        {"CHANGE", "Change"}, {"PAGESELECT", "Page"}, {"RET_CHARASEL", "Character select"},
        {"RET_SINGLEPLAYMENU", "Single-player menu"}, {"RET_MAINMENU", "Main menu"},
        {"RET_REPMENU", "Replay menu"}, {"RET_CHANGECHARA", "Change characters"}, {"RET_BATTLE", "Back to the battle"},
        {"ERASE_MENU", "Hide the menu"}, {"RET_MENU", "Back to the menu"}, {"PADSETTING", "Button settings"},
        {"KEYINPUT", "Input display"}, {"POSEMENU", "Pause menu"}, {"REPFORWARD", "Forward"},
        {"REPBACK", "Rewind"}, {"REPPAUSE", "Pause"}, {"REPPLAY", "Play"}, {"REPSLOWON", "Slow motion"},
        {"REPSLOWOFF", "Normal speed"}, {"REPFFORWARDON", "Fast forward"}, {"REPFFORWARDOFF", "Normal speed"},
        {"REPNEXTROUND", "Next round"}, {"REPPREVROUND", "Previous round"},
        {"DEFAULTITEM", "Default"}, {"DEFAULTALLITEM", "Reset all"}, {"EXITMENU", "Close the menu"},
        {"VS_ONCEAGAIN", "Rematch"}, {"VS_ONCEAGAIN_INFO", "Fight the same match again."},
        {"VS_RET_CHARASEL", "Character select"}, {"VS_RET_CHARASEL_INFO", "Choose the fighters again."},
        {"VS_RET_MAINMENU", "Main menu"}, {"VS_RET_MAINMENU_INFO", "Go back to the main menu."},
        {"VS_RET_NETWORKROOM", "Back to the room"}, {"VS_RET_NETWORKROOM_INFO", "Go back to the room."},
        {"VS_TOTALCOUNT", "Matches"}, {"VS_TOTALWINS", "Wins"}, {"VS_CONSECTIVEWINS", "Win streak"},
        {"VS_WINRATIO", "Win ratio"}, {"VS_NETWAIT", "Waiting for the other player"},
        {"REPSAVEOK", "The replay was saved."}, {"REPSAVE", "Save the replay"}, {"REPUPLOAD", "Upload the replay"},
        {"CV_SCROLL", "Scroll"}, {"CV_CHANGECHARA", "Change character"}, {"CV_BASICCOMMAND", "Basic moves"},
        {"RANDOMSELECT", "Random"}, {"DUMMY_REC", "Recording"}, {"DUMMY_PLAY", "Playing back"},
        {"DUMMY_WAIT", "Waiting"}, {"DUMMY_CONTROL", "Controlling the dummy"},
        {"TM_SETDEFAULT", "Default settings"}, {"TM_STARTDUMMY", "Start recording"}, {"TM_CLEARDUMMY", "Clear the recording"},
    };
    if (const auto it = kChosen.find(key); it != kChosen.end()) return it->second;
    std::string text = key.rfind("EN_", 0) == 0 ? key.substr(3) : key;
    bool start = true;
    for (char& c : text) {
        if (c == '_') {
            c = ' ';
            start = true;
        } else {
            c = start ? c : char(std::tolower(static_cast<unsigned char>(c)));
            start = false;
        }
    }
    return text;
}

}  // namespace

void AddScreenPartSampleData(CSampleDataBuilder& data)
{
    std::string ini = "// System strings of the sample data.\r\n[STRINGTABLE]\r\n";
    for (int id = 0; id < kSysStringTableSize; ++id) {
        const char* key = GetSysStringKey(id);
        if (!key) continue;
        ini += std::string(key) + " = " + Caption(key) + "\r\n";
    }
    data.AddLooseText("System/str_jp/sysstring.ini", ini);

    AddSheet(data, kSheetWindowA, WindowSheetA(true));
    AddSheet(data, kSheetWindowB, WindowSheetB());
    AddSheet(data, kSheetPauseWindow, WindowSheetA());
    AddSheet(data, kSheetTraining, WindowSheetA());
    // The option pages' banners: sheet 0 for most pages, sheet 1 for the replay page and the
    // arcade page's message page, the storefront sheet for the display page.
    AddSheet(data, kSheetTitle0, Banners(8, {{0, "Sound"}, {2, "Messages"}, {3, "System"}, {6, "Options"}}));
    AddSheet(data, kSheetTitle1, Banners(8, {{2, "Messages"}, {6, "Replays"}}));
    AddSheet(data, kSheetTitle2, Banners(8));
    AddSheet(data, kSheetTitleStorefront, Banners(8, {{0, "Display"}}));
    AddSheet(data, kSheetTitle10, Banners(8));
    AddSheet(data, kSheetButtonType1, ButtonSheet(0xFF40A0E0));
    AddSheet(data, kSheetButtonType2, ButtonSheet(0xFFE0A040));
    AddSheet(data, kSheetKeyCap, KeyCapSheet());
    Image icons(256, 128);
    for (int i = 0; i < 3; ++i) icons.Panel({i * 80, 0, 80, 80}, Hue(i));
    AddSheet(data, kSheetWindowIcons, icons);
    AddSheet(data, kSheetTutorial0, LessonSheet());
    AddSheet(data, kSheetTutorial1, Banners(8));
    AddSheet(data, kSheetCommandListIcons, Banners(8));
    data.AddLoose("grpdat/System/cursor_ef00.pat", SystemCursorAnimationFile());
    std::vector<std::string> flame;
    for (int i = 0; i < 6; ++i) flame.push_back("Cursor_0" + std::to_string(i));
    data.AddLoose("grpdat/MainMenuCS/honoo00.pat", GlowAnimation(flame));
    std::vector<std::string> loading;
    for (int i = 0; i < 8; ++i) loading.push_back("loading0" + std::to_string(i));
    data.AddLoose("grpdat/System/nowloading.pat", GlowAnimation(loading));
    data.AddLoose("grpdat/System/sys_controller00.tga", ControllerPanel().Tga());
    data.AddLoose("grpdat/System/sys_controller_ps4.tga", ControllerSheet(0xFF2050A0).Tga());
    data.AddLoose("grpdat/System/sys_controller_steam.tga", ControllerSheet(0xFF505860).Tga());
    data.AddLooseText("System/str_jp/IpPlusDialog.csv", "Gained \r\n points.\r\n");
}
